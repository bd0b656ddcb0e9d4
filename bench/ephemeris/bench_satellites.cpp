// Satellite theories, one call each. The satellite objects call them 361 times per satellite
// whenever the date changes (the body and its orbit), so every call here moves to a new date.
#include "Obliquity.h"
#include "satellites.h"

#include <benchmark/benchmark.h>

namespace {

template <TVector (*Function)(int32_t, Extended)> void Satellite(benchmark::State& state) {
    const auto number = static_cast<int32_t>(state.range(0));
    Extended jd = 2451545.0L;
    for (auto _ : state) {
        jd += 0.05L;
        benchmark::DoNotOptimize(Function(number, jd));
    }
}

// As the satellite objects call it: the obliquity state is at the date being computed, so each
// call also brings it back to JD 2451544.5.
template <TVector (*Function)(int32_t, Extended)> void SatelliteAfterDateObliquity(benchmark::State& state) {
    const auto number = static_cast<int32_t>(state.range(0));
    Extended jd = 2451545.0L;
    for (auto _ : state) {
        jd += 0.05L;
        UpdateObliquity(jd);
        benchmark::DoNotOptimize(Function(number, jd));
    }
}

void ObliquityOnly(benchmark::State& state) {
    Extended jd = 2451545.0L;
    for (auto _ : state) {
        jd += 0.05L;
        UpdateObliquity(jd);
        UpdateObliquity(2451544.5L);
        benchmark::DoNotOptimize(Obliquity.Eps);
    }
}

} // namespace

// Callisto has the most terms of the Galilean satellites.
BENCHMARK(Satellite<JupiterSatellitePosition>)->Name("JupiterSatellitePosition")->Arg(140)->Arg(143);
BENCHMARK(Satellite<JupiterSatelliteB1950>)->Name("JupiterSatelliteB1950")->Arg(143);
// Dione (inner group, with Saturn's pole), Titan, Hyperion, Iapetus, Phoebe.
BENCHMARK(Satellite<SaturnSatellitePosition>)
    ->Name("SaturnSatellitePosition")
    ->Arg(161)
    ->Arg(164)
    ->Arg(165)
    ->Arg(166)
    ->Arg(167);
BENCHMARK(Satellite<SaturnSatelliteB1950>)->Name("SaturnSatelliteB1950")->Arg(161)->Arg(166);
// Titania has the most GUST86 terms.
BENCHMARK(Satellite<UranusSatellitePosition>)->Name("UranusSatellitePosition")->Arg(170)->Arg(173);
BENCHMARK(Satellite<UranusSatelliteB1950>)->Name("UranusSatelliteB1950")->Arg(173);
BENCHMARK(SatelliteAfterDateObliquity<JupiterSatellitePosition>)
    ->Name("JupiterSatellitePosition+UpdateObliquity")
    ->Arg(143);
BENCHMARK(SatelliteAfterDateObliquity<SaturnSatellitePosition>)
    ->Name("SaturnSatellitePosition+UpdateObliquity")
    ->Arg(166);
BENCHMARK(SatelliteAfterDateObliquity<UranusSatellitePosition>)
    ->Name("UranusSatellitePosition+UpdateObliquity")
    ->Arg(173);
// The two obliquity updates alone, to subtract from the three lines above.
BENCHMARK(ObliquityOnly)->Name("UpdateObliquity(date)+UpdateObliquity(2451544.5)");
