#pragma once
// Which body lies under a pixel of the last drawing: the planets, the Sun, the satellites (the
// Moon among them), the chosen minor bodies and the dots of a whole table, as Draw showed them.

#include "SolarSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TPickKind { Sun, Planet, Satellite, MinorBody, Dot };

struct TPickHit {
    TPickKind Kind = TPickKind::Sun;
    int32_t BodyNumber = SunBodyNumber; // the planet's 0..8, 9 for the Sun, the body's own otherwise
    int32_t Index = -1;                 // a dot's index in the all-objects list, else -1
    std::string Name;
    TVector Position; // heliocentric, AU
    int32_t X = 0, Y = 0;
};

// The text a pointer resting on Hit shows: the name ("Minor body" for a dot without one) and the
// distance from the Sun.
std::string PickToolTip(const TPickHit& Hit);

// The drawn dots bucketed by square cells of the drawing rectangle, so the nearest dot to a pixel
// is found among a few cells instead of among every dot of a table.
// Index in Dots of the nearest dot within Radius pixels of (X, Y), or -1; of equal distances the
// one drawn last (on top) wins. One pass over the list.
int64_t NearestDot(const std::vector<TDrawnDot>& Dots, int32_t X, int32_t Y, int32_t Radius);

// Picks on a component's last drawing.
class TScenePicker {
  public:
    // The body drawn nearest to (X, Y) within Radius pixels (the planets' discs count with their
    // size); bodies drawn as discs and marks win over the dots of a whole table. A dot's name is
    // read from its table (TAllObjectsList::Name).
    std::optional<TPickHit> Pick(const TSolarSystem& S, int32_t X, int32_t Y, int32_t Radius = 5);
};
