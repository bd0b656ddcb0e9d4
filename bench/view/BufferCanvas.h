#pragma once
// A canvas on a plain 32-bit pixel buffer for the drawing benchmarks.
#include "Canvas.h"

#include <algorithm>
#include <vector>

// Fills and pixels go into the buffer; lines, ellipses and text are counted only (a few hundred
// per picture, each one paint call on a real canvas).
class TBufferCanvas : public TCanvas {
  public:
    TBufferCanvas(int W, int H) : FW(W), FH(H), FBits(size_t(W) * size_t(H)) {}
    void SetPenColor(TColor) override {}
    void SetPenWidth(int) override {}
    void SetPenStyle(TPenStyle) override {}
    void SetBrushColor(TColor C) override { FBrush = C; }
    void SetBrushStyle(TBrushStyle) override {}
    void SetFontColor(TColor) override {}
    void FillRect(int X1, int Y1, int X2, int Y2) override {
        for (int y = std::max(Y1, 0); y < std::min(Y2, FH); ++y)
            std::fill(&FBits[size_t(y) * FW + std::max(X1, 0)], &FBits[size_t(y) * FW + std::min(X2, FW)],
                      FBrush);
    }
    void FrameRect(int, int, int, int) override { ++Calls; }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override { ++Calls; }
    void Ellipse(int, int, int, int) override { ++Calls; }
    void SetPixel(int X, int Y, TColor C) override {
        TPixel p{X, Y};
        SetPixels(&p, 1, C);
    }
    void SetPixels(const TPixel* P, size_t N, TColor C) override {
        for (size_t i = 0; i < N; ++i)
            if (unsigned(P[i].X) < unsigned(FW) && unsigned(P[i].Y) < unsigned(FH))
                FBits[size_t(P[i].Y) * FW + P[i].X] = C;
    }
    void TextOut(int, int, std::string_view) override { ++Calls; }
    int TextHeight(std::string_view) override { return 11; }
    void SetClipRect(int, int, int, int) override {}
    long Calls = 0;

  private:
    int FW, FH;
    std::vector<TColor> FBits;
    TColor FBrush = 0;
};
