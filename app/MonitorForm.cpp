/*
 * Builds the monitor tool window: a combo box of entries above a two-column, read-only table of
 * labels and values. RefreshFromSystem rebuilds the entries after the fixed ones when
 * MonitorEntries changes, and SelectObject then turns the kept name into an entry index.
 * ShowValues fills the rows from MonitorReadout, switching the row set through SetLayout. FEntries
 * mirrors the combo's texts and FSelectedEntry indexes it, and SelectedObject resolves the body
 * from both on each call. The Show button centres and zooms the main view through TMonitorView.
 */
#include "MonitorForm.h"
#include "WindowGeometry.h"

#include "NumberFormat.h"
#include "SolarSystem.h"
#include "ZoomScale.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// FitToRows sizes the table height from this fixed pixel height.
constexpr int RowHeight = 16;
// Holds each fixed entry's Indented flag; only the delegate reads it.
constexpr int IndentRole = Qt::UserRole + 1;
const QColor Navy(0, 0, 128);

// Satellites sit one level below their planet; the item text stays the plain entry, so that the
// list's type-ahead and the selection by name both see the name itself.
class TIndentDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        QStyleOptionViewItem o(Option);
        // Entries without this data, such as the minor bodies, read as false and are not shifted;
        // indented ones start 12 pixels further right.
        if (Index.data(IndentRole).toBool()) o.rect.adjust(12, 0, 0, 0);
        QStyledItemDelegate::paint(Painter, o, Index);
    }
};

} // namespace

TMonitorForm::TMonitorForm(QWidget* Parent, TMonitorView* View)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint), FView(View) {
    setWindowTitle("Monitor");
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Navy);
    pal.setColor(QPalette::WindowText, Navy);
    setPalette(pal);

    CBObject = new QComboBox(this);
    // Parented to the combo, so it is deleted along with it.
    CBObject->setItemDelegate(new TIndentDelegate(CBObject));
    CBObject->setMaxVisibleItems(20);
    QFont bold = CBObject->font();
    bold.setBold(true);
    CBObject->setFont(bold);
    // The entries in bold navy, in the field and in the drop-down list alike (the list is a window
    // of its own and would take the application's black).
    QPalette listPalette = CBObject->palette();
    listPalette.setColor(QPalette::ButtonText, Navy);
    listPalette.setColor(QPalette::Text, Navy);
    CBObject->setPalette(listPalette);
    CBObject->view()->setPalette(listPalette);
    CBObject->view()->setFont(bold);
    // The fixed entries always come first; RefreshFromSystem keeps the first
    // MonitorFixedEntryCount items and replaces only those after them.
    for (const TMonitorFixedEntry& e : MonitorFixedEntries()) {
        CBObject->addItem(QString::fromUtf8(e.Text.data(), static_cast<int>(e.Text.size())));
        CBObject->setItemData(CBObject->count() - 1, e.Indented, IndentRole);
    }
    // Matches the initial value of FSelectedEntry.
    CBObject->setCurrentIndex(MonitorEarthEntry);
    SBShowObject = new QToolButton(this);
    SBShowObject->setText("Show");
    SBShowObject->setToolTip("show object");
    // NoFocus keeps the keyboard focus in the combo box when the button is clicked.
    SBShowObject->setFocusPolicy(Qt::NoFocus);

    StringGrid = new QTableWidget(this);
    StringGrid->setColumnCount(2);
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->horizontalHeader()->setMinimumSectionSize(10);
    StringGrid->verticalHeader()->setMinimumSectionSize(RowHeight);
    StringGrid->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid->setShowGrid(true);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont small = StringGrid->font();
    small.setPixelSize(11);
    StringGrid->setFont(small);
    // Widths are measured in the table's own 11-pixel font.
    const QFontMetrics metrics(small);
    // The four fixed labels plus those of all four layouts are measured, so the label column never
    // changes width when the layout switches.
    QStringList labels{"heliocentric distance [1000 km]", "distance from centered object [1000 km]",
                       "mean orbital period (retrograde)", "mean orbital inclination to ecliptic"};
    for (auto kind :
         {TMonitorLayout::Planet, TMonitorLayout::Satellite, TMonitorLayout::Moon, TMonitorLayout::MinorBody})
        for (const std::string& l : MonitorLabels(kind))
            labels << QString::fromStdString(l);
    for (const QString& l : labels)
        FLabelWidth = std::max(FLabelWidth, metrics.horizontalAdvance(l) + 10);
    for (const QString& v :
         {QString("-123456.123456"), QString("248 y 365 d 23 h"), QString::fromUtf8("359\u00B0 59' 59''")})
        FValueWidth = std::max(FValueWidth, metrics.horizontalAdvance(v) + 10);
    StringGrid->setColumnWidth(0, FLabelWidth);
    StringGrid->setColumnWidth(1, FValueWidth);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(2);
    top->addWidget(CBObject, 1);
    top->addWidget(SBShowObject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(StringGrid);

    // activated fires only on a user's choice, not on setCurrentIndex, so choosing an entry in
    // code never emits ObjectSelected.
    connect(CBObject, &QComboBox::activated, this, &TMonitorForm::CBObjectChange);
    connect(SBShowObject, &QToolButton::clicked, this, &TMonitorForm::SBShowObjectClick);
    move(100, 100);
    // Gives the table its rows and the window its fixed size before any system is set.
    SetLayout(TMonitorLayout::Planet);
}

