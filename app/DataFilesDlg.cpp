/*
 * Implements the dialog that lists the tables at a data location and creates, deletes or reindexes
 * one, or chooses one for the caller. The caller sets the location first, which fills the list and
 * clears the choice, and then names the table to preselect. A click in the list points the
 * dialog's own FTable at that name, and FSelectedTable keeps the name with ".db", which the caller
 * reads after OK. OK and Delete are enabled only while a table is chosen. Store errors in the
 * list, create, delete and rebuild handlers are caught by Guarded and shown in an error box.
 */
#include "DataFilesDlg.h"

#include "CreateIdxForm.h"
#include "Dialogs.h"
#include "InfoBoxes.h"
#include "MinorBodyTable.h"
#include "TableNameDlg.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString Q(const std::string& S) {
    return QString::fromStdString(S);
}
} // namespace

TDataFilesDlg::TDataFilesDlg(TDialogs& Dialogs, TCreateIdxForm& IndexForm, QWidget* Parent)
    : QDialog(Parent), FDialogs(Dialogs), FIndexForm(IndexForm) {
    setWindowTitle("Select data file");
    setModal(true);
    // Kept as a replaceable member; by default it starts the program detached and returns whether
    // that worked.
    StartProgram = [](const QString& Program, const QStringList& Arguments) {
        return QProcess::startDetached(Program, Arguments);
    };
    auto* layout = new QGridLayout(this);
    Label3 = new QLabel("Available data files:", this);
    TablesListBox = new QListWidget(this);
    TablesListBox->setObjectName("TablesListBox");
    Label3->setBuddy(TablesListBox);
    layout->addWidget(Label3, 0, 0);
    // The list spans eight grid rows beside the column of seven buttons.
    layout->addWidget(TablesListBox, 1, 0, 8, 1);
    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    BNewTable = new QPushButton("Create new file", this);
    BDeleteTable = new QPushButton("Delete file", this);
    BRebuildIndx = new QPushButton("Rebuild indices", this);
    BImport = new QPushButton("Start import module", this);
    BRefreshList = new QPushButton("Refresh list", this);
    OKBtn->setDefault(true);
    int row = 1;
    for (QPushButton* b : {OKBtn, CancelBtn, BNewTable, BDeleteTable, BRebuildIndx, BImport, BRefreshList}) {
        b->setAutoDefault(b == OKBtn);
        // The buttons fill rows 1 to 7 of column 1; the stretch row after them keeps them at the
        // top.
        layout->addWidget(b, row++, 1);
    }
    layout->setRowStretch(row, 1);
    TableNameDlg = new TTableNameDlg(this);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(TablesListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { TablesListBoxClick(i); });
    // Choosing with the arrow keys counts as a click, as in a list box of the platform.
    connect(TablesListBox, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* i) {
        // Only while the list has focus, so a setCurrentItem from SelectTable or Refresh list does
        // not count as a click.
        if (i && TablesListBox->hasFocus()) TablesListBoxClick(i);
    });
    connect(TablesListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { TablesListBoxDblClick(i); });
    connect(BNewTable, &QPushButton::clicked, this, [this] { BNewTableClick(); });
    connect(BDeleteTable, &QPushButton::clicked, this, [this] { BDeleteTableClick(); });
    connect(BRebuildIndx, &QPushButton::clicked, this, [this] { BRebuildIndxClick(); });
    connect(BImport, &QPushButton::clicked, this, [this] { BImportClick(); });
    connect(BRefreshList, &QPushButton::clicked, this, [this] { BRefreshListClick(); });
    // Nothing is chosen until a list entry is clicked or SelectTable finds its name.
    EnableTableButtons(false);
    resize(420, 300);
}

TDataFilesDlg::~TDataFilesDlg() = default;

template <typename F> void TDataFilesDlg::Guarded(F&& Handler) {
    try {
        Handler();
    } catch (const std::exception& e) {
        FDialogs.ShowError(this, Q(e.what()));
    }
}

void TDataFilesDlg::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    CenterOnScreen(*this);
}

void TDataFilesDlg::EnableTableButtons(bool On) {
    OKBtn->setEnabled(On);
    BDeleteTable->setEnabled(On);
}

// The list is cleared first, so when ListTables fails the list stays empty and the error is shown.
void TDataFilesDlg::FillList() {
    TablesListBox->clear();
    Guarded([&] {
        for (const std::string& name : ListTables(FDataLocation))
            TablesListBox->addItem(Q(name));
    });
}

