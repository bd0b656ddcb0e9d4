#pragma once
// B-trees written in bulk straight into a SQLite database file, in SQLite's file format, for tables
// built whole (a replacement made by an import). A table's rows go into its leaves as they come, in
// rowid order, instead of through SQLite's statement engine row by row. Its indexes are built after
// the last row: SQLite's CREATE INDEX sorts records through its generic record comparator and inserts
// entry by entry, one index after the other; here the keys are sorted as plain values, several
// indexes at once, and each tree is laid out bottom-up and written page by page. The schema rows that
// name the index trees go in through SQLite.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "TableTypes.h"

struct sqlite3;

// Plain values appended one by one, grown by an eighth once large instead of doubled: the key
// columns of a whole catalogue are held at once, and a doubled buffer would leave up to half of its
// memory unused. Growth goes through realloc, which moves large blocks by remapping their pages.
template <class T> class TPodArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    TPodArray() = default;
    TPodArray(const TPodArray&) = delete;
    TPodArray& operator=(const TPodArray&) = delete;
    TPodArray(TPodArray&& Other) noexcept { Swap(Other); }
    TPodArray& operator=(TPodArray&& Other) noexcept {
        TPodArray gone;
        Swap(gone);
        Swap(Other);
        return *this;
    }
    ~TPodArray() { std::free(FData); }

    void push_back(T V) {
        if (FSize == FCapacity) Grow(FSize + 1);
        FData[FSize++] = V;
    }
    void append(const T* V, size_t N) {
        if (FSize + N > FCapacity) Grow(FSize + N);
        if (N) std::memcpy(FData + FSize, V, N * sizeof(T));
        FSize += N;
    }
    const T& operator[](size_t I) const { return FData[I]; }
    T& operator[](size_t I) { return FData[I]; }
    const T& back() const { return FData[FSize - 1]; }
    const T* data() const { return FData; }
    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }

  private:
    T* FData = nullptr;
    size_t FSize = 0, FCapacity = 0;

    void Swap(TPodArray& Other) {
        std::swap(FData, Other.FData);
        std::swap(FSize, Other.FSize);
        std::swap(FCapacity, Other.FCapacity);
    }
    void Grow(size_t Needed) {
        constexpr size_t Large = (size_t{16} << 20) / sizeof(T);
        size_t capacity = FCapacity < Large ? std::max<size_t>(2 * FCapacity, 64) : FCapacity + FCapacity / 8;
        capacity = std::max(capacity, Needed);
        void* grown = std::realloc(FData, capacity * sizeof(T));
        if (!grown) throw std::bad_alloc();
        FData = static_cast<T*>(grown);
        FCapacity = capacity;
    }
};

// One column of a table's rows in rowid order, every value of one storage class.
struct TKeyColumn {
    enum class TKind { Integer, Real, Text };
    TKind Kind = TKind::Integer;
    TPodArray<int64_t> Integers;
    TPodArray<double> Reals;        // never NaN (SQLite stores none)
    TPodArray<char> Text;           // the values back to back
    TPodArray<uint32_t> TextStarts; // value r is Text[TextStarts[r], TextStarts[r + 1]); one more than rows

    std::string_view TextAt(size_t Row) const {
        return std::string_view(Text.data() + TextStarts[Row], TextStarts[Row + 1] - TextStarts[Row]);
    }
    void AddText(std::string_view T) {
        Text.append(T.data(), T.size());
        TextStarts.push_back(static_cast<uint32_t>(Text.size()));
    }
};

// The rows of a table (their rowids, ascending) and the columns that the indexes use.
struct TKeyRows {
    TPodArray<int64_t> RowIds;
    std::vector<TKeyColumn> Columns;
    std::vector<std::string> Names; // of the columns
};

// An index's key: columns of TKeyRows, or RowIdColumn for an INTEGER PRIMARY KEY field (whose value
// is the rowid); BINARY collation, ascending.
constexpr int RowIdColumn = -1;
using TIndexKey = std::vector<int>;

// Appends one index B-tree per key to the file and returns their root pages, in the order of Keys.
// Nothing (std::nullopt, file unchanged) when the file is not one this writer handles: WAL mode,
// reserved bytes per page, auto-vacuum, an encoding other than UTF-8, or an entry too large to be
// stored without overflow pages. Throws ETableError on a write error or once Interrupted is set; the
// file is then to be thrown away. Nothing else may have the file open meanwhile.
std::optional<std::vector<uint32_t>> AppendIndexTrees(const std::filesystem::path& File, const TKeyRows& Rows,
                                                      const std::vector<TIndexKey>& Keys,
                                                      const std::atomic<bool>& Interrupted, int Threads = 2);

struct TIndexSpec {
    std::string Name;
    std::string Sql; // the CREATE INDEX statement, as the schema keeps it
    std::vector<std::string> Columns;
};

// Builds the indexes of Table in the database file: takes the key columns from Known (the rows as
// they were written, which it empties) when it has them all, else reads them from the table; appends
// the trees and adds their schema rows. False (file unchanged) when SQLite must build them: a key
// column holding NULL or values of mixed storage classes, a file AppendIndexTrees does not handle, or
// schema rows SQLite will not let be written (AllowSchemaWrites).
// Throws ETableError as AppendIndexTrees does, and for SQLite's errors. No connection may have the
// file open.
bool WriteIndexes(const std::filesystem::path& File, const std::string& Table,
                  const std::vector<TIndexSpec>& Indexes, const std::atomic<bool>& Interrupted,
                  TKeyRows* Known = nullptr, int Threads = 2);

// Whether the connection may write schema rows, which the index trees need: switches SQLite's
// defensive mode off (hardened builds switch it on for every connection) where SQLite allows it.
// When not, tables are to be built through SQLite's own statements.
bool AllowSchemaWrites(sqlite3* Db);

// A record of SQLite's format: the values in field order, the rowid's own field (an INTEGER PRIMARY
// KEY, or -1) stored as NULL; a zero real, either sign, as SQLite's insert stores it.
void EncodeRecord(const std::vector<TFieldValue>& Values, int RowIdField, std::vector<uint8_t>& Out);

// The rows of an empty table written leaf by leaf after the file's last page, in ascending rowid
// order; Finish writes the levels above and puts the root into the table's own root page. SQLite
// must not use the file meanwhile (a connection may stay open but idle until it is closed).
class TTableTreeWriter {
  public:
    // Nothing when the file is not one these writers handle or the table is not empty.
    static std::unique_ptr<TTableTreeWriter> Open(const std::filesystem::path& File, uint32_t RootPage,
                                                  const std::atomic<bool>& Interrupted);
    ~TTableTreeWriter();
    uint32_t MaxRecord() const; // bytes: larger records would need overflow pages
    void Add(int64_t RowId, const std::vector<uint8_t>& Record); // throws ETableError
    void Finish();                                               // throws ETableError

  private:
    TTableTreeWriter();
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
