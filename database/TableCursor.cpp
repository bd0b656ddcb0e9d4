// The cursor: the active index, moving through it, reading rows in batches, finding keys and the
// fields of the current record.

#include "IniFile.h"
#include "TableInternals.h"

#include <cstdio>
#include <cstdlib>

using namespace store;

// Dispatches on the value's alternative, and anything that is not an integer, a double or a string
// is bound as NULL. With StaticText set, SQLite keeps a pointer to the string's bytes instead of
// copying them, so the string must stay alive and unchanged until the statement is reset or
// rebound.
void store::Bind(sqlite3_stmt* S, int Param, const TFieldValue& V, bool StaticText) {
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

// ---- Navigation ----

void TTable::SetIndexName(std::string_view Name) {
    TImpl& m = *FImpl;
    // While the table is inactive, only the name is stored: no index lookup and no statement
    // preparation happen here.
    if (!Active()) {
        FIndexName = std::string(Name);
        return;
    }
    std::vector<int> key;
    std::string name;
    if (!Name.empty()) {
        // The index is looked up case-insensitively, and the stored name takes the index's own
        // spelling.
        const auto it = std::find_if(m.Secondary.begin(), m.Secondary.end(),
                                     [&](const TIndexDef& i) { return SameText(i.Name, Name); });
        if (it == m.Secondary.end()) Fail("there is no index '" + std::string(Name) + "'.");
        for (const auto& f : it->Fields)
            key.push_back(FieldIndex(f));
        name = it->Name;
    }
    // The old statements are dropped before the key fields change, because their SQL was built
    // from the previous prefix and ordering column.
    m.ClearStatements();
    m.KeyFields = key;
    // The walk order is the prefix of the key up to the primary key, then the primary key: an index
    // that holds the primary key ends there, any other one is broken by it.
    m.Prefix.clear();
    m.RowIdName = "rowid";
    // Example: index (Name, Id, Date) with Id as the primary field gives Prefix [Name] and
    // RowIdName "Id", and Date is never used. Index (Name, City) gives Prefix [Name, City] and
    // RowIdName "rowid".
    for (int f : key) {
        if (f == m.PrimaryField) {
            m.RowIdName = SqlName(m.Fields[f].Name);
            break;
        }
        m.Prefix.push_back(f);
    }
    // With an empty prefix the walk is in plain rowid order, so no index is forced.
    m.IndexedBy = m.Prefix.empty() ? std::string() : " INDEXED BY " + SqlName(name);
    FIndexName = name;

    // SQLite uses a row-value comparison only up to an index column that is the primary key, so
    // every step is two seeks that each use the whole of their condition: the rest of the run of
    // equal prefixes (prefix = ? AND key > ?), then the next prefix ((prefix) > (?)).
    const std::string from = std::string("SELECT rowid, * FROM ") + DataTable + m.IndexedBy;
    // The placeholder for the primary key comes after the prefix values: with two prefix fields it
    // is ?3.
    const std::string last = "?" + std::to_string(m.Prefix.size() + 1);
    m.StFirst = Prepare(m.Db, from + " ORDER BY " + m.OrderBy(false) + " LIMIT 1", FTableName);
    m.StLast = Prepare(m.Db, from + " ORDER BY " + m.OrderBy(true) + " LIMIT 1", FTableName);
    // By primary key whatever the index: INDEXED BY would make this a scan of the index.
    m.StById =
        Prepare(m.Db, std::string("SELECT rowid, * FROM ") + DataTable + " WHERE rowid = ?1", FTableName);
    // Without a prefix, a step is a single comparison on rowid in each direction.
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
        // The edge statements are used only when the current row is known to be the first
        // (forward) or last (backward) of its run of equal prefixes.
        m.StNextEdge = Prepare(m.Db,
                               from + " WHERE " + key + "> (" + params + last + ") ORDER BY " +
                                   m.OrderBy(false) + " LIMIT 1",
                               FTableName);
        m.StPriorEdge = Prepare(m.Db,
                                from + " WHERE " + key + "< (" + params + last + ") ORDER BY " +
                                    m.OrderBy(true) + " LIMIT 1",
                                FTableName);
    }
    // The remembered run edges are rowids from the previous ordering and no longer mean anything.
    m.FirstOfRunKnown = m.LastOfRunKnown = false;
}

