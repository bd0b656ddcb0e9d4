#pragma once
// The data-files dialog: the tables of a data location, with creating, deleting and re-indexing a
// table and starting the importer on the location. Callers preset it with SetDataLocation and
// SelectTable, run it modally and read DataLocation and SelectedTable after OK.
#include "TableStore.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TCreateIdxForm;
class TDialogs;
class TTableNameDlg;

class TDataFilesDlg : public QDialog {
    Q_OBJECT
  public:
    // IndexForm builds the indexes for "Rebuild indices"; both must outlive the dialog.
    TDataFilesDlg(TDialogs& Dialogs, TCreateIdxForm& IndexForm, QWidget* Parent = nullptr);
    ~TDataFilesDlg() override;

    void SetDataLocation(const std::string& Location);
    void SelectTable(const std::string& Name);
    const std::string& DataLocation() const { return FDataLocation; }
    const std::string& SelectedTable() const { return FSelectedTable; }
    // The dialog's own table object (pointed at the selected table, never left open).
    TTable& Table() { return FTable; }

    // Handlers, callable from the tests as the controls call them.
    void TablesListBoxClick(QListWidgetItem* Item);
    void TablesListBoxDblClick(QListWidgetItem* Item);
    void BNewTableClick();
    void BDeleteTableClick();
    void BRebuildIndxClick();
    void BImportClick();
    void BRefreshListClick();

    // How "Start import module" starts a program; tests replace it. Default: detached, not waited for.
    std::function<bool(const QString& Program, const QStringList& Arguments)> StartProgram;

    QLabel* Label3 = nullptr;
    QListWidget* TablesListBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* BNewTable = nullptr;
    QPushButton* BDeleteTable = nullptr;
    QPushButton* BRebuildIndx = nullptr;
    QPushButton* BImport = nullptr;
    QPushButton* BRefreshList = nullptr;
    TTableNameDlg* TableNameDlg = nullptr;

  protected:
    void showEvent(QShowEvent* Event) override;

  private:
    // Empties the list and fills it with the tables of DataLocation; the store's error is shown.
    void FillList();
    void EnableTableButtons(bool On);
    template <typename F> void Guarded(F&& Handler);

    TDialogs& FDialogs;
    TCreateIdxForm& FIndexForm;
    TTable FTable;
    std::string FDataLocation;
    std::string FSelectedTable;
};
