#pragma once
// A plain pixel buffer behind the canvas interface, for drawing under the sanitizers: every call
// does bounded work whatever coordinates it gets (lines and boxes are cut to the buffer first), so
// a drawing fault shows as the drawing code's own, not as a canvas that runs for hours.
#include "Canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The canvas stands in for the screen and is not under test: no coverage feedback from it (about a
// tenth of a drawn scene's instrumented work), the sanitizers still check it.
#ifdef __clang__
#pragma clang attribute push(__attribute__((no_sanitize("coverage"))), apply_to = function)
#endif
class TFuzzCanvas : public TCanvas {
  public:
    TFuzzCanvas(int W, int H) : FW(W), FH(H), FBits(size_t(W) * size_t(H)) {}

    void SetPenColor(TColor C) override { FPen = C; }
    void SetPenWidth(int W) override { Check(W >= 0 && W < 100); }
    void SetPenStyle(TPenStyle) override {}
    void SetBrushColor(TColor C) override { FBrush = C; }
    void SetBrushStyle(TBrushStyle) override {}
    void SetFontColor(TColor) override {}
    void FillRect(int X1, int Y1, int X2, int Y2) override {
        const int x1 = std::max(X1, 0), x2 = std::min(X2, FW);
        if (x1 >= x2) return;
        for (int y = std::max(Y1, 0); y < std::min(Y2, FH); ++y)
            std::fill_n(FBits.begin() + ptrdiff_t(y) * FW + x1, x2 - x1, FBrush);
    }
    void FrameRect(int X1, int Y1, int X2, int Y2) override {
        MoveTo(X1, Y1);
        LineTo(X2 - 1, Y1);
        LineTo(X2 - 1, Y2 - 1);
        LineTo(X1, Y2 - 1);
        LineTo(X1, Y1);
    }
    void MoveTo(int X, int Y) override { FX = X, FY = Y; }
    // Cut to the buffer (Liang-Barsky in doubles), then at most W + H steps.
    void LineTo(int X, int Y) override {
        double x0 = FX, y0 = FY, x1 = X, y1 = Y;
        FX = X, FY = Y;
        double t0 = 0, t1 = 1;
        const double dx = x1 - x0, dy = y1 - y0;
        const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0, FW - 1 - x0, y0, FH - 1 - y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return;
                continue;
            }
            const double r = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
        }
        if (t0 > t1) return;
        const double ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
        const int steps = int(std::max(std::abs(bx - ax), std::abs(by - ay))) + 1;
        for (int i = 0; i <= steps; ++i)
            Plot(int(ax + (bx - ax) * i / steps), int(ay + (by - ay) * i / steps), FPen);
    }
    void Ellipse(int X1, int Y1, int X2, int Y2) override {
        // The box filled: the drawing's marks are a few pixels, and only bounds matter here.
        FillRect(X1, Y1, X2, Y2);
    }
    void SetPixel(int X, int Y, TColor C) override { Plot(X, Y, C); }
    void SetPixels(const TPixel* P, size_t N, TColor C) override {
        for (size_t i = 0; i < N; ++i)
            Plot(P[i].X, P[i].Y, C);
    }
    void TextOut(int, int, std::string_view Text) override { Texts += Text.size(); }
    int TextHeight(std::string_view) override { return 11; }
    void SetClipRect(int X1, int Y1, int X2, int Y2) override { Check(X1 <= X2 && Y1 <= Y2); }

    size_t Texts = 0;

  private:
    static void Check(bool Condition) {
        if (!Condition) std::abort();
    }
    void Plot(int X, int Y, TColor C) {
        if (unsigned(X) < unsigned(FW) && unsigned(Y) < unsigned(FH))
            FBits[size_t(Y) * size_t(FW) + size_t(X)] = C;
    }
    int FW, FH;
    std::vector<TColor> FBits;
    TColor FPen = 0, FBrush = 0;
    int FX = 0, FY = 0;
};
#ifdef __clang__
#pragma clang attribute pop
#endif
