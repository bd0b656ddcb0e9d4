/*
 * Connects the scene's mouse to the main window's controls. The host in the unnamed namespace
 * answers zoom, turn and centre requests by moving the view tab's Dimension, rotation and centre
 * controls, so the mouse takes the same slider paths as the keys. AttachSceneMouse creates that
 * host and a TSceneMouse, both with the paint box as their QObject parent, and sets the tool tips
 * that tell the user what the mouse and the sliders do.
 */
#include "SceneMouseHost.h"

#include "SSystemsForm.h"
#include "SceneMouse.h"
#include "ViewTab.h"
#include "ZoomScale.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

class TFormSceneMouseHost : public QObject, public TSceneMouseHost {
  public:
    explicit TFormSceneMouseHost(TSolarSystemForm& Form) : QObject(Form.PaintBox()), F(Form) {}

    const TSolarSystem& Scene() const override { return F.System(); }
    // The continuous position is derived from the system's Dim rather than read from the slider,
    // so the fractional part of a fine zoom is kept from one wheel event to the next.
    double ZoomPosition() const override {
        return static_cast<double>(ContinuousZoomPositionOfDim(F.System().Dim()));
    }
    int ZoomMinimum() const override { return Bar().minimum(); }
    int ZoomMaximum() const override { return Bar().maximum(); }
    // The step goes through the slider, as a key step does, and the clamp keeps the sum inside the
    // slider's range.
    void ZoomSteps(int Steps) override {
        Bar().setValue(std::clamp(Bar().value() + Steps, Bar().minimum(), Bar().maximum()));
    }
    void SetZoomPosition(double Position) override {
        const double p = std::clamp(Position, double(ZoomMinimum()), double(ZoomMaximum()));
        // The slider shows only the whole part, while Dim takes the full position: p = 12.75
        // leaves the slider at 12 and draws the scene at 0.003 e^(12.75 / 15).
        F.ViewTab().MoveZoomBar(static_cast<int>(std::trunc(p)));
        F.System().SetDim(DimOfZoomPosition(static_cast<Extended>(p)));
        // Dim was set on the system directly, so the paint box is asked to repaint here.
        F.PaintBox()->update();
    }
    // The 3D test repeats the mouse's own check. Each nonzero amount is added to its slider, and
    // QSlider's range limits the result.
    void TurnBy(int DegreesZ, int DegreesX) override {
        if (F.System().Plane != TPlane::D3) return;
        if (DegreesZ) F.ViewTab().TBRotZ()->setValue(F.ViewTab().TBRotZ()->value() + DegreesZ);
        if (DegreesX) F.ViewTab().TBRotX()->setValue(F.ViewTab().TBRotX()->value() + DegreesX);
    }
    void CenterOn(int32_t Body) override { F.ViewTab().CenterOn(Body); }

  private:
    QSlider& Bar() const { return *F.ViewTab().TBDim(); }
    TSolarSystemForm& F;
};

} // namespace

void AttachSceneMouse(TSolarSystemForm& Form) {
    auto* host = new TFormSceneMouseHost(Form);
    new TSceneMouse(*host, *Form.PaintBox());
    Form.System().KeepDrawnDots = true;
    Form.PaintBox()->setToolTip("Wheel: zoom (Ctrl+wheel: finer)\nDrag in the 3D view: turn\n"
                                "Rest on a body or a dot: its name and distance from the Sun\n"
                                "Double-click a planet or the Sun: centre on it\nRight-click: menu");
    TViewTab& view = Form.ViewTab();
    view.TBDim()->setToolTip("Dimension (Alt+Up, Alt+Down, or the mouse wheel over the scene)");
    view.TBRotX()->setToolTip("Turn about X (Ctrl+Up, Ctrl+Down, or drag up and down in the scene)");
    view.TBRotZ()->setToolTip("Turn about Z (Ctrl+Left, Ctrl+Right, or drag sideways in the scene)");
    view.CBCenterObject()->setToolTip("Center to object (or double-click a planet in the scene)");
}
