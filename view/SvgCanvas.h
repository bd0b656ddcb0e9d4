#pragma once
// The scene canvas as an SVG document: every drawing call becomes a vector element, so the
// picture scales to any size. Coordinates are those of the pixel canvas (one unit a pixel, lines
// through pixel centres), so the SVG covers exactly what an image of the same size shows.
#include "Canvas.h"

#include <string>

class TSvgCanvas : public TCanvas {
  public:
    // FontPixels: the height of the text font, "Arial" (8 points at 96 dpi by default).
    TSvgCanvas(int Width, int Height, double FontPixels = 8.0 * 96.0 / 72.0);

    void SetPenColor(TColor Color) override { FPenColor = Color; }
    void SetPenWidth(int Width) override { FPenWidth = Width < 1 ? 1 : Width; }
    void SetPenStyle(TPenStyle Style) override { FPenStyle = Style; }
    void SetBrushColor(TColor Color) override { FBrushColor = Color; }
    void SetBrushStyle(TBrushStyle Style) override { FBrushStyle = Style; }
    void SetFontColor(TColor Color) override { FFontColor = Color; }
    void FillRect(int X1, int Y1, int X2, int Y2) override;
    void FrameRect(int X1, int Y1, int X2, int Y2) override;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void SetPixel(int X, int Y, TColor Color) override;
    void SetPixels(const TPixel* Pixels, std::size_t Count, TColor Color) override;
    void TextOut(int X, int Y, std::string_view Text) override;
    int TextHeight(std::string_view Text) override;
    void SetClipRect(int X1, int Y1, int X2, int Y2) override;

    // The whole document so far, closed.
    std::string Document() const;

  private:
    void Stroke(std::string& Out) const;
    int FWidth, FHeight;
    double FFontPixels;
    std::string FBody, FDefs;
    int FClipCount = 0;
    bool FGroupOpen = false;
    TColor FPenColor = 0, FBrushColor = 0xFFFFFF, FFontColor = 0;
    int FPenWidth = 1;
    TPenStyle FPenStyle = TPenStyle::Solid;
    TBrushStyle FBrushStyle = TBrushStyle::Solid;
    int FX = 0, FY = 0;
};

// The document as a file, replaced whole (a failure leaves the previous file). Throws
// EImageFileError: "Error Opening File <name>!" or "Error Writing SVG File <name>!".
void WriteSvgFile(const std::string& FileName, const TSvgCanvas& Canvas);
