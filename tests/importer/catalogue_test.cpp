// The shipped import definitions on real catalogue lines of the Minor Planet Center. Expected values
// are read off the catalogue lines: a rounded to 6 decimals (a = q / (1 - e) for comets), the
// longitude of perihelion = argument of perihelion + node reduced to 0..360, epochs decoded by hand.

#include "ImportEngine.h"
#include "MinorBodyTable.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "CatalogueLines.inc"

namespace {

// The folder of the shipped definitions and catalogue excerpts, given by the build as a macro;
// each test reads its definitions and excerpts from here.
const std::string DataDir = SOLVISTA_DATA_DIR;

// Searches the copied catalogue lines one by one for the file and line number; a pair that was not
// copied records a non-fatal failure and yields an empty line, so the test goes on.
std::string CatalogueLine(const std::string& File, int Line) {
    for (const auto& l : CatalogueLines)
        if (File == l.File && Line == l.Line) return l.Text;
    ADD_FAILURE() << File << ":" << Line << " not copied";
    return {};
}

// One expected record: where its catalogue line is, then the values of the table fields that
// CheckRecords compares, in the same order; an empty string stands for a field left blank.
struct TExpected {
    const char* File;
    int Line;
    const char* Name;
    double A, NW, OHM, M, I, E, Date;
    const char *Class, *Nea, *Pha, *Reference, *Computer;
};

// Imports the lines with a shipped definition; returns the table, open, with its counters checked.
void Import(const TTempDir& Dir, TImporter& Importer, const std::string& Definition,
            const std::vector<std::string>& Lines) {
    // The input file is named after the definition, e.g. "mpcorb.svi.txt", and the table is
    // created in the temporary folder, so tests never touch a shared location.
    LoadDefinition(DataDir + "/" + Definition, Importer.Definition);
    Importer.Definition.InputFile = Dir.WriteLines(Definition + ".txt", Lines);
    Importer.Location = Dir.Path.string();
    ASSERT_TRUE(Importer.Start());
}

void CheckRecords(TTable& T, const std::vector<TExpected>& Expected) {
    // Setting the name index makes FindNearest search by name; the following equality check on
    // NAME turns "nearest" into an exact match.
    T.SetIndexName("IDXNAME");
    for (const auto& x : Expected) {
        SCOPED_TRACE(x.Name);
        ASSERT_TRUE(T.FindNearest({std::string(x.Name)}));
        EXPECT_EQ(T.FieldAsString("NAME"), x.Name);
        // The tolerance is just over one unit in the sixth decimal, since a is rounded to 6
        // decimals and a tie can round either way.
        EXPECT_NEAR(T.FieldAsFloat("A"), x.A, 1.01e-6); // decimal ties may round either way
        EXPECT_NEAR(T.FieldAsFloat("NW"), x.NW, 1e-9);
        EXPECT_NEAR(T.FieldAsFloat("OHM"), x.OHM, 1e-9);
        EXPECT_NEAR(T.FieldAsFloat("M"), x.M, 1e-9);
        // Inclination and eccentricity are copied straight from the line, so they must match far
        // more tightly than the derived angles and a.
        EXPECT_NEAR(T.FieldAsFloat("I"), x.I, 1e-12);
        EXPECT_NEAR(T.FieldAsFloat("E"), x.E, 1e-12);
        EXPECT_NEAR(T.FieldAsFloat("DATE"), x.Date, 1e-6);
        EXPECT_EQ(T.FieldAsString("CLASS"), x.Class);
        EXPECT_EQ(T.FieldAsString("ISNEA"), x.Nea);
        EXPECT_EQ(T.FieldAsString("ISPHA"), x.Pha);
        EXPECT_EQ(T.FieldAsString("Reference"), x.Reference);
        EXPECT_EQ(T.FieldAsString("Computer"), x.Computer);
    }
}

} // namespace

