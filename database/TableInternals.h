#pragma once
// Shared by the sources of the table store (TableStore.cpp, TableLocks.cpp, TableFiles.cpp,
// TableCursor.cpp, TableAppend.cpp) and by nothing else.

#include "BulkTrees.h"
#include "SqliteHandles.h"
#include "TableStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace store {

namespace fs = std::filesystem;

// Marks a SQLite file as a table of this store ("Solv" in the header's application id).
constexpr int32_t ApplicationId = 0x536F6C76;
constexpr const char* DataTable = "records";
// Present only while a bulk append has its secondary indexes dropped.
constexpr const char* PendingTable = "solvista_pending_indexes";
constexpr int64_t BulkBatchRows = 100000;
constexpr const char* CachePragma = "PRAGMA cache_size=-65536"; // KiB
// Reading (walks out of table order) and index building after a bulk append go through a memory map
// rather than copying page by page; the index build also uses SQLite's sorter threads and the
// memory of one sorted run.
constexpr const char* MapPragma = "PRAGMA mmap_size=4294967296";
constexpr int SorterThreads = 2;
constexpr int SorterCacheKiB = -65536;

// Cuts text to Size characters without splitting a UTF-8 sequence.
void CutText(std::string& S, int32_t Size);

void Exec(sqlite3* Db, const std::string& Sql, const std::string& Table);
TStmt Prepare(sqlite3* Db, const std::string& Sql, const std::string& Table);
// Static text must stay unchanged until the statement has been stepped.
void Bind(sqlite3_stmt* S, int Param, const TFieldValue& V, bool StaticText = false);

// ---- Advisory locks between processes (TableLocks.cpp) ----
//
// One descriptor per table file and process, holding a flock() lock. Closing a descriptor would drop
// the POSIX locks that SQLite keeps on the same file, so a file that this process has open keeps its
// one descriptor until the last table object on it is closed, and conflicts inside the process are
// decided here without touching the file.

class TFileLock {
  public:
    TFileLock() = default;
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    ~TFileLock() { Release(); }

    void Acquire(const fs::path& Path, bool Exclusive, const std::string& Table);
    // Makes the file Path, which must not exist, and holds it exclusively from its first instant on.
    // False when another process took it for a dead writer's file and removed it before the lock.
    bool Create(const fs::path& Path, const std::string& Table);
    void Release();

  private:
    std::pair<dev_t, ino_t> FKey{};
    bool FHeld = false;
    bool FExclusive = false;

    void Hold(std::pair<dev_t, ino_t> Key, bool Exclusive);
};

bool InLockRegistry(const fs::path& Path);
// Removes the temporary tables in Dir that no writer holds any more: their writer was killed or the
// power failed. A live writer, in this process or another, holds its file's lock to the end.
void RemoveDeadTemporaries(const fs::path& Dir);

// ---- The files of a location (TableFiles.cpp) ----

void RemoveSideFiles(const fs::path& Path);
void RemoveTableFile(const fs::path& Path);
// Makes an empty temporary table ".NAME.db.new<pid>-<n>" beside Path (NAME.db), hidden and never
// listed, held by Lock: the lock, not the process number, marks it as live.
fs::path CreateTemporaryTable(const fs::path& Path, TFileLock& Lock, const std::string& Table);
// Writes the store's header, the table and its indexes into the new, empty file.
// Durable: synchronised to the disk now; else by the caller before the file is renamed into place.
void WriteTableFile(const fs::path& File, const std::string& TableSql, const std::vector<TIndexDef>& Indexes,
                    const std::string& Table, bool Durable = true);
std::string IndexSql(const TIndexDef& Index);
// The statement that creates a table of these fields; checks the index definitions against them.
std::string TableSql(const std::vector<TFieldDef>& Fields, const std::vector<TIndexDef>& Indexes,
                     const std::string& Table);
TFieldDef FieldFromSchema(std::string Name, const std::string& Declared);

} // namespace store

// ---- The table object ----

struct TTable::TImpl {
    sqlite3* Db = nullptr;
    store::TFileLock Lock;
    std::vector<TFieldDef> Fields;
    std::vector<TIndexDef> Secondary; // in creation order
    int PrimaryField = -1;            // the INTEGER PRIMARY KEY field, if any

    // Current record: rowid and field values; the append buffer while appending.
    int64_t RowId = 0;
    std::vector<TFieldValue> Current, Buffer;

