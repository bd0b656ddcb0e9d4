#include "TableStore.h"

#include "BulkTrees.h"
#include "DataLocations.h"
#include "IniFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

std::string SqlName(std::string_view Id) {
    std::string out = "\"";
    for (char c : Id) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

namespace {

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

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

struct TStmtDeleter {
    void operator()(sqlite3_stmt* S) const { sqlite3_finalize(S); }
};
using TStmt = std::unique_ptr<sqlite3_stmt, TStmtDeleter>;

// ---- Advisory locks between processes ----
//
// One descriptor per table file and process, holding a flock() lock. Closing a descriptor would drop
// the POSIX locks that SQLite keeps on the same file, so a file that this process has open keeps its
// one descriptor until the last table object on it is closed, and conflicts inside the process are
// decided here without touching the file.

using TFileKey = std::pair<dev_t, ino_t>;

struct TLockEntry {
    int Fd = -1;
    int SharedCount = 0;
    bool Exclusive = false;
};

std::map<TFileKey, TLockEntry>& LockRegistry() {
    static std::map<TFileKey, TLockEntry> registry;
    return registry;
}

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::string InUseMessage(const std::string& Table, bool WantExclusive) {
    return WantExclusive
               ? "The table '" + Table + "' is in use by another program and cannot be opened exclusively."
               : "The table '" + Table + "' is opened exclusively by another program.";
}

class TFileLock {
  public:
    TFileLock() = default;
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    ~TFileLock() { Release(); }

    void Acquire(const fs::path& Path, bool Exclusive, const std::string& Table) {
        struct stat st {};
        // The lock already held on this very file is kept, so a renamed file is never unguarded.
        if (FHeld && FExclusive == Exclusive && ::stat(Path.c_str(), &st) == 0 &&
            FKey == TFileKey{st.st_dev, st.st_ino})
            return;
        Release();
        std::lock_guard<std::mutex> guard(RegistryMutex());
        auto& registry = LockRegistry();
        if (::stat(Path.c_str(), &st) != 0) throw ETableError("The table '" + Table + "' does not exist.");
        TFileKey key{st.st_dev, st.st_ino};
        if (auto it = registry.find(key); it != registry.end()) {
            if (Exclusive || it->second.Exclusive) throw ETableError(InUseMessage(Table, Exclusive));
            ++it->second.SharedCount;
            Hold(key, false);
            return;
        }
        const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw ETableError("The table '" + Table + "' cannot be opened: " + std::strerror(errno));
        if (::fstat(fd, &st) == 0) key = {st.st_dev, st.st_ino};
        if (::flock(fd, (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) throw ETableError(InUseMessage(Table, Exclusive));
            throw ETableError("The table '" + Table + "' cannot be locked: " + std::strerror(err));
        }
        registry[key] = TLockEntry{fd, Exclusive ? 0 : 1, Exclusive};
        Hold(key, Exclusive);
    }

    void Release() {
        if (!FHeld) return;
        FHeld = false;
        std::lock_guard<std::mutex> guard(RegistryMutex());
        auto& registry = LockRegistry();
        auto it = registry.find(FKey);
        if (it == registry.end()) return;
        if (FExclusive)
            it->second.Exclusive = false;
        else
            --it->second.SharedCount;
        if (!it->second.Exclusive && it->second.SharedCount <= 0) {
            ::close(it->second.Fd); // releases the flock() lock
            registry.erase(it);
        }
    }

  private:
    TFileKey FKey{};
    bool FHeld = false;
    bool FExclusive = false;

    void Hold(TFileKey Key, bool Exclusive) {
        FKey = Key;
        FHeld = true;
        FExclusive = Exclusive;
    }
};

bool InLockRegistry(const fs::path& Path) {
    struct stat st {};
    std::lock_guard<std::mutex> guard(RegistryMutex());
    return ::stat(Path.c_str(), &st) == 0 && LockRegistry().count({st.st_dev, st.st_ino}) != 0;
}

// A file of this store: a SQLite header with the store's application id.
bool IsStoreFile(const fs::path& Path) {
    if (InLockRegistry(Path)) return true;
    std::ifstream in(Path, std::ios::binary);
    unsigned char header[72];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
    const uint32_t id = (uint32_t(header[68]) << 24) | (uint32_t(header[69]) << 16) |
                        (uint32_t(header[70]) << 8) | uint32_t(header[71]);
    return id == static_cast<uint32_t>(ApplicationId);
}

void RemoveSideFiles(const fs::path& Path) {
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        fs::remove(Path.string() + suffix, ec);
}

std::string DeclaredType(const TFieldDef& F) {
    switch (F.Type) {
    case TFieldType::Integer:
        return "INTEGER";
    case TFieldType::Float:
        return "REAL";
    case TFieldType::String:
        return "VARCHAR(" + std::to_string(F.Size) + ")";
    }
    return "TEXT";
}

TFieldDef FieldFromSchema(std::string Name, const std::string& Declared) {
    const std::string t = Upper(Declared);
    TFieldDef f{std::move(Name), TFieldType::String, 0};
    if (t.find("INT") != std::string::npos) {
        f.Type = TFieldType::Integer;
    } else if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
               t.find("DOUB") != std::string::npos) {
        f.Type = TFieldType::Float;
    } else if (const auto open = t.find('('); open != std::string::npos) {
        f.Size = std::atoi(t.c_str() + open + 1);
    }
    return f;
}

// Cuts text to Size characters without splitting a UTF-8 sequence.
void CutText(std::string& S, int32_t Size) {
    if (Size <= 0 || S.size() <= static_cast<size_t>(Size)) return;
    size_t chars = 0, i = 0;
    for (; i < S.size(); ++i) {
        if ((static_cast<unsigned char>(S[i]) & 0xC0) != 0x80) {
            if (chars == static_cast<size_t>(Size)) break;
            ++chars;
        }
    }
    S.resize(i);
}

} // namespace

// ---- Names ----

std::string TableFileName(std::string_view Name) {
    const std::string name(Name);
    auto reject = [&](const std::string& Why) -> void {
        throw ETableError("Invalid table name '" + name + "': " + Why);
    };
    if (name.find_first_not_of(" \t") == std::string::npos) throw ETableError("A table name is needed.");
    if (name.size() > 200) reject("the name is too long.");
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) reject("control characters are not allowed.");
        if (c == '/' || c == '\\') reject("a table name cannot contain a path separator.");
        if (std::strchr(":*?\"<>|", c)) reject("the characters : * ? \" < > | are not allowed.");
    }
    if (name.find("..") != std::string::npos) reject("\"..\" is not allowed.");
    if (name.front() == '.') reject("a table name cannot start with \".\".");
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".db") == 0) {
        if (name.size() == 3) reject("the name is empty.");
        return name;
    }
    return name + ".db";
}

std::vector<std::string> ListTables(const std::string& Location) {
    const fs::path dir = DataLocations().Resolve(Location);
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".db") != 0 || name.front() == '.') continue;
        if (!entry.is_regular_file(ec)) continue;
        if (IsStoreFile(entry.path())) names.push_back(name);
    }
    if (ec) throw ETableError("The data location '" + Location + "' cannot be read: " + ec.message());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- The table object ----

