#pragma once
// The object browser: the records of one minor-body table in a read-only grid, sorted by a click on
// a column title, searched by name, switched to another table, with single and multiple selection.
// The main window runs it modally to add minor bodies and reads its table for "Show all objects".
#include "Elements.h"
#include "MinorBodyAdder.h"
#include "TableStore.h"

#include <QDialog>
#include <QTableView>

#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QToolButton;
class TAsteroid;
class TCreateIdxForm;
class TDataFilesDlg;
class TDialogs;
class TSearchDlg;
class TTableGridModel;

// The grid: Ctrl+click toggles a row (the first one also selects the current row), Ctrl+Space the
// current row; Shift+click and Shift+arrows select from the anchor row; a plain click or move makes
// one current row and clears the selection.
class TAsterGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TAsterGrid(QWidget* Parent);
    void SetGridModel(TTableGridModel* Model);
    int64_t Anchor = -1;

  protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

  private:
    TTableGridModel* FModel = nullptr;
};

class TAsterForm : public QDialog {
    Q_OBJECT
  public:
    TAsterForm(TDialogs& Dialogs, QWidget* Parent = nullptr);
    ~TAsterForm() override;

    // The browser's table; after changing it from outside call TableChanged.
    TTable Table;

    // Points the table at Location and Name and opens it on the primary index. A store error shows
    // its message (when ShowErrors) and leaves the table closed; the result says whether it is open.
    bool OpenTable(const std::string& Location, const std::string& Name, bool ShowErrors = true);
    // The table's name with ".db", empty when none is set (or the last opening failed).
    std::string TableName() const { return FHasName ? Table.TableName() : std::string(); }
    // Location "MPC", no name, closed.
    void ClearTable();
    // The grid, the selection's rows and the caption follow the table again.
    void TableChanged();

    // For the main window.
    int64_t SelectedCount() const;
    // The selected records as bodies, read one after another while they are added (the first
    // table error is shown and ends the reading); a record that is no ellipse (A <= 0, E >= 1,
    // values not finite) gives null, to be skipped and counted.
    TChosenBodies SelectedObjects();
    // Null when the table is closed or the row cannot be read; a record that is no ellipse is
    // refused with a message and gives null as well.
    std::unique_ptr<TAsteroid> CreateCurrentObject();
    // The current row's elements; Elements stays as it was when the table is closed or empty.
    void ReadElements(TOrbitalElements& Elements) const;

    // Builds the secondary indexes when one of them is missing (with the progress window). False
    // when the user cancelled the building.
    bool EnsureIndexes(TTable& T);

    // Handlers, callable from the tests as the controls call them.
    void DBGridTitleClick(int Column);
    void BSearchClick();
    void BDataFilesClick() { RunDataFiles(); }
    // The data-files dialog on this table; on OK the table becomes the chosen one. The table is let
    // go while the dialog runs (the dialog may rebuild or delete it) and reopened on Cancel.
    bool RunDataFiles();
    void SetCaption();
    // Makes a row the current one (navigator, tests); clamped to the table.
    void GotoRow(int64_t Row);
    int64_t CurrentRow() const;

    TAsterGrid* DBGrid = nullptr;
    TTableGridModel* Model = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* BDataFiles = nullptr;
    QPushButton* BSearch = nullptr;
    QToolButton* NavFirst = nullptr;
    QToolButton* NavPrior = nullptr;
    QToolButton* NavNext = nullptr;
    QToolButton* NavLast = nullptr;
    TSearchDlg* SearchDlg = nullptr;
    TCreateIdxForm* CreateIdxForm = nullptr;
    TDataFilesDlg* DataFilesDlg = nullptr;

  signals:
    // The table was opened, closed or switched (by the browser, the data-files dialog or a caller).
    void TableSwitched();

  protected:
    void showEvent(QShowEvent* Event) override;

  private:
    std::unique_ptr<TAsteroid> ObjectOfCurrentRecord();
    // Puts the grid's current row on the table's current record.
    void FollowTable();
    void CurrentRowChanged(const QModelIndex& Current);
    template <typename F> void Guarded(F&& Handler);

    TDialogs& FDialogs;
    bool FHasName = false;
    bool FFollowing = false;
};