    // Active index: its key fields and the statements that walk it.
    std::vector<int> KeyFields;
    std::vector<int> Prefix; // key fields before the primary key
    std::string RowIdName;   // the primary key as the statements name it
    std::string IndexedBy;   // empty for the primary index
    TStmt StFirst, StLast, StNextSame, StNextGreater, StPriorSame, StPriorLess, StById, StInsert, StCount;
    TStmt StNextEdge, StPriorEdge;
    // Records known to be the first (last) of their run of equal prefixes in the active index: from
    // them one seek past the current key finds the next (prior) record at once.
    int64_t FirstOfRun = 0, LastOfRun = 0;
    bool FirstOfRunKnown = false, LastOfRunKnown = false;
    TStmt StCountLess, StCountSame, StAtOffset[2];
    TStmt StRowsSame[2], StRowsGreater[2]; // by direction: 0 forward, 1 backward
    std::vector<TStmt> StNearest;          // by number of key values
    int64_t BulkRows = 0;
    std::string IndexBeforeBulk;
    // A replacement's bulk append keeps the key fields of its indexes as posted, so they need not
    // be read back for writing the index trees; gone when a value is not of its field's type.
    std::unique_ptr<TKeyRows> BulkKeys;
    std::vector<int> BulkKeyFields;
    void StartKeys();
    void CollectKeys();
    // An ordered bulk append into a replacement writes the table's pages itself (see BulkTrees.h);
    // the connection stays idle until the end, and the indexes to build are kept here.
    std::unique_ptr<TTableTreeWriter> Rows;
    std::vector<uint8_t> Record;
    std::vector<TIndexSpec> DirectIndexes;
    void PostDirect();
    std::function<bool()> Progress;
    int ProgressSteps = 0;
    int LockWaitMs = 5000;
    std::atomic<bool> Interrupted{false}; // set by Interrupt (any thread)

    // SQLite keeps one progress handler per connection: it serves both Interrupt and the caller's
    // progress function (false from it stops the statement).
    static int OnProgress(void* Self) {
        const auto* m = static_cast<const TImpl*>(Self);
        if (m->Interrupted.load()) return 1;
        return m->Progress && !m->Progress() ? 1 : 0;
    }
    void InstallProgress() {
        if (Db) sqlite3_progress_handler(Db, Progress ? ProgressSteps : 10000, &OnProgress, this);
    }
    // While a replacement is built: its temporary file, and the lock on the table it will replace.
    std::filesystem::path Replacement;
    store::TFileLock Guard;

    ~TImpl() { CloseDb(); }

    void ClearStatements() {
        StFirst.reset();
        StLast.reset();
        StNextSame.reset();
        StNextGreater.reset();
        StNextEdge.reset();
        StPriorEdge.reset();
        FirstOfRunKnown = LastOfRunKnown = false;
        StPriorSame.reset();
        StPriorLess.reset();
        StById.reset();
        StInsert.reset();
        StCount.reset();
        StCountLess.reset();
        StCountSame.reset();
        for (int d = 0; d < 2; ++d) {
            StAtOffset[d].reset();
            StRowsSame[d].reset();
            StRowsGreater[d].reset();
        }
        StNearest.clear();
    }

    std::string Column(int F) const;
    std::string OrderBy(bool Descending) const {
        std::string out;
        for (int f : Prefix)
            out += Column(f) + (Descending ? " DESC, " : ", ");
        return out + RowIdName + (Descending ? " DESC" : "");
    }
    // prefix1 = ?1 AND prefix2 = ?2 ...
    std::string PrefixEquals() const {
        std::string out;
        for (size_t i = 0; i < Prefix.size(); ++i)
            out += (i ? " AND " : "") + Column(Prefix[i]) + " = ?" + std::to_string(i + 1);
        return out;
    }
    // (prefix1, prefix2) Op (?1, ?2), or a plain comparison for one field.
    std::string PrefixCompare(const std::string& Op, size_t Count = std::string::npos) const {
        const size_t n = std::min(Count, Prefix.size());
        std::string cols, params;
        for (size_t i = 0; i < n; ++i) {
            cols += (i ? ", " : "") + Column(Prefix[i]);
            params += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        if (n == 1) return cols + " " + Op + " " + params;
        return "(" + cols + ") " + Op + " (" + params + ")";
    }

    void CloseDb() {
        ClearStatements();
        if (Db) sqlite3_close_v2(Db);
        Db = nullptr;
        Lock.Release();
    }
};