void TMonitorForm::FitToRows(int Rows) {
    const int frame = 2 * StringGrid->frameWidth();
    // Scroll bars are off, so the table must hold every row exactly: 10 rows take 160 pixels plus
    // twice the frame.
    StringGrid->setFixedSize(FLabelWidth + FValueWidth + frame, Rows * RowHeight + frame);
    // The window's height follows the layout: the list, the table and the margins, no more.
    const int h =
        StringGrid->height() + std::max(CBObject->sizeHint().height(), SBShowObject->sizeHint().height()) + 6;
    setFixedSize(StringGrid->width() + 4, h);
}

// The table is resized only when the row count changes. Missing items are created lazily, and
// labels are rewritten each time while values stay as they were.
void TMonitorForm::SetLayout(TMonitorLayout Kind) {
    LayoutKind = Kind;
    const std::vector<std::string> labels = MonitorLabels(Kind);
    const int rows = static_cast<int>(labels.size());
    if (StringGrid->rowCount() != rows) {
        StringGrid->setRowCount(rows);
        FitToRows(rows);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 2; ++c)
            if (!StringGrid->item(r, c)) {
                auto* item = new QTableWidgetItem;
                item->setForeground(Navy);
                StringGrid->setItem(r, c, item);
            }
        StringGrid->item(r, 0)->setText(QString::fromStdString(labels[static_cast<size_t>(r)]));
    }
}

void TMonitorForm::RefreshFromSystem(TSolarSystem* System) {
    // Copied first, because SelectObject overwrites SelectedName.
    const QString kept = SelectedName;
    SolarSystem = System;
    // A null system leaves the list and table untouched, but SelectedObject returns null from then
    // on.
    if (!System) return;
    std::vector<std::string> entries = MonitorEntries(*System);
    if (entries != FEntries || CBObject->count() != static_cast<int>(entries.size())) {
        // In one call: thousands of chosen bodies one by one would take seconds.
        FEntries = std::move(entries);
        // Stops the combo from signalling while its rows are removed and added.
        const QSignalBlocker block(CBObject);
        // Removes all entries after the fixed ones in one call.
        if (CBObject->count() > MonitorFixedEntryCount)
            CBObject->model()->removeRows(MonitorFixedEntryCount, CBObject->count() - MonitorFixedEntryCount);
        QStringList names;
        names.reserve(static_cast<qsizetype>(FEntries.size()));
        for (size_t i = MonitorFixedEntryCount; i < FEntries.size(); ++i)
            names << QString::fromStdString(FEntries[i]);
        CBObject->addItems(names);
    }
    SetLayout(LayoutKind);
    SelectObject(kept);
}

