// Fuzz entry point: any bytes as a scene file, read into a solar-system component.
//
// Besides surviving the input, every reading must end in a consistent result, leave the component
// in a state its setters allow, and that state (whatever a failed reading left) must save and load
// back to the same file: the second save equals the first, but for the three view rotations, which
// pass through radians and may move in the last bit. The scene is then drawn once, small, with
// every element switched on, as the window would show it.
//
// The two components are built once and reused, with stand-in bodies: the theories depend on
// nothing but the date (which the reader checks) and would take nearly all of every run, while
// the stand-ins give the drawing the same kinds of values (NaN, huge, ordinary).
#include "FuzzCanvas.h"
#include "FuzzCheck.h"
#include "SceneFile.h"
#include "SolarSystem.h"
#include "StandInBodies.h"
#include "plt404.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace {

void CheckResult(const TSceneLoadResult& R) {
    const bool unknown = R.Version == TSceneVersion::Unknown;
    Check(unknown == (R.Status == TSceneLoadStatus::UnknownVersion), "unknown version and status disagree");
    const bool failed = R.Status == TSceneLoadStatus::ReadError || R.Status == TSceneLoadStatus::Malformed;
    Check(failed == !R.Message.empty(), "a message without a failure or a failure without one");
    Check(R.Version != TSceneVersion::V10 || R.Status != TSceneLoadStatus::Malformed,
          "1.0 failures are read errors");
    const bool asks = R.Status == TSceneLoadStatus::Loaded && R.Version != TSceneVersion::V16;
    Check(asks == !R.ConvertQuestion.empty(), "conversion question out of place");
    if (R.Status == TSceneLoadStatus::Loaded)
        Check(R.Reached == (R.Version == TSceneVersion::V10 ? TSceneStage::Table : TSceneStage::Lines),
              "loaded before the end");
}

void CheckComponent(const TSolarSystem& S) {
    Check(S.Dim() >= 0.001L && S.Dim() <= 100, "Dim out of range");
    Check(S.CenterObject() >= 0 && S.CenterObject() <= 9, "centre out of range");
    Check(static_cast<int>(S.Plane) >= 0 && static_cast<int>(S.Plane) <= 3, "plane out of range");
    Check(std::isfinite(S.RotX()) && std::isfinite(S.RotY()) && std::isfinite(S.RotZ()),
          "rotation not finite");
    Check(S.JulianDay() >= MinJulianDay && S.JulianDay() <= MaxJulianDay + 1, "date out of range");
}

// Offset of the three rotation reals in a 1.6 file.
size_t RotationOffset(std::span<const uint8_t> Bytes) {
    TValueReader r(Bytes);
    r.ReadString();
    r.ReadReal();
    for (int i = 0; i < 5; ++i)
        r.ReadInteger();
    for (int i = 0; i < 10; ++i)
        r.ReadBoolean();
    r.ReadInteger();
    r.ReadReal();
    r.ReadInteger();
    return r.Position();
}

TSolarSystem* NewComponent() {
    auto* s = new TSolarSystem;
    s->SetUpdateThreads(1);
    UseStandInBodies(*s);
    s->Recompute(); // positions are saved: none may be left from the theories
    return s;
}

// Every switch on (a grid of the scene's kind, or the rectangular one), mark sizes and colour
// scheme taken from the input so all of them are reached.
void DrawEverything(TSolarSystem& S, size_t Seed) {
    for (bool* on :
         {&S.ShowOrbits, &S.ShowNames, &S.ShowSun, &S.ShowRotAxis, &S.ShowRotation, &S.ShowPerpendiculars,
          &S.ShowApsides, &S.ShowLineOfNodes, &S.ShowDirections, &S.ShowSatellites})
        *on = true;
    if (S.GridMode != 1) S.GridMode = 2;
    for (const auto& line : S.DirectionList())
        line->Visible = true;
    for (const TOEObjectList* list : {&S.PlanetsList(), &S.AsteroidsList()})
        for (const auto& body : *list)
            body->Visible = true;
    for (int32_t p = 0; p < 9; ++p)
        for (const auto& satellite : S.Planet(p).Satellites)
            satellite->Visible = true;
    TFuzzCanvas canvas(48, 48);
    S.Draw(&canvas, 0, 0, 48, 48, static_cast<uint8_t>(Seed % 3), static_cast<uint8_t>(Seed / 3 % 4));
    S.ForgetCanvas(&canvas);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BindPlan404();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static TSolarSystem* const reader = [] {
        TSolarSystem* s = NewComponent();
        UseStandInBodies(*s, false); // never drawn
        return s;
    }();
    static TSolarSystem* const mirror = NewComponent();

    TSolarSystemScene first(*reader);
    TSceneRecord record;
    const TSceneLoadResult result =
        ReadScene(std::span<const uint8_t>(Data, Size), "fuzz.orb", first, record);
    CheckResult(result);
    CheckComponent(*reader);

    // A reading that stops before the common colours leaves satellites and minor bodies with
    // colours of their own, which a complete reading never keeps; the comparison starts from the
    // common ones.
    reader->SetObjectColor(SatelliteColorIndex, reader->GetObjectColor(SatelliteColorIndex));
    reader->SetObjectColor(MinorBodyColorIndex, reader->GetObjectColor(MinorBodyColorIndex));
    const std::vector<uint8_t> saved = WriteScene(first, record);
    // Orbit points are not saved, so only the mirror of a scene about to be drawn needs them.
    UseStandInBodies(*mirror, result.Status == TSceneLoadStatus::Loaded);
    TSolarSystemScene second(*mirror);
    TSceneRecord again;
    const TSceneLoadResult back = ReadScene(saved, "saved.orb", second, again);
    Check(back.Version == TSceneVersion::V16 && back.Status == TSceneLoadStatus::Loaded,
          "a saved scene does not load");
    const std::vector<uint8_t> resaved = WriteScene(second, again);
    Check(resaved.size() == saved.size(), "a saved scene changes size on the second save");
    // Compared as two ranges: a loop over the bytes would be much of the target's own work.
    const size_t rot = RotationOffset(saved), after = std::min(rot + 33, saved.size());
    Check(std::equal(saved.begin(), saved.begin() + rot, resaved.begin()) &&
              std::equal(saved.begin() + after, saved.end(), resaved.begin() + after),
          "a saved scene changes on the second save");
    TValueReader a(std::span<const uint8_t>(saved).subspan(rot)),
        b(std::span<const uint8_t>(resaved).subspan(rot));
    for (int i = 0; i < 3; ++i) {
        const Extended x = a.ReadReal(), y = b.ReadReal();
        Check(std::fabs(x - y) <= 1e-15L * (1 + std::fabs(x)), "a rotation drifts on the second save");
    }
    // An accepted scene as the window would show it. The mirror holds it loaded in full; its
    // switches are set again by the next reading.
    if (result.Status == TSceneLoadStatus::Loaded) DrawEverything(*mirror, Size);
    return 0;
}
