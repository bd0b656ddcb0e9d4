// Appending records, bulk appends with their index builds, and replacing a table whole.

#include "IniFile.h"
#include "TableInternals.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace store;

// Cuts text to Size characters without splitting a UTF-8 sequence.
void store::CutText(std::string& S, int32_t Size) {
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
    RemoveDeadTemporaries(path.parent_path());
    std::error_code ec;
    // The name stays guarded for the whole build, as an exclusive open would guard it.
    if (fs::exists(path, ec)) m.Guard.Acquire(path, true, FTableName);
    fs::path temp;
    try {
        // The connection's lock holds the new file from its first instant: it marks the file as live.
        temp = CreateTemporaryTable(path, m.Lock, FTableName);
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
