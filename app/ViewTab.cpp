// Tab View of the main window: view plane, grid, what is shown, colours, centre body, dimension and
// rotation, and the keyboard actions that move the zoom and rotation track bars.
#include "ViewTab.h"

#include "Dialogs.h"
#include "DirectionsDlg.h"
#include "PanelControls.h"
#include "PanelHost.h"
#include "SolarSystem.h"
#include "ZoomScale.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Body numbers of the centre list's items: Sun first, then the planets by distance from the Sun.
constexpr int32_t CenterItemBodies[10] = {9, 1, 2, 0, 3, 4, 5, 6, 7, 8};

// A whole-numbered value as a position of the slider, clamped to its range before it becomes an
// int (a value beyond the int range would not convert).
int SliderPosition(const QSlider* S, Extended Value) {
    // A NaN would pass through std::clamp unchanged, because every comparison with it is false, so
    // it is sent to the slider's minimum before the cast instead.
    if (std::isnan(Value)) return S->minimum();
    // Example: 200 on the X rotation bar (0 to 180) becomes 180, and -1e30 on the dimension bar (1
    // to 150) becomes 1, so the cast only ever sees a value inside the slider's range.
    return static_cast<int>(std::clamp<Extended>(Value, S->minimum(), S->maximum()));
}

} // namespace

// The show check boxes: the component's switch and whether the whole window repaints.
struct TShowBox {
    QCheckBox* Box;
    // Pointer to the bool member of TSolarSystem that the box mirrors: UpdateControls reads it
    // into the box, and CBShowClick writes the box's state back through it.
    bool TSolarSystem::*Switch;
    // True sends the change to RepaintWindow, false to RepaintScene.
    bool Window;
};