TEST(Catalogues, MinorPlanetCenterOrbitFormat) {
    // Every value below was read off the catalogue line named by its first two fields; classes and
    // the NEA and PHA flags are those of the MPC flag columns.
    const std::vector<TExpected> expected = {
        {"MPCORB_excerpt.DAT", 1, "(1) Ceres", 2.767078, 153.61443, 80.25353, 102.95073, 10.58759, 0.0790274,
         2460400.5, "none", "", "", "E2024-MB4", "MPCLINUX"},
        {"MPCORB_excerpt.DAT", 2, "(2) Pallas", 2.770424, 123.80198, 172.91472, 83.32723, 34.92284, 0.2303399,
         2460400.5, "none", "", "", "E2024-N27", "MPCLINUX"},
        {"MPCORB_excerpt.DAT", 153, "(153) Hilda", 3.971631, 267.47309, 228.09204, 38.67176, 7.82923,
         0.1389001, 2460400.5, "Hilda", "", "", "E2024-N27", "MPCLINUX"},
        {"MPCORB_excerpt.DAT", 433, "(433) Eros", 1.458178, 123.1719, 304.27657, 334.72747, 10.82763,
         0.2227073, 2460400.5, "Amor", "X", "", "E2024-J61", "MPCLINUX"},
        {"MPCORB_excerpt.DAT", 434, "(434) Hungaria", 1.944156, 299.38117, 175.2809, 158.78116, 22.50663,
         0.0739108, 2460400.5, "none", "", "", "E2024-H84", "MPCLINUX"},
        {"MPCORB_excerpt.DAT", 588, "(588) Achilles", 5.211163, 90.41943, 316.53936, 27.42531, 10.3186,
         0.1484299, 2460400.5, "Jupiter Trojan", "", "", "E2024-M11", "MPCLINUX"},
        {"MPCORB_excerpt.DAT", 1566, "(1566) Icarus", 1.078088, 119.39017, 87.95325, 344.75531, 22.80165,
         0.8269214, 2460400.5, "Apollo", "X", "X", "E2024-N16", "MPCLINUX"},
        {"MPCORB_excerpt.DAT", 2060, "(2060) Chiron", 13.709895, 188.60422, 209.30736, 200.96888, 6.91718,
         0.3768463, 2460400.5, "Centaur", "", "", "E2024-MA5", "MPCLINUX"},
        {"MPCORB_excerpt.DAT", 2062, "(2062) Aten", 0.966987, 256.59119, 108.53183, 130.72799, 18.93407,
         0.1828639, 2460400.5, "Aten", "X", "", "MPO691532", "Pan"},
        {"MPCORB_excerpt.DAT", 2340, "(2340) Hathor", 0.843814, 251.39633, 211.30404, 159.09213, 5.86053,
         0.4499492, 2460400.5, "Aten", "X", "X", "E2024-C37", "MPCLINUX"},
        {"MPC_NEA_excerpt.txt", 16, "(1915) Quetzalcoatl", 2.543313, 150.78622, 162.93719, 174.37936,
         20.40386, 0.5704964, 2458666.5, "Amor", "X", "", "MPO143010", "MPCW"},
        {"MPC_NEA_excerpt.txt", 29, "(2135) Aristaeus", 1.59962, 122.06763, 191.20975, 340.26966, 23.06018,
         0.5030356, 2458666.5, "Apollo", "X", "X", "MPO452191", "MPCLINUX"},
        {"MPC_NEA_excerpt.txt", 55, "(3753) Cruithne", 0.997692, 170.06519, 126.2271, 196.14062, 19.80561,
         0.5148045, 2458666.5, "Aten", "X", "", "MPO467670", "MPCLINUX"},
        {"MPC_Distant_excerpt.txt", 7, "(15760) Albion", 43.800881, 359.32907, 359.33678, 33.5045, 2.18229,
         0.0683013, 2458600.5, "Cubewano", "", "", "MPO347649", "MPCLINUX"},
        {"MPC_Distant_excerpt.txt", 8, "(15788) 1993 SB", 39.091489, 73.93701, 354.7415, 354.71118, 1.93689,
         0.3158956, 2458600.5, "Plutino", "", "", "MPO452394", "MPCLINUX"},
        {"MPC_Distant_excerpt.txt", 15, "(15874) 1996 TL66", 82.532198, 42.04457, 217.8314, 8.66419, 24.01275,
         0.5760542, 2458600.5, "Scattered disk", "", "", "MPO431681", "MPCLINUX"},
        {"MPC_Distant_excerpt.txt", 174, "(143685) 2003 SS317", 36.35055, 14.68357, 177.653, 13.55946,
         5.90766, 0.2340348, 2458600.5, "Other TNO", "", "", "MPO417771", "MPCLINUX"},
    };
    // A column header line comes first; the definition must skip it, which the ignored-lines
    // counter of 1 below checks.
    std::vector<std::string> lines = {
        "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e"};
    for (const auto& x : expected)
        lines.push_back(CatalogueLine(x.File, x.Line));
    TTempDir dir;
    TImporter importer;
    Import(dir, importer, "mpcorb.svi", lines);
    // 18 lines processed are the header plus the 17 catalogue lines; the header is the single
    // ignored line, so 17 records are imported.
    EXPECT_EQ(importer.Counters().LinesProcessed, 18);
    EXPECT_EQ(importer.Counters().LinesIgnored, 1);
    EXPECT_EQ(importer.Counters().RecordsImported, 17);
    CheckRecords(importer.Table(), expected);
}

