#include "BulkTrees.h"

#include "IniFile.h"
#include "SqliteHandles.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// ---- SQLite's file format ----
//
// As published at https://www.sqlite.org/fileformat2.html (sections "The Database Header",
// "B-tree Pages" and "Record Format").
namespace Format {
// The database header: the first 100 bytes of page 1.
constexpr int HeaderBytes = 100;
constexpr int PageSizeAt = 16;     // 2 bytes; 1 means 65536
constexpr int WriteVersionAt = 18; // 1: rollback journal, 2: write-ahead log
constexpr int ReadVersionAt = 19;
constexpr int ReservedAt = 20;       // bytes reserved at the end of each page
constexpr int ChangeCounterAt = 24;  // 4 bytes
constexpr int PageCountAt = 28;      // 4 bytes, valid while VersionValidForAt equals the counter
constexpr int SchemaCookieAt = 40;   // 4 bytes, moved by every change of the schema
constexpr int SchemaFormatAt = 44;   // 4 bytes
constexpr int AutoVacuumRootAt = 52; // 4 bytes; not zero with auto-vacuum
constexpr int TextEncodingAt = 56;   // 4 bytes; 1 is UTF-8
constexpr int VersionValidForAt = 92;
constexpr int SqliteVersionAt = 96; // the library that changed the file last
// Schema format 4 knows the serial types 8 and 9 (the constants 0 and 1).
constexpr uint32_t SchemaFormat = 4;

// B-tree pages: a header (12 bytes on interior pages, 8 on leaves), the cell pointers (2 bytes
// each), free space, then the cells, filled from the page's end.
constexpr uint8_t IndexInterior = 0x02, TableInterior = 0x05, IndexLeaf = 0x0A, TableLeaf = 0x0D;
constexpr uint32_t LeafHeader = 8, InteriorHeader = 12, CellPointer = 2;
constexpr int CellCountAt = 3, ContentStartAt = 5, RightChildAt = 8; // within the page header
constexpr uint32_t ChildPointer = 4;                                 // bytes of a child's page number

// The largest payload kept on the page of its cell, without overflow pages.
constexpr uint32_t MaxLocalTableLeaf(uint32_t Usable) {
    return Usable - 35;
}
constexpr uint32_t MaxLocalIndex(uint32_t Usable) {
    return (Usable - 12) * 64 / 255 - 23;
}

// The page holding the byte at 1 GiB is never used: SQLite's file locks are there.
constexpr uint32_t LockByteOffset = 0x40000000u;

// Serial types of a record's values.
constexpr uint32_t Null = 0, Real = 7, Zero = 8, TextBase = 13; // text: 13 + 2 * bytes
} // namespace Format

int VarintSize(uint64_t V) {
    int n = 1;
    while (V > 0x7F && n < 8) {
        V >>= 7;
        ++n;
    }
    return n;
}

// Sizes here stay far below 2^56, where SQLite's varint is plain 7-bit groups.
uint8_t* PutVarint(uint8_t* P, uint64_t V) {
    const int n = VarintSize(V);
    for (int i = n - 1; i >= 0; --i) {
        P[i] = static_cast<uint8_t>((V & 0x7F) | (i == n - 1 ? 0 : 0x80));
        V >>= 7;
    }
    return P + n;
}

void PutBigEndian(uint8_t* P, uint64_t V, int Bytes) {
    for (int i = Bytes - 1; i >= 0; --i) {
        P[i] = static_cast<uint8_t>(V);
        V >>= 8;
    }
}

uint32_t GetBigEndian(const uint8_t* P, int Bytes) {
    uint32_t v = 0;
    for (int i = 0; i < Bytes; ++i)
        v = v << 8 | P[i];
    return v;
}

// One value as a record stores it: serial type, body size, and the body (a number, big-endian, or
// text).
struct TSerialValue {
    uint32_t Type = Format::Null, Bytes = 0;
    uint64_t Number = 0;
    const char* Text = nullptr;
};

// The smallest two's-complement width that holds the integer (the constants 0 and 1 are stored in
// one byte, as this writer always has).
TSerialValue IntegerValue(int64_t V) {
    TSerialValue s;
    s.Number = static_cast<uint64_t>(V);
    if (V >= -128 && V <= 127)
        s.Type = 1, s.Bytes = 1;
    else if (V >= -32768 && V <= 32767)
        s.Type = 2, s.Bytes = 2;
    else if (V >= -8388608 && V <= 8388607)
        s.Type = 3, s.Bytes = 3;
    else if (V >= -2147483648LL && V <= 2147483647LL)
        s.Type = 4, s.Bytes = 4;
    else if (V >= -140737488355328LL && V <= 140737488355327LL)
        s.Type = 5, s.Bytes = 6;
    else
        s.Type = 6, s.Bytes = 8;
    return s;
}

// A zero, either sign, is the constant 0, as SQLite's insert stores it into a REAL field (it reads
// back as 0.0); -0.0 stored as a real would read back with its sign.
TSerialValue RealValue(double V) {
    TSerialValue s;
    if (V == 0) {
        s.Type = Format::Zero;
        return s;
    }
    s.Type = Format::Real;
    s.Bytes = 8;
    std::memcpy(&s.Number, &V, 8);
    return s;
}

TSerialValue TextValue(std::string_view T) {
    TSerialValue s;
    s.Type = Format::TextBase + 2 * static_cast<uint32_t>(T.size());
    s.Bytes = static_cast<uint32_t>(T.size());
    s.Text = T.data();
    return s;
}

