/*
 * Exercises the SQLite-backed table store end to end: creating, listing and naming tables, walking
 * every index forwards, backwards, by position, bookmark and nearest key, cutting text to field
 * sizes, adding indexes, bulk appends, exclusive use and clean-up of temporary files, with
 * data-location resolution and the INI reader tested alongside. Tables are made by
 * `CreateMinorBodyTable` and filled through `AppendRows`, then reopened through a fresh `TTable`.
 * Cross-process cases fork a child that opens or replaces a table and reports over a pipe, so the
 * parent tests refusals while the child still holds its locks. Expected orders come either from
 * `std::stable_sort` over `SampleRows` or from SQLite's own ORDER BY on a separate read-only
 * connection.
 */
#include "DataLocations.h"
#include "IniFile.h"
#include "MinorBodyTable.h"
#include "TableStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Creates the table file and lets the object go; `Fourteen` picks between the two layouts, the
// true one having a "computer" field, and the full index set is the default.
void CreateMinorBodyTable(const std::string& Location, const std::string& Name, bool Fourteen = true,
                          std::vector<TIndexDef> Indexes = MinorBodyIndexes()) {
    TTable t;
    t.SetLocation(Location);
    t.SetTableName(Name);
    t.CreateTable(MinorBodyFields(Fourteen), Indexes);
}

// The fields `AppendRows` sets; every other field of the layout stays unset.
struct TRow {
    int64_t No;
    std::string Name;
    double A, E, I;
    std::string Class, IsNea, IsPha;
};

// Each row is one Append, the settings and one Post; the empty strings for ISNEA and ISPHA are
// posted as values, not left unset.
void AppendRows(TTable& T, const std::vector<TRow>& Rows) {
    for (const TRow& r : Rows) {
        T.Append();
        T.SetField("no", r.No); // field names are matched without regard to case
        T.SetField("NAME", r.Name);
        T.SetField("A", r.A);
        T.SetField("E", r.E);
        T.SetField("I", r.I);
        T.SetField("CLASS", r.Class);
        T.SetField("ISNEA", r.IsNea);
        T.SetField("ISPHA", r.IsPha);
        T.Post();
    }
}

// Rows with runs of equal keys in every secondary index, so that walking them has to break ties.
const std::vector<TRow> SampleRows = {
    {1, "Ceres", 2.77, 0.08, 10.6, "none", "", ""},      {2, "Pallas", 2.77, 0.23, 34.9, "none", "", ""},
    {3, "Eros", 1.46, 0.22, 10.8, "Amor", "X", ""},      {4, "ceres", 2.77, 0.08, 10.6, "none", "", ""},
    {5, "Icarus", 1.08, 0.83, 22.8, "Apollo", "X", "X"}, {6, "Eros", 1.46, 0.22, 10.8, "Amor", "X", ""},
    {7, "Hilda", 3.97, 0.14, 7.8, "Hilda", "", ""},      {8, "Eros", 1.46, 0.30, 4.0, "Amor", "X", ""},
    {9, "Aten", 0.97, 0.18, 18.9, "Aten", "X", ""},      {10, "Eros", 1.46, 0.22, 10.8, "Amor", "X", ""},
};

} // namespace

TEST(TableStore, CreatesTheMinorBodyLayoutAndListsOnlyItsOwnTables) {
    TTempDir dir;
    CreateMinorBodyTable(dir.Path.string(), "asteroids");
    CreateMinorBodyTable(dir.Path.string(), "comets", false);
    // Neither a non-SQLite ".db" file nor a file without that suffix may be listed.
    std::ofstream(dir.Path / "notes.db") << "not a table";
    std::ofstream(dir.Path / "readme.txt") << "text";
    // A SQLite file that is not one of ours.
    const std::string sql = "sqlite3 '" + (dir.Path / "foreign.db").string() + "' 'CREATE TABLE t(x)'";
    // Needs the sqlite3 command-line program; foreign.db is a real SQLite file without the store's
    // layout.
    ASSERT_EQ(std::system(sql.c_str()), 0);
    // Only files of the store's layout are listed, sorted and with their ".db" suffix.
    EXPECT_EQ(ListTables(dir.Path.string()), (std::vector<std::string>{"asteroids.db", "comets.db"}));

    for (bool fourteen : {true, false}) {
        TTable t;
        t.SetLocation(dir.Path.string());
        t.SetTableName(fourteen ? "asteroids" : "comets");
        t.Open();
        // The name is given without a suffix but reported with it.
        EXPECT_EQ(t.TableName(), fourteen ? "asteroids.db" : "comets.db");
        EXPECT_EQ(t.Fields(), MinorBodyFields(fourteen));
        EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
        EXPECT_EQ(t.RecordCount(), 0);
        // A freshly opened empty table is at its end, and reading a field there gives an empty
        // value rather than throwing.
        EXPECT_TRUE(t.Eof());
        EXPECT_EQ(t.HasField("computer"), fourteen);
        EXPECT_EQ(t.FieldAsString("NAME"), "");
    }
    // Creating again replaces the table: the records are gone.
    {
        TTable t;
        t.SetLocation(dir.Path.string());
        t.SetTableName("asteroids");
        t.Open(TOpenMode::Exclusive);
        AppendRows(t, SampleRows);
        t.Close();
        // Creating over an existing table empties it; the open object is closed first.
        t.CreateTable(MinorBodyFields(true), MinorBodyIndexes());
        t.Open();
        EXPECT_EQ(t.RecordCount(), 0);
        t.Close();
        t.DeleteTable();
        EXPECT_FALSE(t.Exists());
        EXPECT_EQ(ListTables(dir.Path.string()), std::vector<std::string>{"comets.db"});
    }
}

