/*
 * Runs the importer end to end over small catalogues and checks what reaches the table, the
 * counters, the messages and the questions. Each test writes lines built by TLine into a temporary
 * directory, and TestDefinition maps that layout onto the importer's slots. TRunner keeps one
 * directory and one importer across its runs, so every run in a test works on the same table "run"
 * and meets whatever the earlier runs left there. Messages and confirmation questions collect
 * across runs, and the tests for failed, cancelled or empty runs check that the previous table
 * survives with no extra files. A last test splits catalogue files with every kind of line end.
 */
#include "ImportEngine.h"
#include "MinorBodyTable.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

namespace {

// A small fixed-column layout: name 1-10, e 12-19, i 21-28, node 30-37, a (or q or n) 39-48,
// perihelion (longitude or argument) 50-57, M 59-66, epoch 68-82, code 84-87, passage 89-103.
struct TLine {
    // The defaults make a line that imports as one record: e 0.1 is an ellipse, the epoch is
    // non-zero and code 0000 decodes to "none". Each case changes only the field it tests.
    std::string Name = "Test", E = "0.1", I = "5", Node = "20", Axis = "2.5", Peri = "30", M = "40",
                Epoch = "2451544.5", Code = "0000", Pass = "2451000.5";
    std::string Text() const {
        // Widths plus one blank between fields give the column layout above. The 10-wide name and
        // a blank put e at column 12, and e's 8 columns end at 19. The whole line is 94 characters
        // of fields plus 9 blanks, 103 in all, within the buffer. A value wider than its width
        // pushes every later field to the right.
        char buf[160];
        std::snprintf(buf, sizeof buf, "%-10s %8s %8s %8s %10s %8s %8s %-15s %-4s %-15s", Name.c_str(),
                      E.c_str(), I.c_str(), Node.c_str(), Axis.c_str(), Peri.c_str(), M.c_str(),
                      Epoch.c_str(), Code.c_str(), Pass.c_str());
        return buf;
    }
};

TImportDefinition TestDefinition(const std::string& Input) {
    TImportDefinition d;
    d.InputFile = Input;
    d.TableName = "run";
    // Start is 1-based, matching the column numbers of the layout.
    auto slot = [&](TSlotIndex s, int start, int length) {
        d.Slots[s].Start = start, d.Slots[s].Length = length;
    };
    slot(siName, 1, 10);
    slot(siEccentricity, 12, 8);
    slot(siInclination, 21, 8);
    slot(siLonAscNode, 30, 8);
    // a, q and daily motion share columns 39-48, and SemiMajorAxisData picks which one is read:
    // the cases use 1 for q and 2 for daily motion.
    for (TSlotIndex s : {siSemiMajorAxis, siDistPerihelion, siDailyMotion})
        slot(s, 39, 10);
    // Longitude and argument of perihelion share columns, chosen by LonPerihelionData (1 for
    // argument plus node in the cases).
    for (TSlotIndex s : {siLonPerihelion, siArgPerihelion})
        slot(s, 50, 8);
    slot(siMeanAnomaly, 59, 8);
    slot(siEpoch, 68, 15);
    slot(siMPCClassification, 84, 4);
    slot(siPerihelionPass, 89, 15);
    // The code column is read only with this set; one case clears it and expects "none".
    d.MPCClassification = true;
    return d;
}

// The first stored record, read back by the table's column names: A, NW, OHM, M, DATE, E, I,
// CLASS, ISNEA and ISPHA.
struct TStored {
    double A, NW, OHM, M, Date, E, I;
    std::string Class, Nea, Pha;
};

// Reused across runs: the importer keeps its table, its counters and its cancel state between
// runs. Answer is what every confirmation returns.
struct TRunner {
    TTempDir Dir;
    TImporter Importer;
    std::vector<std::string> Messages, Questions;
    bool Answer = true;

