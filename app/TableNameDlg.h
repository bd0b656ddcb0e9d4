#pragma once
// The name of a new table, asked by the data-files dialog.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TTableNameDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TTableNameDlg(QWidget* Parent = nullptr);
    // The text without leading and trailing blanks.
    QString GetTableName() const;

    QLabel* Label1 = nullptr;
    QLineEdit* EName = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  protected:
    void showEvent(QShowEvent* Event) override;
};
