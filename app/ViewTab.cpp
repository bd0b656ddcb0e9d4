// Tab View of the main window: view plane, grid, what is shown, colours, centre body, dimension and
// rotation, and the keyboard actions that move the zoom and rotation track bars.
#include "Dialogs.h"
#include "DirectionsDlg.h"
#include "MonitorForm.h"
#include "SSystemsForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {

// Body numbers of the centre list's items: Sun first, then the planets by distance from the Sun.
constexpr int32_t CenterItemBodies[10] = {9, 1, 2, 0, 3, 4, 5, 6, 7, 8};

// A whole-numbered value as a position of the slider, clamped to its range before it becomes an
// int (a value beyond the int range would not convert).
int SliderPosition(const QSlider* S, Extended Value) {
    if (std::isnan(Value)) return S->minimum();
    return static_cast<int>(std::clamp<Extended>(Value, S->minimum(), S->maximum()));
}

} // namespace

// The show check boxes: the component's switch and whether the whole window repaints.
struct TShowBox {
    QCheckBox* TSolarSystemForm::*Box;
    bool TSolarSystem::*Switch;
    bool Window;
};
static const TShowBox ShowBoxes[] = {
    {&TSolarSystemForm::CBShowNames, &TSolarSystem::ShowNames, false},
    {&TSolarSystemForm::CBShowOrbits, &TSolarSystem::ShowOrbits, false},
    {&TSolarSystemForm::CBShowAxes, &TSolarSystem::ShowRotAxis, false},
    {&TSolarSystemForm::CBShowRotation, &TSolarSystem::ShowRotation, false},
    {&TSolarSystemForm::CBShowPerpendiculars, &TSolarSystem::ShowPerpendiculars, false},
    {&TSolarSystemForm::CBShowApsides, &TSolarSystem::ShowApsides, true},
    {&TSolarSystemForm::CBShowLinesOfNodes, &TSolarSystem::ShowLineOfNodes, true},
    {&TSolarSystemForm::CBShowDirections, &TSolarSystem::ShowDirections, true},
};

void TSolarSystemForm::ConnectViewTab() {
    // A radio button runs its handler when it becomes checked, by a click or by UpdateControls.
    for (QButtonGroup* group : {PlaneButtons, GridButtons})
        for (QAbstractButton* b : group->buttons()) {
            const int tag = group->id(b);
            const bool plane = group == PlaneButtons;
            connect(b, &QAbstractButton::toggled, this, [this, tag, plane](bool On) {
                if (!On) return;
                Guarded([&] { plane ? PlaneButtonClick(tag) : GridButtonClick(tag); });
            });
        }
    for (const TShowBox& s : ShowBoxes) {
        QCheckBox* box = this->*s.Box;
        connect(box, &QCheckBox::toggled, this, [this, box] { Guarded([&] { CBShowClick(box); }); });
    }
    for (TColorSwatch* w : {ShpGrid, ShpBackground, ShpAxes, ShpPerpendiculars})
        connect(w, &TColorSwatch::MouseDown, this, [this, w] { Guarded([&] { ViewSwatchMouseDown(w); }); });
    connect(CBCenterObject, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([&] { CBCenterObjectChange(); }); });
    connect(TBDim, &QSlider::valueChanged, this, [this] { Guarded([&] { TBDimChange(); }); });
    connect(TBRotX, &QSlider::valueChanged, this, [this] { Guarded([&] { TBRotXChange(); }); });
    connect(TBRotZ, &QSlider::valueChanged, this, [this] { Guarded([&] { TBRotZChange(); }); });
    connect(SBLines, &QToolButton::clicked, this, [this] { Guarded([&] { SBLinesClick(); }); });
    const std::pair<QAction*, void (TSolarSystemForm::*)()> actions[] = {
        {ActZoomIn, &TSolarSystemForm::ActZoomInExecute}, {ActZoomOut, &TSolarSystemForm::ActZoomOutExecute},
        {ActRotZ0, &TSolarSystemForm::ActRotZ0Execute},   {ActRotZ1, &TSolarSystemForm::ActRotZ1Execute},
        {ActRotX0, &TSolarSystemForm::ActRotX0Execute},   {ActRotX1, &TSolarSystemForm::ActRotX1Execute},
    };
    for (const auto& [action, handler] : actions)
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
}