void TMonitorForm::SelectObject(const QString& Name) {
    if (!SolarSystem) return;
    // Fills the entries on demand when a selection comes before any refresh.
    if (FEntries.empty()) FEntries = MonitorEntries(*SolarSystem);
    FSelectedEntry = MonitorFindEntry(FEntries, Name.toStdString());
    // SelectedName takes the list's own text for the entry, not Name as passed.
    SelectedName = QString::fromStdString(FEntries[static_cast<size_t>(FSelectedEntry)]);
    {
        const QSignalBlocker block(CBObject);
        CBObject->setCurrentIndex(FSelectedEntry);
    }
    ShowValues();
}

TAstronomialObject* TMonitorForm::SelectedObject() const {
    if (!SolarSystem) return nullptr;
    // An index beyond the entries passes an empty text to MonitorEntryObject.
    const std::string text = FSelectedEntry < static_cast<int>(FEntries.size())
                                 ? FEntries[static_cast<size_t>(FSelectedEntry)]
                                 : std::string();
    // Returns the address of a reference, so the result is non-null whenever a system is set.
    return &MonitorEntryObject(*SolarSystem, FSelectedEntry, text);
}

void TMonitorForm::ShowValues() {
    TAstronomialObject* body = SelectedObject();
    if (!body) return;
    const TMonitorReadout r = MonitorReadout(*SolarSystem, *body, LocaleDecimalSeparator());
    // The layout is switched first, so that the table has its items before the rows are written.
    SetLayout(r.Layout);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int row = static_cast<int>(i);
        StringGrid->item(row, 0)->setText(QString::fromStdString(r.Rows[i].Label));
        StringGrid->item(row, 1)->setText(QString::fromStdString(r.Rows[i].Value));
    }
}

void TMonitorForm::CBObjectChange(int Index) {
    // -1 means no item.
    if (Index < 0) return;
    SelectObject(CBObject->itemText(Index));
    // Emitted after SelectObject, so the signal carries the list's spelling of the name.
    emit ObjectSelected(SelectedName);
}

void TMonitorForm::SBShowObjectClick() {
    TAstronomialObject* body = SelectedObject();
    if (!body || !FView) return;
    const TMonitorFrame f = MonitorShowFrame(*body);
    // The order is fixed: new centre, the view's centre item, zoom, repaint, then the values.
    SolarSystem->SetCenterObject(f.CenterObject);
    FView->ShowCenterItem(f.CenterItem);
    // A track position of 0 or less leaves the zoom unchanged.
    if (f.TrackPosition > 0) {
        // The track bar's position and the dimension it stands for; then the exact dimension,
        // which the component refuses beyond its range (the position's dimension then stays).
        if (const auto position = FView->MoveZoomBar(f.TrackPosition))
            SolarSystem->SetDim(DimOfZoomPosition(*position));
        SolarSystem->SetDim(f.Dim);
    }
    FView->RepaintScene();
    ShowValues(); // distances from the new centre
}

void TMonitorForm::SetStayOnTop(bool On) {
    // FChangingStyle is passed along while the flags change, so hideEvent can skip the hide this
    // causes.
    SetStayOnTopKeepingShown(*this, On, FChangingStyle);
}

bool TMonitorForm::StayOnTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TMonitorForm::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    // A minimised main window hides its tool windows on its own: that is no close by the user.
    if (!Event->spontaneous() && !FChangingStyle) emit Hidden();
}

void TMonitorForm::moveEvent(QMoveEvent* Event) {
    QWidget::moveEvent(Event);
    emit Moved(pos());
}
