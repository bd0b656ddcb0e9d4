// Picking a body under the pointer with 1 500 000 dots of a whole table on the screen: the first
// pick after a drawing joins the drawing threads' dots, every pick passes over them once.
#include "AllObjects.h"
#include "Canvas.h"
#include "ScenePick.h"
#include "SolarSystem.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Counts nothing and paints nothing: the cost measured is the component's own.
class TNullCanvas : public TCanvas {
  public:
    void SetPenColor(TColor) override {}
    void SetPenWidth(int) override {}
    void SetPenStyle(TPenStyle) override {}
    void SetBrushColor(TColor) override {}
    void SetBrushStyle(TBrushStyle) override {}
    void SetFontColor(TColor) override {}
    void FillRect(int, int, int, int) override {}
    void FrameRect(int, int, int, int) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Ellipse(int, int, int, int) override {}
    void SetPixel(int, int, TColor) override {}
    void TextOut(int, int, std::string_view) override {}
    int TextHeight(std::string_view) override { return 10; }
    void SetClipRect(int, int, int, int) override {}
};

TSolarSystem& Catalogue() {
    static TSolarSystem* s = nullptr;
    if (!s) {
        s = new TSolarSystem;
        s->SetUpdateThreads(2);
        std::mt19937 rng(404);
        std::uniform_real_distribution<double> a(1.5, 4.0), e(0, 0.3), incl(0, 30), angle(0, 360);
        s->AsteroidsFullList().Reserve(1500000);
        for (int i = 0; i < 1500000; ++i) {
            TOrbitalElements el;
            el.Epoch = 2451545, el.A = a(rng), el.Ecc = e(rng), el.Incl = incl(rng);
            el.Node = angle(rng), el.Peri = angle(rng), el.L = angle(rng);
            el.N = 0.9856076686L / (el.A * std::sqrt(el.A));
            s->AsteroidsFullList().Add(el);
        }
        s->SetDim(5);
        s->SetDate(TCalendarDate{1, 1, 2000, 12, 0, 0, 0});
    }
    return *s;
}

// Draw at 700 px, keeping the drawn dots or not: what keeping them costs the drawing.
void BM_DrawKeepingDots(benchmark::State& State) {
    TSolarSystem& s = Catalogue();
    s.KeepDrawnDots = State.range(0) != 0;
    TNullCanvas canvas;
    for (auto _ : State)
        s.Draw(&canvas, 0, 0, 700, 700, 0, 2);
    State.counters["dots"] = double(s.DrawnDots().size());
    s.KeepDrawnDots = false;
}

// The first pick after each drawing (grid built) and the picks after it.
void BM_Pick(benchmark::State& State) {
    TSolarSystem& s = Catalogue();
    s.KeepDrawnDots = true;
    TNullCanvas canvas;
    s.Draw(&canvas, 0, 0, 700, 700, 0, 2);
    const bool first = State.range(0) != 0;
    TScenePicker picker;
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> pixel(0, 699);
    for (auto _ : State) {
        if (first) {
            State.PauseTiming();
            s.Draw(&canvas, 0, 0, 700, 700, 0, 2);
            State.ResumeTiming();
        }
        benchmark::DoNotOptimize(picker.Pick(s, pixel(rng), pixel(rng)));
    }
    s.KeepDrawnDots = false;
}

} // namespace

BENCHMARK(BM_DrawKeepingDots)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pick)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Pick)->Arg(0)->Unit(benchmark::kMillisecond);
