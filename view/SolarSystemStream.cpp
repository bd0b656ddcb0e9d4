// The component's block of a scene file: written in version 1.6, read in 1.6, 1.5 and 1.0.
//
// Values a setting refuses leave the current one: a Dim outside 0.001..100, a centre outside
// 0..9, and here also a view plane outside 0..3 and a rotation that is not a finite number (it
// would make every projected point undefined). A Julian Day outside the calendar's range has no
// date to show and ends the reading as malformed.
//
// The settings are stored without the setters' own recomputation: positions depend only on the
// final state, so one Recompute after the block (for 1.6 here, for 1.5 and 1.0 by the caller)
// gives the same result as recomputing at every step. A reading that fails after the date has
// been taken recomputes before the error goes on, so the half-read scene is at least consistent.
#include "SolarSystem.h"

#include "SceneFile.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr TColor DefaultSatelliteColor = 0x008080;
constexpr int32_t PlanetsInFile = 9; // PlanetsList holds the nine planets in body-number order

TColor ReadColor(TValueReader& R) {
    return static_cast<TColor>(R.ReadInteger());
}

TCalendarDate ReadDate(TValueReader& R) {
    const Extended jd = R.ReadReal();
    if (!(jd >= MinJulianDay && jd <= MaxJulianDay)) throw EMalformedValue("Julian Day out of range");
    return JulianDayToCalendar(jd, 0);
}

} // namespace

class TSolarSystemStreamer {
  public:
    static void Block(TSolarSystem& S, TValueReader& R, const std::function<void()>& ReadRest);
    static void Colors(TSolarSystem& S, TValueReader& R);
    static void ViewSettings(TSolarSystem& S, TValueReader& R);
    static void OlderBodies(TSolarSystem& S, TValueReader& R, bool Oldest);
};

void TSolarSystem::WriteData(TValueWriter& W) const {
    W.WriteReal(JulianDay());
    for (TColor c : {GridColor, BgColor, SunColor, PerpendicularColor, AxesColor})
        W.WriteInteger(static_cast<int32_t>(c));
    for (bool b : {ShowOrbits, ShowNames, ShowSun, ShowRotAxis, ShowRotation, ShowPerpendiculars, ShowApsides,
                   ShowLineOfNodes, ShowSatellites, ShowDirections})
        W.WriteBoolean(b);
    W.WriteInteger(GridMode);
    W.WriteReal(FDim);
    W.WriteInteger(FCenterObject);
    W.WriteReal(RotX());
    W.WriteReal(RotY());
    W.WriteReal(RotZ());
    W.WriteInteger(static_cast<int32_t>(Plane));

    for (int32_t body = 0; body < PlanetsInFile; ++body) {
        const TPlanet& planet = Planet(body);
        W.WriteBoolean(planet.Visible);
        W.WriteInteger(static_cast<int32_t>(FObjectColors[static_cast<size_t>(body)]));
        const TVector p = planet.Position;
        W.WriteReal(p.X);
        W.WriteReal(p.Y);
        W.WriteReal(p.Z);
        W.WriteInteger(planet.Satellites.Count());
        for (const auto& satellite : planet.Satellites) {
            W.WriteBoolean(satellite->Visible);
            W.WriteInteger(static_cast<int32_t>(satellite->Color));
            const TVector s = satellite->Position;
            W.WriteReal(s.X);
            W.WriteReal(s.Y);
            W.WriteReal(s.Z);
        }
    }
    FDirectionList->WriteList(W);
    FAsteroidsList->WriteList(W);
    W.WriteInteger(static_cast<int32_t>(FObjectColors[MinorBodyColorIndex]));
    W.WriteInteger(static_cast<int32_t>(FObjectColors[SatelliteColorIndex]));
}

// Date, colours and switches of the three versions differ; the rest of each block is read by the
// shared steps below.
void TSolarSystem::ReadData(TValueReader& R) {
    TSolarSystemStreamer::Block(*this, R, [&] {
        TSolarSystemStreamer::Colors(*this, R);
        for (bool* b : {&ShowOrbits, &ShowNames, &ShowSun, &ShowRotAxis, &ShowRotation, &ShowPerpendiculars,
                        &ShowApsides, &ShowLineOfNodes, &ShowSatellites, &ShowDirections})
            *b = R.ReadBoolean();
        TSolarSystemStreamer::ViewSettings(*this, R);

        for (int32_t body = 0; body < PlanetsInFile; ++body) {
            TPlanet& planet = Planet(body);
            planet.Visible = R.ReadBoolean();
            SetObjectColor(body, ReadColor(R));
            for (int i = 0; i < 3; ++i)
                R.ReadReal(); // position: recomputed
            const int32_t n = R.ReadInteger();
            if (n > planet.Satellites.Count())
                throw EMalformedValue("planet " + std::to_string(body) + " has " +
                                      std::to_string(planet.Satellites.Count()) +
                                      " satellites, the file lists " + std::to_string(n));
            for (int32_t i = 0; i < n; ++i) {
                TSatellite& satellite = *planet.Satellites.Items(i);
                satellite.Visible = R.ReadBoolean();
                satellite.Color = ReadColor(R);
                for (int k = 0; k < 3; ++k)
                    R.ReadReal();
            }
        }
        FDirectionList->ReadList(R);
        FAsteroidsList->ReadList(R);
        SetObjectColor(MinorBodyColorIndex, ReadColor(R));
        SetObjectColor(SatelliteColorIndex, ReadColor(R)); // replaces the per-satellite colours read above
    });
    Recompute();
    Redraw();
}

