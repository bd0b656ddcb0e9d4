#pragma once
// A canvas that paints nothing and keeps every drawing call with the pen, brush and font state in
// force at that moment, so tests can ask what was drawn where and in which colour.
#include "Canvas.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

struct TCanvasOp {
    enum TKind { FillRect, FrameRect, Line, Ellipse, Pixel, TextOp, Clip };
    TKind Kind = FillRect;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // box; for Line the start and end; for Pixel and Text (X1, Y1)
    std::string Text;
    TColor PenColor = 0;
    int PenWidth = 1;
    TPenStyle PenStyle = TPenStyle::Solid;
    TColor BrushColor = 0xFFFFFF;
    TBrushStyle BrushStyle = TBrushStyle::Solid;
    TColor FontColor = 0;
    TColor PixelColor = 0;

    // The colour the operation puts on the page: the pen for lines and frames, the brush for
    // fills and filled ellipses, the font for text, the pixel's own colour.
    TColor Color() const {
        switch (Kind) {
        case Line:
        case FrameRect:
            return PenColor;
        case Ellipse:
            return BrushStyle == TBrushStyle::Solid ? BrushColor : PenColor;
        case TextOp:
            return FontColor;
        case Pixel:
            return PixelColor;
        default:
            return BrushColor;
        }
    }
    // Centre pixel of a dot drawn as the box x - r, y - r, x + r + 1, y + r + 1.
    int DotX() const { return (X1 + X2 - 1) / 2; }
    int DotY() const { return (Y1 + Y2 - 1) / 2; }
    int DotRadius() const { return (X2 - X1 - 1) / 2; }
};

class TRecordingCanvas : public TCanvas {
  public:
    std::vector<TCanvasOp> Ops;
    int FixedTextHeight = 12;

    void SetPenColor(TColor C) override { FState.PenColor = C; }
    void SetPenWidth(int W) override { FState.PenWidth = W; }
    void SetPenStyle(TPenStyle S) override { FState.PenStyle = S; }
    void SetBrushColor(TColor C) override { FState.BrushColor = C; }
    void SetBrushStyle(TBrushStyle S) override { FState.BrushStyle = S; }
    void SetFontColor(TColor C) override { FState.FontColor = C; }
    void FillRect(int X1, int Y1, int X2, int Y2) override { Add(TCanvasOp::FillRect, X1, Y1, X2, Y2); }
    void FrameRect(int X1, int Y1, int X2, int Y2) override { Add(TCanvasOp::FrameRect, X1, Y1, X2, Y2); }
    void MoveTo(int X, int Y) override {
        FX = X;
        FY = Y;
    }
    void LineTo(int X, int Y) override {
        Add(TCanvasOp::Line, FX, FY, X, Y);
        MoveTo(X, Y);
    }
    void Ellipse(int X1, int Y1, int X2, int Y2) override { Add(TCanvasOp::Ellipse, X1, Y1, X2, Y2); }
    void SetPixel(int X, int Y, TColor C) override {
        Add(TCanvasOp::Pixel, X, Y, X, Y);
        Ops.back().PixelColor = C;
    }
    void TextOut(int X, int Y, std::string_view T) override {
        Add(TCanvasOp::TextOp, X, Y, X, Y);
        Ops.back().Text = std::string(T);
    }
    int TextHeight(std::string_view) override { return FixedTextHeight; }
    void SetClipRect(int X1, int Y1, int X2, int Y2) override { Add(TCanvasOp::Clip, X1, Y1, X2, Y2); }

    std::vector<TCanvasOp> Where(const std::function<bool(const TCanvasOp&)>& Pred) const {
        std::vector<TCanvasOp> r;
        std::copy_if(Ops.begin(), Ops.end(), std::back_inserter(r), Pred);
        return r;
    }
    std::vector<TCanvasOp> OfKind(TCanvasOp::TKind K) const {
        return Where([K](const TCanvasOp& o) { return o.Kind == K; });
    }
    // Texts equal to T, or beginning with it when Prefix is set.
    std::vector<TCanvasOp> Texts(const std::string& T, bool Prefix = false) const {
        return Where([&](const TCanvasOp& o) {
            return o.Kind == TCanvasOp::TextOp && (Prefix ? o.Text.rfind(T, 0) == 0 : o.Text == T);
        });
    }
    bool HasPixel(int X, int Y) const {
        return !Where([&](const TCanvasOp& o) {
                    return o.Kind == TCanvasOp::Pixel && o.X1 == X && o.Y1 == Y;
                }).empty();
    }
    void Clear() { Ops.clear(); }

  private:
    void Add(TCanvasOp::TKind K, int X1, int Y1, int X2, int Y2) {
        TCanvasOp o = FState;
        o.Kind = K;
        o.X1 = X1;
        o.Y1 = Y1;
        o.X2 = X2;
        o.Y2 = Y2;
        Ops.push_back(o);
    }
    TCanvasOp FState;
    int FX = 0, FY = 0;
};
