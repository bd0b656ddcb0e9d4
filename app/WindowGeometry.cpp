#include "WindowGeometry.h"

#include <QWidget>

#include <algorithm>

namespace {

// One axis: the length clamped to the room (and the minimum), then the start moved into the room.
void FitAxis(int& Start, int& Length, int RoomStart, int Room, int Minimum) {
    Length = std::max(std::min(Length, Room), Minimum);
    const int last = RoomStart + Room - Length; // the largest start that keeps the end inside
    Start = Length >= Room ? RoomStart : std::clamp(Start, RoomStart, last);
}

} // namespace

QRect FitIntoArea(int Left, int Top, int Width, int Height, const QRect& Available, const QSize& Minimum) {
    int x = Left, y = Top, w = Width, h = Height;
    if (Available.isEmpty()) return {x, y, std::max(w, Minimum.width()), std::max(h, Minimum.height())};
    FitAxis(x, w, Available.x(), Available.width(), Minimum.width());
    FitAxis(y, h, Available.y(), Available.height(), Minimum.height());
    return {x, y, w, h};
}

void SetStayOnTopKeepingShown(QWidget& Window, bool On, bool& ChangingStyle) {
    if (Window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == On) return;
    const bool visible = Window.isVisible();
    ChangingStyle = true;
    Window.setWindowFlag(Qt::WindowStaysOnTopHint, On);
    if (visible) Window.show();
    ChangingStyle = false;
}
