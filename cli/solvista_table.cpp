// Prints the records of a minor-body table as CSV, in the order of one of its indexes, through the
// same table store as the object browser:
//   solvista-table [--location LOC] TABLE [--index NAME] [--from KEY] [--count N] [--search NAME]
// KEY gives the index's fields separated by commas (a leading part is enough); the output starts at
// the first record whose key is at or after it. --search NAME does what the browser's search does:
// index IDXNAME, nearest NAME. Errors print the store's message and end with exit status 1.
#include "DataLocations.h"
#include "IniFile.h"
#include "MinorBodyTable.h"
#include "ProgramInfo.h"
#include "TableStore.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Printed on --help and also after every usage error.
const char* const Usage =
    "usage: solvista-table [--location LOC] TABLE [--index NAME] [--from KEY] [--count N] [--search NAME]\n"
    "\n"
    "Prints the records of a minor-body table as CSV with a header, in the order of an index.\n"
    "  --location LOC  the data location (default MPC)\n"
    "  --index NAME    IDXNAME, IDXA, IDXE, IDXINCL, IDXCL, IDXNEA or IDXPHA (default: by number)\n"
    "  --from KEY      start at the first record at or after KEY: the index's fields, comma-separated\n"
    "  --count N       print at most N records (default: all)\n"
    "  --search NAME   start at the name nearest NAME, as the browser's search (index IDXNAME)\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n"
    "Exit status: 0 done, 1 a table error (its message on stderr), 2 a usage error.\n";

// Thrown for command-line mistakes; main adds the usage text and exits with 2, while an
// ETableError from the store exits with 1.
struct EUsage {
    std::string Message;
};

// Quotes only when needed and doubles inner quotes: a,b stays plain as "a,b" in quotes, and ab"c
// becomes "ab""c".
std::string CsvText(const std::string& S) {
    if (S.find_first_of(",\"\r\n") == std::string::npos) return S;
    std::string out = "\"";
    for (char c : S) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Integers and strings are handled; any other alternative of the variant prints as an empty field.
std::string CsvValue(const TFieldValue& V) {
    if (const auto* i = std::get_if<int64_t>(&V)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&V)) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, *d); // shortest text that reads back the same
        return std::string(buf, r.ptr);
    }
    if (const auto* s = std::get_if<std::string>(&V)) return CsvText(*s);
    return {};
}

// A key text's part for a field of the given type.
TFieldValue KeyValue(const std::string& Text, TFieldType Type, const std::string& Field) {
    // A string field takes the text unchanged; for numbers the whole text must parse, and
    // std::from_chars takes no leading spaces or '+', so " 5" and "+5" throw.
    if (Type == TFieldType::String) return Text;
    const char* end = Text.data() + Text.size();
    if (Type == TFieldType::Integer) {
        int64_t v = 0;
        const auto r = std::from_chars(Text.data(), end, v);
        if (r.ec != std::errc() || r.ptr != end)
            throw EUsage{"--from: '" + Text + "' is not a whole number for " + Field};
        return v;
    }
    double v = 0;
    const auto r = std::from_chars(Text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end)
        throw EUsage{"--from: '" + Text + "' is not a number for " + Field};
    return v;
}

