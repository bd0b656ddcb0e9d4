// Scene files: the 1.6 round trip, hand-made 1.5 and 1.0 files, version detection, failures of
// reading and saving. Fixture files are assembled byte by byte here, not with the writer under
// test. With SOLVISTA_SCENE_SEEDS set to a directory, the tests also leave their files there as
// seeds for the fuzzer (fuzz/corpus/scene).
#include "SceneFile.h"
#include "SolarSystem.h"
#include "TempDirTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks the scene-file reader and writer against files assembled value by value, never made by
// the writer itself. TFixture appends one tagged value at a time. File16, File15 and File10 lay
// those values out in each version's order, and tests patch, cut or extend the resulting byte
// vectors. Tests go through LoadScene and SaveScene on paths in the fixture's temporary directory,
// or hand bytes straight to ReadScene with a TSolarSystemScene wrapped around a TSolarSystem. The
// assertion here guards Real, which copies ten bytes of the machine's long double.
static_assert(std::numeric_limits<long double>::digits == 64, "fixtures copy the machine's 80-bit reals");

// One typed value at a time, encoded by hand.
struct TFixture {
    // The encoded bytes in file order; tests copy, patch single bytes of, or slice this vector
    // directly.
    std::vector<uint8_t> B;

    // Appends one raw byte; used for type tags and also for lone payload bytes, so malformed
    // values can be built as easily as good ones.
    TFixture& Tag(uint8_t T) {
        B.push_back(T);
        return *this;
    }
    // Writes the low byte first: 0x102030 becomes 30 20 10 00, the order the round-trip test
    // expects after the grid colour's tag.
    TFixture& Raw32(uint32_t V) {
        for (int i = 0; i < 4; ++i)
            B.push_back(uint8_t(V >> (8 * i)));
        return *this;
    }
    TFixture& Int(int32_t V) { return Tag(4).Raw32(uint32_t(V)); } // always the widest tag
    // Tag 2 followed by the value as a single byte, a narrower integer form than Int.
    TFixture& Int8(int8_t V) { return Tag(2).Tag(uint8_t(V)); }
    // Only the first ten bytes of the long double follow tag 5; the assertion at the top ensures
    // the 64-bit-mantissa format whose value lies in those bytes, so the rest of sizeof(long
    // double) is never written.
    TFixture& Real(long double V) {
        uint8_t raw[sizeof(long double)];
        std::memcpy(raw, &V, sizeof V);
        Tag(5);
        B.insert(B.end(), raw, raw + 10);
        return *this;
    }
    // Tag 9 for true and 8 for false, with no payload byte after it.
    TFixture& Bool(bool V) { return Tag(V ? 9 : 8); }
    // Tag 6, then the length in a single byte, then the bytes as given; the length is cast to
    // uint8_t, so fixture strings must stay under 256 bytes for count and contents to agree.
    TFixture& Str(const std::string& S) {
        Tag(6).Tag(uint8_t(S.size()));
        B.insert(B.end(), S.begin(), S.end());
        return *this;
    }
    // Tag 20 with a four-byte little-endian length; the bytes are written as they are, so the
    // caller passes text already in UTF-8.
    TFixture& Utf8(const std::string& S) {
        Tag(20).Raw32(uint32_t(S.size()));
        B.insert(B.end(), S.begin(), S.end());
        return *this;
    }
    // Eight reals in this fixed order; every minor-body record in the three layouts writes its
    // elements this way.
    TFixture& Elements(const TOrbitalElements& E) {
        for (long double v : {E.Epoch, E.Incl, E.Node, E.Peri, E.A, E.N, E.Ecc, E.L})
            Real(v);
        return *this;
    }
};

// Element sets for the minor-body records; File15 also reuses Vesta's under other names and
// numbers.
const TOrbitalElements Ceres{2451600.5L, 10.58L, 80.49L, 153.9L, 2.7663L, 0.2141L, 0.0789L, 160.1L};
const TOrbitalElements Vesta{2451600.5L, 7.13L, 103.9L, 253.4L, 2.3615L, 0.2716L, 0.0895L, 205.3L};
// Satellites per body in File16 for bodies 1 to 8; body 0 takes TBlock16::EarthSatellites instead.
// The contrast load succeeds with these counts, while two for body 0 makes the file malformed.
const int SatelliteCounts[9] = {1, 0, 0, 0, 4, 12, 5, 0, 0};

// The end of a 1.5 or 1.6 file after the component block.
void AppendWindowFields16(TFixture& F, bool WithLines = true) {
    // Both newer layouts end with these fields; the tests read them back as RealTime true,
    // TimeStep 2.5, MonitorEntry "Mars" and TableName "asteroids.db".
    F.Bool(true).Bool(true).Real(2.5L).Int(1); // show all, real time, step, unit
    F.Bool(true).Str("Mars");                  // monitor
    F.Int(0xF0F0F0).Bool(true);                // description colour, visible
    F.Str("MPC").Str("asteroids.db");          // table
    // Without lines the file stops after the table, so the damaged-file cases can append their own
    // line count and strings; with them, a count of 2 and two strings become DescriptionLines.
    if (WithLines) F.Int(2).Str("{\\rtf1\\ansi Mars").Str("}");
}

// A version 1.6 file with the given view values and satellite counts.
struct TBlock16 {
    // The defaults are the values the contrast load expects back: Dim 3, centre 4, RotX 10, and
    // plane 1, which loads as TPlane::XZ. Each case changes one field.
    long double JD = 2451545.0L;
    long double Dim = 3;
    int32_t Center = 4;
    long double RotX = 10;
    int32_t Plane = 1;
    int32_t EarthSatellites = 1;
    // A loaded minor body keeps this number; the cases also try 8, which loads, and 9, whose
    // record is dropped.
    int32_t MinorBodyNumber = 11;
};