// A record of SQLite's format: a header (its own size, then the serial types), then the bodies.
class TRecordEncoder {
  public:
    void Clear() {
        FValues.clear();
        FTypes = FBody = 0;
    }
    void Add(const TSerialValue& V) {
        FValues.push_back(V);
        FTypes += static_cast<uint32_t>(VarintSize(V.Type));
        FBody += V.Bytes;
    }
    uint32_t Size() const { return HeaderSize(FTypes) + FBody; }
    // The size of a record whose serial types take Types bytes and whose bodies Body bytes.
    static uint32_t SizeOf(uint32_t Types, uint32_t Body) { return HeaderSize(Types) + Body; }
    // Writes Size() bytes.
    void Write(uint8_t* Out) const {
        const uint32_t header = HeaderSize(FTypes);
        uint8_t* types = PutVarint(Out, header);
        uint8_t* body = Out + header;
        for (const TSerialValue& v : FValues) {
            types = PutVarint(types, v.Type);
            if (v.Text)
                std::memcpy(body, v.Text, v.Bytes);
            else
                PutBigEndian(body, v.Number, static_cast<int>(v.Bytes));
            body += v.Bytes;
        }
    }

  private:
    std::vector<TSerialValue> FValues;
    uint32_t FTypes = 0, FBody = 0;

    // The header's size counts its own varint.
    static uint32_t HeaderSize(uint32_t Types) {
        uint32_t n = 1;
        while (VarintSize(Types + n) != static_cast<int>(n))
            ++n;
        return Types + n;
    }
};

// The records of one index: its key columns, then the rowid.
class TEntryCodec {
  public:
    TEntryCodec(const TKeyRows& Rows, const TIndexKey& Key) : FRows(Rows) {
        for (int c : Key)
            FColumns.push_back(c == RowIdColumn ? nullptr : &Rows.Columns[static_cast<size_t>(c)]);
    }

    // The record of Row, ready to be sized and written.
    const TRecordEncoder& Encode(uint32_t Row) {
        FRecord.Clear();
        ForEachValue(Row, [&](const TSerialValue& V) { FRecord.Add(V); });
        return FRecord;
    }

    uint32_t PayloadSize(uint32_t Row) const {
        uint32_t types = 0, body = 0;
        ForEachValue(Row, [&](const TSerialValue& V) {
            types += static_cast<uint32_t>(VarintSize(V.Type));
            body += V.Bytes;
        });
        return TRecordEncoder::SizeOf(types, body);
    }

    // Orders rows as SQLite orders the records: value by value, then by rowid (row order).
    bool Less(uint32_t A, uint32_t B) const {
        for (const TKeyColumn* c : FColumns) {
            if (!c) break; // the rowid decides, as below
            switch (c->Kind) {
            case TKeyColumn::TKind::Integer:
                if (c->Integers[A] != c->Integers[B]) return c->Integers[A] < c->Integers[B];
                break;
            case TKeyColumn::TKind::Real:
                if (c->Reals[A] != c->Reals[B]) return c->Reals[A] < c->Reals[B];
                break;
            case TKeyColumn::TKind::Text:
                if (const int r = c->TextAt(A).compare(c->TextAt(B)); r != 0) return r < 0;
                break;
            }
        }
        return A < B;
    }

  private:
    const TKeyRows& FRows;
    std::vector<const TKeyColumn*> FColumns;
    TRecordEncoder FRecord;

    template <class F> void ForEachValue(uint32_t Row, F&& Fn) const {
        for (const TKeyColumn* c : FColumns) {
            if (!c) {
                Fn(IntegerValue(FRows.RowIds[Row]));
                continue;
            }
            switch (c->Kind) {
            case TKeyColumn::TKind::Integer:
                Fn(IntegerValue(c->Integers[Row]));
                break;
            case TKeyColumn::TKind::Real:
                Fn(RealValue(c->Reals[Row]));
                break;
            case TKeyColumn::TKind::Text:
                Fn(TextValue(c->TextAt(Row)));
                break;
            }
        }
        Fn(IntegerValue(FRows.RowIds[Row]));
    }
};

// ---- Sorting ----

// An order-preserving 64-bit prefix of a row's key value: the whole value for numbers, the
// first eight bytes for text (equal prefixes leave the decision to the full comparison).
uint64_t SortPrefix(const TKeyRows& Rows, int Column, uint32_t Row) {
    constexpr uint64_t Sign = uint64_t{1} << 63;
    if (Column == RowIdColumn) return static_cast<uint64_t>(Rows.RowIds[Row]) ^ Sign;
    const TKeyColumn& c = Rows.Columns[static_cast<size_t>(Column)];
    switch (c.Kind) {
    case TKeyColumn::TKind::Integer:
        return static_cast<uint64_t>(c.Integers[Row]) ^ Sign;
    case TKeyColumn::TKind::Real: {
        const double v = c.Reals[Row] == 0 ? 0.0 : c.Reals[Row]; // -0 equals 0
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return bits & Sign ? ~bits : bits | Sign;
    }
    case TKeyColumn::TKind::Text: {
        const std::string_view t = c.TextAt(Row);
        uint64_t p = 0;
        for (size_t i = 0; i < 8; ++i)
            p = p << 8 | (i < t.size() ? static_cast<uint8_t>(t[i]) : 0);
        return p;
    }
    }
    return 0;
}

// A row in an index's sort: the prefix of its first key value, and the size of its entry (which the
// layout needs in key order). Sixteen bytes a row, sorted in place: the sort of a whole catalogue
// needs no second buffer, and the entries are encoded straight into their pages.
struct TSortItem {
    uint64_t Prefix;
    uint32_t Row;
    uint16_t Size; // of the entry's payload: at most an index page's local payload, below 2^15
};

// Kept from one index to the next: fresh memory costs a page fault per 4 KiB.
using TSortItems = std::vector<TSortItem>;

