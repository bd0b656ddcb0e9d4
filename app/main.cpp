// solvista: the information box while the main window starts, then the window's message loop.
#include "Application.h"
#include "Dialogs.h"
#include "InfoBoxes.h"
#include "SSystemsForm.h"
#include "SessionEnd.h"
#include "plt404.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TSessionEnd sessionEnd; // from the start: a log-out during start-up still keeps the scene
    TInfoBox info;
    info.show();
    info.repaint();
    QApplication::processEvents();
    SetApplicationNames();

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
    options.ProgramDir = QApplication::applicationDirPath();
    options.Parameters = QApplication::arguments().mid(1);
    options.Dialogs = &dialogs;
    options.InfoBox = &info;
    int result = 0;
    {
        TSolarSystemForm form(options);
        form.show();
        if (!sessionEnd.Requested()) result = QApplication::exec();
    } // the window writes sv.ini and "last.orb" as it goes
    return result;
}