    TRunner() {
        // Tables are created in the temporary directory, next to input.txt.
        Importer.Location = Dir.Path.string();
        Importer.Events.Message = [this](TImportMessage, const std::string& t) { Messages.push_back(t); };
        Importer.Events.Confirm = [this](const std::string& q) {
            Questions.push_back(q);
            return Answer;
        };
    }
    // Imports the lines with the definition changed by Adjust; the first record, if any.
    std::optional<TStored> Run(const std::vector<std::string>& Lines,
                               const std::function<void(TImportDefinition&)>& Adjust = {}) {
        // The definition is rebuilt from scratch each time, so one case's Adjust never carries
        // into the next run.
        Importer.Definition = TestDefinition(Dir.WriteLines("input.txt", Lines));
        if (Adjust) Adjust(Importer.Definition);
        // A cancellation stays set after a run (the cancel tests read Cancelled() afterwards);
        // without this reset, the next run would start cancelled.
        Importer.ResetCancel();
        Importer.Start();
        TTable& t = Importer.Table();
        // No record when the line was ignored, the definition was rejected, or the user declined
        // to replace the table.
        if (!t.Active() || !t.First()) return std::nullopt;
        return TStored{t.FieldAsFloat("A"),     t.FieldAsFloat("NW"),     t.FieldAsFloat("OHM"),
                       t.FieldAsFloat("M"),     t.FieldAsFloat("DATE"),   t.FieldAsFloat("E"),
                       t.FieldAsFloat("I"),     t.FieldAsString("CLASS"), t.FieldAsString("ISNEA"),
                       t.FieldAsString("ISPHA")};
    }
};

} // namespace