// Lays out a 1.6 file: signature, Julian Day, five colours, ten switches, the view block, then
// each body's visibility, colour, three reals and satellite list, then direction lines, minor
// bodies, two colours and the window fields.
TFixture File16(const TBlock16& P, bool WithLines = true) {
    TFixture f;
    f.Str("sv v1.6").Real(P.JD);
    f.Int(0x111111).Int(0x222222).Int(0x333333).Int(0x444444).Int(0x555555);
    for (bool b : {false, true, false, true, false, true, false, true, false, true})
        f.Bool(b);
    // The leading Int(1) and the reals 20 and 30 are fixed; Dim, centre, RotX and plane come from
    // the block, so one of them at a time can be made out of range.
    f.Int(1).Real(P.Dim).Int(P.Center).Real(P.RotX).Real(20).Real(30).Int(P.Plane);
    for (int body = 0; body < 9; ++body) {
        // Body 2 is written hidden and each body gets its own colour, so a load shows which record
        // went where.
        f.Bool(body != 2).Int(0x010000 + body).Real(1).Real(2).Real(3);
        const int n = body == 0 ? P.EarthSatellites : SatelliteCounts[body];
        // The count comes before the satellites and is checked against the scene's list; inside
        // each list the second satellite is written hidden, so Planet(5)'s Items(1) loads
        // invisible.
        f.Int(n);
        for (int i = 0; i < n; ++i)
            f.Bool(i != 1).Int(0x0000FF).Real(0).Real(0).Real(0);
    }
    f.Int(1).Int(3).Int(9).Int(0x00FF00).Bool(false); // one direction line
    f.Int(1)
        .Str("Ceres")
        .Int(0x0A0A0A)
        .Bool(false)
        .Int(P.MinorBodyNumber)
        .Elements(Ceres)
        .Real(0)
        .Real(0)
        .Real(0);
    // Two colours after the records; the second is the common satellite colour that the contrast
    // load finds on Planet(5)'s first satellite instead of the 0x0000FF written for it.
    f.Int(0x00ABCD).Int(0x00DCBA);
    AppendWindowFields16(f, WithLines);
    return f;
}

// Lays out a 1.5 file: eight switches instead of ten, visibilities and colours as two runs of
// nine, no satellites or direction lines, three minor-body records and a single colour before the
// window fields.
TFixture File15() {
    TFixture f;
    f.Str("sv v1.5").Real(2451545.25L);
    f.Int(0x111111).Int(0x222222).Int(0x333333).Int(0x444444).Int(0x555555);
    for (bool b : {false, false, false, true, true, true, true, true})
        f.Bool(b);
    f.Int(1).Real(150).Int(10).Real(10).Real(20).Real(30).Int(1); // Dim 150 and centre 10 are refused
    for (int body = 0; body < 9; ++body)
        f.Bool(body != 3);
    for (int body = 0; body < 9; ++body)
        f.Int(0x010000 + body);
    // Three records: the loader keeps Ceres, turns the body-5 record into a planet object and
    // drops the one numbered 12.
    f.Int(3);
    f.Str("Ceres").Int(0xAA).Bool(false).Int(11).Elements(Ceres);
    f.Str("Saturn").Int(0xBB).Bool(true).Int(5).Elements(Vesta); // a planet among the minor bodies
    f.Str("Odd").Int(0xCC).Bool(true).Int(12).Elements(Vesta);   // no such body: dropped
    // Only one colour here; the 1.5 test finds it on the planet object loaded from the minor-body
    // list.
    f.Int(0x00ABCD);
    AppendWindowFields16(f);
    return f;
}

// A 1.0 file has no signature; it opens with the grid colour as an integer, and a first value that
// is not a string is what detection reads as version 1.0.
TFixture File10() {
    TFixture f;
    f.Int(0x404040).Real(2448000.5L).Bool(true).Bool(false);
    // The test reads Dim back as 0.5 and the centre as 0 from this run.
    f.Int(2).Real(0.5L).Int(0).Int(45).Int(0).Int(45).Int(3); // integers stand for reals too
    for (int body = 0; body < 9; ++body)
        f.Bool(true);
    for (int body = 0; body < 9; ++body)
        f.Int(0x020000 + body);
    // A Vesta record without a body number; the test expects it to load as body 11.
    f.Int(1).Str("Vesta").Int(0xAB).Bool(false).Elements(Vesta);
    f.Int(0x00ABCD);
    // From here the 1.0 layout stores window bounds and positions; the test reads them back into
    // MainWindow, MonitorLeft, MonitorTop and DescriptionWindow.
    f.Int(10).Int(20).Int(700).Int(600);     // main window
    f.Bool(false).Real(7).Int(10);           // show all, step, unit
    f.Bool(true).Int(5).Int(6).Str("Vesta"); // monitor
    f.Int(1).Int(2).Int(300).Int(200);       // description window
    f.Int(0xFFFFFF).Bool(false);
    // The table ends the file; no description follows, because its text sits in a companion .rtf
    // file that the load result names.
    f.Str("C:\\data").Str("comets.db");
    return f;
}

// Satellites that keep still: their theories depend only on the date and would make up nearly all
// of a recomputation, which the damaged-file test runs hundreds of times. They hold the same places
// in the same lists, so the reader sees the same counts.
class TStillSatellite : public TSatellite {
  public:
    using TSatellite::TSatellite;
    // Doing nothing here keeps the satellite where it is and makes each recomputation cost almost
    // nothing for it.
    void Update(Extended) override {}
};

