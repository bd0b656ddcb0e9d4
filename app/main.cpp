// solvista: the information box while the main window starts, then the window's message loop.
#include "Application.h"
#include "DataLocations.h"
#include "Dialogs.h"
#include "InfoBoxes.h"
#include "MainMenu.h"
#include "ProgramInfo.h"
#include "SSystemsForm.h"
#include "SessionEnd.h"
#include "plt404.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace {

const char* const Usage = R"(usage: solvista [JD] [SCENE.orb]

Opens the planetarium window. Without arguments it shows the scene of the last session (or the
template scene on the first start); a Julian Day as the first argument sets the instant, the
remaining words name a scene file to open.

  -h, --help  print this help and exit
  --version   print the version and exit
)";

} // namespace

int main(int argc, char** argv) {
    // Answered before the window system is needed, so it works on a terminal without a display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return FinishOutput("solvista", 0);
        }
        if (arg == "--version") return PrintVersion("solvista");
    }
    if (!HaveDisplay()) return NoDisplay("solvista");
    QApplication app(argc, argv);
    SetApplicationNames();  // before the first window, whose WM_CLASS the names give
    TSessionEnd sessionEnd; // from the start: a log-out during start-up still keeps the scene
    TInfoBox info;
    info.show();
    info.repaint();
    QApplication::processEvents();

    try {
        BindPlan404();
    } catch (const EPlanetaryTheoryMissing& e) {
        // Without the planetary theory there is nothing to show.
        std::fprintf(stderr, "solvista: %s\n", e.what());
        info.hide();
        QMessageBox::critical(nullptr, "Solvista", QString::fromStdString(e.what()));
        return 1;
    }

    TQtDialogs dialogs;
    TFormOptions options;
    options.ProgramDir = QString::fromStdString(ProgramDataDirectory().string());
    if (IsInstalledProgram()) try {
            // An installation is never written to: settings go to the user's configuration folder,
            // the last scene to the user's data folder, graphics first to the pictures folder.
            const std::filesystem::path user = UserConfigDirectory(), data = UserDataDirectory();
            std::error_code ec;
            std::filesystem::create_directories(user, ec);
            std::filesystem::create_directories(data, ec);
            options.UserDir = QString::fromStdString(user.string());
            options.SceneDir = QString::fromStdString(data.string());
            options.BitmapDir = QString::fromStdString(PicturesDirectory().string());
        } catch (const std::exception& e) {
            // No home folder: nowhere to keep the user's files, and no shared place instead.
            std::fprintf(stderr, "solvista: %s\n", e.what());
            info.hide();
            QMessageBox::critical(nullptr, "Solvista", QString::fromStdString(e.what()));
            return 1;
        }
    options.Parameters = QApplication::arguments().mid(1);
    options.Dialogs = &dialogs;
    options.InfoBox = &info;
    int result = 0;
    {
        TSolarSystemForm form(options);
        new TMainMenu(form);
        form.show();
        if (!sessionEnd.Requested()) result = QApplication::exec();
    } // the window writes sv.ini and "last.orb" as it goes
    return result;
}
