#include "SceneMouse.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

TSceneMouse::TSceneMouse(TSceneMouseHost& Host, QWidget& Scene)
    : QObject(&Scene), FHost(Host), FScene(Scene) {
    FScene.setMouseTracking(true);
    FScene.installEventFilter(this);
}

std::optional<TPickHit> TSceneMouse::BodyAt(QPoint Pixel) {
    return FPicker.Pick(FHost.Scene(), Pixel.x(), Pixel.y(), PickRadius);
}

bool TSceneMouse::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != &FScene) return false;
    // Nothing of this may throw into Qt's event loop: a failed pick or zoom leaves the scene as it is.
    try {
        switch (Event->type()) {
        case QEvent::Wheel:
            Wheel(*static_cast<QWheelEvent*>(Event));
            return true;
        case QEvent::MouseButtonPress:
            Press(*static_cast<QMouseEvent*>(Event));
            break;
        case QEvent::MouseMove:
            Move(*static_cast<QMouseEvent*>(Event));
            break;
        case QEvent::MouseButtonRelease:
            Release(*static_cast<QMouseEvent*>(Event));
            break;
        case QEvent::MouseButtonDblClick:
            DoubleClick(*static_cast<QMouseEvent*>(Event));
            break;
        case QEvent::Enter:
            ShowCursor();
            break;
        case QEvent::ToolTip: {
            // A body under the pointer names itself; elsewhere the scene's own tip (what the mouse
            // does) is shown.
            auto* help = static_cast<QHelpEvent*>(Event);
            const auto hit = BodyAt(help->pos());
            if (!hit) {
                FToolTip.clear();
                return false;
            }
            FToolTip = QString::fromStdString(PickToolTip(*hit));
            const QRect near(hit->X - PickRadius, hit->Y - PickRadius, 2 * PickRadius + 1,
                             2 * PickRadius + 1);
            QToolTip::showText(help->globalPos(), FToolTip, &FScene, near);
            return true;
        }
        default:
            break;
        }
    } catch (const std::exception&) {
        FDragging = false;
    }
    return false;
}

void TSceneMouse::Wheel(QWheelEvent& Event) {
    const bool fine = Event.modifiers() & Qt::ControlModifier;
    const QPoint pixels = Event.pixelDelta();
    const QPoint angle = Event.angleDelta();
    // Up (away from the user) brings the scene closer: a smaller Dimension.
    auto glide = [&](double Steps) {
        const double p = std::clamp(FHost.ZoomPosition() - Steps, double(FHost.ZoomMinimum()),
                                    double(FHost.ZoomMaximum()));
        FHost.SetZoomPosition(p);
    };
    if (!pixels.isNull()) {
        // Touchpads and high-resolution wheels: every pixel counts, so the zoom glides.
        glide(pixels.y() / PixelsPerStep * (fine ? FineStep : 1.0));
    } else if (fine) {
        glide(angle.y() / 120.0 * FineStep);
    } else {
        // Whole notches take whole steps, as Alt+Up and Alt+Down; parts of a notch add up.
        FWheelAngle += angle.y();
        const int notches = FWheelAngle / 120;
        FWheelAngle -= notches * 120;
        if (notches != 0) FHost.ZoomSteps(-notches);
    }
    Event.accept();
}

void TSceneMouse::Press(QMouseEvent& Event) {
    if (Event.button() != Qt::LeftButton || FHost.Scene().Plane != TPlane::D3) return;
    FDragging = true;
    FDragOrigin = Event.position().toPoint();
    FDragZ = FDragX = 0;
    FScene.setCursor(Qt::ClosedHandCursor);
}

void TSceneMouse::Move(QMouseEvent& Event) {
    if (!FDragging) {
        ShowCursor();
        return;
    }
    if (!(Event.buttons() & Qt::LeftButton) || FHost.Scene().Plane != TPlane::D3) {
        FDragging = false;
        ShowCursor();
        return;
    }
    const QPoint at = Event.position().toPoint();
    const QPoint delta = at - FDragOrigin;
    FDragOrigin = at;
    // Right turns as Ctrl+Right does, up as Ctrl+Up; fractions of a degree wait for more movement.
    FDragZ += delta.x() * DegreesPerPixel;
    FDragX -= delta.y() * DegreesPerPixel;
    const int z = static_cast<int>(std::trunc(FDragZ)), x = static_cast<int>(std::trunc(FDragX));
    FDragZ -= z;
    FDragX -= x;
    if (z != 0 || x != 0) FHost.TurnBy(z, x);
}

void TSceneMouse::Release(QMouseEvent& Event) {
    if (Event.button() != Qt::LeftButton || !FDragging) return;
    FDragging = false;
    ShowCursor();
}

void TSceneMouse::DoubleClick(QMouseEvent& Event) {
    if (Event.button() != Qt::LeftButton) return;
    const auto hit = BodyAt(Event.position().toPoint());
    if (hit && (hit->Kind == TPickKind::Planet || hit->Kind == TPickKind::Sun))
        FHost.CenterOn(hit->BodyNumber);
}

void TSceneMouse::ShowCursor() {
    if (FDragging) return;
    if (FHost.Scene().Plane == TPlane::D3)
        FScene.setCursor(Qt::OpenHandCursor);
    else
        FScene.unsetCursor();
}
