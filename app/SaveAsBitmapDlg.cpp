/*
 * Keeps a directory and a file name apart from the edit's text. SetFileName splits a proposed
 * path, and the "..." button opens the save chooser in that directory and feeds its answer back
 * through SetFileName. After the dialog is accepted, GetFileName turns the edit's text into the
 * full path. OK stays disabled while the edit is blank. The size is tracked in FSize through the
 * spin edit's signal and through SetGraphicSize.
 */
#include "SaveAsBitmapDlg.h"

#include "Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// With no '/', lastIndexOf gives -1, so the result is left(0), an empty string. For example,
// "/pics/sky.png" gives "/pics/".
QString DirectoryOf(const QString& Name) {
    return Name.left(Name.lastIndexOf('/') + 1);
}

TSaveAsBitmapDlg::TSaveAsBitmapDlg(TDialogs& Dialogs, QWidget* Parent) : QDialog(Parent), FDialogs(Dialogs) {
    setWindowTitle("Save as graphic file");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    FileNameEdit = new QLineEdit(this);
    SBFileName = new QToolButton(this);
    SBFileName->setText("...");
    Label1 = new QLabel("Graphic size (square):", this);
    SESize = new QSpinBox(this);
    SESize->setRange(MinSize, MaxSize);
    SESize->setSingleStep(50);
    SESize->setValue(FSize);
    Label2 = new QLabel("pixels", this);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);

    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(FileNameEdit, 1);
    nameRow->addWidget(SBFileName);
    layout->addLayout(nameRow);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(Label1);
    sizeRow->addWidget(SESize);
    sizeRow->addWidget(Label2);
    sizeRow->addStretch(1);
    layout->addLayout(sizeRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    resize(304, 103);
    setFixedSize(sizeHint().expandedTo(QSize(304, 103)));

    connect(FileNameEdit, &QLineEdit::textChanged, this,
            [this](const QString& Text) { OKBtn->setEnabled(!Text.trimmed().isEmpty()); });
    connect(SESize, &QSpinBox::valueChanged, this, [this](int Value) { FSize = Value; });
    connect(SBFileName, &QToolButton::clicked, this, &TSaveAsBitmapDlg::SBFileNameClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // This runs after the connections are made. SetFileName always puts non-blank text into the
    // edit, so it enables OK.
    OKBtn->setEnabled(false);
}

void TSaveAsBitmapDlg::SetFileName(const QString& Name) {
    FFileName = Name;
    FDirectory = DirectoryOf(Name);
    const QString bare = Name.mid(FDirectory.size());
    // The edit shows the whole Name, not just its bare part. "/pics/" shows "default.png" while
    // FFileName keeps "/pics/".
    FileNameEdit->setText(bare.trimmed().isEmpty() ? QString("default.png") : Name);
}

void TSaveAsBitmapDlg::SetGraphicSize(int Size) {
    // The field takes the clamped value even when the spin edit already shows it (no change
    // signal then), so an out-of-range size from the settings is never used as it stands.
    FSize = std::clamp(Size, MinSize, MaxSize);
    SESize->setValue(FSize);
}

QString TSaveAsBitmapDlg::GetFileName() {
    QString name = FileNameEdit->text().trimmed();
    const QString lower = name.toLower();
    // For example, "sky" becomes "sky.png", "sky.BMP" stays as it is, and "sky.jpg" becomes
    // "sky.jpg.png".
    if (!lower.endsWith(".png") && !lower.endsWith(".bmp")) name += ".png";
    // A name typed with its own '/' keeps its directory. With an empty FDirectory the name stays
    // relative.
    if (DirectoryOf(name).isEmpty()) name = FDirectory + name;
    FDirectory = DirectoryOf(name);
    FFileName = name;
    return name;
}

void TSaveAsBitmapDlg::SBFileNameClick() {
    // Both setters derive FDirectory from the start of FFileName, so cutting it off leaves the
    // bare name the chooser proposes.
    const QString bare = FFileName.mid(FDirectory.size());
    const auto chosen =
        FDialogs.GetSaveFileName(this, "Save as graphic file", FDirectory, bare,
                                 "portable network graphics (PNG) (*.png);;bitmap graphics (BMP) (*.bmp)");
    // A cancelled chooser leaves the name, the directory and the edit unchanged.
    if (chosen) SetFileName(*chosen);
}
