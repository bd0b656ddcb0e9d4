/*
 * Implements the minor-body browser dialog and the grid view it shows. TAsterGrid keeps its own
 * multi-row selection in the TTableGridModel, driven by clicks and key presses, while Qt's
 * selection model only tracks the current row. TAsterForm owns the TTable that the model reads,
 * and keeps the grid's current row and the table's current record in step both ways.
 * CurrentRowChanged moves the table to the row's key; FollowTable puts the grid on the table's
 * record after a reload, with FFollowing stopping it from moving the table back. Sorting and
 * searching switch the table's active index, building missing indexes through TCreateIdxForm
 * first, then reload the model.
 */
#include "AsterForm.h"

#include "CreateIdxForm.h"
#include "DataFilesDlg.h"
#include "Dialogs.h"
#include "InfoBoxes.h"
#include "IniFile.h"
#include "MinorBodyTable.h"
#include "SSClasses.h"
#include "SearchDlg.h"
#include "TableGridModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

QString Q(const std::string& S) {
    return QString::fromStdString(S);
}

// Colour of a new minor body until the main window gives it the user's (colour-table entry 11).
constexpr TColor DefaultMinorBodyColor = 0x008080;

// Active index of each sortable column; columns 8 and 9 keep the order.
const char* const ColumnIndexes[] = {"", "IDXNAME", "IDXA", "IDXE", "IDXINCL", "IDXCL", "IDXNEA", "IDXPHA"};

} // namespace

// ---- Grid ------------------------------------------------------------------------------------

TAsterGrid::TAsterGrid(QWidget* Parent) : QTableView(Parent) {
    setSelectionMode(QAbstractItemView::NoSelection); // the model paints the rows selected by key
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A title click sorts and nothing else: the view's own handlers would make the top visible row
    // of that column the current one, and OK would then add a body the user never chose.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    // sectionEntered is cut too, so dragging the mouse across titles does not select columns
    // either.
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
}

// The concrete model is kept beside setModel so the mouse and key handlers can call its selection
// methods; both must name the same model.
void TAsterGrid::SetGridModel(TTableGridModel* Model) {
    FModel = Model;
    setModel(Model);
}

// A left click on a cell changes the model's key selection first; the base handler still runs for
// every press and makes the clicked cell current.
void TAsterGrid::mousePressEvent(QMouseEvent* Event) {
    const QModelIndex at = indexAt(Event->position().toPoint());
    if (FModel && at.isValid() && Event->button() == Qt::LeftButton) {
        const int64_t row = at.row();
        const auto mods = Event->modifiers();
        if (mods & Qt::ShiftModifier) {
            // With no anchor yet, the current row becomes the anchor, or the clicked row when none
            // is current; e.g. current row 3, Shift+click on row 7 selects from row 3 to row 7.
            if (Anchor < 0) Anchor = currentIndex().isValid() ? currentIndex().row() : row;
            FModel->SelectRange(Anchor, row, mods & Qt::ControlModifier);
        } else if (mods & Qt::ControlModifier) {
            // The row a plain click chose counts as the first of the selection.
            const int current = currentIndex().isValid() ? currentIndex().row() : -1;
            // E.g. a plain click on row 4, then Ctrl+click on row 9: nothing is selected yet, so
            // row 4 is toggled on first, then row 9, giving two rows; a Ctrl+click on row 4 itself
            // toggles it only once.
            if (FModel->SelectedCount() == 0 && current >= 0 && current != row) FModel->ToggleRow(current);
            FModel->ToggleRow(row);
            // The toggled row is where a later Shift+click starts from.
            Anchor = row;
        } else {
            // A plain click drops every selected row, leaving the current row as the only choice.
            FModel->ClearSelection();
            Anchor = row;
        }
    }
    QTableView::mousePressEvent(Event);
}

