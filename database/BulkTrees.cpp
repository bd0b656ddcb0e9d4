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

// ---- SQLite's record format ----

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

// Serial type and body size of an integer: the smallest two's-complement width that holds it.
void IntegerSerial(int64_t V, uint32_t& Type, uint32_t& Bytes) {
    if (V >= -128 && V <= 127)
        Type = 1, Bytes = 1;
    else if (V >= -32768 && V <= 32767)
        Type = 2, Bytes = 2;
    else if (V >= -8388608 && V <= 8388607)
        Type = 3, Bytes = 3;
    else if (V >= -2147483648LL && V <= 2147483647LL)
        Type = 4, Bytes = 4;
    else if (V >= -140737488355328LL && V <= 140737488355327LL)
        Type = 5, Bytes = 6;
    else
        Type = 6, Bytes = 8;
}

// The records of one index: its key columns, then the rowid.
class TEntryCodec {
  public:
    TEntryCodec(const TKeyRows& Rows, const TIndexKey& Key) : FRows(Rows) {
        for (int c : Key)
            FColumns.push_back(c == RowIdColumn ? nullptr : &Rows.Columns[static_cast<size_t>(c)]);
    }

    uint32_t PayloadSize(uint32_t Row) const {
        uint32_t header = 0, body = 0;
        ForEachValue(Row, [&](uint32_t type, uint32_t bytes, const void*) {
            header += static_cast<uint32_t>(VarintSize(type));
            body += bytes;
        });
        return HeaderSize(header) + body;
    }

    // Writes PayloadSize(Row) bytes.
    void Write(uint32_t Row, uint8_t* Out) const {
        uint32_t header = 0;
        ForEachValue(Row, [&](uint32_t type, uint32_t, const void*) {
            header += static_cast<uint32_t>(VarintSize(type));
        });
        uint8_t* types = PutVarint(Out, HeaderSize(header));
        uint8_t* body = Out + HeaderSize(header);
        ForEachValue(Row, [&](uint32_t type, uint32_t bytes, const void* value) {
            types = PutVarint(types, type);
            if (type == 7) {
                uint64_t bits;
                std::memcpy(&bits, value, 8);
                PutBigEndian(body, bits, 8);
            } else if (type <= 6) {
                PutBigEndian(body, static_cast<uint64_t>(*static_cast<const int64_t*>(value)),
                             static_cast<int>(bytes));
            } else {
                std::memcpy(body, value, bytes);
            }
            body += bytes;
        });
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

    // The header's size counts its own varint.
    static uint32_t HeaderSize(uint32_t Types) {
        uint32_t n = 1;
        while (VarintSize(Types + n) != static_cast<int>(n))
            ++n;
        return Types + n;
    }

    template <class F> void ForEachValue(uint32_t Row, F&& Fn) const {
        uint32_t type, bytes;
        for (const TKeyColumn* c : FColumns) {
            if (!c) {
                IntegerSerial(FRows.RowIds[Row], type, bytes);
                Fn(type, bytes, &FRows.RowIds[Row]);
                continue;
            }
            switch (c->Kind) {
            case TKeyColumn::TKind::Integer:
                IntegerSerial(c->Integers[Row], type, bytes);
                Fn(type, bytes, &c->Integers[Row]);
                break;
            case TKeyColumn::TKind::Real:
                Fn(7u, 8u, &c->Reals[Row]);
                break;
            case TKeyColumn::TKind::Text: {
                const std::string_view t = c->TextAt(Row);
                Fn(13 + 2 * static_cast<uint32_t>(t.size()), static_cast<uint32_t>(t.size()), t.data());
                break;
            }
            }
        }
        IntegerSerial(FRows.RowIds[Row], type, bytes);
        Fn(type, bytes, &FRows.RowIds[Row]);
    }
};

// The index's records in key order, each encoded once: the tree is then laid out and written from
// consecutive memory instead of gathering every value again from the columns.
struct TSortedEntries {
    std::vector<uint8_t> Bytes;
    std::vector<size_t> Starts; // entry u is Bytes[Starts[u], Starts[u + 1])

