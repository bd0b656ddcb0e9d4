#include "moon404.h"

#include <benchmark/benchmark.h>

// A new date on every call, as while animating: nothing can be reused between calls.
static void BM_MoonEclipticOfDate(benchmark::State& state) {
    Extended jd = 2451545.0L;
    TVector rect;
    TSpherical sph;
    for (auto _ : state) {
        MoonEclipticOfDate(jd, rect, sph);
        benchmark::DoNotOptimize(rect);
        jd += 0.37L;
    }
}
BENCHMARK(BM_MoonEclipticOfDate);

// The planets' call: J2000.0 equator with nutation.
static void BM_MoonPositionJ2000Equatorial(benchmark::State& state) {
    Extended jd = 2451545.0L;
    TVector rect;
    TSpherical sph;
    for (auto _ : state) {
        MoonPosition(jd, true, true, true, rect, sph);
        benchmark::DoNotOptimize(rect);
        jd += 0.37L;
    }
}
BENCHMARK(BM_MoonPositionJ2000Equatorial);

// The series alone, without frame changes.
static void BM_MoonPolarOfDate(benchmark::State& state) {
    Extended jd = 2451545.0L;
    for (auto _ : state) {
        TMoonPolar p = MoonPolarOfDate(jd);
        benchmark::DoNotOptimize(p);
        jd += 0.37L;
    }
}
BENCHMARK(BM_MoonPolarOfDate);