// The current row is compared before and after the base handler to tell whether a key moved it;
// keys that do not move it leave the selection alone.
void TAsterGrid::keyPressEvent(QKeyEvent* Event) {
    const int before = currentIndex().isValid() ? currentIndex().row() : -1;
    // Ctrl+Space toggles the current row and returns without the base handler, so the view never
    // sees the key.
    if (FModel && Event->key() == Qt::Key_Space && (Event->modifiers() & Qt::ControlModifier) &&
        before >= 0) {
        FModel->ToggleRow(before);
        Anchor = before;
        return;
    }
    QTableView::keyPressEvent(Event);
    const int after = currentIndex().isValid() ? currentIndex().row() : -1;
    if (!FModel || after < 0 || after == before) return;
    // Shift+movement extends from the anchor, taken from the row just left when none is set; e.g.
    // on row 2, Shift+Down selects rows 2 to 3, and a second Shift+Down selects rows 2 to 4
    // because the anchor stays 2.
    if (Event->modifiers() & Qt::ShiftModifier) {
        if (Anchor < 0) Anchor = before >= 0 ? before : after;
        FModel->SelectRange(Anchor, after, Event->modifiers() & Qt::ControlModifier);
    } else if (!(Event->modifiers() & Qt::ControlModifier)) {
        FModel->ClearSelection();
        Anchor = after;
    }
}

// ---- Window ----------------------------------------------------------------------------------

TAsterForm::TAsterForm(TDialogs& Dialogs, QWidget* Parent) : QDialog(Parent), FDialogs(Dialogs) {
    setModal(true);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    DBGrid = new TAsterGrid(this);
    // The model reads the form's own Table; the destructor detaches it from the grid before the
    // table is closed.
    Model = new TTableGridModel(Table, this);
    DBGrid->SetGridModel(Model);
    // The design's widths, widened where the title (with the sort mark it gets) would be clipped.
    const auto& columns = TTableGridModel::Columns();
    QHeaderView* titles = DBGrid->horizontalHeader();
    // The sort indicator is on only while measuring, so that sectionSizeHint leaves room for the
    // arrow; it is off again until a column is sorted.
    titles->setSortIndicatorShown(true);
    for (size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c);
        // A column without a design width (0 or less) starts from the header's default section
        // size.
        const int design = columns[c].Width > 0 ? columns[c].Width : titles->defaultSectionSize();
        DBGrid->setColumnWidth(column, std::max(design, titles->sectionSizeHint(column)));
    }
    titles->setSortIndicatorShown(false);
    layout->addWidget(DBGrid, 1);

    auto* bottom = new QHBoxLayout;
    // Makes a tool button with a glyph and tooltip, adds it to the bottom row and returns it.
    auto navButton = [&](const char* Text, const char* Hint) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(Text));
        b->setToolTip(Hint);
        b->setAutoRaise(false);
        bottom->addWidget(b);
        return b;
    };
    NavFirst = navButton("|\u25C0", "First record");
    NavPrior = navButton("\u25C0", "Prior record");
    NavNext = navButton("\u25B6", "Next record");
    NavLast = navButton("\u25B6|", "Last record");
    Label1 = new QLabel("click on column titles to sort the table", this);
    bottom->addSpacing(8);
    bottom->addWidget(Label1);
    bottom->addStretch();
    BSearch = new QPushButton("&Search", this);
    BDataFiles = new QPushButton("Data &file", this);
    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("&Cancel", this);
    OKBtn->setDefault(true);
    for (QPushButton* b : {BSearch, BDataFiles, OKBtn, CancelBtn}) {
        // Only OK is auto-default, so a focused Search, Data file or Cancel button never becomes
        // the default in its place.
        b->setAutoDefault(b == OKBtn);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    SearchDlg = new TSearchDlg(this);
    CreateIdxForm = new TCreateIdxForm(FDialogs, this);
    // The data-files dialog shares this form's index-building window, so both build indexes
    // through the same window.
    DataFilesDlg = new TDataFilesDlg(FDialogs, *CreateIdxForm, this);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BSearch, &QPushButton::clicked, this, [this] { BSearchClick(); });
    connect(BDataFiles, &QPushButton::clicked, this, [this] { BDataFilesClick(); });
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { DBGridTitleClick(c); });
    // Current-row changes from the mouse, the keys and GotoRow all arrive here and move the table.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current) { CurrentRowChanged(Current); });
    connect(NavFirst, &QToolButton::clicked, this, [this] { GotoRow(0); });
    // Prior is held at 0 here; Next may ask for a row past the end, which GotoRow clamps.
    connect(NavPrior, &QToolButton::clicked, this,
            [this] { GotoRow(std::max<int64_t>(0, CurrentRow() - 1)); });
    connect(NavNext, &QToolButton::clicked, this, [this] { GotoRow(CurrentRow() + 1); });
    // With an empty table Last asks for row -1, which GotoRow ignores because Count is 0.
    connect(NavLast, &QToolButton::clicked, this, [this] { GotoRow(Model->Count() - 1); });
    // Wide enough for every column at once.
    const QMargins margins = layout->contentsMargins();
    // The grid width is the headers' total column length plus the row header, a vertical scroll
    // bar and both frame edges; with the layout margins added the window is at least 760 pixels
    // wide and 420 high.
    const int grid = titles->length() + DBGrid->verticalHeader()->width() +
                     DBGrid->verticalScrollBar()->sizeHint().width() + 2 * DBGrid->frameWidth();
    resize(std::max(760, grid + margins.left() + margins.right()), 420);
    SetCaption();
}