// One line at a time through the whole run: options, conversions, reductions and rejections.
TEST(ImportRun, ConvertsEachLineAsItsOptionsSay) {
    struct TCase {
        const char* What;
        std::function<void(TLine&)> Line;
        std::function<void(TImportDefinition&)> Options;
        // Its emptiness is what splits the cases into imported and ignored below.
        std::function<void(const TStored&)> Check; // empty: the line is ignored
    };
    auto none = [](TImportDefinition&) {};
    const std::vector<TCase> cases = {
        {"parabolic orbit", [](TLine& l) { l.E = "1"; }, none, {}},
        {"negative e", [](TLine& l) { l.E = "-0.1"; }, none, {}},
        {"nearly parabolic", [](TLine& l) { l.E = "0.9999"; }, none,
         [](const TStored& s) { EXPECT_DOUBLE_EQ(s.E, 0.9999); }},
        // Fields stored as they are read hold the double nearest to their text; through the
        // extended format these three would each come out one unit off.
        {"e, i and epoch read exactly",
         [](TLine& l) { l.E = "0.011227", l.I = "0.022454", l.Epoch = "2451544.0002752"; }, none,
         [](const TStored& s) {
             // Exact equality rather than DOUBLE_EQ, because the point is the nearest double, not
             // one within a few units.
             EXPECT_EQ(s.E, 0.011227);
             EXPECT_EQ(s.I, 0.022454);
             EXPECT_EQ(s.Date, 2451544.0002752);
         }},
        {"a given", [](TLine& l) { l.Axis = "2.7670775"; }, none,
         [](const TStored& s) { EXPECT_DOUBLE_EQ(s.A, 2.767078); }},
        {"a from q and e", [](TLine& l) { l.Axis = "2.5", l.E = "0.2"; },
         [](TImportDefinition& d) { d.SemiMajorAxisData = 1; },
         [](const TStored& s) { EXPECT_DOUBLE_EQ(s.A, 3.125); }},
        {"a from daily motion", [](TLine& l) { l.Axis = "0.2140823"; },
         [](TImportDefinition& d) { d.SemiMajorAxisData = 2; },
         [](const TStored& s) { EXPECT_DOUBLE_EQ(s.A, 2.767468); }},
        {"daily motion 0",
         [](TLine& l) { l.Axis = "0"; },
         [](TImportDefinition& d) { d.SemiMajorAxisData = 2; },
         {}},
        {"longitude of perihelion given", [](TLine& l) { l.Peri = "370"; }, none,
         [](const TStored& s) { EXPECT_NEAR(s.NW, 10, 1e-9); }},
        {"argument of perihelion plus node", [](TLine& l) { l.Peri = "350", l.Node = "80"; },
         [](TImportDefinition& d) { d.LonPerihelionData = 1; },
         [](const TStored& s) { EXPECT_NEAR(s.NW, 70, 1e-9); }},
        {"reductions", [](TLine& l) { l.Node = "-10", l.M = "360"; }, none,
         [](const TStored& s) {
             // A node of -10 comes out as 350, and a mean anomaly of 360 reduces to exactly 0.
             EXPECT_NEAR(s.OHM, 350, 1e-9);
             EXPECT_EQ(s.M, 0.0);
         }},
        {"packed epoch", [](TLine& l) { l.Epoch = "K107N"; }, [](TImportDefinition& d) { d.EpochFormat = 4; },
         [](const TStored& s) { EXPECT_EQ(s.Date, 2455400.5); }},
        {"packed epoch 1996", [](TLine& l) { l.Epoch = "J9611"; },
         [](TImportDefinition& d) { d.EpochFormat = 4; },
         [](const TStored& s) { EXPECT_EQ(s.Date, 2450083.5); }},
        {"compact date", [](TLine& l) { l.Epoch = "20000101"; },
         [](TImportDefinition& d) { d.EpochFormat = 2; },
         [](const TStored& s) { EXPECT_EQ(s.Date, 2451544.5); }},
        {"spaced date", [](TLine& l) { l.Epoch = "2000 01 01.5"; },
         [](TImportDefinition& d) { d.EpochFormat = 3; },
         [](const TStored& s) { EXPECT_EQ(s.Date, 2451545.0); }},
        {"fixed epoch", [](TLine& l) { l.Epoch = "junk"; },
         [](TImportDefinition& d) { d.EpochFormat = 5, d.FixedEpoch = 2460000.5L; },
         [](const TStored& s) { EXPECT_EQ(s.Date, 2460000.5); }},
        {"unreadable epoch",
         [](TLine& l) { l.Epoch = "K1"; },
         [](TImportDefinition& d) { d.EpochFormat = 4; },
         {}},
        {"epoch 0", [](TLine& l) { l.Epoch = "0"; }, none, {}},
        {"perihelion passage", [](TLine& l) { l.M = "123", l.Pass = "2450537.2209"; },
         [](TImportDefinition& d) { d.MeanLongEpochData = 1; },
         [](const TStored& s) {
             // With MeanLongEpochData 1, the passage date becomes the epoch and the mean anomaly
             // there is 0, so the line's M of 123 plays no part.
             EXPECT_EQ(s.M, 0.0);
             EXPECT_DOUBLE_EQ(s.Date, 2450537.2209);
         }},
        {"no number", [](TLine& l) { l.I = "abc"; }, none, {}},
        // Numbers a double cannot hold: an infinite node used to end the whole run at the table.
        {"node beyond any real", [](TLine& l) { l.Node = "1e99999"; }, none, {}},
        {"inclination beyond a double", [](TLine& l) { l.I = "1e400"; }, none, {}},
        {"no name", [](TLine& l) { l.Name = ""; }, none, {}},
        {"code 0003", [](TLine& l) { l.Code = "0003"; }, none,
         [](const TStored& s) { EXPECT_EQ(s.Class + "/" + s.Nea + "/" + s.Pha, "Apollo/X/"); }},
        {"code 8003", [](TLine& l) { l.Code = "8003"; }, none,
         [](const TStored& s) { EXPECT_EQ(s.Class + "/" + s.Nea + "/" + s.Pha, "Apollo/X/X"); }},
        {"code 0009", [](TLine& l) { l.Code = "0009"; }, none,
         [](const TStored& s) { EXPECT_EQ(s.Class + "/" + s.Nea + "/" + s.Pha, "Jupiter Trojan//"); }},
        {"code 000a", [](TLine& l) { l.Code = "000a"; }, none,
         [](const TStored& s) { EXPECT_EQ(s.Class + "/" + s.Nea + "/" + s.Pha, "none//"); }},
        {"code 003", [](TLine& l) { l.Code = "003"; }, none,
         [](const TStored& s) { EXPECT_EQ(s.Class + "/" + s.Nea + "/" + s.Pha, "none//"); }},
        {"code ignored without the option", [](TLine& l) { l.Code = "8003"; },
         [](TImportDefinition& d) { d.MPCClassification = false; },
         [](const TStored& s) { EXPECT_EQ(s.Class + "/" + s.Nea + "/" + s.Pha, "none//"); }},
    };
    // One runner for all cases: each run replaces the table the previous case stored, and Answer
    // stays true.
    TRunner runner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TLine line;
        c.Line(line);
        const auto stored = runner.Run({line.Text()}, c.Options);
        const auto& n = runner.Importer.Counters();
        // Every run reads exactly one line, whatever its fate.
        EXPECT_EQ(n.LinesProcessed, 1);
        if (c.Check) {
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(n.RecordsImported, 1);
            c.Check(*stored);
        } else {
            EXPECT_FALSE(stored.has_value());
            EXPECT_EQ(n.LinesIgnored, 1);
        }
    }
    // Each ignored line was a run without records: a message, no table.
    const auto ignored = std::count_if(cases.begin(), cases.end(), [](const TCase& c) { return !c.Check; });
    ASSERT_EQ(runner.Messages.size(), static_cast<size_t>(ignored));
    for (const auto& m : runner.Messages)
        EXPECT_EQ(m.rfind("No record was imported from '", 0), 0u) << m;
}

