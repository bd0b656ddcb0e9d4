// solvista-render: draws a scene into a PNG or BMP file exactly as Solvista's "Save as graphic"
// does, or into a PDF or SVG file in vectors through the same drawing, without a window. For batch pictures,
// documentation, and looking at the drawing headless.
#include "AllObjects.h" // --all-objects
#include "DatesAndTimes.h"
#include "ImageFiles.h"
#include "NumberFormat.h"
#include "Obliquity.h"
#include "ProgramInfo.h"
#include "SceneGraphic.h"
#include "SolarSystem.h"
#include "plt404.h"
#if SOLVISTA_SCENE_READER
#include "SceneFile.h"
#endif

#include <QGuiApplication>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The text printed for -h and --help; main looks for those anywhere on the line before parsing
// anything, so help works even next to options that would fail.
const char* const kUsage = R"(usage: solvista-render [SCENE.orb] [options] OUT.png|OUT.bmp|OUT.pdf|OUT.svg

Draws the solar system into a square image, as Solvista exports it: screen marks and colours,
and two caption lines (the instant, the plane and the centre body) in the top-left corner. The
format follows the extension of OUT (.png, .bmp, .pdf or .svg, any case); PDF and SVG hold the
same drawing in vectors, for papers and web pages at any size. Without SCENE the default scene of a
new Solvista window is drawn; options override the scene's settings.

Instant (default: the scene's date, or the present instant without a scene):
  --jd JD              a Julian Day (UT), 990924.5 .. 3912515.5 (2000 BC .. AD 6000)
  --date TEXT          a date as typed in Solvista, e.g. "15 March 44 BC" or 1.1.2000
  --time TEXT          a UT time on that date (default 00:00:00), e.g. 14:30

View:
  --size N             width and height in pixels, 50 .. 4000 (default 500)
  --plane xy|xz|zy|3d  the plane looked at, or the free 3D view (default 3d)
  --rot-x DEG, --rot-y DEG, --rot-z DEG
                       rotation of the 3D view (default 45, 0, 45)
  --dim AU             half-width of the view, 0.001 .. 100 (default 2)
  --center NAME|NUMBER the body in the middle: sun, mercury, ... pluto, or 0..8, 9 the Sun
  --grid none|radial|rect
  --scheme 0..3        0 black on white, 1 white on black, 2 colours (default), 3 colours on white
  --marks 0..2         mark sizes: 0 screen (default), 1 and 2 print (with a frame)
  --show LIST, --hide LIST
                       comma-separated from: names, orbits, sun, axes, rotation, perpendiculars,
                       apsides, nodes, lines, satellites
  --all-objects [LOCATION:]TABLE
                       every body of an element table as a dot, as Solvista's "Show all objects"
                       draws them (LOCATION a folder or a data-location name, default MPC); rows
                       that are no ellipse are skipped and their number is told on stderr
Animation:
  --frames N           N pictures, 1 .. 100000, the first at the instant above; OUT is then a
                       printf-style pattern with exactly one integer field (%d, with optional
                       flags and width, e.g. frame%04d.png), numbered from 0
  --step DAYS          days between frames (default 1; negative runs backward)

  -h, --help           print this help and exit
  --version            print the version and exit

Prints nothing on success; on an error it prints a message and exits with status 2.
)";

// Inclusive bounds of the accepted instants in Julian Days; CheckInstant tests the --jd or --date
// instant and the last animation frame against them.
constexpr Extended FirstJulianDay = 990924.5L, LastJulianDay = 3912515.5L;

