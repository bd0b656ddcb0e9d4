/*
 * Edits a working list of user-defined lines shown in a one-column grid whose rows carry no data:
 * a delegate paints each row straight from the list by row index. Add and Edit both run the
 * single-line dialog on a line it does not own: a fresh line for Add, and a copy for Edit that is
 * assigned back only on OK, so Cancel leaves the list as it was. RefreshLines keeps at least one
 * row and always a current row, and sets the enabling of Edit, Remove and Clear. Every change to
 * the list ends in RefreshLines or a repaint.
 */
#include "DirectionsDlg.h"

#include "Dialogs.h"
#include "DirectionDlg.h"
#include "QtCanvas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each row: "From - To" and a box in the line's colour.
class TLineDelegate : public QStyledItemDelegate {
  public:
    TLineDelegate(const TDirectionList& Lines, QObject* Parent)
        : QStyledItemDelegate(Parent), FLines(Lines) {}
    // Reads the line for Index.row() from the referenced list at paint time. A row past the list's
    // end, which is the one blank row kept for an empty list, gets only the background and, when
    // focused, the focus frame.
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        const QRect cell = Option.rect;
        P->save();
        P->fillRect(cell, Option.palette.base());
        if (Index.row() < FLines.Count()) {
            const TDirection& line = *FLines.Items(Index.row());
            P->setPen(Option.palette.color(QPalette::Text));
            const QString text = DirectionBodyName(line.FromBody) + " - " + DirectionBodyName(line.ToBody);
            P->drawText(cell.left() + 2, cell.top() + 4 + Option.fontMetrics.ascent(), text);
            P->setPen(Qt::black);
            P->setBrush(ToQColor(line.Color));
            // The box starts 130 pixels into the cell. The minus one keeps the outlined box at 60
            // by 17 pixels, because a one-pixel outline is drawn one pixel beyond the rectangle's
            // width and height.
            P->drawRect(cell.left() + 130, cell.top() + 4, 60 - 1, 17 - 1);
        }
        // The delegate draws the focus frame itself, since the base fill above paints over the
        // whole cell.
        if (Option.state & QStyle::State_HasFocus) {
            P->setPen(QPen(Option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
            P->setBrush(Qt::NoBrush);
            P->drawRect(cell.adjusted(0, 0, -1, -1));
        }
        P->restore();
    }

  private:
    // Refers to the dialog's own working list, so a change to the list shows on the next repaint
    // without touching any table item.
    const TDirectionList& FLines;
};

} // namespace

TDirectionsDlg::TDirectionsDlg(TDialogs& Dialogs, QWidget* Parent) : QDialog(Parent), FDialogs(Dialogs) {
    setWindowTitle("User defined lines");
    setFixedSize(239, 184);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // Starts with one row; RefreshLines sets the real row count from the list.
    DrawGrid = new QTableWidget(1, 1, this);
    DrawGrid->horizontalHeader()->hide();
    DrawGrid->verticalHeader()->hide();
    DrawGrid->setColumnWidth(0, 230);
    DrawGrid->verticalHeader()->setDefaultSectionSize(25);
    DrawGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DrawGrid->setShowGrid(true);
    DrawGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DrawGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no edit triggers a double-click opens no editor. It only emits cellDoubleClicked, which
    // is connected to Edit below.
    DrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGrid->setItemDelegate(new TLineDelegate(FLines, DrawGrid));
    layout->addWidget(DrawGrid, 1);
    auto* buttons = new QHBoxLayout;
    SBAdd = new QToolButton(this);
    SBAdd->setText("Add");
    SBRemove = new QToolButton(this);
    SBRemove->setText("Remove");
    SBEdit = new QToolButton(this);
    SBEdit->setText("Edit");
    SBClear = new QToolButton(this);
    SBClear->setText("Clear");
    for (QToolButton* b : {SBAdd, SBRemove, SBEdit, SBClear}) {
        // Clicking a button leaves the keyboard focus, and so the focus frame, on the grid.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    auto* closing = new QHBoxLayout;
    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    OKBtn->setDefault(true);
    closing->addStretch(1);
    closing->addWidget(OKBtn);
    closing->addWidget(CancelBtn);
    layout->addLayout(closing);
    // One single-line dialog, created once and reused for every Add and Edit.
    DirectionDlg = new TDirectionDlg(FDialogs, this);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SBAdd, &QToolButton::clicked, this, &TDirectionsDlg::SBAddClick);
    connect(SBEdit, &QToolButton::clicked, this, &TDirectionsDlg::SBEditClick);
    connect(SBRemove, &QToolButton::clicked, this, &TDirectionsDlg::SBRemoveClick);
    connect(SBClear, &QToolButton::clicked, this, &TDirectionsDlg::SBClearClick);
    connect(DrawGrid, &QTableWidget::cellDoubleClicked, this, &TDirectionsDlg::SBEditClick);
    // The buttons follow the current row. RefreshLines blocks the grid's signals while it moves
    // the current cell itself, so it does not trigger itself again.
    connect(DrawGrid, &QTableWidget::currentCellChanged, this, [this] { RefreshLines(); });
    // With the list still empty this shows one blank row and disables Edit, Remove and Clear.
    RefreshLines();
}

