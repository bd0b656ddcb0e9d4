#pragma once
// "User defined lines": the list of lines between two bodies, edited on a working copy that the
// main window takes over on OK.
#include "SSClasses.h"

#include <QDialog>

class QTableWidget;
class QToolButton;
class QPushButton;
class TDialogs;
class TDirectionDlg;

class TDirectionsDlg : public QDialog {
    Q_OBJECT
  public:
    TDirectionsDlg(TDialogs& Dialogs, QWidget* Parent = nullptr);
    ~TDirectionsDlg() override;
    // The working list becomes a copy of List.
    void SetLines(const TDirectionList& List);
    const TDirectionList& Lines() const { return FLines; }
    // Row count (at least 1), repaint and the buttons' enabling.
    void RefreshLines();

    void SBAddClick();
    void SBEditClick();
    void SBRemoveClick();
    void SBClearClick();

    QTableWidget* DrawGrid = nullptr;
    QToolButton* SBAdd = nullptr;
    QToolButton* SBRemove = nullptr;
    QToolButton* SBEdit = nullptr;
    QToolButton* SBClear = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    TDirectionDlg* DirectionDlg = nullptr; // the single-line dialog, run for Add and Edit

  private:
    // The line of the grid's current row, or nullptr.
    TDirection* CurrentLine() const;

    TDialogs& FDialogs;
    TDirectionList FLines;
};
