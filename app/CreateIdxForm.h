#pragma once
// The window that shows index building: borderless, centred on its parent, a progress bar and a
// Cancel button. BuildIndexes adds the seven secondary indexes that a table lacks.
#include <QFrame>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TDialogs;
class TTable;

enum class TBuildResult { Done, Cancelled, Failed };

class TCreateIdxForm : public QFrame {
    Q_OBJECT
  public:
    TCreateIdxForm(TDialogs& Dialogs, QWidget* Parent = nullptr);

    // Reopens the table exclusively, adds IDXNAME ... IDXPHA in turn (an index that exists already,
    // or any other failing addition, is passed over), then reopens it shared with its active
    // index. The window paints and takes clicks while SQLite works; Cancel stops at once and the
    // index being built is not added. When the table cannot be had exclusively, the store's
    // message is shown, the table is reopened as it was and the result is Failed.
    TBuildResult BuildIndexes(TTable& Table);
    // Cancel, as the button does.
    void Cancel() { FCancelled = true; }

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* BCancel = nullptr;

    // Called from the progress handler every ProgressIntervalMs of work, after the window has
    // taken its events (tests cancel from here).
    std::function<void()> OnProgress;
    int ProgressIntervalMs = 50;

  private:
    TDialogs& FDialogs;
    bool FCancelled = false;
};
