#include "AllObjects.h"

#include "CatalogueBody.h"
#include "TableStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>

namespace {

// Rows per query: large enough that the query costs nothing per row, small enough that progress
// and Cancel answer within a few hundredths of a second.
constexpr int BatchRows = 32768;

class TReadOnlyDb {
  public:
    explicit TReadOnlyDb(const std::string& Path) {
        if (sqlite3_open_v2(Path.c_str(), &FDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            Fail("Cannot open " + Path);
    }
    ~TReadOnlyDb() {
        sqlite3_finalize(FStmt);
        sqlite3_close(FDb);
    }
    sqlite3_stmt* Prepare(const char* Sql) {
        if (sqlite3_prepare_v2(FDb, Sql, -1, &FStmt, nullptr) != SQLITE_OK) Fail("Cannot read the table");
        return FStmt;
    }
    [[noreturn]] void Fail(const std::string& What) const {
        throw ETableError(What + ": " + (FDb ? sqlite3_errmsg(FDb) : "out of memory"));
    }

  private:
    sqlite3* FDb = nullptr;
    sqlite3_stmt* FStmt = nullptr;
};

} // namespace

TAllObjectsReport ReadAllObjects(const std::string& Location, const std::string& TableName, TColor Color,
                                 TBodyVector& Bodies, const TAllObjectsProgress& Progress) {
    // The store resolves the location, checks the table and holds its shared lock while the rows
    // are read past it.
    TTable table;
    table.SetLocation(Location);
    table.SetTableName(TableName);
    table.Open(TOpenMode::Shared);
    std::string columns;
    for (TMinorBodyField f : ElementFields) {
        const char* field = MinorBodyFieldNames[f];
        if (!table.HasField(field)) throw ETableError(table.TableName() + " has no field " + field);
        columns += std::string(", ") + field;
    }
    const int64_t total = table.RecordCount();

    TReadOnlyDb db(table.FilePath().string());
    sqlite3_stmt* stmt = db.Prepare(
        ("SELECT rowid" + columns + " FROM records WHERE rowid > ?1 ORDER BY rowid LIMIT ?2").c_str());
    const size_t first = Bodies.size();
    Bodies.reserve(first + static_cast<size_t>(total));
    TAllObjectsReport report;
    sqlite3_int64 key = INT64_MIN;
    for (;;) {
        sqlite3_reset(stmt);
        sqlite3_bind_int64(stmt, 1, key);
        sqlite3_bind_int(stmt, 2, BatchRows);
        int rows = 0, rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            ++rows;
            key = sqlite3_column_int64(stmt, 0);
            double v[7];
            for (int c = 0; c < 7; ++c)
                v[c] = sqlite3_column_double(stmt, c + 1);
            const TOrbitalElements e = RowToElements(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
            if (!IsDrawableEllipse(e)) {
                ++report.Skipped;
                continue;
            }
            Bodies.push_back(std::make_unique<TCatalogueBody>(e, Color));
        }
        if (rc != SQLITE_DONE) db.Fail("Cannot read " + table.TableName());
        report.Rows += rows;
        if (rows < BatchRows) break;
        if (Progress && !Progress(report.Rows, total)) {
            report.Cancelled = true;
            Bodies.resize(first);
            return report;
        }
    }
    if (Progress) Progress(report.Rows, std::max(total, report.Rows));
    return report;
}

void AppendBodies(TOEObjectList& List, TBodyVector&& Bodies) {
    List.Reserve(static_cast<size_t>(List.Count()) + Bodies.size());
    for (auto& body : Bodies)
        List.Add(std::move(body));
    Bodies.clear();
    Bodies.shrink_to_fit();
}

void SplitTableSpec(const std::string& Spec, const std::string& DefaultLocation, std::string& Location,
                    std::string& TableName) {
    const size_t colon = Spec.rfind(':');
    const bool driveOnly = colon == 1 && Spec.size() > 2 && (Spec[2] == '/' || Spec[2] == '\\');
    if (colon == std::string::npos || driveOnly) {
        Location = DefaultLocation;
        TableName = Spec;
        return;
    }
    Location = Spec.substr(0, colon);
    TableName = Spec.substr(colon + 1);
}
