/*
 * Times the date and matrix helpers on fixed inputs: calendar date to Julian day and back, parsing
 * a date string, multiplying rotation matrices and normalising an angle.
 */
#include "DatesAndTimes.h"
#include "Matrices.h"

#include <benchmark/benchmark.h>

static void BM_CalendarToJulianDay(benchmark::State& state) {
    TCalendarDate d{15, 10, 1582, 12, 30, 45, 0};
    for (auto _ : state) {
        // Passing the input through DoNotOptimize stops the compiler from treating it as a
        // constant and computing the result once.
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(CalendarToJulianDay(d));
    }
}
BENCHMARK(BM_CalendarToJulianDay);

static void BM_JulianDayToCalendar(benchmark::State& state) {
    Extended jd = 2451545.25L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jd);
        benchmark::DoNotOptimize(JulianDayToCalendar(jd, 60));
    }
}
BENCHMARK(BM_JulianDayToCalendar);

static void BM_ParseDateString(benchmark::State& state) {
    TCalendarDate d{};
    for (auto _ : state) {
        ParseDateString("15 March 44 BC", d);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_ParseDateString);

static void BM_MatMul(benchmark::State& state) {
    TMatrix a = MatRotation(0, 0.3L), b = MatRotation(2, 1.1L);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        // Feeding the product back into a makes each multiplication depend on the previous one.
        a = MatMul(a, b);
    }
}
BENCHMARK(BM_MatMul);

static void BM_NormalizeRadians(benchmark::State& state) {
    Extended x = 123.456L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(NormalizeRadians(x));
    }
}
BENCHMARK(BM_NormalizeRadians);