// Byte D (0 first) of the item's sort key: the prefix, then the row number (rowid order).
inline uint32_t SortDigit(const TSortItem& X, int D) {
    return D < 8 ? static_cast<uint32_t>(X.Prefix >> (56 - 8 * D)) & 0xFF
                 : static_cast<uint32_t>(X.Row >> (24 - 8 * (D - 8))) & 0xFF;
}

inline bool PrefixRowLess(const TSortItem& X, const TSortItem& Y) {
    return X.Prefix != Y.Prefix ? X.Prefix < Y.Prefix : X.Row < Y.Row;
}

// Orders items by (prefix, row), in place: a most-significant-digit radix sort, bytes from D on.
void RadixSort(TSortItem* A, size_t N, int D) {
    while (true) {
        if (N <= 48) {
            std::sort(A, A + N, PrefixRowLess);
            return;
        }
        if (D == 12) return;
        size_t count[256] = {};
        for (size_t i = 0; i < N; ++i)
            ++count[SortDigit(A[i], D)];
        if (std::any_of(std::begin(count), std::end(count), [&](size_t k) { return k == N; })) {
            ++D; // one digit for all
            continue;
        }
        size_t head[256], tail[256];
        for (size_t b = 0, at = 0; b < 256; ++b) {
            head[b] = at;
            tail[b] = at += count[b];
        }
        for (uint32_t b = 0; b < 256; ++b)
            while (head[b] < tail[b]) {
                TSortItem x = A[head[b]];
                for (uint32_t d; (d = SortDigit(x, D)) != b;)
                    std::swap(x, A[head[d]++]);
                A[head[b]++] = x;
            }
        for (size_t b = 0, at = 0; b < 256; at += count[b++])
            if (count[b] > 1) RadixSort(A + at, count[b], D + 1);
        return;
    }
}

// The rows in index order: sorted by the prefix of the first key value and the rowid order (the
// last key); then each run of equal first prefixes is put in order by the second value and,
// where prefixes of text can hide a difference, the full comparison.
void SortRows(const TKeyRows& Rows, const TIndexKey& Key, TEntryCodec& Codec, TSortItems& Items) {
    const uint32_t n = static_cast<uint32_t>(Rows.RowIds.size());
    // Columns after the rowid never decide: it is unique.
    size_t columns = 0;
    while (columns < Key.size() && Key[columns] != RowIdColumn)
        ++columns;
    const auto isText = [&](size_t c) {
        return Rows.Columns[static_cast<size_t>(Key[c])].Kind == TKeyColumn::TKind::Text;
    };
    const bool firstDecides =
        columns == 0 || (columns == 1 && !isText(0)); // the first prefix is the whole key
    const bool prefixesDecide = columns <= 2 && (columns == 0 || !isText(0)) && (columns < 2 || !isText(1));
    Items.resize(n);
    for (uint32_t r = 0; r < n; ++r) // in row order: memory read in sequence
        Items[r] = {columns > 0 ? SortPrefix(Rows, Key[0], r) : 0, r,
                    static_cast<uint16_t>(Codec.PayloadSize(r))};
    if (columns > 0) RadixSort(Items.data(), n, 0);
    if (firstDecides) return;
    const auto second = [&](uint32_t Row) { return columns > 1 ? SortPrefix(Rows, Key[1], Row) : 0; };
    const auto less = [&](const TSortItem& X, const TSortItem& Y) {
        if (!isText(0)) {
            const uint64_t x = second(X.Row), y = second(Y.Row);
            if (x != y) return x < y;
            if (prefixesDecide) return X.Row < Y.Row;
        }
        return Codec.Less(X.Row, Y.Row);
    };
    for (uint32_t i = 0, j; i < n; i = j) {
        for (j = i + 1; j < n && Items[j].Prefix == Items[i].Prefix;)
            ++j;
        if (j - i > 1 && !std::is_sorted(Items.begin() + i, Items.begin() + j, less))
            std::sort(Items.begin() + i, Items.begin() + j, less);
    }
}

// ---- Laying out a tree bottom-up ----
//
// A level is a run of units in key order: index entries for an index's leaves; above them, cells (a
// child, and the divider after it: an index entry, or the child's largest rowid in a table). Pages
// take units while they fit; the unit that does not fit goes up to the next level, its child
// becoming the page's right child. Every page keeps one unit at least: when the last unit of a
// level would go up with nothing after it, the page before gives up its last unit instead.
struct TLevel {
    std::vector<uint32_t> Starts,
        Ends; // page k holds units [Starts[k], Ends[k]); unit Ends[k] goes up, but for the last page
    std::vector<uint32_t> Entries; // the entry of each unit; empty for the leaf level (every entry in order)
};

// Size(u) is the bytes of unit u's cell, Capacity the page's bytes after its header.
template <class FSize>
bool Pack(uint32_t Units, uint32_t Capacity, FSize&& Size, TLevel& Level, std::vector<uint32_t>& Up) {
    if (Units == 0) { // an empty tree: its root is an empty leaf
        Level.Starts = {0};
        Level.Ends = {0};
        return true;
    }
    uint32_t i = 0;
    while (i < Units) {
        const uint32_t start = i;
        uint32_t used = 0;
        while (i < Units && used + Size(i) + Format::CellPointer <= Capacity)
            used += Size(i++) + Format::CellPointer;
        if (i == start) return false;
        Level.Starts.push_back(start);
        Level.Ends.push_back(i);
        if (i < Units) Up.push_back(i++);
    }
    if (Up.size() == Level.Starts.size()) {
        const uint32_t last = Up.back();
        if (Level.Ends.back() - Level.Starts.back() < 2) return false;
        Up.back() = --Level.Ends.back();
        Level.Starts.push_back(last);
        Level.Ends.push_back(Units);
    }
    return true;
}

