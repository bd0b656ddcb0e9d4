#pragma once
// The drawing surface the scene is painted on: the screen, a printer page or an off-screen image.
// Nothing here knows a GUI toolkit; app/ adapts a QPainter, the tests record the calls.
//
// Pixel conventions (those of the classic Windows canvas the drawing rules were written for):
// - Boxes given as X1, Y1, X2, Y2 cover the pixels X1..X2-1 and Y1..Y2-1: the right and bottom
//   edge are excluded. An ellipse x - r, y - r, x + r + 1, y + r + 1 is therefore symmetric about
//   the pixel (x, y) and 2r + 1 pixels wide.
// - LineTo draws from the current position to the end point and makes the end the current
//   position; whether the end pixel itself is set may differ between canvases (Windows leaves it
//   out), and the drawing never relies on it.
// - Text is drawn with a transparent background, its top-left corner at the given point, in the
//   canvas's current font and font colour.
#include <cstddef>
#include <cstdint>
#include <string_view>

// $00BBGGRR: red in the low byte, blue in the third, the top byte zero.
using TColor = uint32_t;

constexpr uint8_t RedOf(TColor C) {
    return uint8_t(C & 0xFF);
}
constexpr uint8_t GreenOf(TColor C) {
    return uint8_t((C >> 8) & 0xFF);
}
constexpr uint8_t BlueOf(TColor C) {
    return uint8_t((C >> 16) & 0xFF);
}
constexpr TColor RGBColor(uint8_t R, uint8_t G, uint8_t B) {
    return TColor(R) | TColor(G) << 8 | TColor(B) << 16;
}

// Each of red, green and blue times Percent div 100, limited to 255; the top byte becomes zero.
constexpr TColor ScaleColor(TColor C, int Percent) {
    auto scale = [Percent](int v) {
        int s = v * Percent / 100;
        return uint8_t(s < 0 ? 0 : s > 255 ? 255 : s);
    };
    return RGBColor(scale(RedOf(C)), scale(GreenOf(C)), scale(BlueOf(C)));
}

// Red, green and blue inverted; the top byte zero.
constexpr TColor ComplementColor(TColor C) {
    return ~C & 0xFFFFFF;
}

enum class TPenStyle { Solid, Clear };
enum class TBrushStyle { Solid, Clear };

struct TPixel {
    int32_t X = 0, Y = 0;
    friend bool operator==(const TPixel&, const TPixel&) = default;
};

// The pixels of a 32-bit image, for writing many dots at once: Bits is pixel (0, 0), a row is
// Stride pixels apart, a colour is stored as 0xFFRRGGBB. Only the box X1..X2, Y1..Y2 (both ends
// included: the image cut to the clip rectangle) may be written.
struct TRaster {
    uint32_t* Bits = nullptr;
    std::ptrdiff_t Stride = 0;
    int X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
    static constexpr uint32_t Value(TColor C) {
        return 0xFF000000u | uint32_t(RedOf(C)) << 16 | uint32_t(GreenOf(C)) << 8 | BlueOf(C);
    }
};

class TCanvas {
  public:
    virtual ~TCanvas() = default;

    virtual void SetPenColor(TColor Color) = 0;
    virtual void SetPenWidth(int Width) = 0;
    virtual void SetPenStyle(TPenStyle Style) = 0;
    virtual void SetBrushColor(TColor Color) = 0;
    virtual void SetBrushStyle(TBrushStyle Style) = 0;
    virtual void SetFontColor(TColor Color) = 0;

    // The box with the brush colour, whatever the brush style; no outline.
    virtual void FillRect(int X1, int Y1, int X2, int Y2) = 0;
    // The outline of the box with the pen; the inside is left alone.
    virtual void FrameRect(int X1, int Y1, int X2, int Y2) = 0;
    virtual void MoveTo(int X, int Y) = 0;
    virtual void LineTo(int X, int Y) = 0;
    // Filled with the brush (unless hollow), outlined with the pen (unless invisible).
    virtual void Ellipse(int X1, int Y1, int X2, int Y2) = 0;
    virtual void SetPixel(int X, int Y, TColor Color) = 0;
    virtual void TextOut(int X, int Y, std::string_view Text) = 0;
    virtual int TextHeight(std::string_view Text) = 0;
    // Every later drawing operation is cut to the box; a new call replaces the old box.
    virtual void SetClipRect(int X1, int Y1, int X2, int Y2) = 0;

    // Many pixels of one colour at once: the orbit dots and the thousands of "all objects"
    // dots. The result equals SetPixel for each; canvases that can reach their pixels directly
    // override it, because a paint call per dot dominates the drawing time otherwise.
    virtual void SetPixels(const TPixel* Pixels, std::size_t Count, TColor Color) {
        for (std::size_t i = 0; i < Count; ++i)
            SetPixel(Pixels[i].X, Pixels[i].Y, Color);
    }

    // Canvases that are plain images in memory give their pixels here, and the million dots of
    // "Show all objects" are written straight into them (by several threads at once) instead of
    // going through SetPixels. The pixels are valid until the next call of any other operation.
    virtual bool Raster(TRaster& /*Raster*/) { return false; }
};
