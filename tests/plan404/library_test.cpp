// The library as its users see it: the record in memory, failures, the whole range of dates,
// and binding by name at run time as the ephemeris does.

#include "Plan404.h"
#include "plan404_core.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

double ReadDouble(const unsigned char* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string ExecutableDir() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string s(path, static_cast<size_t>(n));
    return s.substr(0, s.rfind('/'));
}

} // namespace

// A caller that knows only the byte layout: JD at 0, results at 8..55, Planet at 56, 60..63 untouched.
TEST(Plan404Record, ResultsLandAtTheirOffsetsAndTheRestIsLeftAlone) {
    alignas(8) unsigned char raw[64];
    std::memset(raw, 0xA5, sizeof raw);
    const double jd = 2451545.0;
    const int32_t planet = 5;
    std::memcpy(raw + 0, &jd, 8);
    std::memcpy(raw + 56, &planet, 4);
    ASSERT_EQ(Plan404(reinterpret_cast<TPlan404Data*>(raw)), Plan404Ok);

    TVector pos, vel;
    ASSERT_EQ(plan404::Plan404Position(5, jd, pos, vel), Plan404Ok);
    EXPECT_EQ(ReadDouble(raw + 0), jd);
    EXPECT_EQ(ReadDouble(raw + 8), static_cast<double>(vel.X));
    EXPECT_EQ(ReadDouble(raw + 16), static_cast<double>(vel.Y));
    EXPECT_EQ(ReadDouble(raw + 24), static_cast<double>(vel.Z));
    EXPECT_EQ(ReadDouble(raw + 32), static_cast<double>(pos.X));
    EXPECT_EQ(ReadDouble(raw + 40), static_cast<double>(pos.Y));
    EXPECT_EQ(ReadDouble(raw + 48), static_cast<double>(pos.Z));
    int32_t planetAfter;
    std::memcpy(&planetAfter, raw + 56, 4);
    EXPECT_EQ(planetAfter, 5);
    for (int i = 60; i < 64; ++i)
        EXPECT_EQ(raw[i], 0xA5) << "byte " << i;
    // Jupiter at J2000: about 5 au from the Sun.
    const double r = std::hypot(ReadDouble(raw + 32), ReadDouble(raw + 40), ReadDouble(raw + 48));
    EXPECT_NEAR(r, 4.965, 0.01);
}

TEST(Plan404Record, FailuresClearTheResultsAndSayWhy) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        int32_t Planet;
        double JD;
        int Status;
    } cases[] = {
        {0, 2451545.0, Plan404BadPlanet},  {10, 2451545.0, Plan404BadPlanet},
        {-3, 2451545.0, Plan404BadPlanet}, {INT_MIN, 2451545.0, Plan404BadPlanet},
        {3, nan, Plan404BadDate},          {9, inf, Plan404BadDate},
    };
    for (const auto& c : cases) {
        TPlan404Data d;
        d.JD = c.JD;
        d.VX = d.VY = d.VZ = d.X = d.Y = d.Z = 123.0;
        d.Planet = c.Planet;
        d.Spare = 77;
        EXPECT_EQ(Plan404(&d), c.Status) << c.Planet;
        EXPECT_EQ(d.X, 0.0);
        EXPECT_EQ(d.Y, 0.0);
        EXPECT_EQ(d.Z, 0.0);
        EXPECT_EQ(d.VX, 0.0);
        EXPECT_EQ(d.VZ, 0.0);
        EXPECT_EQ(d.Planet, c.Planet);
        EXPECT_EQ(d.Spare, 77);
    }
    EXPECT_EQ(Plan404(nullptr), Plan404NoData);
}

// From JD 0 to 4 000 000 every planet stays finite and near its own distance from the Sun, even
// where the series are far outside their stated precision.
TEST(Plan404Record, EveryPlanetIsSaneOverTheWholeRangeOfDates) {
    const double minR[10] = {0, 0.30, 0.71, 0.98, 1.37, 4.9, 8.9, 18.0, 29.5, 29.0};
    const double maxR[10] = {0, 0.47, 0.73, 1.02, 1.67, 5.5, 10.2, 20.2, 30.6, 50.0};
    for (double jd : {0.0, 990924.5, 1721423.5, 2451545.0, 3912515.5, 4000000.0}) {
        for (int planet = 1; planet <= 9; ++planet) {
            TPlan404Data d{};
            d.JD = jd;
            d.Planet = planet;
            ASSERT_EQ(Plan404(&d), Plan404Ok);
            const double r = std::hypot(d.X, d.Y, d.Z);
            EXPECT_TRUE(std::isfinite(r));
            EXPECT_GT(r, minR[planet]) << "planet " << planet << " JD " << jd;
            EXPECT_LT(r, maxR[planet]) << "planet " << planet << " JD " << jd;
        }
    }
}

// The ephemeris binds the library by file name from the program's folder and the symbol by name.
TEST(Plan404Library, BindsByNameFromTheExecutableFolder) {
    const std::string path = ExecutableDir() + "/libplan404.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using TPlan404Fn = int (*)(TPlan404Data*);
    auto fn = reinterpret_cast<TPlan404Fn>(dlsym(lib, "Plan404"));
    ASSERT_NE(fn, nullptr);
    TPlan404Data viaDl{}, direct{};
    viaDl.JD = direct.JD = 2460000.5;
    viaDl.Planet = direct.Planet = 4;
    EXPECT_EQ(fn(&viaDl), Plan404Ok);
    EXPECT_EQ(Plan404(&direct), Plan404Ok);
    EXPECT_EQ(viaDl.X, direct.X);
    EXPECT_EQ(viaDl.Y, direct.Y);
    EXPECT_EQ(viaDl.Z, direct.Z);
    // Internals stay hidden: the core's C++ entry points are not visible.
    EXPECT_EQ(dlsym(lib, "_ZN7plan40416Plan404PositionEieR7TVectorS1_"), nullptr);
    dlclose(lib);
}