struct TTreeLayout {
    std::vector<TLevel> Levels;
    uint32_t Pages = 0;
};

TTreeLayout Layout(const TSortItems& Entries, uint32_t PageSize) {
    TTreeLayout t;
    std::vector<uint32_t> up;
    TLevel leaves;
    const auto leafSize = [&](uint32_t u) {
        const uint32_t p = Entries[u].Size;
        return static_cast<uint32_t>(VarintSize(p)) + p;
    };
    Pack(static_cast<uint32_t>(Entries.size()), PageSize - Format::LeafHeader, leafSize, leaves, up);
    t.Pages = static_cast<uint32_t>(leaves.Starts.size());
    t.Levels.push_back(std::move(leaves));
    for (bool first = true; t.Levels.back().Starts.size() > 1; first = false) {
        TLevel level;
        for (uint32_t u : up)
            level.Entries.push_back(first ? u : t.Levels.back().Entries[u]);
        up.clear();
        const auto cellSize = [&](uint32_t u) {
            const uint32_t p = Entries[level.Entries[u]].Size;
            return Format::ChildPointer + static_cast<uint32_t>(VarintSize(p)) + p;
        };
        Pack(static_cast<uint32_t>(level.Entries.size()), PageSize - Format::InteriorHeader, cellSize, level,
             up);
        t.Pages += static_cast<uint32_t>(level.Starts.size());
        t.Levels.push_back(std::move(level));
    }
    return t;
}

// A B-tree page being filled: cells from the page's end down, their pointers after the header.
class TPageBuilder {
  public:
    TPageBuilder(uint8_t* Page, uint32_t PageSize, uint8_t Type)
        : FPage(Page), FContent(PageSize),
          FHeader(Type == Format::IndexLeaf || Type == Format::TableLeaf ? Format::LeafHeader
                                                                         : Format::InteriorHeader) {
        std::memset(Page, 0, PageSize);
        Page[0] = Type;
    }
    // Whether a cell of Size bytes still fits.
    bool Fits(uint32_t Size) const { return FHeader + Format::CellPointer * (FCells + 1) + Size <= FContent; }
    // Room for the next cell, in key order.
    uint8_t* AddCell(uint32_t Size) {
        FContent -= Size;
        PutBigEndian(FPage + FHeader + Format::CellPointer * FCells++, FContent, 2);
        return FPage + FContent;
    }
    uint32_t Cells() const { return FCells; }
    void Finish(uint32_t RightChild = 0) {
        PutBigEndian(FPage + Format::CellCountAt, FCells, 2);
        PutBigEndian(FPage + Format::ContentStartAt, FContent == 65536 ? 0 : FContent, 2);
        if (FHeader == Format::InteriorHeader) PutBigEndian(FPage + Format::RightChildAt, RightChild, 4);
    }

  private:
    uint8_t* FPage;
    uint32_t FContent, FHeader, FCells = 0;
};

// ---- Writing ----

uint32_t LockBytePage(uint32_t PageSize) {
    return Format::LockByteOffset / PageSize + 1;
}

// How many page numbers Pages pages take from First on: one more where they pass the lock-byte page.
uint32_t PagesSpanned(uint32_t First, uint32_t Lock, uint32_t Pages) {
    return Pages + (First <= Lock && Lock < First + Pages);
}

