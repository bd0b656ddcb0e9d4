#include "SearchDlg.h"

#include "InfoBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSearchDlg::TSearchDlg(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle("Search name");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel("Name to search:", this);
    EName = new QLineEdit(this);
    EName->setObjectName("EName");
    Label1->setBuddy(EName);
    layout->addWidget(Label1);
    layout->addWidget(EName);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    OKBtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, sizeHint().height());
}

QString TSearchDlg::GetSearchName() const { return EName->text(); }

void TSearchDlg::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    EName->clear();
    EName->setFocus();
    CenterOnScreen(*this);
}