TEST(Catalogues, MinorPlanetCenterCometFormat) {
    const std::vector<TExpected> expected = {
        {"CometEls.txt", 488, "1P/Halley", 17.872328, 170.8561, 58.9637, 0, 162.2254, 0.966312, 2446475.1855,
         "none", "", "", "98, 1083", ""},
        {"CometEls.txt", 489, "2P/Encke", 2.218743, 161.235, 334.4885, 0, 11.7268, 0.849728, 2459029.2776,
         "none", "", "", "MPEC 2021-TD0", ""},
        {"CometEls.txt", 1, "C/1995 O1 (Hale-Bopp)", 177.604965, 53.4363, 282.9923, 0, 89.1641, 0.994965,
         2450537.2209, "none", "", "", "MPC106342", ""},
        {"CometEls.txt", 13, "P/2003 QX29 (NEAT)", 8.022195, 302.1203, 264.5429, 0, 11.3911, 0.472848,
         2460893.4063, "none", "", "", "MPC 50139", ""},
        {"CometEls.txt", 516, "35P/Herschel-Rigollet", 28.559753, 25.668, 356.707, 0, 65.233, 0.97406,
         2485160.432, "none", "", "", "15,  452", ""},
    };
    // The comet definition gets no header line, so every line processed is a catalogue line.
    std::vector<std::string> lines;
    for (const auto& x : expected)
        lines.push_back(CatalogueLine(x.File, x.Line));
    // A parabolic orbit has no finite a = q / (1 - e), so this line must be ignored rather than
    // imported.
    lines.push_back(CatalogueLine("CometEls.txt", 241)); // e = 1.000000
    lines.push_back(CatalogueLine("CometEls.txt", 929)); // 2I/Borisov, hyperbolic
    TTempDir dir;
    TImporter importer;
    Import(dir, importer, "comets.svi", lines);
    // 7 lines are the 5 expected comets plus the parabolic and hyperbolic ones; those two are the
    // ignored lines, leaving 5 records.
    EXPECT_EQ(importer.Counters().LinesProcessed, 7);
    EXPECT_EQ(importer.Counters().LinesIgnored, 2);
    EXPECT_EQ(importer.Counters().RecordsImported, 5);
    CheckRecords(importer.Table(), expected);
}