struct TTable::TImpl {
    sqlite3* Db = nullptr;
    TFileLock Lock;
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
    fs::path Replacement;
    TFileLock Guard;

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

std::string TTable::TImpl::Column(int F) const {
    return SqlName(Fields[static_cast<size_t>(F)].Name);
}

// The values as SQLite would store them in the fields (unset ones as their defaults, a number in a
// text field as its digits), in rowid order.
void TTable::TImpl::PostDirect() {
    for (size_t i = 0; i < Fields.size(); ++i) {
        TFieldValue& v = Buffer[i];
        const TFieldDef& f = Fields[i];
        if (static_cast<int>(i) == PrimaryField) continue;
        if (std::holds_alternative<std::monostate>(v)) {
            v = f.Type == TFieldType::String  ? TFieldValue(std::string())
                : f.Type == TFieldType::Float ? TFieldValue(0.0)
                                              : TFieldValue(int64_t{0});
        } else if (f.Type == TFieldType::String && std::holds_alternative<int64_t>(v)) {
            v = std::to_string(std::get<int64_t>(v));
        }
        const bool fits = f.Type == TFieldType::String  ? std::holds_alternative<std::string>(v)
                          : f.Type == TFieldType::Float ? std::holds_alternative<double>(v)
                                                        : std::holds_alternative<int64_t>(v);
        if (!fits) throw ETableError("field '" + f.Name + "' holds a value of another type.");
        if (f.Type == TFieldType::Float && std::isnan(std::get<double>(v)))
            throw ETableError("NOT NULL constraint failed: " + std::string(DataTable) + "." + f.Name);
    }
    const TFieldValue& key = Buffer[static_cast<size_t>(PrimaryField)];
    const int64_t rowId = std::holds_alternative<int64_t>(key) ? std::get<int64_t>(key)
                          : BulkRows                           ? RowId + 1
                                                               : 1;
    if (BulkRows && rowId <= RowId)
        throw ETableError("records of an ordered bulk append must come in order of their primary key.");
    EncodeRecord(Buffer, PrimaryField, Record);
    Rows->Add(rowId, Record);
    RowId = rowId;
    ++BulkRows;
}

// A replacement keeps the key fields of its indexes as they are posted.
void TTable::TImpl::StartKeys() {
    BulkKeys.reset();
    BulkKeyFields.clear();
    if (Replacement.empty()) return;
    BulkKeys = std::make_unique<TKeyRows>();
    for (const auto& idx : Secondary)
        for (const auto& name : idx.Fields) {
            const auto it = std::find_if(Fields.begin(), Fields.end(),
                                         [&](const TFieldDef& d) { return SameText(d.Name, name); });
            const int f = static_cast<int>(it - Fields.begin());
            if (f == PrimaryField ||
                std::find(BulkKeyFields.begin(), BulkKeyFields.end(), f) != BulkKeyFields.end())
                continue;
            BulkKeyFields.push_back(f);
            TKeyColumn c;
            c.Kind = it->Type == TFieldType::Integer ? TKeyColumn::TKind::Integer
                     : it->Type == TFieldType::Float ? TKeyColumn::TKind::Real
                                                     : TKeyColumn::TKind::Text;
            c.TextStarts.push_back(0);
            BulkKeys->Columns.push_back(std::move(c));
            BulkKeys->Names.push_back(it->Name);
        }
}

void TTable::TImpl::CollectKeys() {
    TKeyRows& k = *BulkKeys;
    if (!k.RowIds.empty() && RowId <= k.RowIds.back()) return BulkKeys.reset(); // the trees need rowid order
    k.RowIds.push_back(RowId);
    for (size_t i = 0; i < BulkKeyFields.size(); ++i) {
        const TFieldValue& v = Buffer[static_cast<size_t>(BulkKeyFields[i])];
        TKeyColumn& c = k.Columns[i];
        if (c.Kind == TKeyColumn::TKind::Integer && std::holds_alternative<int64_t>(v)) {
            c.Integers.push_back(std::get<int64_t>(v));
        } else if (c.Kind == TKeyColumn::TKind::Real && std::holds_alternative<double>(v) &&
                   !std::isnan(std::get<double>(v))) {
            c.Reals.push_back(std::get<double>(v));
        } else if (c.Kind == TKeyColumn::TKind::Text && std::holds_alternative<std::string>(v) &&
                   c.Text.size() + std::get<std::string>(v).size() <= 0xFFFFFFFFu) {
            c.AddText(std::get<std::string>(v));
        } else {
            return BulkKeys.reset();
        }
    }
}

namespace {

// Memory statistics cost a global mutex on every allocation; nothing here reads them. This must
// precede SQLite's initialisation and is a harmless no-op after it.
const bool MemoryStatisticsOff = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}();

} // namespace

TTable::TTable() : FImpl(std::make_unique<TImpl>()) {
    (void)MemoryStatisticsOff;
}

TTable::~TTable() {
    try {
        Close();
    } catch (...) {
    }
}

void TTable::Fail(const std::string& What) const {
    throw ETableError("Table '" + FTableName + "': " + What);
}

void TTable::RequireActive(const char* What) const {
    if (!Active()) Fail(std::string(What) + " needs an open table.");
}

void TTable::SetLocation(std::string Location) {
    Close();
    FLocation = std::move(Location);
}

void TTable::SetTableName(std::string_view Name) {
    Close();
    FTableName = TableFileName(Name);
}

fs::path TTable::FilePath() const {
    if (FTableName.empty()) throw ETableError("No table name given.");
    return DataLocations().Resolve(FLocation) / FTableName;
}

bool TTable::Exists() const {
    std::error_code ec;
    return fs::is_regular_file(FilePath(), ec);
}

bool TTable::Active() const {
    return FImpl->Db != nullptr;
}

sqlite3* TTable::Connection() const {
    return FImpl->Db;
}

const char* TTable::RecordsTableName() {
    return DataTable;
}

namespace {

void Exec(sqlite3* Db, const std::string& Sql, const std::string& Table) {
    char* err = nullptr;
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(Db);
        sqlite3_free(err);
        throw ETableError("Table '" + Table + "': " + msg);
    }
}

TStmt Prepare(sqlite3* Db, const std::string& Sql, const std::string& Table) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        throw ETableError("Table '" + Table + "': " + sqlite3_errmsg(Db));
    return TStmt(s);
}

std::string IndexSql(const TIndexDef& Index);

void RemoveTableFile(const fs::path& Path) {
    std::error_code ec;
    fs::remove(Path, ec);
    RemoveSideFiles(Path);
}

// ".NAME.db.new<pid>-<n>" beside NAME.db: hidden, never listed, and the process that owns it is known.
fs::path TemporaryTablePath(const fs::path& Path) {
    static std::atomic<unsigned> counter{0};
    return Path.parent_path() / ("." + Path.filename().string() + ".new" + std::to_string(::getpid()) + "-" +
                                 std::to_string(++counter));
}

// Temporary tables of processes that ended without removing them (killed, or a power cut).
void RemoveStaleTemporaries(const fs::path& Dir) {
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(Dir, ec)) {
        const std::string name = entry.path().filename().string();
        const auto at = name.rfind(".db.new");
        if (name.front() != '.' || at == std::string::npos) continue;
        const char* digits = name.c_str() + at + 7;
        char* end = nullptr;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || pid <= 0) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue; // its process still runs
        stale.push_back(entry.path());
    }
    for (const auto& p : stale)
        RemoveTableFile(p);
}

// Writes a new table file: the store's header, the table and its indexes.
// Durable: synchronised to the disk now; else by the caller before the file is renamed into place.
void WriteTableFile(const fs::path& File, const std::string& TableSql, const std::vector<TIndexDef>& Indexes,
                    const std::string& Table, bool Durable = true) {
    RemoveTableFile(File);
    // Made here first, so a folder without write access is reported with the system's reason.
    const int fd = ::open(File.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw ETableError("Table '" + Table + "': cannot be created in '" + File.parent_path().string() +
                          "': " + std::strerror(errno));
    ::close(fd);
    sqlite3* db = nullptr;
    try {
        if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw ETableError("Table '" + Table +
                              "': cannot be created: " + (db ? sqlite3_errmsg(db) : "out of memory"));
        // A table built for a replacement is filled in bulk: larger pages mean fewer of them to split,
        // write and walk when its indexes are built.
        if (!Durable) Exec(db, "PRAGMA synchronous=OFF; PRAGMA page_size=16384", Table);
        Exec(db, "PRAGMA application_id=" + std::to_string(ApplicationId) + "; PRAGMA user_version=1; BEGIN",
             Table);
        Exec(db, TableSql, Table);
        for (const auto& idx : Indexes)
            if (!idx.Name.empty()) Exec(db, IndexSql(idx), Table);
        Exec(db, "COMMIT", Table);
    } catch (...) {
        sqlite3_close_v2(db);
        RemoveTableFile(File);
        throw;
    }
    sqlite3_close_v2(db);
}

std::string IndexSql(const TIndexDef& Index) {
    std::string sql = "CREATE INDEX " + SqlName(Index.Name) + " ON " + DataTable + " (";
    for (size_t i = 0; i < Index.Fields.size(); ++i)
        sql += (i ? ", " : "") + SqlName(Index.Fields[i]);
    return sql + ")";
}

} // namespace

