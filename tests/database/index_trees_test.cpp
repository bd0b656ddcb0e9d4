// Index trees written straight into the file must be trees SQLite itself accepts and searches: its
// integrity check passes (structure, every row found in every index by a search) and each index,
// walked in order, gives the rows in the order SQLite's own sort gives them.
#include "IndexTrees.h"
#include "MinorBodyTable.h"
#include "TableStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

namespace fs = std::filesystem;

namespace {

// Owns one SQLite connection for the test's length and closes it on destruction; an open failure
// is only an EXPECT, so the test goes on with whatever handle `sqlite3_open` left.
struct TDb {
    sqlite3* Db = nullptr;
    explicit TDb(const fs::path& File) { EXPECT_EQ(sqlite3_open(File.c_str(), &Db), SQLITE_OK); }
    ~TDb() { sqlite3_close(Db); }
    // `sqlite3_exec` runs every statement of a semicolon-separated string; the ASSERT returns from
    // `Exec` only, not from the calling test.
    void Exec(const std::string& Sql) const { ASSERT_EQ(sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Db); }
    // Gives the first column of every row as text, with SQL NULL written as the string "NULL"; a
    // failed prepare leaves `s` null, so the loop never steps and the result is empty.
    std::vector<std::string> Column(const std::string& Sql) const {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(Db, Sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(Db) << " in " << Sql;
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(s, 0);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
        }
        sqlite3_finalize(s);
        return out;
    }
};

// Whole file as bytes, so a refused write can be checked to have changed nothing at all.
std::string Bytes(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds index specs on table `records` with their CREATE INDEX text; for example {"IDXK", {"K"}}
// gives "CREATE INDEX IDXK ON records (K)".
std::vector<TIndexSpec> Specs(const std::vector<std::pair<std::string, std::vector<std::string>>>& Defs) {
    std::vector<TIndexSpec> out;
    for (const auto& [name, cols] : Defs) {
        std::string sql = "CREATE INDEX " + name + " ON records (";
        for (size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + cols[i];
        out.push_back({name, sql + ")", cols});
    }
    return out;
}

// Two checks per file: `integrity_check` must give the single row "ok", and each index walked
// through INDEXED BY must list the same rowids as a plain sort on the same columns; rowid is
// appended to both orders so ties come out in one order.
void ExpectIndexesLikeSqlite(const fs::path& File, const std::vector<TIndexSpec>& Indexes) {
    const TDb db(File);
    EXPECT_EQ(db.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    for (const auto& idx : Indexes) {
        std::string order;
        for (const auto& c : idx.Columns) order += c + ", ";
        // INDEXED BY makes SQLite refuse to prepare a query that cannot use the named index, so a
        // tree SQLite does not recognise fails here instead of silently falling back to a scan.
        const auto walked = db.Column("SELECT rowid FROM records INDEXED BY " + idx.Name + " ORDER BY " + order + "rowid");
        const auto sorted = db.Column("SELECT rowid FROM records NOT INDEXED ORDER BY " + order + "rowid");
        EXPECT_EQ(walked, sorted) << idx.Name;
    }
}

// A table with ties, shared 8-byte text prefixes that differ later, an embedded NUL, -0 beside 0,
// numbers of every integer width, and rowids with gaps and below zero.
void FillTable(const fs::path& File, int Rows, int PageSize, unsigned Seed) {
    // The page size is set first because SQLite applies it only while the file is still empty;
    // with no journal the bulk insert writes straight to the file.
    const TDb db(File);
    db.Exec("PRAGMA page_size=" + std::to_string(PageSize) + "; PRAGMA journal_mode=OFF");
    db.Exec("CREATE TABLE records (NO INTEGER PRIMARY KEY, NAME VARCHAR(32) NOT NULL, A REAL NOT NULL, K INTEGER NOT NULL, "
            "CLASS VARCHAR(20) NOT NULL)");
    db.Exec("BEGIN");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db.Db, "INSERT INTO records VALUES (?, ?, ?, ?, ?)", -1, &s, nullptr);
    // Seeded generator: the same seed gives the same table, so a failing case can be repeated.
    std::mt19937 random(Seed);
    const std::vector<std::string> names = {"", "Eros", "eros", "abcdefghX", "abcdefghA", "abcdefgh", "abcdefg",
                                            std::string("ab\0c", 4), "(433) Eros", "2015 AB123", "2015 AB12"};
    const std::vector<int64_t> ints = {0, 1, -1, 127, 128, -129, 40000, -8388609, 2147483648LL, -140737488355329LL,
                                       std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    const std::vector<double> reals = {0.0, -0.0, 1.5, -2.25, 1e300, -1e-300, 2.77, 2.77000000001};
    // Starting at -3 and stepping by 1 to 3, the first rowid is -2, -1 or 0, and later rowids
    // leave gaps.
    int64_t rowid = -3;
    for (int i = 0; i < Rows; ++i) {
        rowid += 1 + static_cast<int64_t>(random() % 3);
        std::string name = names[random() % names.size()];
        // Half of the names get a numeric suffix, giving many distinct keys that share a prefix.
        if (random() % 2) name += std::to_string(random() % 1000);
        sqlite3_bind_int64(s, 1, rowid);
        // The length is passed explicitly so the embedded NUL of "ab\0c" is stored instead of
        // ending the text.
        sqlite3_bind_text(s, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        // Two rows in three take one of the fixed reals; the rest take a random 32-bit value
        // scaled by 2^-20, a fraction below 4096.
        sqlite3_bind_double(s, 3, random() % 3 ? reals[random() % reals.size()] : std::ldexp(double(random()), -20));
        sqlite3_bind_int64(s, 4, ints[random() % ints.size()]);
        // Four rows in five get "MBA", which makes long runs of equal CLASS keys.
        sqlite3_bind_text(s, 5, random() % 5 ? "MBA" : "Amor", -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    db.Exec("COMMIT");
}

// Mixed widths and orders: IDXNO leads with the primary key, IDXCL ends with it, and IDXAKN mixes
// a real, an integer and text in one key.
const std::vector<TIndexSpec> TestIndexes = Specs({{"IDXNAME", {"NAME", "A"}},
                                                   {"IDXA", {"A", "NAME"}},
                                                   {"IDXK", {"K"}},
                                                   {"IDXCL", {"CLASS", "NO"}},
                                                   {"IDXNO", {"NO", "NAME"}},
                                                   {"IDXAKN", {"A", "K", "NAME"}},
                                                   {"IDXN", {"NAME"}}});

} // namespace

// Empty, one-page and single-level trees, and deep ones (512-byte pages hold a dozen entries).
TEST(IndexTrees, TreesOfEverySizeAreTheTreesSqliteWouldSearch) {
    struct TCase {
        int Rows, PageSize;
    };
    // Zero rows gives an empty tree, 1 and 2 fit in one page, 13 just overflows a 512-byte page,
    // and the thousands force several levels; the larger page sizes give wide, shallow trees.
    for (const TCase c : {TCase{0, 512}, {1, 512}, {2, 512}, {13, 512}, {40, 512}, {3000, 512}, {30000, 512}, {5000, 4096},
                          {2000, 65536}}) {
        SCOPED_TRACE(std::to_string(c.Rows) + " rows, pages of " + std::to_string(c.PageSize));
        TTempDir dir;
        const fs::path file = dir.Path / "t.db";
        // The row count doubles as the seed, so each case has its own but repeatable data.
        FillTable(file, c.Rows, c.PageSize, static_cast<unsigned>(c.Rows));
        // Each thread count gets its own copy of the same filled file, so both runs start from
        // identical bytes.
        for (int threads : {1, 2}) {
            const fs::path copy = dir.Path / ("t" + std::to_string(threads) + ".db");
            fs::copy_file(file, copy);
            // False means the writer is never asked to stop.
            const std::atomic<bool> interrupted{false};
            ASSERT_TRUE(WriteIndexes(copy, "records", TestIndexes, interrupted, nullptr, threads));
            ExpectIndexesLikeSqlite(copy, TestIndexes);
        }
    }
}

// A table file growing past 1 GiB: the page holding the byte at 1 GiB (SQLite's locks) stays unused.
TEST(IndexTrees, TreesStepOverTheLockBytePage) {
    TTempDir dir;
    // `3 << 30` is 3 GiB; the table grows past 1 GiB, so the test is skipped without that much
    // room.
    if (fs::space(dir.Path).available < (uint64_t{3} << 30)) GTEST_SKIP() << "needs 3 GiB of free space";
    const fs::path file = dir.Path / "big.db";
    FillTable(file, 20000, 65536, 3);
    {
        // Filler up to a few dozen pages before page 16385, which holds the lock bytes.
        const TDb db(file);
        // Current size in 64 KiB pages, read before the filler is sized.
        const int64_t pages = std::stoll(db.Column("PRAGMA page_count")[0]);
        // Byte 2^30 is the first byte of page 16385 at this page size; each of the two blobs fills
        // half of the gap up to 40 pages before it, less one page. With 100 pages in use, each
        // blob is 16245 × 32768 − 65536 bytes, together about 16243 pages.
        const std::string half = std::to_string((16385 - 40 - pages) * 65536 / 2 - 65536);
        db.Exec("PRAGMA journal_mode=OFF; CREATE TABLE filler (b); INSERT INTO filler VALUES (zeroblob(" + half +
                ")), (zeroblob(" + half + "))");
        // The filler must stop short of the lock-byte page, so that the index writer is what
        // crosses it.
        ASSERT_LT(std::stoll(db.Column("PRAGMA page_count")[0]), 16385);
    }
    const std::atomic<bool> interrupted{false};
    ASSERT_TRUE(WriteIndexes(file, "records", TestIndexes, interrupted));
    const TDb db(file);
    // Only a file that has grown past page 16385 proves the trees were laid out around the
    // lock-byte page.
    ASSERT_GT(std::stoll(db.Column("PRAGMA page_count")[0]), 16385);
    ExpectIndexesLikeSqlite(file, TestIndexes);
}

// Every change below must make `WriteIndexes` return false and leave the file byte for byte as it
// was, so SQLite can build those indexes itself.
TEST(IndexTrees, FilesAndValuesTheWriterDoesNotHandleAreLeftToSqlite) {
    TTempDir dir;
    const fs::path file = dir.Path / "t.db";
    FillTable(file, 200, 512, 7);
    const std::atomic<bool> interrupted{false};
    // A fresh copy for each case: the old one is removed first, and the change runs in its own
    // scope so its connection is closed before the bytes are taken.
    const auto unchanged = [&](const std::function<void(const TDb&)>& Change, const std::vector<TIndexSpec>& Indexes) {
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
    unchanged([](const TDb& db) { db.Exec("UPDATE records SET NAME = printf('%.110c', 'x') WHERE rowid IN (SELECT rowid FROM records LIMIT 1)"); },
              TestIndexes);
    // Text among the reals.
    unchanged([](const TDb& db) { db.Exec("UPDATE records SET A = 'text' WHERE rowid IN (SELECT max(rowid) FROM records)"); },
              Specs({{"IDXA", {"A"}}}));
    // Write-ahead logging and auto-vacuum keep pages the writer does not know of.
    unchanged([](const TDb& db) { db.Exec("PRAGMA journal_mode=WAL"); }, TestIndexes);
    // Switching an existing database to full auto-vacuum takes effect only after a VACUUM rebuilds
    // the file.
    unchanged([](const TDb& db) { db.Exec("PRAGMA auto_vacuum=FULL; VACUUM"); }, TestIndexes);

    // A stop flag that is already set makes the writer throw `ETableError` instead of returning
    // false.
    const std::atomic<bool> stop{true};
    const fs::path copy = dir.Path / "stopped.db";
    fs::copy_file(file, copy);
    EXPECT_THROW(WriteIndexes(copy, "records", TestIndexes, stop), ETableError);
}

// The store's replacement: keys taken as posted, or read back when a value is not of its field's
// type (a number posted into a text field is stored as text).
TEST(IndexTrees, ATableReplacedInBulkHasItsIndexesInOrder) {
    // The second round posts one integer into NAME at record 777, so its key must be read back as
    // stored, not taken as posted.
    for (bool numberAsName : {false, true}) {
        TTempDir dir;
        TTable t;
        t.SetLocation(dir.Path.string());
        t.SetTableName("bulk");
        t.CreateReplacement(MinorBodyFields(true), MinorBodyIndexes());
        t.BeginBulkAppend();
        std::mt19937 random(5);
        for (int i = 1; i <= 20000; ++i) {
            t.Append();
            t.SetField("NO", int64_t{i});
            if (numberAsName && i == 777)
                t.SetField("NAME", int64_t{42});
            else
                t.SetField("NAME", "N" + std::to_string(random() % 5000));
            // Ten records in eleven get A between 1.00 and 3.99; the rest alternate 0.0 and -0.0,
            // for example i = 11 gives 0.0 and i = 22 gives -0.0.
            t.SetField("A", i % 11 ? 1 + (random() % 300) / 100.0 : i % 22 ? 0.0 : -0.0); // SQLite stores -0 as 0
            t.SetField("E", (random() % 100) / 100.0);
            t.SetField("I", double(random() % 30));
            t.SetField("CLASS", std::string(random() % 4 ? "MBA" : "Apollo"));
            // About one record in seven sets ISNEA; the others leave it unset.
            if (random() % 7 == 0) t.SetField("ISNEA", std::string("X"));
            t.Post();
        }
        t.EndBulkAppend();
        t.CommitReplacement();
        // After the commit the replacement has exactly the layout's index definitions.
        EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
        t.Close();
        std::vector<TIndexSpec> specs;
        // The unnamed entry is the primary key and has no tree to compare; the SQL text is left
        // empty because only the name and fields are used.
        for (const auto& idx : MinorBodyIndexes())
            if (!idx.Name.empty()) specs.push_back({idx.Name, "", idx.Fields});
        ExpectIndexesLikeSqlite(dir.Path / "bulk.db", specs);
    }
}