// Keeps each planet's satellite count while swapping in still satellites; the count is read before
// Clear empties the list.
void StillSatellites(TSolarSystem& S) {
    for (int32_t body = 0; body < 9; ++body) {
        TPlanet& planet = S.Planet(body);
        const int32_t n = planet.Satellites.Count();
        planet.Satellites.Clear();
        for (int32_t i = 0; i < n; ++i)
            planet.Satellites.Add(std::make_unique<TStillSatellite>("still", 0x008080, &planet));
    }
}

// Reads the whole file as bytes through a binary stream, so no newline translation alters them.
std::vector<uint8_t> Read(const fs::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file and writes the bytes as given; tests use it to plant fixtures and
// seeds.
void Write(const fs::path& Path, const std::vector<uint8_t>& Bytes) {
    std::ofstream out(Path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// Encodes a scene in memory without touching disk, so two scenes can be compared byte for byte; R
// defaults to a default-built record.
std::vector<uint8_t> Saved(TSolarSystem& S, const TSceneRecord& R = {}) {
    TSolarSystemScene c(S);
    return WriteScene(c, R);
}

// Path names files inside the temporary directory Dir, and Entries lists its contents, which the
// save test uses to show that nothing is left behind.
class SceneFile : public TTempDirTest {
  protected:
    // Leaves a copy for the fuzzer's seed corpus when asked to.
    static void Seed(const std::string& Name, const std::vector<uint8_t>& Bytes) {
        // Does nothing unless the variable is set; the directory must already exist, since an
        // ofstream does not create directories.
        if (const char* dir = std::getenv("SOLVISTA_SCENE_SEEDS")) Write(fs::path(dir) / Name, Bytes);
    }
};

// Moves nearly every stored value away from its default, saves to disk, checks a few bytes by
// hand, then loads into a fresh system and compares both the values and a second save.
TEST_F(SceneFile, SavedSceneLoadsBackUnchanged) {
    TSolarSystem s;
    TCalendarDate d;
    // A time of day with seconds gives the Julian Day a fractional part that must survive the
    // ten-byte real exactly.
    d.Day = 17, d.Month = 3, d.Year = 2023, d.Hour = 5, d.Minute = 6, d.Second = 7, d.ZoneMinutes = 0;
    s.SetDate(d);
    s.GridColor = 0x102030, s.BgColor = 0x405060, s.SunColor = 0x708090, s.PerpendicularColor = 0xA0B0C0,
    s.AxesColor = 0xD0E0F0;
    s.ShowOrbits = false, s.ShowRotAxis = true, s.ShowApsides = true, s.ShowSatellites = false,
    s.ShowDirections = false;
    s.GridMode = 1;
    s.SetDim(0.37L);
    s.SetCenterObject(3);
    // RotZ is later compared within 1e-12 rather than exactly, unlike Dim.
    s.SetRotX(12.5L), s.SetRotY(-33), s.SetRotZ(270.25L);
    s.Plane = TPlane::ZY;
    s.Planet(6).Visible = false;
    s.SetObjectColor(6, 0x123456);
    s.Planet(5).Satellites.Items(3)->Visible = false;
    s.SetObjectColor(12, 0x00C0C0);
    s.Planet(4).Satellites.Items(0)->Color = 0xFF; // one odd colour: loading gives all the common one
    // Two direction lines, the second hidden, check both the order and the visibility of the list.
    s.DirectionList().Add(std::make_unique<TDirection>(9, 3, 100000));
    s.DirectionList().Add(std::make_unique<TDirection>(0, 8, 1000))->Visible = false;
    // Accented letters, a dash and a Greek capital force the name out of the one-byte string form
    // and into tag 20.
    const std::string accented = "C\u00E9r\u00E8s \u2013 \u03A9";
    s.AsteroidsList().Add(std::make_unique<TAsteroid>(accented, Ceres, 0));
    s.AsteroidsList().Add(std::make_unique<TAsteroid>("Vesta", Vesta, 0));
    s.SetObjectColor(11, 0x00ABCD);
    // Brings the scene up to date with the new date and bodies before it is saved.
    s.Recompute();

    TSceneRecord rec;
    // Every record field a 1.6 file keeps gets a non-default value, so EXPECT_EQ(back, rec) below
    // covers the whole record.
    rec.ShowAllObjects = true, rec.RealTime = true, rec.TimeStep = 0.1L, rec.TimeUnit = 10;
    rec.MonitorVisible = true, rec.MonitorEntry = "Io";
    rec.DescriptionColor = 0xC0FFEE, rec.DescriptionVisible = true;
    rec.TableLocation = "/data/mpc", rec.TableName = "numbered.db";
    // The empty third line checks that an empty string survives as a line of its own.
    rec.DescriptionLines = {"{\\rtf1\\ansi", "\\b Ceres\\b0  \u00E9", "", "}"};

    const std::string path = Path("scene.orb");
    ASSERT_EQ(SaveScene(path, s, rec), "");
    const std::vector<uint8_t> bytes = Read(path);
    Seed("v16_roundtrip.orb", bytes);

    // Signature, then the Julian Day as a ten-byte real, then the grid colour as a 4-byte integer.
    const std::vector<uint8_t> head{0x06, 0x07, 's', 'v', ' ', 'v', '1', '.', '6', 0x05};
    // Bytes 0 to 8 are the signature string, 9 is its real's tag, 10 to 19 are the Julian Day, and
    // 20 to 24 are the grid colour: tag 4, then 0x102030 low byte first.
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    long double jd = 0;
    // Copying the raw ten bytes back into a long double checks the date exactly, with no rounding
    // through double.
    std::memcpy(&jd, bytes.data() + head.size(), 10);
    EXPECT_EQ(jd, s.JulianDay());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 25),
              (std::vector<uint8_t>{4, 0x30, 0x20, 0x10, 0}));
    // The non-ASCII name goes as UTF-8 with tag 20.
    TFixture name;
    // Builds the expected tag, length and bytes for the name, then searches the saved file for
    // that exact run.
    name.Utf8(accented);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), name.B.begin(), name.B.end()), bytes.end());

    TSolarSystem t;
    TSceneRecord back;
    const TSceneLoadResult res = LoadScene(path, t, back);
    EXPECT_EQ(res.Version, TSceneVersion::V16);
    EXPECT_EQ(res.Status, TSceneLoadStatus::Loaded);
    // Lines is the last stage, so the whole file was read.
    EXPECT_EQ(res.Reached, TSceneStage::Lines);
    EXPECT_EQ(res.ConvertQuestion, "");
    EXPECT_EQ(back, rec);

    EXPECT_EQ(t.JulianDay(), s.JulianDay());
    EXPECT_EQ(t.Date().Hour, 5);
    EXPECT_EQ(t.Dim(), 0.37L);
    EXPECT_EQ(t.CenterObject(), 3);
    EXPECT_NEAR(double(t.RotZ()), 270.25, 1e-12);
    EXPECT_EQ(t.Plane, TPlane::ZY);
    EXPECT_FALSE(t.Planet(6).Visible);
    EXPECT_FALSE(t.Planet(5).Satellites.Items(3)->Visible);
    EXPECT_EQ(t.Planet(4).Satellites.Items(0)->Color, 0x00C0C0u);
    ASSERT_EQ(t.DirectionList().Count(), 2);
    EXPECT_EQ(t.DirectionList().Items(0)->Color, 100000u);
    EXPECT_FALSE(t.DirectionList().Items(1)->Visible);
    ASSERT_EQ(t.AsteroidsList().Count(), 2);
    EXPECT_EQ(t.AsteroidsList().Items(0)->Name, accented);
    EXPECT_NE(dynamic_cast<TAsteroid*>(t.AsteroidsList().Items(0)), nullptr);
    EXPECT_EQ(TOrbitalElements(t.AsteroidsList().Items(1)->Elements).L, Vesta.L);
    EXPECT_EQ(t.GetObjectColor(11), 0x00ABCDu);
    // Everything else at once: the reloaded scene saves to the same bytes but for the one
    // satellite colour that loading replaces by the common one.
    s.Planet(4).Satellites.Items(0)->Color = 0x00C0C0;
    // Undoes the odd colour on the source so the two in-memory saves can match byte for byte.
    EXPECT_EQ(Saved(t, back), Saved(s, rec));
}