TEST(ImportRun, StopsAtTheRecordLimit) {
    TRunner runner;
    TLine good;
    // The header is not a catalogue line and counts as ignored.
    const std::vector<std::string> lines = {"header line", good.Text(), good.Text(), good.Text()};
    runner.Run(lines, [](TImportDefinition& d) { d.MaxRecordCount = 1; });
    auto n = runner.Importer.Counters();
    // Header ignored, first good line stored, and the limit of 1 stops the run before the third
    // line: 2 processed, with unread lines left, hence StoppedAtLimit.
    EXPECT_EQ(n.LinesProcessed, 2);
    EXPECT_EQ(n.LinesIgnored, 1);
    EXPECT_EQ(n.RecordsImported, 1);
    EXPECT_TRUE(n.StoppedAtLimit);
    EXPECT_EQ(runner.Importer.Table().RecordCount(), 1);

    // A limit met by the last line leaves nothing unread.
    runner.Run(lines, [](TImportDefinition& d) { d.MaxRecordCount = 3; });
    EXPECT_EQ(runner.Importer.Counters().RecordsImported, 3);
    EXPECT_FALSE(runner.Importer.Counters().StoppedAtLimit);

    // A limit never reached: all 4 lines are read, 1 ignored and 3 stored.
    runner.Run(lines, [](TImportDefinition& d) { d.MaxRecordCount = 500000; });
    n = runner.Importer.Counters();
    EXPECT_EQ(n.LinesProcessed, 4);
    EXPECT_EQ(n.RecordsImported, 3);
    EXPECT_FALSE(n.StoppedAtLimit);
    TTable& t = runner.Importer.Table();
    std::vector<int64_t> numbers;
    for (bool ok = t.First(); ok; ok = t.Next())
        numbers.push_back(t.FieldAsInteger("NO"));
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 3})); // running numbers of the records, not of the lines
}

TEST(ImportRun, AsksBeforeReplacingATableAndKeepsItOnNo) {
    TRunner runner;
    TLine line;
    runner.Run({line.Text(), line.Text()});
    // The first run creates the table, so there is nothing to confirm.
    EXPECT_TRUE(runner.Questions.empty());
    // Releases the importer's exclusive hold, so the TTable opened below can read the table.
    runner.Importer.Table().Close();

    runner.Answer = false;
    // Answering no stores nothing, and the existing table keeps its two records.
    EXPECT_FALSE(runner.Run({line.Text()}).has_value());
    ASSERT_EQ(runner.Questions.size(), 1u);
    EXPECT_EQ(runner.Questions[0], "The table 'run' already exists.\r\nReplace it?");
    TTable old;
    old.SetLocation(runner.Dir.Path.string());
    old.SetTableName("run");
    old.Open();
    EXPECT_EQ(old.RecordCount(), 2);
    old.Close();

    runner.Answer = true;
    runner.Run({line.Text()});
    EXPECT_EQ(runner.Questions.size(), 2u);
    EXPECT_EQ(runner.Importer.Table().RecordCount(), 1);
    EXPECT_EQ(runner.Importer.Table().Mode(), TOpenMode::Exclusive); // held until the next run
}

