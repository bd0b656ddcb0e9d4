// Index trees written straight into the file must be trees SQLite itself accepts and searches: its
// integrity check passes (structure, every row found in every index by a search) and each index,
// walked in order, gives the rows in the order SQLite's own sort gives them.
#include "BulkTrees.h"
#include "MinorBodyTable.h"
#include "TableStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

namespace fs = std::filesystem;

namespace {

struct TDb {
    sqlite3* Db = nullptr;
    explicit TDb(const fs::path& File) { EXPECT_EQ(sqlite3_open(File.c_str(), &Db), SQLITE_OK); }
    ~TDb() { sqlite3_close(Db); }
    void Exec(const std::string& Sql) const {
        ASSERT_EQ(sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Db);
    }
    std::vector<std::string> Column(const std::string& Sql) const {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(Db, Sql.c_str(), -1, &s, nullptr), SQLITE_OK)
            << sqlite3_errmsg(Db) << " in " << Sql;
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(s, 0);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
        }
        sqlite3_finalize(s);
        return out;
    }
};

std::string Bytes(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<TIndexSpec> Specs(const std::vector<std::pair<std::string, std::vector<std::string>>>& Defs) {
    std::vector<TIndexSpec> out;
    for (const auto& [name, cols] : Defs) {
        std::string sql = "CREATE INDEX " + name + " ON records (";
        for (size_t i = 0; i < cols.size(); ++i)
            sql += (i ? ", " : "") + cols[i];
        out.push_back({name, sql + ")", cols});
    }
    return out;
}

void ExpectIndexesLikeSqlite(const fs::path& File, const std::vector<TIndexSpec>& Indexes) {
    const TDb db(File);
    EXPECT_EQ(db.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    for (const auto& idx : Indexes) {
        std::string order;
        for (const auto& c : idx.Columns)
            order += c + ", ";
        const auto walked =
            db.Column("SELECT rowid FROM records INDEXED BY " + idx.Name + " ORDER BY " + order + "rowid");
        const auto sorted = db.Column("SELECT rowid FROM records NOT INDEXED ORDER BY " + order + "rowid");
        EXPECT_EQ(walked, sorted) << idx.Name;
    }
}

// A table with ties, shared 8-byte text prefixes that differ later, an embedded NUL, -0 beside 0,
// numbers of every integer width, and rowids with gaps and below zero.
// Direct: the rows go in through TTableTreeWriter, not SQLite.
void FillTable(const fs::path& File, int Rows, int PageSize, unsigned Seed, bool Direct = false,
               const std::string& Before = "") {
    const auto db = std::make_unique<TDb>(File);
    db->Exec("PRAGMA page_size=" + std::to_string(PageSize) + "; PRAGMA journal_mode=OFF");
    if (!Before.empty()) db->Exec(Before);
    db->Exec("CREATE TABLE records (NO INTEGER PRIMARY KEY, NAME VARCHAR(32) NOT NULL, A REAL NOT NULL, K "
             "INTEGER NOT NULL, "
             "CLASS VARCHAR(20) NOT NULL)");
    const std::atomic<bool> interrupted{false};
    std::unique_ptr<TTableTreeWriter> writer;
    if (Direct) {
        const uint32_t root = static_cast<uint32_t>(
            std::stoul(db->Column("SELECT rootpage FROM sqlite_master WHERE name='records'")[0]));
        writer = TTableTreeWriter::Open(File, root, interrupted);
        ASSERT_TRUE(writer);
    }
    db->Exec("BEGIN");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db->Db, "INSERT INTO records VALUES (?, ?, ?, ?, ?)", -1, &s, nullptr);
    std::vector<uint8_t> record;
    std::mt19937 random(Seed);
    const std::vector<std::string> names = {"",           "Eros",       "eros",     "abcdefghX",
                                            "abcdefghA",  "abcdefgh",   "abcdefg",  std::string("ab\0c", 4),
                                            "(433) Eros", "2015 AB123", "2015 AB12"};
    const std::vector<int64_t> ints = {0,
                                       1,
                                       -1,
                                       127,
                                       128,
                                       -129,
                                       40000,
                                       -8388609,
                                       2147483648LL,
                                       -140737488355329LL,
                                       std::numeric_limits<int64_t>::max(),
                                       std::numeric_limits<int64_t>::min()};
    const std::vector<double> reals = {0.0, -0.0, 1.5, -2.25, 1e300, -1e-300, 2.77, 2.77000000001};
    int64_t rowid = std::numeric_limits<int64_t>::min() + 5; // nine-byte varints, then short ones
    const int64_t jump = -std::numeric_limits<int64_t>::min() - 10;
    for (int i = 0; i < Rows; ++i) {
        rowid += i == 2 ? jump : 1 + static_cast<int64_t>(random() % 3);
        std::string name = names[random() % names.size()];
        if (random() % 2) name += std::to_string(random() % 1000);
        const double a = random() % 3 ? reals[random() % reals.size()] : std::ldexp(double(random()), -20);
        const int64_t k = ints[random() % ints.size()];
        const std::string cls = random() % 5 ? "MBA" : "Amor";
        if (Direct) {
            EncodeRecord({std::monostate{}, name, a, k, cls}, 0, record);
            writer->Add(rowid, record);
            continue;
        }
        sqlite3_bind_int64(s, 1, rowid);
        sqlite3_bind_text(s, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 3, a);
        sqlite3_bind_int64(s, 4, k);
        sqlite3_bind_text(s, 5, cls.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    db->Exec("COMMIT");
    if (Direct) {
        db->Exec("PRAGMA journal_mode=DELETE"); // nothing open on the file but the writer
        const_cast<std::unique_ptr<TDb>&>(db).reset();
        writer->Finish();
    }
}

// Every row of the store's minor-body table as SQLite reads it, with storage classes.
std::string Dump2(const fs::path& File) {
    std::string out;
    for (const auto& row : TDb(File).Column(
             "SELECT quote(NO) || quote(NAME) || quote(A) || quote(E) || quote(I) || quote(CLASS) || "
             "quote(ISNEA) || quote(ISPHA) || quote(Reference) || typeof(A) FROM records ORDER BY NO"))
        out += row + "\n";
    return out;
}

// Every row's values as SQLite reads them, with their storage classes.
std::vector<std::string> Dump(const fs::path& File) {
    return TDb(File).Column(
        "SELECT quote(rowid) || ' ' || quote(NO) || ' ' || quote(NAME) || ' ' || quote(A) || ' ' || "
        "quote(K) || ' ' || quote(CLASS) || ' ' || typeof(A) FROM records ORDER BY rowid");
}

const std::vector<TIndexSpec> TestIndexes = Specs({{"IDXNAME", {"NAME", "A"}},
                                                   {"IDXA", {"A", "NAME"}},
                                                   {"IDXK", {"K"}},
                                                   {"IDXCL", {"CLASS", "NO"}},
                                                   {"IDXNO", {"NO", "NAME"}},
                                                   {"IDXAKN", {"A", "K", "NAME"}},
                                                   {"IDXN", {"NAME"}}});

} // namespace

// Empty, one-page and single-level trees, and deep ones (512-byte pages hold a dozen entries).
TEST(BulkTrees, TreesOfEverySizeAreTheTreesSqliteWouldSearch) {
    struct TCase {
        int Rows, PageSize;
    };
    for (const TCase c : {TCase{0, 512},
                          {1, 512},
                          {2, 512},
                          {13, 512},
                          {40, 512},
                          {3000, 512},
                          {30000, 512},
                          {5000, 4096},
                          {2000, 65536}}) {
        SCOPED_TRACE(std::to_string(c.Rows) + " rows, pages of " + std::to_string(c.PageSize));
        TTempDir dir;
        const fs::path file = dir.Path / "t.db";
        FillTable(file, c.Rows, c.PageSize, static_cast<unsigned>(c.Rows));
        for (int threads : {1, 2}) {
            const fs::path copy = dir.Path / ("t" + std::to_string(threads) + ".db");
            fs::copy_file(file, copy);
            const std::atomic<bool> interrupted{false};
            ASSERT_TRUE(WriteIndexes(copy, "records", TestIndexes, interrupted, nullptr, threads));
            ExpectIndexesLikeSqlite(copy, TestIndexes);
        }
    }
}

// The rows written leaf by leaf read back as SQLite's own inserts of the same rows, in trees of one
// page and of several levels, rowids from the most negative on.
TEST(BulkTrees, TableRowsWrittenDirectlyReadAsSqlitesOwn) {
    for (const int rows : {0, 1, 2, 7, 3000, 20000}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        TTempDir dir;
        FillTable(dir.Path / "sqlite.db", rows, 512, 11);
        FillTable(dir.Path / "direct.db", rows, 512, 11, true);
        EXPECT_EQ(TDb(dir.Path / "direct.db").Column("PRAGMA integrity_check"),
                  std::vector<std::string>{"ok"});
        EXPECT_EQ(Dump(dir.Path / "direct.db"), Dump(dir.Path / "sqlite.db"));
        const std::atomic<bool> interrupted{false};
        ASSERT_TRUE(WriteIndexes(dir.Path / "direct.db", "records", TestIndexes, interrupted));
        ExpectIndexesLikeSqlite(dir.Path / "direct.db", TestIndexes);
    }
}

// A table file growing past 1 GiB: the page holding the byte at 1 GiB (SQLite's locks) stays unused.
TEST(BulkTrees, TreesStepOverTheLockBytePage) {
    TTempDir dir;
    if (fs::space(dir.Path).available < (uint64_t{3} << 30)) GTEST_SKIP() << "needs 3 GiB of free space";
    const fs::path file = dir.Path / "big.db";
    // Filler up to a few pages before page 16385, which holds the lock bytes; then the rows.
    const std::string half = std::to_string((16385 - 8) * 65536 / 2 - 3 * 65536);
    FillTable(file, 40000, 65536, 3, true,
              "CREATE TABLE filler (b); INSERT INTO filler VALUES (zeroblob(" + half + ")), (zeroblob(" +
                  half + "))");
    EXPECT_EQ(TDb(file).Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    const std::atomic<bool> interrupted{false};
    ASSERT_TRUE(WriteIndexes(file, "records", TestIndexes, interrupted));
    const TDb db(file);
    ASSERT_GT(std::stoll(db.Column("PRAGMA page_count")[0]), 16385);
    ExpectIndexesLikeSqlite(file, TestIndexes);
}

TEST(BulkTrees, FilesAndValuesTheWriterDoesNotHandleAreLeftToSqlite) {
    TTempDir dir;
    const fs::path file = dir.Path / "t.db";
    FillTable(file, 200, 512, 7);
    const std::atomic<bool> interrupted{false};
    const auto unchanged = [&](const std::function<void(const TDb&)>& Change,
                               const std::vector<TIndexSpec>& Indexes) {
        const fs::path copy = dir.Path / "copy.db";
        fs::remove(copy);
        fs::copy_file(file, copy);
        {
            const TDb db(copy);
            Change(db);
        }
        const std::string before = Bytes(copy);
        EXPECT_FALSE(WriteIndexes(copy, "records", Indexes, interrupted));
        EXPECT_EQ(Bytes(copy), before);
    };
    // A key too long for a 512-byte page without overflow pages.
    unchanged(
        [](const TDb& db) {
            db.Exec("UPDATE records SET NAME = printf('%.110c', 'x') WHERE rowid IN (SELECT rowid FROM "
                    "records LIMIT 1)");
        },
        TestIndexes);
    // Text among the reals.
    unchanged(
        [](const TDb& db) {
            db.Exec("UPDATE records SET A = 'text' WHERE rowid IN (SELECT max(rowid) FROM records)");
        },
        Specs({{"IDXA", {"A"}}}));
    // Write-ahead logging and auto-vacuum keep pages the writer does not know of.
    unchanged([](const TDb& db) { db.Exec("PRAGMA journal_mode=WAL"); }, TestIndexes);
    unchanged([](const TDb& db) { db.Exec("PRAGMA auto_vacuum=FULL; VACUUM"); }, TestIndexes);

    const std::atomic<bool> stop{true};
    const fs::path copy = dir.Path / "stopped.db";
    fs::copy_file(file, copy);
    EXPECT_THROW(WriteIndexes(copy, "records", TestIndexes, stop), ETableError);
}

// The store's replacement, by SQLite's inserts and by the ordered append that writes its pages
// itself: the same rows, indexes in order. Keys are taken as posted, or read back when a value is
// not of its field's type (a number posted into a text field is stored as its digits).
TEST(BulkTrees, ATableReplacedInBulkHasItsIndexesInOrder) {
    for (bool numberAsName : {false, true}) {
        std::vector<std::string> dumps;
        for (bool ordered : {false, true}) {
            SCOPED_TRACE(std::string(ordered ? "ordered" : "SQLite") +
                         (numberAsName ? ", a number as a name" : ""));
            TTempDir dir;
            TTable t;
            t.SetLocation(dir.Path.string());
            t.SetTableName("bulk");
            t.CreateReplacement(MinorBodyFields(true), MinorBodyIndexes());
            t.BeginBulkAppend(ordered);
            std::mt19937 random(5);
            for (int i = 1; i <= 20000; ++i) {
                t.Append();
                if (i % 1000) t.SetField("NO", int64_t{i}); // unset: the next number
                if (numberAsName && i == 777)
                    t.SetField("NAME", int64_t{42});
                else
                    t.SetField("NAME", "N" + std::to_string(random() % 5000));
                t.SetField("A", i % 11   ? 1 + (random() % 300) / 100.0
                                : i % 22 ? 0.0
                                         : -0.0); // SQLite stores -0 as 0
                t.SetField("E", (random() % 100) / 100.0);
                t.SetField("I", double(random() % 30));
                t.SetField("CLASS", std::string(random() % 4 ? "MBA" : "Apollo"));
                if (random() % 7 == 0) t.SetField("ISNEA", std::string("X"));
                t.Post();
            }
            if (ordered) {
                for (const TFieldValue& bad : {TFieldValue(int64_t{20000}), TFieldValue(std::monostate{})}) {
                    t.Append();
                    t.SetField("NO", bad);
                    if (std::holds_alternative<std::monostate>(bad)) t.SetField("A", std::nan(""));
                    EXPECT_THROW(t.Post(), ETableError); // out of order; not a number
                    t.Cancel();
                }
            }
            t.EndBulkAppend();
            t.CommitReplacement();
            EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
            EXPECT_EQ(t.RecordCount(), 20000);
            t.Close();
            std::vector<TIndexSpec> specs;
            for (const auto& idx : MinorBodyIndexes())
                if (!idx.Name.empty()) specs.push_back({idx.Name, "", idx.Fields});
            ExpectIndexesLikeSqlite(dir.Path / "bulk.db", specs);
            dumps.push_back(Dump2(dir.Path / "bulk.db"));
        }
        EXPECT_EQ(dumps[0], dumps[1]);
    }
}

// The writer's pages carry what SQLite's own commit would leave: a zero real of either sign stored
// as SQLite's insert stores it (the table page is byte for byte SQLite's), the writing library's
// version at offset 96, and a new schema cookie once index rows are in the schema.
TEST(BulkTrees, PagesAndHeaderAsSqliteLeavesThem) {
    TTempDir dir;
    std::vector<std::string> pages;
    for (const bool direct : {false, true}) {
        const fs::path file = dir.Path / (direct ? "direct.db" : "sqlite.db");
        auto db = std::make_unique<TDb>(file);
        db->Exec(
            "PRAGMA page_size=512; PRAGMA journal_mode=OFF; CREATE TABLE records (NO INTEGER PRIMARY KEY, "
            "A REAL NOT NULL)");
        const std::vector<double> values = {-0.0, 0.0, 2.5, -1e300, 1e-310};
        if (direct) {
            db.reset();
            const std::atomic<bool> interrupted{false};
            auto writer = TTableTreeWriter::Open(file, 2, interrupted);
            ASSERT_TRUE(writer);
            std::vector<uint8_t> record;
            for (size_t i = 0; i < values.size(); ++i) {
                EncodeRecord({std::monostate{}, values[i]}, 0, record);
                writer->Add(static_cast<int64_t>(i + 1), record);
            }
            writer->Finish();
        } else {
            for (size_t i = 0; i < values.size(); ++i) {
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(db->Db, "INSERT INTO records VALUES (?, ?)", -1, &s, nullptr);
                sqlite3_bind_int64(s, 1, static_cast<int64_t>(i + 1));
                sqlite3_bind_double(s, 2, values[i]);
                ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
                sqlite3_finalize(s);
            }
            db.reset();
        }
        pages.push_back(Bytes(file).substr(512, 512));
        EXPECT_EQ(TDb(file).Column("SELECT quote(A) FROM records WHERE rowid = 1"),
                  std::vector<std::string>{"0.0"});
    }
    EXPECT_EQ(pages[0], pages[1]);

    const fs::path file = dir.Path / "direct.db";
    {
        // As if another version of SQLite had written the file last.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(96);
        f.write("\0\0\0\1", 4);
    }
    const std::string cookie = TDb(file).Column("PRAGMA schema_version")[0];
    const std::atomic<bool> interrupted{false};
    ASSERT_TRUE(WriteIndexes(file, "records", Specs({{"IDXA", {"A"}}}), interrupted));
    EXPECT_EQ(std::stoll(TDb(file).Column("PRAGMA schema_version")[0]), std::stoll(cookie) + 1);
    const std::string header = Bytes(file).substr(0, 100);
    const auto at = [&](size_t Offset) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<uint8_t>(header[Offset + i]);
        return v;
    };
    EXPECT_EQ(at(96), static_cast<uint32_t>(sqlite3_libversion_number()));
    EXPECT_EQ(at(92), at(24)); // the page count stays valid
    ExpectIndexesLikeSqlite(file, Specs({{"IDXA", {"A"}}}));
}

namespace {

// Hardened builds open every connection in defensive mode; some environments go further and refuse
// the writable schema altogether (here: an authorizer denying the pragma).
int DefensiveOn(sqlite3* Db, const char**, const sqlite3_api_routines*) {
    sqlite3_db_config(Db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return SQLITE_OK;
}
int WritableSchemaDenied(sqlite3* Db, const char**, const sqlite3_api_routines*) {
    DefensiveOn(Db, nullptr, nullptr);
    sqlite3_set_authorizer(
        Db,
        [](void*, int Action, const char* Name, const char*, const char*, const char*) {
            return Action == SQLITE_PRAGMA && Name && sqlite3_stricmp(Name, "writable_schema") == 0
                       ? SQLITE_DENY
                       : SQLITE_OK;
        },
        nullptr);
    return SQLITE_OK;
}
using TExtension = int (*)(sqlite3*, const char**, const sqlite3_api_routines*);

struct TEveryConnection {
    TExtension Init;
    explicit TEveryConnection(TExtension F) : Init(F) {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(F));
    }
    ~TEveryConnection() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(Init)); }
};

// A replacement of the store's minor-body table appended in order, as an import does it.
std::string ImportInBulk(const fs::path& Dir) {
    TTable t;
    t.SetLocation(Dir.string());
    t.SetTableName("bulk");
    t.CreateReplacement(MinorBodyFields(true), MinorBodyIndexes());
    t.BeginBulkAppend(true);
    std::mt19937 random(9);
    for (int i = 1; i <= 3000; ++i) {
        t.Append();
        t.SetField("NO", int64_t{i});
        t.SetField("NAME", "N" + std::to_string(random() % 500));
        t.SetField("A", i % 10 ? 1 + (random() % 300) / 100.0 : -0.0);
        t.SetField("E", (random() % 100) / 100.0);
        t.SetField("CLASS", std::string(random() % 4 ? "MBA" : "Apollo"));
        t.Post();
    }
    t.EndBulkAppend();
    t.CommitReplacement();
    EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
    t.Close();
    std::vector<TIndexSpec> specs;
    for (const auto& idx : MinorBodyIndexes())
        if (!idx.Name.empty()) specs.push_back({idx.Name, "", idx.Fields});
    ExpectIndexesLikeSqlite(Dir / "bulk.db", specs);
    return Dump2(Dir / "bulk.db");
}

} // namespace