TEST_F(SceneFile, Version15KeepsWhatItDoesNotStore) {
    // Sets values a 1.5 file has no room for, plus a Dim and centre that the file's refused values
    // must not overwrite.
    TSolarSystem s;
    s.DirectionList().Add(std::make_unique<TDirection>(1, 4, 0xFF))->Visible = false;
    s.ShowDirections = false;
    s.ShowSatellites = false;
    s.Planet(5).Satellites.Items(0)->Visible = false;
    s.SetObjectColor(12, 0x123456);
    s.AsteroidsList().Add(std::make_unique<TAsteroid>("Old", Vesta, 0));
    s.SetDim(5);
    s.SetCenterObject(3);

    const TFixture f = File15();
    Seed("v15.orb", f.B);
    const std::string path = Path("old15.orb");
    Write(path, f.B);
    TSceneRecord rec;
    // A stale line shows that the file's description replaces the record's lines rather than being
    // added to them.
    rec.DescriptionLines = {"stale"};
    const TSceneLoadResult res = LoadScene(path, s, rec);
    ASSERT_EQ(res.Status, TSceneLoadStatus::Loaded) << res.Message;
    EXPECT_EQ(res.Version, TSceneVersion::V15);
    EXPECT_EQ(
        res.ConvertQuestion,
        "This file was written by version 1.5 of Solvista.\nConvert the file to the current file format?");

    EXPECT_EQ(s.JulianDay(), 2451545.25L);
    EXPECT_TRUE(s.CanShowObjects());
    // 0x444444 is the fourth of the five colours written, the same slot the round-trip scene fills
    // with PerpendicularColor.
    EXPECT_EQ(s.PerpendicularColor, 0x444444u);
    EXPECT_FALSE(s.ShowSun);
    EXPECT_TRUE(s.ShowLineOfNodes);
    EXPECT_EQ(s.Dim(), 5);          // 150 refused
    EXPECT_EQ(s.CenterObject(), 3); // 10 refused
    EXPECT_EQ(s.Plane, TPlane::XZ);
    EXPECT_FALSE(s.Planet(3).Visible);
    EXPECT_EQ(s.Planet(8).Color, 0x010008u);
    // Not in a 1.5 file: lines, their switch and the satellites' visibility stay; the satellite
    // switch and colour take their defaults.
    ASSERT_EQ(s.DirectionList().Count(), 1);
    EXPECT_FALSE(s.DirectionList().Items(0)->Visible);
    EXPECT_FALSE(s.ShowDirections);
    EXPECT_TRUE(s.ShowSatellites);
    EXPECT_FALSE(s.Planet(5).Satellites.Items(0)->Visible);
    // With no common satellite colour in a 1.5 file, satellites fall back to the default colour
    // 0x008080.
    EXPECT_EQ(s.Planet(6).Satellites.Items(2)->Color, 0x008080u);
    // The list is replaced: Ceres, then a Saturn object; record 12 is dropped. Loaded bodies are
    // visible, coloured by entry 11 and placed by the recomputation.
    ASSERT_EQ(s.AsteroidsList().Count(), 2);
    EXPECT_EQ(s.AsteroidsList().Items(0)->Name, "Ceres");
    EXPECT_EQ(TOrbitalElements(s.AsteroidsList().Items(0)->Elements).Ecc, Ceres.Ecc);
    EXPECT_TRUE(s.AsteroidsList().Items(0)->Visible);
    auto* planet = dynamic_cast<TPlanet*>(s.AsteroidsList().Items(1));
    ASSERT_NE(planet, nullptr);
    EXPECT_EQ(planet->BodyNumber, 5);
    EXPECT_EQ(planet->Color, 0x00ABCDu);
    // A length above 2 shows that the recomputation gave Ceres a position instead of leaving it at
    // zero.
    EXPECT_GT(double(VecLength(s.AsteroidsList().Items(0)->Position)), 2.0);

    EXPECT_TRUE(rec.RealTime);
    EXPECT_EQ(rec.TimeStep, 2.5L);
    EXPECT_EQ(rec.MonitorEntry, "Mars");
    EXPECT_EQ(rec.TableName, "asteroids.db");
    EXPECT_EQ(rec.DescriptionLines, (std::vector<std::string>{"{\\rtf1\\ansi Mars", "}"}));
}