// Pages written in the order of their numbers from First on, the lock-byte page left empty.
class TPageWriter {
  public:
    TPageWriter(int Fd, uint32_t PageSize, uint32_t First, uint32_t Lock, const fs::path& File)
        : FFd(Fd), FPageSize(PageSize), FNext(First), FLock(Lock), FFile(File) {
        FBuffer.reserve(size_t{PageSize} * (BatchPages + 1));
    }
    uint8_t* NewPage(uint32_t* Number) {
        if (Next() == FLock) FBuffer.resize(FBuffer.size() + FPageSize); // left empty
        if (Number) *Number = Next();
        FBuffer.resize(FBuffer.size() + FPageSize);
        return FBuffer.data() + FBuffer.size() - FPageSize;
    }
    // The number the next page would get; the one after the last page, once flushed.
    uint32_t Next() const { return FNext + static_cast<uint32_t>(FBuffer.size() / FPageSize); }
    void Done(const std::atomic<bool>& Interrupted) {
        if (FBuffer.size() >= size_t{FPageSize} * BatchPages) Flush(Interrupted);
    }
    void Flush(const std::atomic<bool>& Interrupted) {
        if (Interrupted.load()) throw ETableError("interrupted");
        const off_t at = static_cast<off_t>(FNext - 1) * FPageSize;
        for (size_t done = 0; done < FBuffer.size();) {
            const ssize_t n =
                ::pwrite(FFd, FBuffer.data() + done, FBuffer.size() - done, at + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw ETableError("'" + FFile.string() +
                                  "' cannot be written: " + std::strerror(n < 0 ? errno : ENOSPC));
            done += static_cast<size_t>(n);
        }
        FNext += static_cast<uint32_t>(FBuffer.size() / FPageSize);
        FBuffer.clear();
    }

  private:
    static constexpr size_t BatchPages = 64;
    int FFd;
    uint32_t FPageSize, FNext, FLock;
    const fs::path& FFile;
    std::vector<uint8_t> FBuffer;
};

// Writes the tree's pages, level by level, and returns the root's (the last one).
uint32_t WriteTree(const TSortItems& Entries, TEntryCodec& Codec, const TTreeLayout& T, uint32_t PageSize,
                   TPageWriter& Out, const std::atomic<bool>& Interrupted) {
    std::vector<uint32_t> below, numbers; // page numbers of the level below and of this one
    for (size_t h = 0; h < T.Levels.size(); ++h) {
        const TLevel& level = T.Levels[h];
        const bool leaf = h == 0;
        below.swap(numbers);
        numbers.clear();
        for (size_t k = 0; k < level.Starts.size(); ++k) {
            TPageBuilder page(Out.NewPage(&numbers.emplace_back()), PageSize,
                              leaf ? Format::IndexLeaf : Format::IndexInterior);
            for (uint32_t u = level.Starts[k]; u < level.Ends[k]; ++u) {
                const uint32_t entry = leaf ? u : level.Entries[u];
                const uint32_t payload = Entries[entry].Size;
                uint8_t* cell = page.AddCell((leaf ? 0 : Format::ChildPointer) +
                                             static_cast<uint32_t>(VarintSize(payload)) + payload);
                if (!leaf) {
                    PutBigEndian(cell, below[u], 4);
                    cell += Format::ChildPointer;
                }
                Codec.Encode(Entries[entry].Row).Write(PutVarint(cell, payload));
            }
            page.Finish(leaf ? 0 : below[level.Ends[k]]);
            Out.Done(Interrupted);
        }
    }
    Out.Flush(Interrupted);
    return numbers.back();
}

struct TFile {
    int Fd = -1;
    ~TFile() {
        if (Fd >= 0) ::close(Fd);
    }
};

void ReadExactly(int Fd, uint8_t* Out, size_t Size, off_t At, const fs::path& File) {
    if (::pread(Fd, Out, Size, At) != static_cast<ssize_t>(Size))
        throw ETableError("'" + File.string() + "' cannot be read: " + std::strerror(errno ? errno : EIO));
}

void WriteExactly(int Fd, const uint8_t* In, size_t Size, off_t At, const fs::path& File) {
    if (::pwrite(Fd, In, Size, At) != static_cast<ssize_t>(Size))
        throw ETableError("'" + File.string() +
                          "' cannot be written: " + std::strerror(errno ? errno : ENOSPC));
}

// The file header, when it is a file these writers handle: a rollback journal (not WAL), no bytes
// reserved per page, no auto-vacuum (whose pointer maps would need our pages), UTF-8, schema format
// 4, and the page count in the header valid and true to the file's size.
struct THeader {
    uint8_t Bytes[Format::HeaderBytes];
    uint32_t PageSize = 0, Pages = 0;
};

bool ReadHeader(int Fd, const fs::path& File, THeader& H) {
    ReadExactly(Fd, H.Bytes, sizeof H.Bytes, 0, File);
    const uint8_t* b = H.Bytes;
    if (std::memcmp(b, "SQLite format 3", 16) != 0) return false;
    const uint32_t size = GetBigEndian(b + Format::PageSizeAt, 2);
    H.PageSize = size == 1 ? 65536 : size;
    H.Pages = GetBigEndian(b + Format::PageCountAt, 4);
    struct stat st {};
    if (::fstat(Fd, &st) != 0)
        throw ETableError("'" + File.string() + "' cannot be read: " + std::strerror(errno));
    return b[Format::WriteVersionAt] == 1 && b[Format::ReadVersionAt] == 1 && b[Format::ReservedAt] == 0 &&
           GetBigEndian(b + Format::AutoVacuumRootAt, 4) == 0 &&
           GetBigEndian(b + Format::TextEncodingAt, 4) == 1 &&
           GetBigEndian(b + Format::SchemaFormatAt, 4) == Format::SchemaFormat &&
           GetBigEndian(b + Format::ChangeCounterAt, 4) == GetBigEndian(b + Format::VersionValidForAt, 4) &&
           H.PageSize >= 512 && static_cast<uint64_t>(st.st_size) == uint64_t{H.Pages} * H.PageSize;
}

// A new page count, with the change counter moved and the library's version recorded as after any
// commit of SQLite's own. The header is read again: SQLite may have changed other fields (the free
// list) since.
void WriteHeader(int Fd, const fs::path& File, THeader& H, uint32_t Pages) {
    ReadExactly(Fd, H.Bytes, sizeof H.Bytes, 0, File);
    const uint32_t counter = GetBigEndian(H.Bytes + Format::ChangeCounterAt, 4) + 1;
    PutBigEndian(H.Bytes + Format::ChangeCounterAt, counter, 4);
    PutBigEndian(H.Bytes + Format::PageCountAt, Pages, 4);
    PutBigEndian(H.Bytes + Format::VersionValidForAt, counter, 4);
    PutBigEndian(H.Bytes + Format::SqliteVersionAt, static_cast<uint32_t>(sqlite3_libversion_number()), 4);
    WriteExactly(Fd, H.Bytes, sizeof H.Bytes, 0, File);
    H.Pages = Pages;
}

} // namespace

