// Frames, nutation and Keplerian positions: the calls made for every body and orbit point.
#include "Elements.h"
#include "Obliquity.h"
#include "nutate404.h"
#include "precess404.h"

#include <benchmark/benchmark.h>

namespace {

// Each call leaves its result in the global Nutation rather than returning it, so the loop reads
// NutL from there to keep the call from being discarded.
void BM_ComputeNutation(benchmark::State& state) {
    // Starting at JD 2451545.0 (J2000.0) and stepping 0.001 day gives a different date on every
    // iteration.
    Extended jd = 2451545.0L;
    for (auto _ : state) {
        jd += 0.001L; // a new day each time, so the cache never answers
        ComputeNutation(jd);
        benchmark::DoNotOptimize(Nutation.NutL);
    }
}
BENCHMARK(BM_ComputeNutation);

// Counterpart of the benchmark above: the date never changes, so every iteration after the first
// repeats the previous call's date.
void BM_ComputeNutationCached(benchmark::State& state) {
    for (auto _ : state) {
        ComputeNutation(2460000.5L);
        benchmark::DoNotOptimize(Nutation.NutL);
    }
}
BENCHMARK(BM_ComputeNutationCached);

void BM_UpdateObliquity(benchmark::State& state) {
    Extended jd = 2451545.0L;
    for (auto _ : state) {
        jd += 0.001L;
        // Like ComputeNutation, the result lands in a global (Obliquity.Eps), which is what the
        // next line reads.
        UpdateObliquity(jd);
        benchmark::DoNotOptimize(Obliquity.Eps);
    }
}
BENCHMARK(BM_UpdateObliquity);

void BM_Precess(benchmark::State& state) {
    TVector v{0.3L, -1.2L, 0.45L};
    TSpherical s;
    const int direction = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // v is both input and output, so each iteration precesses the previous iteration's result
        // rather than the same vector again.
        Precess(v, direction, 2460000.5L, v, s);
        benchmark::DoNotOptimize(v);
    }
}
// Two runs, one for each direction constant, which reaches Precess through state.range(0).
BENCHMARK(BM_Precess)->Arg(PrecessToJ2000)->Arg(PrecessFromJ2000);

void BM_Nutate(benchmark::State& state) {
    TVector v{0.3L, -1.2L, 0.45L};
    for (auto _ : state) {
        Nutate(v, 2460000.5L);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Nutate);

void BM_ElementsToPosition(benchmark::State& state) {
    // Elements are computed once, outside the loop, so only the position from fixed elements is
    // timed.
    const TOrbitalElements e = PlanetMeanElements(3, MeanElementsOfDate, 2460000.5L);
    Extended jd = 2460000.5L;
    for (auto _ : state) {
        // Moving 1.9 days per call puts each position at a new point on the same orbit.
        jd += 1.9L;
        benchmark::DoNotOptimize(ElementsToPosition(e, jd));
    }
}
BENCHMARK(BM_ElementsToPosition);

// Two orbits in turn: every call has to work out the orbit's orientation afresh.
void BM_ElementsToPositionAlternating(benchmark::State& state) {
    const TOrbitalElements e[2] = {PlanetMeanElements(3, MeanElementsOfDate, 2460000.5L),
                                   PlanetMeanElements(1, MeanElementsOfDate, 2460000.5L)};
    Extended jd = 2460000.5L;
    int i = 0;
    for (auto _ : state) {
        jd += 1.9L;
        // Toggling i gives 1, 0, 1, 0, …, so no two consecutive calls use the same elements.
        i ^= 1;
        benchmark::DoNotOptimize(ElementsToPosition(e[i], jd));
    }
}
BENCHMARK(BM_ElementsToPositionAlternating);

void BM_ElementsToVelocity(benchmark::State& state) {
    const TOrbitalElements e = PlanetMeanElements(3, MeanElementsOfDate, 2460000.5L);
    Extended jd = 2460000.5L;
    for (auto _ : state) {
        jd += 1.9L;
        benchmark::DoNotOptimize(ElementsToVelocity(e, jd));
    }
}
BENCHMARK(BM_ElementsToVelocity);

void BM_PlanetMeanElements(benchmark::State& state) {
    Extended jd = 2460000.5L;
    for (auto _ : state) {
        jd += 1.9L;
        // Here the elements themselves are recomputed for a new date on each call.
        benchmark::DoNotOptimize(PlanetMeanElements(5, MeanElementsOfDate, jd));
    }
}
BENCHMARK(BM_PlanetMeanElements);

} // namespace
