// Show all objects at catalogue scale: reading a table of 1.5 million rows (the size of the whole
// MPCORB) into bodies, the memory each body takes, one animation step with all of them shown
// (Recompute + Draw through the Qt canvas at 700 px, as the window paints), and a picked dot's name.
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
#include <sys/resource.h>

#include <chrono>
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

// Heap in use, large blocks (which glibc maps on their own) included.
size_t HeapInUse() {
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_LoadAllObjects(benchmark::State& State) {
    const std::string location = TableLocation();
    for (auto _ : State) {
        TAllObjectsList list;
        const size_t before = HeapInUse();
        const auto report = ReadAllObjects(location, "belt1500k", list);
        State.PauseTiming();
        State.counters["bodies"] = double(list.Count());
        State.counters["skipped"] = double(report.Skipped);
        State.counters["bytes_per_body"] = double(HeapInUse() - before) / double(list.Count());
        list.Clear();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAllObjects)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the load is measured against: the sqlite3 shell scanning the same seven columns of the same
// file. Time is the shell's processor time (user + system); the wall time is a counter.
void BM_ShellScanSameColumns(benchmark::State& State) {
    const std::string file = TableLocation() + "/belt1500k.db";
    const std::string command = "sqlite3 '" + file +
                                "' 'SELECT sum(M), sum(NW), sum(OHM), sum(I), sum(E), sum(A), sum(DATE) "
                                "FROM records' >/dev/null";
    auto childCpu = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    double wall = 0;
    for (auto _ : State) {
        const double cpu = childCpu();
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            State.SkipWithError("the sqlite3 shell failed");
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        State.SetIterationTime(childCpu() - cpu);
    }
    State.counters["wall_ms"] = 1000 * wall / double(std::max<int64_t>(1, State.iterations()));
}
BENCHMARK(BM_ShellScanSameColumns)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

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
        ReadAllObjects(TableLocation(), "belt1500k", s->AsteroidsFullList());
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
        s.AsteroidsFullList().Update(jd += 1, MatRotation(0, 0), 1);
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

// One dot's name read from its table, as a pick asks for it (an open and one row), across the table.
void BM_DotName(benchmark::State& State) {
    const TAllObjectsList& list = Scene().AsteroidsFullList();
    int32_t i = 0;
    for (auto _ : State) {
        const std::string name = list.Name(i);
        if (name.empty()) {
            State.SkipWithError("a dot without its name");
            break;
        }
        i = (i + 100003) % list.Count();
    }
}
BENCHMARK(BM_DotName)->Unit(benchmark::kMicrosecond)->MinTime(1);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