TAsterForm::~TAsterForm() {
    // The grid must not read a table that is going.
    DBGrid->setModel(nullptr);
    Table.Close();
}

// Runs a handler and shows any std::exception's message in an error box over this form; exceptions
// of other types pass through.
template <typename F> void TAsterForm::Guarded(F&& Handler) {
    try {
        Handler();
    } catch (const std::exception& e) {
        FDialogs.ShowError(this, Q(e.what()));
    }
}

// The caption counts the model's rows, e.g. "1250 objects in current data file (name.db)".
void TAsterForm::SetCaption() {
    if (Table.Active())
        setWindowTitle(QString::number(Model->Count()) + " objects in current data file (" +
                       Q(Table.TableName()) + ")");
    else
        setWindowTitle("Objects in current data file");
}

void TAsterForm::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    CenterOnScreen(*this);
    // Each run starts with nothing selected, on the record the table stands on.
    Model->ClearSelection();
    DBGrid->Anchor = -1;
    // Picks up any record change made to the public Table while the dialog was hidden.
    FollowTable();
    SetCaption();
}

// Only ETableError is caught; TableChanged runs in both cases, so the grid, the selection and the
// caption show the new state.
bool TAsterForm::OpenTable(const std::string& Location, const std::string& Name, bool ShowErrors) {
    Table.Close();
    Table.SetLocation(Location);
    bool open = false;
    try {
        Table.SetTableName(Name);
        FHasName = true;
        // An empty index name opens the table on its primary order, dropping a sort carried over
        // from the table before.
        Table.SetIndexName("");
        Table.Open();
        open = true;
    } catch (const ETableError& e) {
        Table.Close();
        if (ShowErrors) FDialogs.ShowError(this, Q(e.what()));
    }
    TableChanged();
    return open;
}

// Afterwards TableName() reports empty and the location is "MPC".
void TAsterForm::ClearTable() {
    Table.Close();
    Table.SetLocation("MPC");
    FHasName = false;
    TableChanged();
}

// Selection and anchor are cleared before Reload because the selected rows belong to the old
// contents; the caption comes last so that it counts the reloaded rows.
void TAsterForm::TableChanged() {
    Model->ClearSelection();
    DBGrid->Anchor = -1;
    Model->Reload();
    FollowTable();
    SetCaption();
    // Emitted after the grid has caught up, so listeners see the new table state.
    emit TableSwitched();
}

// Looks up the grid row of the table's current record; a record not shown (row -1 or at or past
// Count) leaves the model with no current row.
void TAsterForm::FollowTable() {
    const int64_t row = Model->RowOfCurrentRecord();
    if (row < 0 || row >= Model->Count()) {
        Model->SetCurrentRow(-1);
        return;
    }
    // Keeps the column the user was in, or column 0 when no cell is current.
    const QModelIndex at = Model->index(static_cast<int>(row), std::max(0, DBGrid->currentIndex().column()));
    // FFollowing marks this move as coming from the table, so CurrentRowChanged only records the
    // row and does not seek the table back to it.
    FFollowing = true;
    // NoUpdate changes the current index only; the view's NoSelection mode keeps Qt's selection
    // empty.
    DBGrid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    FFollowing = false;
    // Set directly because currentRowChanged does not fire when that row was already current.
    Model->SetCurrentRow(row);
    DBGrid->scrollTo(at, QAbstractItemView::PositionAtCenter);
}

