#include "SceneMouseHost.h"

#include "SSystemsForm.h"
#include "SceneMouse.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The bodies of "Center to object" in the order of its items.
constexpr int32_t CenterItemBodies[10] = {9, 1, 2, 0, 3, 4, 5, 6, 7, 8};

class TFormSceneMouseHost : public QObject, public TSceneMouseHost {
  public:
    explicit TFormSceneMouseHost(TSolarSystemForm& Form) : QObject(Form.PaintBox), F(Form) {}

    const TSolarSystem& Scene() const override { return *F.SolarSystem; }
    double ZoomPosition() const override {
        return 15 * std::log(static_cast<double>(F.SolarSystem->Dim()) / 0.003);
    }
    int ZoomMinimum() const override { return F.TBDim->minimum(); }
    int ZoomMaximum() const override { return F.TBDim->maximum(); }
    void ZoomSteps(int Steps) override {
        F.TBDim->setValue(std::clamp(F.TBDim->value() + Steps, F.TBDim->minimum(), F.TBDim->maximum()));
    }
    void SetZoomPosition(double Position) override {
        const double p = std::clamp(Position, double(ZoomMinimum()), double(ZoomMaximum()));
        {
            const QSignalBlocker quiet(F.TBDim);
            F.TBDim->setValue(static_cast<int>(std::trunc(p)));
        }
        F.SolarSystem->SetDim(0.003L * std::exp(static_cast<Extended>(p) / 15));
        F.PaintBox->update();
    }
    void TurnBy(int DegreesZ, int DegreesX) override {
        if (F.SolarSystem->Plane != TPlane::D3) return;
        if (DegreesZ) F.TBRotZ->setValue(F.TBRotZ->value() + DegreesZ);
        if (DegreesX) F.TBRotX->setValue(F.TBRotX->value() + DegreesX);
    }
    void CenterOn(int32_t Body) override {
        const auto* item = std::find(std::begin(CenterItemBodies), std::end(CenterItemBodies), Body);
        if (item != std::end(CenterItemBodies))
            F.CBCenterObject->setCurrentIndex(static_cast<int>(item - std::begin(CenterItemBodies)));
    }

  private:
    TSolarSystemForm& F;
};

} // namespace

void AttachSceneMouse(TSolarSystemForm& Form) {
    auto* host = new TFormSceneMouseHost(Form);
    new TSceneMouse(*host, *Form.PaintBox);
    Form.SolarSystem->KeepDrawnDots = true;
    Form.PaintBox->setToolTip("Wheel: zoom (Ctrl+wheel: finer)\nDrag in the 3D view: turn\n"
                              "Rest on a body: its name and distance from the Sun\n"
                              "Double-click a planet or the Sun: centre on it\nRight-click: menu");
    Form.TBDim->setToolTip("Dimension (Alt+Up, Alt+Down, or the mouse wheel over the scene)");
    Form.TBRotX->setToolTip("Turn about X (Ctrl+Up, Ctrl+Down, or drag up and down in the scene)");
    Form.TBRotZ->setToolTip("Turn about Z (Ctrl+Left, Ctrl+Right, or drag sideways in the scene)");
    Form.CBCenterObject->setToolTip("Center to object (or double-click a planet in the scene)");
}
