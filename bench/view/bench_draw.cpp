// Draw on a plain 32-bit pixel buffer: the cost of the drawing rules themselves (projection,
// visibility tests, orbit walking) plus the pixel writes, for the default scene and for half a
// million "all objects" dots.
#include "../DrawScenes.h"
#include "BufferCanvas.h"
#include "SolarSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void Run(benchmark::State& State, TSolarSystem& Sys) {
    const int size = int(State.range(0));
    TBufferCanvas canvas(size, size);
    for (auto _ : State)
        Sys.Draw(&canvas, 0, 0, size, size, 0, 2);
    Sys.ForgetCanvas(&canvas);
}

void BM_DrawDefaultScene(benchmark::State& State) {
    Run(State, DrawBenchScene(false));
}
void BM_DrawAllObjects500k(benchmark::State& State) {
    Run(State, DrawBenchScene(true));
}

} // namespace

BENCHMARK(BM_DrawDefaultScene)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAllObjects500k)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
