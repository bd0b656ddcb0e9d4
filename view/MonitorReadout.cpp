/*
 * Builds the monitor's label/value text rows for one body and supplies the list of bodies it can
 * show. MonitorEntries lists the fixed planets and satellites, then the minor bodies.
 * MonitorFindEntry and MonitorEntryObject turn a name or index back into a body and fall back to
 * the Earth. MonitorReadout picks one of four builders by the body's runtime class. Each builder
 * starts from Layout's labelled empty rows and fills values by fixed row index, so a label list
 * and its builder must change together. FormatFixed and FormatExponent do their own decimal
 * rounding on the printed digits of an extended value.
 */
#include "MonitorReadout.h"

#include "Angles.h"
#include "DatesAndTimes.h"
#include "Elements.h"
#include "NumberFormat.h"
#include "Obliquity.h"
#include "ZoomScale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

// Metres in one astronomical unit. Dividing it by 1000 gives km per AU for the satellite and Moon
// readouts.
constexpr Extended MetresPerAU = 149597870000.0L;
// Converts AU per day to km per second: 149597870 km over 86400 s is about 1731.48.
constexpr Extended KmPerSecondPerAUPerDay = 1731.4815L;
constexpr Extended SolarConstant = 1374; // W/m^2 at 1 AU
constexpr Extended DaysPerYear = 365.25L;

// The order is the list order. MonitorEarthEntry (2) must stay the Earth's index, and
// MonitorEntryObject reads Body by entry index. Satellite numbers below 150 fall under planet 4,
// those below 170 under planet 5, and the rest under planet 6.
constexpr std::array<TMonitorFixedEntry, MonitorFixedEntryCount> FixedEntries{{
    {"Mercury", 1, false},
    {"Venus", 2, false},
    {"Earth", 0, false},
    {"Moon", MoonBodyNumber, true},
    {"Mars", 3, false},
    {"Jupiter", 4, false},
    {"Io (J I)", 140, true},
    {"Europa (J II)", 141, true},
    {"Ganymede (J III)", 142, true},
    {"Callisto (J IV)", 143, true},
    {"Saturn", 5, false},
    {"Mimas (S I)", 156, true},
    {"Enceladus (S II)", 157, true},
    {"Tethys (S III)", 158, true},
    {"Dione (S IV)", 161, true},
    {"Rhea (S V)", 163, true},
    {"Titan (S VI)", 164, true},
    {"Hyperion (S VII)", 165, true},
    {"Iapetus (S VIII)", 166, true},
    {"Phoebe (S IX)", 167, true},
    {"Uranus", 6, false},
    {"Miranda (U V)", 170, true},
    {"Ariel (U I)", 171, true},
    {"Umbriel (U II)", 172, true},
    {"Titania (U III)", 173, true},
    {"Oberon (U IV)", 174, true},
    {"Neptune", 7, false},
    {"Pluto", 8, false},
}};

// Only this body's readout relabels its period and inclination rows.
constexpr int32_t PhoebeNumber = 167;