// A row without a key (KeyAt below 0) leaves the table where it is; otherwise the table seeks the
// record by bookmark, so ReadElements and CreateCurrentObject read the row the user chose.
void TAsterForm::CurrentRowChanged(const QModelIndex& Current) {
    if (!Current.isValid()) return;
    Model->SetCurrentRow(Current.row());
    if (FFollowing) return; // the table is on that record already
    const int64_t key = Model->KeyAt(Current.row());
    if (key >= 0) Guarded([&] { Table.GotoBookmark(key); });
    SetCaption();
}

int64_t TAsterForm::CurrentRow() const {
    return Model->CurrentRow();
}

// E.g. with Count 10, GotoRow(15) goes to row 9 and GotoRow(-3) to row 0; the current-row signal
// that follows then moves the table.
void TAsterForm::GotoRow(int64_t Row) {
    if (Model->Count() <= 0) return;
    Row = std::clamp<int64_t>(Row, 0, Model->Count() - 1);
    const QModelIndex at = Model->index(static_cast<int>(Row), std::max(0, DBGrid->currentIndex().column()));
    // Unlike FollowTable, FFollowing stays false here, so CurrentRowChanged seeks the table to the
    // new row.
    DBGrid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    DBGrid->scrollTo(at);
}

// ---- Sorting, searching, tables ---------------------------------------------------------------

bool TAsterForm::EnsureIndexes(TTable& T) {
    // A closed table needs nothing and counts as ready.
    if (!T.Active()) return true;
    const auto present = T.Indexes();
    // Names are compared without regard to case; the first missing one starts a build of the whole
    // set, and the function returns after that one build.
    for (const char* name : {"IDXNAME", "IDXA", "IDXE", "IDXINCL", "IDXCL", "IDXNEA", "IDXPHA"}) {
        const bool found = std::any_of(present.begin(), present.end(),
                                       [&](const TIndexDef& i) { return SameText(i.Name, name); });
        if (found) continue;
        // The connection is busy while the indexes are built: the grid shows what it has.
        Model->Suspend(true);
        TBuildResult result;
        try {
            result = CreateIdxForm->BuildIndexes(T);
        } catch (...) {
            // The model is resumed on every path, including an exception, which then goes on to
            // the caller's Guarded.
            Model->Suspend(false);
            throw;
        }
        Model->Suspend(false);
        // A Failed build, whose message the index window has already shown, still returns true;
        // only Cancelled returns false.
        return result != TBuildResult::Cancelled;
    }
    return true;
}

// Columns 0 to 7 index ColumnIndexes; any other column leaves the sort as it is.
void TAsterForm::DBGridTitleClick(int Column) {
    if (!Table.Active()) return;
    bool sorted = false;
    Guarded([&] {
        if (!EnsureIndexes(Table) || Column < 0 || Column >= 8) return; // a cancelled build changes nothing
        sorted = true;
        // Column 0 maps to the empty name and so to the primary order.
        Table.SetIndexName(ColumnIndexes[Column]);
        DBGrid->horizontalHeader()->setSortIndicatorShown(true);
        // The indicator is always ascending; a second click on a sorted column does not reverse
        // it.
        DBGrid->horizontalHeader()->setSortIndicator(Column, Qt::AscendingOrder);
    });
    if (!sorted) return; // "Reference", "Computer": the grid stays as it is
    // The model is reloaded for the new order, and FollowTable keeps the same record current at
    // its new row.
    Model->Reload();
    FollowTable();
    SetCaption();
}

// A search always switches to the name index and sorts by column 1; FindNearest moves the table to
// the closest name and the grid then follows it. Reload and follow run even when the dialog was
// cancelled.
void TAsterForm::BSearchClick() {
    if (!Table.Active()) return;
    Guarded([&] {
        if (!EnsureIndexes(Table) || FDialogs.RunModal(*SearchDlg) != QDialog::Accepted) return;
        Table.SetIndexName("IDXNAME");
        DBGrid->horizontalHeader()->setSortIndicatorShown(true);
        DBGrid->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
        Table.FindNearest({SearchDlg->GetSearchName().toStdString()});
    });
    Model->Reload();
    FollowTable();
    SetCaption();
}

