// Fuzz entry point: any bytes as an INI file (sv.ini, Locations.ini, .svi definitions all go
// through this reader).
//
// Besides surviving the input: what the reader keeps must save and read back to the same text
// (a save never loses or changes a setting), every key it lists must read back with its value,
// and an integer is read exactly when the value is a plain decimal integer in the 32-bit range.
#include "FuzzCheck.h"
#include "IniFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The integer a value holds by the rule "optional sign, decimal digits, 32 bits", if any.
bool PlainInteger(std::string_view V, int32_t& N) {
    if (!V.empty() && V[0] == '+' && V.size() > 1 && V[1] != '-' && V[1] != '+') V.remove_prefix(1);
    if (V.empty()) return false;
    const auto [end, ec] = std::from_chars(V.data(), V.data() + V.size(), N);
    return ec == std::errc() && end == V.data() + V.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const TIniFile ini = TIniFile::FromText(std::string_view(reinterpret_cast<const char*>(Data), Size));
    const std::string text = ini.ToText();
    const TIniFile again = TIniFile::FromText(text);
    Check(again.ToText() == text, "a saved file reads back differently");

    // Sections by the names the saved text shows.
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        if (line.size() < 2 || line.front() != '[' || line.back() != ']') continue;
        const std::string section(line.substr(1, line.size() - 2));
        for (const auto& [key, value] : ini.ReadSection(section)) {
            Check(ini.HasKey(section, key), "a listed key is missing");
            Check(ini.ReadString(section, key, "\x01") == value, "a listed key reads another value");
            int32_t n = 0;
            const bool plain = PlainInteger(value, n);
            const int32_t a = ini.ReadInteger(section, key, 7), b = ini.ReadInteger(section, key, 8);
            if (plain)
                Check(a == n && b == n, "a plain integer is not read");
            else
                Check(a == 7 && b == 8, "a value that is no plain integer is read as one");
        }
    }
    return 0;
}
