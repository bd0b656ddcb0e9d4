/*
 * Draws the program's pictures with QPainter at run time: the program icon at any size, and the 16
 * x 16 action pictures. ProgramPixmap draws in a fixed 32-unit space scaled to the size asked for.
 * ProgramIcon gathers that pixmap at four sizes so the icon can offer a fitting one. PictureIcon
 * paints one TPicture into a transparent pixmap through DrawPicture.
 */
#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

QPixmap ProgramPixmap(int Size) {
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 32-unit drawing onto Size pixels. Size 16 gives 0.5, so the 31-unit
    // rounded square becomes 15.5 pixels; Size 64 gives 2.
    const qreal s = Size / 32.0;
    p.scale(s, s);
    p.setBrush(QColor(10, 14, 40));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(110, 130, 190), 1.2));
    // Two orbit rings, of radius 8 and 13.5, round the centre (16, 16).
    p.drawEllipse(QPointF(16, 16), 8, 8);
    p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 215, 40));
    p.drawEllipse(QPointF(16, 16), 4, 4);
    p.setBrush(QColor(70, 150, 255));
    // The blue planet sits on the inner orbit: its offset (5.7, -5.7) from the centre has a length
    // of about 8.06.
    p.drawEllipse(QPointF(21.7, 10.3), 2.2, 2.2);
    p.setBrush(QColor(230, 90, 60));
    // The red planet sits on the outer orbit: its offset (-12, 6.5) from the centre has a length
    // of about 13.65.
    p.drawEllipse(QPointF(4.0, 22.5), 1.9, 1.9);
    return pm;
}

QIcon ProgramIcon() {
    QIcon icon;
    // Sizes 16 to 64. Each one is drawn afresh rather than scaled from a single bitmap.
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(ProgramPixmap(size));
    return icon;
}

namespace {

// Draws on a 16-unit grid with a one-pixel ink outline by default. The .5 coordinates put the
// outlines on pixel centres, so they stay sharp under antialiasing. Each case sets its own brush.
void DrawPicture(QPainter& p, TPicture Picture) {
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 1));
    switch (Picture) {
    case TPicture::Open: {
        p.setBrush(QColor(240, 200, 90));
        p.drawPolygon(
            QPolygonF({{1.5, 4.5}, {6.5, 4.5}, {7.5, 5.5}, {13.5, 5.5}, {13.5, 13.5}, {1.5, 13.5}}));
        p.setBrush(QColor(250, 225, 130));
        // The lighter front flap is drawn over the back of the folder, slanted from 3.5 to 1.5 at
        // its left edge.
        p.drawPolygon(QPolygonF({{3.5, 8.5}, {15.5, 8.5}, {13.5, 13.5}, {1.5, 13.5}}));
        break;
    }
    case TPicture::Save:
        p.setBrush(QColor(70, 110, 190));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case TPicture::Print:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case TPicture::Bitmap:
        p.setBrush(QColor(20, 20, 60));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        // The pen is turned off so the sun and star dots have no outline.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 215, 40));
        p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        p.setBrush(QColor(120, 170, 255));
        p.drawEllipse(QPointF(12, 5), 1.2, 1.2);
        break;
    case TPicture::About:
        p.setBrush(QColor(60, 110, 200));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // A white two-pixel pen draws the letter i: a stroke from y 7 to 12, and a dot at 4.5.
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        p.drawPoint(QPointF(8, 4.5));
        break;
    case TPicture::Exit:
        p.setBrush(QColor(200, 60, 50));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
        break;
    case TPicture::Play:
        p.setBrush(QColor(40, 150, 60));
        p.drawPolygon(QPolygonF({{4.5, 2.5}, {13.5, 8}, {4.5, 13.5}}));
        break;
    case TPicture::Stop:
        p.setBrush(QColor(190, 50, 40));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case TPicture::Pause:
        p.setBrush(QColor(60, 90, 180));
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
        break;
    case TPicture::Reverse:
        p.setBrush(QColor(200, 140, 30));
        p.drawPolygon(QPolygonF({{8.0, 2.5}, {0.5, 8}, {8.0, 13.5}}));
        // Two triangles that meet at x = 8, making a double arrow that points left.
        p.drawPolygon(QPolygonF({{15.5, 2.5}, {8.0, 8}, {15.5, 13.5}}));
        break;
    case TPicture::ArrowUp:
        // The arrows are filled only, with no outline.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({{3, 11}, {8, 5}, {13, 11}}));
        break;
    case TPicture::ArrowDown:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({{3, 5}, {8, 11}, {13, 5}}));
        break;
    }
}

} // namespace

QIcon PictureIcon(TPicture Picture) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    {
        // The painter sits in its own scope so it finishes painting before the pixmap is turned
        // into the icon.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        DrawPicture(p, Picture);
    }
    return QIcon(pm);
}
