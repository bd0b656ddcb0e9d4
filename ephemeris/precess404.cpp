#include "precess404.h"

#include "ExtendedTrig.h"
#include "Obliquity.h"

#include <cmath>

namespace {

// Laskar (1986), in Julian millennia t from J2000.0, highest power first.
// General precession in longitude, arc-seconds once multiplied by t.
constexpr Extended GeneralPrecession[10] = {
    -8.66e-10L,  -4.759e-8L, 2.424e-7L, 1.3095e-5L, 1.7451e-4L,
    -1.8055e-3L, -0.235316L, 0.076L,    110.5407L,  50287.70000L,
};
// Node of the moving ecliptic on the J2000.0 ecliptic, radians.
constexpr Extended EclipticNode[11] = {
    6.6402e-16L, -2.69151e-15L, -1.547021e-12L, 7.521313e-12L,   1.9e-10L,        -3.54e-9L,
    -1.8103e-7L, 1.26e-7L,      7.436169e-5L,   -0.04207794833L, 3.052115282424L,
};
// Inclination of the moving ecliptic on the J2000.0 ecliptic, radians.
constexpr Extended EclipticInclination[11] = {
    1.2147e-16L,    7.3759e-17L, -8.26287e-14L, 2.503410e-13L,  2.4650839e-11L, -5.4000441e-11L,
    1.32115526e-9L, -6.012e-7L,  -1.62442e-5L,  0.00227850649L, 0.0L,
};

template <std::size_t Size> Extended Horner(const Extended (&C)[Size], Extended t) {
    Extended v = C[0];
    for (std::size_t i = 1; i < Size; ++i)
        v = v * t + C[i];
    return v;
}

TSpherical PolarForm(const TVector& V) {
    TSpherical s;
    s.Dist = VecLength(V);
    s.Lon = ArcTan2(V.Y, V.X);
    s.Lat = s.Dist == 0 ? 0 : HalfPi - ArcCos(V.Z / s.Dist);
    return s;
}

// Turns (a, b) by z: a, b become c a + s b, -s a + c b.
void Turn(Extended& a, Extended& b, Extended z) {
    Extended s, c;
    FastSinCos(z, s, c);
    Extended na = c * a + s * b;
    b = -s * a + c * b;
    a = na;
}

} // namespace

void Precess(const TVector& R, int Direction, Extended JD, TVector& Result, TSpherical& Sph) {
    if (JD == 2451545.0L) {
        Result = R;
        Sph = PolarForm(Result);
        return;
    }
    const bool toJ2000 = Direction == PrecessToJ2000;
    Extended T = (JD - 2451545.0L) / 36525.0L;

    UpdateObliquity(toJ2000 ? JD : 2451545.0L);
    Extended x0 = R.X;
    Extended x1 = Obliquity.CosEps * R.Y + Obliquity.SinEps * R.Z;
    Extended x2 = -Obliquity.SinEps * R.Y + Obliquity.CosEps * R.Z;

    Extended t = T / 10;
    Extended pA = Horner(GeneralPrecession, t) * ArcSecond * t;
    Extended W = Horner(EclipticNode, t);

    Turn(x0, x1, toJ2000 ? W + pA : W);
    Extended incl = Horner(EclipticInclination, t);
    Turn(x1, x2, toJ2000 ? -incl : incl);
    Turn(x0, x1, toJ2000 ? -W : -W - pA);

    UpdateObliquity(toJ2000 ? 2451545.0L : JD);
    Result = {x0, Obliquity.CosEps * x1 - Obliquity.SinEps * x2,
              Obliquity.SinEps * x1 + Obliquity.CosEps * x2};
    Sph = PolarForm(Result);
}

TMatrix EclipticJ2000ToDate(Extended JD) {
    TMatrix m{};
    m[3][3] = 1;
    if (JD == 2451545.0L) { // exactly the identity, as Precess leaves a vector of J2000.0 alone
        m[0][0] = m[1][1] = m[2][2] = 1;
        return m;
    }
    const Extended t = (JD - 2451545.0L) / 36525.0L / 10;
    const Extended pA = Horner(GeneralPrecession, t) * ArcSecond * t;
    const Extended W = Horner(EclipticNode, t);
    const Extended incl = Horner(EclipticInclination, t);
    // Column k is the image of the k-th axis: the same three turns Precess applies between the
    // two ecliptics, without the equator and so without the shared obliquity state.
    for (int k = 0; k < 3; ++k) {
        Extended x[3] = {0, 0, 0};
        x[k] = 1;
        Turn(x[0], x[1], W);
        Turn(x[1], x[2], incl);
        Turn(x[0], x[1], -W - pA);
        for (int row = 0; row < 3; ++row)
            m[size_t(row)][size_t(k)] = x[row];
    }
    return m;
}

void PrecessVector(const TVector& V, int Direction, Extended JD, TVector& Result, TSpherical& Sph) {
    Precess(V, Direction, JD, Result, Sph);
}

void PrecessBetween(TVector V, Extended JDFrom, Extended JDTo, TVector& Result, TSpherical& Sph) {
    PrecessVector(V, PrecessToJ2000, JDFrom, V, Sph);
    PrecessVector(V, PrecessFromJ2000, JDTo, Result, Sph);
    // When both ends are J2000.0 neither step touches the obliquity; callers rely on JDTo.
    UpdateObliquity(JDTo);
}