// Mistakes in the command line itself; main reports these with a pointer to --help, while other
// runtime_error failures (scene, instant range) get the message alone.
class EUsage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Lowercases byte by byte; the cast to unsigned char keeps std::tolower defined for bytes above
// 127. Used for option values, body names, switch items and the output extension.
std::string Lower(std::string S) {
    std::transform(S.begin(), S.end(), S.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return S;
}

// '.' is passed as the decimal separator. Text that does not convert throws EUsage naming the
// option and the text.
Extended Number(const std::string& Option, const std::string& Text) {
    auto v = TryStrToFloat(Text, '.');
    if (!v) throw EUsage(Option + ": '" + Text + "' is not a number");
    return *v;
}

// Min and Max are inclusive: for --size, 50 and 4000 pass, while 49, 4001 and non-numeric text
// throw.
int32_t Integer(const std::string& Option, const std::string& Text, int32_t Min, int32_t Max) {
    auto v = TryStrToInt(Text);
    if (!v || *v < Min || *v > Max)
        throw EUsage(Option + ": '" + Text + "' is not a whole number from " + std::to_string(Min) + " to " +
                     std::to_string(Max));
    return *v;
}

// "sun" and the body names are compared lowercased, so "Earth" and "EARTH" match alike; only then
// is the text tried as a number, which must lie in 0..9 and is returned unchanged.
int32_t CenterNumber(const std::string& Text) {
    const std::string t = Lower(Text);
    if (t == "sun") return SunBodyNumber;
    for (int32_t b = 0; b < PlanetCount; ++b)
        if (t == Lower(std::string(BodyNames[b]))) return b;
    if (auto n = TryStrToInt(Text); n && *n >= 0 && *n <= 9) return *n;
    throw EUsage("--center: unknown body '" + Text +
                 "' (sun, mercury, venus, earth, mars, jupiter, saturn, "
                 "uranus, neptune, pluto, or 0..9)");
}

// The settings a command line gives; unset ones keep the scene's value.
struct TRenderOptions {
    // Set only when two file names are given; the first of them is the scene.
    std::optional<std::string> Scene;
    std::string Output;
    std::optional<Extended> JD;
    std::optional<std::string> DateText, TimeText;
    // Size, Scheme and Marks are plain values rather than optionals because they never come from
    // the scene: SaveSceneGraphic always receives them.
    int Size = 500;
    std::optional<TPlane> Plane;
    std::optional<Extended> RotX, RotY, RotZ, Dim;
    std::optional<int32_t> Center, Grid;
    uint8_t Scheme = 2, Marks = 0;
    // Render applies these in order, so a later entry wins: "--show names --hide names" leaves
    // names hidden.
    std::vector<std::pair<std::string, bool>> Switches; // in the order given
    std::optional<std::string> AllObjects;              // [LOCATION:]TABLE
    // When set, Output is a frame pattern rather than a file name.
    std::optional<int32_t> Frames;
    std::optional<Extended> Step; // days
};

// The output name of --frames: the text before and after its one integer field, and the field
// (%, flags, width, d). Only the field is ever given to printf.
struct TFramePattern {
    std::string Prefix, Field, Suffix;
};

// At each '%' the scan allows any of the flags -, +, space and 0, then at most two width digits,
// then requires 'd'. A second field, "%%", "%s" or a three-digit width throws. For "frame%04d.png"
// the flag '0' and width '4' give Prefix "frame", Field "%04d", Suffix ".png".
TFramePattern ParseFramePattern(const std::string& Out) {
    const std::string rule =
        "--frames: the output name must hold exactly one integer field (%d, with optional "
        "flags and width, e.g. %04d) and no other %-directive: " +
        Out;
    TFramePattern p;
    bool found = false;
    for (size_t i = 0; i < Out.size(); ++i) {
        if (Out[i] != '%') continue;
        size_t j = i + 1;
        while (j < Out.size() && (Out[j] == '-' || Out[j] == '+' || Out[j] == ' ' || Out[j] == '0'))
            ++j;
        // Start of the width digits; j - width counts them.
        const size_t width = j;
        while (j < Out.size() && std::isdigit(static_cast<unsigned char>(Out[j])))
            ++j;
        if (found || j >= Out.size() || Out[j] != 'd' || j - width > 2) throw EUsage(rule);
        found = true;
        p.Prefix = Out.substr(0, i);
        p.Field = Out.substr(i, j + 1 - i);
        p.Suffix = Out.substr(j + 1);
        // Continue after the 'd' so the field's characters are not scanned again.
        i = j;
    }
    if (!found) throw EUsage(rule);
    return p;
}

// Prefix and Suffix are appended as plain text. A width of at most two digits keeps the field's
// output under 100 characters, within the 128-byte buffer. Field "%04d" with frame 7 gives "0007".
std::string FrameName(const TFramePattern& P, int32_t Frame) {
    char number[128];
    std::snprintf(number, sizeof number, P.Field.c_str(), Frame);
    return P.Prefix + number + P.Suffix;
}

const std::map<std::string, bool TSolarSystem::*>& SwitchFields() {
    // Maps each --show/--hide item to the TSolarSystem flag it sets; built on first call and used
    // both to check names in AddSwitches and to assign flags in Render.
    static const std::map<std::string, bool TSolarSystem::*> fields = {
        {"names", &TSolarSystem::ShowNames},       {"orbits", &TSolarSystem::ShowOrbits},
        {"sun", &TSolarSystem::ShowSun},           {"axes", &TSolarSystem::ShowRotAxis},
        {"rotation", &TSolarSystem::ShowRotation}, {"perpendiculars", &TSolarSystem::ShowPerpendiculars},
        {"apsides", &TSolarSystem::ShowApsides},   {"nodes", &TSolarSystem::ShowLineOfNodes},
        {"lines", &TSolarSystem::ShowDirections},  {"satellites", &TSolarSystem::ShowSatellites},
    };
    return fields;
}

// Splits at every comma and lowercases each item; an empty item, as in "names," or
// "names,,orbits", is no known name and throws.
void AddSwitches(TRenderOptions& O, const std::string& Option, const std::string& List, bool On) {
    size_t start = 0;
    while (true) {
        const size_t comma = List.find(',', start);
        const std::string name =
            Lower(List.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!SwitchFields().count(name))
            throw EUsage(Option + ": unknown item '" + name +
                         "' (names, orbits, sun, axes, rotation, "
                         "perpendiculars, apsides, nodes, lines, satellites)");
        O.Switches.emplace_back(name, On);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// An argument starting with "--" always takes the next argument as its value; any other argument
// is a file name, the last being the output and an earlier one the scene. The checks between
// options run after the loop, so their order on the line does not matter.
TRenderOptions ParseArguments(const std::vector<std::string>& Args) {
    TRenderOptions o;
    std::vector<std::string> positional;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        if (a.size() < 2 || a[0] != '-' || a[1] != '-') {
            positional.push_back(a);
            continue;
        }
        // An option given as the last argument has no value to take.
        if (i + 1 >= Args.size()) throw EUsage(a == "--help" ? "" : a + " needs a value");
        const std::string& v = Args[++i];
        if (a == "--jd")
            o.JD = Number(a, v);
        else if (a == "--date")
            o.DateText = v;
        else if (a == "--time")
            o.TimeText = v;
        else if (a == "--size")
            o.Size = Integer(a, v, 50, 4000);
        else if (a == "--plane") {
            // Built once; the value is looked up lowercased, so "XY" and "3D" are accepted.
            static const std::map<std::string, TPlane> planes = {
                {"xy", TPlane::XY}, {"xz", TPlane::XZ}, {"zy", TPlane::ZY}, {"3d", TPlane::D3}};
            auto p = planes.find(Lower(v));
            if (p == planes.end()) throw EUsage("--plane: '" + v + "' is not one of xy, xz, zy, 3d");
            o.Plane = p->second;
        } else if (a == "--rot-x")
            o.RotX = Number(a, v);
        else if (a == "--rot-y")
            o.RotY = Number(a, v);
        else if (a == "--rot-z")
            o.RotZ = Number(a, v);
        else if (a == "--dim") {
            o.Dim = Number(a, v);
            // Written as a negated range test so that NaN fails as well.
            if (!(*o.Dim >= 0.001L && *o.Dim <= 100))
                throw EUsage("--dim: " + v + " lies outside 0.001 .. 100");
        } else if (a == "--center")
            o.Center = CenterNumber(v);
        else if (a == "--grid") {
            static const std::map<std::string, int32_t> grids = {{"none", 0}, {"radial", 1}, {"rect", 2}};
            auto g = grids.find(Lower(v));
            if (g == grids.end()) throw EUsage("--grid: '" + v + "' is not one of none, radial, rect");
            o.Grid = g->second;
        } else if (a == "--scheme")
            o.Scheme = uint8_t(Integer(a, v, 0, 3));
        else if (a == "--marks")
            o.Marks = uint8_t(Integer(a, v, 0, 2));
        else if (a == "--all-objects")
            o.AllObjects = v;
        else if (a == "--show" || a == "--hide")
            AddSwitches(o, a, v, a == "--show");
        else if (a == "--frames")
            o.Frames = Integer(a, v, 1, 100000);
        else if (a == "--step") {
            o.Step = Number(a, v);
            // A non-finite step is rejected here as a usage error rather than later as an instant
            // out of range.
            if (!std::isfinite(*o.Step)) throw EUsage("--step: '" + v + "' is not a finite number of days");
        } else
            throw EUsage("unknown option " + a);
    }
    if (positional.empty()) throw EUsage("no output file given");
    if (positional.size() > 2) throw EUsage("too many file names: give at most a scene and the output file");
    o.Output = positional.back();
    if (positional.size() == 2) o.Scene = positional.front();
    // Only the last four characters count, in any case: "Out.PNG" passes, "out.jpeg" or a bare
    // "png" fails.
    const std::string ext = Lower(o.Output.size() >= 4 ? o.Output.substr(o.Output.size() - 4) : o.Output);
    if (ext != ".png" && ext != ".bmp" && ext != ".pdf" && ext != ".svg")
        throw EUsage("the output file must end in .png, .bmp, .pdf or .svg: " + o.Output);
    if (o.JD && o.DateText) throw EUsage("--jd and --date exclude each other");
    if (o.TimeText && !o.DateText) throw EUsage("--time needs --date");
    if (o.Step && !o.Frames) throw EUsage("--step needs --frames");
    // Parsed here only to validate, so a bad pattern is a usage error before Qt starts or a scene
    // loads; Render parses it again.
    if (o.Frames) ParseFramePattern(o.Output);
    return o;
}

// The scene file, read into the component as Solvista opens it. Returns whether the scene asks
// for the present instant (real-time mode).
bool LoadSceneFile(TSolarSystem& System, const std::string& Path) {
#if SOLVISTA_SCENE_READER
    TSceneRecord record;
    TSceneLoadResult result;
    // An open failure becomes a plain runtime_error, so main prints it without the --help hint.
    try {
        result = LoadScene(Path, System, record);
    } catch (const ESceneOpenError& e) {
        throw std::runtime_error(std::string("cannot read the scene: ") + e.what());
    }
    // Loaded yields the scene's real-time flag; UnknownVersion means the file is no scene at all;
    // any other status carries its own message.
    switch (result.Status) {
    case TSceneLoadStatus::Loaded:
        return record.RealTime;
    case TSceneLoadStatus::UnknownVersion:
        throw std::runtime_error(Path + " is not a Solvista scene file");
    default:
        throw std::runtime_error("cannot read the scene: " + result.Message);
    }
#else
    (void)System;
    (void)Path;
    // Without the scene reader any SCENE argument ends the run here.
    throw std::runtime_error("scene files are not supported yet");
#endif
}

void CheckInstant(Extended JD) {
    // Both ends are inclusive, and the negated form rejects NaN too.
    if (!(JD >= FirstJulianDay && JD <= LastJulianDay))
        throw std::runtime_error("the instant (JD " + FormatGeneral(JD) +
                                 ") lies outside the range 990924.5 .. 3912515.5 (2000 BC .. AD 6000)");
}

// Called only when --jd or --date is set. With --jd the calendar date comes from the Julian Day;
// otherwise the date text and then the time text are parsed into one record, whose Julian Day is
// checked.
TCalendarDate ChosenDate(const TRenderOptions& O) {
    if (O.JD) {
        // Checked before the conversion, which is not defined for Julian Days far out of range.
        CheckInstant(*O.JD);
        return JulianDayToCalendar(*O.JD, 0);
    }
    // The start value that the parse calls fill in.
    TCalendarDate d{1, 1, 2000, 0, 0, 0, 0};
    ParseDateString(*O.DateText, d);
    if (O.TimeText) ParseTimeString(*O.TimeText, d);
    CheckInstant(CalendarToJulianDay(d));
    return d;
}

// Order matters: the scene is loaded, then each given option overrides it, then the centre
// changes, then the table's bodies are added, and the instant is set last, once all bodies are in
// place.
void Render(const TRenderOptions& O) {
    BindPlan404();
    TSolarSystem system;
    // Without a scene the present instant is the default; with one, the scene's real-time flag
    // decides.
    bool now = !O.Scene;
    if (O.Scene) now = LoadSceneFile(system, *O.Scene);
    if (O.Plane) system.Plane = *O.Plane;
    if (O.RotX) system.SetRotX(*O.RotX);
    if (O.RotY) system.SetRotY(*O.RotY);
    if (O.RotZ) system.SetRotZ(*O.RotZ);
    if (O.Dim) system.SetDim(*O.Dim);
    if (O.Grid) system.GridMode = *O.Grid;
    for (auto& [name, on] : O.Switches)
        system.*SwitchFields().at(name) = on;
    // SetCenterObject is called only when the centre actually changes.
    if (O.Center && *O.Center != system.CenterObject()) system.SetCenterObject(*O.Center);
    if (O.AllObjects) {
        std::string location, table;
        SplitTableSpec(*O.AllObjects, "MPC", location, table);
        const TAllObjectsReport report = ReadAllObjects(location, table, system.AsteroidsFullList());
        // Skipped rows are reported on stderr but do not fail the run.
        if (report.Skipped > 0)
            std::fprintf(stderr, "solvista-render: %lld of %lld records skipped (no ellipse)\n",
                         static_cast<long long>(report.Skipped), static_cast<long long>(report.Rows));
    }
    // An explicit instant wins, then the present instant when asked for; otherwise the scene's own
    // date stays, and only then, with new bodies added, is Recompute called, since no SetDate
    // follows.
    if (O.JD || O.DateText)
        system.SetDate(ChosenDate(O));
    else if (now)
        system.SetDate(CurrentUT());
    else if (O.AllObjects)
        system.Recompute(); // the scene's date, now with the new bodies

    if (!O.Frames) {
        SaveSceneGraphic(system, O.Size, O.Output, O.Marks, O.Scheme);
        return;
    }
    // The same component for every frame: the scene, the table's bodies and the settings stay, only
    // the instant moves.
    const TFramePattern pattern = ParseFramePattern(O.Output);
    // Without --step frames are one day apart.
    const Extended first = system.JulianDay(), step = O.Step.value_or(1);
    // The last frame's instant is checked before any file is written: a first instant of 2451545
    // with 10 frames of step -1 ends at 2451536. Frames move linearly, so the last one is the far
    // end of the run.
    CheckInstant(first + (*O.Frames - 1) * step);
    for (int32_t k = 0; k < *O.Frames; ++k) {
        // Each instant is computed from first rather than by adding step again and again, so
        // rounding does not build up over many frames; frame 0 keeps the instant already set.
        if (k > 0) system.SetDate(JulianDayToCalendar(first + k * step, 0));
        SaveSceneGraphic(system, O.Size, FrameName(pattern, k), O.Marks, O.Scheme);
    }
}

// Drops Qt's debug, info and warning messages and prints only critical and fatal ones, with the
// program's prefix.
void QuietQtMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
    if (Type == QtCriticalMsg || Type == QtFatalMsg)
        std::fprintf(stderr, "solvista-render: %s\n", Message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help and then --version are answered before any parsing, wherever they stand on the line.
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        std::fputs(kUsage, stdout);
        return FinishOutput("solvista-render", 0);
    }
    if (std::find(args.begin(), args.end(), "--version") != args.end())
        return PrintVersion("solvista-render");
    try {
        const TRenderOptions options = ParseArguments(args);
        // Fonts and images need a GUI application object, but no screen.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qInstallMessageHandler(QuietQtMessages);
        int qtArgc = 1;
        // Qt sees only the program name, so it never takes or interprets this tool's own
        // arguments.
        char* qtArgv[] = {argv[0], nullptr};
        // Created after parsing so usage errors need no Qt; it must stay alive while Render draws.
        QGuiApplication app(qtArgc, qtArgv);
        Render(options);
    } catch (const EUsage& e) {
        std::fprintf(stderr, "solvista-render: %s\n(see solvista-render --help)\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "solvista-render: %s\n", e.what());
        return 2;
    }
    return 0;
}
