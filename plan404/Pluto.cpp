// Pluto: Meeus's periodic series (Astronomical Algorithms, ch. 37) for 1885-2099, and Standish's
// mean Keplerian elements (3000 BC to AD 3000, usable with growing error beyond) elsewhere.
// Both theories give the ecliptic and mean equinox of J2000; each is turned to the equator with
// the obliquity its source uses.

#include "PlutoTables.h"
#include "plan404_core.h"

#include <cmath>

namespace plan404 {

namespace {

constexpr Extended DaysPerCentury = 36525.0L;
constexpr Extended Deg = 0.0174532925199432957692369076848861271L;
constexpr Extended MeeusObliquityDeg = 23.4392911L;
constexpr Extended StandishObliquityDeg = 23.43928L;

// Sine and cosine of an angle in degrees, reduced to one turn first so that double suffices.
void SinCosDeg(Extended Degrees, Extended& S, Extended& C) {
    Degrees -= 360.0L * std::floor(Degrees / 360.0L);
    double s, c;
    sincos(static_cast<double>(Degrees * Deg), &s, &c);
    S = s;
    C = c;
}

TVector EclipticToEquator(TVector E, Extended ObliquityDeg) {
    const Extended eps = ObliquityDeg * Deg;
    const Extended ce = std::cos(eps), se = std::sin(eps);
    return {E.X, E.Y * ce - E.Z * se, E.Y * se + E.Z * ce};
}

} // namespace

bool PlutoSeriesCovers(Extended JD) {
    return JD >= PlutoSeriesFirstJD && JD < PlutoSeriesEndJD;
}

void PlutoMeeusEcliptic(Extended JD, Extended& LonDeg, Extended& LatDeg, Extended& Radius) {
    const Extended T = (JD - J2000) / DaysPerCentury;
    const Extended J = 34.35L + 3034.9057L * T;
    const Extended S = 50.08L + 1222.1138L * T;
    const Extended P = 238.96L + 144.96L * T;
    Extended lon = 0, lat = 0, rad = 0;
    for (const TPlutoTerm& t : PlutoMeeusTerms) {
        Extended sn, cs;
        SinCosDeg(t.I * J + t.J * S + t.K * P, sn, cs);
        lon += t.LonA * sn + t.LonB * cs;
        lat += t.LatA * sn + t.LatB * cs;
        rad += t.RadA * sn + t.RadB * cs;
    }
    LonDeg = 238.958116L + 144.96L * T + 1e-6L * lon;
    LatDeg = -3.908239L + 1e-6L * lat;
    Radius = 40.7241346L + 1e-7L * rad;
}

TVector PlutoMeeusEquatorial(Extended JD) {
    Extended l, b, r, sl, cl, sb, cb;
    PlutoMeeusEcliptic(JD, l, b, r);
    SinCosDeg(l, sl, cl);
    SinCosDeg(b, sb, cb);
    return EclipticToEquator({r * cl * cb, r * sl * cb, r * sb}, MeeusObliquityDeg);
}

TVector PlutoKeplerEquatorial(Extended JD) {
    const TPlutoElements& el = PlutoStandishElements;
    const Extended T = (JD - J2000) / DaysPerCentury;
    auto at = [T](const TPlutoElement& e) { return e.Value + e.RatePerCentury * T; };
    const Extended a = at(el.A), e = at(el.E), incl = at(el.I) * Deg;
    const Extended L = at(el.L), peri = at(el.LongPeri), node = at(el.LongNode);
    const Extended w = (peri - node) * Deg, om = node * Deg;

    Extended m = L - peri + el.B * T * T;
    if (el.C != 0 || el.S != 0) {
        Extended s, c;
        SinCosDeg(el.F * T, s, c);
        m += el.C * c + el.S * s;
    }
    m -= 360.0L * std::floor((m + 180.0L) / 360.0L); // -180..180
    m *= Deg;

    // Kepler's equation by Newton's method; from E = M + e sin M it converges in a few steps.
    Extended E = m + e * std::sin(m);
    for (int i = 0; i < 30; ++i) {
        const Extended dE = (E - e * std::sin(E) - m) / (1 - e * std::cos(E));
        E -= dE;
        if (std::fabs(dE) < 1e-16L) break;
    }
    const Extended xp = a * (std::cos(E) - e), yp = a * std::sqrt(1 - e * e) * std::sin(E);

    const Extended cw = std::cos(w), sw = std::sin(w), co = std::cos(om), so = std::sin(om);
    const Extended ci = std::cos(incl), si = std::sin(incl);
    const TVector ecl{(cw * co - sw * so * ci) * xp + (-sw * co - cw * so * ci) * yp,
                      (cw * so + sw * co * ci) * xp + (-sw * so + cw * co * ci) * yp,
                      (sw * si) * xp + (cw * si) * yp};
    return EclipticToEquator(ecl, StandishObliquityDeg);
}

TVector PlutoJ2000Equatorial(Extended JD) {
    return PlutoSeriesCovers(JD) ? PlutoMeeusEquatorial(JD) : PlutoKeplerEquatorial(JD);
}

} // namespace plan404