// Twenty labels: HeliocentricRows fills rows 0 to 14 and PlanetReadout fills rows 15 to 19.
const std::vector<std::string> PlanetLabels{
    "ecliptical pos. x [AU]",
    "ecliptical pos. y [AU]",
    "ecliptical pos. z [AU]",
    "ecliptical heliocentric longitude",
    "ecliptical heliocentric latitude",
    "heliocentric distance [AU]",
    "distance from centered object [AU]",
    "orbital velocity [km/s]",
    "mean semi major axis [AU]",
    "mean orbital period",
    "mean eccentricity of orbit",
    "mean orbital inclination",
    "mean longitude of asc. node",
    "mean longitude of perihelion",
    "elongation from sun (for centered obj.)",
    "ecliptical longitude of north pole",
    "ecliptical latitude of north pole",
    "mass [kg]",
    "diameter [km]",
    "solar flux [W/m^2]",
};
// Ten rows, filled in order by SatelliteReadout.
const std::vector<std::string> SatelliteLabels{
    "ecliptical pos. x (planetocen.) [km]",
    "ecliptical pos. y (planetocen.) [km]",
    "ecliptical pos. z (planetocen.) [km]",
    "planetocentric distance [km]",
    "mean semi major axis [km]",
    "mean orbital period",
    "mean eccentricity of orbit",
    "mean orbital inclination to planetary equ.",
    "mass [kg]",
    "diameter [km]",
};
// Fourteen rows, filled in order by MoonReadout.
const std::vector<std::string> MoonLabels{
    "ecliptical geocentric pos. x [km]",
    "ecliptical geocentric pos. y [km]",
    "ecliptical geocentric pos. z [km]",
    "ecliptical geocentric longitude",
    "ecliptical geocentric latitude",
    "geocentric distance [km]",
    "mean semi major axis [km]",
    "mean orbital period",
    "mean eccentricity of orbit",
    "mean orbital inclination to ecliptic",
    "mean longitude of asc. node",
    "mean longitude of perigee",
    "mass [kg]",
    "diameter [km]",
};
// Rows 0 to 14 line up with the planet layout, so HeliocentricRows serves both; row 15 is the
// flux.
const std::vector<std::string> MinorBodyLabels{
    "ecliptical heliocentric pos. x [AU]",
    "ecliptical heliocentric pos. y [AU]",
    "ecliptical heliocentric pos. z [AU]",
    "ecliptical heliocentric longitude",
    "ecliptical heliocentric latitude",
    "heliocentric distance [AU]",
    "distance from centered object [AU]",
    "orbital velocity [km/s]",
    "semi major axis [AU]",
    "orbital period",
    "eccentricity of orbit",
    "orbital inclination",
    "longitude of asc. node",
    "longitude of perihelion",
    "elongation from sun (for centered obj.)",
    "solar flux [W/m^2]",
};

// Decimal digits of |Value| as 0.d1d2d3... x 10^Exponent; Digits empty for zero.
struct TDecimal {
    std::string Digits;
    int Exponent = 0;
};

// The 18 significant digits an extended value carries, then rounded (halves away from zero) to
// Keep digits; Keep <= 0 leaves zero or a single 1 one place further up.
TDecimal ToDecimal(Extended Value) {
    TDecimal d;
    // The sign is dropped here, and the formatters add "-" themselves from the original Value.
    Value = std::fabs(Value);
    if (Value == 0) return d;
    char buf[64];
    // One digit before the point and 17 after. The loop keeps only digit characters, so the point
    // is dropped whatever character it is.
    std::snprintf(buf, sizeof buf, "%.17Le", Value);
    const std::string s = buf;
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9') d.Digits += s[i];
    // printf puts one digit before the point, so the exponent grows by one for the 0.d1d2 form.
    // 123.45 prints as 1.2345...e+02 and gets Exponent 3; trailing zeros stay until RoundDecimal.
    d.Exponent = std::atoi(s.c_str() + e + 1) + 1;
    return d;
}

void RoundDecimal(TDecimal& d, int Keep) {
    if (d.Digits.empty()) return;
    // With Keep 0, the first digit decides: 0.4 rounded to zero places becomes empty, while 0.6
    // becomes Digits "1" with Exponent 1, which prints as 1.
    if (Keep < 0 || (Keep == 0 && d.Digits[0] < '5')) {
        d.Digits.clear();
        d.Exponent = 0;
        return;
    }
    if (Keep == 0) {
        d.Digits = "1";
        d.Exponent += 1;
        return;
    }
    if (static_cast<size_t>(Keep) < d.Digits.size()) {
        // The first dropped digit decides, and a carry ripples left through nines: "1996" kept to
        // 3 becomes "200", then "2" once trailing zeros go.
        const bool up = d.Digits[static_cast<size_t>(Keep)] >= '5';
        d.Digits.resize(static_cast<size_t>(Keep));
        if (up) {
            int i = Keep - 1;
            for (; i >= 0; --i) {
                if (d.Digits[static_cast<size_t>(i)] == '9') {
                    d.Digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++d.Digits[static_cast<size_t>(i)];
                    break;
                }
            }
            // Every kept digit was 9, as in "999" kept to 2. The digits are now "00", and a
            // leading 1 with the exponent raised by one keeps the same value.
            if (i < 0) {
                d.Digits.insert(d.Digits.begin(), '1');
                d.Exponent += 1;
            }
        }
    }
    // Trailing zeros are dropped because DigitAt supplies them again when printing. A digit string
    // that became all zeros turns into the empty zero form.
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) d.Exponent = 0;
}