    uint32_t Count() const { return static_cast<uint32_t>(Starts.size() - 1); }
    uint32_t Size(uint32_t U) const { return static_cast<uint32_t>(Starts[U + 1] - Starts[U]); }
    const uint8_t* At(uint32_t U) const { return Bytes.data() + Starts[U]; }
};

void EncodeSorted(const TEntryCodec& Codec, const std::vector<uint32_t>& Sorted, TSortedEntries& Out) {
    size_t total = 0;
    for (uint32_t r = 0; r < Sorted.size(); ++r)
        total += Codec.PayloadSize(r); // in row order: memory read in sequence
    if (Out.Bytes.size() < total) Out.Bytes.resize(total);
    Out.Starts.resize(Sorted.size() + 1);
    Out.Starts[0] = 0;
    size_t end = 0;
    for (size_t u = 0; u < Sorted.size(); ++u) {
        const uint32_t size = Codec.PayloadSize(Sorted[u]);
        Codec.Write(Sorted[u], Out.Bytes.data() + end);
        Out.Starts[u + 1] = end += size;
    }
}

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

// The rows in index order: a stable radix sort on the prefix of the first key value, rows starting
// in rowid order (the last key); then each run of equal first prefixes is put in order by the
// prefix of the second value and, where prefixes of text can hide a difference, the full comparison.
struct TSortScratch {
    struct TItem {
        uint64_t Prefix[2];
        uint32_t Row;
    };
    // Kept from one index to the next: fresh memory costs a page fault per 4 KiB.
    std::vector<TItem> A, B;
    std::vector<uint32_t> Sorted;
    TSortedEntries Entries;
};

const std::vector<uint32_t>& SortedRows(const TKeyRows& Rows, const TIndexKey& Key, const TEntryCodec& Codec,
                                        TSortScratch& Scratch) {
    using TItem = TSortScratch::TItem;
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
    std::vector<TItem>& a = Scratch.A;
    std::vector<TItem>& b = Scratch.B;
    a.resize(n);
    b.resize(n);
    for (uint32_t r = 0; r < n; ++r) {
        a[r].Row = r;
        for (size_t c = 0; c < 2; ++c)
            a[r].Prefix[c] = c < columns ? SortPrefix(Rows, Key[c], r) : 0;
    }
    constexpr int Bits = 11, Digits = (64 + Bits - 1) / Bits;
    constexpr uint64_t Mask = (uint64_t{1} << Bits) - 1;
    std::vector<std::array<uint32_t, 1 << Bits>> counts(Digits);
    for (const TItem& x : a)
        for (int d = 0; d < Digits; ++d)
            ++counts[static_cast<size_t>(d)][x.Prefix[0] >> (Bits * d) & Mask];
    for (int d = 0; d < Digits && columns > 0; ++d) {
        auto& count = counts[static_cast<size_t>(d)];
        if (std::any_of(count.begin(), count.end(), [&](uint32_t k) { return k == n; }))
            continue; // one digit for all
        uint32_t at = 0;
        for (auto& k : count)
            at += std::exchange(k, at);
        for (const TItem& x : a)
            b[count[x.Prefix[0] >> (Bits * d) & Mask]++] = x;
        a.swap(b);
    }
    if (!firstDecides) {
        const auto less = [&](const TItem& x, const TItem& y) {
            if (x.Prefix[1] != y.Prefix[1] && !isText(0)) return x.Prefix[1] < y.Prefix[1];
            if (prefixesDecide) return x.Row < y.Row;
            return Codec.Less(x.Row, y.Row);
        };
        for (uint32_t i = 0, j; i < n; i = j) {
            for (j = i + 1; j < n && a[j].Prefix[0] == a[i].Prefix[0];)
                ++j;
            if (j - i > 1 && !std::is_sorted(a.begin() + i, a.begin() + j, less))
                std::sort(a.begin() + i, a.begin() + j, less);
        }
    }
    std::vector<uint32_t>& sorted = Scratch.Sorted;
    sorted.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        sorted[i] = a[i].Row;
    return sorted;
}

// ---- Laying out a tree bottom-up ----
//
// A level is a run of units in key order: entries for the leaves; above them, cells (the child
// before a divider entry, and the entry). Pages take units while they fit; the unit that does not
// fit goes up to the next level, its child becoming the page's right child. Every page keeps one
// unit at least: when the last unit of a level would go up with nothing after it, the page before
// gives up its last unit instead.
struct TLevel {
    std::vector<uint32_t> Starts,
        Ends; // page k holds units [Starts[k], Ends[k]); unit Ends[k] goes up, but for the last page
    std::vector<uint32_t> Entries; // the entry of each unit; empty for the leaf level (every entry in order)
};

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
        while (i < Units && used + Size(i) + 2 <= Capacity)
            used += Size(i++) + 2;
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

constexpr uint8_t IndexLeaf = 0x0A, IndexInterior = 0x02;

TTreeLayout Layout(const TSortedEntries& Entries, uint32_t PageSize) {
    TTreeLayout t;
    std::vector<uint32_t> up;
    TLevel leaves;
    const auto leafSize = [&](uint32_t u) {
        const uint32_t p = Entries.Size(u);
        return static_cast<uint32_t>(VarintSize(p)) + p;
    };
    Pack(Entries.Count(), PageSize - 8, leafSize, leaves, up);
    t.Pages = static_cast<uint32_t>(leaves.Starts.size());
    t.Levels.push_back(std::move(leaves));
    for (bool first = true; t.Levels.back().Starts.size() > 1; first = false) {
        TLevel level;
        for (uint32_t u : up)
            level.Entries.push_back(first ? u : t.Levels.back().Entries[u]);
        up.clear();
        const auto cellSize = [&](uint32_t u) {
            const uint32_t p = Entries.Size(level.Entries[u]);
            return 4 + static_cast<uint32_t>(VarintSize(p)) + p;
        };
        Pack(static_cast<uint32_t>(level.Entries.size()), PageSize - 12, cellSize, level, up);
        t.Pages += static_cast<uint32_t>(level.Starts.size());
        t.Levels.push_back(std::move(level));
    }
    return t;
}

// ---- Writing ----

// SQLite never stores anything in the page holding the byte at 1 GiB, which its file locks use.
uint32_t LockBytePage(uint32_t PageSize) {
    return static_cast<uint32_t>(0x40000000u / PageSize + 1);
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
uint32_t WriteTree(const TSortedEntries& Entries, const TTreeLayout& T, uint32_t PageSize, TPageWriter& Out,
                   const std::atomic<bool>& Interrupted) {
    std::vector<uint32_t> below, numbers; // page numbers of the level below and of this one
    for (size_t h = 0; h < T.Levels.size(); ++h) {
        const TLevel& level = T.Levels[h];
        const bool leaf = h == 0;
        below.swap(numbers);
        numbers.clear();
        for (size_t k = 0; k < level.Starts.size(); ++k) {
            uint8_t* page = Out.NewPage(&numbers.emplace_back());
            std::memset(page, 0, PageSize);
            const uint32_t cells = level.Ends[k] - level.Starts[k];
            const uint32_t header = leaf ? 8 : 12;
            page[0] = leaf ? IndexLeaf : IndexInterior;
            PutBigEndian(page + 3, cells, 2);
            uint32_t content = PageSize;
            for (uint32_t u = level.Starts[k], i = 0; u < level.Ends[k]; ++u, ++i) {
                const uint32_t entry = leaf ? u : level.Entries[u];
                const uint32_t payload = Entries.Size(entry);
                content -= (leaf ? 0 : 4) + static_cast<uint32_t>(VarintSize(payload)) + payload;
                uint8_t* cell = page + content;
                if (!leaf) {
                    PutBigEndian(cell, below[u], 4);
                    cell += 4;
                }
                std::memcpy(PutVarint(cell, payload), Entries.At(entry), payload);
                PutBigEndian(page + header + 2 * i, content, 2);
            }
            PutBigEndian(page + 5, content == 65536 ? 0 : content, 2);
            if (!leaf) PutBigEndian(page + 8, below[level.Ends[k]], 4);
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
// reserved per page, no auto-vacuum (whose pointer maps would need our pages), UTF-8, and the page
// count in the header valid and true to the file's size.
struct THeader {
    uint8_t Bytes[100];
    uint32_t PageSize = 0, Pages = 0;
};

bool ReadHeader(int Fd, const fs::path& File, THeader& H) {
    ReadExactly(Fd, H.Bytes, sizeof H.Bytes, 0, File);
    const uint8_t* b = H.Bytes;
    if (std::memcmp(b, "SQLite format 3", 16) != 0) return false;
    H.PageSize = GetBigEndian(b + 16, 2) == 1 ? 65536 : GetBigEndian(b + 16, 2);
    H.Pages = GetBigEndian(b + 28, 4);
    struct stat st {};
    if (::fstat(Fd, &st) != 0)
        throw ETableError("'" + File.string() + "' cannot be read: " + std::strerror(errno));
    return b[18] == 1 && b[19] == 1 && b[20] == 0 && GetBigEndian(b + 52, 4) == 0 &&
           GetBigEndian(b + 56, 4) == 1 && GetBigEndian(b + 24, 4) == GetBigEndian(b + 92, 4) &&
           H.PageSize >= 512 && static_cast<uint64_t>(st.st_size) == uint64_t{H.Pages} * H.PageSize;
}

// A new page count, with the change counter moved as after any commit. The header is read again:
// SQLite may have changed other fields (the free list) since.
void WriteHeader(int Fd, const fs::path& File, THeader& H, uint32_t Pages) {
    ReadExactly(Fd, H.Bytes, sizeof H.Bytes, 0, File);
    const uint32_t counter = GetBigEndian(H.Bytes + 24, 4) + 1;
    PutBigEndian(H.Bytes + 24, counter, 4);
    PutBigEndian(H.Bytes + 28, Pages, 4);
    PutBigEndian(H.Bytes + 92, counter, 4);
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

    // Entries must fit in their cells: SQLite's largest local payload of an index page.
    const uint32_t maxLocal = (pageSize - 12) * 64 / 255 - 23;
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
            TSortScratch scratch;
            for (size_t k; (k = nextKey++) < Keys.size();) {
                if (Interrupted.load() || stop.load()) throw ETableError("interrupted");
                const TEntryCodec codec(Rows, Keys[k]);
                const std::vector<uint32_t>& sorted = SortedRows(Rows, Keys[k], codec, scratch);
                EncodeSorted(codec, sorted, scratch.Entries);
                const TTreeLayout layout = Layout(scratch.Entries, pageSize);
                const uint32_t lock = LockBytePage(pageSize);
                uint32_t first;
                {
                    std::lock_guard<std::mutex> guard(pagesMutex);
                    first = nextPage;
                    nextPage += PagesSpanned(first, lock, layout.Pages);
                }
                TPageWriter out(f.Fd, pageSize, first, lock, File);
                roots[k] = WriteTree(scratch.Entries, layout, pageSize, out, Interrupted);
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
    uint32_t types = 0, body = 0;
    const auto serial = [&](size_t i, uint32_t& type, uint32_t& bytes) {
        const TFieldValue& v = Values[i];
        type = bytes = 0; // NULL, as the rowid's own field is stored
        if (static_cast<int>(i) == RowIdField) return;
        if (const auto* n = std::get_if<int64_t>(&v))
            IntegerSerial(*n, type, bytes);
        else if (std::holds_alternative<double>(v))
            type = 7, bytes = 8;
        else if (const auto* t = std::get_if<std::string>(&v))
            type = 13 + 2 * static_cast<uint32_t>(t->size()), bytes = static_cast<uint32_t>(t->size());
    };
    uint32_t type, bytes;
    for (size_t i = 0; i < Values.size(); ++i) {
        serial(i, type, bytes);
        types += static_cast<uint32_t>(VarintSize(type));
        body += bytes;
    }
    uint32_t header = 1;
    while (VarintSize(types + header) != static_cast<int>(header))
        ++header;
    header += types;
    Out.resize(header + body);
    uint8_t* t = PutVarint(Out.data(), header);
    uint8_t* b = Out.data() + header;
    for (size_t i = 0; i < Values.size(); ++i) {
        serial(i, type, bytes);
        t = PutVarint(t, type);
        const TFieldValue& v = Values[i];
        if (type == 0) continue;
        if (const auto* n = std::get_if<int64_t>(&v)) {
            PutBigEndian(b, static_cast<uint64_t>(*n), static_cast<int>(bytes));
        } else if (const auto* d = std::get_if<double>(&v)) {
            uint64_t bits;
            std::memcpy(&bits, d, 8);
            PutBigEndian(b, bits, 8);
        } else {
            std::memcpy(b, std::get<std::string>(v).data(), bytes);
        }
        b += bytes;
    }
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

constexpr uint8_t TableLeaf = 0x0D, TableInterior = 0x05;

} // namespace

struct TTableTreeWriter::TImpl {
    fs::path File;
    int Fd = -1;
    THeader Header;
    uint32_t Root = 0;
    const std::atomic<bool>* Interrupted = nullptr;
    std::unique_ptr<TPageWriter> Out;
    // The leaf being filled: its cell pointers and cells are in place, its count and content start
    // go in when it is written.
    std::vector<uint8_t> Leaf;
    uint32_t Cells = 0, Content = 0;
    int64_t LastRowId = 0;
    bool Any = false;
    std::vector<std::pair<uint32_t, int64_t>> Children; // written leaves: page and largest rowid

    ~TImpl() {
        if (Fd >= 0) ::close(Fd);
    }
    void CloseLeaf() {
        Leaf[0] = TableLeaf;
        PutBigEndian(Leaf.data() + 3, Cells, 2);
        PutBigEndian(Leaf.data() + 5, Content == 65536 ? 0 : Content, 2);
    }
    void StartLeaf() {
        std::fill(Leaf.begin(), Leaf.end(), uint8_t{0});
        Cells = 0;
        Content = Header.PageSize;
    }
    void WriteLeaf() {
        CloseLeaf();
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
    uint8_t root[8];
    ReadExactly(m.Fd, root, sizeof root, static_cast<off_t>(RootPage - 1) * m.Header.PageSize, File);
    if (root[0] != TableLeaf || GetBigEndian(root + 3, 2) != 0) return nullptr;
    m.Root = RootPage;
    m.Out = std::make_unique<TPageWriter>(m.Fd, m.Header.PageSize, m.Header.Pages + 1,
                                          LockBytePage(m.Header.PageSize), m.File);
    m.Leaf.resize(m.Header.PageSize);
    m.StartLeaf();
    return w;
}

uint32_t TTableTreeWriter::MaxRecord() const {
    return FImpl->Header.PageSize - 35;
}

void TTableTreeWriter::Add(int64_t RowId, const std::vector<uint8_t>& Record) {
    TImpl& m = *FImpl;
    if (m.Any && RowId <= m.LastRowId) throw ETableError("'" + m.File.string() + "': rows out of order.");
    const uint32_t size = static_cast<uint32_t>(Record.size());
    if (size > MaxRecord()) throw ETableError("'" + m.File.string() + "': a row too large for a page.");
    const uint32_t cell = static_cast<uint32_t>(VarintSize(size) + RowIdSize(RowId)) + size;
    if (8 + 2 * (m.Cells + 1) + (m.Header.PageSize - m.Content) + cell > m.Header.PageSize) m.WriteLeaf();
    m.Content -= cell;
    std::memcpy(PutRowId(PutVarint(m.Leaf.data() + m.Content, size), RowId), Record.data(), size);
    PutBigEndian(m.Leaf.data() + 8 + 2 * m.Cells, m.Content, 2);
    ++m.Cells;
    m.LastRowId = RowId;
    m.Any = true;
}

void TTableTreeWriter::Finish() {
    TImpl& m = *FImpl;
    const uint32_t pageSize = m.Header.PageSize;
    std::vector<uint8_t> page(pageSize);
    const auto writeRoot = [&](const uint8_t* Page) {
        WriteExactly(m.Fd, Page, pageSize, static_cast<off_t>(m.Root - 1) * pageSize, m.File);
    };
    if (m.Children.empty()) { // one leaf holds every row: it is the root
        m.CloseLeaf();
        writeRoot(m.Leaf.data());
    } else {
        m.WriteLeaf();
        // Interior levels: a page holds children [i, j), a cell (child, its largest rowid) for each
        // but the last, which is the right child; every page keeps two children at least.
        for (std::vector<std::pair<uint32_t, int64_t>> level = std::move(m.Children);;) {
            std::vector<std::pair<size_t, size_t>> pages;
            for (size_t i = 0, j; i < level.size(); i = j) {
                uint32_t used = 12;
                for (j = i + 1; j < level.size(); ++j) {
                    const uint32_t cell = 4 + static_cast<uint32_t>(RowIdSize(level[j - 1].second)) + 2;
                    if (used + cell > pageSize) break;
                    used += cell;
                }
                if (j == i + 1 && !pages.empty()) { // a lone last child: the page before gives up one
                    --pages.back().second;
                    i = pages.back().second;
                }
                pages.emplace_back(i, j);
            }
            std::vector<std::pair<uint32_t, int64_t>> up;
            for (const auto& [first, end] : pages) {
                std::fill(page.begin(), page.end(), uint8_t{0});
                page[0] = TableInterior;
                uint32_t content = pageSize, cells = 0;
                for (size_t c = first; c + 1 < end; ++c, ++cells) {
                    content -= 4 + static_cast<uint32_t>(RowIdSize(level[c].second));
                    PutBigEndian(page.data() + content, level[c].first, 4);
                    PutRowId(page.data() + content + 4, level[c].second);
                    PutBigEndian(page.data() + 12 + 2 * cells, content, 2);
                }
                PutBigEndian(page.data() + 3, cells, 2);
                PutBigEndian(page.data() + 5, content == 65536 ? 0 : content, 2);
                PutBigEndian(page.data() + 8, level[end - 1].first, 4);
                if (pages.size() == 1) {
                    writeRoot(page.data());
                    break;
                }
                uint32_t number;
                std::memcpy(m.Out->NewPage(&number), page.data(), pageSize);
                m.Out->Done(*m.Interrupted);
                up.emplace_back(number, level[end - 1].second);
            }
            if (pages.size() == 1) break;
            level = std::move(up);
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

// The key columns of every row; false when a value is NULL or of another storage class than the
// column's first one (SQLite's comparison across classes is not reproduced here).
bool ReadKeyRows(sqlite3* Db, const fs::path& File, const std::string& Table,
                 const std::vector<std::string>& Columns, const std::atomic<bool>& Interrupted,
                 TKeyRows& Rows) {
    std::string sql = "SELECT rowid";
    for (const auto& c : Columns)
        sql += ", " + SqlName(c);
    TStmt s = PrepareOn(Db, sql + " FROM " + SqlName(Table) + " ORDER BY rowid", File);
    Rows.Columns.assign(Columns.size(), {});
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
                c.Text.append(t, static_cast<size_t>(sqlite3_column_bytes(s.get(), col)));
                if (c.Text.size() > 0xFFFFFFFFu) return false;
                c.TextStarts.push_back(static_cast<uint32_t>(c.Text.size()));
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

    const auto roots = AppendIndexTrees(File, rows, keys, Interrupted, Threads);
    if (!roots) return false;
    rows = {};

    TDb db = OpenDb(File);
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
    ExecOn(db.get(), "COMMIT; PRAGMA writable_schema=OFF", File);
    return true;
}