std::optional<std::vector<uint32_t>> AppendIndexTrees(const fs::path& File, const TKeyRows& Rows,
                                                      const std::vector<TIndexKey>& Keys,
                                                      const std::atomic<bool>& Interrupted, int Threads) {
    TFile f;
    f.Fd = ::open(File.c_str(), O_RDWR | O_CLOEXEC);
    if (f.Fd < 0) throw ETableError("'" + File.string() + "' cannot be opened: " + std::strerror(errno));
    THeader h;
    if (!ReadHeader(f.Fd, File, h)) return std::nullopt;
    const uint32_t pageSize = h.PageSize, pages = h.Pages;

    // Entries must fit in their cells.
    const uint32_t maxLocal = Format::MaxLocalIndex(pageSize);
    const uint32_t rows = static_cast<uint32_t>(Rows.RowIds.size());
    for (const TIndexKey& key : Keys) {
        const TEntryCodec codec(Rows, key);
        for (uint32_t r = 0; r < rows; ++r)
            if (codec.PayloadSize(r) > maxLocal) return std::nullopt;
    }
    if (uint64_t{pages} + uint64_t{rows} * Keys.size() > 0xFFFFFFF0u) return std::nullopt;

    std::vector<uint32_t> roots(Keys.size());
    std::atomic<size_t> nextKey{0};
    uint32_t nextPage = pages + 1;
    std::mutex pagesMutex;
    std::exception_ptr failure;
    std::mutex failureMutex;
    std::atomic<bool> stop{false};
    auto work = [&] {
        try {
            TSortItems items;
            for (size_t k; (k = nextKey++) < Keys.size();) {
                if (Interrupted.load() || stop.load()) throw ETableError("interrupted");
                TEntryCodec codec(Rows, Keys[k]);
                SortRows(Rows, Keys[k], codec, items);
                const TTreeLayout layout = Layout(items, pageSize);
                const uint32_t lock = LockBytePage(pageSize);
                uint32_t first;
                {
                    std::lock_guard<std::mutex> guard(pagesMutex);
                    first = nextPage;
                    nextPage += PagesSpanned(first, lock, layout.Pages);
                }
                TPageWriter out(f.Fd, pageSize, first, lock, File);
                roots[k] = WriteTree(items, codec, layout, pageSize, out, Interrupted);
            }
        } catch (...) {
            stop = true;
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min<int>(Threads, static_cast<int>(Keys.size())); ++t)
        helpers.emplace_back(work);
    work();
    for (auto& t : helpers)
        t.join();
    if (failure) std::rethrow_exception(failure);

    WriteHeader(f.Fd, File, h, nextPage - 1);
    return roots;
}

// ---- A table's rows ----

void EncodeRecord(const std::vector<TFieldValue>& Values, int RowIdField, std::vector<uint8_t>& Out) {
    thread_local TRecordEncoder record;
    record.Clear();
    for (size_t i = 0; i < Values.size(); ++i) {
        const TFieldValue& v = Values[i];
        if (static_cast<int>(i) == RowIdField)
            record.Add({}); // NULL: the rowid is the value
        else if (const auto* n = std::get_if<int64_t>(&v))
            record.Add(IntegerValue(*n));
        else if (const auto* d = std::get_if<double>(&v))
            record.Add(RealValue(*d));
        else if (const auto* t = std::get_if<std::string>(&v))
            record.Add(TextValue(*t));
        else
            record.Add({});
    }
    Out.resize(record.Size());
    record.Write(Out.data());
}

namespace {

// SQLite's varint in full: rowids may be negative, which take nine bytes.
int RowIdSize(int64_t V) {
    return static_cast<uint64_t>(V) > 0x00FFFFFFFFFFFFFFull ? 9 : VarintSize(static_cast<uint64_t>(V));
}

uint8_t* PutRowId(uint8_t* P, int64_t V) {
    const uint64_t u = static_cast<uint64_t>(V);
    if (u <= 0x00FFFFFFFFFFFFFFull) return PutVarint(P, u);
    P[8] = static_cast<uint8_t>(u);
    uint64_t rest = u >> 8;
    for (int i = 7; i >= 0; --i) {
        P[i] = static_cast<uint8_t>((rest & 0x7F) | 0x80);
        rest >>= 7;
    }
    return P + 9;
}

} // namespace

struct TTableTreeWriter::TImpl {
    fs::path File;
    int Fd = -1;
    THeader Header;
    uint32_t Root = 0;
    const std::atomic<bool>* Interrupted = nullptr;
    std::unique_ptr<TPageWriter> Out;
    // The leaf being filled; written (or, when it is the only one, made the root) once full.
    std::vector<uint8_t> Leaf;
    std::optional<TPageBuilder> Page;
    int64_t LastRowId = 0;
    bool Any = false;
    std::vector<std::pair<uint32_t, int64_t>> Children; // written leaves: page and largest rowid

    ~TImpl() {
        if (Fd >= 0) ::close(Fd);
    }
    void StartLeaf() { Page.emplace(Leaf.data(), Header.PageSize, Format::TableLeaf); }
    void WriteLeaf() {
        Page->Finish();
        uint32_t number;
        std::memcpy(Out->NewPage(&number), Leaf.data(), Leaf.size());
        Out->Done(*Interrupted);
        Children.emplace_back(number, LastRowId);
        StartLeaf();
    }
};

TTableTreeWriter::TTableTreeWriter() : FImpl(std::make_unique<TImpl>()) {}
TTableTreeWriter::~TTableTreeWriter() = default;

std::unique_ptr<TTableTreeWriter> TTableTreeWriter::Open(const fs::path& File, uint32_t RootPage,
                                                         const std::atomic<bool>& Interrupted) {
    std::unique_ptr<TTableTreeWriter> w(new TTableTreeWriter);
    TImpl& m = *w->FImpl;
    m.File = File;
    m.Interrupted = &Interrupted;
    m.Fd = ::open(File.c_str(), O_RDWR | O_CLOEXEC);
    if (m.Fd < 0) throw ETableError("'" + File.string() + "' cannot be opened: " + std::strerror(errno));
    if (!ReadHeader(m.Fd, File, m.Header) || RootPage < 2 || RootPage > m.Header.Pages) return nullptr;
    // The table must be empty: its root an empty leaf.
    uint8_t root[Format::LeafHeader];
    ReadExactly(m.Fd, root, sizeof root, static_cast<off_t>(RootPage - 1) * m.Header.PageSize, File);
    if (root[0] != Format::TableLeaf || GetBigEndian(root + Format::CellCountAt, 2) != 0) return nullptr;
    m.Root = RootPage;
    m.Out = std::make_unique<TPageWriter>(m.Fd, m.Header.PageSize, m.Header.Pages + 1,
                                          LockBytePage(m.Header.PageSize), m.File);
    m.Leaf.resize(m.Header.PageSize);
    m.StartLeaf();
    return w;
}

uint32_t TTableTreeWriter::MaxRecord() const {
    return Format::MaxLocalTableLeaf(FImpl->Header.PageSize);
}

void TTableTreeWriter::Add(int64_t RowId, const std::vector<uint8_t>& Record) {
    TImpl& m = *FImpl;
    if (m.Any && RowId <= m.LastRowId) throw ETableError("'" + m.File.string() + "': rows out of order.");
    const uint32_t size = static_cast<uint32_t>(Record.size());
    if (size > MaxRecord()) throw ETableError("'" + m.File.string() + "': a row too large for a page.");
    const uint32_t cell = static_cast<uint32_t>(VarintSize(size) + RowIdSize(RowId)) + size;
    if (!m.Page->Fits(cell)) m.WriteLeaf();
    std::memcpy(PutRowId(PutVarint(m.Page->AddCell(cell), size), RowId), Record.data(), size);
    m.LastRowId = RowId;
    m.Any = true;
}

void TTableTreeWriter::Finish() {
    TImpl& m = *FImpl;
    const uint32_t pageSize = m.Header.PageSize;
    const auto writeRoot = [&](const uint8_t* Page) {
        WriteExactly(m.Fd, Page, pageSize, static_cast<off_t>(m.Root - 1) * pageSize, m.File);
    };
    if (m.Children.empty()) { // one leaf holds every row: it is the root
        m.Page->Finish();
        writeRoot(m.Leaf.data());
    } else {
        m.WriteLeaf();
        // Interior levels, packed as an index's: a unit is a child but the last one, with its largest
        // rowid; the unit that goes up is a page's right child, its rowid the page's largest.
        std::vector<uint8_t> root(pageSize);
        for (std::vector<std::pair<uint32_t, int64_t>> level = std::move(m.Children);;) {
            TLevel pages;
            std::vector<uint32_t> up;
            const auto cellSize = [&](uint32_t u) {
                return Format::ChildPointer + static_cast<uint32_t>(RowIdSize(level[u].second));
            };
            Pack(static_cast<uint32_t>(level.size() - 1), pageSize - Format::InteriorHeader, cellSize, pages,
                 up);
            std::vector<std::pair<uint32_t, int64_t>> next;
            for (size_t k = 0; k < pages.Starts.size(); ++k) {
                const bool isRoot = pages.Starts.size() == 1;
                uint32_t number = m.Root;
                TPageBuilder page(isRoot ? root.data() : m.Out->NewPage(&number), pageSize,
                                  Format::TableInterior);
                for (uint32_t u = pages.Starts[k]; u < pages.Ends[k]; ++u) {
                    uint8_t* cell = page.AddCell(cellSize(u));
                    PutBigEndian(cell, level[u].first, 4);
                    PutRowId(cell + Format::ChildPointer, level[u].second);
                }
                const auto& right = level[pages.Ends[k]];
                page.Finish(right.first);
                if (isRoot) break;
                m.Out->Done(*m.Interrupted);
                next.emplace_back(number, right.second);
            }
            if (pages.Starts.size() == 1) {
                writeRoot(root.data());
                break;
            }
            level = std::move(next);
        }
    }
    m.Out->Flush(*m.Interrupted);
    WriteHeader(m.Fd, m.File, m.Header, std::max(m.Header.Pages, m.Out->Next() - 1));
}

namespace {

[[noreturn]] void SqlFailure(sqlite3* Db, const fs::path& File) {
    throw ETableError("'" + File.string() + "': " + sqlite3_errmsg(Db));
}

TDb OpenDb(const fs::path& File) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        TDb owned(db);
        throw ETableError("'" + File.string() +
                          "' cannot be opened: " + (db ? sqlite3_errmsg(db) : "out of memory"));
    }
    return TDb(db);
}

