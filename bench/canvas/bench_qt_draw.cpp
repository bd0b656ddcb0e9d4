// Draw through the Qt canvas onto an image: the default scene and half a million "all objects"
// dots, and a whole exported graphic (drawing, caption, PNG).
#include "../DrawScenes.h"
#include "ImageFiles.h"
#include "QtBenchmarkMain.h"
#include "QtCanvas.h"
#include "SceneGraphic.h"
#include "SolarSystem.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Only Draw is timed: the scene (built once and cached by DrawBenchScene), the square image of
// State.range(0) pixels, painter, 8-point font and canvas are all set up before the loop.
void Run(benchmark::State& State, bool AllObjects) {
    TSolarSystem& sys = DrawBenchScene(AllObjects);
    const int size = int(State.range(0));
    QImage image = NewSceneImage(size, size);
    QPainter painter(&image);
    QFont font("Arial");
    font.setPointSize(8);
    painter.setFont(font);
    TQtCanvas canvas(painter);
    for (auto _ : State)
        sys.Draw(&canvas, 0, 0, size, size, 0, 2);
    // The scene is static and outlives this local canvas, so it is told to forget the canvas
    // before the canvas and painter are destroyed.
    sys.ForgetCanvas(&canvas);
}

void BM_QtDrawDefaultScene(benchmark::State& State) {
    Run(State, false);
}
void BM_QtDrawAllObjects500k(benchmark::State& State) {
    Run(State, true);
}

void BM_ExportPng(benchmark::State& State) {
    TSolarSystem& sys = DrawBenchScene(false);
    const std::string file = "/tmp/solvista_bench_export.png";
    // Each iteration writes the same file again, so only one file exists, and it is removed after
    // the runs.
    for (auto _ : State)
        SaveSceneGraphic(sys, int(State.range(0)), file);
    std::remove(file.c_str());
}

} // namespace

// Each argument is the image side in pixels, giving a 500 × 500 and a 2000 × 2000 run.
BENCHMARK(BM_QtDrawDefaultScene)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDrawAllObjects500k)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPng)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
