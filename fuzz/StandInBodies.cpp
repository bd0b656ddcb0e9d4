#include "StandInBodies.h"

#include "Elements.h"
#include "KeplerOrbit.h"
#include "precess404.h"

#include <array>
#include <limits>

namespace {

// The cosine and sine of 360 eccentric anomalies one degree apart.
const std::array<std::array<Extended, 2>, OrbitPointCount>& DegreeCircle() {
    static const auto table = [] {
        std::array<std::array<Extended, 2>, OrbitPointCount> t{};
        for (int k = 0; k < OrbitPointCount; ++k)
            SinCosExtended(DegToRad(Extended(k + 1)), t[size_t(k)][1], t[size_t(k)][0]);
        return t;
    }();
    return table;
}

} // namespace

void StandInUpdate(TOEObject& Body, Extended JD, bool Points) {
    static const TVector none{std::numeric_limits<Extended>::quiet_NaN(),
                              std::numeric_limits<Extended>::quiet_NaN(),
                              std::numeric_limits<Extended>::quiet_NaN()};
    auto* planet = dynamic_cast<TPlanet*>(&Body);
    if (planet) {
        const TOrbitalElements e = PlanetMeanElements(planet->BodyNumber, MeanElementsOfDate, JD);
        planet->Elements = e;
        planet->SemiAxis = e.A;
        planet->Period = 360 / e.N;
        // Satellites on a fixed circle of their mean distance in the ecliptic, whatever the date.
        for (const auto& satellite : planet->Satellites) {
            const Extended r = satellite->SemiAxis / 149597870.7L;
            satellite->Position = TVector{r, 0, 0};
            if (!Points) continue;
            // The points through a plain reference: through the object, the fuzzing build checks
            // its dynamic type at every point.
            const auto& circle = DegreeCircle();
            TOrbitPoints& points = satellite->OrbitPoints;
            for (size_t k = 0; k < points.size(); ++k)
                points[k] = TVector{r * circle[k][0], r * circle[k][1], 0};
        }
    }
    const TOrbitalElements e = Body.Elements;
    auto* orbital = Points ? dynamic_cast<TOrbitalObject*>(&Body) : nullptr;
    if (!IsEllipticOrbit(e)) {
        Body.Position = none;
        if (orbital) orbital->OrbitPoints.fill(none);
        return;
    }
    const TKeplerOrbit orbit(e);
    // A chosen minor body turns to the frame of the date as its own update does.
    const bool turn = dynamic_cast<TAsteroid*>(&Body) != nullptr;
    const TMatrix frame = turn ? EclipticJ2000ToDate(JD) : TMatrix{};
    Body.Position = turn ? MatTransform(orbit.PositionAt(JD), frame) : orbit.PositionAt(JD);
    if (!orbital) return;
    if (!(e.N > 0)) {
        orbital->OrbitPoints.fill(none);
        return;
    }
    const auto& circle = DegreeCircle();
    TOrbitPoints& points = orbital->OrbitPoints;
    for (size_t k = 0; k < points.size(); ++k) {
        const TVector p = orbit.PointAt(circle[k][0], circle[k][1]);
        points[k] = turn ? MatTransform(p, frame) : p;
    }
}

void UseStandInBodies(TSolarSystem& S, bool Points) {
    S.UpdateBody = [Points](TOEObject& Body, Extended JD) { StandInUpdate(Body, JD, Points); };
}
