#pragma once
// A small modal question for one name: a label, a line edit, OK and Cancel. The edit is emptied
// and focused each time the dialog is shown.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TNameQueryDlg : public QDialog {
    Q_OBJECT
  public:
    TNameQueryDlg(const QString& Title, const QString& Label, QWidget* Parent);

    QLabel* Label1 = nullptr;
    QLineEdit* EName = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  protected:
    void showEvent(QShowEvent* Event) override;
};