TDirectionsDlg::~TDirectionsDlg() = default;

void TDirectionsDlg::SetLines(const TDirectionList& List) {
    FLines.Assign(List);
    RefreshLines();
}

void TDirectionsDlg::RefreshLines() {
    // For example, 0 lines give 1 row and 3 lines give 3 rows.
    const int rows = std::max(FLines.Count(), 1);
    if (DrawGrid->rowCount() != rows) {
        // Blocked so the resize cannot emit currentCellChanged and re-enter this method half-way.
        const bool blocked = DrawGrid->blockSignals(true);
        DrawGrid->setRowCount(rows);
        DrawGrid->blockSignals(blocked);
    }
    // Like the design's grid, there is always a current row.
    if (DrawGrid->currentRow() < 0 || DrawGrid->currentRow() >= rows) {
        const bool blocked = DrawGrid->blockSignals(true);
        // Clamps the current row into 0..rows-1. A current row of -1 becomes 0, and a row beyond
        // the end becomes the last row.
        DrawGrid->setCurrentCell(std::min(std::max(DrawGrid->currentRow(), 0), rows - 1), 0);
        DrawGrid->blockSignals(blocked);
    }
    DrawGrid->viewport()->update();
    const bool any = FLines.Count() > 0;
    // Edit and Remove also need the current row to hold a line, which the blank row of an empty
    // list does not.
    SBEdit->setEnabled(any && CurrentLine());
    SBRemove->setEnabled(any && CurrentLine());
    SBClear->setEnabled(any);
}

TDirection* TDirectionsDlg::CurrentLine() const {
    const int row = DrawGrid->currentRow();
    // Returns nullptr for the blank row and for no current row, so callers can test it before
    // indexing the list.
    return row >= 0 && row < FLines.Count() ? FLines.Items(row) : nullptr;
}

void TDirectionsDlg::SBAddClick() {
    // A new line from the Sun to body 0 in grey. The unique_ptr keeps it until the list takes it.
    auto line = std::make_unique<TDirection>(SunBodyNumber, 0, TColor(0x808080));
    DirectionDlg->SetLine(line.get());
    const bool ok = FDialogs.RunModal(*DirectionDlg) == QDialog::Accepted;
    // Clears the dialog's pointer so it never keeps a line after it closes.
    DirectionDlg->SetLine(nullptr);
    if (!ok) return; // the new line is freed
    // The list takes over the line only when the dialog was accepted.
    FLines.Add(std::move(line));
    RefreshLines();
}

void TDirectionsDlg::SBEditClick() {
    TDirection* line = CurrentLine();
    if (!line) return;
    // A copy, so Cancel leaves the listed line unchanged.
    TDirection copy(line->FromBody, line->ToBody, line->Color);
    DirectionDlg->SetLine(&copy);
    const bool ok = FDialogs.RunModal(*DirectionDlg) == QDialog::Accepted;
    DirectionDlg->SetLine(nullptr);
    if (ok) line->Assign(copy);
    // The row count does not change, so repainting the viewport is enough to show the edited line.
    DrawGrid->viewport()->update();
}

void TDirectionsDlg::SBRemoveClick() {
    if (!CurrentLine()) return;
    // CurrentLine succeeded above, so the current row is a valid index into the list.
    FLines.Delete(DrawGrid->currentRow());
    RefreshLines();
}

void TDirectionsDlg::SBClearClick() {
    if (FLines.Count() == 0) return;
    FLines.Clear();
    RefreshLines();
}
