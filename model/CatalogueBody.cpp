#include "CatalogueBody.h"

#include "KeplerOrbit.h"

#include <cmath>
#include <limits>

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
    FP[0] = a * (cw * cO - sw * sO * ci), FP[1] = a * (cw * sO + sw * cO * ci), FP[2] = a * sw * si;
    FQ[0] = b * (-sw * cO - cw * sO * ci), FQ[1] = b * (-sw * sO + cw * cO * ci), FQ[2] = b * cw * si;
}

void TCatalogueBody::Update(Extended JD) {
    const TOrbitalElements el = Elements;
    // Near e = 1 the four Newton steps have not converged and follow rounding closely: those few
    // bodies take the extended path, so every dot sits where ElementsToPosition puts it.
    if (!IsEllipticOrbit(el) || el.Ecc >= HighEccentricity) {
        TOEObject::Update(JD);
        return;
    }
    // The time since the epoch in extended precision, so that days of 2.4e6 lose nothing.
    // Reduced to one turn before it becomes a double, so long spans keep their accuracy.
    const Extended m = DegToRad(el.N) * (JD - el.Epoch) + DegToRad(el.L - el.Peri);
    const double M = double(m - TwoPi * std::nearbyint(m / TwoPi));
    const double e = double(el.Ecc);
    // Four Newton steps from E = M, as ElementsToPosition takes them.
    double E = M, s = std::sin(E), c = std::cos(E);
    for (int i = 0; i < 4; ++i) {
        E += (M + e * s - E) / (1 - e * c);
        s = std::sin(E);
        c = std::cos(E);
    }
    const double x = c - e;
    Position = TVector{FP[0] * x + FQ[0] * s, FP[1] * x + FQ[1] * s, FP[2] * x + FQ[2] * s};
}