TEST(TableStore, TableNamesCannotLeaveTheirLocation) {
    TTempDir dir;
    const fs::path inner = dir.Path / "inner";
    fs::create_directory(inner);
    // Each name either leaves the folder, names a subfolder or hidden file, holds a character the
    // store refuses, or is empty or blank.
    for (const std::string name : {"../escape", "sub/table", "..", "..\\up", "/etc/passwd", ".hidden", "a:b",
                                   "tab\tname", "", "  ", ".db"}) {
        TTable t;
        t.SetLocation(inner.string());
        try {
            t.SetTableName(name);
            t.CreateTable(MinorBodyFields(), MinorBodyIndexes());
            ADD_FAILURE() << "accepted " << name;
        } catch (const ETableError& e) {
            // The message must quote the refused name; blank names are skipped because finding
            // them in any text proves nothing.
            if (name.find_first_not_of(' ') != std::string::npos) {
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            }
        }
    }
    // Nothing was made in `inner`, nor beside it (where "../escape" would land), so `dir.Path`
    // still holds only `inner`.
    EXPECT_TRUE(fs::is_empty(inner));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1);
    // ".db" is appended unless already there; spaces and digits are kept.
    EXPECT_EQ(TableFileName("asteroids"), "asteroids.db");
    EXPECT_EQ(TableFileName("asteroids.db"), "asteroids.db");
    EXPECT_EQ(TableFileName("1996 TL66 run"), "1996 TL66 run.db");
}