// The excerpt shipped for the default table: the MPC header, then (1) ... (2500).
TEST(Catalogues, ShippedExcerptImportsEveryNumberedMinorPlanet) {
    TTempDir dir;
    TImporter importer;
    LoadDefinition(DataDir + "/mpcorb.svi", importer.Definition);
    importer.Definition.InputFile = DataDir + "/MPCORB_excerpt.DAT";
    // Overrides the definition's table name, so the table is created as "asteroids" in the
    // temporary folder.
    importer.Definition.TableName = "asteroids";
    importer.Location = dir.Path.string();
    ASSERT_TRUE(importer.Start());
    // Of the 2543 lines, 43 are not records and are ignored; the other 2500 are the numbered minor
    // planets (1) to (2500).
    EXPECT_EQ(importer.Counters().LinesProcessed, 2543);
    EXPECT_EQ(importer.Counters().LinesIgnored, 43);
    EXPECT_EQ(importer.Counters().RecordsImported, 2500);

    // Classes counted from the flag columns 162-165 of the excerpt.
    std::map<std::string, int> classes;
    int nea = 0, pha = 0;
    TTable& t = importer.Table();
    // Walks every record in the order of the class index; the counts do not depend on that order,
    // only that each record is visited once.
    t.SetIndexName("IDXCL");
    for (bool ok = t.First(); ok; ok = t.Next()) {
        ++classes[t.FieldAsString("CLASS")];
        nea += t.FieldAsString("ISNEA") == "X";
        pha += t.FieldAsString("ISPHA") == "X";
    }
    // The class counts add up to the 2500 records: 16 + 16 + 3 + 1 + 32 + 31 + 2401 = 2500.
    EXPECT_EQ(classes, (std::map<std::string, int>{{"Amor", 16},
                                                   {"Apollo", 16},
                                                   {"Aten", 3},
                                                   {"Centaur", 1},
                                                   {"Hilda", 32},
                                                   {"Jupiter Trojan", 31},
                                                   {"none", 2401}}));
    // The 35 NEA flags are exactly the Amor, Apollo and Aten records, 16 + 16 + 3.
    EXPECT_EQ(nea, 35);
    EXPECT_EQ(pha, 9);
    // With no index chosen, the last record is expected to be the last one imported, (2500).
    t.SetIndexName("");
    ASSERT_TRUE(t.Last());
    EXPECT_EQ(t.FieldAsString("NAME"), "(2500) Alascattalo");
}

namespace {

struct TProgramResult {
    int Status;
    std::string Output;
};

// Runs the built elemfeed through the shell and returns its exit code with all of its output.
TProgramResult RunElemfeed(const std::string& Arguments) {
    // Stderr is merged into the captured output and stdin comes from /dev/null, so the program
    // finds no terminal and cannot wait for an answer.
    const std::string command = std::string(ELEMFEED_PATH) + " " + Arguments + " 2>&1 </dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    // Reads the pipe to its end; fread returns 0 once the program has closed its output.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int status = ::pclose(p);
    // A program that did not exit normally, e.g. one ended by a signal, reports status -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

} // namespace

TEST(Elemfeed, BatchImportFromTheCommandLine) {
    TTempDir dir;
    // A single comet line, so the summary must read 1 processed, 0 ignored, 1 imported.
    const std::string input = dir.WriteLines("comets.txt", {CatalogueLine("CometEls.txt", 488)});
    const std::string common =
        "--definition " + DataDir + "/comets.svi --input " + input + " --location " + dir.Path.string();

    auto r = RunElemfeed(common);
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("1 lines processed, 0 lines ignored, 1 records imported"), std::string::npos)
        << r.Output;
    TTable t;
    t.SetLocation(dir.Path.string());
    // The definition's table name is taken when no --table is given, so the run must have made
    // "comets".
    t.SetTableName("comets"); // the definition's table name
    t.Open();
    EXPECT_EQ(t.FieldAsString("NAME"), "1P/Halley");
    t.Close();

    // The table now exists; with stdin not a terminal the overwrite question is answered No and
    // the run fails with status 1, while --yes lets it replace the table.
    r = RunElemfeed(common); // no terminal to ask: No
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Output.find("The table 'comets' already exists."), std::string::npos) << r.Output;
    EXPECT_EQ(RunElemfeed(common + " --yes").Status, 0);

    // A new table name gets past the existing-table check, and the second --input names a file
    // that does not exist.
    r = RunElemfeed(common + " --table halley --input " + input + ".none");
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Output.find("The input file does not exist."), std::string::npos) << r.Output;

    // A table name that leads out of the location is refused; the message must quote the given
    // name.
    r = RunElemfeed(common + " --table ../outside");
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Output.find("'../outside"), std::string::npos) << r.Output;

    // The record limit stops the run with input left: it is said on stderr, and the run succeeds.
    {
        // Copies the shipped comet definition with its record limit lowered to 1, to make a run
        // stop with input left.
        std::ifstream in(DataDir + "/comets.svi");
        std::string svi((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(svi.find("MaxRecordCount=10000000"), std::string::npos); // the whole catalogue by default
        // Replaces 23 characters, the length of "MaxRecordCount=10000000": 15 for the key and its
        // equals sign, 8 for the number.
        svi.replace(svi.find("MaxRecordCount=10000000"), 23, "MaxRecordCount=1");
        std::ofstream(dir.Path / "one.svi") << svi;
    }
    // Two copies of the same line: with a limit of 1 the first is imported and the second is never
    // read.
    const std::string two =
        dir.WriteLines("two.txt", {CatalogueLine("CometEls.txt", 488), CatalogueLine("CometEls.txt", 488)});
    r = RunElemfeed("--definition " + (dir.Path / "one.svi").string() + " --input " + two + " --location " +
                    dir.Path.string() + " --table one");
    EXPECT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find("elemfeed: stopped at the record limit of 1; the rest of the input was not read"),
              std::string::npos)
        << r.Output;

    // Help exits with 0, while an unknown option or stray arguments exit with 2, the usage error
    // status.
    r = RunElemfeed("--help");
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Output.find("elemfeed --definition FILE.svi"), std::string::npos);
    EXPECT_EQ(RunElemfeed("--bogus").Status, 2);
    EXPECT_EQ(RunElemfeed("MPC other").Status, 2);
}