void TSolarSystemForm::UpdateViewControls() {
    TSolarSystem& s = *SolarSystem;
    // Checking a button or moving a track bar runs its handler (only when the state changes).
    if (auto* b = PlaneButtons->button(static_cast<int>(s.Plane))) b->setChecked(true);
    if (auto* b = GridButtons->button(s.GridMode)) {
        b->setChecked(true);
    } else {
        GridButtons->setExclusive(false);
        for (auto* g : GridButtons->buttons())
            g->setChecked(false);
        GridButtons->setExclusive(true);
    }
    ShpGrid->SetColor(s.GridColor);
    ShpBackground->SetColor(s.BgColor);
    ShpAxes->SetColor(s.AxesColor);
    ShpPerpendiculars->SetColor(s.PerpendicularColor);
    // Rounded to nearest with halves to even (the default rounding mode).
    TBRotX->setValue(SliderPosition(TBRotX, std::nearbyint(s.RotX())));
    TBRotZ->setValue(SliderPosition(TBRotZ, std::nearbyint(s.RotZ())));
    for (const TShowBox& b : ShowBoxes)
        (this->*b.Box)->setChecked(s.*b.Switch);
    SetCheckedQuietly(SBMonitor, MonitorForm && MonitorForm->isVisible());
    SetCheckedQuietly(CBMonitorStayOnTop, FMonitorPlacement.StayOnTop);
    SetCheckedQuietly(SBDescription, FDescriptionShown);
    SetCheckedQuietly(CBDescriptionStayOnTop, FDescriptionPlacement.StayOnTop);
    TBDim->setValue(SliderPosition(TBDim, std::trunc(15 * std::log(s.Dim() / 0.003L))));
    // The list shows the centre; choosing it again would only recompute.
    const bool blocked = CBCenterObject->blockSignals(true);
    for (int item = 0; item < 10; ++item)
        if (CenterItemBodies[item] == s.CenterObject()) CBCenterObject->setCurrentIndex(item);
    CBCenterObject->blockSignals(blocked);
}

void TSolarSystemForm::RepaintWindow() {
    update();
    PaintBox->update();
}

void TSolarSystemForm::PlaneButtonClick(int Plane) {
    if (Plane < 0 || Plane > 3) return;
    SolarSystem->Plane = static_cast<TPlane>(Plane);
    const bool d3 = SolarSystem->Plane == TPlane::D3;
    GBRotate->setVisible(d3);
    TBRotX->setVisible(d3);
    TBRotZ->setVisible(d3);
    RBRadial->setEnabled(!d3);
    PaintBox->update();
}

void TSolarSystemForm::GridButtonClick(int Mode) {
    SolarSystem->GridMode = Mode;
    PaintBox->update();
}

void TSolarSystemForm::CBShowClick(QCheckBox* Box) {
    for (const TShowBox& s : ShowBoxes) {
        if (this->*s.Box != Box) continue;
        SolarSystem.get()->*s.Switch = Box->isChecked();
        if (s.Window)
            RepaintWindow();
        else
            PaintBox->update();
    }
}

void TSolarSystemForm::ViewSwatchMouseDown(TColorSwatch* Swatch) {
    TSolarSystem& s = *SolarSystem;
    TColor* target = Swatch == ShpGrid             ? &s.GridColor
                     : Swatch == ShpBackground     ? &s.BgColor
                     : Swatch == ShpAxes           ? &s.AxesColor
                     : Swatch == ShpPerpendiculars ? &s.PerpendicularColor
                                                   : nullptr;
    if (!target) return;
    if (const auto chosen = Dialogs().GetColor(this, *target)) *target = *chosen;
    PaintBox->update();
    UpdateControls();
}

void TSolarSystemForm::CBCenterObjectChange() {
    const int item = CBCenterObject->currentIndex();
    if (item < 0 || item > 9) return;
    SolarSystem->SetCenterObject(CenterItemBodies[item]);
    PaintBox->repaint(); // drawn again at once
    RefreshMonitor();
}

void TSolarSystemForm::TBDimChange() {
    SolarSystem->SetDim(0.003L * std::exp(TBDim->value() / 15.0L));
    PaintBox->update();
}

void TSolarSystemForm::TBRotXChange() {
    SolarSystem->SetRotX(TBRotX->value());
    PaintBox->update();
}

void TSolarSystemForm::TBRotZChange() {
    SolarSystem->SetRotZ(TBRotZ->value());
    PaintBox->update();
}

// A smaller dimension shows the bodies larger.
void TSolarSystemForm::ActZoomInExecute() {
    if (TBDim->value() > TBDim->minimum()) TBDim->setValue(TBDim->value() - 1);
}

void TSolarSystemForm::ActZoomOutExecute() {
    if (TBDim->value() < TBDim->maximum()) TBDim->setValue(TBDim->value() + 1);
}

void TSolarSystemForm::ActRotZ0Execute() {
    if (SolarSystem->Plane == TPlane::D3 && TBRotZ->value() < TBRotZ->maximum())
        TBRotZ->setValue(TBRotZ->value() + 1);
}

void TSolarSystemForm::ActRotZ1Execute() {
    if (SolarSystem->Plane == TPlane::D3 && TBRotZ->value() > TBRotZ->minimum())
        TBRotZ->setValue(TBRotZ->value() - 1);
}

void TSolarSystemForm::ActRotX0Execute() {
    if (SolarSystem->Plane == TPlane::D3 && TBRotX->value() < TBRotX->maximum())
        TBRotX->setValue(TBRotX->value() + 1);
}

void TSolarSystemForm::ActRotX1Execute() {
    if (SolarSystem->Plane == TPlane::D3 && TBRotX->value() > TBRotX->minimum())
        TBRotX->setValue(TBRotX->value() - 1);
}

void TSolarSystemForm::SBLinesClick() {
    if (!DirectionsDlg) DirectionsDlg = new TDirectionsDlg(Dialogs(), this);
    DirectionsDlg->SetLines(SolarSystem->DirectionList());
    if (Dialogs().RunModal(*DirectionsDlg) == QDialog::Accepted)
        SolarSystem->DirectionList().Assign(DirectionsDlg->Lines());
    RepaintWindow();
}