// Arguments are handled as met, so --help or --version ends the run at once unless an earlier
// argument has already thrown. The first bare argument is the table; a second one throws.
int Run(int argc, char** argv) {
    std::string location = DefaultDataLocation, table, index, from, search;
    bool haveIndex = false, haveFrom = false, haveSearch = false;
    // -1 stands for no limit.
    long long count = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and advances i, so the value is never read as an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw EUsage{a + " needs a value"};
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            return FinishOutput("solvista-table", 0);
        } else if (a == "--version") {
            return PrintVersion("solvista-table");
        } else if (a == "--location") {
            location = value();
        } else if (a == "--index") {
            index = value();
            haveIndex = true;
        } else if (a == "--from") {
            from = value();
            haveFrom = true;
        } else if (a == "--search") {
            search = value();
            haveSearch = true;
        } else if (a == "--count") {
            const std::string v = value();
            const auto r = std::from_chars(v.data(), v.data() + v.size(), count);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || count < 0)
                throw EUsage{"--count needs a number of 0 or more, not '" + v + "'"};
        } else if (!a.empty() && a[0] == '-') {
            throw EUsage{"unknown option " + a};
        } else if (table.empty()) {
            table = a;
        } else {
            throw EUsage{"one table only"};
        }
    }
    if (table.empty()) throw EUsage{"a table is needed"};
    if (haveSearch && haveFrom) throw EUsage{"--search and --from exclude each other"};
    // --search may be combined with --index only when that names IDXNAME, in any case.
    if (haveSearch && haveIndex && !SameText(index, "IDXNAME"))
        throw EUsage{"--search walks the index IDXNAME"};

    TTable t;
    t.SetLocation(location);
    t.SetTableName(table);
    t.Open();
    // --search always walks IDXNAME, whatever the index argument holds.
    t.SetIndexName(haveSearch ? "IDXNAME" : index);
    bool any = false;
    if (haveSearch) {
        any = t.FindNearest({search});
    } else if (haveFrom) {
        // When no index of the table has the current name, the key is the single field NO.
        std::vector<std::string> fields = {"NO"};
        for (const auto& idx : t.Indexes())
            if (SameText(idx.Name, t.IndexName())) fields = idx.Fields;
        std::vector<TFieldValue> key;
        size_t start = 0;
        // The last field takes the rest of the text, commas included, and fewer parts than fields
        // give a leading key. With fields A (real) and NO (integer), "2.5" gives the key {2.5} and
        // "2.5,100" gives {2.5, 100}.
        for (size_t k = 0; k < fields.size() && start <= from.size(); ++k) {
            const size_t comma = k + 1 < fields.size() ? from.find(',', start) : std::string::npos;
            const std::string part =
                from.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            key.push_back(
                KeyValue(part, t.Fields()[static_cast<size_t>(t.FieldIndex(fields[k]))].Type, fields[k]));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        any = t.FindNearest(key);
    } else {
        any = t.First(); // a new index keeps the current record
    }

    // All fourteen fields; a table made without Reference and Computer prints them empty.
    const std::vector<TFieldDef> layout = MinorBodyFields(true);
    // Each entry is the table's position of a layout field, or negative when the table lacks it;
    // those columns print empty.
    std::vector<int> columns;
    std::string line;
    for (const auto& f : layout) {
        columns.push_back(t.FieldIndex(f.Name));
        line += (line.empty() ? "" : ",") + f.Name;
    }
    std::printf("%s\n", line.c_str());
    // Rows are read in batches of at most 10000: --count 25000 reads 10000, 10000 and 5000, then
    // left is 0. Without --count the loop runs until Eof. With no starting record only the header
    // is printed.
    long long left = count < 0 ? -1 : count;
    while (any && left != 0) {
        const int batch = left < 0 || left > 10000 ? 10000 : static_cast<int>(left);
        for (const TTableRow& r : t.ReadRows(batch)) {
            line.clear();
            for (size_t c = 0; c < columns.size(); ++c) {
                if (c) line += ',';
                if (columns[c] >= 0) line += CsvValue(r.Values[static_cast<size_t>(columns[c])]);
            }
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
        }
        if (left > 0) left -= batch;
        if (t.Eof()) break;
    }
    return FinishOutput("solvista-table", 0);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const EUsage& e) {
        // The full usage text follows the message.
        std::fprintf(stderr, "solvista-table: %s\n%s", e.Message.c_str(), Usage);
        return 2;
    } catch (const ETableError& e) {
        std::fprintf(stderr, "solvista-table: %s\n", e.what());
        return 1;
    }
}
