// solvista-ephem: positions of the Sun, planets, Moon, satellites and bodies given by orbital
// elements, as CSV, computed exactly as Solvista computes them; with --monitor, the monitor
// window's rows instead.
#include "DatesAndTimes.h"
#include "Elements.h"
#include "MonitorReadout.h"
#include "NumberFormat.h"
#include "Obliquity.h"
#include "ProgramInfo.h"
#include "SSClasses.h"
#include "moon404.h"
#include "plt404.h"
#include "precess404.h"
#include "satellites.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const kUsage = R"(usage: solvista-ephem [--raw | --orbit] TIMES BODIES
       solvista-ephem --monitor [--center BODY] TIMES BODIES

TIMES (at least one):
  --jd JD                  a Julian Day (UT); may be repeated
  --from JD --to JD --step DAYS
                           every STEP days from the first to the last Julian Day
  --date TEXT [--time TEXT]
                           a date and a UT time (default 00:00:00) as typed in Solvista,
                           e.g. --date "15 March 44 BC" --time 14:30; may be repeated

BODIES (at least one; rows follow the order given, dates outer, bodies inner):
  --body B                 a name in any case (sun, mercury, venus, earth, moon, mars, jupiter,
                           saturn, uranus, neptune, pluto, or a satellite: io, europa, ganymede,
                           callisto, mimas, enceladus, tethys, telesto, calypso, dione, helene,
                           rhea, titan, hyperion, iapetus, phoebe, miranda, ariel, umbriel,
                           titania, oberon) or a body number (9 Sun, 0..8 the planets, 13 Moon,
                           140..143, 156..167, 170..174 the satellites); may be repeated
  --elements Epoch,Incl,Node,Peri,A,N,Ecc,L
                           a body given by orbital elements (JD, degrees, AU, degrees per day)

OUTPUT: CSV with the header jd,body,x,y,z,lon_deg,lat_deg,dist.
  By default: planets heliocentric in the ecliptic and mean equinox of the date (Pluto from its
  mean elements), the Sun at the origin, the Moon geocentric in the ecliptic of the date, the
  other satellites planetocentric in the ecliptic of the date exactly as Solvista's satellite
  objects compute them (the whole satellite system of the planet is updated in Solvista's order),
  elements by Kepler's equation (given on the ecliptic and equinox of J2000.0, as element tables
  give them) turned to the ecliptic and mean equinox of the date; AU, longitude in [0, 360).
  --raw: each theory's own result: for a planet the planetary-theory vector of its library planet
  (earth gives the Earth-Moon barycentre), J2000 equator, AU; for the Moon the lunar theory's mean
  ecliptic and equinox of date before precession and nutation, with dist and x, y, z in km; for a
  satellite of Jupiter or Saturn the theory's planetocentric vector on the B1950 ecliptic, of
  Uranus on the B1950 equator, AU (before the reduction to J2000 and to the date); for elements
  the position in the frame of the elements.
  --orbit: the 360 points of the drawn orbit instead, as CSV with the header jd,body,k,x,y,z:
  k = 1..360, point k at jd + k * P / 359 days (P the period: 360 / N of the elements for planets
  and element bodies, the tabulated period for satellites), so points 1 and 360 are one period
  apart; same frames and units as the default rows (planets: the ellipse of the mean elements of
  the date). The Sun has no orbit and gives no rows.
  --monitor: the rows of Solvista's monitor window instead, exactly as the window shows them
  (decimal point '.'), one block per date and body: a line '# ENTRY at JD J (DATE TIME UT)' with
  the body's entry in the monitor's list, then one line 'LABEL<TAB>VALUE' per row in the window's
  order and layout (planet, satellite, Moon or minor body), then an empty line. BODIES may also
  be monitor entries such as 'Titan (S VI)'; the Sun and satellites without an entry in the
  monitor's list are refused. Bodies given by --elements are the scene's minor bodies, named
  'elements', 'elements (1)', ... in order; outside the years 1950 to 2050 the window cannot
  show them and shows the Earth instead, and so does this block (with a note on stderr).
  Values that cannot be computed are empty.
  --center BODY (with --monitor): the centre of the view, the Sun (default) or a planet; it gives
  the rows "distance from centered object" and "elongation from sun".

  -h, --help               print this help and exit
  --version                print the version and exit

EXIT STATUS: 0 when every row was written, 1 when the output could not be written, 2 for a
usage error.
)";

