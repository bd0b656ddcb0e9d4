/*
 * Serves a table's rows to a grid view without reading them all. RowAt keeps a sliding deque of
 * rows starting at row FBase. Fetch either extends that deque at one end or refills it around a
 * jump, and it puts the table's current record back when there was one. data, IsSelected and KeyAt
 * all read through RowAt, so the view's requests drive the fetching. A selection is an optional
 * range counted in one index order, keys excluded from that range, and single keys in the order
 * they were chosen; RangeToKeys turns the range into keys when the order changes or a second range
 * joins. TSelectedRows walks that selection in batches.
 */
#include "TableGridModel.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>

#include <algorithm>
#include <climits>

namespace {

constexpr int Block = 200;       // rows read when the view jumps
constexpr int64_t Near = 2000;   // a request this close to the window extends it
// Rows that go past this limit are dropped from the end of the window far from the request.
constexpr size_t MaxRows = 6000; // the window never holds more

} // namespace

// The columns are the same for every table; a column whose field a table lacks shows empty.
const std::vector<TTableGridModel::TColumn>& TTableGridModel::Columns() {
    static const std::vector<TColumn> columns = {
        {"NO", "ID", 41},
        {"NAME", "NAME", 159},
        {"A", "Semi major axis", 0},
        {"E", "Eccentricity", 0},
        {"I", "Inclination", 0},
        {"CLASS", "Classification", 66},
        {"ISNEA", "is NEA", 38},
        {"ISPHA", "is PHA", 38},
        {"Reference", "Reference", 72},
        {"Computer", "Computer", 66},
    };
    return columns;
}

TTableGridModel::TTableGridModel(TTable& Table, QObject* Parent)
    : QAbstractTableModel(Parent), FTable(Table) {}

int TTableGridModel::rowCount(const QModelIndex& Parent) const {
    // The count is clamped to INT_MAX because Qt counts rows in int while FCount is 64-bit.
    return Parent.isValid() ? 0 : static_cast<int>(std::min<int64_t>(FCount, INT_MAX));
}

int TTableGridModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(Columns().size());
}

void TTableGridModel::Reload() {
    beginResetModel();
    FRows.clear();
    FBase = 0;
    FCount = 0;
    // All columns start at -1, so a closed table or a failed lookup leaves every cell empty.
    FFieldOf.assign(Columns().size(), -1);
    if (FTable.Active()) {
        // The range's row numbers only hold in the index it was made in, so it becomes keys before
        // the new order is counted.
        if (FRange && FTable.IndexName() != FRange->Order) RangeToKeys(); // a new sort order
        try {
            FCount = FTable.RecordCount();
            for (size_t c = 0; c < Columns().size(); ++c)
                FFieldOf[c] = FTable.FieldIndex(Columns()[c].Field);
        } catch (const ETableError&) {
            // A failing table opens as empty instead of throwing out of the reset.
            FCount = 0;
        }
    }
    // No row shows the record indicator until SetCurrentRow is called again.
    FCurrentRow = -1;
    endResetModel();
}

// The pointer points into the deque and is valid only until a later fetch, which can clear the
// deque or drop rows from it.
const TTableRow* TTableGridModel::RowAt(int64_t Row) const {
    if (Row < 0 || Row >= FCount) return nullptr;
    auto inWindow = [&] { return Row >= FBase && Row < FBase + static_cast<int64_t>(FRows.size()); };
    if (!inWindow()) {
        // While suspended or closed, only rows already in the window are returned; other rows read
        // as null and paint as empty cells.
        if (FSuspended || !FTable.Active()) return nullptr;
        try {
            Fetch(Row);
        } catch (const ETableError&) {
            // Painting goes on with empty cells; the next request tries again.
            FRows.clear();
            return nullptr;
        }
        // A fetch can come back short, at the end of the table or when a position isn't found, so
        // the row is checked again.
        if (!inWindow()) return nullptr;
    }
    return &FRows[static_cast<size_t>(Row - FBase)];
}