// Any position before the first stored digit or past the last reads as '0', which is how leading
// and trailing zeros get printed.
char DigitAt(const TDecimal& d, int Index) { // Index 0 is d1
    return Index >= 0 && static_cast<size_t>(Index) < d.Digits.size() ? d.Digits[static_cast<size_t>(Index)]
                                                                      : '0';
}

std::string AngleText(Extended Radians, TDMSFormat Mode) {
    if (!std::isfinite(Radians)) return {};
    return DMSToStr(RadToDMS(Radians), Mode);
}

std::string Longitude(Extended Radians, TDMSFormat Mode) {
    // Longitudes are brought into one full turn before formatting; latitudes go through
    // NormalizeRadians.
    return std::isfinite(Radians) ? AngleText(NormalizeRadians2Pi(Radians), Mode) : std::string();
}
std::string Latitude(Extended Radians, TDMSFormat Mode) {
    return std::isfinite(Radians) ? AngleText(NormalizeRadians(Radians), Mode) : std::string();
}

std::string ElongationText(const TSolarSystem& System, const TVector& P) {
    const Extended e = System.Elongation(P);
    // A result of -99 from Elongation is shown as "n.c." instead of an angle.
    return e == -99 ? std::string("n.c.") : AngleText(e, dmsDegMin);
}

Extended Speed(const TOrbitalElements& E, Extended JD) {
    try {
        // The velocity comes in AU per day. If ElementsToVelocity throws, the NaN returned prints
        // as an empty text.
        return VecLength(ElementsToVelocity(E, JD)) * KmPerSecondPerAUPerDay;
    } catch (const std::exception&) {
        return std::numeric_limits<Extended>::quiet_NaN(); // not an ellipse
    }
}

// Rows 5 and 6 of the planet and minor-body layouts: AU, or thousands of km when near.
void DistanceRow(TMonitorRow& Row, Extended AU, const char* Near, char Sep) {
    // 0.01 AU is below the limit, so the label changes and the value is 0.01 × 149597870000 / 1e6
    // = 1495.98, printed as 1496.
    if (AU < MonitorNearDistance) {
        Row.Label = Near;
        Row.Value = FormatFixed(AU * MetresPerAU / 1000000, 6, 0, Sep);
    } else {
        Row.Value = FormatFixed(AU, 12, 6, Sep);
    }
}

// Each row gets its layout label and an empty value, so any row a builder leaves unset reads as
// empty.
TMonitorReadout Layout(TMonitorLayout Kind) {
    TMonitorReadout r;
    r.Layout = Kind;
    for (const std::string& label : MonitorLabels(Kind))
        r.Rows.push_back({label, {}});
    return r;
}

