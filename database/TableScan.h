#pragma once
// Whole columns of a table in primary-key order, read in batches: the fast way through a table of
// a million rows when every record is wanted ("Show all objects"). Read-only; the navigation of
// the table object is left alone.

#include "TableStore.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

class TTableScan {
  public:
    // Table must be open (shared or exclusive) and stay open until the scan is gone. Fields are
    // named as in the table (case-insensitive); a missing one throws ETableError.
    TTableScan(TTable& Table, const std::vector<std::string>& Fields);
    ~TTableScan();
    TTableScan(const TTableScan&) = delete;
    TTableScan& operator=(const TTableScan&) = delete;

    // The next rows, up to Count: Columns[f][r] is field f of row r as a real (text converted as
    // SQLite converts it, NULL as 0). Each column is resized to the number of rows read, which is 0
    // once the table is through. Throws ETableError when the file cannot be read.
    size_t Read(size_t Count, std::vector<std::vector<double>>& Columns);

  private:
    TTable& FTable;
    sqlite3_stmt* FStmt = nullptr;
    int FColumns = 0;
    bool FDone = false;
};