// A gzip-compressed catalogue gives the counts of the plain one; damaged compression, input without a
// single record and a directory are failures that name their cause and change no table.
TEST(Elemfeed, BatchImportOfCompressedAndBadInput) {
    TTempDir dir;
    const std::string plain = DataDir + "/MPCORB_excerpt.DAT";
    const std::string packed = (dir.Path / "MPCORB.DAT.gz").string();
    std::string bytes;
    {
        std::ifstream in(plain, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // Compresses the whole excerpt with zlib; gzwrite returns the number of uncompressed bytes
        // taken, which must be all of them.
        gzFile gz = gzopen(packed.c_str(), "wb");
        ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())),
                  static_cast<int>(bytes.size()));
        gzclose(gz);
    }
    const std::string common =
        "--definition " + DataDir + "/mpcorb.svi --location " + dir.Path.string() + " --yes";
    // Both runs write the same table, with --yes to replace it; the compressed file must give
    // exactly the counts of the plain file.
    auto r = RunElemfeed(common + " --table plain --input " + plain);
    ASSERT_EQ(r.Status, 0) << r.Output;
    const std::string counts = "2543 lines processed, 43 lines ignored, 2500 records imported";
    EXPECT_NE(r.Output.find(counts), std::string::npos) << r.Output;
    r = RunElemfeed(common + " --table plain --input " + packed);
    ASSERT_EQ(r.Status, 0) << r.Output;
    EXPECT_NE(r.Output.find(counts), std::string::npos) << r.Output;
    // With output going to a pipe rather than a terminal, no progress line with a rate may be
    // printed.
    EXPECT_EQ(r.Output.find("records/s"), std::string::npos) << "no progress line without a terminal";

    // Cut in the middle, the compressed file is an error, not a shorter catalogue.
    const std::string cut = (dir.Path / "cut.gz").string();
    {
        std::ifstream in(packed, std::ios::binary);
        std::string z(std::istreambuf_iterator<char>(in), {});
        // Keeps the first half of the compressed bytes, so the stream ends before its end marker
        // and checksum.
        std::ofstream(cut, std::ios::binary) << z.substr(0, z.size() / 2);
    }
    const std::string binary = (dir.Path / "binary.bin").string();
    {
        std::ofstream out(binary, std::ios::binary);
        // 100000 bytes that form no catalogue line, so the importer can process them but import no
        // record.
        for (int i = 0; i < 100000; ++i)
            out.put(static_cast<char>((i * 7919) % 256));
    }
    // An empty file gives zero lines, which must be reported as a failure rather than an empty
    // table.
    const std::string empty = dir.WriteLines("empty.txt", {});
    struct TBad {
        std::string Input, Message;
    } bad[] = {
        {cut, "cut.gz': the compressed data end too early"},
        {binary, "No record was imported from '" + binary + "': "},
        {empty, "No record was imported from '" + empty + "': 0 lines processed, 0 lines ignored."},
        {dir.Path.string(), "The input file cannot be read. '" + dir.Path.string() + "': Is a directory"},
    };
    // Each bad input is imported into "plain", the table made above, and must fail with status 1
    // and a message naming its cause.
    for (const auto& b : bad) {
        r = RunElemfeed(common + " --table plain --input " + b.Input);
        EXPECT_EQ(r.Status, 1) << r.Output;
        EXPECT_NE(r.Output.find(b.Message), std::string::npos) << r.Output;
    }
    // After all four failures the table still holds the 2500 records of the last good run, so no
    // failure replaced or emptied it.
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("plain");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2500);
}

