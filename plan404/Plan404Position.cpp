// Dispatch of a library planet number to its theory, with the velocity for the record's spare doubles.

#include "Plan404.h"
#include "plan404_core.h"

#include <cmath>

namespace plan404 {

namespace {

// Pluto's velocity by a central difference; both points use the theory chosen for the middle,
// so the step between the theories at 1885 and 2100 never enters it.
TVector PlutoVelocity(Extended JD) {
    constexpr Extended h = 0.5L; // days
    const bool series = PlutoSeriesCovers(JD);
    auto at = [series](Extended jd) { return series ? PlutoMeeusEquatorial(jd) : PlutoKeplerEquatorial(jd); };
    const TVector a = at(JD - h), b = at(JD + h);
    return {(b.X - a.X) / (2 * h), (b.Y - a.Y) / (2 * h), (b.Z - a.Z) / (2 * h)};
}

} // namespace

int32_t Plan404Position(int32_t Planet, Extended JD, TVector& Position, TVector& Velocity) {
    Position = {};
    Velocity = {};
    if (Planet < 1 || Planet > 9) return Plan404BadPlanet;
    if (!std::isfinite(JD)) return Plan404BadDate;
    if (Planet == 9) {
        Position = PlutoJ2000Equatorial(JD);
        Velocity = PlutoVelocity(JD);
        return Plan404Ok;
    }
    // Library numbers 1..8 follow the order of TVsopBody with the Earth left out.
    static constexpr TVsopBody bodies[8] = {
        TVsopBody::Mercury, TVsopBody::Venus,   TVsopBody::EarthMoonBarycentre,
        TVsopBody::Mars,    TVsopBody::Jupiter, TVsopBody::Saturn,
        TVsopBody::Uranus,  TVsopBody::Neptune};
    TVector pos, vel;
    Vsop87aEcliptic(bodies[Planet - 1], JD, pos, &vel);
    Position = Vsop87ToEquator(pos);
    Velocity = Vsop87ToEquator(vel);
    return Plan404Ok;
}

} // namespace plan404
