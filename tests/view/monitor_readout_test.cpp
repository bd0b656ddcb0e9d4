// The monitor's numbers without a window: number and period texts, the body list and its
// fall-backs, the layouts and labels, the framing of "Show", and readouts checked against ERFA and
// against the satellite and lunar theories' own values.
#include "MonitorReadout.h"
#include "NumberFormat.h"
#include "moon404.h"
#include "satellites.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended KmPerAu = 149597870.0L;

TCalendarDate At(int D, int M, int Y, int H = 0) {
    return {D, M, Y, H, 0, 0, 0};
}

Extended Number(const std::string& Text) {
    const auto v = TryStrToFloat(Text);
    EXPECT_TRUE(v.has_value()) << "'" << Text << "'";
    return v.value_or(NaN);
}

const TMonitorRow& Row(const TMonitorReadout& R, size_t Index) {
    return R.Rows.at(Index);
}

TAstronomialObject& Entry(const TSolarSystem& S, std::string_view Name) {
    const auto entries = MonitorEntries(S);
    const int i = MonitorFindEntry(entries, Name);
    return MonitorEntryObject(S, i, entries[static_cast<size_t>(i)]);
}

TOrbitalElements Circular(Extended A) {
    TOrbitalElements e;
    e.Epoch = 2451545, e.A = A, e.N = 0.9856076686L / std::pow(A, 1.5L);
    return e;
}

TEST(MonitorFormats, FixedAndExponentTexts) {
    struct TCase {
        Extended Value;
        int Precision, Digits;
        const char* Text;
    };
    const TCase fixed[] = {
        {1, 12, 6, "1.000000"},
        {-0.5, 12, 6, "-0.500000"},
        {0, 12, 6, "0.000000"},
        {-4e-7L, 12, 6, "0.000000"},     // no "-0.000000" for a value that rounds to zero
        {0.0000005L, 12, 6, "0.000001"}, // halves away from zero
        {7479.89L, 6, 0, "7480"},
        {2.5, 10, 0, "3"},
        {-2.5, 10, 0, "-3"},
        {123456.789L, 6, 2, "123457.00"}, // no more than six significant digits
        {999999.6L, 6, 0, "1E6"},         // rounding carries into a seventh digit: scientific
        {12345678.9L, 6, 0, "1.23457E7"},
        {0.99999996L, 10, 6, "1.000000"},
        {13.05, 10, 2, "13.05"},
        {0.0549, 10, 3, "0.055"},
    };
    for (const TCase& c : fixed)
        EXPECT_EQ(FormatFixed(c.Value, c.Precision, c.Digits), c.Text) << static_cast<double>(c.Value);
    EXPECT_EQ(FormatFixed(1.5, 10, 2, ','), "1,50");
    EXPECT_EQ(FormatFixed(NaN, 12, 6), "");
    EXPECT_EQ(FormatFixed(INFINITY, 12, 6), "");

    EXPECT_EQ(FormatExponent(5.9742e24L, 4, 2), "5.974E+24");
    EXPECT_EQ(FormatExponent(7.35e22L, 4, 2), "7.350E+22");
    EXPECT_EQ(FormatExponent(1.99995e-5L, 4, 2), "2.000E-05");
    EXPECT_EQ(FormatExponent(-3.3e123L, 4, 2), "-3.300E+123");
    EXPECT_EQ(FormatExponent(0, 4, 2), "0.000E+00");
    EXPECT_EQ(FormatExponent(1.5e10L, 4, 2, ','), "1,500E+10");
    EXPECT_EQ(FormatExponent(NaN, 4, 2), "");
}

TEST(MonitorFormats, PeriodTexts) {
    EXPECT_EQ(MonitorPeriodText(4332.59L), "11 y 314 d 20 h"); // 4332.59 - 11 x 365.25 = 314.84 days
    EXPECT_EQ(MonitorPeriodText(87.969L), "87 d 23 h");
    EXPECT_EQ(MonitorPeriodText(27.3L), "27 d 7 h");
    EXPECT_EQ(MonitorPeriodText(365.25L), "1 y 0 d 0 h");
    EXPECT_EQ(MonitorPeriodText(365.2499999L), "365 d 6 h");      // the rounded seconds carry into the hours
    EXPECT_EQ(MonitorPeriodText(1e12L), "2737850787 y 48 d 6 h"); // beyond 32-bit years
    for (Extended bad : {Extended(0), Extended(-10), NaN, Extended(INFINITY)})
        EXPECT_EQ(MonitorPeriodText(bad), "");
}