// Rows 0..8 and 14 shared by planets and minor bodies; the caller fills the rest.
void HeliocentricRows(TMonitorReadout& r, const TSolarSystem& System, const TOEObject& Body,
                      TDMSFormat AngleMode, char Sep) {
    // Position rows are taken relative to the centred body. Row 1 uses c.Y - p.Y, the opposite
    // sign of rows 0 and 2, and the satellite and Moon readouts negate Y the same way.
    const TVector p = Body.Position;
    const TVector c = System.CenterPos();
    const TOrbitalElements e = Body.Elements;
    const Extended jd = System.JulianDay();
    r.Rows[0].Value = FormatFixed(p.X - c.X, 12, 6, Sep);
    r.Rows[1].Value = FormatFixed(c.Y - p.Y, 12, 6, Sep);
    r.Rows[2].Value = FormatFixed(p.Z - c.Z, 12, 6, Sep);
    const TSpherical s = Body.SphericalPos();
    r.Rows[3].Value = Longitude(s.Lon, AngleMode);
    r.Rows[4].Value = Latitude(s.Lat, AngleMode);
    DistanceRow(r.Rows[5], VecLength(p), "heliocentric distance [1000 km]", Sep);
    DistanceRow(r.Rows[6], System.DistanceFromCenter(p), "distance from centered object [1000 km]", Sep);
    r.Rows[7].Value = FormatFixed(Speed(e, jd), 10, 2, Sep);
    r.Rows[8].Value = FormatFixed(e.A, 10, 4, Sep);
    // A zero N makes 360 / N infinite, and MonitorPeriodText then returns an empty text.
    r.Rows[9].Value = MonitorPeriodText(360 / e.N);
    r.Rows[10].Value = FormatFixed(e.Ecc, 10, 4, Sep);
    // The elements are held in degrees, and AngleText takes radians.
    r.Rows[11].Value = AngleText(DegToRad(e.Incl), AngleMode);
    r.Rows[12].Value = AngleText(DegToRad(e.Node), AngleMode);
    r.Rows[13].Value = AngleText(DegToRad(e.Peri), AngleMode);
    r.Rows[14].Value = ElongationText(System, p);
}

Extended SolarFlux(const TVector& P) {
    const Extended r = VecLength(P);
    // Scales the 1 AU constant by the inverse square of the distance: at 5.2 AU, 1374 / 27.04 is
    // about 50.81. A position at the origin gives infinity, which prints as an empty text.
    return SolarConstant / (r * r);
}

TMonitorReadout PlanetReadout(const TSolarSystem& System, const TPlanet& Planet, char Sep) {
    TMonitorReadout r = Layout(TMonitorLayout::Planet);
    HeliocentricRows(r, System, Planet, dmsDegMinSec, Sep);
    // The pole of date in right ascension and declination, turned to the ecliptic of date.
    const TVector pole = PoleDirectionOfDate(Planet.BodyNumber, System.JulianDay());
    const TSpherical ecl = EquatorialSphToEcliptic(RectToSpherical(pole));
    r.Rows[15].Value = Longitude(ecl.Lon, dmsDegMin);
    r.Rows[16].Value = AngleText(ecl.Lat, dmsDegMin);
    r.Rows[17].Value = FormatExponent(Planet.Mass, 4, 2, Sep);
    // Diameter is converted from AU to km here, while the satellite and Moon readouts print their
    // Diameter unconverted.
    r.Rows[18].Value = FormatFixed(Planet.Diameter * MetresPerAU / 1000, 6, 0, Sep);
    r.Rows[19].Value = FormatFixed(SolarFlux(Planet.Position), 10, 2, Sep);
    return r;
}

TMonitorReadout MinorBodyReadout(const TSolarSystem& System, const TOEObject& Body, char Sep) {
    TMonitorReadout r = Layout(TMonitorLayout::MinorBody);
    HeliocentricRows(r, System, Body, dmsDegMin, Sep);
    // Minor bodies have no pole, mass or diameter rows, so the flux follows the shared rows at
    // index 15.
    r.Rows[15].Value = FormatFixed(SolarFlux(Body.Position), 10, 2, Sep);
    return r;
}