namespace {

// The statement that creates a table of these fields; checks the index definitions against them.
std::string TableSql(const std::vector<TFieldDef>& Fields, const std::vector<TIndexDef>& Indexes,
                     const std::string& Table) {
    auto Fail = [&](const std::string& What) { throw ETableError("Table '" + Table + "': " + What); };
    auto has = [&](const std::string& name) {
        return std::any_of(Fields.begin(), Fields.end(),
                           [&](const TFieldDef& f) { return SameText(f.Name, name); });
    };
    if (Fields.empty()) Fail("a table needs fields.");
    std::string primary;
    for (const auto& idx : Indexes) {
        if (idx.Fields.empty()) Fail("index '" + idx.Name + "' has no fields.");
        for (const auto& f : idx.Fields)
            if (!has(f)) Fail("index '" + idx.Name + "' names the unknown field '" + f + "'.");
        if (idx.Name.empty()) {
            const auto it = std::find_if(Fields.begin(), Fields.end(),
                                         [&](const TFieldDef& f) { return SameText(f.Name, idx.Fields[0]); });
            if (idx.Fields.size() != 1 || it->Type != TFieldType::Integer)
                Fail("the primary index must be one integer field.");
            primary = it->Name;
        }
    }

    std::string sql = std::string("CREATE TABLE ") + DataTable + " (";
    for (size_t i = 0; i < Fields.size(); ++i) {
        const TFieldDef& f = Fields[i];
        sql += (i ? ", " : "") + SqlName(f.Name) + ' ' + DeclaredType(f);
        if (f.Name == primary)
            sql += " PRIMARY KEY";
        else
            sql += f.Type == TFieldType::String ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
    }
    sql += ")";
    return sql;
}

} // namespace

void TTable::CreateTable(const std::vector<TFieldDef>& Fields, const std::vector<TIndexDef>& Indexes) {
    Close();
    const fs::path path = FilePath();
    const std::string sql = TableSql(Fields, Indexes, FTableName);

    // Built under a temporary name and renamed into place, so readers never see half a table.
    const fs::path temp = TemporaryTablePath(path);
    WriteTableFile(temp, sql, Indexes, FTableName);
    try {
        TFileLock old;
        std::error_code ec;
        if (fs::exists(path, ec)) old.Acquire(path, true, FTableName);
        RemoveSideFiles(path); // a stale journal must not be played into the new file
        if (std::rename(temp.c_str(), path.c_str()) != 0)
            Fail(std::string("cannot be created: ") + std::strerror(errno));
    } catch (...) {
        RemoveTableFile(temp);
        throw;
    }
}

void TTable::DeleteTable() {
    Close();
    const fs::path path = FilePath();
    TFileLock lock;
    lock.Acquire(path, true, FTableName);
    if (::unlink(path.c_str()) != 0) Fail(std::string("cannot be deleted: ") + std::strerror(errno));
    RemoveSideFiles(path);
}

void TTable::Open(TOpenMode Mode) {
    Close();
    OpenFile(FilePath(), Mode);
}