class Monitor : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        System = new TSolarSystem();
        System->SetDate(At(1, 1, 2000, 12));
    }
    static void TearDownTestSuite() {
        delete System;
        System = nullptr;
    }
    void TearDown() override {
        System->AsteroidsList().Clear();
        System->SetCenterObject(SunBodyNumber);
        System->SetDate(At(1, 1, 2000, 12));
    }
    static TSolarSystem* System;
};
TSolarSystem* Monitor::System = nullptr;

TEST_F(Monitor, ListHasTheFixedEntriesThenMinorBodiesOnlyWhileTheyCanBeShown) {
    TSolarSystem& s = *System;
    s.AsteroidsList().Add(std::make_unique<TAsteroid>("Ceres", Circular(2.77L), 0));
    s.AsteroidsList().Add(std::make_unique<TAsteroid>("Vesta", Circular(2.36L), 0));
    auto entries = MonitorEntries(s);
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries[0], "Mercury");
    EXPECT_EQ(entries[3], "Moon");
    EXPECT_EQ(entries[19], "Phoebe (S IX)");
    EXPECT_EQ(entries[27], "Pluto");
    EXPECT_EQ(entries[29], "Vesta");
    // Every fixed entry reaches the body it names.
    for (int i = 0; i < MonitorFixedEntryCount; ++i) {
        const TMonitorFixedEntry& e = MonitorFixedEntries()[static_cast<size_t>(i)];
        EXPECT_EQ(MonitorEntryObject(s, i, entries[static_cast<size_t>(i)]).BodyNumber, e.Body) << e.Text;
        EXPECT_EQ(e.Indented, e.Body >= MoonBodyNumber) << e.Text;
    }
    EXPECT_EQ(MonitorFindEntry(entries, "tItAn (s vi)"), 16);
    EXPECT_EQ(MonitorFindEntry(entries, "vesta"), 29);
    EXPECT_EQ(MonitorFindEntry(entries, "Vulcan"), MonitorEarthEntry);
    EXPECT_EQ(Entry(s, "Vesta").Name, "Vesta");

    // A minor-body entry whose position is gone, or now holds another body, shows the Earth.
    s.AsteroidsList().RemoveByName("Ceres");
    EXPECT_EQ(MonitorEntryObject(s, 29, "Vesta").BodyNumber, 0);
    EXPECT_EQ(MonitorEntryObject(s, 28, "Ceres").BodyNumber, 0);
    EXPECT_EQ(MonitorEntryObject(s, 28, "Vesta").Name, "Vesta");

    // Outside 1950..2050 the minor bodies leave the list, so their names select the Earth.
    s.SetDate(At(1, 1, 2051));
    entries = MonitorEntries(s);
    EXPECT_EQ(entries.size(), 28u);
    EXPECT_EQ(Entry(s, "Vesta").BodyNumber, 0);
}

