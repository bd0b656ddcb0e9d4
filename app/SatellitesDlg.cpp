/*
 * Builds 22 check boxes from a table of caption and body-number pairs, grouped by planet, and ties
 * them to the satellites of a planet list. SetPlanets loads each box from its satellite's Visible
 * flag and OKBtnClick writes the boxes back, while Cancel only rejects. A box whose body has no
 * satellite in the list is skipped both ways, and it also keeps whatever state it already had.
 * Tethys and Dione govern their co-orbital boxes: unchecking a leader clears and disables its
 * followers. OK writes nothing unless SetPlanets ran first.
 */
#include "SatellitesDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct TBox {
    const char* Caption;
    int32_t Body;
};
// The order of this table matters in three places: the per-planet index ranges below, the
// named-pointer table, and CheckBoxBody all index into it.
constexpr TBox Boxes[22] = {
    {"Moon", 13},     {"Io", 140},        {"Europa", 141},  {"Ganymede", 142}, {"Callisto", 143},
    {"Mimas", 156},   {"Enceladus", 157}, {"Tethys", 158},  {"Telesto", 159},  {"Calypso", 160},
    {"Dione", 161},   {"Helene", 162},    {"Rhea", 163},    {"Titan", 164},    {"Hyperion", 165},
    {"Iapetus", 166}, {"Phoebe", 167},    {"Miranda", 170}, {"Ariel", 171},    {"Umbriel", 172},
    {"Titania", 173}, {"Oberon", 174},
};
} // namespace

int32_t TSatellitesDlg::CheckBoxBody(int I) {
    // Any index outside 0..21 gives -1 instead of reading past the table.
    return I >= 0 && I < 22 ? Boxes[I].Body : -1;
}