void TTable::OpenFile(const fs::path& path, TOpenMode Mode) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) throw ETableError("The table '" + FTableName + "' does not exist.");
    TImpl& m = *FImpl;
    m.Lock.Acquire(path, Mode == TOpenMode::Exclusive, FTableName);
    FMode = Mode;
    try {
        // A table object and its connection are used from one thread at a time.
        int rc = sqlite3_open_v2(path.c_str(), &m.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK && Mode == TOpenMode::Shared) {
            sqlite3_close_v2(m.Db);
            m.Db = nullptr;
            rc = sqlite3_open_v2(path.c_str(), &m.Db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        }
        if (rc != SQLITE_OK)
            Fail(std::string("cannot be opened: ") + (m.Db ? sqlite3_errmsg(m.Db) : "out of memory"));
        sqlite3_busy_timeout(m.Db, 5000);
        m.Interrupted = false;
        m.InstallProgress();
        Exec(m.Db, CachePragma, FTableName);
        Exec(m.Db, "PRAGMA temp_store=MEMORY", FTableName);
        // Reading through a mapping spares a copy of every page: walks in an order other than the
        // table's touch a new page at almost every record.
        Exec(m.Db, MapPragma, FTableName);
        // The SQLite lock is kept for the whole open, in both modes: shared opens hold a shared lock,
        // so no statement pays for taking locks and revalidating its cache. The advisory lock has
        // already ruled out an exclusive user; a write on a shared open therefore succeeds only while
        // no other program has the table open.
        Exec(m.Db, "PRAGMA locking_mode=EXCLUSIVE", FTableName);

        TStmt id = Prepare(m.Db, "PRAGMA application_id", FTableName);
        if (sqlite3_step(id.get()) != SQLITE_ROW || sqlite3_column_int(id.get(), 0) != ApplicationId)
            throw ETableError("'" + FTableName + "' is not a table of this program.");
        id.reset();

        TStmt pending = Prepare(
            m.Db, std::string("SELECT 1 FROM sqlite_master WHERE name='") + PendingTable + "'", FTableName);
        const bool repair = sqlite3_step(pending.get()) == SQLITE_ROW;
        pending.reset();
        if (repair && !sqlite3_db_readonly(m.Db, "main")) {
            // Indexes of a bulk append that never ended. Another reader can keep this from
            // succeeding; the table is then read without them and repaired at a later open.
            try {
                Exec(m.Db, "BEGIN IMMEDIATE", FTableName);
                TStmt list = Prepare(m.Db, std::string("SELECT sql FROM ") + PendingTable + " ORDER BY rowid",
                                     FTableName);
                while (sqlite3_step(list.get()) == SQLITE_ROW)
                    Exec(m.Db, reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)), FTableName);
                list.reset();
                Exec(m.Db, std::string("DROP TABLE ") + PendingTable + "; COMMIT", FTableName);
            } catch (const ETableError&) {
                sqlite3_exec(m.Db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }

        // Schema: fields in table order, secondary indexes in order of creation.
        m.Fields.clear();
        m.Secondary.clear();
        m.PrimaryField = -1;
        TStmt info = Prepare(m.Db, std::string("PRAGMA table_info(") + DataTable + ")", FTableName);
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            auto text = [&](int c) {
                const auto* t = sqlite3_column_text(info.get(), c);
                return std::string(t ? reinterpret_cast<const char*>(t) : "");
            };
            m.Fields.push_back(FieldFromSchema(text(1), text(2)));
            if (sqlite3_column_int(info.get(), 5) == 1 && m.Fields.back().Type == TFieldType::Integer)
                m.PrimaryField = static_cast<int>(m.Fields.size()) - 1;
        }
        info.reset();
        if (m.Fields.empty()) throw ETableError("'" + FTableName + "' is not a table of this program.");
        TStmt indexes =
            Prepare(m.Db,
                    std::string("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='") +
                        DataTable + "' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                    FTableName);
        while (sqlite3_step(indexes.get()) == SQLITE_ROW) {
            TIndexDef idx{reinterpret_cast<const char*>(sqlite3_column_text(indexes.get(), 0)), {}};
            TStmt cols = Prepare(m.Db, "PRAGMA index_info(" + SqlName(idx.Name) + ")", FTableName);
            while (sqlite3_step(cols.get()) == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(cols.get(), 2);
                idx.Fields.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            m.Secondary.push_back(std::move(idx));
        }
        indexes.reset();
        SetIndexName(FIndexName);
    } catch (...) {
        m.CloseDb();
        throw;
    }
    First();
}

void TTable::Close() {
    TImpl& m = *FImpl;
    if (!m.Replacement.empty()) return DiscardReplacement();
    if (!m.Db) return;
    FAppending = false;
    try {
        if (FBulk) EndBulkAppend();
    } catch (...) {
        FBulk = false;
        m.CloseDb();
        FHasRecord = false;
        FEof = FBof = true;
        throw;
    }
    m.CloseDb();
    FHasRecord = false;
    FEof = FBof = true;
}

void TTable::AddIndex(const TIndexDef& Index) {
    RequireActive("Adding an index");
    if (FMode != TOpenMode::Exclusive) Fail("adding an index needs the table opened exclusively.");
    if (FBulk) Fail("no index can be added during a bulk append.");
    if (Index.Name.empty() || Index.Fields.empty()) Fail("an index needs a name and fields.");
    for (const auto& f : Index.Fields)
        if (!HasField(f)) Fail("index '" + Index.Name + "' names the unknown field '" + f + "'.");
    for (const auto& idx : FImpl->Secondary)
        if (SameText(idx.Name, Index.Name)) Fail("the index '" + Index.Name + "' exists already.");
    Exec(FImpl->Db, IndexSql(Index), FTableName);
    FImpl->Secondary.push_back(Index);
}

void TTable::SetProgressHandler(std::function<bool()> Handler, int Steps) {
    FImpl->Progress = std::move(Handler);
    FImpl->ProgressSteps = std::max(Steps, 1);
    FImpl->InstallProgress();
}

const std::vector<TFieldDef>& TTable::Fields() const {
    return FImpl->Fields;
}

std::vector<TIndexDef> TTable::Indexes() const {
    std::vector<TIndexDef> out;
    if (FImpl->PrimaryField >= 0) out.push_back({"", {FImpl->Fields[FImpl->PrimaryField].Name}});
    out.insert(out.end(), FImpl->Secondary.begin(), FImpl->Secondary.end());
    return out;
}

int TTable::FieldIndex(std::string_view Name) const {
    const auto& f = FImpl->Fields;
    for (size_t i = 0; i < f.size(); ++i)
        if (SameText(f[i].Name, Name)) return static_cast<int>(i);
    return -1;
}

int32_t TTable::RecordCount() {
    RequireActive("Counting records");
    TImpl& m = *FImpl;
    if (!m.StCount) m.StCount = Prepare(m.Db, std::string("SELECT count(*) FROM ") + DataTable, FTableName);
    sqlite3_stmt* s = m.StCount.get();
    const int rc = sqlite3_step(s);
    const int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    if (rc != SQLITE_ROW) Fail(sqlite3_errmsg(m.Db));
    return static_cast<int32_t>(n);
}

// ---- Navigation ----

void TTable::SetIndexName(std::string_view Name) {
    TImpl& m = *FImpl;
    if (!Active()) {
        FIndexName = std::string(Name);
        return;
    }
    std::vector<int> key;
    std::string name;
    if (!Name.empty()) {
        const auto it = std::find_if(m.Secondary.begin(), m.Secondary.end(),
                                     [&](const TIndexDef& i) { return SameText(i.Name, Name); });
        if (it == m.Secondary.end()) Fail("there is no index '" + std::string(Name) + "'.");
        for (const auto& f : it->Fields)
            key.push_back(FieldIndex(f));
        name = it->Name;
    }
    m.ClearStatements();
    m.KeyFields = key;
    // The walk order is the prefix of the key up to the primary key, then the primary key: an index
    // that holds the primary key ends there, any other one is broken by it.
    m.Prefix.clear();
    m.RowIdName = "rowid";
    for (int f : key) {
        if (f == m.PrimaryField) {
            m.RowIdName = SqlName(m.Fields[f].Name);
            break;
        }
        m.Prefix.push_back(f);
    }
    m.IndexedBy = m.Prefix.empty() ? std::string() : " INDEXED BY " + SqlName(name);
    FIndexName = name;

    // SQLite uses a row-value comparison only up to an index column that is the primary key, so
    // every step is two seeks that each use the whole of their condition: the rest of the run of
    // equal prefixes (prefix = ? AND key > ?), then the next prefix ((prefix) > (?)).
    const std::string from = std::string("SELECT rowid, * FROM ") + DataTable + m.IndexedBy;
    const std::string last = "?" + std::to_string(m.Prefix.size() + 1);
    m.StFirst = Prepare(m.Db, from + " ORDER BY " + m.OrderBy(false) + " LIMIT 1", FTableName);
    m.StLast = Prepare(m.Db, from + " ORDER BY " + m.OrderBy(true) + " LIMIT 1", FTableName);
    // By primary key whatever the index: INDEXED BY would make this a scan of the index.
    m.StById =
        Prepare(m.Db, std::string("SELECT rowid, * FROM ") + DataTable + " WHERE rowid = ?1", FTableName);
    if (m.Prefix.empty()) {
        m.StNextGreater = Prepare(m.Db, from + " WHERE rowid > ?1 ORDER BY rowid LIMIT 1", FTableName);
        m.StPriorLess = Prepare(m.Db, from + " WHERE rowid < ?1 ORDER BY rowid DESC LIMIT 1", FTableName);
    } else {
        const std::string same = from + " WHERE " + m.PrefixEquals() + " AND " + m.RowIdName;
        m.StNextSame =
            Prepare(m.Db, same + " > " + last + " ORDER BY " + m.RowIdName + " LIMIT 1", FTableName);
        m.StPriorSame =
            Prepare(m.Db, same + " < " + last + " ORDER BY " + m.RowIdName + " DESC LIMIT 1", FTableName);
        m.StNextGreater = Prepare(
            m.Db, from + " WHERE " + m.PrefixCompare(">") + " ORDER BY " + m.OrderBy(false) + " LIMIT 1",
            FTableName);
        m.StPriorLess = Prepare(
            m.Db, from + " WHERE " + m.PrefixCompare("<") + " ORDER BY " + m.OrderBy(true) + " LIMIT 1",
            FTableName);
        // The whole key in one comparison: SQLite seeks on the prefix and passes over the equal
        // prefixes before the current key, which is cheap only at the edge of a run.
        std::string cols, params;
        for (size_t i = 0; i < m.Prefix.size(); ++i) {
            cols += m.Column(m.Prefix[i]) + ", ";
            params += "?" + std::to_string(i + 1) + ", ";
        }
        const std::string key = "(" + cols + m.RowIdName + ") ";
        m.StNextEdge = Prepare(m.Db,
                               from + " WHERE " + key + "> (" + params + last + ") ORDER BY " +
                                   m.OrderBy(false) + " LIMIT 1",
                               FTableName);
        m.StPriorEdge = Prepare(m.Db,
                                from + " WHERE " + key + "< (" + params + last + ") ORDER BY " +
                                    m.OrderBy(true) + " LIMIT 1",
                                FTableName);
    }
    m.FirstOfRunKnown = m.LastOfRunKnown = false;
}

namespace {

// Static text must stay unchanged until the statement has been stepped.
void Bind(sqlite3_stmt* S, int Param, const TFieldValue& V, bool StaticText = false) {
    if (const auto* i = std::get_if<int64_t>(&V))
        sqlite3_bind_int64(S, Param, *i);
    else if (const auto* d = std::get_if<double>(&V))
        sqlite3_bind_double(S, Param, *d);
    else if (const auto* s = std::get_if<std::string>(&V))
        sqlite3_bind_text(S, Param, s->data(), static_cast<int>(s->size()),
                          StaticText ? SQLITE_STATIC : SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(S, Param);
}

TFieldValue ColumnValue(sqlite3_stmt* S, int Col) {
    switch (sqlite3_column_type(S, Col)) {
    case SQLITE_INTEGER:
        return static_cast<int64_t>(sqlite3_column_int64(S, Col));
    case SQLITE_FLOAT:
        return sqlite3_column_double(S, Col);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(S, Col));
        return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(S, Col)));
    }
    }
}

} // namespace