TEST_F(Monitor, LayoutsFollowTheBodyWithTheirRowsAndHeights) {
    struct TCase {
        const char* Name;
        TMonitorLayout Layout;
        int Rows, Height;
    };
    System->AsteroidsList().Add(std::make_unique<TAsteroid>("Ceres", Circular(2.77L), 0));
    // A satellite switched off in the view is still computed, and the monitor still shows it.
    TAstronomialObject& titan = Entry(*System, "Titan (S VI)");
    titan.Visible = false;
    System->Recompute();
    for (const TCase& c :
         {TCase{"Saturn", TMonitorLayout::Planet, 20, 393},
          TCase{"Titan (S VI)", TMonitorLayout::Satellite, 10, 223},
          TCase{"Moon", TMonitorLayout::Moon, 14, 291}, TCase{"Ceres", TMonitorLayout::MinorBody, 16, 325}}) {
        const TMonitorReadout r = MonitorReadout(*System, Entry(*System, c.Name));
        EXPECT_EQ(r.Layout, c.Layout) << c.Name;
        EXPECT_EQ(static_cast<int>(r.Rows.size()), c.Rows) << c.Name;
        EXPECT_EQ(MonitorRowCount(c.Layout), c.Rows);
        EXPECT_EQ(MonitorWindowHeight(c.Layout), c.Height);
        for (const TMonitorRow& row : r.Rows)
            EXPECT_FALSE(row.Value.empty()) << c.Name << ": " << row.Label;
    }
    titan.Visible = true;
    // Phoebe's retrograde orbit is given to the ecliptic: two labels change, and back again.
    const TMonitorReadout phoebe = MonitorReadout(*System, Entry(*System, "Phoebe (S IX)"));
    EXPECT_EQ(Row(phoebe, 5).Label, "mean orbital period (retrograde)");
    EXPECT_EQ(Row(phoebe, 7).Label, "mean orbital inclination to ecliptic");
    const TMonitorReadout iapetus = MonitorReadout(*System, Entry(*System, "Iapetus (S VIII)"));
    EXPECT_EQ(Row(iapetus, 5).Label, "mean orbital period");
    EXPECT_EQ(Row(iapetus, 7).Label, "mean orbital inclination to planetary equ.");
}

TEST_F(Monitor, PlanetReadout) {
    const TMonitorReadout earth = MonitorReadout(*System, Entry(*System, "earth"));
    EXPECT_EQ(Row(earth, 9).Value, "1 y 0 d 0 h");
    EXPECT_EQ(Row(earth, 14).Value, "n.c."); // the Sun at the centre
    EXPECT_EQ(Row(earth, 17).Value, "5.974E+24");
    EXPECT_EQ(Row(earth, 18).Value, "12756");
    EXPECT_EQ(Row(earth, 10).Value, "0.0167");
    // Near perihelion: 1374 / 0.98333^2.
    EXPECT_NEAR(Number(Row(earth, 19).Value), 1421.0, 0.5);
    EXPECT_NEAR(Number(Row(earth, 7).Value), 30.29, 0.02);
    // The Earth's pole lies 23.4 degrees from the ecliptic pole, at ecliptic longitude 90 degrees.
    EXPECT_EQ(Row(earth, 15).Value, "90\u00B0 00' ");
    EXPECT_EQ(Row(earth, 16).Value, "66\u00B0 34' ");

    const TMonitorReadout mercury = MonitorReadout(*System, Entry(*System, "Mercury"));
    EXPECT_EQ(Row(mercury, 9).Value, "87 d 23 h");
    const TMonitorReadout jupiter = MonitorReadout(*System, Entry(*System, "Jupiter"));
    EXPECT_EQ(Row(jupiter, 9).Value.substr(0, 7), "11 y 31") << Row(jupiter, 9).Value;
    EXPECT_EQ(Row(jupiter, 8).Value, "5.2026");

    // With the Earth at the centre the elongation is defined and rows 0 to 2 become geocentric.
    System->SetCenterObject(0);
    const TMonitorReadout mars = MonitorReadout(*System, Entry(*System, "Mars"));
    const TVector p = System->Planet(3).Position, e = System->Planet(0).Position;
    EXPECT_NEAR(Number(Row(mars, 0).Value), static_cast<double>(p.X - e.X), 6e-7);
    EXPECT_NEAR(Number(Row(mars, 1).Value), static_cast<double>(p.Y - e.Y), 6e-7);
    EXPECT_NE(Row(mars, 14).Value, "n.c.");
    EXPECT_EQ(Row(MonitorReadout(*System, Entry(*System, "Earth")), 14).Value, "n.c."); // the centre itself
}

