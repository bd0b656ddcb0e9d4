// Cost of Plan404 per planet, and of all nine for one date (the per-date load of the ephemeris).

#include "Plan404.h"
#include "plan404_core.h"

#include <benchmark/benchmark.h>

static void BM_Plan404(benchmark::State& state) {
    TPlan404Data d{};
    d.Planet = static_cast<int32_t>(state.range(0));
    d.JD = 2460000.5;
    Plan404(&d); // the first call of a planet prepares its tables
    for (auto _ : state) {
        d.JD += 0.001;
        benchmark::DoNotOptimize(Plan404(&d));
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_Plan404)->DenseRange(1, 9)->ArgName("planet");

static void BM_Plan404AllNine(benchmark::State& state) {
    TPlan404Data d[9] = {};
    for (int i = 0; i < 9; ++i) {
        d[i].Planet = i + 1;
        d[i].JD = 2460000.5;
        Plan404(&d[i]);
    }
    double jd = 2460000.5;
    for (auto _ : state) {
        jd += 0.001;
        for (auto& r : d) {
            r.JD = jd;
            benchmark::DoNotOptimize(Plan404(&r));
        }
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_Plan404AllNine)->Unit(benchmark::kMicrosecond);

// The series without the velocity, for the share that the velocity costs.
static void BM_Vsop87aPositionOnly(benchmark::State& state) {
    const auto body = static_cast<plan404::TVsopBody>(state.range(0));
    TVector p;
    plan404::Vsop87aEcliptic(body, 2460000.5L, p);
    Extended jd = 2460000.5L;
    for (auto _ : state) {
        jd += 0.001L;
        benchmark::DoNotOptimize(plan404::Vsop87aEcliptic(body, jd, p));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Vsop87aPositionOnly)->Arg(static_cast<int>(plan404::TVsopBody::Saturn))->ArgName("saturn");
