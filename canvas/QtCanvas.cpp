/*
 * Implements the scene canvas on a QPainter. The setters only record pen, brush and font state,
 * and each drawing call turns that state into a Qt pen or brush just before it paints. When the
 * painter's device is an untransformed 32-bit QImage, pixel runs are written straight into the
 * image's memory, inside a clip rectangle kept alongside the painter's own clip; otherwise pixels
 * go through QPainter::drawPoints. NewSceneImage makes images in a format that takes the direct
 * path, and ToRgbImage copies any image out as packed 8-bit RGB rows.
 */
#include "QtCanvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QString>

#include <cmath>
#include <cstring>
#include <vector>

// Only the red, green and blue parts are taken, so the resulting colour is always opaque.
QColor ToQColor(TColor C) {
    return QColor(RedOf(C), GreenOf(C), BlueOf(C));
}

// Antialiasing is turned off so that lines and outlines land on whole pixels. The direct path is
// taken only for the three 32-bit formats, a device pixel ratio of 1 and an identity world
// transform, because only then is canvas point (x, y) the 32-bit word x of scan line y.
TQtCanvas::TQtCanvas(QPainter& Painter) : FPainter(Painter) {
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    QPaintDevice* device = FPainter.device();
    if (device && device->devType() == QInternal::Image) {
        auto* image = static_cast<QImage*>(device);
        const auto f = image->format();
        if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
             f == QImage::Format_ARGB32_Premultiplied) &&
            image->devicePixelRatio() == 1.0 && FPainter.worldTransform().isIdentity())
            FImage = image;
    }
    // The direct-write clip starts as the whole image until SetClipRect narrows it.
    if (FImage) FClip = FImage->rect();
}

void TQtCanvas::SetPenColor(TColor Color) {
    FPenColor = ToQColor(Color);
}
void TQtCanvas::SetPenWidth(int Width) {
    // Widths below 1, zero and negatives included, become 1.
    FPenWidth = Width < 1 ? 1 : Width;
}
void TQtCanvas::SetPenStyle(TPenStyle Style) {
    FPenStyle = Style;
}
void TQtCanvas::SetBrushColor(TColor Color) {
    FBrushColor = ToQColor(Color);
}
void TQtCanvas::SetBrushStyle(TBrushStyle Style) {
    FBrushStyle = Style;
}
void TQtCanvas::SetFontColor(TColor Color) {
    FFontColor = ToQColor(Color);
}