namespace {

// Steps a positioning query; on a row, makes it the current record. The statement is reset at once
// so that no read lock outlives the call.
bool LoadRow(sqlite3* Db, sqlite3_stmt* S, int64_t& RowId, std::vector<TFieldValue>& Current,
             const std::string& Table) {
    const int rc = sqlite3_step(S);
    if (rc == SQLITE_ROW) {
        RowId = sqlite3_column_int64(S, 0);
        const int n = sqlite3_column_count(S) - 1;
        Current.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            Current[static_cast<size_t>(i)] = ColumnValue(S, i + 1);
    }
    sqlite3_reset(S);
    sqlite3_clear_bindings(S);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw ETableError("Table '" + Table + "': " + sqlite3_errmsg(Db));
    return rc == SQLITE_ROW;
}

} // namespace

bool TTable::First() {
    RequireActive("Moving");
    FAppending = false;
    TImpl& m = *FImpl;
    FHasRecord = LoadRow(m.Db, m.StFirst.get(), m.RowId, m.Current, FTableName);
    m.FirstOfRun = m.RowId;
    m.FirstOfRunKnown = FHasRecord;
    FBof = true;
    FEof = !FHasRecord;
    return FHasRecord;
}

bool TTable::Last() {
    RequireActive("Moving");
    FAppending = false;
    TImpl& m = *FImpl;
    FHasRecord = LoadRow(m.Db, m.StLast.get(), m.RowId, m.Current, FTableName);
    m.LastOfRun = m.RowId;
    m.LastOfRunKnown = FHasRecord;
    FEof = true;
    FBof = !FHasRecord;
    return FHasRecord;
}

bool TTable::Next() {
    return Step(true);
}

bool TTable::Prior() {
    return Step(false);
}

namespace {

// Binds the prefix of a record's key as ?1 ... ?n and, when Rest is given, its primary key as ?n+1.
void BindPrefix(sqlite3_stmt* S, const std::vector<int>& Prefix, const std::vector<TFieldValue>& Values,
                const int64_t* RowId = nullptr) {
    // The values outlive the statement's step: no copy of their text.
    for (size_t i = 0; i < Prefix.size(); ++i)
        Bind(S, static_cast<int>(i + 1), Values[static_cast<size_t>(Prefix[i])], true);
    if (RowId) sqlite3_bind_int64(S, static_cast<int>(Prefix.size() + 1), *RowId);
}

} // namespace

bool TTable::Step(bool Forward) {
    RequireActive("Moving");
    FAppending = false;
    TImpl& m = *FImpl;
    if (!FHasRecord) return Forward ? First() : Last();
    int64_t rowid = m.RowId;
    std::vector<TFieldValue> row;
    bool found = false;
    const bool edge =
        Forward ? m.FirstOfRunKnown && m.FirstOfRun == m.RowId : m.LastOfRunKnown && m.LastOfRun == m.RowId;
    if (!m.Prefix.empty() && edge) {
        sqlite3_stmt* past = (Forward ? m.StNextEdge : m.StPriorEdge).get();
        BindPrefix(past, m.Prefix, m.Current, &m.RowId);
        found = LoadRow(m.Db, past, rowid, row, FTableName);
        if (!found) { // nothing further: no need for the two seeks
            Forward ? (FBof = false, FEof = true) : (FEof = false, FBof = true);
            return false;
        }
    } else if (!m.Prefix.empty()) {
        sqlite3_stmt* same = (Forward ? m.StNextSame : m.StPriorSame).get();
        BindPrefix(same, m.Prefix, m.Current, &m.RowId);
        found = LoadRow(m.Db, same, rowid, row, FTableName);
    }
    if (!found) {
        sqlite3_stmt* other = (Forward ? m.StNextGreater : m.StPriorLess).get();
        if (m.Prefix.empty())
            sqlite3_bind_int64(other, 1, m.RowId);
        else
            BindPrefix(other, m.Prefix, m.Current);
        found = LoadRow(m.Db, other, rowid, row, FTableName);
    }
    if (Forward) {
        FBof = false;
        FEof = !found;
    } else {
        FEof = false;
        FBof = !found;
    }
    if (found) {
        // Landing on another prefix is landing on the edge of its run.
        bool other = false;
        for (int f : m.Prefix)
            other = other || !(row[static_cast<size_t>(f)] == m.Current[static_cast<size_t>(f)]);
        (Forward ? m.FirstOfRunKnown : m.LastOfRunKnown) = other;
        (Forward ? m.FirstOfRun : m.LastOfRun) = rowid;
        m.RowId = rowid;
        m.Current = std::move(row);
    }
    return found;
}

std::vector<TTableRow> TTable::ReadRows(int Count, bool Forward) {
    RequireActive("Reading");
    FAppending = false;
    std::vector<TTableRow> out;
    if (Count <= 0 || !FHasRecord) return out;
    TImpl& m = *FImpl;
    const int d = Forward ? 0 : 1;
    const char* cmp = Forward ? " >= " : " <= ";
    const std::string from = std::string("SELECT rowid, * FROM ") + DataTable + m.IndexedBy + " WHERE ";
    const std::string limit = " LIMIT ?" + std::to_string(m.Prefix.size() + 2);
    if (!m.StRowsSame[d]) {
        const std::string last = "?" + std::to_string(m.Prefix.size() + 1);
        if (m.Prefix.empty())
            m.StRowsSame[d] = Prepare(
                m.Db, from + "rowid" + cmp + "?1 ORDER BY rowid" + (Forward ? "" : " DESC") + " LIMIT ?3",
                FTableName);
        else
            m.StRowsSame[d] = Prepare(m.Db,
                                      from + m.PrefixEquals() + " AND " + m.RowIdName + cmp + last +
                                          " ORDER BY " + m.RowIdName + (Forward ? "" : " DESC") + limit,
                                      FTableName);
        if (!m.Prefix.empty())
            m.StRowsGreater[d] =
                Prepare(m.Db,
                        from + m.PrefixCompare(Forward ? ">" : "<") + " ORDER BY " + m.OrderBy(!Forward) +
                            " LIMIT ?" + std::to_string(m.Prefix.size() + 1),
                        FTableName);
    }
    // One record more than asked for: it becomes the current record.
    const int64_t want = static_cast<int64_t>(Count) + 1;
    auto run = [&](sqlite3_stmt* S, int LimitParam) {
        sqlite3_bind_int64(S, LimitParam, want - static_cast<int64_t>(out.size()));
        int rc;
        while ((rc = sqlite3_step(S)) == SQLITE_ROW) {
            TTableRow r;
            r.Bookmark = sqlite3_column_int64(S, 0);
            const int n = sqlite3_column_count(S) - 1;
            r.Values.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                r.Values[static_cast<size_t>(i)] = ColumnValue(S, i + 1);
            out.push_back(std::move(r));
        }
        sqlite3_reset(S);
        sqlite3_clear_bindings(S);
        if (rc != SQLITE_DONE) Fail(sqlite3_errmsg(m.Db));
    };
    const int n = static_cast<int>(m.Prefix.size());
    BindPrefix(m.StRowsSame[d].get(), m.Prefix, m.Current, &m.RowId);
    run(m.StRowsSame[d].get(), m.Prefix.empty() ? 3 : n + 2);
    if (static_cast<int64_t>(out.size()) < want && !m.Prefix.empty()) {
        BindPrefix(m.StRowsGreater[d].get(), m.Prefix, m.Current);
        run(m.StRowsGreater[d].get(), n + 1);
    }
    if (static_cast<int64_t>(out.size()) == want) {
        m.RowId = out.back().Bookmark;
        m.Current = std::move(out.back().Values);
        out.pop_back();
        FEof = FBof = false;
    } else {
        if (!out.empty()) {
            m.RowId = out.back().Bookmark;
            m.Current = out.back().Values;
        }
        (Forward ? FEof : FBof) = true;
    }
    return out;
}