// Every index walked forwards and backwards gives its key order with ties broken by NO.
TEST(TableStore, NavigatesEveryIndexInKeyOrder) {
    TTempDir dir;
    CreateMinorBodyTable(dir.Path.string(), "walk");
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("walk");
    t.Open(TOpenMode::Exclusive);
    AppendRows(t, SampleRows);

    using TKey = std::tuple<std::string, double, std::string, int64_t>;
    // Each lambda gives a row's key in tuple form, with unused slots held constant so ties fall
    // through to No; `std::string` compares bytes, so upper case sorts before lower case as in the
    // store. The lower-case "idxa" checks that index names are matched without regard to case.
    const std::vector<std::pair<std::string, std::function<TKey(const TRow&)>>> orders = {
        {"",
         [](const TRow& r) {
             return TKey{"", 0, "", r.No};
         }},
        {"IDXNAME",
         [](const TRow& r) {
             return TKey{r.Name, r.A, "", r.No};
         }},
        {"idxa",
         [](const TRow& r) {
             return TKey{"", r.A, r.Name, r.No};
         }},
        {"IDXE",
         [](const TRow& r) {
             return TKey{"", r.E, r.Name, r.No};
         }},
        {"IDXINCL",
         [](const TRow& r) {
             return TKey{"", r.I, r.Name, r.No};
         }},
        {"IDXCL",
         [](const TRow& r) {
             return TKey{r.Class, 0, "", r.No};
         }},
        {"IDXNEA",
         [](const TRow& r) {
             return TKey{r.IsNea, 0, "", r.No};
         }},
        {"IDXPHA",
         [](const TRow& r) {
             return TKey{r.IsPha, 0, "", r.No};
         }},
    };
    for (const auto& [index, key] : orders) {
        SCOPED_TRACE(index);
        std::vector<TRow> rows = SampleRows;
        // A stable sort on keys ending in No gives exactly one expected order.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const TRow& a, const TRow& b) { return key(a) < key(b); });
        std::vector<int64_t> expected;
        for (const auto& r : rows)
            expected.push_back(r.No);

        t.SetIndexName(index);
        std::vector<int64_t> forward, backward;
        // Walking stops when `Next` fails, which must leave the table at its end; the backward
        // walk must likewise end at its beginning.
        for (bool ok = t.First(); ok; ok = t.Next())
            forward.push_back(t.FieldAsInteger("NO"));
        EXPECT_TRUE(t.Eof());
        for (bool ok = t.Last(); ok; ok = t.Prior())
            backward.push_back(t.FieldAsInteger("NO"));
        EXPECT_TRUE(t.Bof());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
    }

    // Nearest key on IDXNAME (case-sensitive: upper case sorts before lower case).
    t.SetIndexName("IDXNAME");
    // "E" is only a prefix of the key: the first key not below it is Eros, whose run (NO 3, 6, 8,
    // 10) starts at NO 3.
    EXPECT_TRUE(t.FindNearest({std::string("E")}));
    EXPECT_EQ(t.FieldAsInteger("NO"), 3);
    EXPECT_TRUE(t.FindNearest({std::string("Eros"), 1.46}));
    EXPECT_EQ(t.FieldAsInteger("NO"), 3);
    // No name starts "Hz"; the next key is Icarus.
    EXPECT_TRUE(t.FindNearest({std::string("Hz")}));
    EXPECT_EQ(t.FieldAsString("NAME"), "Icarus");
    // Pallas has A 2.77, below 3.0, so the nearest key lies past it: "ceres", the first lower-case
    // name.
    EXPECT_TRUE(t.FindNearest({std::string("Pallas"), 3.0}));
    EXPECT_EQ(t.FieldAsString("NAME"), "ceres");
    // A key past every record fails and sets Eof but keeps the last record current.
    EXPECT_FALSE(t.FindNearest({std::string("zz")}));
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldAsString("NAME"), "ceres"); // the last record stays current

    // A remembered position survives moves and a change of index.
    ASSERT_TRUE(t.FindNearest({std::string("Hilda")}));
    // A bookmark names a record, not a place in an index, so it still finds Hilda after the change
    // to IDXA.
    const int64_t mark = t.Bookmark();
    t.First();
    t.SetIndexName("IDXA");
    ASSERT_TRUE(t.GotoBookmark(mark));
    EXPECT_EQ(t.FieldAsString("NAME"), "Hilda");
    EXPECT_FALSE(t.Next()); // Hilda has the largest A
    EXPECT_TRUE(t.Eof());
    ASSERT_TRUE(t.Prior());
    // Ceres, Pallas and ceres share A 2.77, and their names order them Ceres, Pallas, ceres, so
    // ceres comes just before Hilda.
    EXPECT_EQ(t.FieldAsString("NAME"), "ceres"); // A ties with Ceres and Pallas; names decide
    // No record has NO 99.
    EXPECT_FALSE(t.GotoBookmark(99));

    EXPECT_THROW(t.SetIndexName("IDXNOPE"), ETableError);
}

TEST(TableStore, TextIsCutToItsFieldSizeAndUnsetFieldsAreEmpty) {
    TTempDir dir;
    CreateMinorBodyTable(dir.Path.string(), "sizes");
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("sizes");
    t.Open();
    t.Append();
    // NAME holds 32 characters, Reference 16 and ISNEA 1, so longer text is cut on Post; 16
    // characters of the Reference text end at "an".
    t.SetField("NAME", std::string(40, 'x'));
    t.SetField("Reference", std::string("MPEC 2022-AG4 and more"));
    t.SetField("ISNEA", std::string("Xy"));
    t.Post();
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldAsInteger("NO"), 1); // an unset key takes the next number
    EXPECT_EQ(t.FieldAsString("NAME"), std::string(32, 'x'));
    EXPECT_EQ(t.FieldAsString("Reference"), "MPEC 2022-AG4 an");
    EXPECT_EQ(t.FieldAsString("ISNEA"), "X");
    EXPECT_EQ(t.FieldAsString("ISPHA"), "");
    // An unset real reads as 0.
    EXPECT_EQ(t.FieldAsFloat("A"), 0.0);
    EXPECT_THROW(t.Field("NOSUCH"), ETableError);
}