namespace {

// Converts a column by its storage class. Blobs fall to the default branch and are read as text;
// the length comes from sqlite3_column_bytes, so embedded zero bytes are kept.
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

// Steps a positioning query; on a row, makes it the current record. The statement is reset at once
// so that no read lock outlives the call.
bool LoadRow(sqlite3* Db, sqlite3_stmt* S, int64_t& RowId, std::vector<TFieldValue>& Current,
             const std::string& Table) {
    const int rc = sqlite3_step(S);
    if (rc == SQLITE_ROW) {
        // Every positioning query selects "rowid, *", so column 0 is the rowid and the record's
        // fields start at column 1.
        RowId = sqlite3_column_int64(S, 0);
        const int n = sqlite3_column_count(S) - 1;
        Current.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            Current[static_cast<size_t>(i)] = ColumnValue(S, i + 1);
    }
    // Reset and clear happen before the error check, so the statement can be reused even after a
    // failed step.
    sqlite3_reset(S);
    sqlite3_clear_bindings(S);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw ETableError("Table '" + Table + "': " + sqlite3_errmsg(Db));
    return rc == SQLITE_ROW;
}

} // namespace

// The first row of the whole order is also the first of its run, so a forward Step from here can
// use the single edge query. On an empty table nothing is known and Eof is set.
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

// Mirror of First: the last row is the last of its run, which lets a backward Step use the edge
// query.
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