void TSolarSystem::ReadDataV15(TValueReader& R) {
    TSolarSystemStreamer::Block(*this, R, [&] {
        TSolarSystemStreamer::Colors(*this, R);
        for (bool* b : {&ShowOrbits, &ShowNames, &ShowSun, &ShowRotAxis, &ShowRotation, &ShowPerpendiculars,
                        &ShowApsides, &ShowLineOfNodes})
            *b = R.ReadBoolean();
        ShowSatellites = true;
        TSolarSystemStreamer::OlderBodies(*this, R, false);
    });
    Redraw(); // the caller recomputes
}

void TSolarSystem::ReadDataV10(TValueReader& R) {
    GridColor = ReadColor(R);
    BgColor = 0;
    SunColor = 0x00FFFF;
    PerpendicularColor = GridColor;
    AxesColor = GridColor;
    TSolarSystemStreamer::Block(*this, R, [&] {
        ShowOrbits = R.ReadBoolean();
        ShowNames = R.ReadBoolean();
        ShowSun = true;
        ShowRotAxis = ShowRotation = ShowPerpendiculars = ShowApsides = ShowLineOfNodes = false;
        ShowSatellites = true;
        TSolarSystemStreamer::OlderBodies(*this, R, true);
    });
    Redraw(); // the caller recomputes
}

void TSolarSystemStreamer::Block(TSolarSystem& S, TValueReader& R, const std::function<void()>& ReadRest) {
    const TCalendarDate date = ReadDate(R);
    S.FDate = date;
    S.FCanShowObjects = date.Year >= 1950 && date.Year <= 2050; // as SetDate
    try {
        ReadRest();
    } catch (...) {
        S.Recompute();
        throw;
    }
}

// The five colours that open the 1.6 and 1.5 blocks.
void TSolarSystemStreamer::Colors(TSolarSystem& S, TValueReader& R) {
    S.GridColor = ReadColor(R);
    S.BgColor = ReadColor(R);
    S.SunColor = ReadColor(R);
    S.PerpendicularColor = ReadColor(R);
    S.AxesColor = ReadColor(R);
}

void TSolarSystemStreamer::ViewSettings(TSolarSystem& S, TValueReader& R) {
    S.GridMode = R.ReadInteger();
    S.SetDim(R.ReadReal());
    const int32_t centre = R.ReadInteger();
    if (centre >= 0 && centre <= SunBodyNumber) S.FCenterObject = centre; // as SetCenterObject
    for (Extended* angle : {&S.FRotX, &S.FRotY, &S.FRotZ}) {
        const Extended degrees = R.ReadReal();
        if (std::isfinite(degrees)) *angle = DegToRad(degrees);
    }
    S.RebuildViewMatrix();
    const int32_t plane = R.ReadInteger();
    if (plane >= static_cast<int32_t>(TPlane::XY) && plane <= static_cast<int32_t>(TPlane::D3))
        S.Plane = static_cast<TPlane>(plane);
}

// Versions 1.5 and 1.0 after their switches: planet visibility and colours, the minor bodies and
// colour 11; satellites take the default satellite colour and keep their visibility, the
// direction lines stay.
void TSolarSystemStreamer::OlderBodies(TSolarSystem& S, TValueReader& R, bool Oldest) {
    ViewSettings(S, R);
    for (int32_t body = 0; body < PlanetsInFile; ++body)
        S.Planet(body).Visible = R.ReadBoolean();
    for (int32_t body = 0; body < PlanetsInFile; ++body)
        S.SetObjectColor(body, ReadColor(R));
    if (Oldest)
        S.FAsteroidsList->ReadListV10(R);
    else
        S.FAsteroidsList->ReadListV15(R);
    S.SetObjectColor(MinorBodyColorIndex, ReadColor(R));
    S.SetObjectColor(SatelliteColorIndex, DefaultSatelliteColor);
}

void TSolarSystemScene::WriteData(TValueWriter& Writer) {
    FSystem.WriteData(Writer);
}
void TSolarSystemScene::ReadData(TValueReader& Reader) {
    FSystem.ReadData(Reader);
}
void TSolarSystemScene::ReadDataV15(TValueReader& Reader) {
    FSystem.ReadDataV15(Reader);
}
void TSolarSystemScene::ReadDataV10(TValueReader& Reader) {
    FSystem.ReadDataV10(Reader);
}
void TSolarSystemScene::Recompute() {
    FSystem.Recompute();
}