TEST(TableStore, AddingIndexesNeedsExclusiveUseAndRefusesDuplicates) {
    TTempDir dir;
    std::vector<TIndexDef> partial = MinorBodyIndexes();
    // Keeps the first five definitions; the test's own comment names the three left out.
    partial.resize(5); // without IDXCL, IDXNEA, IDXPHA
    CreateMinorBodyTable(dir.Path.string(), "partial", false, partial);
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("partial");
    t.Open();
    // Adding an index is refused while the table is open for shared use.
    EXPECT_THROW(t.AddIndex(MinorBodyIndexes()[5]), ETableError);
    t.Open(TOpenMode::Exclusive);
    int added = 0;
    // Indexes the table already has throw as duplicates and the unnamed primary key is skipped, so
    // only the three left out can be added.
    for (const auto& idx : MinorBodyIndexes()) {
        if (idx.Name.empty()) continue;
        try {
            t.AddIndex(idx);
            ++added;
        } catch (const ETableError&) {
        }
    }
    EXPECT_EQ(added, 3);
    t.Open();
    EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
}

// The child's `_exit` skips destructors, so its bulk append is never ended: that is the crash the
// parent recovers from.
TEST(TableStore, BulkAppendRestoresIndexesEvenAfterACrash) {
    TTempDir dir;
    CreateMinorBodyTable(dir.Path.string(), "bulk");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies in the middle of a bulk append, after committing part of it.
        try {
            TTable t;
            t.SetLocation(dir.Path.string());
            t.SetTableName("bulk");
            t.Open(TOpenMode::Exclusive);
            t.BeginBulkAppend();
            AppendRows(t, SampleRows);
            // Commits the rows appended so far, so the file holds them when the child dies.
            t.FlushBuffers();
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have reached `_exit(0)`, i.e. nothing in the bulk append threw.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("bulk");
    t.Open();
    // All ten rows survived, and the next open put back every index the bulk append had set aside.
    EXPECT_EQ(t.RecordCount(), 10);
    EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
    t.SetIndexName("IDXNAME");
    t.First();
    // "Aten" is the smallest name, so it comes first in IDXNAME.
    EXPECT_EQ(t.FieldAsString("NAME"), "Aten");
    t.Close();
    // The sqlite3 program's `.tables` lists every table of the file; anything but "records" would
    // be left from the bulk append. The read takes at most 255 bytes.
    const std::string sql = "sqlite3 '" + (dir.Path / "bulk.db").string() + "' .tables";
    FILE* p = ::popen(sql.c_str(), "r");
    char buf[256] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    ::pclose(p);
    EXPECT_EQ(std::string(buf, n), "records\n"); // no trace of the bulk append left
}

// Exclusive use holds against another process and against other objects of this one, and the
// refusal names the table.
TEST(TableStore, ExclusiveUseExcludesOtherProcesses) {
    TTempDir dir;
    CreateMinorBodyTable(dir.Path.string(), "shared");
    auto openIn = [&](TTable& t, TOpenMode mode) {
        t.SetLocation(dir.Path.string());
        t.SetTableName("shared");
        t.Open(mode);
    };
    // The refusal's message, or an empty string when the open succeeds; either way the table
    // object closes on return.
    auto refusal = [&](TOpenMode mode) -> std::string {
        TTable t;
        try {
            openIn(t, mode);
        } catch (const ETableError& e) {
            return e.what();
        }
        return {};
    };

    // First the child holds the table exclusively, then shared, each against the same tries from
    // the parent.
    for (TOpenMode held : {TOpenMode::Exclusive, TOpenMode::Shared}) {
        // `toParent` carries the child's 'y' (open) or 'n' (failed); `toChild` tells the child to
        // let go.
        int toParent[2], toChild[2];
        ASSERT_EQ(::pipe(toParent), 0);
        ASSERT_EQ(::pipe(toChild), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char c = 0;
            try {
                TTable t;
                openIn(t, held);
                c = 'y';
                (void)!::write(toParent[1], &c, 1);
                (void)!::read(toChild[0], &c, 1); // hold the table until told to let go
            } catch (...) {
                c = 'n';
                (void)!::write(toParent[1], &c, 1);
            }
            ::_exit(0);
        }
        char c = 0;
        // The parent waits for the child's open before trying its own, so every refusal below is
        // tested while the child holds the table.
        ASSERT_EQ(::read(toParent[0], &c, 1), 1);
        ASSERT_EQ(c, 'y');

        // Exclusive use is refused whatever the child holds, and the message quotes the file name.
        const std::string exclusive = refusal(TOpenMode::Exclusive);
        EXPECT_NE(exclusive.find("'shared.db'"), std::string::npos) << exclusive;
        const std::string shared = refusal(TOpenMode::Shared);
        // Against an exclusive holder, shared opens, deletion, creation and replacement are all
        // refused.
        if (held == TOpenMode::Exclusive) {
            EXPECT_NE(shared.find("'shared.db'"), std::string::npos) << shared;
            TTable t;
            t.SetLocation(dir.Path.string());
            t.SetTableName("shared");
            EXPECT_THROW(t.DeleteTable(), ETableError);
            EXPECT_THROW(t.CreateTable(MinorBodyFields(), MinorBodyIndexes()), ETableError);
            EXPECT_THROW(t.CreateReplacement(MinorBodyFields(), MinorBodyIndexes()), ETableError);
            // The loser of the race leaves no temporary file behind.
            for (const auto& e : fs::directory_iterator(dir.Path))
                EXPECT_EQ(e.path().filename().string().front(), 's') << e.path();
        } else {
            // Shared use alongside shared use is allowed.
            EXPECT_EQ(shared, "");
        }

        ::write(toChild[1], "x", 1);
        // Reaping the child before the last check makes sure its locks are gone.
        int status = 0;
        ::waitpid(child, &status, 0);
        for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
            ::close(fd);
        EXPECT_EQ(refusal(TOpenMode::Exclusive), ""); // released with the other process
    }

    // Inside one process too: two table objects on the same file.
    TTable a, b;
    // Two shared objects in one process: exclusive use is refused while either is open.
    openIn(a, TOpenMode::Shared);
    openIn(b, TOpenMode::Shared);
    EXPECT_NE(refusal(TOpenMode::Exclusive), "");
    a.Close();
    b.Close();
    openIn(a, TOpenMode::Exclusive);
    // An exclusive object refuses a shared open by another object of the same process.
    EXPECT_NE(refusal(TOpenMode::Shared), "");
    a.Close();
    EXPECT_EQ(refusal(TOpenMode::Shared), "");
}

// A temporary table is live while its writer holds its lock, whatever process number its name
// carries; whoever opens the location, even to read, removes the files of dead writers.
TEST(TableStore, OpeningALocationRemovesTheTemporariesOfDeadWritersOnly) {
    TTempDir dir;
    const std::string location = dir.Path.string();
    CreateMinorBodyTable(location, "kept");
    // Temporary files are the entries starting with '.', sorted for comparison.
    auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path))
            if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    auto openKept = [&](TOpenMode Mode) {
        TTable t;
        t.SetLocation(location);
        t.SetTableName("kept");
        t.Open(Mode);
    };

    int toParent[2];
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child starts a replacement of "kept", fills it in a bulk append, reports 'y' and then
    // sleeps holding it; 'n' is reported if anything threw.
    if (child == 0) {
        char c = 'n';
        TTable t;
        try {
            t.SetLocation(location);
            t.SetTableName("kept");
            t.CreateReplacement(MinorBodyFields(), MinorBodyIndexes());
            t.BeginBulkAppend(true);
            AppendRows(t, SampleRows);
            c = 'y';
        } catch (...) {
        }
        (void)!::write(toParent[1], &c, 1);
        ::pause(); // holds its replacement until killed
        ::_exit(0);
    }
    // The writer goes however the test ends.
    struct TKillAtEnd {
        // Process to kill on scope exit; 0 turns that off once the child has been killed and
        // reaped by hand.
        pid_t Pid;
        ~TKillAtEnd() {
            if (Pid > 0 && ::kill(Pid, SIGKILL) == 0) ::waitpid(Pid, nullptr, 0);
        }
    } killAtEnd{child};
    ::close(toParent[1]);
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    std::string live;
    for (const std::string& name : temporaries())
        if (name.rfind(".kept.db.new" + std::to_string(child) + "-", 0) == 0) live = name;
    ASSERT_NE(live, "");
    // Left by a dead writer whose process number init has now, with the journal of a cut removal.
    std::ofstream(dir.Path / ".old.db.new1-7") << "half a table";
    std::ofstream(dir.Path / ".gone.db.new1-8-journal") << "journal";
    // Sorted by name: ".gone" before ".kept" before ".old".
    EXPECT_EQ(temporaries(), (std::vector<std::string>{".gone.db.new1-8-journal", live, ".old.db.new1-7"}));

    // Listing the location removes the dead writers' files and keeps the live replacement.
    EXPECT_EQ(ListTables(location), std::vector<std::string>{"kept.db"});
    EXPECT_EQ(temporaries(), std::vector<std::string>{live});
    // An open to read (refused: the replacement holds kept.db) leaves the live file alone too.
    EXPECT_THROW(openKept(TOpenMode::Shared), ETableError);
    EXPECT_EQ(temporaries(), std::vector<std::string>{live});

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    killAtEnd.Pid = 0;
    ::close(toParent[0]);
    // The killed writer's file remains until something opens the location again.
    EXPECT_EQ(temporaries(), std::vector<std::string>{live}); // nobody has opened the location since
    openKept(TOpenMode::Shared);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});

    // This process's own replacement is live too, for its own readers of the location.
    TTable writer;
    writer.SetLocation(location);
    writer.SetTableName("kept");
    // A replacement by this same process counts as live for this process's own listings too.
    writer.CreateReplacement(MinorBodyFields(), MinorBodyIndexes());
    ASSERT_EQ(temporaries().size(), 1u);
    EXPECT_EQ(ListTables(location), std::vector<std::string>{"kept.db"});
    EXPECT_EQ(temporaries().size(), 1u);
    writer.Append();
    writer.SetField("NAME", std::string("Ceres"));
    writer.Post();
    // Committing puts the replacement in place of kept.db, so the temporary file goes and the
    // table holds the one new record.
    writer.CommitReplacement();
    EXPECT_EQ(writer.RecordCount(), 1);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// The system's reason reaches the user, with the folder or file it concerns.