// The case is chosen by distance. A row within Near after the window's end is appended, one within
// Near before its start is prepended, and any other row replaces the window. With the window
// 0..199 and row 250, the read starts at row 199 and takes 250 - 200 + 200 + 1 = 251 rows;
// dropping the repeated first one appends rows 200..449.
void TTableGridModel::Fetch(int64_t Row) const {
    // The table's current record is the browser's current row: it is put back afterwards.
    const bool had = FTable.HasRecord();
    const int64_t mark = had ? FTable.Bookmark() : 0;
    const int64_t end = FBase + static_cast<int64_t>(FRows.size());
    if (!FRows.empty() && Row >= end && Row < end + Near) {
        // On from the last fetched row (which is read again and dropped).
        FTable.GotoBookmark(FRows.back().Bookmark);
        auto rows = FTable.ReadRows(static_cast<int>(Row - end) + Block + 1);
        for (size_t i = 1; i < rows.size(); ++i)
            FRows.push_back(std::move(rows[i]));
        // Trimming from the front keeps the rows just read, and FBase moves on by one for each row
        // dropped.
        while (FRows.size() > MaxRows) {
            FRows.pop_front();
            ++FBase;
        }
    } else if (!FRows.empty() && Row < FBase && Row >= FBase - Near) {
        FTable.GotoBookmark(FRows.front().Bookmark);
        // With false the read walks back from the first held row, so each new row after the
        // repeated first goes in front and FBase drops by one.
        auto rows = FTable.ReadRows(static_cast<int>(FBase - Row) + Block + 1, false);
        for (size_t i = 1; i < rows.size(); ++i) {
            FRows.push_front(std::move(rows[i]));
            --FBase;
        }
        // Here the rows far from the request are at the back, so trimming there leaves FBase as it
        // is.
        while (FRows.size() > MaxRows)
            FRows.pop_back();
    } else {
        // A jump: counted from the nearer end of the index.
        const int64_t start = std::max<int64_t>(0, Row - Block / 2);
        FRows.clear();
        FBase = start;
        // With FCount 1000 and start 900, 900 > 99, so the table is positioned at 99 counted from
        // the end.
        const bool found = start <= FCount - 1 - start ? FTable.GotoPosition(start)
                                                       : FTable.GotoPosition(FCount - 1 - start, true);
        if (found)
            for (auto& r : FTable.ReadRows(Block))
                FRows.push_back(std::move(r));
    }
    if (had) FTable.GotoBookmark(mark);
}

QVariant TTableGridModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid()) return {};
    const int64_t row = Index.row();
    switch (Role) {
    case Qt::DisplayRole: {
        // FFieldOf is empty before the first Reload, so every cell is empty until then.
        const int field = FFieldOf.empty() ? -1 : FFieldOf[static_cast<size_t>(Index.column())];
        if (field < 0) return {}; // a field the table lacks: an empty column
        const TTableRow* r = RowAt(row);
        if (!r || static_cast<size_t>(field) >= r->Values.size()) return {};
        const TFieldValue& v = r->Values[static_cast<size_t>(field)];
        if (const auto* i = std::get_if<int64_t>(&v)) return QString::number(*i);
        if (const auto* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
        if (const auto* s = std::get_if<std::string>(&v)) return QString::fromStdString(*s);
        return {};
    }
    case Qt::TextAlignmentRole: {
        const int c = Index.column();
        return c == 0 || (c >= 2 && c <= 4) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        // Selection colours come from the model's own range and keys, in the application palette's
        // highlight colours.
        if (IsSelected(row)) return QApplication::palette().highlight();
        return {};
    case Qt::ForegroundRole:
        if (IsSelected(row)) return QApplication::palette().highlightedText();
        return {};
    default:
        return {};
    }
}

QVariant TTableGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Role != Qt::DisplayRole) return {};
    if (Orientation == Qt::Horizontal)
        return Section >= 0 && static_cast<size_t>(Section) < Columns().size()
                   ? QString(Columns()[Section].Title)
                   : QString();
    return Section == FCurrentRow ? QString::fromUtf8("\u25B6") : QString(); // the record indicator
}