// x, y and z are the position whose longitude and latitude the same readout shows: Mars at
// JD 2451545 lies at 359 degrees 26 minutes, so y is negative.
TEST_F(Monitor, PositionAgreesWithTheLongitudeBesideIt) {
    auto* vesta = System->AsteroidsList().Add(std::make_unique<TAsteroid>("Vesta", Circular(2.36L), 0));
    System->SetDate(At(1, 1, 2000, 12));
    const TMonitorReadout mars = MonitorReadout(*System, Entry(*System, "Mars"));
    EXPECT_EQ(Row(mars, 1).Value, "-0.013416");
    EXPECT_EQ(Row(mars, 3).Value.substr(0, 9), "359\u00B0 26'");
    auto degrees = [](const std::string& Text) { // "D° MM' SS''" or "D° MM' "
        const size_t deg = Text.find("\u00B0");
        Extended v = std::stold(Text.substr(0, deg));
        const Extended sign = Text[0] == '-' ? -1 : 1;
        v += sign * std::stold(Text.substr(deg + 3, 2)) / 60;
        if (Text.size() > deg + 8) v += sign * std::stold(Text.substr(deg + 7, 2)) / 3600;
        return v;
    };
    for (const TCalendarDate& d : {At(1, 1, 2000, 12), At(4, 7, 2010), At(20, 9, 2031, 6)}) {
        System->SetDate(d);
        struct TCase {
            const TAstronomialObject& Body;
            Extended ToleranceDeg;
        };
        for (const TCase& c :
             {TCase{Entry(*System, "Mars"), 1.0L / 3600}, TCase{Entry(*System, "Earth"), 1.0L / 3600},
              TCase{Entry(*System, "Moon"), 1.0L / 3600}, TCase{*vesta, 1.0L / 60}}) {
            SCOPED_TRACE(c.Body.Name);
            const TMonitorReadout r = MonitorReadout(*System, c.Body);
            const Extended x = Number(Row(r, 0).Value), y = Number(Row(r, 1).Value),
                           z = Number(Row(r, 2).Value);
            const Extended lon = std::fmod(std::atan2(y, x) * RadFactor + 360, 360);
            EXPECT_NEAR(double(std::remainder(lon - degrees(Row(r, 3).Value), 360)), 0,
                        double(c.ToleranceDeg + 1e-3));
            EXPECT_NEAR(double(std::atan2(z, std::hypot(x, y)) * RadFactor), double(degrees(Row(r, 4).Value)),
                        double(c.ToleranceDeg + 1e-3));
        }
    }
    System->AsteroidsList().Clear();
}

TEST_F(Monitor, MinorBodyRowsSignsAndNearDistances) {
    auto& list = System->AsteroidsList();
    auto* far = list.Add(std::make_unique<TAsteroid>("Far", Circular(1.118L), 0));
    auto* near = list.Add(std::make_unique<TAsteroid>("Near", Circular(0.05L), 0));
    // Positions as a recomputation would leave them.
    far->Position = TVector{1, 0.5, 0};
    near->Position = TVector{0.05L, 0, 0};

    const TMonitorReadout r = MonitorReadout(*System, *far);
    EXPECT_EQ(Row(r, 0).Value, "1.000000");
    EXPECT_EQ(Row(r, 1).Value, "0.500000");
    EXPECT_EQ(Row(r, 2).Value, "0.000000");
    EXPECT_EQ(Row(r, 5).Label, "heliocentric distance [AU]");
    EXPECT_EQ(Row(r, 5).Value, "1.118034");
    EXPECT_EQ(Row(r, 3).Value, "26\u00B0 34' ");

    const TMonitorReadout n = MonitorReadout(*System, *near);
    EXPECT_EQ(Row(n, 5).Label, "heliocentric distance [1000 km]");
    EXPECT_EQ(Row(n, 5).Value, "7480");
    EXPECT_EQ(Row(n, 6).Label, "distance from centered object [1000 km]");
    EXPECT_EQ(Row(n, 6).Value, "7480");
    EXPECT_EQ(Row(n, 15).Value, "549600.00"); // 1374 / 0.05^2

    // Seen from the Earth the body is far again: only row 6 switches back.
    System->SetCenterObject(0);
    const TMonitorReadout g = MonitorReadout(*System, *near);
    EXPECT_EQ(Row(g, 5).Label, "heliocentric distance [1000 km]");
    EXPECT_EQ(Row(g, 6).Label, "distance from centered object [AU]");
}