TEST(TableStore, FailuresOfTheLocationNameTheirCause) {
    TTempDir dir;
    std::ofstream(dir.Path / "plain") << "x";
    TTable t;
    t.SetLocation((dir.Path / "plain").string());
    t.SetTableName("t");
    try {
        // The location exists but is a plain file.
        t.CreateTable(MinorBodyFields(), MinorBodyIndexes());
        ADD_FAILURE();
    } catch (const ETableError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The data location '" + (dir.Path / "plain").string() + "' is not a folder.");
    }
    // Root ignores folder permissions, so the rest would not fail.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const fs::path locked = dir.Path / "locked";
    fs::create_directory(locked);
    // Read and search only: the folder can be listed but nothing created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    t.SetLocation(locked.string());
    // Both ways of creating give the same message, ending in the system's text for the error.
    for (bool replacement : {false, true}) {
        try {
            replacement ? t.CreateReplacement(MinorBodyFields(), MinorBodyIndexes())
                        : t.CreateTable(MinorBodyFields(), MinorBodyIndexes());
            ADD_FAILURE();
        } catch (const ETableError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Table 't.db': cannot be created in '" + locked.string() + "': Permission denied");
        }
    }
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(DataLocations, NamesResolveThroughTheConfigurationAndMPCDefaultsBesideTheProgram) {
    TTempDir dir;
    const fs::path exe = dir.Path / "bin";
    fs::create_directories(exe);
    // The locations file sits in the program's folder; one name maps to a relative path, one to an
    // absolute one.
    std::ofstream(exe / LocationsFileName)
        << "[Locations]\ncomets=../comets\nAbsolute=" << (dir.Path / "abs").string() << "\n";
    TDataLocations locations(exe);
    // Names are matched without regard to case, and a relative path is taken from the program's
    // folder and normalised.
    EXPECT_EQ(locations.Resolve("Comets"), (dir.Path / "comets").lexically_normal());
    EXPECT_TRUE(fs::is_directory(dir.Path / "comets")); // named folders are made on first use
    EXPECT_EQ(locations.Resolve("absolute"), dir.Path / "abs");
    EXPECT_EQ(locations.Resolve("MPC"), exe / "MPC");
    // An existing folder given as the name is returned as it is; an unknown name, a missing folder
    // or an empty name throws.
    EXPECT_EQ(locations.Resolve(exe.string()), exe);
    EXPECT_THROW(locations.Resolve("Nowhere"), ETableError);
    EXPECT_THROW(locations.Resolve((dir.Path / "missing").string()), ETableError);
    EXPECT_THROW(locations.Resolve(""), ETableError);

    // A program folder that cannot be written to sends MPC to the user's data folder.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (dir.Path / "xdg").c_str(), 1);
    // A program folder that does not exist cannot be written to, so MPC goes under XDG_DATA_HOME;
    // the variable is restored by hand afterwards.
    TDataLocations readOnly(dir.Path / "no-such-folder");
    EXPECT_EQ(readOnly.Resolve("MPC"), dir.Path / "xdg/solvista/MPC");
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(IniFile, ReadsCaseInsensitivelyAndSavesThroughARename) {
    TTempDir dir;
    const fs::path file = dir.Path / "x.ini";
    // Mixed line endings, padding around key and value, a comment line, a value that is not a
    // whole number, and the same section named twice in different case.
    std::ofstream(file) << "; comment\n[Options]\r\n  EpochFormat = 4 \r\nBad=4x\n[options]\nMore=1\n";
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("OPTIONS", "epochformat", 1), 4);
    // "4x" is not a whole number, so the default comes back.
    EXPECT_EQ(ini.ReadInteger("Options", "Bad", 7), 7);
    // The value from the lower-case "[options]" section is found under "Options".
    EXPECT_EQ(ini.ReadInteger("Options", "More", 0), 1);
    EXPECT_EQ(ini.ReadString("Missing", "Key", "d"), "d");
    ini.WriteString("Table", "TableName", "comets");
    ini.SaveToFile(file);
    EXPECT_EQ(TIniFile(file).ReadString("table", "tablename", ""), "comets");
    // Saving leaves only x.ini, so nothing temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1);
    // A missing folder makes the save throw `std::system_error`.
    EXPECT_THROW(ini.SaveToFile(dir.Path / "no/such/dir.ini"), std::system_error);
}

namespace {

// The record numbers of a table in an SQL order, read by SQLite itself.
std::vector<int64_t> SqlOrder(const fs::path& File, const std::string& OrderBy) {
    sqlite3* db = nullptr;
    // A separate read-only connection, so the order comes from SQLite and not from the store.
    EXPECT_EQ(sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT NO FROM records ORDER BY " + OrderBy;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    std::vector<int64_t> out;
    while (sqlite3_step(s) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// NO is the first field of every row read; `std::get` throws if that value is not an integer.
std::vector<int64_t> Numbers(const std::vector<TTableRow>& Rows) {
    std::vector<int64_t> out;
    for (const auto& r : Rows)
        out.push_back(std::get<int64_t>(r.Values[0]));
    return out;
}

} // namespace

// Every step, batch, count and search of every index against SQLite's own ORDER BY, on a table
// whose keys repeat in long runs (as CLASS, ISNEA and ISPHA do in a real catalogue).
TEST(TableStore, EveryIndexWalksAsSqlOrdersItAndSeeksOnItsWholeKey) {
    TTempDir dir;
    CreateMinorBodyTable(dir.Path.string(), "walk");
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("walk");
    t.Open(TOpenMode::Exclusive);
    std::vector<TRow> rows = SampleRows;
    const char* classes[] = {"none", "Amor", "Apollo", "none", "Hilda"};
    // Rows 11 to 70 repeat keys in short cycles; for example i = 14 gives NAME "Eros" (14 % 7 =
    // 0), A 2.0, E 0.2, I 5, CLASS "Hilda" and neither flag.
    for (int i = 11; i <= 70; ++i)
        rows.push_back({i, i % 7 ? "N" + std::to_string(i % 9) : "Eros", 1.0 + (i % 4) * 0.5, (i % 3) * 0.1,
                        5.0 + i % 2, classes[i % 5], i % 3 ? "" : "X", i % 4 ? "" : "X"});
    t.BeginBulkAppend();
    AppendRows(t, rows);
    t.EndBulkAppend();
    t.Close();
    // Reopened for shared use after the bulk append, as a reader would see the table.
    t.Open();

    const std::vector<std::pair<std::string, std::string>> orders = {
        {"", "NO"},
        {"IDXNAME", "NAME, A, NO"},
        {"IDXA", "A, NAME, NO"},
        {"IDXE", "E, NAME, NO"},
        {"IDXINCL", "I, NAME, NO"},
        {"IDXCL", "CLASS, NO"},
        {"IDXNEA", "ISNEA, NO"},
        {"IDXPHA", "ISPHA, NO"},
    };
    for (const auto& [index, orderBy] : orders) {
        SCOPED_TRACE(index);
        // Each ORDER BY ends in NO, so ties come out in the store's order.
        const std::vector<int64_t> expected = SqlOrder(t.FilePath(), orderBy);
        ASSERT_EQ(expected.size(), 70u);
        t.SetIndexName(index);

        std::vector<int64_t> forward, backward, positions;
        for (bool ok = t.First(); ok; ok = t.Next()) {
            forward.push_back(t.FieldAsInteger("NO"));
            // Positions count from zero, one per step of the walk.
            positions.push_back(t.Position());
        }
        for (bool ok = t.Last(); ok; ok = t.Prior())
            backward.push_back(t.FieldAsInteger("NO"));
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);
        for (size_t i = 0; i < positions.size(); ++i)
            ASSERT_EQ(positions[i], static_cast<int64_t>(i));

        // Turning back and forth, and stepping from a place reached otherwise: steps from the edge
        // of a run of equal prefixes and from inside one agree.
        size_t at = 0;
        ASSERT_TRUE(t.First());
        // Two steps forward and one back, repeated; `at` moves only when a step succeeds, so steps
        // at either end leave it in place.
        for (int k = 0; k < 220; ++k) {
            const bool forward = k % 3 != 2;
            if (forward ? t.Next() : t.Prior()) at = forward ? at + 1 : at - 1;
            ASSERT_EQ(t.FieldAsInteger("NO"), expected[at]) << k;
        }
        // Steps from a record reached by position must agree with steps made one at a time.
        for (int64_t p : {int64_t{5}, int64_t{40}}) {
            ASSERT_TRUE(t.GotoPosition(p));
            ASSERT_TRUE(t.Prior());
            EXPECT_EQ(t.FieldAsInteger("NO"), expected[static_cast<size_t>(p - 1)]);
            ASSERT_TRUE(t.GotoPosition(p));
            ASSERT_TRUE(t.Next());
            EXPECT_EQ(t.FieldAsInteger("NO"), expected[static_cast<size_t>(p + 1)]);
        }

        // Batches of 8 forward and backward cover the walk without a gap or a repeat.
        std::vector<int64_t> batched, batchedBack;
        // Each `ReadRows` reads from the current record on and moves past what it read, so 70 rows
        // take nine batches, the last of six.
        for (t.First(); !t.Eof();) {
            const auto part = Numbers(t.ReadRows(8));
            batched.insert(batched.end(), part.begin(), part.end());
        }
        EXPECT_EQ(batched, expected);
        // Backward batches arrive last record first, so each is reversed and put in front.
        for (t.Last(); !t.Bof();) {
            const auto part = Numbers(t.ReadRows(8, false));
            batchedBack.insert(batchedBack.begin(), part.rbegin(), part.rend());
        }
        EXPECT_EQ(batchedBack, expected);

        // Positions from either end, and the nearest key of every record's whole key.
        for (int64_t p : {int64_t{0}, int64_t{33}, int64_t{69}}) {
            ASSERT_TRUE(t.GotoPosition(p));
            EXPECT_EQ(t.FieldAsInteger("NO"), expected[static_cast<size_t>(p)]);
            // Counting from the end, position p is record 69 − p.
            ASSERT_TRUE(t.GotoPosition(p, true));
            EXPECT_EQ(t.FieldAsInteger("NO"), expected[static_cast<size_t>(69 - p)]);
        }
        // Positions run 0 to 69.
        EXPECT_FALSE(t.GotoPosition(70));
        // NO stands for the primary key; a named index uses its own fields.
        std::vector<std::string> fields = {"NO"};
        for (const auto& idx : t.Indexes())
            if (idx.Name == index) fields = idx.Fields;
        // The nearest key of every record's whole key: the first record of its run of equal keys.
        for (int64_t p = 0; p < 70; ++p) {
            ASSERT_TRUE(t.GotoPosition(p));
            std::vector<TFieldValue> key;
            for (const auto& f : fields)
                key.push_back(t.Field(f));
            ASSERT_TRUE(t.FindNearest(key));
            const int64_t found = t.Position();
            ASSERT_LE(found, p);
            for (size_t i = 0; i < fields.size(); ++i)
                ASSERT_EQ(t.Field(fields[i]), key[i]);
            if (t.Prior()) {
                std::vector<TFieldValue> before;
                for (const auto& f : fields)
                    before.push_back(t.Field(f));
                ASSERT_NE(before, key);
            }
        }

        // Each step is one seek on the whole key: the run of an equal prefix to the primary key,
        // then the next prefix; no statement sorts.
        for (const std::string& plan : t.NavigationPlans()) {
            // A "TEMP B-TREE" in a plan would mean SQLite sorts instead of following the index.
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
            // A statement with a condition seeks; only first, last and counted positions scan.
            if (plan.find(" WHERE ") != std::string::npos)
                EXPECT_EQ(plan.find("=> SCAN"), std::string::npos) << plan;
            // Lookups by bookmark go through the table itself, so no index name is expected there.
            if (plan.find("WHERE rowid = ?1") != std::string::npos) continue; // by bookmark: the table itself
            if (!index.empty()) EXPECT_NE(plan.find("INDEX " + index), std::string::npos) << plan;
            // Equality seeks must cover the whole key: `want` is every field but a trailing NO,
            // each as "=? AND ", followed by NO or rowid. For NAME, A it is "NAME=? AND A=? AND ";
            // for CLASS, NO it is "CLASS=? AND ".
            if (plan.find("= ?1 AND") != std::string::npos &&
                plan.find("SELECT count") == std::string::npos) {
                std::string want;
                for (size_t i = 0; i + 1 < fields.size() || (i < fields.size() && fields.back() != "NO"); ++i)
                    want += fields[i] + "=? AND ";
                EXPECT_NE(plan.find(want), std::string::npos) << plan;
                EXPECT_TRUE(plan.find(want + "NO") != std::string::npos ||
                            plan.find(want + "rowid") != std::string::npos)
                    << plan;
            }
        }
    }
}