int64_t TTable::Position() {
    RequireActive("Counting records");
    TImpl& m = *FImpl;
    if (!FHasRecord) return 0;
    auto count = [&](TStmt& St, const std::string& Where, bool WithRowId) {
        if (!St)
            St = Prepare(m.Db,
                         std::string("SELECT count(*) FROM ") + DataTable + m.IndexedBy + " WHERE " + Where,
                         FTableName);
        if (m.Prefix.empty())
            sqlite3_bind_int64(St.get(), 1, m.RowId);
        else
            BindPrefix(St.get(), m.Prefix, m.Current, WithRowId ? &m.RowId : nullptr);
        const int rc = sqlite3_step(St.get());
        const int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(St.get(), 0) : 0;
        sqlite3_reset(St.get());
        sqlite3_clear_bindings(St.get());
        if (rc != SQLITE_ROW) Fail(sqlite3_errmsg(m.Db));
        return n;
    };
    if (m.Prefix.empty()) return count(m.StCountLess, "rowid < ?1", false);
    const std::string last = "?" + std::to_string(m.Prefix.size() + 1);
    return count(m.StCountLess, m.PrefixCompare("<"), false) +
           count(m.StCountSame, m.PrefixEquals() + " AND " + m.RowIdName + " < " + last, true);
}

bool TTable::GotoPosition(int64_t Position, bool FromEnd) {
    RequireActive("Moving");
    FAppending = false;
    TImpl& m = *FImpl;
    if (Position < 0) return false;
    TStmt& st = m.StAtOffset[FromEnd ? 1 : 0];
    if (!st)
        st = Prepare(m.Db,
                     std::string("SELECT rowid FROM ") + DataTable + m.IndexedBy + " ORDER BY " +
                         m.OrderBy(FromEnd) + " LIMIT 1 OFFSET ?1",
                     FTableName);
    sqlite3_bind_int64(st.get(), 1, Position);
    const int rc = sqlite3_step(st.get());
    const int64_t rowid = rc == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : 0;
    sqlite3_reset(st.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(sqlite3_errmsg(m.Db));
    return rc == SQLITE_ROW && GotoBookmark(rowid);
}

std::vector<std::string> TTable::NavigationPlans() {
    RequireActive("Explaining");
    TImpl& m = *FImpl;
    std::vector<std::string> out;
    auto explain = [&](sqlite3_stmt* S) {
        if (!S) return;
        const std::string sql = sqlite3_sql(S);
        TStmt plan = Prepare(m.Db, "EXPLAIN QUERY PLAN " + sql, FTableName);
        std::string text = sql + " =>";
        while (sqlite3_step(plan.get()) == SQLITE_ROW)
            text += std::string(" ") + reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
        out.push_back(text);
    };
    if (FHasRecord) {
        // Prepares the nearest-key and row-reading statements of the full key as well.
        const int64_t mark = m.RowId;
        std::vector<TFieldValue> key;
        for (int f : m.KeyFields)
            key.push_back(m.Current[static_cast<size_t>(f)]);
        FindNearest(key);
        ReadRows(1, true);
        ReadRows(1, false);
        Position();
        GotoPosition(0);
        GotoPosition(0, true);
        GotoBookmark(mark);
    }
    for (sqlite3_stmt* s :
         {m.StById.get(), m.StAtOffset[0].get(), m.StAtOffset[1].get(), m.StFirst.get(), m.StLast.get(),
          m.StNextSame.get(), m.StNextGreater.get(), m.StNextEdge.get(), m.StPriorEdge.get(),
          m.StPriorSame.get(), m.StPriorLess.get(), m.StRowsSame[0].get(), m.StRowsGreater[0].get(),
          m.StRowsSame[1].get(), m.StRowsGreater[1].get(), m.StCountLess.get(), m.StCountSame.get()})
        explain(s);
    for (auto& s : m.StNearest)
        explain(s.get());
    return out;
}

int64_t TTable::Bookmark() const {
    if (!FHasRecord) Fail("there is no current record.");
    return FImpl->RowId;
}

bool TTable::GotoBookmark(int64_t Bookmark) {
    RequireActive("Moving");
    FAppending = false;
    TImpl& m = *FImpl;
    sqlite3_bind_int64(m.StById.get(), 1, Bookmark);
    int64_t rowid = 0;
    std::vector<TFieldValue> row;
    if (!LoadRow(m.Db, m.StById.get(), rowid, row, FTableName)) return false;
    m.RowId = rowid;
    m.Current = std::move(row);
    FHasRecord = true;
    FEof = FBof = false;
    return true;
}

bool TTable::FindNearest(const std::vector<TFieldValue>& Key) {
    RequireActive("Searching");
    FAppending = false;
    TImpl& m = *FImpl;
    if (Key.empty()) return First();
    // Values beyond the primary key in the index cannot change the result.
    const size_t n = m.KeyFields.empty() ? 1 : std::min(Key.size(), m.Prefix.size() + 1);
    const bool withRowId = n > m.Prefix.size();
    const size_t prefix = withRowId ? m.Prefix.size() : n;
    // Statements by number of values: first the rest of an equal prefix, then greater prefixes.
    if (m.StNearest.size() < 2 * (n + 1)) m.StNearest.resize(2 * (n + 1));
    TStmt& same = m.StNearest[2 * n];
    TStmt& greater = m.StNearest[2 * n + 1];
    const std::string from = std::string("SELECT rowid, * FROM ") + DataTable + m.IndexedBy + " WHERE ";
    if (!greater) {
        if (withRowId && prefix == 0) {
            greater = Prepare(m.Db, from + m.RowIdName + " >= ?1 ORDER BY " + m.OrderBy(false) + " LIMIT 1",
                              FTableName);
        } else if (withRowId) {
            same = Prepare(m.Db,
                           from + m.PrefixEquals() + " AND " + m.RowIdName + " >= ?" +
                               std::to_string(prefix + 1) + " ORDER BY " + m.RowIdName + " LIMIT 1",
                           FTableName);
            greater = Prepare(
                m.Db, from + m.PrefixCompare(">") + " ORDER BY " + m.OrderBy(false) + " LIMIT 1", FTableName);
        } else {
            greater = Prepare(
                m.Db, from + m.PrefixCompare(">=", prefix) + " ORDER BY " + m.OrderBy(false) + " LIMIT 1",
                FTableName);
        }
    }
    int64_t rowid = 0;
    std::vector<TFieldValue> row;
    bool found = false;
    if (same) {
        for (size_t i = 0; i < n; ++i)
            Bind(same.get(), static_cast<int>(i + 1), Key[i]);
        found = LoadRow(m.Db, same.get(), rowid, row, FTableName);
    }
    if (!found) {
        for (size_t i = 0; i < (same ? prefix : n); ++i)
            Bind(greater.get(), static_cast<int>(i + 1), Key[i]);
        found = LoadRow(m.Db, greater.get(), rowid, row, FTableName);
    }
    if (!found) {
        Last();
        FEof = true;
        return false;
    }
    m.RowId = rowid;
    m.Current = std::move(row);
    FHasRecord = true;
    FEof = FBof = false;
    return true;
}

// ---- Fields ----

const TFieldValue& TTable::Field(std::string_view Name) const {
    static const TFieldValue empty;
    const int i = FieldIndex(Name);
    if (i < 0) Fail("there is no field '" + std::string(Name) + "'.");
    const auto& values = FAppending ? FImpl->Buffer : FImpl->Current;
    if (!FAppending && !FHasRecord) return empty;
    return static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : empty;
}

std::string TTable::FieldAsString(std::string_view Name) const {
    const TFieldValue& v = Field(Name);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", *d);
        return buf;
    }
    return {};
}

