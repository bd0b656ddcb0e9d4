/*
 * Builds a modal dialog with a label, a line edit, and OK and Cancel buttons that accept and
 * reject it. The label's buddy is the edit, so the label's mnemonic moves focus there. OK is the
 * default button, so Enter accepts. Each time the dialog is shown, the edit is emptied and focused
 * and the dialog is centred on the screen.
 */
#include "NameQueryDlg.h"

#include "InfoBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNameQueryDlg::TNameQueryDlg(const QString& Title, const QString& Label, QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(Title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(Label, this);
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
    // 260 pixels wide, and as tall as the layout needs.
    resize(260, sizeHint().height());
}

void TNameQueryDlg::showEvent(QShowEvent* Event) {
    // The base runs first, then the edit is cleared, so earlier input never shows on reopening.
    QDialog::showEvent(Event);
    EName->clear();
    EName->setFocus();
    CenterOnScreen(*this);
}
