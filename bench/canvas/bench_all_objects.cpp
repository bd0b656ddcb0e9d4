// Show all objects at catalogue scale: reading a table of 1.5 million rows (the size of the whole
// MPCORB) into bodies, the memory each body takes, and one animation step with all of them shown
// (Recompute + Draw through the Qt canvas at 700 px, as the window paints).
//
// The table is written once through the store into $SOLVISTA_BENCH_DIR (default
// /tmp/solvista-bench) and reused by later runs.
#include "AllObjects.h"
#include "ElementTable.h"
#include "QtBenchmarkMain.h"
#include "QtCanvas.h"
#include "SceneGraphic.h"
#include "SolarSystem.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

constexpr int Rows = 1500000;

std::string TableLocation() {
    const char* dir = std::getenv("SOLVISTA_BENCH_DIR");
    const std::string location = dir ? dir : "/tmp/solvista-bench";
    std::filesystem::create_directories(location);
    TTable t;
    t.SetLocation(location);
    t.SetTableName("belt1500k");
    bool ready = t.Exists();
    if (ready) {
        t.Open();
        ready = t.RecordCount() == Rows;
        t.Close();
    }
    if (!ready) WriteElementTable(location, "belt1500k", BeltRows(Rows));
    return location;
}

void BM_LoadAllObjects(benchmark::State& State) {
    const std::string location = TableLocation();
    for (auto _ : State) {
        TOEObjectList list;
        const size_t before = mallinfo2().uordblks;
        TBodyVector bodies;
        const auto report = ReadAllObjects(location, "belt1500k", 0x008080, bodies);
        AppendBodies(list, std::move(bodies));
        State.PauseTiming();
        State.counters["bodies"] = double(list.Count());
        State.counters["skipped"] = double(report.Skipped);
        State.counters["bytes_per_body"] = double(mallinfo2().uordblks - before) / double(list.Count());
        list.Clear();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAllObjects)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

TCalendarDate Day(int Offset) {
    TCalendarDate d;
    d.Day = 1 + Offset % 28, d.Month = 3, d.Year = 2024;
    return d;
}

// The 1.5 million bodies shown in one scene, loaded once for the benchmarks below.
TSolarSystem& Scene() {
    static TSolarSystem* s = nullptr;
    if (!s) {
        s = new TSolarSystem;
        TBodyVector bodies;
        ReadAllObjects(TableLocation(), "belt1500k", 0x008080, bodies);
        AppendBodies(s->AsteroidsFullList(), std::move(bodies));
        s->SetDate(Day(0));
    }
    return *s;
}

// One animation step: the new date (Recompute on the update threads) and the picture at 700 px
// through the Qt canvas, as the window paints it. Argument: update threads.
void BM_AnimationStepAllObjects(benchmark::State& State) {
    TSolarSystem& s = Scene();
    s.SetUpdateThreads(unsigned(State.range(0)));
    const int size = 700;
    QImage image = NewSceneImage(size, size);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    int step = 0;
    for (auto _ : State) {
        s.SetDate(Day(++step));
        s.Draw(&canvas, 0, 0, size, size, 0, 2);
    }
    s.ForgetCanvas(&canvas);
}
BENCHMARK(BM_AnimationStepAllObjects)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();

// Its two parts on one thread: the bodies' positions, and the picture.
void BM_UpdateAllObjects(benchmark::State& State) {
    TSolarSystem& s = Scene();
    Extended jd = 2460400.5L;
    for (auto _ : State)
        s.AsteroidsFullList().UpdateAll(jd += 1, 1);
}
BENCHMARK(BM_UpdateAllObjects)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_DrawAllObjects(benchmark::State& State) {
    TSolarSystem& s = Scene();
    s.SetUpdateThreads(1);
    const int size = 700;
    QImage image = NewSceneImage(size, size);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    for (auto _ : State)
        s.Draw(&canvas, 0, 0, size, size, 0, 2);
    s.ForgetCanvas(&canvas);
}
BENCHMARK(BM_DrawAllObjects)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