TEST_F(Monitor, OrbitThatIsNotAnEllipseGivesEmptyValuesNotAFailure) {
    TOrbitalElements e = Circular(3);
    e.Ecc = 1.2;
    auto* body = System->AsteroidsList().Add(std::make_unique<TAsteroid>("Hyperbolic", e, 0));
    System->Recompute();
    TMonitorReadout r;
    ASSERT_NO_THROW(r = MonitorReadout(*System, *body));
    ASSERT_EQ(r.Layout, TMonitorLayout::MinorBody);
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 15u})
        EXPECT_EQ(Row(r, i).Value, "") << Row(r, i).Label;
    EXPECT_EQ(Row(r, 10).Value, "1.2000");
    EXPECT_EQ(Row(r, 14).Value, "n.c.");
    // Nor can "Show" frame it; it still centres the Sun.
    const TMonitorFrame f = MonitorShowFrame(*body);
    EXPECT_EQ(f.CenterObject, SunBodyNumber);
    EXPECT_TRUE(std::isnan(f.Dim));
}

TEST_F(Monitor, SatelliteAndMoonReadouts) {
    TEarthMoon& moon = static_cast<TEarthMoon&>(Entry(*System, "Moon"));
    const TVector kept = moon.Position;
    moon.Position = TVector{384400 / KmPerAu, 0, 0};
    const TMonitorReadout m = MonitorReadout(*System, moon);
    moon.Position = kept;
    EXPECT_EQ(Row(m, 5).Value, "384400");
    EXPECT_EQ(Row(m, 0).Value, "384400");
    EXPECT_EQ(Row(m, 1).Value, "0"); // -0 km reads without a sign
    EXPECT_EQ(Row(m, 7).Value, "27 d 7 h");
    EXPECT_EQ(Row(m, 12).Value, "7.350E+22");
    EXPECT_EQ(Row(m, 13).Value, "3476");

    const TMonitorReadout titan = MonitorReadout(*System, Entry(*System, "Titan (S VI)"));
    EXPECT_EQ(Row(titan, 5).Value, "15 d 22 h");
    EXPECT_EQ(Row(titan, 4).Value, "1221830");
}

// The satellites' distances from their planets are those of the theories themselves (a rotation
// of frame changes no length), and the Moon's that of the lunar theory.
TEST_F(Monitor, SatelliteDistancesAreTheTheoriesOwn) {
    for (const TCalendarDate& d : {At(1, 1, 2000, 12), At(17, 8, 1987, 3), At(2, 2, 2031, 21)}) {
        System->SetDate(d);
        const Extended jd = System->JulianDay();
        struct TCase {
            const char* Entry;
            TVector Theory;
        };
        for (const TCase& c : {TCase{"Io (J I)", JupiterSatelliteB1950(140, jd)},
                               TCase{"Titan (S VI)", SaturnSatelliteB1950(164, jd)},
                               TCase{"Mimas (S I)", SaturnSatelliteB1950(156, jd)},
                               TCase{"Oberon (U IV)", UranusSatelliteB1950(174, jd)}}) {
            const TMonitorReadout r = MonitorReadout(*System, Entry(*System, c.Entry));
            EXPECT_NEAR(Number(Row(r, 3).Value), static_cast<double>(VecLength(c.Theory) * KmPerAu), 1.0)
                << c.Entry;
        }
        const TMonitorReadout m = MonitorReadout(*System, Entry(*System, "Moon"));
        EXPECT_NEAR(Number(Row(m, 5).Value), static_cast<double>(MoonPolarOfDate(jd).DistKm), 1.0);
    }
}