TEST_F(SceneFile, Version10IsReadAndConvertedInPlace) {
    TSolarSystem s;
    // Turns on switches a 1.0 file has no place for, to show that loading resets them rather than
    // keeping them.
    s.ShowRotAxis = s.ShowRotation = s.ShowPerpendiculars = s.ShowApsides = s.ShowLineOfNodes = true;
    s.ShowSun = false;
    s.DirectionList().Add(std::make_unique<TDirection>(1, 4, 0xFF));
    const TFixture f = File10();
    Seed("v10.orb", f.B);
    const std::string path = Path("old10.orb");
    Write(path, f.B);

    TSceneRecord rec;
    const TSceneLoadResult res = LoadScene(path, s, rec);
    ASSERT_EQ(res.Status, TSceneLoadStatus::Loaded) << res.Message;
    EXPECT_EQ(res.Version, TSceneVersion::V10);
    // The description is not inside a 1.0 file: the result names the same path with .rtf for the
    // caller to load.
    EXPECT_EQ(res.CompanionRtf, Path("old10.rtf"));
    EXPECT_EQ(res.ConvertQuestion, "This file was written by version 1.0 or 1.1 of Solvista.\nConvert the "
                                   "file to the current file format?");
    EXPECT_EQ(s.GridColor, 0x404040u);
    // The single stored colour fills the grid, perpendicular and axes colours; background and Sun
    // get fixed values.
    EXPECT_EQ(s.PerpendicularColor, 0x404040u);
    EXPECT_EQ(s.AxesColor, 0x404040u);
    EXPECT_EQ(s.BgColor, 0u);
    EXPECT_EQ(s.SunColor, 0x00FFFFu);
    EXPECT_TRUE(s.ShowSun);
    EXPECT_FALSE(s.ShowNames);
    EXPECT_FALSE(s.ShowRotAxis || s.ShowRotation || s.ShowPerpendiculars || s.ShowApsides ||
                 s.ShowLineOfNodes);
    EXPECT_EQ(s.JulianDay(), 2448000.5L);
    EXPECT_EQ(s.Dim(), 0.5L);
    EXPECT_EQ(s.CenterObject(), 0);
    EXPECT_EQ(s.DirectionList().Count(), 1);
    ASSERT_EQ(s.AsteroidsList().Count(), 1);
    EXPECT_EQ(s.AsteroidsList().Items(0)->BodyNumber, 11);
    EXPECT_EQ(TOrbitalElements(s.AsteroidsList().Items(0)->Elements).A, Vesta.A);
    EXPECT_EQ(rec.MainWindow, (TWindowBounds{10, 20, 700, 600}));
    EXPECT_EQ(rec.DescriptionWindow, (TWindowBounds{1, 2, 300, 200}));
    EXPECT_EQ(rec.MonitorLeft, 5);
    EXPECT_EQ(rec.MonitorTop, 6);
    EXPECT_EQ(rec.TimeStep, 7);
    EXPECT_EQ(rec.TimeUnit, 10);
    EXPECT_EQ(rec.TableLocation, "C:\\data");

    // Yes to the question: the same path is rewritten as 1.6 and reads back alike.
    ASSERT_EQ(SaveScene(path, s, rec), "");
    TSolarSystem t;
    TSceneRecord again;
    const TSceneLoadResult res2 = LoadScene(path, t, again);
    EXPECT_EQ(res2.Version, TSceneVersion::V16);
    EXPECT_EQ(res2.Status, TSceneLoadStatus::Loaded);
    EXPECT_EQ(res2.ConvertQuestion, "");
    EXPECT_EQ(t.JulianDay(), 2448000.5L);
    EXPECT_EQ(t.AsteroidsList().Items(0)->Name, "Vesta");
    EXPECT_EQ(again.TableName, "comets.db");
    EXPECT_EQ(again.TimeUnit, 10);
}

