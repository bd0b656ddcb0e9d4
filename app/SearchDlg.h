#pragma once
// The object browser's question for a name to search.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TSearchDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TSearchDlg(QWidget* Parent = nullptr);
    // The text exactly as typed.
    QString GetSearchName() const;

    QLabel* Label1 = nullptr;
    QLineEdit* EName = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  protected:
    void showEvent(QShowEvent* Event) override;
};