TMonitorReadout SatelliteReadout(const TSatellite& Satellite, char Sep) {
    TMonitorReadout r = Layout(TMonitorLayout::Satellite);
    const TVector v = Satellite.Position;
    // Positions are scaled from AU to km, 149597870 km per AU. SemiAxis and Diameter below are
    // printed as they are.
    const Extended km = MetresPerAU / 1000;
    r.Rows[0].Value = FormatFixed(v.X * km, 10, 0, Sep);
    r.Rows[1].Value = FormatFixed(-v.Y * km, 10, 0, Sep);
    r.Rows[2].Value = FormatFixed(v.Z * km, 10, 0, Sep);
    r.Rows[3].Value = FormatFixed(Satellite.PlanetDistance() * km, 9, 0, Sep);
    r.Rows[4].Value = FormatFixed(Satellite.SemiAxis, 10, 0, Sep);
    r.Rows[5].Value = MonitorPeriodText(Satellite.Period);
    r.Rows[6].Value = FormatFixed(Satellite.Eccentricity, 10, 3, Sep);
    r.Rows[7].Value = AngleText(DegToRad(Satellite.Inclination), dmsDegMin);
    r.Rows[8].Value = FormatExponent(Satellite.Mass, 4, 2, Sep);
    r.Rows[9].Value = FormatFixed(Satellite.Diameter, 10, 0, Sep);
    if (Satellite.BodyNumber == PhoebeNumber) { // the one retrograde orbit, given to the ecliptic
        r.Rows[5].Label = "mean orbital period (retrograde)";
        r.Rows[7].Label = "mean orbital inclination to ecliptic";
    }
    return r;
}

TMonitorReadout MoonReadout(const TEarthMoon& Moon, char Sep) {
    TMonitorReadout r = Layout(TMonitorLayout::Moon);
    const TVector v = Moon.Position;
    const Extended km = MetresPerAU / 1000;
    r.Rows[0].Value = FormatFixed(v.X * km, 10, 0, Sep);
    r.Rows[1].Value = FormatFixed(-v.Y * km, 10, 0, Sep);
    r.Rows[2].Value = FormatFixed(v.Z * km, 10, 0, Sep);
    const TSpherical s = Moon.SphericalPos();
    r.Rows[3].Value = Longitude(s.Lon, dmsDegMinSec);
    r.Rows[4].Value = Latitude(s.Lat, dmsDegMinSec);
    r.Rows[5].Value = FormatFixed(Moon.PlanetDistance() * km, 9, 0, Sep);
    r.Rows[6].Value = FormatFixed(Moon.SemiAxis, 10, 0, Sep);
    r.Rows[7].Value = MonitorPeriodText(Moon.Period);
    r.Rows[8].Value = FormatFixed(Moon.Eccentricity, 10, 3, Sep);
    r.Rows[9].Value = AngleText(DegToRad(Moon.Inclination), dmsDegMinSec);
    r.Rows[10].Value = AngleText(DegToRad(Moon.NodeLongitude), dmsDegMinSec);
    r.Rows[11].Value = AngleText(DegToRad(Moon.PerigeeLongitude), dmsDegMinSec);
    r.Rows[12].Value = FormatExponent(Moon.Mass, 4, 2, Sep);
    r.Rows[13].Value = FormatFixed(Moon.Diameter, 10, 0, Sep);
    return r;
}