TEST_F(SceneFile, VersionComesFromTheFirstValue) {
    struct Case {
        const char* What;
        TFixture File;
        TSceneVersion Expected;
    };
    // Only a leading string counts as a signature, compared after trimming blanks and controls at
    // both ends but keeping case and inner spacing; anything else, including an empty file or a
    // string cut short, is 1.0.
    const Case cases[] = {
        {"empty file", TFixture{}, TSceneVersion::V10},
        {"leading grid colour", TFixture{}.Int(0x505050).Real(2451545), TSceneVersion::V10},
        {"small integer", TFixture{}.Int8(5), TSceneVersion::V10},
        {"1.6", TFixture{}.Str("sv v1.6"), TSceneVersion::V16},
        {"1.5 with blanks and controls", TFixture{}.Str("\t sv v1.5 \r\n\x01"), TSceneVersion::V15},
        {"1.6 as UTF-8", TFixture{}.Utf8("sv v1.6"), TSceneVersion::V16},
        {"future version", TFixture{}.Str("sv v1.7"), TSceneVersion::Unknown},
        {"other case", TFixture{}.Str("SV V1.6"), TSceneVersion::Unknown},
        {"inner blank", TFixture{}.Str("sv  v1.6"), TSceneVersion::Unknown},
        {"string cut short", TFixture{}.Tag(6).Tag(7).Tag('s'), TSceneVersion::V10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectSceneVersion(c.File.B), c.Expected) << c.What;

    // An unknown signature reads nothing and says nothing.
    TSolarSystem s;
    s.AsteroidsList().Add(std::make_unique<TAsteroid>("Kept", Vesta, 0));
    TSceneRecord rec;
    rec.DescriptionLines = {"kept"};
    rec.DescriptionVisible = true;
    const TSceneRecord recBefore = rec;
    // A save taken before the attempt is the reference: an identical save afterwards shows the
    // scene was not touched.
    const std::vector<uint8_t> before = Saved(s, rec);
    TFixture future = File16({});
    // Byte 8 is the last signature character (tag at 0, length at 1, "sv v1." at 2 to 7), so the
    // file now says sv v1.7 with a valid 1.6 body behind it.
    future.B[8] = '7';
    const std::string path = Path("future.orb");
    Write(path, future.B);
    const TSceneLoadResult res = LoadScene(path, s, rec);
    EXPECT_EQ(res.Version, TSceneVersion::Unknown);
    EXPECT_EQ(res.Status, TSceneLoadStatus::UnknownVersion);
    EXPECT_EQ(res.Message, "");
    EXPECT_EQ(res.ConvertQuestion, "");
    EXPECT_EQ(rec, recBefore);
    EXPECT_EQ(Saved(s, rec), before);
}

TEST_F(SceneFile, ComponentBlockRefusesValuesNoSettingHolds) {
    Seed("v16_fixture.orb", File16({}).B);
    {
        TSolarSystem s; // accepted values, for contrast
        TSceneRecord rec;
        TSolarSystemScene c(s);
        // ReadScene works on bytes already in memory; the name only appears in messages.
        ASSERT_EQ(ReadScene(File16({}).B, "a.orb", c, rec).Status, TSceneLoadStatus::Loaded);
        EXPECT_EQ(s.Dim(), 3);
        EXPECT_EQ(s.CenterObject(), 4);
        EXPECT_NEAR(double(s.RotX()), 10, 1e-12);
        EXPECT_EQ(s.Plane, TPlane::XZ);
        EXPECT_TRUE(s.Planet(0).Satellites.Items(0)->Visible);
        EXPECT_FALSE(s.Planet(5).Satellites.Items(1)->Visible);
        EXPECT_EQ(s.Planet(5).Satellites.Items(0)->Color, 0x00DCBAu); // the common colour wins
        EXPECT_TRUE(s.ShowDirections);
        ASSERT_EQ(s.DirectionList().Count(), 1);
        EXPECT_EQ(s.DirectionList().Items(0)->ToBody, 9);
    }
    struct Case {
        const char* What;
        TBlock16 Block;
        TSceneLoadStatus Status;
    };
    // Each block differs from the defaults in exactly one field.
    TBlock16 dim, centre, plane, rot, rotInf, satellites, fewer, jdNaN, jdLow, jdHigh, planet, unknownBody;
    dim.Dim = 150;
    centre.Center = -1;
    plane.Plane = 4;
    rot.RotX = std::numeric_limits<long double>::quiet_NaN();
    rotInf.RotX = std::numeric_limits<long double>::infinity();
    satellites.EarthSatellites = 2;
    fewer.EarthSatellites = 0;
    jdNaN.JD = std::numeric_limits<long double>::quiet_NaN();
    jdLow.JD = -0.5L;
    jdHigh.JD = 4000000.5L;
    planet.MinorBodyNumber = 8;
    unknownBody.MinorBodyNumber = 9;
    const Case cases[] = {
        {"Dim 150", dim, TSceneLoadStatus::Loaded},
        {"centre -1", centre, TSceneLoadStatus::Loaded},
        {"plane 4", plane, TSceneLoadStatus::Loaded},
        {"rotation NaN", rot, TSceneLoadStatus::Loaded},
        {"rotation infinite", rotInf, TSceneLoadStatus::Loaded},
        {"Earth with two satellites", satellites, TSceneLoadStatus::Malformed},
        {"Earth with none listed", fewer, TSceneLoadStatus::Loaded},
        {"Julian Day NaN", jdNaN, TSceneLoadStatus::Malformed},
        {"Julian Day below 0", jdLow, TSceneLoadStatus::Malformed},
        {"Julian Day above 4000000", jdHigh, TSceneLoadStatus::Malformed},
        {"minor-body record of Pluto", planet, TSceneLoadStatus::Loaded},
        {"minor-body record of the Sun", unknownBody, TSceneLoadStatus::Loaded},
    };
    // Each case starts from a fresh system with RotX 77 and plane XY, so a refused value shows up
    // as the old setting left in place.
    for (const Case& c : cases) {
        TSolarSystem s;
        s.SetRotX(77);
        s.Plane = TPlane::XY;
        TSolarSystemScene comp(s);
        TSceneRecord rec;
        const TSceneLoadResult res = ReadScene(File16(c.Block).B, "x.orb", comp, rec);
        EXPECT_EQ(res.Status, c.Status) << c.What << ": " << res.Message;
        // A malformed file reaches no stage, and its message gives the byte offset of the failure.
        if (res.Status != TSceneLoadStatus::Loaded) {
            EXPECT_EQ(res.Reached, TSceneStage::None) << c.What;
            EXPECT_TRUE(res.Message.starts_with("Malformed scene file x.orb at byte ")) << res.Message;
            continue;
        }
        // A refused value leaves the old setting: Dim 150 keeps the fresh system's 2, centre -1
        // keeps its 9, and plane 4 keeps the XY set above.
        EXPECT_EQ(s.Dim(), c.Block.Dim == 150 ? 2 : 3) << c.What;
        EXPECT_EQ(s.CenterObject(), c.Block.Center == -1 ? 9 : 4) << c.What;
        EXPECT_EQ(s.Plane, c.Block.Plane == 4 ? TPlane::XY : TPlane::XZ) << c.What;
        EXPECT_NEAR(double(s.RotX()), std::isfinite(c.Block.RotX) ? 10 : 77, 1e-12) << c.What;
        // With no satellites listed for Earth, its existing satellite keeps its visibility.
        EXPECT_EQ(s.Planet(0).Satellites.Items(0)->Visible, true) << c.What;
        // Number 9 is the record that gets dropped; 8 loads under its own number.
        const int bodies = c.Block.MinorBodyNumber == 9 ? 0 : 1;
        ASSERT_EQ(s.AsteroidsList().Count(), bodies) << c.What;
        if (bodies) {
            EXPECT_EQ(s.AsteroidsList().Items(0)->BodyNumber, c.Block.MinorBodyNumber) << c.What;
        }
    }
}

TEST_F(SceneFile, DamagedFilesEndInTheirErrorNeverInACrash) {
    // Satellites are made still once, before the hundreds of reads below.
    const std::vector<uint8_t> v16 = File16({}).B, v15 = File15().B, v10 = File10().B;
    TSolarSystem s;
    StillSatellites(s);
    TSolarSystemScene comp(s);

    // A cut file is an input/output failure with the plain message; only the whole file loads.
    for (const auto* file : {&v16, &v15, &v10}) {
        // Every strict prefix, from the empty file to one byte short, must fail in the same way.
        for (size_t cut = 0; cut < file->size(); ++cut) {
            const std::vector<uint8_t> part(file->begin(), file->begin() + std::ptrdiff_t(cut));
            TSceneRecord rec;
            const TSceneLoadResult res = ReadScene(part, "cut.orb", comp, rec);
            // The 1.6 and 1.5 signatures fill bytes 0 to 8, so a cut inside them leaves no whole
            // string, and detection falls back to 1.0.
            if (cut > 0 && cut < 9 && file != &v10) {
                EXPECT_EQ(res.Version, TSceneVersion::V10) << cut; // the signature itself is cut
            }
            ASSERT_EQ(res.Status, TSceneLoadStatus::ReadError) << cut;
            ASSERT_EQ(res.Message, "Error reading file cut.orb.");
            ASSERT_EQ(res.ConvertQuestion, "");
        }
    }
    // A cut inside the description of a 1.5 file leaves the scene loaded up to the table but asks
    // no conversion, which would rewrite the file without the rest of the text.
    {
        TSceneRecord rec;
        // Dropping three bytes removes the final tag 6, length 1 and '}', so only one of the two
        // counted lines is present, and no lines are kept.
        const std::vector<uint8_t> part(v15.begin(), v15.end() - 3);
        const TSceneLoadResult res = ReadScene(part, "cut.orb", comp, rec);
        EXPECT_EQ(res.Reached, TSceneStage::Table);
        EXPECT_EQ(rec.TableName, "asteroids.db");
        EXPECT_TRUE(rec.DescriptionLines.empty());
    }

    // Counts and lengths that claim more than the file holds are failures, not allocations.
    struct Case {
        const char* What;
        std::vector<uint8_t> File;
        TSceneLoadStatus Status;
        TSceneStage Reached;
    };
    // noLines ends after the table, so each case appends its own line count and strings.
    TFixture hugeLines, hugeString, hugeUtf16, hugeBodies, wrongTag16, wrongTag10, badUtf8;
    const TFixture noLines = File16({}, false);
    hugeLines = noLines;
    // A line count of 2^31-1 with a single line behind it.
    hugeLines.Int(0x7FFFFFFF).Str("only one");
    hugeString = noLines;
    // One line whose tag 12 claims 0xFFFFFFFF bytes, with only a few bytes after it.
    hugeString.Int(1).Tag(12).Raw32(0xFFFFFFFF).Str("x");
    hugeUtf16 = noLines;
    // One line whose tag 18 carries a four-byte length of 0x80000000 units, again with little data
    // after it.
    hugeUtf16.Int(1).Tag(18).Raw32(0x80000000).Str("x");
    // A 1.0 file whose minor-body count claims two thousand million records.
    hugeBodies.Int(0x404040)
        .Real(2448000.5L)
        .Bool(true)
        .Bool(false)
        .Int(2)
        .Real(0.5L)
        .Int(0)
        .Int(45)
        .Int(0)
        .Int(45)
        .Int(3);
    // Nine visibility switches, then nine colours, matching File10's layout up to its minor-body
    // count.
    for (int i = 0; i < 18; ++i)
        i < 9 ? hugeBodies.Bool(true) : hugeBodies.Int(0);
    hugeBodies.Int(0x7FFFFFFF).Str("one").Int(1).Bool(true);
    wrongTag16.B = v16;
    // Byte 20 is the grid colour's tag, as the round-trip test checks; tag 6 there announces a
    // string, which the 1.6 reader reports as malformed.
    wrongTag16.B[20] = 6; // the grid colour's tag says "string"
    wrongTag10.B = v10;
    // Tag 8 is a false Boolean, not a string, so detection says 1.0, and the 1.0 reader then
    // reports the wrong tag as a read error rather than as malformed.
    wrongTag10.B[0] = 8; // a Boolean where the grid colour belongs: version 1.0, then a wrong tag
    badUtf8 = noLines;
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the line is
    // invalid.
    badUtf8.Int(1).Tag(20).Raw32(2).Tag(0xC3).Tag(0x28);
    const Case cases[] = {
        {"line count 2^31-1", hugeLines.B, TSceneLoadStatus::ReadError, TSceneStage::Table},
        {"string of 4 GB", hugeString.B, TSceneLoadStatus::ReadError, TSceneStage::Table},
        {"UTF-16 string of 2^31 units", hugeUtf16.B, TSceneLoadStatus::ReadError, TSceneStage::Table},
        {"1.0 minor-body count 2^31-1", hugeBodies.B, TSceneLoadStatus::ReadError, TSceneStage::None},
        {"1.6 wrong tag", wrongTag16.B, TSceneLoadStatus::Malformed, TSceneStage::None},
        {"1.0 wrong tag", wrongTag10.B, TSceneLoadStatus::ReadError, TSceneStage::None},
        {"invalid UTF-8 in a description line", badUtf8.B, TSceneLoadStatus::Malformed, TSceneStage::Table},
    };
    for (const Case& c : cases) {
        TSceneRecord rec;
        const TSceneLoadResult res = ReadScene(c.File, "bad.orb", comp, rec);
        EXPECT_EQ(res.Status, c.Status) << c.What << ": " << res.Message;
        EXPECT_EQ(res.Reached, c.Reached) << c.What;
        // Read errors carry only the plain message; malformed files get a message that names the
        // file.
        if (c.Status == TSceneLoadStatus::ReadError) {
            EXPECT_EQ(res.Message, "Error reading file bad.orb.") << c.What;
        } else {
            EXPECT_TRUE(res.Message.starts_with("Malformed scene file bad.orb")) << res.Message;
        }
    }
}

TEST_F(SceneFile, OpeningFailsForMissingDirectoriesAndOversizedFiles) {
    TSolarSystem s;
    TSceneRecord rec;
    // A missing file and a directory both throw instead of returning a result.
    EXPECT_THROW(LoadScene(Path("missing.orb"), s, rec), ESceneOpenError);
    EXPECT_THROW(LoadScene(Dir.string(), s, rec), ESceneOpenError);

    // More than any scene holds: refused before a value is read.
    const std::string big = Path("big.orb");
    Write(big, File16({}).B);
    // resize_file pads with zero bytes to one past the limit; the size alone triggers the refusal,
    // so Dim stays 7.
    fs::resize_file(big, MaxSceneFileSize + 1);
    s.SetDim(7);
    const TSceneLoadResult res = LoadScene(big, s, rec);
    EXPECT_EQ(res.Status, TSceneLoadStatus::ReadError);
    EXPECT_EQ(res.Message, "Error reading file " + big + ".");
    EXPECT_EQ(s.Dim(), 7);

    // An unknown signature says nothing, however large the file.
    TFixture future = File16({});
    future.B[8] = '7';
    Write(big, future.B);
    fs::resize_file(big, MaxSceneFileSize + 1);
    const TSceneLoadResult unknown = LoadScene(big, s, rec);
    EXPECT_EQ(unknown.Version, TSceneVersion::Unknown);
    EXPECT_EQ(unknown.Status, TSceneLoadStatus::UnknownVersion);
    EXPECT_EQ(unknown.Message, "");
}

TEST_F(SceneFile, SaveReplacesTheOldFileOnlyWhenComplete) {
    TSolarSystem s;
    TSceneRecord rec;
    const std::string path = Path("keep.orb");
    const std::vector<uint8_t> old{1, 2, 3};
    // A small old file with mode 0640 whose bytes and permissions the test watches.
    Write(path, old);
    ::chmod(path.c_str(), 0640);

    // A write that fails half-way (the file-size limit stops it) leaves the old file and no debris.
    rec.DescriptionLines.assign(200, std::string(200, 'x'));
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that going over the limit makes the write fail with an error instead
    // of ending the test process.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved limits can be put back right after the save.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string failed = SaveScene(path, s, rec);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failed, "Could not create file " + path + ".\nFile too large.");
    EXPECT_EQ(Read(path), old);
    // Only the old file remains, so no partial or temporary file was left behind.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"keep.orb"}));

    // A complete write replaces it, keeping its permissions.
    ASSERT_EQ(SaveScene(path, s, rec), "");
    // The file now holds exactly the bytes an in-memory save produces.
    EXPECT_EQ(Read(path), Saved(s, rec));
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The replacement keeps the old file's 0640 mode.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"keep.orb"}));

    // A directory that does not exist, and a directory where the file should be.
    EXPECT_EQ(SaveScene(Path("no/such.orb"), s, rec),
              "Could not create file " + Path("no/such.orb") + ".\nNo such file or directory.");
    // A directory at the target name must be refused, neither replaced nor written into.
    fs::create_directory(Path("taken.orb"));
    EXPECT_EQ(SaveScene(Path("taken.orb"), s, rec),
              "Could not create file " + Path("taken.orb") + ".\nIs a directory.");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"keep.orb", "taken.orb"}));

    // A write-protected file is refused, as an image save refuses it.
    ::chmod(path.c_str(), 0444);
    const std::vector<uint8_t> before = Read(path);
    EXPECT_EQ(SaveScene(path, s, rec), "Could not create file " + path + ".\nPermission denied.");
    EXPECT_EQ(Read(path), before);
}

} // namespace