// Ctrl-C and kill -9 in the middle of replacing a table of 2500 records: they survive, with their
// indexes; the temporary file goes at once after Ctrl-C, and after kill -9 whenever the location is
// next opened, also only to read.
TEST(Elemfeed, AKilledImportLeavesThePreviousTable) {
    TTempDir dir;
    const std::string location = dir.Path.string();
    const std::string common =
        "--definition " + DataDir + "/mpcorb.svi --location " + location + " --table kill --yes";
    // First builds the table "kill" of 2500 records that the interrupted runs try to replace.
    auto r = RunElemfeed(common + " --input " + DataDir + "/MPCORB_excerpt.DAT");
    ASSERT_EQ(r.Status, 0) << r.Output;

    // 210 000 lines: the excerpt's numbered minor planets again and again.
    std::vector<std::string> real;
    {
        std::ifstream in(DataDir + "/MPCORB_excerpt.DAT");
        for (std::string l; std::getline(in, l);)
            if (l.size() == 202) real.push_back(l);
    }
    const std::string big = (dir.Path / "big.dat").string();
    {
        std::ofstream out(big, std::ios::binary);
        // Cycles through the record lines, about 84 copies of the 2500, to give a run that lasts
        // long enough to be caught halfway.
        for (int i = 0; i < 210000; ++i)
            out << real[static_cast<size_t>(i) % real.size()] << '\n';
    }

    // Started, then signalled once its temporary table holds the first committed batch of records.
    auto interrupt = [&](int Signal) {
        // Forks and execs elemfeed directly rather than through a shell, so the child's pid is the
        // importer's own pid, which its temporary file name carries.
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            const std::string def = DataDir + "/mpcorb.svi";
            ::execl(ELEMFEED_PATH, "elemfeed", "--definition", def.c_str(), "--input", big.c_str(),
                    "--location", location.c_str(), "--table", "kill", "--yes", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The temporary file of this run starts with ".kill.db.new" followed by the child's pid,
        // so files of earlier killed runs are not mistaken for it.
        const std::string prefix = ".kill.db.new" + std::to_string(child);
        bool halfway = false;
        // Polls up to 20000 times with a 1 ms pause until the temporary file exceeds 4 << 20 =
        // 4194304 bytes, then signals the child.
        for (int i = 0; i < 20000 && !halfway; ++i) {
            for (const auto& e : std::filesystem::directory_iterator(dir.Path)) {
                std::error_code ec;
                if (e.path().filename().string().rfind(prefix, 0) == 0 &&
                    std::filesystem::file_size(e.path(), ec) > (4 << 20))
                    halfway = true;
            }
            if (!halfway) ::usleep(1000);
        }
        ::kill(child, Signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(halfway) << "the import never reached its first batch";
        return status;
    };
    // Counts the temporary files of any run, whatever pid they carry.
    auto debris = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path))
            n += e.path().filename().string().rfind(".kill.db.new", 0) == 0;
        return n;
    };

    // Ctrl-C: a cancelled run, nothing left behind.
    int status = interrupt(SIGINT);
    // A cancelled run exits with 130, the shell convention of 128 plus the signal number 2 of
    // SIGINT, and removes its temporary file itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_EQ(debris(), 0);

    // SIGKILL cannot be handled, so the killed run leaves its temporary file behind for the next
    // opening to remove.
    status = interrupt(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";
    auto countRecords = [&] {
        TTable t;
        t.SetLocation(location);
        t.SetTableName("kill");
        t.Open();
        // Opening only to read must give back the previous table with every index of a minor-body
        // table.
        EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
        return t.RecordCount();
    };
    EXPECT_GE(debris(), 1);
    EXPECT_EQ(countRecords(), 2500);
    EXPECT_EQ(debris(), 0); // the dead import's file went when the table was opened to read
    // The location lists a single table, the replaced one, with no leftover of either run.
    EXPECT_EQ(ListTables(location), std::vector<std::string>{"kill.db"});
}
