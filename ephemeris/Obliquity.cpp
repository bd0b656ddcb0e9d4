#include "Obliquity.h"

#include <cmath>

namespace {

// Laskar's mean obliquity, arc-seconds, in Julian millennia U; highest power first for Horner.
constexpr Extended ObliquityCoefficients[11] = {
    2.45e-10L,  5.79e-9L, 2.787e-7L, 7.12e-7L,  -3.905e-5L, -0.0024967L,
    -0.005138L, 1.99925L, -0.0155L,  -468.093L, 84381.448L,
};

TObliquityState ObliquityFor(Extended JD) {
    TObliquityState s;
    s.Eps = MeanObliquity(JD);
    s.CosEps = std::cos(s.Eps);
    s.SinEps = std::sin(s.Eps);
    s.JD = JD;
    return s;
}

} // namespace

Extended MeanObliquity(Extended JD) {
    Extended U = (JD - 2451545.0L) / 365250.0L;
    Extended e = ObliquityCoefficients[0];
    for (int i = 1; i < 11; ++i)
        e = e * U + ObliquityCoefficients[i];
    return e * ArcSecond;
}

// The states for JD 2451544.5 (the start) and J2000.0, as ObliquityFor computes them, written out
// bit for bit so that they are valid before any dynamic initialiser runs (the tests recompute
// and compare them).
namespace {

constexpr TObliquityState StartState = {0xd.1749cc903642b79p-5L, 0xe.ae01ab5f242164ep-4L,
                                        0xc.ba972a0216621b1p-5L, 2451544.5L};

constexpr TObliquityState J2000State = {0xd.1749cae53e1fc03p-5L, 0xe.ae01abb40f798d8p-4L,
                                        0xc.ba97287a59cc754p-5L, 2451545.0L};

// Precession goes through J2000.0 and back to the date on every call, so the state swings
// between the two; keeping both ends spares recomputing either.
constinit TObliquityState LastComputed = StartState;

} // namespace

constinit TObliquityState Obliquity = StartState;

void UpdateObliquity(Extended JD) {
    if (JD == Obliquity.JD) return;
    if (JD == J2000State.JD) {
        Obliquity = J2000State;
        return;
    }
    if (JD != LastComputed.JD) LastComputed = ObliquityFor(JD);
    Obliquity = LastComputed;
}

TVector EclipticToEquatorial(TVector V) {
    return {V.X, Obliquity.CosEps * V.Y - Obliquity.SinEps * V.Z,
            Obliquity.SinEps * V.Y + Obliquity.CosEps * V.Z};
}

TVector EquatorialToEcliptic(TVector V) {
    return {V.X, Obliquity.CosEps * V.Y + Obliquity.SinEps * V.Z,
            -Obliquity.SinEps * V.Y + Obliquity.CosEps * V.Z};
}

TSpherical EquatorialSphToEcliptic(TSpherical S) {
    TVector v = EquatorialToEcliptic(SphericalToRect(S));
    TSpherical r;
    r.Dist = VecLength(v);
    r.Lon = ArcTan2(v.Y, v.X);
    r.Lat = r.Dist == 0 ? 0 : ArcSin(v.Z / r.Dist);
    return r;
}

const std::string_view BodyNames[PlanetCount] = {
    "Earth", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto",
};

const Extended BodyMasses[11] = {
    5.9742e24L, 3.302e23L, 4.869e24L, 6.419e23L, 1.8988e27L, 5.684e26L,
    8.698e25L,  1.024e26L, 1.29e22L,  1.989e30L, 7.35e22L,
};

const Extended BodyDiameters[PlanetCount] = {
    12756.28L / KmPerAU, 4878.0L / KmPerAU,  12104.0L / KmPerAU, 6794.4L / KmPerAU, 142984.0L / KmPerAU,
    120536.0L / KmPerAU, 51120.0L / KmPerAU, 49528.0L / KmPerAU, 2300.0L / KmPerAU,
};

const bool RetrogradeRotation[PlanetCount] = {false, false, true, false, false, false, true, false, true};