// The group boxes are built top to bottom and Connect runs last, so the setValue calls made while
// building fire no handler and change nothing in the solar system.
TViewTab::TViewTab(TPanelHost& Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
    QWidget* page = this;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(1, 2, 1, 2);
    layout->setSpacing(0);
    auto tight = [](QLayout* l) {
        l->setContentsMargins(2, 0, 2, 1);
        l->setSpacing(0);
    };

    FGBGrid = new QGroupBox("&Grid", page);
    auto* grid = new QGridLayout(FGBGrid);
    tight(grid);
    FRBNone = new QRadioButton("None", FGBGrid);
    FRBRectangular = new QRadioButton("Rect.", FGBGrid);
    FRBRadial = new QRadioButton("Radial", FGBGrid);
    // The ids are the GridMode values that GridButtonClick stores: None 0, Radial 1, Rect. 2, an
    // order that differs from where the buttons sit in the grid.
    FGridButtons = new QButtonGroup(this);
    FGridButtons->addButton(FRBNone, 0);
    FGridButtons->addButton(FRBRadial, 1);
    FGridButtons->addButton(FRBRectangular, 2);
    grid->addWidget(FRBNone, 0, 0);
    grid->addWidget(FRBRectangular, 0, 1);
    grid->addWidget(FRBRadial, 1, 0);
    FShpGrid = new TColorSwatch(60, 11, FGBGrid);
    grid->addWidget(FShpGrid, 1, 1);
    layout->addWidget(FGBGrid);

    FGBView = new QGroupBox("&view", page);
    auto* view = new QGridLayout(FGBView);
    tight(view);
    FRBXY = new QRadioButton("X-Y-Pl.", FGBView);
    FRBXZ = new QRadioButton("X-Z-Pl.", FGBView);
    FRBZY = new QRadioButton("Z-Y-Pl.", FGBView);
    FRB3D = new QRadioButton("3D", FGBView);
    // The ids become the TPlane value in PlaneButtonClick, which ignores any id outside 0 to 3.
    FPlaneButtons = new QButtonGroup(this);
    FPlaneButtons->addButton(FRBXY, 0);
    FPlaneButtons->addButton(FRBXZ, 1);
    FPlaneButtons->addButton(FRBZY, 2);
    FPlaneButtons->addButton(FRB3D, 3);
    view->addWidget(FRBXY, 0, 0);
    view->addWidget(FRBXZ, 0, 1);
    view->addWidget(FRBZY, 1, 0);
    view->addWidget(FRB3D, 1, 1);
    layout->addWidget(FGBView);

    FGBShow = new QGroupBox("&show", page);
    auto* show = new QGridLayout(FGBShow);
    tight(show);
    FCBShowNames = new QCheckBox("&Names", FGBShow);
    FCBShowOrbits = new QCheckBox("&Orbits", FGBShow);
    FCBShowAxes = new QCheckBox("&Axes", FGBShow);
    FCBShowRotation = new QCheckBox("&Rot. direction", FGBShow);
    FCBShowPerpendiculars = new QCheckBox("Perpendiculars", FGBShow);
    FCBShowApsides = new QCheckBox("Ap&sides", FGBShow);
    FCBShowLinesOfNodes = new QCheckBox("L&ines of nodes", FGBShow);
    FCBShowDirections = new QCheckBox("User def. lines", FGBShow);
    FShpAxes = new TColorSwatch(37, 27, FGBShow);
    FShpPerpendiculars = new TColorSwatch(37, 11, FGBShow);
    FSBLines = MakeSpeedButton(":::", "", FGBShow);
    FSBLines->setFixedSize(22, 16);
    show->addWidget(FCBShowNames, 0, 0);
    show->addWidget(FCBShowOrbits, 1, 0);
    show->addWidget(FCBShowAxes, 2, 0);
    // The axes swatch spans rows 2 and 3, so it stands beside both Axes and Rot. direction.
    show->addWidget(FShpAxes, 2, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    show->addWidget(FCBShowRotation, 3, 0);
    show->addWidget(FCBShowPerpendiculars, 4, 0);
    show->addWidget(FShpPerpendiculars, 4, 1, Qt::AlignRight);
    show->addWidget(FCBShowApsides, 5, 0);
    show->addWidget(FCBShowLinesOfNodes, 6, 0);
    show->addWidget(FCBShowDirections, 7, 0);
    show->addWidget(FSBLines, 7, 1, Qt::AlignRight);
    layout->addWidget(FGBShow);

    FGBBackground = new QGroupBox("&Background color", page);
    auto* bg = new QHBoxLayout(FGBBackground);
    tight(bg);
    FShpBackground = new TColorSwatch(133, 11, FGBBackground);
    FShpBackground->setMinimumWidth(60);
    FShpBackground->setMaximumWidth(133);
    bg->addWidget(FShpBackground);
    layout->addWidget(FGBBackground);

    FGroupBox1 = new QGroupBox("&Center to object", page);
    auto* centre = new QHBoxLayout(FGroupBox1);
    tight(centre);
    FCBCenterObject = new QComboBox(FGroupBox1);
    // The item order must match CenterItemBodies: item i stands for body CenterItemBodies[i]. For
    // example, Earth is item 3 and body 0.
    FCBCenterObject->addItems(
        {"Sun", "Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"});
    FCBCenterObject->setMaxVisibleItems(10);
    centre->addWidget(FCBCenterObject);
    layout->addWidget(FGroupBox1);

    FGBDimension = new QGroupBox("&Dimension", page);
    auto* dim = new QHBoxLayout(FGBDimension);
    tight(dim);
    FTBDim = new QSlider(Qt::Horizontal, FGBDimension);
    // A position is turned into a dimension by DimOfZoomPosition, and back by ZoomPositionOfDim in
    // UpdateControls. The zoom actions move it one position at a time.
    FTBDim->setRange(1, 150);
    FTBDim->setPageStep(1);
    FTBDim->setTickInterval(8);
    FTBDim->setTickPosition(QSlider::TicksBelow);
    FTBDim->setFixedHeight(22);
    // A start position only. Connect has not run yet, so no dimension is set here, and
    // UpdateControls replaces the value with the one derived from the system's Dim.
    FTBDim->setValue(16);
    dim->addWidget(FTBDim);
    layout->addWidget(FGBDimension);

    FGBRotate = new QGroupBox("&Rotate", page);
    auto* rot = new QVBoxLayout(FGBRotate);
    tight(rot);
    FTBRotX = new QSlider(Qt::Horizontal, FGBRotate);
    FTBRotX->setRange(0, 180);
    FTBRotX->setPageStep(1);
    FTBRotX->setTickInterval(15);
    FTBRotX->setTickPosition(QSlider::TicksBelow);
    FTBRotX->setFixedHeight(22);
    FTBRotZ = new QSlider(Qt::Horizontal, FGBRotate);
    // Z spans a full turn either way, while X spans only 0 to 180; the Act* handlers step both by
    // 1 within these bounds.
    FTBRotZ->setRange(-180, 180);
    FTBRotZ->setPageStep(1);
    FTBRotZ->setTickInterval(30);
    FTBRotZ->setTickPosition(QSlider::TicksBelow);
    FTBRotZ->setFixedHeight(22);
    rot->addWidget(FTBRotX);
    rot->addWidget(FTBRotZ);
    layout->addWidget(FGBRotate);

    FGBWindows = new QGroupBox("&Windows", page);
    auto* win = new QGridLayout(FGBWindows);
    tight(win);
    FSBDescription = MakeSpeedButton("Description", "view file description", FGBWindows, true);
    FCBDescriptionStayOnTop = new QCheckBox("Stay on top", FGBWindows);
    FSBMonitor = MakeSpeedButton("Monitor", "view monitor", FGBWindows, true);
    FCBMonitorStayOnTop = new QCheckBox("Stay on top", FGBWindows);
    // A button and its switch beside it do not fit the panel's width with the captions whole:
    // each switch goes under its button. One size for both buttons, enough for the longer caption.
    const QSize windowButton = QSize(56, 19).expandedTo(FSBDescription->sizeHint());
    FSBDescription->setFixedSize(windowButton);
    FSBMonitor->setFixedSize(windowButton);
    win->addWidget(FSBDescription, 0, 0, 1, 2, Qt::AlignLeft);
    win->addWidget(FCBDescriptionStayOnTop, 1, 1);
    win->addWidget(FSBMonitor, 2, 0, 1, 2, Qt::AlignLeft);
    win->addWidget(FCBMonitorStayOnTop, 3, 1);
    // The narrow fixed column 0 indents each switch under its button, and column 1 takes the spare
    // width.
    win->setColumnMinimumWidth(0, 10);
    win->setColumnStretch(1, 1);
    layout->addWidget(FGBWindows);
    layout->addStretch(1);
    Connect();
}

std::array<TShowBox, 8> TViewTab::ShowBoxes() const {
    // The table is built anew on each call from the current widget pointers, so it always matches
    // the boxes. The last three rows repaint the whole window.
    return {{
        {FCBShowNames, &TSolarSystem::ShowNames, false},
        {FCBShowOrbits, &TSolarSystem::ShowOrbits, false},
        {FCBShowAxes, &TSolarSystem::ShowRotAxis, false},
        {FCBShowRotation, &TSolarSystem::ShowRotation, false},
        {FCBShowPerpendiculars, &TSolarSystem::ShowPerpendiculars, false},
        {FCBShowApsides, &TSolarSystem::ShowApsides, true},
        {FCBShowLinesOfNodes, &TSolarSystem::ShowLineOfNodes, true},
        {FCBShowDirections, &TSolarSystem::ShowDirections, true},
    }};
}

void TViewTab::Connect() {
    // A radio button runs its handler when it becomes checked, by a click or by UpdateControls.
    for (QButtonGroup* group : {FPlaneButtons, FGridButtons})
        for (QAbstractButton* b : group->buttons()) {
            // The id and the kind of group are captured by value, because the loop variables do
            // not outlive the loop.
            const int tag = group->id(b);
            const bool plane = group == FPlaneButtons;
            connect(b, &QAbstractButton::toggled, this, [this, tag, plane](bool On) {
                // Moving the check fires toggled on both buttons: false on the one left and true
                // on the one chosen. Only the second runs a handler, so each change is handled
                // once.
                if (!On) return;
                FHost.Guarded([&] { plane ? PlaneButtonClick(tag) : GridButtonClick(tag); });
            });
        }
    for (const TShowBox& s : ShowBoxes()) {
        QCheckBox* box = s.Box;
        // The box is captured so that CBShowClick can find its row in ShowBoxes.
        connect(box, &QCheckBox::toggled, this, [this, box] { FHost.Guarded([&] { CBShowClick(box); }); });
    }
    for (TColorSwatch* w : {FShpGrid, FShpBackground, FShpAxes, FShpPerpendiculars})
        connect(w, &TColorSwatch::MouseDown, this,
                [this, w] { FHost.Guarded([&] { ViewSwatchMouseDown(w); }); });
    // This fires for a choice in the list and for CenterOn. It does not fire for ShowCenterItem or
    // UpdateControls, because both block the signals.
    connect(FCBCenterObject, &QComboBox::currentIndexChanged, this,
            [this] { FHost.Guarded([&] { CBCenterObjectChange(); }); });
    connect(FTBDim, &QSlider::valueChanged, this, [this] { FHost.Guarded([&] { TBDimChange(); }); });
    connect(FTBRotX, &QSlider::valueChanged, this, [this] { FHost.Guarded([&] { TBRotXChange(); }); });
    connect(FTBRotZ, &QSlider::valueChanged, this, [this] { FHost.Guarded([&] { TBRotZChange(); }); });
    connect(FSBLines, &QToolButton::clicked, this, [this] { FHost.Guarded([&] { SBLinesClick(); }); });
    connect(FSBDescription, &QToolButton::clicked, this, &TViewTab::DescriptionClicked);
    connect(FCBDescriptionStayOnTop, &QCheckBox::toggled, this, &TViewTab::DescriptionStayOnTopToggled);
    connect(FSBMonitor, &QToolButton::toggled, this, &TViewTab::MonitorToggled);
    connect(FCBMonitorStayOnTop, &QCheckBox::toggled, this, &TViewTab::MonitorStayOnTopToggled);
}

void TViewTab::UpdateControls() {
    TSolarSystem& s = FHost.System();
    // Checking a button or moving a track bar runs its handler (only when the state changes).
    if (auto* b = FPlaneButtons->button(static_cast<int>(s.Plane))) b->setChecked(true);
    // A GridMode other than 0, 1 or 2 has no button. An exclusive group will not uncheck its
    // checked button, so exclusivity is lifted while all buttons are cleared. The toggled(false)
    // signals this emits are ignored by the handlers.
    if (auto* b = FGridButtons->button(s.GridMode)) {
        b->setChecked(true);
    } else {
        FGridButtons->setExclusive(false);
        for (auto* g : FGridButtons->buttons())
            g->setChecked(false);
        FGridButtons->setExclusive(true);
    }
    FShpGrid->SetColor(s.GridColor);
    FShpBackground->SetColor(s.BgColor);
    FShpAxes->SetColor(s.AxesColor);
    FShpPerpendiculars->SetColor(s.PerpendicularColor);
    // Rounded to nearest with halves to even (the default rounding mode).
    FTBRotX->setValue(SliderPosition(FTBRotX, std::nearbyint(s.RotX())));
    FTBRotZ->setValue(SliderPosition(FTBRotZ, std::nearbyint(s.RotZ())));
    for (const TShowBox& b : ShowBoxes())
        b.Box->setChecked(s.*b.Switch);
    // ZoomPositionOfDim's result is clamped to 1 to 150 before the bar moves. A changed position
    // runs TBDimChange, which sets Dim from the position.
    FTBDim->setValue(SliderPosition(FTBDim, ZoomPositionOfDim(s.Dim())));
    // The list shows the centre; choosing it again would only recompute.
    const bool blocked = FCBCenterObject->blockSignals(true);
    // The loop does not stop at a match. If no entry equals the centre body, the list keeps its
    // current item.
    for (int item = 0; item < 10; ++item)
        if (CenterItemBodies[item] == s.CenterObject()) FCBCenterObject->setCurrentIndex(item);
    FCBCenterObject->blockSignals(blocked);
}

void TViewTab::PlaneButtonClick(int Plane) {
    if (Plane < 0 || Plane > 3) return;
    FHost.System().Plane = static_cast<TPlane>(Plane);
    // The rotation bars only mean something in 3D, so they are hidden otherwise, and the radial
    // grid can be chosen only outside 3D.
    const bool d3 = FHost.System().Plane == TPlane::D3;
    FGBRotate->setVisible(d3);
    FTBRotX->setVisible(d3);
    FTBRotZ->setVisible(d3);
    FRBRadial->setEnabled(!d3);
    FHost.RepaintScene();
}

void TViewTab::GridButtonClick(int Mode) {
    FHost.System().GridMode = Mode;
    FHost.RepaintScene();
}

void TViewTab::CBShowClick(QCheckBox* Box) {
    for (const TShowBox& s : ShowBoxes()) {
        if (s.Box != Box) continue;
        // Only the row whose box matches is written; the row's Window flag picks the repaint.
        FHost.System().*s.Switch = Box->isChecked();
        if (s.Window)
            FHost.RepaintWindow();
        else
            FHost.RepaintScene();
    }
}

void TViewTab::ViewSwatchMouseDown(TColorSwatch* Swatch) {
    TSolarSystem& s = FHost.System();
    // Each swatch maps to its colour field; a swatch not in this chain gives nullptr and nothing
    // happens.
    TColor* target = Swatch == FShpGrid             ? &s.GridColor
                     : Swatch == FShpBackground     ? &s.BgColor
                     : Swatch == FShpAxes           ? &s.AxesColor
                     : Swatch == FShpPerpendiculars ? &s.PerpendicularColor
                                                    : nullptr;
    if (!target) return;
    // A cancelled dialog returns nothing and the colour stays. The repaint and UpdateControls run
    // either way, and UpdateControls sets the swatches from the system's colours.
    if (const auto chosen = FHost.Dialogs().GetColor(this, *target)) *target = *chosen;
    FHost.RepaintScene();
    FHost.UpdateControls();
}

void TViewTab::CBCenterObjectChange() {
    const int item = FCBCenterObject->currentIndex();
    // currentIndex is -1 when nothing is selected, and any index outside the table's 10 entries is
    // refused.
    if (item < 0 || item > 9) return;
    FHost.System().SetCenterObject(CenterItemBodies[item]);
    FHost.RedrawSceneNow();
    FHost.RefreshMonitor();
}

void TViewTab::TBDimChange() {
    FHost.System().SetDim(DimOfZoomPosition(FTBDim->value()));
    FHost.RepaintScene();
}

void TViewTab::TBRotXChange() {
    FHost.System().SetRotX(FTBRotX->value());
    FHost.RepaintScene();
}

void TViewTab::TBRotZChange() {
    FHost.System().SetRotZ(FTBRotZ->value());
    FHost.RepaintScene();
}

// A smaller dimension shows the bodies larger.
void TViewTab::ActZoomInExecute() {
    // The bounds check keeps the bar from being asked past its ends. A move fires valueChanged, so
    // TBDimChange sets Dim and repaints.
    if (FTBDim->value() > FTBDim->minimum()) FTBDim->setValue(FTBDim->value() - 1);
}

void TViewTab::ActZoomOutExecute() {
    if (FTBDim->value() < FTBDim->maximum()) FTBDim->setValue(FTBDim->value() + 1);
}

void TViewTab::ActRotZ0Execute() {
    // Only in 3D, where the bars are visible. Z0 raises the angle by one degree and Z1 lowers it;
    // X0 and X1 do the same for X.
    if (FHost.System().Plane == TPlane::D3 && FTBRotZ->value() < FTBRotZ->maximum())
        FTBRotZ->setValue(FTBRotZ->value() + 1);
}

void TViewTab::ActRotZ1Execute() {
    if (FHost.System().Plane == TPlane::D3 && FTBRotZ->value() > FTBRotZ->minimum())
        FTBRotZ->setValue(FTBRotZ->value() - 1);
}

void TViewTab::ActRotX0Execute() {
    if (FHost.System().Plane == TPlane::D3 && FTBRotX->value() < FTBRotX->maximum())
        FTBRotX->setValue(FTBRotX->value() + 1);
}

void TViewTab::ActRotX1Execute() {
    if (FHost.System().Plane == TPlane::D3 && FTBRotX->value() > FTBRotX->minimum())
        FTBRotX->setValue(FTBRotX->value() - 1);
}

void TViewTab::SBLinesClick() {
    // The dialog is made on first use, owned by this tab, and reused afterwards.
    if (!FDirectionsDlg) FDirectionsDlg = new TDirectionsDlg(FHost.Dialogs(), this);
    // The dialog is loaded with the current list each time, so edits from a cancelled run are not
    // carried over.
    FDirectionsDlg->SetLines(FHost.System().DirectionList());
    if (FHost.Dialogs().RunModal(*FDirectionsDlg) == QDialog::Accepted)
        FHost.System().DirectionList().Assign(FDirectionsDlg->Lines());
    FHost.RepaintWindow();
}

void TViewTab::ShowWindowStates(bool MonitorShown, bool MonitorOnTop, bool DescriptionShown,
                                bool DescriptionOnTop) {
    // These only mirror the states of the monitor and description windows onto the buttons and
    // switches.
    SetCheckedQuietly(FSBMonitor, MonitorShown);
    SetCheckedQuietly(FCBMonitorStayOnTop, MonitorOnTop);
    SetCheckedQuietly(FSBDescription, DescriptionShown);
    SetCheckedQuietly(FCBDescriptionStayOnTop, DescriptionOnTop);
}

void TViewTab::ShowMonitorShown(bool Shown) {
    SetCheckedQuietly(FSBMonitor, Shown);
}

void TViewTab::ShowDescriptionShown(bool Shown) {
    SetCheckedQuietly(FSBDescription, Shown);
}

void TViewTab::CenterOn(int32_t Body) {
    // A body that is not in the table leaves the list unchanged.
    const auto* item = std::find(std::begin(CenterItemBodies), std::end(CenterItemBodies), Body);
    if (item != std::end(CenterItemBodies))
        FCBCenterObject->setCurrentIndex(static_cast<int>(item - std::begin(CenterItemBodies)));
}

void TViewTab::ShowCenterItem(int Item) {
    // Signals are blocked for this scope, so the list only shows the item and no recentring runs.
    const QSignalBlocker block(FCBCenterObject);
    FCBCenterObject->setCurrentIndex(Item);
}

std::optional<int> TViewTab::MoveZoomBar(int Position) {
    // For example, 200 becomes 150 and 0 becomes 1. The caller gets empty when the bar is already
    // there, so it can tell that nothing moved.
    const int position = std::clamp(Position, FTBDim->minimum(), FTBDim->maximum());
    if (FTBDim->value() == position) return std::nullopt;
    // With signals blocked, TBDimChange does not run, and the caller decides what the new position
    // means for the dimension.
    const QSignalBlocker block(FTBDim);
    FTBDim->setValue(position);
    return position;
}