TStmt PrepareOn(sqlite3* Db, const std::string& Sql, const fs::path& File) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &s, nullptr) != SQLITE_OK) SqlFailure(Db, File);
    return TStmt(s);
}

void ExecOn(sqlite3* Db, const std::string& Sql, const fs::path& File) {
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) SqlFailure(Db, File);
}

} // namespace

bool AllowSchemaWrites(sqlite3* Db) {
    sqlite3_db_config(Db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    if (sqlite3_exec(Db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* probe = nullptr;
    const bool writable = sqlite3_prepare_v2(Db, "INSERT INTO sqlite_master (type) SELECT NULL WHERE 0", -1,
                                             &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    sqlite3_exec(Db, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
    return writable;
}

namespace {

// The key columns of every row; false when a value is NULL or of another storage class than the
// column's first one (SQLite's comparison across classes is not reproduced here).
bool ReadKeyRows(sqlite3* Db, const fs::path& File, const std::string& Table,
                 const std::vector<std::string>& Columns, const std::atomic<bool>& Interrupted,
                 TKeyRows& Rows) {
    std::string sql = "SELECT rowid";
    for (const auto& c : Columns)
        sql += ", " + SqlName(c);
    TStmt s = PrepareOn(Db, sql + " FROM " + SqlName(Table) + " ORDER BY rowid", File);
    Rows.Columns.clear();
    Rows.Columns.resize(Columns.size());
    Rows.Names = Columns;
    for (auto& c : Rows.Columns)
        c.TextStarts.push_back(0);
    int rc;
    int kinds[64] = {};
    for (size_t row = 0; (rc = sqlite3_step(s.get())) == SQLITE_ROW; ++row) {
        if ((row & 0xFFFF) == 0 && Interrupted.load()) throw ETableError("interrupted");
        Rows.RowIds.push_back(sqlite3_column_int64(s.get(), 0));
        for (size_t i = 0; i < Columns.size(); ++i) {
            TKeyColumn& c = Rows.Columns[i];
            const int col = static_cast<int>(i + 1);
            const int type = sqlite3_column_type(s.get(), col);
            if (row == 0) kinds[i] = type;
            if (type != kinds[i]) return false;
            switch (type) {
            case SQLITE_INTEGER:
                c.Kind = TKeyColumn::TKind::Integer;
                c.Integers.push_back(sqlite3_column_int64(s.get(), col));
                break;
            case SQLITE_FLOAT:
                c.Kind = TKeyColumn::TKind::Real;
                c.Reals.push_back(sqlite3_column_double(s.get(), col));
                break;
            case SQLITE_TEXT: {
                c.Kind = TKeyColumn::TKind::Text;
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), col));
                const auto bytes = static_cast<size_t>(sqlite3_column_bytes(s.get(), col));
                if (c.Text.size() + bytes > 0xFFFFFFFFu) return false;
                c.AddText(std::string_view(t, bytes));
                break;
            }
            default:
                return false;
            }
        }
    }
    if (rc != SQLITE_DONE) SqlFailure(Db, File);
    return Rows.RowIds.size() < 0xFFFFFFFFu;
}

} // namespace

bool WriteIndexes(const fs::path& File, const std::string& Table, const std::vector<TIndexSpec>& Indexes,
                  const std::atomic<bool>& Interrupted, TKeyRows* Known, int Threads) {
    TKeyRows rows;
    std::vector<TIndexKey> keys;
    {
        TDb db = OpenDb(File);
        // An INTEGER PRIMARY KEY field is the rowid itself.
        std::string rowIdField;
        int primaryFields = 0;
        TStmt info = PrepareOn(db.get(), "PRAGMA table_info(" + SqlName(Table) + ")", File);
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            if (sqlite3_column_int(info.get(), 5) == 0) continue;
            ++primaryFields;
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
            if (type && SameText(type, "INTEGER"))
                rowIdField = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
        }
        if (primaryFields != 1) rowIdField.clear();
        std::vector<std::string> columns;
        for (const auto& idx : Indexes) {
            TIndexKey key;
            for (const auto& name : idx.Columns) {
                if (!rowIdField.empty() && SameText(name, rowIdField)) {
                    key.push_back(RowIdColumn);
                    continue;
                }
                auto it = std::find_if(columns.begin(), columns.end(),
                                       [&](const std::string& c) { return SameText(c, name); });
                if (it == columns.end()) it = columns.insert(columns.end(), name);
                key.push_back(static_cast<int>(it - columns.begin()));
            }
            keys.push_back(std::move(key));
        }
        std::vector<size_t> known;
        for (const auto& c : columns) {
            if (!Known) break;
            const auto it = std::find_if(Known->Names.begin(), Known->Names.end(),
                                         [&](const std::string& k) { return SameText(k, c); });
            if (it == Known->Names.end()) break;
            known.push_back(static_cast<size_t>(it - Known->Names.begin()));
        }
        if (Known && known.size() == columns.size()) {
            rows.RowIds = std::move(Known->RowIds);
            for (size_t k : known) {
                rows.Columns.push_back(std::move(Known->Columns[k]));
                rows.Names.push_back(Known->Names[k]);
            }
            *Known = {};
        } else if (columns.size() > 64 || !ReadKeyRows(db.get(), File, Table, columns, Interrupted, rows)) {
            return false;
        }
    }

    // The trees are of no use unless their schema rows may go in: asked before they are written.
    if (!AllowSchemaWrites(OpenDb(File).get())) return false;
    const auto roots = AppendIndexTrees(File, rows, keys, Interrupted, Threads);
    if (!roots) return false;
    rows = {};

    TDb db = OpenDb(File);
    if (!AllowSchemaWrites(db.get()))
        throw ETableError("'" + File.string() + "': the schema became read-only.");
    ExecOn(db.get(), "PRAGMA journal_mode=OFF; PRAGMA writable_schema=ON; BEGIN", File);
    TStmt add = PrepareOn(
        db.get(),
        "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('index', ?1, ?2, ?3, ?4)",
        File);
    for (size_t i = 0; i < Indexes.size(); ++i) {
        sqlite3_bind_text(add.get(), 1, Indexes[i].Name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(add.get(), 2, Table.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(add.get(), 3, (*roots)[i]);
        sqlite3_bind_text(add.get(), 4, Indexes[i].Sql.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(add.get()) != SQLITE_DONE) SqlFailure(db.get(), File);
        sqlite3_reset(add.get());
    }
    add.reset();
    // Schema rows written as rows move no schema cookie: moved here as CREATE INDEX moves it, so
    // that every connection reads the schema anew.
    TStmt cookie = PrepareOn(db.get(), "PRAGMA schema_version", File);
    if (sqlite3_step(cookie.get()) != SQLITE_ROW) SqlFailure(db.get(), File);
    const int64_t version = sqlite3_column_int64(cookie.get(), 0);
    cookie.reset();
    ExecOn(db.get(), "PRAGMA schema_version=" + std::to_string(version + 1), File);
    ExecOn(db.get(), "COMMIT; PRAGMA writable_schema=OFF", File);
    return true;
}