TEST(ImportRun, ReportsItsMessagesBeforeTouchingAnyTable) {
    TRunner runner;
    TLine line;
    // Two blanks count as no table name.
    runner.Run({line.Text()}, [](TImportDefinition& d) { d.TableName = "  "; });
    runner.Run({line.Text()}, [](TImportDefinition& d) { d.InputFile += ".missing"; });
    // A path that exists but is a directory gives the "cannot be read" message with the system's
    // reason.
    runner.Run({line.Text()}, [&](TImportDefinition& d) { d.InputFile = runner.Dir.Path.string(); });
    // A negative, huge, infinite or too-late fixed epoch each give the same message, one per run.
    for (Extended epoch : {-1.0L, 1e99L, std::numeric_limits<Extended>::infinity(), 4000000.5L})
        runner.Run({line.Text()}, [&](TImportDefinition& d) { d.EpochFormat = 5, d.FixedEpoch = epoch; });
    // A name of length 12 covers columns 1-12 and meets e, which starts at 12; the message cites
    // both ranges.
    runner.Run({line.Text()}, [](TImportDefinition& d) { d.Slots[siName].Length = 12; });
    const std::string dir = runner.Dir.Path.string();
    EXPECT_EQ(
        runner.Messages,
        (std::vector<std::string>{
            "You must specify a table name.",
            "The input file does not exist.\n'" + dir + "/input.txt.missing': No such file or directory",
            "The input file cannot be read.\n'" + dir + "': Is a directory", "The epoch value is not valid.",
            "The epoch value is not valid.", "The epoch value is not valid.", "The epoch value is not valid.",
            "The columns of \"object name\" (1-12) and \"eccentricity (e)\" (12-19) overlap."}));
    // None of these runs opened or created a table.
    EXPECT_FALSE(runner.Importer.Table().Active());
    EXPECT_EQ(ListTables(dir), std::vector<std::string>{});
}

// Only finite values of an ellipse at an epoch of the program's range reach the table.
TEST(ImportRun, IgnoresInfiniteAndImpossibleValues) {
    struct TCase {
        const char* What;
        std::function<void(TLine&)> Line;
        std::function<void(TImportDefinition&)> Options;
    };
    // Each bad line is followed by a good one, so every run imports one record and ignores one
    // line.
    const std::vector<TCase> cases = {
        {"a beyond a double from q / (1 - e)", [](TLine& l) { l.Axis = "1e308", l.E = "0.9999999"; },
         [](TImportDefinition& d) { d.SemiMajorAxisData = 1; }},
        {"negative a", [](TLine& l) { l.Axis = "-2.5"; }, {}},
        {"a rounded to 0", [](TLine& l) { l.Axis = "0.0000001"; }, {}},
        {"epoch beyond the program's range", [](TLine& l) { l.Epoch = "4000001"; }, {}},
    };
    TRunner runner;
    TLine good;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TLine bad;
        c.Line(bad);
        runner.Run({bad.Text(), good.Text()}, c.Options);
        EXPECT_EQ(runner.Importer.Counters().LinesIgnored, 1);
        EXPECT_EQ(runner.Importer.Counters().RecordsImported, 1);
    }
}

