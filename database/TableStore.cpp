// The table object: opening and closing a table, its schema, indexes and record count. The cursor,
// appending and replacing are in TableCursor.cpp and TableAppend.cpp, the files of a location in
// TableFiles.cpp, the locks between processes in TableLocks.cpp.

#include "DataLocations.h"
#include "IniFile.h"
#include "TableInternals.h"

using namespace store;

std::string TTable::TImpl::Column(int F) const {
    return SqlName(Fields[static_cast<size_t>(F)].Name);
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

void store::Exec(sqlite3* Db, const std::string& Sql, const std::string& Table) {
    char* err = nullptr;
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(Db);
        sqlite3_free(err);
        throw ETableError("Table '" + Table + "': " + msg);
    }
}

TStmt store::Prepare(sqlite3* Db, const std::string& Sql, const std::string& Table) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        throw ETableError("Table '" + Table + "': " + sqlite3_errmsg(Db));
    return TStmt(s);
}

void TTable::Open(TOpenMode Mode) {
    Close();
    const fs::path path = FilePath();
    // Whoever opens a location, for reading too, clears away what killed imports left there.
    RemoveDeadTemporaries(path.parent_path());
    OpenFile(path, Mode);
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
        sqlite3_busy_timeout(m.Db, m.LockWaitMs);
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

void TTable::SetLockWait(int Milliseconds) {
    FImpl->LockWaitMs = std::max(Milliseconds, 0);
    if (FImpl->Db) sqlite3_busy_timeout(FImpl->Db, FImpl->LockWaitMs);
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
