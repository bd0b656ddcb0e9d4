// Scenes with many chosen minor bodies: one animation step (Recompute + Draw) with their orbits
// shown, the memory each body takes, and opening a scene file that holds them as solvista-render
// does (a new component, the file read, one drawing).
#include "BufferCanvas.h"
#include "SceneFile.h"
#include "SolarSystem.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace {

// Main-belt and near-Earth-like elements, a few comets: a 0.8..5 AU, e up to 0.95.
TOrbitalElements ChosenElements(std::mt19937_64& Rng) {
    std::uniform_real_distribution<double> a(0.8, 5.0), ecc(0, 0.4), incl(0, 30), angle(0, 360),
        epoch(2459000, 2461000), u(0, 1);
    TOrbitalElements e;
    e.Epoch = std::round(epoch(Rng)) + 0.5L, e.Incl = incl(Rng), e.Node = angle(Rng), e.Peri = angle(Rng);
    e.A = a(Rng), e.Ecc = u(Rng) < 0.05 ? 0.6 + 0.35 * u(Rng) : ecc(Rng), e.L = angle(Rng);
    e.N = 0.9856076686L / (e.A * std::sqrt(e.A));
    return e;
}

void AddChosen(TSolarSystem& S, int Count) {
    std::mt19937_64 rng(77);
    S.AsteroidsList().Reserve(size_t(Count));
    for (int i = 0; i < Count; ++i)
        S.AsteroidsList().Add(
            std::make_unique<TAsteroid>("Body " + std::to_string(i), ChosenElements(rng), 0x008080));
}

TCalendarDate Day(int Offset) {
    TCalendarDate d;
    d.Day = 1 + Offset % 28, d.Month = 3, d.Year = 2024;
    return d;
}

// One animation step with Count chosen bodies, orbits shown, at 700 px, on two threads.
void BM_RecomputeDrawChosen(benchmark::State& State) {
    TSolarSystem s;
    s.SetUpdateThreads(2);
    AddChosen(s, int(State.range(0)));
    TBufferCanvas canvas(700, 700);
    int step = 0;
    for (auto _ : State) {
        s.SetDate(Day(++step));
        s.Draw(&canvas, 0, 0, 700, 700, 0, 2);
    }
    s.ForgetCanvas(&canvas);
}
BENCHMARK(BM_RecomputeDrawChosen)
    ->MeasureProcessCPUTime()
    ->Arg(0)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// Heap bytes per chosen body after a step with orbits shown (Arg 1) or hidden (Arg 0).
void BM_ChosenBodyBytes(benchmark::State& State) {
    constexpr int Count = 10000;
    TSolarSystem s;
    s.SetUpdateThreads(1); // mallinfo2 counts the main thread's heap only
    s.ShowOrbits = State.range(0) != 0;
    const size_t before = mallinfo2().uordblks;
    AddChosen(s, Count);
    s.SetDate(Day(1)); // a year that shows minor bodies
    const size_t after = mallinfo2().uordblks;
    for (auto _ : State)
        benchmark::DoNotOptimize(s.AsteroidsList().Count());
    State.counters["bytes_per_body"] = double(after - before) / Count;
}
BENCHMARK(BM_ChosenBodyBytes)->Arg(0)->Arg(1)->Iterations(1);

// A scene file with Count chosen bodies, written once per size.
std::string SceneWith(int Count) {
    static std::map<int, std::string> files;
    std::string& path = files[Count];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("bench_chosen_" + std::to_string(getpid()) + "_" + std::to_string(Count) + ".orb"))
                   .string();
        TSolarSystem s;
        s.SetDate(TCalendarDate{1, 1, 2024, 0, 0, 0, 0});
        AddChosen(s, Count);
        if (!SaveScene(path, s, TSceneRecord{}).empty()) return {};
        std::atexit([] {
            for (auto& [n, p] : files)
                std::filesystem::remove(p);
        });
    }
    return path;
}

// What solvista-render does with a scene: a new component, the file, a drawing at 500 px.
void BM_RenderChosenScene(benchmark::State& State) {
    const std::string path = SceneWith(int(State.range(0)));
    TBufferCanvas canvas(500, 500);
    for (auto _ : State) {
        TSolarSystem s;
        TSceneRecord record;
        LoadScene(path, s, record);
        s.Draw(&canvas, 0, 0, 500, 500, 0, 2);
        s.ForgetCanvas(&canvas);
    }
}
BENCHMARK(BM_RenderChosenScene)->Arg(0)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace
