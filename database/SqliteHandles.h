#pragma once
// Owning handles of SQLite connections and statements, for the store's sources only.

#include <sqlite3.h>

#include <memory>

struct TDbCloser {
    void operator()(sqlite3* Db) const { sqlite3_close_v2(Db); }
};
struct TStmtFinalizer {
    void operator()(sqlite3_stmt* S) const { sqlite3_finalize(S); }
};
using TDb = std::unique_ptr<sqlite3, TDbCloser>;
using TStmt = std::unique_ptr<sqlite3_stmt, TStmtFinalizer>;
