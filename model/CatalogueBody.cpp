#include "CatalogueBody.h"

#include "KeplerOrbit.h"

#include <cmath>
#include <limits>
#include <math.h>

namespace {
constexpr double DPi = 3.14159265358979323846;
constexpr double DegreesToRadians = DPi / 180;
constexpr Extended HighEccentricity = 0.9L;
} // namespace

TCatalogueBody::TCatalogueBody(const TOrbitalElements& E, TColor Color)
    : TOEObject(std::string(), E, Color, MinorBodyNumber) {
    const double node = double(E.Node) * DegreesToRadians;
    const double peri = double(E.Peri) * DegreesToRadians;
    const double incl = double(E.Incl) * DegreesToRadians;
    const double sw = std::sin(peri - node), cw = std::cos(peri - node);
    const double sO = std::sin(node), cO = std::cos(node);
    const double si = std::sin(incl), ci = std::cos(incl);
    const double a = double(E.A), ecc = double(E.Ecc);
    const double b = a * std::sqrt(std::fabs(1 - ecc * ecc));
    FEpoch = double(E.Epoch);
    FMeanMotion = double(DegToRad(E.N));
    FMeanAnomaly = double(DegToRad(E.L) - DegToRad(E.Peri));
    FEcc = IsEllipticOrbit(E) && E.Ecc < HighEccentricity ? ecc : -1;
    FP[0] = a * (cw * cO - sw * sO * ci), FP[1] = a * (cw * sO + sw * cO * ci), FP[2] = a * sw * si;
    FQ[0] = b * (-sw * cO - cw * sO * ci), FQ[1] = b * (-sw * sO + cw * cO * ci), FQ[2] = b * cw * si;
}

void TCatalogueBody::Update(Extended JD) {
    // Near e = 1 the four Newton steps have not converged and follow rounding closely: those few
    // bodies take the extended path, so every dot sits where ElementsToPosition puts it.
    if (FEcc < 0) {
        TOEObject::Update(JD);
        return;
    }
    const double m = FMeanMotion * (double(JD) - FEpoch) + FMeanAnomaly;
    const double M = m - 2 * DPi * std::nearbyint(m * (1 / (2 * DPi)));
    const double e = FEcc;
    // Four Newton steps from E = M, as ElementsToPosition takes them. Once a step is small, the
    // sine and cosine move by the addition theorem with short series for sin d and cos d - 1
    // (truncation below 1e-17), which spares most calls of the sine.
    double E = M, s, c;
    ::sincos(E, &s, &c);
    for (int i = 0; i < 4; ++i) {
        const double d = (M + e * s - E) / (1 - e * c);
        E += d;
        if (std::fabs(d) < 0.01) {
            const double d2 = d * d;
            const double sd = d + d * d2 * (-1.0 / 6 + d2 * (1.0 / 120));
            const double cm1 = d2 * (-1.0 / 2 + d2 * (1.0 / 24 + d2 * (-1.0 / 720)));
            const double sNew = s + (s * cm1 + c * sd);
            c = c + (c * cm1 - s * sd);
            s = sNew;
        } else {
            ::sincos(E, &s, &c);
        }
    }
    const double x = c - e;
    Position = TVector{FP[0] * x + FQ[0] * s, FP[1] * x + FQ[1] * s, FP[2] * x + FQ[2] * s};
}
