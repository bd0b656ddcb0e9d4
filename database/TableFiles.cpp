// The files of a data location: table names, the listing, new table files and their temporaries.

#include "DataLocations.h"
#include "IniFile.h"
#include "TableInternals.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

using namespace store;

namespace {

// A file of this store: a SQLite header with the store's application id.
bool IsStoreFile(const fs::path& Path) {
    // A path in the lock registry is accepted without reading its header.
    if (InLockRegistry(Path)) return true;
    std::ifstream in(Path, std::ios::binary);
    unsigned char header[72];
    // Files shorter than the 72-byte prefix of a SQLite header are not store files.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
    // The SQLite header stores the application id as a big-endian 32-bit value at offset 68.
    const uint32_t id = (uint32_t(header[68]) << 24) | (uint32_t(header[69]) << 16) |
                        (uint32_t(header[70]) << 8) | uint32_t(header[71]);
    return id == static_cast<uint32_t>(ApplicationId);
}

// String fields are declared as VARCHAR(Size), which FieldFromSchema reads back. TEXT is the
// fallback for values outside the three listed types.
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

} // namespace

namespace store {

// Removes SQLite's rollback journal, WAL and shared-memory files; failures are ignored through the
// error code.
void RemoveSideFiles(const fs::path& Path) {
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        fs::remove(Path.string() + suffix, ec);
}

TFieldDef FieldFromSchema(std::string Name, const std::string& Declared) {
    const std::string t = Upper(Declared);
    TFieldDef f{std::move(Name), TFieldType::String, 0};
    // INT is tested first, so "INTEGER" and "BIGINT" become Integer. Example: "VARCHAR(40)"
    // becomes a String of size 40, and "TEXT" a String of size 0.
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

void RemoveTableFile(const fs::path& Path) {
    std::error_code ec;
    fs::remove(Path, ec);
    RemoveSideFiles(Path);
}

fs::path CreateTemporaryTable(const fs::path& Path, TFileLock& Lock, const std::string& Table) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Example: "cities.db" becomes ".cities.db.new4321-1". The leading dot keeps it out of
        // ListTables, and the process id and atomic counter keep names distinct between processes
        // and threads.
        const fs::path temp =
            Path.parent_path() / ("." + Path.filename().string() + ".new" + std::to_string(::getpid()) + "-" +
                                  std::to_string(++counter));
        RemoveTableFile(temp); // left by a dead process of the same number: the name is this process's now
        // A failed Create moves on to the next name, for at most 100 attempts.
        if (Lock.Create(temp, Table)) return temp;
    }
    throw ETableError("Table '" + Table + "': no temporary file could be kept in '" +
                      Path.parent_path().string() + "'.");
}

void WriteTableFile(const fs::path& File, const std::string& TableSql, const std::vector<TIndexDef>& Indexes,
                    const std::string& Table, bool Durable) {
    sqlite3* db = nullptr;
    try {
        // The file is opened without SQLITE_OPEN_CREATE, so it must already exist, as made by the
        // lock. Any failure closes it, deletes it and rethrows.
        if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw ETableError("Table '" + Table +
                              "': cannot be created: " + (db ? sqlite3_errmsg(db) : "out of memory"));
        // A table built for a replacement is filled in bulk: larger pages mean fewer of them to split,
        // write and walk when its indexes are built.
        if (!Durable) Exec(db, "PRAGMA synchronous=OFF; PRAGMA page_size=16384", Table);
        // The application id is what IsStoreFile looks for. The schema is written in a single
        // transaction.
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
        // An unnamed index is the primary key: one integer field, declared INTEGER PRIMARY KEY,
        // which makes it SQLite's rowid.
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
        // Every other field is NOT NULL with a default of '' for strings and 0 for numbers.
        if (f.Name == primary)
            sql += " PRIMARY KEY";
        else
            sql += f.Type == TFieldType::String ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0";
    }
    sql += ")";
    return sql;
}

} // namespace store

// ---- Names ----

std::string TableFileName(std::string_view Name) {
    // Example: "cities" becomes "cities.db", "cities.db" is kept as is, and ".db" is rejected. The
    // checks keep the name a single file inside the location.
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
    // Dead temporaries are removed first. Only names ending in .db that do not start with a dot,
    // belong to regular files and carry the store header are listed, in sorted order.
    RemoveDeadTemporaries(dir);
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

void TTable::CreateTable(const std::vector<TFieldDef>& Fields, const std::vector<TIndexDef>& Indexes) {
    Close();
    const fs::path path = FilePath();
    const std::string sql = TableSql(Fields, Indexes, FTableName);

    // Built under a temporary name and renamed into place, so readers never see half a table.
    RemoveDeadTemporaries(path.parent_path());
    TFileLock live;
    const fs::path temp = CreateTemporaryTable(path, live, FTableName);
    WriteTableFile(temp, sql, Indexes, FTableName);
    try {
        TFileLock old;
        std::error_code ec;
        // An existing table file is locked before it is replaced, and that lock is held until the
        // rename has happened.
        if (fs::exists(path, ec)) old.Acquire(path, true, FTableName);
        RemoveSideFiles(path); // a stale journal must not be played into the new file
        if (std::rename(temp.c_str(), path.c_str()) != 0)
            Fail(std::string("cannot be created: ") + std::strerror(errno));
    } catch (...) {
        RemoveTableFile(temp);
        throw;
    }
}

// The file is locked before unlinking, so it is not deleted while another holder has it. Side
// files are removed afterwards.
void TTable::DeleteTable() {
    Close();
    const fs::path path = FilePath();
    RemoveDeadTemporaries(path.parent_path());
    TFileLock lock;
    lock.Acquire(path, true, FTableName);
    if (::unlink(path.c_str()) != 0) Fail(std::string("cannot be deleted: ") + std::strerror(errno));
    RemoveSideFiles(path);
}
