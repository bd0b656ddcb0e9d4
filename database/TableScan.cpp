#include "TableScan.h"

#include <sqlite3.h>

TTableScan::TTableScan(TTable& Table, const std::vector<std::string>& Fields) : FTable(Table) {
    sqlite3* db = Table.Connection();
    if (!db) throw ETableError("Table '" + Table.TableName() + "' is not open.");
    // One statement walks the whole table: rowid order is the order of its pages, and the table's
    // lock is held for the whole open, so no step pays for a seek or a lock.
    std::string sql = "SELECT ";
    for (const std::string& f : Fields) {
        const int index = Table.FieldIndex(f);
        if (index < 0) throw ETableError(Table.TableName() + " has no field " + f);
        sql += (FColumns++ ? ", " : "") + SqlName(Table.Fields()[size_t(index)].Name);
    }
    sql += std::string(" FROM ") + TTable::RecordsTableName() + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &FStmt, nullptr) != SQLITE_OK)
        throw ETableError("Table '" + Table.TableName() + "': " + sqlite3_errmsg(db));
}

TTableScan::~TTableScan() {
    sqlite3_finalize(FStmt);
}

size_t TTableScan::Read(size_t Count, std::vector<std::vector<double>>& Columns) {
    Columns.resize(size_t(FColumns));
    for (auto& c : Columns)
        c.resize(Count);
    size_t rows = 0;
    while (!FDone && rows < Count) {
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_DONE) {
            FDone = true;
            break;
        }
        if (rc != SQLITE_ROW)
            throw ETableError("Table '" + FTable.TableName() +
                              "' cannot be read: " + sqlite3_errmsg(FTable.Connection()));
        for (int c = 0; c < FColumns; ++c)
            Columns[size_t(c)][rows] = sqlite3_column_double(FStmt, c);
        ++rows;
    }
    for (auto& c : Columns)
        c.resize(rows);
    return rows;
}