// Moves one record in the index order. Without a current record it goes to First or Last. A failed
// move leaves the current record in place and sets only Eof or Bof.
bool TTable::Step(bool Forward) {
    RequireActive("Moving");
    FAppending = false;
    TImpl& m = *FImpl;
    if (!FHasRecord) return Forward ? First() : Last();
    int64_t rowid = m.RowId;
    std::vector<TFieldValue> row;
    bool found = false;
    // Forward from the first row of its run, no equal prefix lies before the current key, so the
    // whole-key comparison is cheap and one query replaces two.
    const bool edge =
        Forward ? m.FirstOfRunKnown && m.FirstOfRun == m.RowId : m.LastOfRunKnown && m.LastOfRun == m.RowId;
    if (!m.Prefix.empty() && edge) {
        sqlite3_stmt* past = (Forward ? m.StNextEdge : m.StPriorEdge).get();
        BindPrefix(past, m.Prefix, m.Current, &m.RowId);
        found = LoadRow(m.Db, past, rowid, row, FTableName);
        // The whole-key query covers both the rest of the run and the later prefixes, so finding
        // nothing means the end in this direction.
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
        // With an empty prefix, StNextGreater and StPriorLess take only the rowid as ?1.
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

// Returns up to Count rows starting with the current record (>= / <=) in the chosen direction, and
// moves the cursor to the row after the last one returned. Statements are prepared on first use
// and cached per direction, slot 0 forward and 1 backward.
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
    // Only StRowsSame is checked, because StRowsGreater for the same direction is prepared
    // together with it.
    if (!m.StRowsSame[d]) {
        const std::string last = "?" + std::to_string(m.Prefix.size() + 1);
        // With no prefix, ?1 is the rowid and ?3 is the limit: BindPrefix binds ?1 (prefix size
        // plus one), and ?2 stays unbound.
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
        // The limit is what is still missing. Example: Count 10 asks for 11; if the rest of the
        // run gives 4, the next-prefix query asks for 7.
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
    // A second query is needed only with a prefix, to continue past the current run into the
    // following prefixes.
    if (static_cast<int64_t>(out.size()) < want && !m.Prefix.empty()) {
        BindPrefix(m.StRowsGreater[d].get(), m.Prefix, m.Current);
        run(m.StRowsGreater[d].get(), n + 1);
    }
    // A full batch means there is a record after the Count returned ones: it becomes current and
    // is removed from the result.
    if (static_cast<int64_t>(out.size()) == want) {
        m.RowId = out.back().Bookmark;
        m.Current = std::move(out.back().Values);
        out.pop_back();
        FEof = FBof = false;
    } else {
        // Fewer rows than asked for: the last row returned becomes current and stays in the
        // result, and the end in this direction is flagged. Example: Count 3 with 2 rows left
        // returns 2, and the second becomes current.
        if (!out.empty()) {
            m.RowId = out.back().Bookmark;
            m.Current = out.back().Values;
        }
        (Forward ? FEof : FBof) = true;
    }
    return out;
}

// Returns the zero-based position of the current record in the index order, counted as the rows
// ordered before it. It returns 0 when there is no record.
int64_t TTable::Position() {
    RequireActive("Counting records");
    TImpl& m = *FImpl;
    if (!FHasRecord) return 0;
    auto count = [&](TStmt& St, const std::string& Where, bool WithRowId) {
        // The Where text is used only when the statement is first prepared; later calls reuse the
        // cached statement.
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
    // Rows with a smaller prefix, plus rows with the same prefix and a smaller primary key.
    // Example: 40 rows with earlier cities and 3 earlier ids in the same city give position 43.
    return count(m.StCountLess, m.PrefixCompare("<"), false) +
           count(m.StCountSame, m.PrefixEquals() + " AND " + m.RowIdName + " < " + last, true);
}

// Position 0 is the first record, or the last with FromEnd. The rowid found at that offset is
// loaded through GotoBookmark. A negative position or one past the end returns false and leaves
// the cursor where it was.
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

// Returns the rowids of Count rows starting at Position in forward index order. The statement is
// prepared on every call rather than cached.
std::vector<int64_t> TTable::BookmarksAt(int64_t Position, int64_t Count) {
    RequireActive("Reading");
    TImpl& m = *FImpl;
    std::vector<int64_t> out;
    if (Position < 0 || Count <= 0) return out;
    const TStmt st = Prepare(m.Db,
                             std::string("SELECT rowid FROM ") + DataTable + m.IndexedBy + " ORDER BY " +
                                 m.OrderBy(false) + " LIMIT ?2 OFFSET ?1",
                             FTableName);
    sqlite3_bind_int64(st.get(), 1, Position);
    sqlite3_bind_int64(st.get(), 2, Count);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(st.get(), 0));
    if (rc != SQLITE_DONE) Fail(sqlite3_errmsg(m.Db));
    return out;
}

std::vector<std::string> TTable::NavigationPlans() {
    RequireActive("Explaining");
    TImpl& m = *FImpl;
    std::vector<std::string> out;
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text. Statements that were never
    // prepared are skipped.
    auto explain = [&](sqlite3_stmt* S) {
        if (!S) return;
        const std::string sql = sqlite3_sql(S);
        TStmt plan = Prepare(m.Db, "EXPLAIN QUERY PLAN " + sql, FTableName);
        std::string text = sql + " =>";
        while (sqlite3_step(plan.get()) == SQLITE_ROW)
            text += std::string(" ") + reinterpret_cast<const char*>(sqlite3_column_text(plan.get(), 3));
        out.push_back(text);
    };
    // Running the lazily prepared lookups once makes their plans appear too. The record is then
    // reloaded by bookmark, which also resets Eof and Bof to false.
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

// The bookmark is the record's rowid, so it stays valid across index changes.
int64_t TTable::Bookmark() const {
    if (!FHasRecord) Fail("there is no current record.");
    return FImpl->RowId;
}

// A missing rowid returns false and leaves the current record unchanged. The known run edges are
// not updated here.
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

// Goes to the first record whose key is at or after Key, whose values are given in index field
// order. If no such record exists, it lands on the last record with Eof set and returns false.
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
    // Only the greater query is checked: the same-prefix one exists only in the middle case and is
    // prepared along with it.
    if (!greater) {
        // No prefix but a primary-key value: a single comparison on the primary key.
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
    // First the rest of the run with an equal prefix and primary key >= the given one, then the
    // next greater prefix, bound with the prefix values only.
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
    // Fields are read from the append buffer while appending. Without a current record, or past
    // the end of the values, an empty (null) value is returned.
    static const TFieldValue empty;
    const int i = FieldIndex(Name);
    if (i < 0) Fail("there is no field '" + std::string(Name) + "'.");
    const auto& values = FAppending ? FImpl->Buffer : FImpl->Current;
    if (!FAppending && !FHasRecord) return empty;
    return static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : empty;
}

std::string TTable::FieldAsString(std::string_view Name) const {
    return ValueAsString(Field(Name));
}

double TTable::FieldAsFloat(std::string_view Name) const {
    return ValueAsFloat(Field(Name));
}

int64_t TTable::FieldAsInteger(std::string_view Name) const {
    const TFieldValue& v = Field(Name);
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    // Doubles are truncated toward zero, and strings are parsed by atoll, which gives 0 when no
    // leading number is found. Null gives 0.
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) return std::atoll(s->c_str());
    return 0;
}