// Square caps and miter joins keep line ends and frame corners square.
void TQtCanvas::ApplyPen() {
    if (FPenStyle == TPenStyle::Clear)
        FPainter.setPen(Qt::NoPen);
    else
        FPainter.setPen(QPen(FPenColor, FPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

// Fills with the brush colour whatever the brush style, and without the pen; X2 and Y2 are
// exclusive.
void TQtCanvas::FillRect(int X1, int Y1, int X2, int Y2) {
    FPainter.fillRect(QRect(X1, Y1, X2 - X1, Y2 - Y1), FBrushColor);
}

void TQtCanvas::FrameRect(int X1, int Y1, int X2, int Y2) {
    if (FPenStyle == TPenStyle::Clear) return;
    ApplyPen();
    FPainter.setBrush(Qt::NoBrush);
    // A stroke centred on the path through the outermost pixel centres stays inside the box.
    FPainter.drawRect(QRectF(X1 + 0.5, Y1 + 0.5, X2 - X1 - 1, Y2 - Y1 - 1));
}

void TQtCanvas::MoveTo(int X, int Y) {
    FPos = QPoint(X, Y);
}

// The current position moves to the end point even when the pen is clear, so a following LineTo
// starts from here.
void TQtCanvas::LineTo(int X, int Y) {
    QPoint to(X, Y);
    if (FPenStyle != TPenStyle::Clear) {
        ApplyPen();
        FPainter.drawLine(FPos, to);
    }
    FPos = to;
}

void TQtCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    if (FBrushStyle == TBrushStyle::Solid && FPenStyle == TPenStyle::Clear) {
        // Discs are filled span by span with the pixels whose centres lie inside the box's
        // ellipse, so a dot x - r .. x + r + 1 is exactly symmetric about its pixel (Qt's own
        // aliased fill is not, by half a pixel vertically).
        const double cx = (X1 + X2) / 2.0, cy = (Y1 + Y2) / 2.0, rx = (X2 - X1) / 2.0, ry = (Y2 - Y1) / 2.0;
        // A box of zero or negative width or height paints nothing.
        if (rx <= 0 || ry <= 0) return;
        for (int y = Y1; y < Y2; ++y) {
            const double dy = (y + 0.5 - cy) / ry, q = 1 - dy * dy;
            if (q < 0) continue;
            const double half = rx * std::sqrt(q);
            // For the box 10..15 on both axes, cx = 12.5 and rx = 2.5. The middle row y = 12 gives
            // half = 2.5 and fills x 10..14. Row y = 10 gives dy = -0.8 and half = 1.5, which
            // fills x 11..13. Both rows are symmetric about pixel 12.
            const int from = int(std::ceil(cx - half - 0.5)), to = int(std::floor(cx + half - 0.5));
            if (to >= from) FPainter.fillRect(QRect(from, y, to - from + 1, 1), FBrushColor);
        }
        return;
    }
    // Outlined or unfilled ellipses go through Qt, with the same half-pixel inset as FrameRect.
    ApplyPen();
    FPainter.setBrush(FBrushStyle == TBrushStyle::Solid ? QBrush(FBrushColor) : QBrush(Qt::NoBrush));
    FPainter.drawEllipse(QRectF(X1 + 0.5, Y1 + 0.5, X2 - X1 - 1, Y2 - Y1 - 1));
}

void TQtCanvas::SetPixel(int X, int Y, TColor Color) {
    TPixel p{X, Y};
    SetPixels(&p, 1, Color);
}

void TQtCanvas::SetPixels(const TPixel* Pixels, std::size_t Count, TColor Color) {
    if (FImage) {
        // The pixel word is 0xAARRGGBB with full alpha. Because the colour is opaque, this one
        // value is right for RGB32, ARGB32 and premultiplied ARGB32 alike.
        const uint32_t value =
            0xFF000000u | uint32_t(RedOf(Color)) << 16 | uint32_t(GreenOf(Color)) << 8 | BlueOf(Color);
        const int x0 = FClip.left(), x1 = FClip.right(), y0 = FClip.top(), y1 = FClip.bottom();
        uchar* bits = FImage->bits();
        const qsizetype stride = FImage->bytesPerLine();
        for (std::size_t i = 0; i < Count; ++i) {
            const int x = Pixels[i].X, y = Pixels[i].Y;
            // FClip's right() and bottom() are the last pixels inside, so the test is inclusive.
            // Points outside are dropped rather than written past the image.
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                reinterpret_cast<uint32_t*>(bits + y * stride)[x] = value;
        }
        return;
    }
    // Without direct access, the painter's pen is replaced by a one-pixel pen of the colour;
    // ApplyPen and TextOut set their own pen again before they draw.
    std::vector<QPoint> points;
    points.reserve(Count);
    for (std::size_t i = 0; i < Count; ++i)
        points.emplace_back(Pixels[i].X, Pixels[i].Y);
    FPainter.setPen(QPen(ToQColor(Color), 1));
    FPainter.drawPoints(points.data(), int(points.size()));
}

void TQtCanvas::TextOut(int X, int Y, std::string_view Text) {
    const QString text = QString::fromUtf8(Text.data(), qsizetype(Text.size()));
    // Y is the top of the text; adding the font's ascent gives the baseline that drawText expects.
    QFontMetrics metrics(FPainter.font(), FPainter.device());
    FPainter.setPen(FFontColor);
    FPainter.drawText(QPoint(X, Y + metrics.ascent()), text);
}

int TQtCanvas::TextHeight(std::string_view) {
    return QFontMetrics(FPainter.font(), FPainter.device()).height();
}

void TQtCanvas::SetClipRect(int X1, int Y1, int X2, int Y2) {
    const QRect box(X1, Y1, X2 - X1, Y2 - Y1);
    FPainter.setClipRect(box, Qt::ReplaceClip);
    // The painter's clip does not restrain direct writes, so the box is also cut to the image's
    // bounds for SetPixels.
    if (FImage) FClip = box.intersected(FImage->rect());
}

QImage NewSceneImage(int Width, int Height) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Rows are copied one by one because QImage scan lines may be padded beyond width * 3 bytes, while
// exactly rowBytes are copied into each TRgbImage row.
TRgbImage ToRgbImage(const QImage& Image) {
    const QImage rgb =
        Image.format() == QImage::Format_RGB888 ? Image : Image.convertToFormat(QImage::Format_RGB888);
    TRgbImage out(rgb.width(), rgb.height());
    const std::size_t rowBytes = std::size_t(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.Row(y), rgb.constScanLine(y), rowBytes);
    return out;
}