// ERFA as the independent source: the Earth's heliocentric distance from its EPV00 series (a few
// km), Mars and Jupiter from Plan94 (within its accuracy: 2e-5 and 1.5e-4 of the distance), with
// the same Julian Day given to both, as the program uses one time scale throughout.
TEST_F(Monitor, DistancesAgreeWithErfa) {
    for (const TCalendarDate& d : {At(1, 1, 2000, 12), At(4, 7, 2010), At(20, 3, 2025, 6)}) {
        System->SetDate(d);
        const double jd = static_cast<double>(System->JulianDay());
        double earthH[2][3], earthB[2][3], mars[2][3], jupiter[2][3];
        ASSERT_EQ(eraEpv00(jd, 0, earthH, earthB), 0);
        ASSERT_EQ(eraPlan94(jd, 0, 4, mars), 0);
        ASSERT_EQ(eraPlan94(jd, 0, 5, jupiter), 0);
        double g[3];
        eraPmp(mars[0], earthH[0], g);

        System->SetCenterObject(SunBodyNumber);
        const TMonitorReadout earth = MonitorReadout(*System, Entry(*System, "Earth"));
        EXPECT_NEAR(Number(Row(earth, 5).Value), eraPm(earthH[0]), 2e-6);
        // The speed on the mean orbit of the date: within the Moon's pull on the Earth of the true
        // heliocentric speed (AU per day to km/s).
        EXPECT_NEAR(Number(Row(earth, 7).Value), eraPm(earthH[1]) * 1731.4568, 0.05);
        EXPECT_NEAR(Number(Row(MonitorReadout(*System, Entry(*System, "Mars")), 5).Value), eraPm(mars[0]),
                    2e-5 * eraPm(mars[0]));
        EXPECT_NEAR(Number(Row(MonitorReadout(*System, Entry(*System, "Jupiter")), 5).Value),
                    eraPm(jupiter[0]), 1.5e-4 * eraPm(jupiter[0]));
        System->SetCenterObject(0);
        const TMonitorReadout m = MonitorReadout(*System, Entry(*System, "Mars"));
        EXPECT_NEAR(Number(Row(m, 6).Value), eraPm(g), 3e-5 * eraPm(g));
        // Elongation seen from the Earth, as the angle at the Earth between the Sun and Mars.
        double sun[3] = {-earthH[0][0], -earthH[0][1], -earthH[0][2]};
        const double elong = eraSepp(sun, g) * 180 / 3.14159265358979323846;
        const std::string text = Row(m, 14).Value; // degrees and minutes
        const double shown = std::stod(text.substr(0, text.find("\u00B0"))) +
                             std::stod(text.substr(text.find(' ') + 1, 2)) / 60;
        EXPECT_NEAR(shown, elong, 0.02) << text;
    }
}

TEST_F(Monitor, ShowFramesTheBody) {
    const TMonitorFrame saturn = MonitorShowFrame(Entry(*System, "Saturn"));
    EXPECT_EQ(saturn.CenterObject, SunBodyNumber);
    EXPECT_EQ(saturn.CenterItem, 0);
    EXPECT_EQ(saturn.Dim, 1.2L * System->Planet(5).SemiAxis);
    EXPECT_NEAR(static_cast<double>(saturn.Dim), 11.5, 0.05);
    EXPECT_EQ(saturn.TrackPosition, 123); // trunc(15 ln(11.44 / 0.003))

    const TMonitorFrame titan = MonitorShowFrame(Entry(*System, "Titan (S VI)"));
    EXPECT_EQ(titan.CenterObject, 5);
    EXPECT_EQ(titan.CenterItem, 6);
    EXPECT_NEAR(static_cast<double>(titan.Dim), 1.2 * 1221830 / 149597870.0, 1e-9);

    const TMonitorFrame moon = MonitorShowFrame(Entry(*System, "Moon"));
    EXPECT_EQ(moon.CenterObject, 0);
    EXPECT_EQ(moon.CenterItem, 3);

    auto* far = System->AsteroidsList().Add(std::make_unique<TAsteroid>("Far", Circular(90), 0));
    System->Recompute();
    const TMonitorFrame f = MonitorShowFrame(*far);
    EXPECT_NEAR(static_cast<double>(f.Dim), 126, 1e-6);
    EXPECT_EQ(f.TrackPosition, 150);
}

} // namespace
