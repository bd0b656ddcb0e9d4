// Fuzz entry point: a random table (fields of the store's types, values at their extremes, row counts
// around page boundaries, the indexes the store defines) written once by the direct writer and once
// through SQLite's own statements.
//
// The direct file must pass SQLite's integrity check, read back the same rows (storage class and
// bits) and walk every index in the same order as SQLite's own table and indexes. Where the writer
// declines the indexes (an entry too large for its page), SQLite's CREATE INDEX must finish the file.
#include "BulkTrees.h"
#include "FuzzCheck.h"
#include "TableStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The input's bytes, then a generator seeded by them: a short input still makes a table of any size.
class TInput {
  public:
    // Folds every input byte into the generator state, so the values produced after the input runs
    // out depend on the whole input and not only on its length.
    TInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {
        for (size_t i = 0; i < Size; ++i)
            FState = (FState ^ Data[i]) * 0x100000001B3ull;
    }
    uint8_t Byte() {
        // Returns the input's own bytes in order first, then generated ones, so a short input
        // still drives every later choice.
        if (FSize) return --FSize, *FData++;
        // Once the input is spent, each call advances the state by a fixed step and scrambles it
        // with shifts and multiplies; the low byte of the result is returned.
        FState += 0x9E3779B97F4A7C15ull;
        uint64_t z = FState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint8_t>(z ^ (z >> 31));
    }
    // Joins Bytes bytes high byte first: Bits(2) lies in 0..65535 and Bits(8) covers all 64 bits.
    uint64_t Bits(int Bytes) {
        uint64_t v = 0;
        for (int i = 0; i < Bytes; ++i)
            v = v << 8 | Byte();
        return v;
    }
    // Gives 0..N-1 from two bytes; N must be nonzero, and every call in this file passes a
    // positive constant or size.
    uint32_t Below(uint32_t N) { return static_cast<uint32_t>(Bits(2) % N); }

  private:
    const uint8_t* FData;
    size_t FSize;
    uint64_t FState = 0xCBF29CE484222325ull;
};

// Lets unique_ptr close a connection when it leaves scope, including on the paths that end in
// Fail.
struct TDbCloser {
    void operator()(sqlite3* Db) const { sqlite3_close(Db); }
};
using TDb = std::unique_ptr<sqlite3, TDbCloser>;

TDb Open(const std::string& Name) {
    sqlite3* db = nullptr;
    if (sqlite3_open(Name.c_str(), &db) != SQLITE_OK) Fail("cannot open a database");
    return TDb(db);
}

// Prints the statement and SQLite's message before Fail, so a failing run shows which statement
// was refused.
void Exec(sqlite3* Db, const std::string& Sql) {
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", Sql.c_str(), sqlite3_errmsg(Db));
        Fail("SQLite refused a statement");
    }
}

// Every value of every row, in rowid order or in an index's order, as one string: storage class
// and exact bits.
std::string Query(sqlite3* Db, const std::string& Sql) {
    // Each value is written as the digit '0' plus its SQLite type, then raw 8 bytes for integers
    // and reals (so -0.0 and 0.0 differ) or "length:text" for text (so embedded NULs and newlines
    // cannot blur row boundaries); NULLs and blobs add the type digit alone.
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", Sql.c_str(), sqlite3_errmsg(Db));
        Fail("a query cannot be prepared");
    }
    std::string out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            const int type = sqlite3_column_type(s, c);
            out += static_cast<char>('0' + type);
            if (type == SQLITE_INTEGER) {
                const int64_t v = sqlite3_column_int64(s, c);
                out.append(reinterpret_cast<const char*>(&v), 8);
            } else if (type == SQLITE_FLOAT) {
                const double v = sqlite3_column_double(s, c);
                out.append(reinterpret_cast<const char*>(&v), 8);
            } else if (type == SQLITE_TEXT) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                const std::string v(t, static_cast<size_t>(sqlite3_column_bytes(s, c)));
                out += std::to_string(v.size()) + ":" + v;
            }
        }
        out += '\n';
    }
    sqlite3_finalize(s);
    // The statement is finalized before this check, so a step error still releases it.
    if (rc != SQLITE_DONE) Fail("a query failed");
    return out;
}