// One output row: the rectangular vector plus its spherical form in degrees. Zeros stand for the
// Sun and for a zero vector.
struct TRow {
    TVector Rect;
    Extended LonDeg = 0, LatDeg = 0, Dist = 0;
};

using TOrbitRows = std::function<const TOrbitPoints*(Extended JD)>;

// A body parsed from the command line: its CSV label, the row function for one Julian Day and
// frame choice, and the source of its orbit points.
struct TBody {
    std::string Label;
    std::function<TRow(Extended JD, bool Raw)> Compute;
    TOrbitRows Orbit; // nullptr: no orbit (the Sun)
};

// Prints the message and ends the program with the usage-error status 2. Being noreturn lets
// callers such as ParseBody end without a return statement.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "solvista-ephem: %s\n", message.c_str());
    std::exit(2);
}

// Longitude is the atan2 angle folded into [0, 2pi) and converted to degrees; latitude is asin(z /
// dist). A zero vector keeps 0 for both instead of dividing by zero.
TRow FromVector(TVector v) {
    TRow r;
    r.Rect = v;
    r.Dist = VecLength(v);
    if (r.Dist > 0) {
        r.LonDeg = RadToDeg(NormalizeRadians2Pi(ArcTan2(v.Y, v.X)));
        r.LatDeg = RadToDeg(ArcSin(v.Z / r.Dist));
    }
    return r;
}

// There are three sources. Raw takes the planetary theory's vector. Body 8 takes its mean elements
// of the date through ElementsToPosition. Every other planet takes its ecliptic-of-date position.
TRow Planet(int32_t body, Extended jd, bool raw) {
    TVector rect, aux;
    TSpherical sph;
    if (raw) {
        CallPlan404(body, jd, rect, aux);
    } else if (body == 8) {
        rect = ElementsToPosition(PlanetMeanElements(8, 0, jd), jd); // as the planet objects place Pluto
    } else {
        PlanetEclipticOfDate(body, jd, rect, sph);
    }
    return FromVector(rect);
}

// Raw rows are built from the lunar theory's polar values: arc seconds are reduced and turned into
// degrees, a negative longitude is raised by 360, the distance stays in km, and x, y, z are
// recomputed from these values.
TRow Moon(Extended jd, bool raw) {
    if (!raw) {
        TVector rect;
        TSpherical sph;
        MoonEclipticOfDate(jd, rect, sph);
        return FromVector(rect);
    }
    const TMoonPolar p = MoonPolarOfDate(jd);
    TRow r;
    r.LonDeg = ReduceArcSeconds(p.LonArcsec) / 3600;
    if (r.LonDeg < 0) r.LonDeg += 360;
    r.LatDeg = p.LatArcsec / 3600;
    r.Dist = p.DistKm;
    r.Rect = SphericalToRect({DegToRad(r.LonDeg), DegToRad(r.LatDeg), r.Dist});
    return r;
}

// Each planet with the satellites Solvista gives it, in Solvista's order; a satellite's result
// depends on the obliquity state its predecessors leave, so the whole system is updated together.
TPlanet& UpdatedPlanet(int32_t Body, Extended JD) {
    // One cached planet with its satellites per planet number, created on first use and reused
    // across dates.
    struct TSystem {
        std::unique_ptr<TPlanet> Planet;
        // NaN never compares equal, so the first request for a planet always triggers an update.
        Extended JD = std::numeric_limits<Extended>::quiet_NaN();
    };
    static TSystem systems[PlanetCount];
    TSystem& s = systems[Body];
    if (!s.Planet) {
        s.Planet = std::make_unique<TPlanet>(Body, 0);
        TPlanet* p = s.Planet.get();
        if (Body == 0) p->Satellites.Add(std::make_unique<TEarthMoon>(0, p));
        if (Body == 4)
            for (int32_t n = 140; n <= 143; ++n)
                p->Satellites.Add(std::make_unique<TJupiterMoon>(n, 0, p));
        if (Body == 5)
            for (int32_t n = 156; n <= 167; ++n)
                p->Satellites.Add(std::make_unique<TSaturnMoon>(n, 0, p));
        if (Body == 6)
            for (int32_t n = 170; n <= 174; ++n)
                p->Satellites.Add(std::make_unique<TUranusMoon>(n, 0, p));
    }
    // The system is updated only when the Julian Day changes. Several satellites of one planet at
    // the same date therefore share one update, made in the satellites' fixed order.
    if (!(s.JD == JD)) {
        s.Planet->Update(JD);
        s.JD = JD;
    }
    return *s.Planet;
}