double TTable::FieldAsFloat(std::string_view Name) const {
    const TFieldValue& v = Field(Name);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* s = std::get_if<std::string>(&v)) return std::atof(s->c_str());
    return 0;
}

int64_t TTable::FieldAsInteger(std::string_view Name) const {
    const TFieldValue& v = Field(Name);
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return std::atoll(s->c_str());
    return 0;
}

// ---- Appending ----

void TTable::Append() {
    RequireActive("Appending");
    FImpl->Buffer.assign(FImpl->Fields.size(), TFieldValue{});
    FAppending = true;
}

void TTable::SetField(std::string_view Name, TFieldValue Value) {
    const int i = FieldIndex(Name);
    if (i < 0) Fail("there is no field '" + std::string(Name) + "'.");
    SetField(i, std::move(Value));
}

void TTable::SetField(int Index, TFieldValue Value) {
    if (!FAppending) Fail("fields can only be set while appending.");
    TImpl& m = *FImpl;
    if (Index < 0 || static_cast<size_t>(Index) >= m.Fields.size()) Fail("field number out of range.");
    const TFieldDef& f = m.Fields[static_cast<size_t>(Index)];
    if (f.Type == TFieldType::Float) {
        if (const auto* i = std::get_if<int64_t>(&Value)) Value = static_cast<double>(*i);
    } else if (f.Type == TFieldType::Integer) {
        if (const auto* d = std::get_if<double>(&Value)) Value = static_cast<int64_t>(*d);
    } else if (auto* s = std::get_if<std::string>(&Value)) {
        CutText(*s, f.Size);
    }
    m.Buffer[static_cast<size_t>(Index)] = std::move(Value);
}

void TTable::Cancel() {
    FAppending = false;
}

void TTable::Post() {
    if (!FAppending) Fail("there is no record to post.");
    TImpl& m = *FImpl;
    m.FirstOfRunKnown = m.LastOfRunKnown = false; // a new record may join any run
    if (m.Rows) {
        try {
            m.PostDirect();
        } catch (const ETableError& e) {
            Fail(e.what());
        }
        FAppending = false;
        if (m.BulkKeys) m.CollectKeys();
        m.Buffer[static_cast<size_t>(m.PrimaryField)] = m.RowId;
        std::swap(m.Current, m.Buffer);
        FHasRecord = true;
        FEof = FBof = false;
        return;
    }
    if (!m.StInsert) {
        std::string cols, params;
        for (size_t i = 0; i < m.Fields.size(); ++i) {
            cols += (i ? ", " : "") + SqlName(m.Fields[i].Name);
            params += i ? ", ?" : "?";
        }
        m.StInsert =
            Prepare(m.Db, std::string("INSERT INTO ") + DataTable + " (" + cols + ") VALUES (" + params + ")",
                    FTableName);
    }
    sqlite3_stmt* s = m.StInsert.get();
    for (size_t i = 0; i < m.Fields.size(); ++i) {
        TFieldValue& v = m.Buffer[i];
        if (std::holds_alternative<std::monostate>(v) && static_cast<int>(i) != m.PrimaryField) {
            if (m.Fields[i].Type == TFieldType::String)
                v = std::string();
            else if (m.Fields[i].Type == TFieldType::Float)
                v = 0.0;
            else
                v = int64_t{0};
        }
        Bind(s, static_cast<int>(i + 1), v, true);
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) Fail(sqlite3_errmsg(m.Db));
    FAppending = false;
    m.RowId = sqlite3_last_insert_rowid(m.Db);
    if (FBulk && m.BulkKeys) m.CollectKeys();
    if (m.PrimaryField >= 0) m.Buffer[static_cast<size_t>(m.PrimaryField)] = m.RowId;
    std::swap(m.Current, m.Buffer);
    FHasRecord = true;
    FEof = FBof = false;
    if (FBulk && ++m.BulkRows % BulkBatchRows == 0) Exec(m.Db, "COMMIT; BEGIN", FTableName);
}

void TTable::BeginBulkAppend(bool Ordered) {
    RequireActive("A bulk append");
    if (FMode != TOpenMode::Exclusive) Fail("a bulk append needs the table opened exclusively.");
    if (FBulk) return;
    TImpl& m = *FImpl;
    std::vector<TIndexSpec> specs =
        ReadIndexSpecs(std::string("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name='") +
                       DataTable + "' AND sql IS NOT NULL ORDER BY rowid");
    // The rows' pages written directly: only into an empty replacement (thrown away whole on any
    // failure, so it needs no record of the dropped indexes), and only rows that fit their pages.
    // Where SQLite will not let schema rows be written, its own statements build the whole table.
    const bool direct = Ordered && !m.Replacement.empty() && m.PrimaryField >= 0 && RecordCount() == 0 &&
                        AllowSchemaWrites(m.Db);
    Exec(m.Db, "BEGIN IMMEDIATE", FTableName);
    try {
        uint32_t root = 0;
        if (direct) {
            for (const auto& idx : m.Secondary)
                Exec(m.Db, "DROP INDEX " + SqlName(idx.Name), FTableName);
            TStmt page = Prepare(
                m.Db, std::string("SELECT rootpage FROM sqlite_master WHERE name='") + DataTable + "'",
                FTableName);
            if (sqlite3_step(page.get()) == SQLITE_ROW)
                root = static_cast<uint32_t>(sqlite3_column_int64(page.get(), 0));
            page.reset();
            Exec(m.Db, "COMMIT", FTableName);
            m.Rows = TTableTreeWriter::Open(m.Replacement, root, m.Interrupted);
            size_t largest = 9;
            for (const auto& f : m.Fields)
                largest += f.Type == TFieldType::String ? 3 + 4 * static_cast<size_t>(f.Size) : 9;
            if (m.Rows && largest > m.Rows->MaxRecord()) m.Rows.reset();
            if (!m.Rows) Exec(m.Db, "BEGIN IMMEDIATE", FTableName);
        }
        if (!m.Rows) {
            // What a crash leaves is repaired at the next open from this table of the dropped indexes.
            Exec(m.Db, std::string("CREATE TABLE IF NOT EXISTS ") + PendingTable + " (name TEXT, sql TEXT)",
                 FTableName);
            TStmt add =
                Prepare(m.Db, std::string("INSERT INTO ") + PendingTable + " VALUES (?1, ?2)", FTableName);
            for (const auto& spec : specs) {
                sqlite3_bind_text(add.get(), 1, spec.Name.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(add.get(), 2, spec.Sql.c_str(), -1, SQLITE_STATIC);
                if (sqlite3_step(add.get()) != SQLITE_DONE) Fail(sqlite3_errmsg(m.Db));
                sqlite3_reset(add.get());
            }
            add.reset();
            if (!direct)
                for (const auto& idx : m.Secondary)
                    Exec(m.Db, "DROP INDEX " + SqlName(idx.Name), FTableName);
            Exec(m.Db, "COMMIT; BEGIN", FTableName);
        }
    } catch (...) {
        sqlite3_exec(m.Db, "ROLLBACK", nullptr, nullptr, nullptr);
        m.Rows.reset();
        throw;
    }
    m.DirectIndexes = m.Rows ? std::move(specs) : std::vector<TIndexSpec>{};
    m.ClearStatements();
    m.IndexBeforeBulk = FIndexName;
    SetIndexName(""); // secondary indexes are gone until the end
    m.BulkRows = 0;
    m.StartKeys();
    FBulk = true;
}

void TTable::EndBulkAppend() {
    if (!FBulk) return;
    TImpl& m = *FImpl;
    const std::string keepIndex = m.IndexBeforeBulk;
    FBulk = false;
    FAppending = false;
    m.ClearStatements();
    if (m.Rows) {
        // The connection knows nothing of the new pages: it goes before they are finished.
        CloseConnection();
        m.Rows->Finish();
        m.Rows.reset();
        WriteIndexTrees(std::move(m.DirectIndexes));
        SetIndexName(keepIndex);
        return;
    }
    Exec(m.Db, "COMMIT", FTableName);
    std::vector<TIndexSpec> pending =
        ReadIndexSpecs(std::string("SELECT name, sql FROM ") + PendingTable + " ORDER BY rowid");
    const bool known =
        std::all_of(pending.begin(), pending.end(), [](const TIndexSpec& i) { return !i.Columns.empty(); });
    if (!m.Replacement.empty() && known && !pending.empty()) {
        // A replacement is a file of ours alone, thrown away on failure: its index trees are
        // written straight into it, several at once (see BulkTrees.h).
        Exec(m.Db, std::string("DROP TABLE ") + PendingTable, FTableName);
        CloseConnection();
        WriteIndexTrees(std::move(pending));
    } else {
        BuildIndexes(pending, true);
    }
    SetIndexName(keepIndex);
}

// Indexes (name, statement) as a query lists them, with their fields where the schema read at the
// open knows them.
std::vector<TIndexSpec> TTable::ReadIndexSpecs(const std::string& Query) {
    TImpl& m = *FImpl;
    std::vector<TIndexSpec> specs;
    TStmt list = Prepare(m.Db, Query, FTableName);
    while (sqlite3_step(list.get()) == SQLITE_ROW) {
        TIndexSpec spec{reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 1)),
                        {}};
        for (const auto& d : m.Secondary)
            if (SameText(d.Name, spec.Name)) spec.Columns = d.Fields;
        specs.push_back(std::move(spec));
    }
    return specs;
}

