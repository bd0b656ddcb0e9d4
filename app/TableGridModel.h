#pragma once
// The object browser's grid model: the records of a table in the order of its active index,
// fetched through the store's keyset navigation in windows of rows around what the view asks for.
// Nothing but the row count and those windows is read, so a table of any size opens at once.
// A selection is one range of rows of the sort order it was made in (so a shift-click over a
// million rows costs nothing), the rows toggled off inside it, and single rows remembered by their
// keys (bookmarks), which survive a new sort order and rows that have left the window. The range
// becomes keys when the order changes or a second range joins it.
#include <QAbstractTableModel>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "TableStore.h"

class TTableGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TTableGridModel(TTable& Table, QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

    // The table was opened, closed, re-sorted or re-indexed: count again, forget the fetched rows
    // (the selection stays).
    void Reload();
    int64_t Count() const { return FCount; }
    // While suspended (the table's connection is busy building indexes) only fetched rows show.
    void Suspend(bool On) { FSuspended = On; }

    // The bookmark of a row, -1 when it cannot be read. The table's current record is left as it was.
    int64_t KeyAt(int64_t Row) const;
    // The row of the table's current record (its number in the active index).
    int64_t RowOfCurrentRecord() const;

    // The row that the record indicator marks.
    void SetCurrentRow(int64_t Row);
    int64_t CurrentRow() const { return FCurrentRow; }

    int64_t SelectedCount() const;
    bool IsSelected(int64_t Row) const;
    void ClearSelection();
    void ToggleRow(int64_t Row);
    // Rows From..To (either order) become selected; without Keep the others are deselected first.
    void SelectRange(int64_t From, int64_t To, bool Keep);

    // Grid columns: field, title, width (0: default).
    struct TColumn {
        const char* Field;
        const char* Title;
        int Width;
    };
    static const std::vector<TColumn>& Columns();

  private:
    // The fetched window: rows Base .. Base + size - 1.
    const TTableRow* RowAt(int64_t Row) const;
    void Fetch(int64_t Row) const;
    void Select(int64_t Key);
    void RefreshSelectionView();
    bool InRange(int64_t Row) const { return FRange && Row >= FRange->First && Row <= FRange->Last; }
    // The range's rows as single keys, read in the order the range was made in.
    void RangeToKeys();
    friend class TSelectedRows;

    TTable& FTable;
    int64_t FCount = 0;
    bool FSuspended = false;
    int64_t FCurrentRow = -1;
    std::vector<int> FFieldOf; // table field number of each column, -1 when missing
    mutable int64_t FBase = 0;
    mutable std::deque<TTableRow> FRows;
    struct TRowRange {
        int64_t First, Last;
        std::string Order; // the index the rows are counted in
    };
    std::optional<TRowRange> FRange;
    std::unordered_set<int64_t> FExcluded; // keys inside the range toggled off
    std::vector<int64_t> FSelectedOrder;   // single keys, never inside the range
    std::unordered_set<int64_t> FSelected;
};

// The selected records one after another: the range's rows in their order, then the single rows
// in the order they were chosen. Reading moves the table's current record.
class TSelectedRows {
  public:
    explicit TSelectedRows(const TTableGridModel& Model);
    // The next selected record; false after the last. Throws ETableError when the table fails.
    bool Next(TTableRow& Row);

  private:
    const TTableGridModel& FModel;
    int64_t FRangeLeft = 0; // range rows not read yet
    bool FStarted = false;
    std::vector<TTableRow> FBatch;
    size_t FAt = 0;
    size_t FSingle = 0;
};