// Maps a satellite number to its planet (4, 5 or 6), or to -1. Saturn numbers below
// SaturnFirstWithTheory get -1, which ParseBody turns into a 'no theory' error.
int32_t SatelliteParent(int32_t Number) {
    if (Number >= 140 && Number <= 143) return 4;
    if (Number >= SaturnFirstWithTheory && Number <= 167) return 5;
    if (Number >= 170 && Number <= 174) return 6;
    return -1;
}

// Raw rows call the satellite theories directly; here parent is 4, 5 or 6, because ParseBody
// builds satellite bodies only for those. Default rows read the satellite from the whole updated
// system.
TRow Satellite(int32_t number, Extended jd, bool raw) {
    const int32_t parent = SatelliteParent(number);
    if (raw) {
        const TVector v = parent == 4   ? JupiterSatelliteB1950(number, jd)
                          : parent == 5 ? SaturnSatelliteB1950(number, jd)
                                        : UranusSatelliteB1950(number, jd);
        return FromVector(v);
    }
    return FromVector(UpdatedPlanet(parent, jd).FindSatellite(number)->Position);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Resolution order: an integer is taken as a body number, then come sun, moon and the planet
// names. Satellite names are tried only while no number has been found, so 'titan' becomes the
// Saturn first number plus Titan's index in Saturn's name list.
TBody ParseBody(const std::string& arg) {
    static const char* const planetNames[9] = {"earth",  "mercury", "venus",   "mars", "jupiter",
                                               "saturn", "uranus",  "neptune", "pluto"};
    const std::string name = Lower(arg);
    int32_t number = -1;
    if (auto n = TryStrToInt(name)) {
        number = *n;
    } else if (name == "sun") {
        number = 9;
    } else if (name == "moon") {
        number = 13;
    } else {
        for (int32_t i = 0; i < 9; ++i)
            if (name == planetNames[i]) number = i;
    }
    // Satellite names, compared in any case.
    for (int32_t planet = 4; planet <= 6; ++planet) {
        const auto names = SatelliteNames(planet);
        const int32_t first = planet == 4   ? JupiterFirstSatellite
                              : planet == 5 ? SaturnFirstSatellite
                                            : UranusFirstSatellite;
        for (size_t k = 0; k < names.size(); ++k)
            if (number < 0 && name == Lower(std::string(names[k]))) number = first + static_cast<int32_t>(k);
    }
    // Planets get their row function and the orbit points of the cached planet; the label is the
    // listed lower-case name even when a number was given.
    if (number >= 0 && number <= 8)
        return {planetNames[number], [number](Extended jd, bool raw) { return Planet(number, jd, raw); },
                [number](Extended jd) { return &UpdatedPlanet(number, jd).OrbitPoints; }};
    // The Sun's row is all zeros, and its null orbit source makes --orbit skip it.
    if (number == 9) return {"sun", [](Extended, bool) { return TRow{}; }, nullptr};
    if (number == 13)
        return {"moon", Moon,
                [](Extended jd) { return &UpdatedPlanet(0, jd).FindSatellite(MoonBodyNumber)->OrbitPoints; }};
    const int32_t parent = SatelliteParent(number);
    if (parent > 0) {
        const int32_t first = parent == 4   ? JupiterFirstSatellite
                              : parent == 5 ? SaturnFirstSatellite
                                            : UranusFirstSatellite;
        // The label is the satellite's listed name in lower case, found by its offset from the
        // planet's first satellite number.
        return {Lower(std::string(SatelliteNames(parent)[static_cast<size_t>(number - first)])),
                [number](Extended jd, bool raw) { return Satellite(number, jd, raw); },
                [number, parent](Extended jd) {
                    return &UpdatedPlanet(parent, jd).FindSatellite(number)->OrbitPoints;
                }};
    }
    // A Saturn number without a theory gets its own message; any other unresolved argument is
    // reported as unknown.
    if (number >= SaturnFirstSatellite && number < SaturnFirstWithTheory)
        Fail("satellite " + std::to_string(number) + " ('" + arg + "') has no theory in Solvista");
    Fail("unknown body '" + arg + "' (try --help)");
}

// Splits on every comma, so each piece between commas must pass TryStrToFloat. Exactly eight
// values are needed, for example '2451545,10,80,73,2.77,0.214,0.08,150'.
TOrbitalElements ElementsOf(const std::string& arg) {
    std::vector<Extended> v;
    size_t start = 0;
    while (true) {
        const size_t comma = arg.find(',', start);
        const std::string item =
            arg.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto x = TryStrToFloat(item);
        if (!x) Fail("--elements: '" + item + "' is not a number");
        v.push_back(*x);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (v.size() != 8) Fail("--elements needs 8 numbers: Epoch,Incl,Node,Peri,A,N,Ecc,L");
    TOrbitalElements e;
    e.Epoch = v[0], e.Incl = v[1], e.Node = v[2], e.Peri = v[3], e.A = v[4], e.N = v[5], e.Ecc = v[6],
    e.L = v[7];
    // Only elliptic orbits pass: A and N must be positive, and Ecc must lie in [0, 1).
    if (e.N <= 0 || e.A <= 0 || e.Ecc < 0 || e.Ecc >= 1)
        Fail("--elements: an elliptic orbit needs A > 0, N > 0, 0 <= Ecc < 1");
    return e;
}

TBody ParseElements(const std::string& arg) {
    const TOrbitalElements e = ElementsOf(arg);
    // The orbit source shares one TAsteroid through shared_ptr, so copies of this TBody made while
    // reordering all update the same object. The returned pointer refers into it and is read
    // before the next update.
    auto body = std::make_shared<TAsteroid>("elements", e, 0);
    return {"elements",
            [e](Extended jd, bool raw) {
                const TVector p = ElementsToPosition(e, jd);
                // Default rows turn the position from the J2000 ecliptic of the elements to the
                // ecliptic of date; raw rows keep the elements' own frame.
                return FromVector(raw ? p : MatTransform(p, EclipticJ2000ToDate(jd)));
            },
            [body](Extended jd) {
                body->Update(jd);
                return &body->OrbitPoints;
            }};
}

// Checks both that the text is a number and that it lies between MinJulianDay and MaxJulianDay.
Extended ParseJD(const char* option, const std::string& text) {
    const auto jd = TryStrToFloat(text);
    if (!jd) Fail(std::string(option) + ": '" + text + "' is not a number");
    if (*jd < MinJulianDay || *jd > MaxJulianDay)
        Fail(std::string(option) + ": " + text + " lies outside the range 0 .. 4000000");
    return *jd;
}

// Each value is written with a leading comma and 17 significant digits.
void Print(Extended v) {
    std::printf(",%.17Lg", v);
}

// A --body argument as a monitor entry: the entry's own text, or a name or number that names the
// same body.
std::string MonitorEntryFor(const std::string& Arg) {
    // An exact entry text, in any case, wins first, so 'titan (s vi)' names that entry.
    for (const TMonitorFixedEntry& e : MonitorFixedEntries())
        if (Lower(std::string(e.Text)) == Lower(Arg)) return std::string(e.Text);
    // Otherwise the argument is parsed as a body, which fails for unknown names. Its label is then
    // matched to an entry that equals it or starts with the label and ' (': 'Titan' gives the
    // label 'titan', which matches 'Titan (S VI)'.
    const std::string label = ParseBody(Arg).Label;
    for (const TMonitorFixedEntry& e : MonitorFixedEntries()) {
        const std::string text = Lower(std::string(e.Text));
        if (text == label || text.rfind(label + " (", 0) == 0) return std::string(e.Text);
    }
    Fail("'" + Arg + "' has no entry in the monitor's list");
}

// Only the Sun or a planet is accepted. The parsed label is compared with each planet's
// lower-cased BodyNames entry, so 'moon' or 'io' fail here.
int32_t CenterBody(const std::string& Arg) {
    const std::string label = ParseBody(Arg).Label;
    if (label == "sun") return SunBodyNumber;
    for (int32_t body = 0; body < PlanetCount; ++body)
        if (Lower(std::string(BodyNames[body])) == label) return body;
    Fail("--center: '" + Arg + "' is neither the Sun nor a planet");
}

// One monitored body in option order: either a resolved entry text, or an empty entry with the
// elements of a minor body.
struct TMonitorBody {
    std::string Entry; // a fixed entry, or empty for a body given by elements
    TOrbitalElements Elements{};
};

// Element bodies are added to one scene as minor bodies before any date is set. Then, for each
// date, the scene is moved to that date, the monitor's entry list is rebuilt, and one block is
// printed per body.
int RunMonitor(const std::vector<Extended>& Times, const std::vector<TMonitorBody>& Bodies, int32_t Center) {
    TSolarSystem system;
    std::vector<std::string> names;
    for (const TMonitorBody& b : Bodies) {
        if (!b.Entry.empty()) continue;
        std::string name = "elements";
        // Names are made unique in order. The third element body tries 'elements' and 'elements
        // (1)', finds both taken, and ends as 'elements (2)'.
        for (int n = 1; std::find(names.begin(), names.end(), name) != names.end(); ++n)
            name = "elements (" + std::to_string(n) + ")";
        names.push_back(name);
        system.AsteroidsList().Add(
            std::make_unique<TAsteroid>(name, b.Elements, system.GetObjectColor(MinorBodyColorIndex)));
    }
    system.SetCenterObject(Center);
    for (const Extended jd : Times) {
        const TCalendarDate date = JulianDayToCalendar(jd, 0);
        system.SetDate(date);
        const std::vector<std::string> entries = MonitorEntries(system);
        // minor walks names in the same order in which the element bodies were added, so each
        // empty entry finds its own minor body.
        size_t minor = 0;
        for (const TMonitorBody& b : Bodies) {
            const std::string& wanted = b.Entry.empty() ? names[minor++] : b.Entry;
            const int entry = MonitorFindEntry(entries, wanted);
            const std::string& shown = entries[static_cast<size_t>(entry)];
            // When the scene cannot show objects, the entry found is the one shown instead. The
            // block is still printed under that name, with a note on stderr.
            if (!system.CanShowObjects() && b.Entry.empty())
                std::fprintf(
                    stderr,
                    "solvista-ephem: %s can be shown only from 1950 to 2050; the monitor shows the %s\n",
                    wanted.c_str(), shown.c_str());
            // The readout is asked for '.' as its decimal point.
            const TMonitorReadout r = MonitorReadout(system, MonitorEntryObject(system, entry, shown), '.');
            std::printf("# %s at JD %.17Lg (%s %s UT)\n", shown.c_str(), jd, FormatDateNumeric(date).c_str(),
                        FormatTime(date, tfHourMinuteSecond).c_str());
            for (const TMonitorRow& row : r.Rows)
                std::printf("%s\t%s\n", row.Label.c_str(), row.Value.c_str());
            std::printf("\n");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool raw = false, orbit = false, monitor = false;
    std::optional<std::string> center;
    std::vector<Extended> times;
    std::vector<TBody> bodies;
    std::vector<std::string> bodyArgs, elementArgs;
    // monitorBodies records every --body and --elements in the order given, in every mode: an
    // entry string marks a named body and an empty one an element body. Both modes later rebuild
    // their body list from it.
    std::vector<TMonitorBody> monitorBodies;
    std::optional<Extended> from, to, step;
    // Returns the next argument and moves i past it; an option at the end of the line fails with
    // status 2.
    auto value = [&](size_t& i) -> const std::string& {
        if (i + 1 >= args.size()) Fail(args[i] + " needs a value");
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return FinishOutput("solvista-ephem", 0);
        } else if (a == "--version") {
            return PrintVersion("solvista-ephem");
        } else if (a == "--raw") {
            raw = true;
        } else if (a == "--orbit") {
            orbit = true;
        } else if (a == "--monitor") {
            monitor = true;
        } else if (a == "--center") {
            center = value(i);
        } else if (a == "--jd") {
            times.push_back(ParseJD("--jd", value(i)));
        } else if (a == "--from") {
            from = ParseJD("--from", value(i));
        } else if (a == "--to") {
            to = ParseJD("--to", value(i));
        } else if (a == "--step") {
            const std::string& s = value(i);
            step = TryStrToFloat(s);
            if (!step || *step <= 0) Fail("--step: '" + s + "' is not a positive number of days");
        } else if (a == "--date") {
            TCalendarDate d{1, 1, 2000, 0, 0, 0, 0};
            try {
                ParseDateString(value(i), d);
                if (i + 1 < args.size() && args[i + 1] == "--time") {
                    ++i;
                    ParseTimeString(value(i), d);
                }
            } catch (const EDateError& e) {
                Fail(e.what());
            }
            times.push_back(CalendarToJulianDay(d));
        } else if (a == "--time") {
            Fail("--time belongs right after a --date");
        } else if (a == "--body") {
            // Kept as given: with --monitor a body may be a monitor entry such as "Titan (S VI)".
            bodyArgs.push_back(value(i));
            monitorBodies.push_back({bodyArgs.back(), {}});
        } else if (a == "--elements") {
            // Elements are parsed at once, so bad numbers fail while the options are read. The
            // text is kept as well, because --monitor parses it again into its TMonitorBody.
            bodies.push_back(ParseElements(value(i)));
            elementArgs.push_back(args[i]);
            monitorBodies.push_back({});
        } else {
            Fail("unknown option '" + a + "' (try --help)");
        }
    }
    // The range includes both ends. A small tolerance absorbs rounding: from 0 to 1 by 0.1, (1 -
    // 0) / 0.1 counts as 10 steps, giving 11 dates, even if the quotient comes out just under 10.
    if (from || to || step) {
        if (!from || !to || !step) Fail("--from, --to and --step go together");
        if (*to < *from) Fail("--to lies before --from");
        const long long count = static_cast<long long>(std::floor((*to - *from) / *step + 1e-9L)) + 1;
        // A cap of ten million dates is checked before the list is filled.
        if (count > 10000000) Fail("more than 10000000 dates; take a larger --step");
        for (long long k = 0; k < count; ++k)
            times.push_back(*from + k * *step);
    }
    // The checks of option combinations come after all options are read, so the order of options
    // on the line does not matter for them.
    if (times.empty()) Fail("no date given (--jd, --from/--to/--step or --date; try --help)");
    if (monitorBodies.empty()) Fail("no body given (--body or --elements; try --help)");
    if (raw && orbit) Fail("--raw and --orbit do not go together");
    if (monitor && (raw || orbit)) Fail("--monitor goes neither with --raw nor with --orbit");
    if (center && !monitor) Fail("--center belongs to --monitor");
    int32_t centerBody = SunBodyNumber;
    // In monitor mode each placeholder takes, in turn, the next element text or the next --body
    // text, since both lists kept the option order.
    if (monitor) {
        size_t nextBody = 0, nextElements = 0;
        for (TMonitorBody& b : monitorBodies) {
            if (b.Entry.empty()) {
                b.Elements = ElementsOf(elementArgs[nextElements++]);
            } else {
                b.Entry = MonitorEntryFor(bodyArgs[nextBody++]);
            }
        }
        if (center) centerBody = CenterBody(*center);
    } else {
        // Rows follow the order of the options: rebuild the list with the named bodies in place.
        std::vector<TBody> ordered;
        size_t nextBody = 0, nextElements = 0;
        for (const TMonitorBody& b : monitorBodies)
            ordered.push_back(b.Entry.empty() ? bodies[nextElements++] : ParseBody(bodyArgs[nextBody++]));
        bodies = std::move(ordered);
    }

    try {
        // BindPlan404 runs before any computation; a failure is reported like a usage error, with
        // status 2.
        BindPlan404();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    if (monitor) return FinishOutput("solvista-ephem", RunMonitor(times, monitorBodies, centerBody));
    // Orbit rows number their points from 1 to OrbitPointCount; a body without an orbit source,
    // such as the Sun, gives no rows.
    if (orbit) {
        std::printf("jd,body,k,x,y,z\n");
        for (const Extended jd : times)
            for (const TBody& b : bodies) {
                if (!b.Orbit) continue;
                // The points are read at once, before the next body or date can update the cached
                // planet system or shared minor body.
                const TOrbitPoints& points = *b.Orbit(jd);
                for (int k = 1; k <= OrbitPointCount; ++k) {
                    const TVector& p = points[static_cast<size_t>(k - 1)];
                    std::printf("%.17Lg,%s,%d", jd, b.Label.c_str(), k);
                    Print(p.X);
                    Print(p.Y);
                    Print(p.Z);
                    std::printf("\n");
                }
            }
        return FinishOutput("solvista-ephem", 0);
    }
    std::printf("jd,body,x,y,z,lon_deg,lat_deg,dist\n");
    // Dates form the outer loop and bodies the inner one, so the rows for one date stay together
    // in option order.
    for (const Extended jd : times) {
        for (const TBody& b : bodies) {
            const TRow r = b.Compute(jd, raw);
            std::printf("%.17Lg,%s", jd, b.Label.c_str());
            Print(r.Rect.X);
            Print(r.Rect.Y);
            Print(r.Rect.Z);
            Print(r.LonDeg);
            Print(r.LatDeg);
            Print(r.Dist);
            std::printf("\n");
        }
    }
    return FinishOutput("solvista-ephem", 0);
}
