#pragma once
// The scene under the mouse: the wheel zooms, a left-button drag turns the 3D view, a pointer
// resting on a body names it, a double-click on a planet or the Sun centres the view on it. Every
// one of these goes through the same controls as the keys do, so the sliders follow and the scene
// file records the result as it always has.

#include "ScenePick.h"

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;
class QEvent;
class QMouseEvent;
class QWheelEvent;

// What the scene's mouse needs of the window that holds the scene.
class TSceneMouseHost {
  public:
    virtual ~TSceneMouseHost() = default;
    virtual const TSolarSystem& Scene() const = 0;
    // Zoom position p of the scale Dim = 0.003 e^(p / 15): the current one, and the whole-step
    // limits of the Dimension slider.
    virtual double ZoomPosition() const = 0;
    virtual int ZoomMinimum() const = 0;
    virtual int ZoomMaximum() const = 0;
    // Whole steps, exactly as Alt+Up (negative) and Alt+Down (positive) take them.
    virtual void ZoomSteps(int Steps) = 0;
    // Any position within the limits (fine zoom); the slider shows its whole part.
    virtual void SetZoomPosition(double Position) = 0;
    // Whole degrees added to the rotation sliders (limited as they are); only in the 3D view.
    virtual void TurnBy(int DegreesZ, int DegreesX) = 0;
    // As choosing the body in "Center to object" (0..8 a planet, 9 the Sun).
    virtual void CenterOn(int32_t Body) = 0;
};

class TSceneMouse : public QObject {
    Q_OBJECT
  public:
    // Watches Scene (the widget the scene is drawn in) for the host.
    TSceneMouse(TSceneMouseHost& Host, QWidget& Scene);

    // Slider steps per wheel notch with Ctrl held.
    static constexpr double FineStep = 0.25;
    // Pixels of a touchpad's scroll that make one slider step.
    static constexpr double PixelsPerStep = 60;
    // Degrees per pixel of a drag.
    static constexpr double DegreesPerPixel = 0.5;
    // How far from a body's mark the pointer may rest and still pick it.
    static constexpr int PickRadius = 5;

    // The tool tip shown last (empty when none), for the tests: offscreen there is no tip window.
    const QString& ToolTipText() const { return FToolTip; }
    // The body under a pixel of the scene widget, as the pointer would pick it.
    std::optional<TPickHit> BodyAt(QPoint Pixel);

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    void Wheel(QWheelEvent& Event);
    void Press(QMouseEvent& Event);
    void Move(QMouseEvent& Event);
    void Release(QMouseEvent& Event);
    void DoubleClick(QMouseEvent& Event);
    void ShowCursor();

    TSceneMouseHost& FHost;
    QWidget& FScene;
    TScenePicker FPicker;
    QString FToolTip;
    int FWheelAngle = 0; // eighths of a degree not yet taken as whole notches
    bool FDragging = false;
    QPoint FDragOrigin;            // where the not yet applied part of the drag began
    double FDragZ = 0, FDragX = 0; // degrees not yet applied
};