// A run that fails, is cancelled or stores nothing leaves the table it would replace as it was, and
// no temporary file behind.
TEST(ImportRun, AnUnfinishedRunKeepsThePreviousTable) {
    TRunner runner;
    TLine line;
    // The baseline table: two records, which every later check expects to find unchanged.
    runner.Run({line.Text(), line.Text()});
    runner.Importer.Table().Close();
    // Checks that the importer holds no table, that "run" still has its two records and the
    // minor-body indexes, and that only input.txt and run.db remain in the directory.
    auto expectOldTable = [&](const char* What) {
        SCOPED_TRACE(What);
        EXPECT_FALSE(runner.Importer.Table().Active());
        TTable t;
        t.SetLocation(runner.Dir.Path.string());
        t.SetTableName("run");
        t.Open();
        EXPECT_EQ(t.RecordCount(), 2);
        EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(runner.Dir.Path))
            files.push_back(e.path().filename());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"input.txt", "run.db"}));
    };

    std::vector<std::string> lines(10, line.Text());
    runner.Importer.CounterInterval = std::chrono::milliseconds(0);
    runner.Importer.Events.Counters = [&](const TImportCounters& c) {
        // The exception thrown inside the event leaves Start and reaches Run's caller.
        if (c.LinesProcessed == 4 && c.Stage == TImportStage::Reading) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(runner.Run(lines), std::runtime_error);
    expectOldTable("failure while reading");

    runner.Importer.Events.Counters = [&](const TImportCounters& c) {
        // Cancelling from inside the event ends the run normally, with Cancelled() still true
        // afterwards.
        if (c.LinesProcessed == 4) runner.Importer.Cancel();
    };
    runner.Run(lines);
    EXPECT_TRUE(runner.Importer.Cancelled());
    expectOldTable("cancelled");

    runner.Importer.Events.Counters = [&](const TImportCounters& c) {
        // Reading completes and the cancel comes only once indexing starts.
        if (c.Stage == TImportStage::Indexing) runner.Importer.Cancel();
    };
    runner.Run(lines);
    EXPECT_TRUE(runner.Importer.Cancelled());
    expectOldTable("cancelled while indexing");

    // Cancel in the middle of building the indexes of 100 000 records: the build stops at once.
    std::thread canceller;
    runner.Importer.Events.Counters = [&](const TImportCounters& c) {
        // The Counters event fires repeatedly while indexing, and the joinable check starts only
        // one thread; it cancels from outside 20 ms later.
        if (c.Stage == TImportStage::Indexing && !canceller.joinable())
            canceller = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                runner.Importer.Cancel();
            });
    };
    const auto started = std::chrono::steady_clock::now();
    // The limit is raised so all 100000 lines are stored and the index build has that many
    // records.
    runner.Run(std::vector<std::string>(100000, line.Text()),
               [](TImportDefinition& d) { d.MaxRecordCount = 100000; });
    // The thread captures runner by reference, so it must finish before the checks.
    canceller.join();
    EXPECT_TRUE(runner.Importer.Cancelled());
    EXPECT_EQ(runner.Importer.Counters().RecordsImported, 100000);
    expectOldTable("cancelled during the index build");
    // A generous bound: a build that ignored the cancel would run to the end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));

    // Cleared so no later run is cancelled or thrown out.
    runner.Importer.Events.Counters = {};
    runner.Messages.clear();
    // Neither line fits the layout, so both are ignored and nothing is stored.
    runner.Run({"no catalogue", "at all"});
    EXPECT_EQ(runner.Messages,
              std::vector<std::string>{"No record was imported from '" + runner.Dir.Path.string() +
                                       "/input.txt': 2 lines processed, 2 lines ignored."});
    expectOldTable("nothing to store");

    // Another user of the table keeps the run from starting.
    {
        // While this reader has the table open, the run cannot start; the block ends the reader
        // before the table is checked.
        TTable reader;
        reader.SetLocation(runner.Dir.Path.string());
        reader.SetTableName("run");
        reader.Open();
        EXPECT_THROW(runner.Run(lines), ETableError);
    }
    expectOldTable("table in use");

    // With the event cleared and the reader gone, a run replaces the table: ten lines give ten
    // records.
    runner.Run(lines);
    EXPECT_EQ(runner.Importer.Table().RecordCount(), 10);
}

// Line ends as catalogues come: LF, CR LF, none after the last line, and lines of any length (only
// the first MaxLineLength characters count).
TEST(CatalogueReader, SplitsLinesOfEveryKind) {
    TTempDir dir;
    // 1 MiB on a single line, far longer than MaxLineLength.
    const std::string huge(1 << 20, 'x');
    const struct {
        const char* What;
        std::string Content;
        std::vector<std::string> Lines;
    } cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"no final newline", "a\nb", {"a", "b"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"empty file", "", {}},
        {"1 MB line", huge + "\nshort\n", {huge.substr(0, TCatalogueReader::MaxLineLength), "short"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto file = dir.Path / "in.txt";
        // Binary mode writes CR bytes unchanged, so the reader sees real CR LF endings.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Content;
        TCatalogueReader reader(file.string());
        // Size is the file's length in bytes, 0 for the empty file.
        EXPECT_EQ(reader.Size(), static_cast<int64_t>(c.Content.size()));
        std::vector<std::string> lines;
        // ReadLine returns false at the end. An empty file gives no lines, and "\n\r\n\n" gives
        // three empty lines, with CR LF counting as one ending.
        for (std::string l; reader.ReadLine(l);)
            lines.push_back(l);
        EXPECT_EQ(lines, c.Lines);
    }
}