TSatellitesDlg::TSatellitesDlg(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle("Show satellites");
    GBEarth = new QGroupBox("Earth", this);
    GBJupiter = new QGroupBox("Jupiter", this);
    GBSaturn = new QGroupBox("Saturn", this);
    GroupBox1 = new QGroupBox("Uranus", this);
    // Moon | Jupiter's four | Saturn's twelve | Uranus's five.
    const std::pair<QGroupBox*, std::pair<int, int>> groups[] = {
        {GBEarth, {0, 1}}, {GBJupiter, {1, 5}}, {GBSaturn, {5, 17}}, {GroupBox1, {17, 22}}};
    for (const auto& [group, range] : groups) {
        auto* grid = new QGridLayout(group);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(1);
        // Only Saturn's twelve boxes use two columns. For example, rows = (12 + 2 - 1) / 2 = 6, so
        // n = 7 goes to row 1, column 1. Jupiter's four boxes give rows = 4, so every n lands in
        // column 0.
        const int columns = group == GBSaturn ? 2 : 1;
        for (int i = range.first; i < range.second; ++i) {
            CheckBoxes[i] = new QCheckBox(Boxes[i].Caption, group);
            CheckBoxes[i]->setProperty("tag", Boxes[i].Body);
            const int n = i - range.first;
            const int rows = (range.second - range.first + columns - 1) / columns;
            grid->addWidget(CheckBoxes[i], n % rows, n / rows);
        }
    }
    // This must list the same satellites in the same order as Boxes, because CBTethys is index 7
    // and the follower logic relies on these names.
    QCheckBox** named[22] = {&CBMoon,      &CBIo,      &CBEuropa,   &CBGanymede, &CBCallisto, &CBMimas,
                             &CBEnceladus, &CBTethys,  &CBTelesto,  &CBCalypso,  &CBDione,    &CBHelene,
                             &CBRhea,      &CBTitan,   &CBHyperion, &CBIapetus,  &CBPhoebe,   &CBMiranda,
                             &CBAriel,     &CBUmbriel, &CBTitania,  &CBOberon};
    for (int i = 0; i < 22; ++i)
        *named[i] = CheckBoxes[i];

    SBAll = new QToolButton(this);
    SBAll->setText("All");
    SBNone = new QToolButton(this);
    SBNone->setText("None");
    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);

    auto* left = new QVBoxLayout;
    left->addWidget(GBEarth);
    left->addWidget(GBJupiter);
    left->addWidget(GroupBox1);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(GBSaturn);
    auto* all = new QHBoxLayout;
    all->addWidget(SBAll);
    all->addWidget(SBNone);
    all->addStretch(1);
    right->addLayout(all);
    right->addStretch(1);
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(OKBtn);
    closing->addWidget(CancelBtn);
    right->addLayout(closing);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    // The design's size where the boxes fit in it; larger where the font needs more, so no box is
    // squeezed or cut by its frame.
    setFixedSize(QSize(298, 263).expandedTo(layout->totalSizeHint()));

    // Telesto and Calypso share Tethys's orbit, Helene Dione's: they follow their leader.
    connect(CBTethys, &QCheckBox::toggled, this, &TSatellitesDlg::CBTethysClick);
    connect(CBDione, &QCheckBox::toggled, this, &TSatellitesDlg::CBDioneClick);
    connect(SBAll, &QToolButton::clicked, this, &TSatellitesDlg::SBAllClick);
    connect(SBNone, &QToolButton::clicked, this, &TSatellitesDlg::SBNoneClick);
    connect(OKBtn, &QPushButton::clicked, this, &TSatellitesDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TSatellite* TSatellitesDlg::FindSatellite(int32_t Body) const {
    // Before SetPlanets there is no list, so every lookup fails and OK changes nothing.
    if (!FPlanets) return nullptr;
    // List entries that are not planets are skipped by the cast. The first planet that knows the
    // body number wins.
    for (const auto& body : *FPlanets)
        if (const auto* planet = dynamic_cast<const TPlanet*>(body.get()))
            if (TSatellite* s = planet->FindSatellite(Body)) return s;
    return nullptr;
}

void TSatellitesDlg::SetPlanets(const TOEObjectList& Planets) {
    FPlanets = &Planets;
    // Setting a leader here fires its handler, which enables its followers before their own boxes
    // are set from their flags.
    for (int i = 0; i < 22; ++i)
        if (const TSatellite* s = FindSatellite(Boxes[i].Body)) CheckBoxes[i]->setChecked(s->Visible);
    // A leader that was already unchecked ran no handler: its followers still need disabling (they
    // keep the state just given to them).
    CBTelesto->setEnabled(CBTethys->isChecked());
    CBCalypso->setEnabled(CBTethys->isChecked());
    CBHelene->setEnabled(CBDione->isChecked());
}

void TSatellitesDlg::OKBtnClick() {
    for (int i = 0; i < 22; ++i)
        if (TSatellite* s = FindSatellite(Boxes[i].Body)) s->Visible = CheckBoxes[i]->isChecked();
    accept();
}

void TSatellitesDlg::SBAllClick() {
    // In table order Tethys (7) precedes Telesto and Calypso (8, 9), and Dione precedes Helene.
    // Leaders are therefore enabled before their followers are checked. With None, the disabled
    // followers are still set unchecked.
    for (QCheckBox* b : CheckBoxes)
        b->setChecked(true);
}

void TSatellitesDlg::SBNoneClick() {
    for (QCheckBox* b : CheckBoxes)
        b->setChecked(false);
}

void TSatellitesDlg::CBTethysClick() {
    const bool on = CBTethys->isChecked();
    for (QCheckBox* b : {CBTelesto, CBCalypso}) {
        // Clearing comes before disabling, so a hidden leader never leaves a checked follower.
        // Re-checking the leader enables the followers but leaves them unchecked.
        if (!on) b->setChecked(false);
        b->setEnabled(on);
    }
}

void TSatellitesDlg::CBDioneClick() {
    const bool on = CBDione->isChecked();
    if (!on) CBHelene->setChecked(false);
    CBHelene->setEnabled(on);
}
