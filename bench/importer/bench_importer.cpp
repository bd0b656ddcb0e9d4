// Import speed on 1 500 000 MPCORB lines (the whole catalogue), against the sqlite3 shell doing the
// same work its own way: .import of the same records as CSV into an unindexed table, then the same
// CREATE INDEX statements, in one session. Then the cost of opening, counting and searching the
// resulting table. A plain timing program: the import is one long run, which a repeating benchmark
// loop would only blur.
//
//   build/bin/bench_importer [LINES] [--import-only]

#include "ImportEngine.h"
#include "MinorBodyTable.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point Since) {
    return std::chrono::duration<double>(Clock::now() - Since).count();
}

// Processor time (user + system) of this process with all its threads, or of its finished children.
double CpuSeconds(int Who) {
    rusage u{};
    ::getrusage(Who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Repeats the real lines of the shipped excerpt, each copy with its own number, name and slightly
// moved elements, keeping every column where the MPC puts it.
void WriteCatalogue(const fs::path& File, int Lines) {
    std::ifstream in(std::string(SOLVISTA_DATA_DIR) + "/MPCORB_excerpt.DAT");
    std::vector<std::string> real;
    for (std::string l; std::getline(in, l);)
        if (l.size() == 202) real.push_back(l);
    std::ofstream out(File, std::ios::binary);
    char field[64];
    for (int n = 0; n < Lines; ++n) {
        std::string l = real[static_cast<size_t>(n) % real.size()];
        const int copy = n / static_cast<int>(real.size());
        auto put = [&](int start, int length, const char* fmt, double v) {
            std::snprintf(field, sizeof field, fmt, length, v);
            l.replace(static_cast<size_t>(start - 1), static_cast<size_t>(length), field);
        };
        put(27, 9, "%*.5f", std::fmod(std::atof(l.substr(26, 9).c_str()) + copy * 7.31, 360.0)); // M
        put(71, 9, "%*.7f", std::atof(l.substr(70, 9).c_str()) * (1 + copy * 1e-4));             // e
        put(93, 11, "%*.7f", std::atof(l.substr(92, 11).c_str()) + copy * 1e-5);                 // a
        std::snprintf(field, sizeof field, "(%d) Body %d-%d", n + 1, copy, n % 997);
        std::string name = field;
        name.resize(28, ' ');
        l.replace(166, 28, name);
        out << l << '\n';
    }
}

struct TFigures {
    double ImportCpu = 0, ShellCpu = 0, ReadWall = 0, ReadCpu = 0;
    double Import = 0, Shell = 0, Open = 0, Count = 0, Nearest = 0, Next = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1500000;
    std::string templ = (fs::temp_directory_path() / "solvista-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(templ.data());
    const fs::path catalogue = dir / "MPCORB.DAT";
    WriteCatalogue(catalogue, lines);
    TFigures f;

    // elemfeed's engine with the shipped MPCORB definition.
    TImporter importer;
    LoadDefinition(std::string(SOLVISTA_DATA_DIR) + "/mpcorb.svi", importer.Definition);
    importer.Definition.InputFile = catalogue.string();
    importer.Definition.TableName = "bench";
    importer.Definition.MaxRecordCount = MaxRecordLimit;
    importer.Location = dir.string();
    double cpu0 = CpuSeconds(RUSAGE_SELF);
    auto t0 = Clock::now();
    double readSeconds = 0, readCpu = 0;
    importer.CounterInterval = std::chrono::hours(1);
    importer.Events.Counters = [&](const TImportCounters& c) {
        if (c.Stage == TImportStage::Indexing)
            readSeconds = Seconds(t0), readCpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    };
    if (!importer.Start()) return 1;
    f.Import = Seconds(t0);
    f.ReadWall = readSeconds, f.ReadCpu = readCpu;
    f.ImportCpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    const int records = importer.Counters().RecordsImported;
    if (argc > 2 && std::string(argv[2]) == "--import-only") {
        std::printf(
            "import: %.2f s = %.0f records/s (processor time %.2f s); reading and appending %.2f s (%.2f s), "
            "indexes %.2f s (%.2f s)\n",
            f.Import, records / f.Import, f.ImportCpu, f.ReadWall, f.ReadCpu, f.Import - f.ReadWall,
            f.ImportCpu - f.ReadCpu);
        std::error_code ec;
        fs::remove_all(dir, ec);
        return 0;
    }

    // The same records as CSV, into a table with the same fields and indexes, by the sqlite3 shell.
    {
        std::ofstream csv(dir / "records.csv");
        TTable& t = importer.Table();
        t.SetIndexName("");
        csv.precision(17);
        for (bool ok = t.First(); ok; ok = t.Next()) {
            for (size_t i = 0; i < t.Fields().size(); ++i) {
                const std::string& name = t.Fields()[i].Name;
                if (i) csv << ',';
                if (t.Fields()[i].Type == TFieldType::String)
                    csv << '"' << t.FieldAsString(name) << '"';
                else if (t.Fields()[i].Type == TFieldType::Float)
                    csv << t.FieldAsFloat(name);
                else
                    csv << t.FieldAsInteger(name);
            }
            csv << '\n';
        }
        t.Close();
    }
    {
        TTable
            shellTable; // an empty table with the layout and its primary key only, which the shell then fills
        shellTable.SetLocation(dir.string());
        shellTable.SetTableName("shell");
        shellTable.CreateTable(MinorBodyFields(true), {MinorBodyIndexes()[0]});
        std::ofstream sql(dir / "import.sql");
        sql << ".import --csv " << (dir / "records.csv").string() << " records\n";
        for (const TIndexDef& idx : MinorBodyIndexes()) {
            if (idx.Name.empty()) continue;
            sql << "CREATE INDEX \"" << idx.Name << "\" ON records (";
            for (size_t i = 0; i < idx.Fields.size(); ++i)
                sql << (i ? ", " : "") << '"' << idx.Fields[i] << '"';
            sql << ");\n";
        }
        sql.close();
        const std::string command =
            "sqlite3 " + (dir / "shell.db").string() + " < " + (dir / "import.sql").string();
        cpu0 = CpuSeconds(RUSAGE_CHILDREN);
        t0 = Clock::now();
        if (std::system(command.c_str()) != 0) return 1;
        f.Shell = Seconds(t0);
        f.ShellCpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    }

    // Opening, counting, searching and stepping on the imported table.
    const int rounds = 20;
    TTable t;
    t.SetLocation(dir.string());
    t.SetTableName("bench");
    int32_t count = 0;
    for (int r = 0; r < rounds; ++r) {
        t.Close();
        t0 = Clock::now();
        t.Open();
        f.Open += Seconds(t0) / rounds;
        t0 = Clock::now();
        count = t.RecordCount();
        f.Count += Seconds(t0) / rounds;
    }
    t.SetIndexName("IDXNAME");
    const int searches = 1000;
    t0 = Clock::now();
    for (int s = 0; s < searches; ++s) {
        std::string key = "(";
        key += std::to_string((s * 7919) % lines + 1);
        key += ')';
        t.FindNearest({key});
    }
    f.Nearest = Seconds(t0) / searches;
    const int steps = 100000;
    t.FindNearest({"(" + std::to_string(lines / 2) + ")"});
    t0 = Clock::now();
    for (int s = 0; s < steps && t.Next(); ++s) {
    }
    f.Next = Seconds(t0) / steps;

    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("%d lines, %d records imported; load average at the end %.1f\n\n", lines, records, load[0]);
    std::printf("| measure | wall time | processor time |\n|---|---|---|\n");
    std::printf("| elemfeed engine: import with the 8 indexes | %.2f s = %.0f records/s | %.2f s = %.0f "
                "records/s |\n",
                f.Import, records / f.Import, f.ImportCpu, records / f.ImportCpu);
    std::printf("| of which reading and appending | %.2f s | %.2f s |\n| of which the 7 secondary indexes | "
                "%.2f s | %.2f s |\n",
                f.ReadWall, f.ReadCpu, f.Import - f.ReadWall, f.ImportCpu - f.ReadCpu);
    std::printf("| sqlite3 shell: `.import` of the same records as CSV, then the 7 `CREATE INDEX` | %.2f s = "
                "%.0f records/s | %.2f s = %.0f records/s |\n",
                f.Shell, records / f.Shell, f.ShellCpu, records / f.ShellCpu);
    std::printf("\n| measure on the imported table | time |\n|---|---|\n");
    std::printf("| open the table (shared) | %.2f ms |\n", f.Open * 1e3);
    std::printf("| count its %d records | %.2f ms |\n", count, f.Count * 1e3);
    std::printf("| position on a name with IDXNAME (nearest key) | %.1f us |\n", f.Nearest * 1e6);
    std::printf("| next record on IDXNAME | %.1f us |\n", f.Next * 1e6);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