// Defensive mode is switched off on the writer's own connections; where the writable schema is
// refused, the index trees are left to SQLite (file unchanged) and an import goes through SQLite's
// statements. Either way the table is the same.
TEST(BulkTrees, DefensiveSqliteIsSwitchedOffOrLeftToItsOwnStatements) {
    TTempDir dir;
    fs::create_directories(dir.Path / "plain");
    const std::string expected = ImportInBulk(dir.Path / "plain");
    for (const TExtension mode : {TExtension(DefensiveOn), TExtension(WritableSchemaDenied)}) {
        const bool refused = mode == TExtension(WritableSchemaDenied);
        SCOPED_TRACE(refused ? "writable schema refused" : "defensive");
        const fs::path sub = dir.Path / (refused ? "refused" : "defensive");
        fs::create_directories(sub);
        const fs::path file = sub / "t.db";
        FillTable(file, 300, 512, 4, true);
        const TEveryConnection hook(mode);
        {
            const TDb db(file);
            int on = -1;
            sqlite3_db_config(db.Db, SQLITE_DBCONFIG_DEFENSIVE, -1, &on);
            EXPECT_EQ(on, 1);
            EXPECT_EQ(AllowSchemaWrites(db.Db), !refused);
        }
        const std::string before = Bytes(file);
        const std::atomic<bool> interrupted{false};
        EXPECT_EQ(WriteIndexes(file, "records", TestIndexes, interrupted), !refused);
        if (refused)
            EXPECT_EQ(Bytes(file), before);
        else
            ExpectIndexesLikeSqlite(file, TestIndexes);
        EXPECT_EQ(ImportInBulk(sub), expected);
    }
}

// The key columns grow in place past the size where growth turns from doubling to an eighth, and
// keep every value when moved.
TEST(BulkTrees, KeyColumnsKeepTheirValuesAsTheyGrow) {
    TKeyColumn c;
    c.TextStarts.push_back(0);
    constexpr int64_t Count = 3'000'000; // 24 MB of integers: growth by an eighth from 16 MB on
    for (int64_t i = 0; i < Count; ++i) {
        c.Integers.push_back(i * 7919);
        if (i % 1000 == 0) c.AddText(std::to_string(i));
    }
    const TKeyColumn moved = std::move(c);
    ASSERT_EQ(moved.Integers.size(), static_cast<size_t>(Count));
    for (int64_t i = 0; i < Count; ++i)
        if (moved.Integers[static_cast<size_t>(i)] != i * 7919) FAIL() << "value " << i;
    EXPECT_EQ(moved.TextAt(0), "0");
    EXPECT_EQ(moved.TextAt(2999), "2999000");
    EXPECT_TRUE(c.Integers.empty());
}
