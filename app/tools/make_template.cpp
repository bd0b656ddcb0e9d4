// Writes the template scene: the inner planets with a few real minor bodies, in real-time mode so
// that it opens on the present instant. Usage: solvista-make-template OUTPUT.orb
#include "ProgramInfo.h"
#include "SceneFile.h"
#include "SolarSystem.h"
#include "plt404.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// MPCORB one-line elements, epoch 2024 Mar 31.0 TT (JD 2460400.5), J2000 ecliptic, degrees and AU.
struct TMpcElements {
    const char* Name;
    Extended MeanAnomaly, ArgPerihelion, Node, Incl, Ecc, DailyMotion, A;
};
constexpr TMpcElements Bodies[] = {
    {"(1) Ceres", 102.95073L, 73.36090L, 80.25353L, 10.58759L, 0.0790274L, 0.21412733L, 2.7670775L},
    {"(2) Pallas", 83.32723L, 310.88726L, 172.91472L, 34.92284L, 0.2303399L, 0.21373952L, 2.7704235L},
    {"(3) Juno", 82.18651L, 247.77597L, 169.84069L, 12.98975L, 0.2561868L, 0.22595087L, 2.6696851L},
    {"(4) Vesta", 223.65555L, 151.69318L, 103.70487L, 7.14391L, 0.0898971L, 0.27168892L, 2.3609571L},
    {"(433) Eros", 334.72747L, 178.89533L, 304.27657L, 10.82763L, 0.2227073L, 0.55974267L, 1.4581776L},
    {"(1566) Icarus", 344.75531L, 31.43692L, 87.95325L, 22.80165L, 0.8269214L, 0.88048633L, 1.0780882L},
};
constexpr Extended Epoch = 2460400.5L;

Extended Degrees360(Extended X) {
    X = std::fmod(X, 360.0L);
    return X < 0 ? X + 360 : X;
}

} // namespace

const char* const Usage = "usage: solvista-make-template OUTPUT.orb\n"
                          "\n"
                          "Writes the template scene that a first start of Solvista shows.\n"
                          "  -h, --help  print this help and exit\n"
                          "  --version   print the version and exit\n";

int main(int argc, char** argv) {
    const std::string arg = argc > 1 ? argv[1] : "";
    if (arg == "--help" || arg == "-h") {
        std::fputs(Usage, stdout);
        return FinishOutput("solvista-make-template", 0);
    }
    if (arg == "--version") return PrintVersion("solvista-make-template");
    // An option is never taken for the name of the file to write.
    if (argc != 2 || arg.empty() || arg[0] == '-') {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        BindPlan404();
        TSolarSystem system;
        system.SetDate(TCalendarDate{1, 1, 2025, 0, 0, 0, 0});
        system.SetDim(3.0L);
        system.SetRotX(60);
        system.SetRotZ(30);
        // A new component draws axes black and perpendiculars dark grey; on the template's black
        // background "Axes", "Rot. direction" and "Perpendiculars" must show something.
        system.AxesColor = 0xFFC080;          // light blue
        system.PerpendicularColor = 0x909090; // grey, brighter than the grid
        for (int32_t body = 4; body <= 8; ++body)
            system.Planet(body).Visible = false; // Jupiter .. Pluto
        for (const TMpcElements& b : Bodies) {
            TOrbitalElements e;
            e.Epoch = Epoch;
            e.Incl = b.Incl;
            e.Node = b.Node;
            e.Peri = Degrees360(b.Node + b.ArgPerihelion); // longitude of perihelion
            e.A = b.A;
            e.N = b.DailyMotion;
            e.Ecc = b.Ecc;
            e.L = Degrees360(b.MeanAnomaly + e.Peri); // mean longitude at the epoch
            system.AsteroidsList().Add(
                std::make_unique<TAsteroid>(b.Name, e, system.GetObjectColor(MinorBodyColorIndex)));
        }
        system.Recompute();

        TSceneRecord record;
        record.RealTime = true;
        record.TimeStep = 1;
        record.TimeUnit = 3;
        record.TableLocation = "MPC";
        record.TableName = "asteroids";
        record.DescriptionLines = {
            R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}})",
            R"(\f0\fs20 The inner planets with Ceres, Pallas, Juno, Vesta, Eros and Icarus; orbital elements of the)",
            R"( Minor Planet Center (MPCORB). The scene follows the clock (real-time mode).\par)", "}"};
        const std::string error = SaveScene(argv[1], system, record);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "solvista-make-template: %s\n", e.what());
        return 1;
    }
    return 0;
}