// Bookmark and index name are saved before closing so that Cancel can bring back the same record
// in the same order.
bool TAsterForm::RunDataFiles() {
    DataFilesDlg->SetDataLocation(Table.Location());
    DataFilesDlg->SelectTable(TableName());
    const bool wasOpen = Table.Active();
    // -1 means there is no record to go back to.
    const int64_t mark = wasOpen && Table.HasRecord() ? Table.Bookmark() : -1;
    const std::string index = Table.IndexName();
    Table.Close();
    // The model is reloaded while the table is closed, so the grid stops reading it while the
    // dialog runs.
    Model->Reload();
    if (FDialogs.RunModal(*DataFilesDlg) != QDialog::Accepted) {
        if (wasOpen) {
            Guarded([&] {
                Table.Open();
                try {
                    // An index name the reopened table refuses falls back to the primary order.
                    Table.SetIndexName(index);
                } catch (const ETableError&) {
                    Table.SetIndexName("");
                }
                if (mark >= 0) Table.GotoBookmark(mark);
            });
        }
        // TableChanged also runs after a failed reopen, so the grid then shows the table closed.
        TableChanged();
        return false;
    }
    // On OK the chosen table is opened with errors shown; the sort mark goes because OpenTable
    // starts on the primary index.
    OpenTable(DataFilesDlg->DataLocation(), DataFilesDlg->SelectedTable());
    DBGrid->horizontalHeader()->setSortIndicatorShown(false);
    return true;
}

// ---- Objects for the main window ------------------------------------------------------------

int64_t TAsterForm::SelectedCount() const {
    return Model->SelectedCount();
}

void TAsterForm::ReadElements(TOrbitalElements& Elements) const {
    if (!Table.Active() || !Table.HasRecord()) return;
    Elements = RecordElements(Table);
}

// The orbit is checked before a body is built; e.g. E = 1.2 gives a message quoting A and E to ten
// significant digits, and null.
std::unique_ptr<TAsteroid> TAsterForm::ObjectOfCurrentRecord() {
    if (!Table.Active() || !Table.HasRecord()) return nullptr;
    TOrbitalElements e;
    ReadElements(e);
    const std::string name = Table.FieldAsString(MinorBodyFieldNames[mbNAME]);
    if (!IsDrawableEllipse(e)) {
        FDialogs.ShowMessage(
            this, "The object '" + Q(name) + "' cannot be added: its orbit is not an ellipse (A = " +
                      QString::number(static_cast<double>(e.A), 'g', 10) +
                      " AU, E = " + QString::number(static_cast<double>(e.Ecc), 'g', 10) + ").");
        return nullptr;
    }
    return std::make_unique<TAsteroid>(name, e, DefaultMinorBodyColor);
}

TChosenBodies TAsterForm::SelectedObjects() {
    TChosenBodies chosen;
    if (!Table.Active() || SelectedCount() == 0) return chosen;
    // The count is capped at INT_MAX; e.g. 3,000,000,000 selected rows report 2147483647.
    chosen.Count = static_cast<int>(std::min<int64_t>(SelectedCount(), INT_MAX));
    // Shared pointers keep the row cursor and the failure flag alive inside the copied generator
    // after this function has returned.
    auto rows = std::make_shared<TSelectedRows>(*Model);
    auto failed = std::make_shared<bool>(false);
    // The int argument is not used; the order comes from the row cursor.
    chosen.Make = [this, rows, failed](int) -> std::unique_ptr<TAsteroid> {
        // After the first read error, every later call returns null at once without another
        // message, which ends the reading.
        if (*failed) return nullptr;
        TTableRow row;
        try {
            if (!rows->Next(row)) return nullptr;
        } catch (const ETableError& e) {
            *failed = true;
            FDialogs.ShowError(this, Q(e.what()));
            return nullptr;
        }
        // Elements and name come from the row the cursor read, not from the table's current
        // record.
        const TOrbitalElements e = RowElements(Table, row);
        // A record that is no ellipse gives null without a message, unlike the single-object path,
        // which shows one.
        if (!IsDrawableEllipse(e)) return nullptr;
        return std::make_unique<TAsteroid>(RowName(Table, row), e, DefaultMinorBodyColor);
    };
    return chosen;
}

// Wraps ObjectOfCurrentRecord so that a read error shows its message and the result stays null.
std::unique_ptr<TAsteroid> TAsterForm::CreateCurrentObject() {
    std::unique_ptr<TAsteroid> object;
    Guarded([&] { object = ObjectOfCurrentRecord(); });
    return object;
}
