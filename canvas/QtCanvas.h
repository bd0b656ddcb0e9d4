#pragma once
// The scene canvas on a QPainter: a widget, a QImage or a printer page. The painter's font is the
// canvas font; the caller sets it before drawing.
#include "Canvas.h"
#include "ImageFiles.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>

QColor ToQColor(TColor C);

class TQtCanvas : public TCanvas {
  public:
    // The painter must be active and stay so while the canvas is used.
    explicit TQtCanvas(QPainter& Painter);

    void SetPenColor(TColor Color) override;
    void SetPenWidth(int Width) override;
    void SetPenStyle(TPenStyle Style) override;
    void SetBrushColor(TColor Color) override;
    void SetBrushStyle(TBrushStyle Style) override;
    void SetFontColor(TColor Color) override;
    void FillRect(int X1, int Y1, int X2, int Y2) override;
    void FrameRect(int X1, int Y1, int X2, int Y2) override;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void SetPixel(int X, int Y, TColor Color) override;
    void TextOut(int X, int Y, std::string_view Text) override;
    int TextHeight(std::string_view Text) override;
    void SetClipRect(int X1, int Y1, int X2, int Y2) override;
    void SetPixels(const TPixel* Pixels, std::size_t Count, TColor Color) override;

  private:
    void ApplyPen();
    QPainter& FPainter;
    // Set when the device is a 32-bit QImage painted without transformation: pixels are then
    // written straight into its memory (the raster engine paints immediately, so the order of
    // operations is kept).
    QImage* FImage = nullptr;
    QRect FClip;
    bool FClipped = false;
    QColor FPenColor{Qt::black};
    int FPenWidth = 1;
    TPenStyle FPenStyle = TPenStyle::Solid;
    QColor FBrushColor{Qt::white};
    TBrushStyle FBrushStyle = TBrushStyle::Solid;
    QColor FFontColor{Qt::black};
    QPoint FPos;
};

// A new white image of the size, in the format the canvas writes fastest.
QImage NewSceneImage(int Width, int Height);
// The image's pixels as 8-bit RGB rows, for the image writers.
TRgbImage ToRgbImage(const QImage& Image);