constexpr int64_t Int64Min = std::numeric_limits<int64_t>::min(),
                  Int64Max = std::numeric_limits<int64_t>::max();
// Pairs on either side of the signed 8-, 16-, 24-, 32- and 48-bit limits, plus the 64-bit
// extremes.
const int64_t Integers[] = {0,
                            1,
                            -1,
                            127,
                            128,
                            -128,
                            -129,
                            32767,
                            32768,
                            -32769,
                            8388607,
                            8388608,
                            -8388609,
                            2147483647,
                            -2147483649LL,
                            140737488355327LL,
                            140737488355328LL,
                            -140737488355329LL,
                            Int64Max,
                            Int64Min,
                            Int64Min + 1};
// Signed zeros, subnormals, the largest and smallest normal magnitudes, both infinities and two
// close neighbours, for ties and sign handling in index order.
const double Reals[] = {0.0,
                        -0.0,
                        1.0,
                        -1.0,
                        0.5,
                        1e-310,
                        -1e-310,
                        std::numeric_limits<double>::min(),
                        std::numeric_limits<double>::max(),
                        -std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        9007199254740993.0,
                        2.77,
                        2.7700000000000005};

struct TField {
    TFieldType Type;
    int Size; // text
};

// The process id keeps fuzz processes that run at the same time on separate files.
fs::path WorkFile() {
    const char* shm = "/dev/shm";
    const fs::path dir = fs::is_directory(shm) ? fs::path(shm) : fs::temp_directory_path();
    return dir / ("solvista-table-fuzz-" + std::to_string(::getpid()) + ".db");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TInput in(Data, Size);
    // The layout: NO, the INTEGER PRIMARY KEY (the rowid), then up to six fields.
    std::vector<TField> fields(1 + in.Below(6));
    // Three types are drawn; the size, 1..40, matters only for text fields.
    for (TField& f : fields)
        f = {static_cast<TFieldType>(in.Below(3)), 1 + static_cast<int>(in.Below(40))};
    // Indexes as the store defines them: fields by name, NO among them or not.
    std::vector<TIndexSpec> indexes(in.Below(5));
    // Column 0 is NO and the field at vector index f is named by name(f + 1): three fields make
    // the columns NO, F1, F2, F3.
    const auto name = [](size_t F) { return F == 0 ? std::string("NO") : "F" + std::to_string(F); };
    std::string create = "CREATE TABLE t (NO INTEGER PRIMARY KEY";
    for (size_t f = 0; f < fields.size(); ++f) {
        const TField& d = fields[f];
        create += ", " + name(f + 1) + " " +
                  (d.Type == TFieldType::Integer ? std::string("INTEGER")
                   : d.Type == TFieldType::Float ? std::string("REAL")
                                                 : "VARCHAR(" + std::to_string(d.Size) + ")") +
                  " NOT NULL";
    }
    create += ")";
    for (size_t i = 0; i < indexes.size(); ++i) {
        TIndexSpec& idx = indexes[i];
        idx.Name = "I" + std::to_string(i);
        // One to three picks from NO and the fields; repeated picks are dropped, so an index holds
        // one to three distinct columns.
        const uint32_t columns = 1 + in.Below(3);
        for (uint32_t c = 0; c < columns; ++c) {
            const std::string column = name(in.Below(static_cast<uint32_t>(fields.size() + 1)));
            if (std::find(idx.Columns.begin(), idx.Columns.end(), column) == idx.Columns.end())
                idx.Columns.push_back(column);
        }
        idx.Sql = "CREATE INDEX " + idx.Name + " ON t (";
        for (size_t c = 0; c < idx.Columns.size(); ++c)
            idx.Sql += (c ? ", " : "") + idx.Columns[c];
        idx.Sql += ")";
    }
    // 512 is listed twice, so the smallest page is drawn twice as often.
    const uint32_t pageSizes[] = {512, 512, 1024, 4096, 65536};
    uint32_t pageSize = pageSizes[in.Below(5)];
    // The store writes rows directly only where its largest record fits a page.
    size_t largest = 9;
    for (const TField& f : fields)
        largest += f.Type == TFieldType::String ? 3 + 4 * static_cast<size_t>(f.Size) : 9;
    while (largest > pageSize - 35)
        pageSize *= 2;
    // Row counts about the fill of one to a few pages.
    const uint32_t rows = in.Byte() < 64
                              ? in.Below(8)
                              : std::min<uint32_t>(in.Below(pageSize / 16 + 40) * (1 + in.Below(3)), 600);
    // Decides whether WriteIndexes gets the key columns gathered here or has to read them from the
    // file.
    const bool known = in.Byte() & 1;
    const int threads = 1 + (in.Byte() & 1);

    // The rows, ascending rowids with gaps from anywhere in the range.
    std::vector<int64_t> rowIds;
    std::vector<std::vector<TFieldValue>> values;
    // Starts within three of the lowest int64 or in -500..499.
    int64_t rowId = in.Byte() < 32 ? Int64Min + in.Below(4) : static_cast<int64_t>(in.Below(1000)) - 500;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t step = in.Byte();
        // A step below 8 jumps by a power of two up to 2^62, otherwise by 1..4, so rowids strictly
        // ascend.
        const int64_t gap = step < 8 ? int64_t{1} << (in.Byte() % 63) : 1 + step % 4;
        // Ends the table before rowId + gap would overflow, so fewer than rows rows may be made.
        if (r > 0 && rowId > Int64Max - gap) break;
        if (r > 0) rowId += gap;
        rowIds.push_back(rowId);
        // Slot 0 holds no value; the rowid travels separately in rowIds, and values[r][k] for k ≥
        // 1 belongs to field k − 1.
        std::vector<TFieldValue> row{std::monostate{}};
        for (const TField& f : fields) {
            const uint8_t pick = in.Byte();
            if (f.Type == TFieldType::Integer) {
                // Above 127, random 64 bits shifted right by pick % 64, so magnitudes spread over
                // every width.
                row.emplace_back(pick < 128 ? Integers[pick % std::size(Integers)]
                                            : static_cast<int64_t>(in.Bits(8)) >> (pick % 64));
            } else if (f.Type == TFieldType::Float) {
                double v = Reals[pick % std::size(Reals)];
                if (pick >= 128) {
                    const uint64_t bits = in.Bits(8);
                    std::memcpy(&v, &bits, 8);
                    if (std::isnan(v)) v = 0.25; // the store refuses NaN
                }
                row.emplace_back(v);
            } else {
                // Length 0..Size; with an alphabet byte of 128 or more any byte may appear, NUL
                // and invalid UTF-8 included.
                std::string t(pick % (static_cast<unsigned>(f.Size) + 1), '\0');
                const uint8_t alphabet = in.Byte(); // few letters: ties and shared prefixes
                for (char& c : t)
                    c = static_cast<char>(alphabet < 128 ? 'a' + in.Byte() % 3 : in.Byte());
                row.emplace_back(std::move(t));
            }
        }
        values.push_back(std::move(row));
    }

    // SQLite's own: the rows inserted, then CREATE INDEX.
    const TDb reference = Open(":memory:");
    // The same page size as the direct file, so both are built under one layout.
    Exec(reference.get(), "PRAGMA page_size=" + std::to_string(pageSize) + "; " + create);
    {
        std::string sql = "INSERT INTO t VALUES (?";
        for (size_t f = 0; f < fields.size(); ++f)
            sql += ", ?";
        sqlite3_stmt* insert = nullptr;
        // SQLITE_STATIC requires each bound string to outlive its step; values stays alive until
        // finalize.
        sqlite3_prepare_v2(reference.get(), (sql + ")").c_str(), -1, &insert, nullptr);
        Exec(reference.get(), "BEGIN");
        for (size_t r = 0; r < values.size(); ++r) {
            sqlite3_bind_int64(insert, 1, rowIds[r]);
            // Parameter 1 is the rowid, so values[r][1] binds to parameter 2, column F1.
            for (size_t f = 1; f < values[r].size(); ++f) {
                const TFieldValue& v = values[r][f];
                const int at = static_cast<int>(f + 1);
                if (const auto* n = std::get_if<int64_t>(&v))
                    sqlite3_bind_int64(insert, at, *n);
                else if (const auto* d = std::get_if<double>(&v))
                    sqlite3_bind_double(insert, at, *d);
                else
                    sqlite3_bind_text(insert, at, std::get<std::string>(v).data(),
                                      static_cast<int>(std::get<std::string>(v).size()), SQLITE_STATIC);
            }
            if (sqlite3_step(insert) != SQLITE_DONE) Fail("SQLite refused a row");
            // Bindings are not cleared, but each row sets every parameter again.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        for (const TIndexSpec& idx : indexes)
            Exec(reference.get(), idx.Sql);
        Exec(reference.get(), "COMMIT");
    }

    // The direct writer: an empty table, its rows leaf by leaf, the index trees.
    const fs::path file = WorkFile();
    // Removes a file left with this name, so the writer takes a fresh table.
    fs::remove(file);
    {
        const TDb db = Open(file.string());
        // The connection closes at the end of this block, before the writer opens the file.
        Exec(db.get(),
             "PRAGMA page_size=" + std::to_string(pageSize) + "; PRAGMA journal_mode=OFF; " + create);
    }
    const std::atomic<bool> interrupted{false};
    TKeyRows keys;
    {
        const auto writer = TTableTreeWriter::Open(file, 2, interrupted);
        // An empty table made just above must be taken.
        Check(writer != nullptr, "the writer does not take a fresh table");
        std::vector<uint8_t> record;
        for (size_t r = 0; r < values.size(); ++r) {
            EncodeRecord(values[r], 0, record);
            writer->Add(rowIds[r], record);
        }
        // The writer is destroyed at the end of this block, before the index trees are written
        // into the same file.
        writer->Finish();
    }
    if (known) { // as the store collects them while rows are posted
        for (const int64_t r : rowIds)
            keys.RowIds.push_back(r);
        for (size_t f = 0; f < fields.size(); ++f) {
            TKeyColumn c;
            c.Kind = fields[f].Type == TFieldType::Integer ? TKeyColumn::TKind::Integer
                     : fields[f].Type == TFieldType::Float ? TKeyColumn::TKind::Real
                                                           : TKeyColumn::TKind::Text;
            c.TextStarts.push_back(0);
            for (const auto& row : values) {
                // Offset by one for the same reason as the row layout: slot 0 carries no field.
                const TFieldValue& v = row[f + 1];
                if (c.Kind == TKeyColumn::TKind::Integer) c.Integers.push_back(std::get<int64_t>(v));
                if (c.Kind == TKeyColumn::TKind::Real) c.Reals.push_back(std::get<double>(v));
                if (c.Kind == TKeyColumn::TKind::Text) c.AddText(std::get<std::string>(v));
            }
            keys.Columns.push_back(std::move(c));
            keys.Names.push_back(name(f + 1));
        }
    }
    // On false, SQLite's CREATE INDEX builds every index on the direct file instead, and the
    // comparisons below then test that path.
    if (!WriteIndexes(file, "t", indexes, interrupted, known ? &keys : nullptr, threads)) {
        const TDb db = Open(file.string());
        for (const TIndexSpec& idx : indexes)
            Exec(db.get(), idx.Sql);
    }

    {
        const TDb direct = Open(file.string());
        const std::string integrity = Query(direct.get(), "PRAGMA integrity_check");
        // The single text row "ok" is encoded by Query as the type digit 3, then "2:ok", then a
        // newline.
        if (integrity != "32:ok\n") {
            std::fprintf(stderr, "%s", integrity.c_str());
            Fail("the integrity check fails");
        }
        Check(Query(direct.get(), "SELECT * FROM t ORDER BY rowid") ==
                  Query(reference.get(), "SELECT * FROM t ORDER BY rowid"),
              "the rows differ from SQLite's");
        for (const TIndexSpec& idx : indexes) {
            std::string order;
            for (const auto& c : idx.Columns)
                order += c + ", ";
            // For an index on F2, NO this gives "SELECT rowid FROM t INDEXED BY I0 ORDER BY F2,
            // NO, rowid"; the trailing rowid breaks ties identically in both files.
            const std::string walk =
                "SELECT rowid FROM t INDEXED BY " + idx.Name + " ORDER BY " + order + "rowid";
            Check(Query(direct.get(), walk) == Query(reference.get(), walk),
                  "an index order differs from SQLite's");
        }
    }
    // Removed after a passing run; a run ending in Fail leaves the file behind.
    fs::remove(file);
    return 0;
}
