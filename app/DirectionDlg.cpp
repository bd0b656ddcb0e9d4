/*
 * A small dialog that edits one direction line in place: two combo boxes pick the from and to
 * bodies, and a colour swatch opens the colour dialog. ItemBodies translates between list
 * positions and body numbers in both directions. SetLine loads a line's values without triggering
 * the change handlers. From then on each pick is written straight into the line, and each opening
 * puts focus on the first list.
 */
#include "DirectionDlg.h"

#include "Dialogs.h"
#include "Obliquity.h"
#include "PanelControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Body number for each list position, in the order of BodyItems: position 0 (Sun) is body 9,
// position 1 (Mercury) body 1, position 3 (Earth) body 0 and position 4 (Mars) body 3.
constexpr int32_t ItemBodies[10] = {9, 1, 2, 0, 3, 4, 5, 6, 7, 8};
const QStringList BodyItems = {"Sun",     "Mercury", "Venus",  "Earth",   "Mars",
                               "Jupiter", "Saturn",  "Uranus", "Neptune", "Pluto"};
} // namespace

int32_t DirectionItemToBody(int Item) {
    // Positions outside 0..9 give -1, which the change handlers skip.
    return Item >= 0 && Item < 10 ? ItemBodies[Item] : -1;
}

int DirectionBodyToItem(int32_t Body) {
    // Linear inverse of ItemBodies: body 0 gives position 3, and a body not in the table gives -1.
    for (int item = 0; item < 10; ++item)
        if (ItemBodies[item] == Body) return item;
    return -1;
}

QString DirectionBodyName(int32_t Body) {
    // SunBodyNumber is tested before the planet range; any other number outside that range gives
    // "?".
    if (Body == SunBodyNumber) return "Sun";
    if (Body >= 0 && Body < PlanetCount)
        return QString::fromUtf8(BodyNames[Body].data(), int(BodyNames[Body].size()));
    return "?";
}

TDirectionDlg::TDirectionDlg(TDialogs& Dialogs, QWidget* Parent) : QDialog(Parent), FDialogs(Dialogs) {
    setWindowTitle("Define a line");
    setFixedSize(232, 126);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    Label1 = new QLabel("From object:", this);
    CBFrom = new QComboBox(this);
    Label2 = new QLabel("To object:", this);
    CBTo = new QComboBox(this);
    for (QComboBox* c : {CBFrom, CBTo}) {
        c->addItems(BodyItems);
        c->setMaxVisibleItems(10);
    }
    Label3 = new QLabel("Color", this);
    Shape = new TColorSwatch(65, 60, this);
    Shape->setCursor(Qt::PointingHandCursor);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(CBFrom, 1, 0);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(CBTo, 3, 0);
    grid->addWidget(Label3, 0, 1);
    grid->addWidget(Shape, 1, 1, 3, 1, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    OKBtn->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setRowStretch(4, 1);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CBFrom, &QComboBox::currentIndexChanged, this, &TDirectionDlg::CBFromChange);
    connect(CBTo, &QComboBox::currentIndexChanged, this, &TDirectionDlg::CBToChange);
    connect(Shape, &TColorSwatch::MouseDown, this, &TDirectionDlg::ShapeMouseDown);
}

void TDirectionDlg::SetLine(TDirection* Line) {
    FLine = Line;
    // A null line only clears FLine; the controls keep what they showed.
    if (!Line) return;
    Shape->SetColor(Line->Color);
    // Showing the line's bodies is no choice of the user's: the handlers stay out of it.
    const std::pair<QComboBox*, int32_t> ends[] = {{CBFrom, Line->FromBody}, {CBTo, Line->ToBody}};
    for (const auto& [list, body] : ends) {
        const int item = DirectionBodyToItem(body);
        // A body with no list position leaves that list where it was.
        if (item < 0) continue;
        // blockSignals returns the previous state, which is restored afterwards, so an outer block
        // is not undone.
        const bool blocked = list->blockSignals(true);
        list->setCurrentIndex(item);
        list->blockSignals(blocked);
    }
}

void TDirectionDlg::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Every opening starts on the first list: a dialog keeps its last focus, and after a Cancel
    // Enter would press Cancel again and throw the new line away.
    CBFrom->setFocus(Qt::OtherFocusReason);
}

void TDirectionDlg::CBFromChange() {
    const int32_t body = DirectionItemToBody(CBFrom->currentIndex());
    // Each pick is written into the line at once; with no line, or an index of -1 from an emptied
    // list, nothing is written.
    if (FLine && body >= 0) FLine->FromBody = body;
}

void TDirectionDlg::CBToChange() {
    const int32_t body = DirectionItemToBody(CBTo->currentIndex());
    if (FLine && body >= 0) FLine->ToBody = body;
}

void TDirectionDlg::ShapeMouseDown() {
    // Goes through TDialogs so that tests can answer; Cancel leaves the swatch and the line
    // unchanged.
    const auto chosen = FDialogs.GetColor(this, Shape->Color());
    if (!chosen) return;
    // The swatch is updated even when no line is set.
    Shape->SetColor(*chosen);
    if (FLine) FLine->Color = *chosen;
}
