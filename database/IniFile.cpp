/*
 * Parses INI text into an ordered list of sections, each an ordered list of key/value pairs, then
 * looks up, edits and writes them back. The file constructor and FromText both feed Parse. Reads
 * go through FindSection and then FindValue, and the typed readers build on ReadString's lookup.
 * Writes add a missing section or key at the end and replace existing ones in place. ToText
 * serialises the sections for SaveToFile, and comments and blank lines are not kept.
 */
#include "IniFile.h"

#include "Files.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// Drops every byte up to and including the space, so tabs and the CR of CRLF line endings go too.
// The unsigned cast keeps UTF-8 bytes (0x80 and up) from reading as negative and being trimmed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// ASCII only: bytes of UTF-8 sequences pass unchanged, so "Ä" and "ä" stay different.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// A length mismatch decides at once; otherwise the bytes compare pairwise, e.g. "Locations" equals
// "LOCATIONS".
bool SameText(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (Lower(A[i]) != Lower(B[i])) return false;
    return true;
}

std::string Upper(std::string_view S) {
    std::string out(S);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

TIniFile::TIniFile(const std::filesystem::path& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (in) Parse(in);
}

TIniFile TIniFile::FromText(std::string_view Text) {
    std::istringstream in{std::string(Text)};
    TIniFile ini;
    ini.Parse(in);
    return ini;
}

// Key lines before the first header are skipped because current is still null. Comment lines start
// with ';' or '#' only after trimming.
void TIniFile::Parse(std::istream& in) {
    std::string line;
    TSection* current = nullptr;
    while (std::getline(in, line)) {
        std::string_view l = Trim(line);
        if (l.empty() || l.front() == ';' || l.front() == '#') continue;
        if (l.front() == '[') {
            const auto close = l.find(']');
            // The name is what lies between '[' and the first ']', trimmed: "[ MPC ] x" gives
            // "MPC", and "[MPC" without ']' takes the rest of the line.
            const std::string name(Trim(l.substr(1, close == std::string_view::npos ? l.npos : close - 1)));
            // A repeated header reopens the earlier section, so its keys merge into it instead of
            // forming a second section.
            current = const_cast<TSection*>(FindSection(name));
            if (!current) {
                FSections.push_back({name, {}});
                // current is reset after every push_back, so a reallocation of FSections never
                // leaves it pointing at a moved section.
                current = &FSections.back();
            }
            continue;
        }
        const auto eq = l.find('=');
        if (eq == std::string_view::npos || !current) continue;
        const std::string key(Trim(l.substr(0, eq)));
        // Only the first '=' splits: "A = b=c" gives key "A" and value "b=c".
        const std::string value(Trim(l.substr(eq + 1)));
        // A repeated key keeps its first position and spelling but takes the last value.
        bool replaced = false;
        for (auto& [k, v] : current->Keys)
            if (SameText(k, key)) {
                v = value;
                replaced = true;
                break;
            }
        if (!replaced) current->Keys.emplace_back(key, value);
    }
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view Name) const {
    for (const auto& s : FSections)
        if (SameText(s.Name, Name)) return &s;
    return nullptr;
}

const std::string* TIniFile::FindValue(std::string_view Section, std::string_view Key) const {
    const TSection* s = FindSection(Section);
    if (!s) return nullptr;
    for (const auto& [k, v] : s->Keys)
        if (SameText(k, Key)) return &v;
    return nullptr;
}

bool TIniFile::HasKey(std::string_view Section, std::string_view Key) const {
    return FindValue(Section, Key) != nullptr;
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Key,
                                 std::string_view Default) const {
    const std::string* v = FindValue(Section, Key);
    return v ? *v : std::string(Default);
}

// Accepts an optional sign followed by decimal digits only: "+7" gives 7, while "", "-", "1.5" and
// "0x10" give Default.
int32_t TIniFile::ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const {
    const std::string* v = FindValue(Section, Key);
    if (!v || v->empty()) return Default;
    size_t i = 0;
    bool negative = false;
    if ((*v)[0] == '+' || (*v)[0] == '-') negative = (*v)[i++] == '-';
    if (i == v->size()) return Default;
    int64_t n = 0;
    for (; i < v->size(); ++i) {
        const char c = (*v)[i];
        if (c < '0' || c > '9') return Default;
        n = n * 10 + (c - '0');
        // Stopping above 2^31 keeps n from overflowing int64 on long digit strings. The bound is
        // 2147483648 rather than INT32_MAX so that "-2147483648" still parses; a positive
        // 2147483648 is then rejected below.
        if (n > 2147483648LL) return Default;
    }
    if (negative) n = -n;
    if (n > INT32_MAX || n < INT32_MIN) return Default;
    return static_cast<int32_t>(n);
}

// Any nonzero integer is true; text such as "yes" is no integer and gives Default.
bool TIniFile::ReadBool(std::string_view Section, std::string_view Key, bool Default) const {
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSection(std::string_view Section) const {
    const TSection* s = FindSection(Section);
    return s ? s->Keys : std::vector<std::pair<std::string, std::string>>{};
}

// A new section goes at the end. An existing key keeps its place and its original spelling, and
// only the value changes.
void TIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
    TSection* s = const_cast<TSection*>(FindSection(Section));
    if (!s) {
        FSections.push_back({std::string(Section), {}});
        s = &FSections.back();
    }
    for (auto& [k, v] : s->Keys)
        if (SameText(k, Key)) {
            v = Value;
            return;
        }
    s->Keys.emplace_back(std::string(Key), std::string(Value));
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Key, int32_t Value) {
    WriteString(Section, Key, std::to_string(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Key, bool Value) {
    WriteString(Section, Key, Value ? "1" : "0");
}

// Sections are separated by one blank line, and a section without keys is still written as a bare
// header. Values are written as stored.
std::string TIniFile::ToText() const {
    std::string out;
    for (size_t i = 0; i < FSections.size(); ++i) {
        if (i) out += '\n';
        out += '[' + FSections[i].Name + "]\n";
        for (const auto& [k, v] : FSections[i].Keys)
            out += k + '=' + v + '\n';
    }
    return out;
}

void TIniFile::SaveToFile(const std::filesystem::path& FileName) const {
    const std::string text = ToText();
    if (!ReplaceFileAtomically(FileName,
                               std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        throw std::system_error(errno, std::generic_category(), FileName.string());
}
