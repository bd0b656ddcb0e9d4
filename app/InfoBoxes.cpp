/*
 * Builds the start-up information box and the about box from one shared panel. The panel holds the
 * program icon, the product name, a version line and a note on data sources and rights notices.
 * MakePanel hands back its labels through reference parameters, so each box keeps pointers to
 * them. Each box sets its fixed size, then centres itself on its screen in the constructor.
 */
#include "InfoBoxes.h"

#include "Icons.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString NoteText() {
    // %1 is filled with NoticesFileName, so the note names the shipped notices file.
    return QString("Orbital elements of minor bodies: Minor Planet Center (MPCORB). "
                   "Rights notices: see %1 in the program's folder.")
        .arg(NoticesFileName);
}

// The lowered panel with icon, product name, version line and note, shared by both boxes.
QFrame* MakePanel(QWidget* Parent, const QString& VersionText, QLabel*& Name, QLabel*& Version,
                  QLabel*& Comments) {
    auto* panel = new QFrame(Parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* icon = new QLabel(panel);
    icon->setPixmap(ProgramPixmap(32));
    icon->setFixedSize(32, 32);
    Name = new QLabel("Solvista", panel);
    QFont f("Arial");
    f.setItalic(true);
    f.setPixelSize(24);
    Name->setFont(f);
    Version = new QLabel(VersionText, panel);
    Comments = new QLabel(NoteText(), panel);
    Comments->setWordWrap(true);
    QFont small = Comments->font();
    // The note uses 85 percent of the label's usual point size.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Comments->setFont(small);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->addWidget(Name);
    words->addWidget(Version);
    top->addLayout(words, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(top);
    layout->addWidget(Comments, 1);
    return panel;
}

} // namespace

void CenterOnScreen(QWidget& Window) {
    // Uses the window's own screen, or the primary screen when it has none. With no screen at all
    // the window stays where it is.
    QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect r = Window.frameGeometry();
    // Centres the frame within the available area, which leaves out the space the desktop reserves
    // for panels.
    r.moveCenter(screen->availableGeometry().center());
    Window.move(r.topLeft());
}

// A frameless splash window has no title bar; the title and icon are still set for the window
// system.
TInfoBox::TInfoBox(QWidget* Parent) : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setWindowTitle("Solvista");
    setWindowIcon(ProgramIcon());
    setFixedSize(284, 146);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(MakePanel(this, "Version 1.6.", ProductName, Version, Comments));
    CenterOnScreen(*this);
}

TAboutBox::TAboutBox(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle("Solvista");
    setWindowIcon(ProgramIcon());
    setModal(true);
    setFixedSize(282, 181);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(MakePanel(this, "Version 1.6.1.", ProductName, Version, Comments), 1);
    OKButton = new QPushButton("OK", this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    CenterOnScreen(*this);
}
