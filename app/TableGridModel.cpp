#include "TableGridModel.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>

#include <algorithm>
#include <climits>

namespace {

constexpr int Block = 200;       // rows read when the view jumps
constexpr int64_t Near = 2000;   // a request this close to the window extends it
constexpr size_t MaxRows = 6000; // the window never holds more

} // namespace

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
    FFieldOf.assign(Columns().size(), -1);
    if (FTable.Active()) {
        try {
            FCount = FTable.RecordCount();
            for (size_t c = 0; c < Columns().size(); ++c)
                FFieldOf[c] = FTable.FieldIndex(Columns()[c].Field);
        } catch (const ETableError&) {
            FCount = 0;
        }
    }
    FCurrentRow = -1;
    endResetModel();
}

const TTableRow* TTableGridModel::RowAt(int64_t Row) const {
    if (Row < 0 || Row >= FCount) return nullptr;
    auto inWindow = [&] { return Row >= FBase && Row < FBase + static_cast<int64_t>(FRows.size()); };
    if (!inWindow()) {
        if (FSuspended || !FTable.Active()) return nullptr;
        try {
            Fetch(Row);
        } catch (const ETableError&) {
            // Painting goes on with empty cells; the next request tries again.
            FRows.clear();
            return nullptr;
        }
        if (!inWindow()) return nullptr;
    }
    return &FRows[static_cast<size_t>(Row - FBase)];
}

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
        while (FRows.size() > MaxRows) {
            FRows.pop_front();
            ++FBase;
        }
    } else if (!FRows.empty() && Row < FBase && Row >= FBase - Near) {
        FTable.GotoBookmark(FRows.front().Bookmark);
        auto rows = FTable.ReadRows(static_cast<int>(FBase - Row) + Block + 1, false);
        for (size_t i = 1; i < rows.size(); ++i) {
            FRows.push_front(std::move(rows[i]));
            --FBase;
        }
        while (FRows.size() > MaxRows)
            FRows.pop_back();
    } else {
        // A jump: counted from the nearer end of the index.
        const int64_t start = std::max<int64_t>(0, Row - Block / 2);
        FRows.clear();
        FBase = start;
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

int64_t TTableGridModel::KeyAt(int64_t Row) const {
    const TTableRow* r = RowAt(Row);
    return r ? r->Bookmark : -1;
}

int64_t TTableGridModel::RowOfCurrentRecord() const {
    try {
        return FTable.Active() && FTable.HasRecord() ? FTable.Position() : -1;
    } catch (const ETableError&) {
        return -1;
    }
}

void TTableGridModel::SetCurrentRow(int64_t Row) {
    const int64_t old = FCurrentRow;
    FCurrentRow = Row;
    if (old >= 0 && old < FCount)
        emit headerDataChanged(Qt::Vertical, static_cast<int>(old), static_cast<int>(old));
    if (Row >= 0 && Row < FCount)
        emit headerDataChanged(Qt::Vertical, static_cast<int>(Row), static_cast<int>(Row));
}

bool TTableGridModel::IsSelected(int64_t Row) const {
    if (FSelected.empty()) return false;
    const TTableRow* r = RowAt(Row);
    return r && FSelected.count(r->Bookmark) != 0;
}

void TTableGridModel::RefreshSelectionView() {
    if (FCount > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TTableGridModel::Select(int64_t Key) {
    if (Key >= 0 && FSelected.insert(Key).second) FSelectedOrder.push_back(Key);
}

void TTableGridModel::ClearSelection() {
    if (FSelected.empty()) return;
    FSelected.clear();
    FSelectedOrder.clear();
    RefreshSelectionView();
}

void TTableGridModel::ToggleRow(int64_t Row) {
    const int64_t key = KeyAt(Row);
    if (key < 0) return;
    if (FSelected.erase(key))
        FSelectedOrder.erase(std::find(FSelectedOrder.begin(), FSelectedOrder.end(), key));
    else
        Select(key);
    emit dataChanged(index(static_cast<int>(Row), 0), index(static_cast<int>(Row), columnCount() - 1),
                     {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TTableGridModel::SelectRange(int64_t From, int64_t To, bool Keep) {
    if (!Keep) {
        FSelected.clear();
        FSelectedOrder.clear();
    }
    const int64_t lo = std::max<int64_t>(0, std::min(From, To)),
                  hi = std::min(std::max(From, To), FCount - 1);
    if (lo <= hi && FTable.Active()) {
        try {
            // The keys of rows outside the window come straight from the index walk.
            const bool had = FTable.HasRecord();
            const int64_t mark = had ? FTable.Bookmark() : 0;
            if (lo <= FCount - 1 - lo ? FTable.GotoPosition(lo)
                                      : FTable.GotoPosition(FCount - 1 - lo, true)) {
                int64_t left = hi - lo + 1;
                while (left > 0) {
                    const auto rows = FTable.ReadRows(static_cast<int>(std::min<int64_t>(left, 10000)));
                    for (const auto& r : rows)
                        Select(r.Bookmark);
                    left -= static_cast<int64_t>(rows.size());
                    if (rows.empty() || FTable.Eof()) break;
                }
            }
            if (had) FTable.GotoBookmark(mark);
        } catch (const ETableError&) {
        }
    }
    RefreshSelectionView();
}