// The connection only: the table stays guarded.
void TTable::CloseConnection() {
    TImpl& m = *FImpl;
    m.ClearStatements();
    if (sqlite3_close(m.Db) != SQLITE_OK) Fail(std::string("cannot be closed: ") + sqlite3_errmsg(m.Db));
    m.Db = nullptr;
}

// Into the replacement, its connection closed; the file is opened anew once the trees are in, and
// SQLite builds the indexes the trees could not hold.
void TTable::WriteIndexTrees(std::vector<TIndexSpec> Indexes) {
    TImpl& m = *FImpl;
    const std::unique_ptr<TKeyRows> keys = std::move(m.BulkKeys);
    const bool written =
        Indexes.empty() || WriteIndexes(m.Replacement, DataTable, Indexes, m.Interrupted, keys.get());
    const bool interrupted = m.Interrupted.load();
    OpenFile(m.Replacement, TOpenMode::Exclusive);
    m.Interrupted = interrupted;
    Exec(m.Db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", FTableName);
    if (!written) BuildIndexes(Indexes, false);
}

// SQLite builds the indexes, each over the whole table.
void TTable::BuildIndexes(const std::vector<TIndexSpec>& Indexes, bool DropPending) {
    TImpl& m = *FImpl;
    Exec(m.Db, "BEGIN IMMEDIATE", FTableName);
    // Sorting in smaller runs lets a helper thread sort while the table is being scanned.
    Exec(m.Db,
         "PRAGMA threads=" + std::to_string(SorterThreads) +
             "; PRAGMA cache_size=" + std::to_string(SorterCacheKiB) + "; " + MapPragma,
         FTableName);
    try {
        for (const auto& idx : Indexes)
            Exec(m.Db, idx.Sql, FTableName);
        if (DropPending) Exec(m.Db, std::string("DROP TABLE ") + PendingTable, FTableName);
        Exec(m.Db, "COMMIT", FTableName);
    } catch (...) {
        sqlite3_exec(m.Db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(m.Db, CachePragma, nullptr, nullptr, nullptr);
        sqlite3_exec(m.Db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
        throw;
    }
    Exec(m.Db, std::string(CachePragma) + "; PRAGMA mmap_size=0", FTableName);
}

void TTable::FlushBuffers() {
    RequireActive("Flushing");
    if (FBulk && !FImpl->Rows) Exec(FImpl->Db, "COMMIT; BEGIN", FTableName);
}

// ---- Replacing a table ----

void TTable::CreateReplacement(const std::vector<TFieldDef>& Fields, const std::vector<TIndexDef>& Indexes) {
    Close();
    const fs::path path = FilePath();
    TImpl& m = *FImpl;
    RemoveStaleTemporaries(path.parent_path());
    std::error_code ec;
    // The name stays guarded for the whole build, as an exclusive open would guard it.
    if (fs::exists(path, ec)) m.Guard.Acquire(path, true, FTableName);
    const fs::path temp = TemporaryTablePath(path);
    try {
        WriteTableFile(temp, TableSql(Fields, Indexes, FTableName), Indexes, FTableName, false);
        m.Replacement = temp;
        OpenFile(temp, TOpenMode::Exclusive);
        // A failed build is thrown away whole: no journal, and the disk is synchronised once, at the commit.
        Exec(m.Db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", FTableName);
    } catch (...) {
        m.Replacement = temp;
        DiscardReplacement();
        throw;
    }
}

bool TTable::Replacing() const {
    return !FImpl->Replacement.empty();
}

void TTable::DiscardReplacement() {
    TImpl& m = *FImpl;
    FBulk = FAppending = FHasRecord = false;
    FEof = FBof = true;
    m.BulkKeys.reset();
    m.CloseDb();
    m.Rows.reset(); // after the connection: closing its descriptor drops the process's locks on the file
    if (!m.Replacement.empty()) RemoveTableFile(m.Replacement);
    m.Replacement.clear();
    m.Guard.Release();
}

void TTable::CommitReplacement() {
    RequireActive("Committing a replacement");
    TImpl& m = *FImpl;
    if (m.Replacement.empty()) Fail("there is no replacement to commit.");
    try {
        if (FBulk) EndBulkAppend();
        // The connection goes, the lock on the new file stays: nobody else sees it before it is ours.
        m.ClearStatements();
        if (sqlite3_close(m.Db) != SQLITE_OK) Fail(std::string("cannot be closed: ") + sqlite3_errmsg(m.Db));
        m.Db = nullptr;
        if (const int fd = ::open(m.Replacement.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            const bool synced = ::fsync(fd) == 0;
            const int err = errno;
            ::close(fd);
            if (!synced) Fail(std::string("cannot be written: ") + std::strerror(err));
        }
        const fs::path path = FilePath();
        std::error_code ec;
        // A table made under this name by someone else during the build is replaced as well, if free.
        if (fs::exists(path, ec)) m.Guard.Acquire(path, true, FTableName);
        RemoveSideFiles(path); // a stale journal must not be played into the new file
        if (std::rename(m.Replacement.c_str(), path.c_str()) != 0)
            Fail(std::string("cannot be replaced: ") + std::strerror(errno));
        m.Replacement.clear();
        // The rename reaches the disk before anything relies on it.
        if (const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    } catch (...) {
        DiscardReplacement();
        throw;
    }
    m.Guard.Release();
    OpenFile(FilePath(), TOpenMode::Exclusive);
}

void TTable::Interrupt() {
    FImpl->Interrupted = true;
}
