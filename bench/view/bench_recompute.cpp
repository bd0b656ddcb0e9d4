// Recompute, the cost of every animation step: the default scene, and a scene with half a million
// "all objects" bodies spread like the main belt.
#include "SolarSystem.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <random>

namespace {

constexpr int AllObjectsCount = 500000;

// Main-belt-like elements: a 2.1..3.3 AU, e up to 0.3, i up to 25 degrees, angles anywhere,
// epochs of recent catalogues.
TOrbitalElements BeltElements(std::mt19937_64& Rng) {
    std::uniform_real_distribution<double> a(2.1, 3.3), ecc(0, 0.3), incl(0, 25), angle(0, 360),
        epoch(2459000, 2461000);
    TOrbitalElements e;
    e.Epoch = std::round(epoch(Rng)) + 0.5L, e.Incl = incl(Rng), e.Node = angle(Rng), e.Peri = angle(Rng);
    e.A = a(Rng), e.Ecc = ecc(Rng), e.L = angle(Rng);
    e.N = 0.9856076686L / (e.A * std::sqrt(e.A));
    return e;
}

void FillAllObjects(TSolarSystem& S, benchmark::State& State) {
    std::mt19937_64 rng(2024);
    const size_t before = mallinfo2().uordblks;
    S.AsteroidsFullList().Reserve(AllObjectsCount);
    for (int i = 0; i < AllObjectsCount; ++i)
        S.AsteroidsFullList().Add(BeltElements(rng));
    State.counters["bytes_per_body"] = double(mallinfo2().uordblks - before) / AllObjectsCount;
}

TCalendarDate Day(int Offset) {
    TCalendarDate d;
    d.Day = 1 + Offset % 28, d.Month = 3, d.Year = 2024;
    return d;
}

// One animation step of the default scene: 9 planets, 22 satellites, each with its orbit.
void BM_RecomputeDefaultScene(benchmark::State& State) {
    TSolarSystem s;
    int step = 0;
    for (auto _ : State)
        s.SetDate(Day(++step));
}
BENCHMARK(BM_RecomputeDefaultScene)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same step with 500 000 all-objects bodies, on 1 or 2 threads.
void BM_RecomputeWithAllObjects(benchmark::State& State) {
    TSolarSystem s;
    FillAllObjects(s, State);
    s.SetUpdateThreads(static_cast<unsigned>(State.range(0)));
    int step = 0;
    for (auto _ : State)
        s.SetDate(Day(++step));
}
BENCHMARK(BM_RecomputeWithAllObjects)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3);

// The all-objects list alone.
void BM_UpdateAllObjects(benchmark::State& State) {
    TSolarSystem s;
    FillAllObjects(s, State);
    Extended jd = 2460400.5L;
    for (auto _ : State)
        s.AsteroidsFullList().Update(jd += 1, MatRotation(0, 0), static_cast<unsigned>(State.range(0)));
}
BENCHMARK(BM_UpdateAllObjects)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same bodies through the reference ElementsToPosition, one thread, for comparison.
void BM_ReferenceAllObjects(benchmark::State& State) {
    std::mt19937_64 rng(2024);
    std::vector<TOrbitalElements> bodies;
    for (int i = 0; i < AllObjectsCount; ++i)
        bodies.push_back(BeltElements(rng));
    Extended jd = 2460400.5L;
    for (auto _ : State) {
        jd += 1;
        for (const TOrbitalElements& e : bodies)
            benchmark::DoNotOptimize(ElementsToPosition(e, jd));
    }
}
BENCHMARK(BM_ReferenceAllObjects)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

namespace {

// A chosen minor body: position and 360 orbit points, against 361 calls of the reference.
void BM_AsteroidUpdate(benchmark::State& State) {
    std::mt19937_64 rng(5);
    TAsteroid body("Test", BeltElements(rng), 0);
    Extended jd = 2460400.5L;
    for (auto _ : State)
        body.Update(jd += 1);
}
BENCHMARK(BM_AsteroidUpdate)->Unit(benchmark::kMicrosecond);

void BM_AsteroidReference(benchmark::State& State) {
    std::mt19937_64 rng(5);
    const TOrbitalElements e = BeltElements(rng);
    Extended jd = 2460400.5L;
    for (auto _ : State) {
        jd += 1;
        const Extended step = (360 / e.N) / 359;
        Extended t = jd;
        benchmark::DoNotOptimize(ElementsToPosition(e, t));
        for (int k = 0; k < OrbitPointCount; ++k)
            benchmark::DoNotOptimize(ElementsToPosition(e, t += step));
    }
}
BENCHMARK(BM_AsteroidReference)->Unit(benchmark::kMicrosecond);

} // namespace