// Reading through RowAt can move the window, but Fetch restores the table's current record.
int64_t TTableGridModel::KeyAt(int64_t Row) const {
    const TTableRow* r = RowAt(Row);
    return r ? r->Bookmark : -1;
}

int64_t TTableGridModel::RowOfCurrentRecord() const {
    try {
        // A table error reads as -1, the same as having no current record.
        return FTable.Active() && FTable.HasRecord() ? FTable.Position() : -1;
    } catch (const ETableError&) {
        return -1;
    }
}

// Both the old row and the new row announce a header change so that the indicator moves. Rows
// outside the count, such as -1 after Reload, are skipped.
void TTableGridModel::SetCurrentRow(int64_t Row) {
    const int64_t old = FCurrentRow;
    FCurrentRow = Row;
    if (old >= 0 && old < FCount)
        emit headerDataChanged(Qt::Vertical, static_cast<int>(old), static_cast<int>(old));
    if (Row >= 0 && Row < FCount)
        emit headerDataChanged(Qt::Vertical, static_cast<int>(Row), static_cast<int>(Row));
}

int64_t TTableGridModel::SelectedCount() const {
    // A range 10..19 with 2 keys excluded and 3 single keys counts 10 - 2 + 3 = 11.
    const int64_t range =
        FRange ? FRange->Last - FRange->First + 1 - static_cast<int64_t>(FExcluded.size()) : 0;
    return range + static_cast<int64_t>(FSelectedOrder.size());
}

bool TTableGridModel::IsSelected(int64_t Row) const {
    if (FSelected.empty() && !FRange) return false;
    const TTableRow* r = RowAt(Row);
    if (!r) return false;
    // Inside the range a row is selected unless its key is excluded; outside it, only when its key
    // is a single selection. A row that can't be fetched has no key and reads as unselected.
    return InRange(Row) ? FExcluded.count(r->Bookmark) == 0 : FSelected.count(r->Bookmark) != 0;
}

void TTableGridModel::RefreshSelectionView() {
    // A selection change can reach any row, so the colour roles of the whole grid are announced.
    if (FCount > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TTableGridModel::Select(int64_t Key) {
    // Negative keys, which KeyAt returns on failure, are ignored, and a repeated key keeps its
    // first place in the order.
    if (Key >= 0 && FSelected.insert(Key).second) FSelectedOrder.push_back(Key);
}

void TTableGridModel::ClearSelection() {
    if (FSelected.empty() && !FRange) return;
    FSelected.clear();
    FSelectedOrder.clear();
    FRange.reset();
    FExcluded.clear();
    RefreshSelectionView();
}

void TTableGridModel::ToggleRow(int64_t Row) {
    const int64_t key = KeyAt(Row);
    if (key < 0) return;
    // Inside the range a toggle flips the key's exclusion. Outside it, the key is removed from or
    // added to both single-key containers, which stay in step.
    if (InRange(Row)) {
        if (!FExcluded.erase(key)) FExcluded.insert(key);
    } else if (FSelected.erase(key)) {
        FSelectedOrder.erase(std::find(FSelectedOrder.begin(), FSelectedOrder.end(), key));
    } else {
        Select(key);
    }
    emit dataChanged(index(static_cast<int>(Row), 0), index(static_cast<int>(Row), columnCount() - 1),
                     {Qt::BackgroundRole, Qt::ForegroundRole});
}

// Reads the range's bookmarks in the range's own index, then restores the active index and the
// current record. Errors in either step are swallowed: a failed read leaves the range's rows
// unselected, but the single keys are kept.
void TTableGridModel::RangeToKeys() {
    if (!FRange) return;
    const TRowRange range = *FRange;
    FRange.reset();
    std::unordered_set<int64_t> excluded;
    excluded.swap(FExcluded);
    if (!FTable.Active()) return;
    // Counted in its own order: the table is turned to it for the walk and back.
    const std::string order = FTable.IndexName();
    const bool had = FTable.HasRecord();
    const int64_t mark = had ? FTable.Bookmark() : 0;
    std::vector<int64_t> keys;
    try {
        if (order != range.Order) FTable.SetIndexName(range.Order);
        keys = FTable.BookmarksAt(range.First, range.Last - range.First + 1);
    } catch (const ETableError&) {
    }
    try {
        if (FTable.IndexName() != order) FTable.SetIndexName(order);
        if (had) FTable.GotoBookmark(mark);
    } catch (const ETableError&) {
    }
    // The range came first: its keys go before the single ones.
    std::vector<int64_t> singles;
    singles.swap(FSelectedOrder);
    FSelected.clear();
    FSelected.reserve(keys.size() + singles.size());
    for (const int64_t key : keys)
        if (!excluded.count(key)) Select(key);
    for (const int64_t key : singles)
        Select(key);
}

void TTableGridModel::SelectRange(int64_t From, int64_t To, bool Keep) {
    if (!Keep) {
        FSelected.clear();
        FSelectedOrder.clear();
        FRange.reset();
        FExcluded.clear();
    }
    // From 20 and To 5 give rows 5..20; a To beyond the count is clipped to FCount - 1.
    const int64_t lo = std::max<int64_t>(0, std::min(From, To)),
                  hi = std::min(std::max(From, To), FCount - 1);
    // When the clipped range is empty or the table is closed, only the clearing done without Keep
    // takes effect.
    if (lo <= hi && FTable.Active()) {
        // A first range on an empty selection is stored as bounds alone, with no rows read.
        if (FSelected.empty() && !FRange) {
            FRange = TRowRange{lo, hi, FTable.IndexName()};
        } else {
            // A second range: both become keys, the earlier selection first.
            RangeToKeys();
            try {
                for (const int64_t key : FTable.BookmarksAt(lo, hi - lo + 1))
                    Select(key);
            } catch (const ETableError&) {
            }
        }
    }
    RefreshSelectionView();
}

TSelectedRows::TSelectedRows(const TTableGridModel& Model) : FModel(Model) {
    // The range rows to read are counted up front; with no range the walk starts straight at the
    // single keys.
    if (Model.FRange) FRangeLeft = Model.FRange->Last - Model.FRange->First + 1;
}

bool TSelectedRows::Next(TTableRow& Row) {
    TTable& table = FModel.FTable;
    for (;;) {
        if (FAt < FBatch.size()) {
            Row = std::move(FBatch[FAt++]);
            // The current batch is handed out first, skipping keys excluded from the range.
            if (FModel.FExcluded.count(Row.Bookmark)) continue;
            return true;
        }
        if (FRangeLeft > 0) {
            // The range in batches, walked on from where the last batch ended.
            if (!FStarted) {
                FStarted = true;
                // If the range's first row can't be reached, the range is skipped and the single
                // keys follow.
                if (!table.GotoPosition(FModel.FRange->First)) {
                    FRangeLeft = 0;
                    continue;
                }
            }
            // Batches hold at most 1000 rows, so a 2500-row range reads 1000, 1000 and then 500,
            // each batch continuing from the table's position.
            FBatch = table.ReadRows(static_cast<int>(std::min<int64_t>(FRangeLeft, 1000)));
            FAt = 0;
            // An empty batch or the end of the table ends the range early.
            FRangeLeft = FBatch.empty() || table.Eof() ? 0 : FRangeLeft - static_cast<int64_t>(FBatch.size());
            continue;
        }
        while (FSingle < FModel.FSelectedOrder.size()) {
            // Single keys whose records can't be found are skipped.
            if (!table.GotoBookmark(FModel.FSelectedOrder[FSingle++])) continue;
            auto rows = table.ReadRows(1);
            if (rows.empty()) continue;
            Row = std::move(rows.front());
            return true;
        }
        return false;
    }
}