// SetDataLocation wipes the choice, so SelectTable has to be called after it.
void TDataFilesDlg::SetDataLocation(const std::string& Location) {
    FDataLocation = Location;
    FillList();
    FSelectedTable.clear();
    EnableTableButtons(false); // nothing chosen yet in this run
}

// FSelectedTable takes the name even when it is not listed, but the buttons then stay off; when it
// is listed, it becomes FTable's name with ".db" and OK is enabled.
void TDataFilesDlg::SelectTable(const std::string& Name) {
    FSelectedTable = Name;
    const auto found =
        Name.empty() ? QList<QListWidgetItem*>() : TablesListBox->findItems(Q(Name), Qt::MatchExactly);
    TablesListBox->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    EnableTableButtons(false);
    if (found.isEmpty()) return;
    Guarded([&] {
        FTable.SetLocation(FDataLocation);
        FTable.SetTableName(Name);
        FSelectedTable = FTable.TableName();
        EnableTableButtons(true);
    });
}

// FTable is closed and its index cleared before the new name is set, so nothing from the previous
// table carries over.
void TDataFilesDlg::TablesListBoxClick(QListWidgetItem* Item) {
    if (!Item) return;
    Guarded([&] {
        FTable.Close();
        FTable.SetIndexName("");
        FTable.SetLocation(FDataLocation);
        FTable.SetTableName(Item->text().toStdString());
        FSelectedTable = FTable.TableName();
        EnableTableButtons(true);
    });
}

void TDataFilesDlg::TablesListBoxDblClick(QListWidgetItem* Item) {
    TablesListBoxClick(Item);
    // Accepts only when the click left a table chosen; a name the store refused keeps the dialog
    // open.
    if (OKBtn->isEnabled()) accept();
}

void TDataFilesDlg::BNewTableClick() {
    if (FDialogs.RunModal(*TableNameDlg) != QDialog::Accepted) return;
    const std::string name = TableNameDlg->GetTableName().toStdString();
    // An empty name does nothing.
    if (name.empty()) return;
    Guarded([&] {
        FTable.Close();
        FTable.SetLocation(FDataLocation);
        FTable.SetTableName(name); // ".db" is added unless the user typed it
        if (FTable.Exists() &&
            !FDialogs.Confirm(this, "The table '" + Q(name) + "' already exists.\r\nReplace it?"))
            return;
        // Replacing needs the user's confirmation; saying no returns with nothing changed.
        FTable.CreateTable(MinorBodyFields(false), MinorBodyIndexes());
        FTable.Open(TOpenMode::Exclusive);
        FTable.Close();
        FillList();
        // The new table is listed and chosen, which enables OK.
        SelectTable(FTable.TableName());
    });
}

void TDataFilesDlg::BDeleteTableClick() {
    Guarded([&] {
        // With no table chosen, the thrown error is shown by Guarded as a message.
        if (FTable.TableName().empty()) throw ETableError("No table is selected.");
        if (!FDialogs.Confirm(this,
                              "Are you sure you want to delete the table '" + Q(FTable.TableName()) + "'?"))
            return;
        FTable.DeleteTable();
        FillList();
        // After deleting, OK and Delete are disabled.
        EnableTableButtons(false);
    });
}

void TDataFilesDlg::BRebuildIndxClick() {
    Guarded([&] {
        if (FTable.TableName().empty()) throw ETableError("No table is selected.");
        // The build's result is not checked; FTable is closed afterwards because BuildIndexes
        // leaves it open shared.
        FIndexForm.BuildIndexes(FTable);
        FTable.Close();
    });
}

void TDataFilesDlg::BImportClick() {
    // The importer lies beside this program; when it cannot be started nothing is said.
    const QString program = QDir(QApplication::applicationDirPath()).filePath("elemfeed");
    // The data location is passed as the only argument, and the result is ignored.
    StartProgram(program, {Q(FDataLocation)});
}

void TDataFilesDlg::BRefreshListClick() {
    FillList();
    // The chosen table stays chosen while it is there; one gone meanwhile leaves nothing chosen.
    const auto found = FSelectedTable.empty() ? QList<QListWidgetItem*>()
                                              : TablesListBox->findItems(Q(FSelectedTable), Qt::MatchExactly);
    TablesListBox->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    if (found.isEmpty())
        EnableTableButtons(false);
    else
        TablesListBoxClick(found.first());
}
