#pragma once
// The monitor's numbers: its list of bodies, the selection by name, the four layouts and every
// readout as label/value texts. The monitor window only displays what this module computes, and
// solvista-ephem --monitor prints the same rows, so the two can be checked against each other.
//
// Values that cannot be computed (a body without a position, an orbit that is not an ellipse)
// read as empty texts instead of "NAN" or an exception.

#include "SolarSystem.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Layout kinds, in the monitor's numbering.
enum class TMonitorLayout : int32_t { Planet = 0, Satellite = 1, Moon = 2, MinorBody = 3 };

constexpr int MonitorFixedEntryCount = 28;
constexpr int MonitorEarthEntry = 2;
// Below this heliocentric or centre distance (10 million km) the planet and minor-body layouts
// give the distance in thousands of km.
constexpr Extended MonitorNearDistance = 0.06684587153547039L;

struct TMonitorFixedEntry {
    std::string_view Text;
    int32_t Body;  // 0..8 a planet, 13 the Moon, 140.. a satellite
    bool Indented; // satellites sit one level below their planet
};
std::span<const TMonitorFixedEntry> MonitorFixedEntries();

// The 28 fixed entries, then the names of AsteroidsList while CanShowObjects.
std::vector<std::string> MonitorEntries(const TSolarSystem& System);
// Index of Name in Entries without regard to case (ASCII letters); the Earth's entry when missing.
int MonitorFindEntry(const std::vector<std::string>& Entries, std::string_view Name);
// The body of entry Entry (texts as MonitorEntries gives them). A minor-body entry whose list
// position no longer holds a body of that name, and any index outside the list, give the Earth.
TAstronomialObject& MonitorEntryObject(const TSolarSystem& System, int Entry, std::string_view EntryText);

int MonitorRowCount(TMonitorLayout Layout);
// Height of the window in the layout, in pixels of the original design.
int MonitorWindowHeight(TMonitorLayout Layout);
// The first column as the layout sets it (before a readout changes the distance labels).
std::vector<std::string> MonitorLabels(TMonitorLayout Layout);

struct TMonitorRow {
    std::string Label;
    std::string Value;
};
struct TMonitorReadout {
    TMonitorLayout Layout = TMonitorLayout::Planet;
    std::vector<TMonitorRow> Rows;
};
// The readout of Body at the component's instant; the layout follows the body's class (planet,
// the Moon, another satellite, anything else a minor body). Numbers use DecimalSeparator.
TMonitorReadout MonitorReadout(const TSolarSystem& System, const TAstronomialObject& Body,
                               char DecimalSeparator = '.');

// What "Show" does to the main view for Body: the centre body and its entry in the centre list,
// the dimension asked for and the zoom track bar's position for it (clamped to 1..150).
// Dim is NaN when the body has no position to frame (the centre is still set).
struct TMonitorFrame {
    int32_t CenterObject = SunBodyNumber;
    int CenterItem = 0;
    Extended Dim = 0;
    int TrackPosition = 1;
};
TMonitorFrame MonitorShowFrame(const TAstronomialObject& Body);

// A period in days as "Y y D d H h", or "D d H h" below one year of 365.25 days; empty for a
// period that is not a positive finite number.
std::string MonitorPeriodText(Extended Days);

// Fixed-point text with Digits decimals and at most Precision significant digits; an integer part
// longer than Precision digits gives the general scientific form. Halves round away from zero; a
// value that rounds to zero has no sign. Empty for NaN and infinities.
std::string FormatFixed(Extended Value, int Precision, int Digits, char DecimalSeparator = '.');
// Scientific text with Precision significant digits and an exponent of at least Digits digits,
// as in 5.974E+24. Empty for NaN and infinities.
std::string FormatExponent(Extended Value, int Precision, int Digits, char DecimalSeparator = '.');