bool SameText(std::string_view A, std::string_view B) {
    // Case folding is ASCII through tolower. The unsigned char casts keep negative char values
    // away from tolower.
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::span<const TMonitorFixedEntry> MonitorFixedEntries() {
    return FixedEntries;
}

std::vector<std::string> MonitorEntries(const TSolarSystem& System) {
    std::vector<std::string> entries;
    for (const TMonitorFixedEntry& e : FixedEntries)
        entries.emplace_back(e.Text);
    // Minor bodies are appended only while CanShowObjects holds, so they start at index 28, right
    // after the fixed entries.
    if (System.CanShowObjects())
        for (const auto& body : System.AsteroidsList())
            entries.push_back(body->Name);
    return entries;
}

int MonitorFindEntry(const std::vector<std::string>& Entries, std::string_view Name) {
    for (size_t i = 0; i < Entries.size(); ++i)
        if (SameText(Entries[i], Name)) return static_cast<int>(i);
    // A name that is not found selects the Earth instead of failing.
    return MonitorEarthEntry;
}

TAstronomialObject& MonitorEntryObject(const TSolarSystem& System, int Entry, std::string_view EntryText) {
    TPlanet& earth = System.Planet(0);
    // Negative indices give the Earth.
    if (Entry < 0) return earth;
    if (Entry >= MonitorFixedEntryCount) {
        const TOEObjectList& list = System.AsteroidsList();
        const int index = Entry - MonitorFixedEntryCount;
        // The name check catches a list that changed after the entries were built: if the body at
        // that position no longer has this name, the Earth is returned.
        if (index < list.Count() && list.Items(index)->Name == EntryText) return *list.Items(index);
        return earth;
    }
    const int32_t body = FixedEntries[static_cast<size_t>(Entry)].Body;
    if (body >= 0 && body < PlanetCount) return System.Planet(body);
    // 158 is not below 150 but is below 170, so its parent is planet 5. 13, the Moon, is looked up
    // under planet 0.
    const int32_t parent = body == MoonBodyNumber ? 0 : body < 150 ? 4 : body < 170 ? 5 : 6;
    if (TSatellite* s = System.Planet(parent).FindSatellite(body)) return *s;
    return earth;
}

int MonitorRowCount(TMonitorLayout Layout) {
    return static_cast<int>(MonitorLabels(Layout).size());
}

int MonitorWindowHeight(TMonitorLayout Layout) {
    switch (Layout) {
    case TMonitorLayout::Planet:
        return 393;
    case TMonitorLayout::Satellite:
        return 223;
    case TMonitorLayout::Moon:
        return 291;
    case TMonitorLayout::MinorBody:
        return 325;
    }
    return 393;
}

std::vector<std::string> MonitorLabels(TMonitorLayout Layout) {
    switch (Layout) {
    case TMonitorLayout::Planet:
        // Each call returns a copy, so a readout can change its labels without touching these
        // lists.
        return PlanetLabels;
    case TMonitorLayout::Satellite:
        return SatelliteLabels;
    case TMonitorLayout::Moon:
        return MoonLabels;
    case TMonitorLayout::MinorBody:
        return MinorBodyLabels;
    }
    return PlanetLabels;
}

TMonitorReadout MonitorReadout(const TSolarSystem& System, const TAstronomialObject& Body,
                               char DecimalSeparator) {
    // The Moon is tested before TSatellite, so it keeps its own layout even if it is also a
    // TSatellite; TOEObject is tried last.
    if (const auto* planet = dynamic_cast<const TPlanet*>(&Body))
        return PlanetReadout(System, *planet, DecimalSeparator);
    if (const auto* moon = dynamic_cast<const TEarthMoon*>(&Body))
        return MoonReadout(*moon, DecimalSeparator);
    if (const auto* satellite = dynamic_cast<const TSatellite*>(&Body))
        return SatelliteReadout(*satellite, DecimalSeparator);
    if (const auto* minor = dynamic_cast<const TOEObject*>(&Body))
        return MinorBodyReadout(System, *minor, DecimalSeparator);
    // A body of none of these classes gets the minor-body labels with empty values.
    return Layout(TMonitorLayout::MinorBody);
}

TMonitorFrame MonitorShowFrame(const TAstronomialObject& Body) {
    // Entries of the main window's centre list by body number (Sun first, then by distance).
    static constexpr int CenterItems[PlanetCount] = {3, 1, 2, 4, 5, 6, 7, 8, 9};
    TMonitorFrame f;
    if (const auto* planet = dynamic_cast<const TPlanet*>(&Body)) {
        // Planets are framed at 1.2 times their semi-axis. A satellite frames 1.2 times its orbit:
        // SemiAxis km × 1200 / metres per AU gives AU. Anything else frames 1.4 times its distance
        // from the origin.
        f.Dim = 1.2L * planet->SemiAxis;
    } else if (const auto* satellite = dynamic_cast<const TSatellite*>(&Body)) {
        if (satellite->Parent) {
            f.CenterObject = satellite->Parent->BodyNumber;
            // Maps the body number to its list entry; planet 5 is entry 6.
            f.CenterItem = CenterItems[f.CenterObject];
        }
        f.Dim = satellite->SemiAxis * 1200 / MetresPerAU;
    } else {
        f.Dim = 1.4L * VecLength(Body.Position);
    }
    // A zero, negative or non-finite frame, such as a body at the origin, gives NaN and track
    // position 0, and the centre set above stays.
    if (!(std::isfinite(f.Dim) && f.Dim > 0)) {
        f.Dim = std::numeric_limits<Extended>::quiet_NaN();
        f.TrackPosition = 0;
        return f;
    }
    const Extended position = ZoomPositionOfDim(f.Dim);
    // Positions outside 1..150 are clamped, then truncated toward zero by the int cast.
    f.TrackPosition = static_cast<int>(std::clamp<Extended>(position, 1, 150));
    return f;
}

std::string MonitorPeriodText(Extended Days) {
    if (!(std::isfinite(Days) && Days > 0)) return {};
    // Whole years of 365.25 days come off first, and SplitDays splits the rest: 400 days leaves 1
    // year and 34.75 days.
    const Extended years = Int(Days / DaysPerYear);
    const TSplitDays split = SplitDays(Days - years * DaysPerYear);
    const std::string dh = std::to_string(split.Days) + " d " + std::to_string(split.Hours) + " h";
    if (years <= 0) return dh;
    char buf[64];
    // %.0Lf prints the year count without decimals.
    std::snprintf(buf, sizeof buf, "%.0Lf", years);
    return std::string(buf) + " y " + dh;
}

std::string FormatFixed(Extended Value, int Precision, int Digits, char DecimalSeparator) {
    if (!std::isfinite(Value)) return {};
    TDecimal d = ToDecimal(Value);
    // Rounding keeps the integer digits plus Digits decimals, capped at Precision. 1234.5678 with
    // Precision 12 and Digits 2 has Exponent 4, keeps 6 digits and prints 1234.57.
    RoundDecimal(d, std::min(Precision, d.Exponent + Digits));
    // The test follows rounding because a carry can lengthen the integer part: 999999.6 at
    // Precision 6 and Digits 0 rounds to Exponent 7 and goes to FormatGeneral.
    if (d.Exponent > Precision) return FormatGeneral(Value, DecimalSeparator, Precision);
    std::string s = Value < 0 && !d.Digits.empty() ? "-" : "";
    // Values below one get a single leading 0. The decimals come from DigitAt, where negative
    // positions read as zeros: 0.05 has Exponent -1 and prints 0.05 with two decimals.
    if (d.Exponent <= 0) {
        s += '0';
    } else {
        for (int i = 0; i < d.Exponent; ++i)
            s += DigitAt(d, i);
    }
    if (Digits > 0) {
        s += DecimalSeparator;
        for (int k = 0; k < Digits; ++k)
            s += DigitAt(d, d.Exponent + k);
    }
    return s;
}

std::string FormatExponent(Extended Value, int Precision, int Digits, char DecimalSeparator) {
    if (!std::isfinite(Value)) return {};
    TDecimal d = ToDecimal(Value);
    // With Precision 4 and Digits 2, 5.9742e24 keeps "5974" with Exponent 25 and prints with
    // exponent 24.
    RoundDecimal(d, Precision);
    std::string s = Value < 0 && !d.Digits.empty() ? "-" : "";
    s += DigitAt(d, 0);
    if (Precision > 1) {
        s += DecimalSeparator;
        for (int k = 1; k < Precision; ++k)
            s += DigitAt(d, k);
    }
    // Zero has no digits, so at Precision 4 and Digits 2 it prints as 0.000E+00.
    const int exponent = d.Digits.empty() ? 0 : d.Exponent - 1;
    std::string e = std::to_string(std::abs(exponent));
    // The exponent's magnitude is zero-padded on the left to Digits characters.
    if (static_cast<int>(e.size()) < Digits) e.insert(0, static_cast<size_t>(Digits) - e.size(), '0');
    return s + 'E' + (exponent < 0 ? '-' : '+') + e;
}
