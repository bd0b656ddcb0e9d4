// Pictures of the main window for the documentation: each tab, the monitor's layouts, the
// description window, the information box, the about box and the print and save-as-graphic
// dialogs, as PNG files. Usage: solvista-screenshots OUTPUT_DIR [JD] [scene.orb] [--description FILE.rtf]
// Boxes the window would show go to standard error instead, so it runs without a person.
#include "AsterForm.h"
#include "CreateIdxForm.h"
#include "DataFilesDlg.h"
#include "DescriptionForm.h"
#include "Dialogs.h"
#include "DirectionDlg.h"
#include "DirectionsDlg.h"
#include "InfoBoxes.h"
#include "MonitorForm.h"
#include "PrintDlg.h"
#include "ProgramInfo.h"
#include "SSystemsForm.h"
#include "SatellitesDlg.h"
#include "SaveAsBitmapDlg.h"
#include "TableGridModel.h"
#include "plt404.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPageSize>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <string>

namespace {

class TConsoleDialogs : public TQtDialogs {
  public:
    void ShowError(QWidget*, const QString& Text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(Text));
    }
    void ShowMessage(QWidget*, const QString& Text) override {
        std::fprintf(stderr, "%s\n", qPrintable(Text));
    }
    bool Confirm(QWidget*, const QString& Text) override {
        std::fprintf(stderr, "%s -> No\n", qPrintable(Text));
        return false;
    }
};

bool Save(QWidget& W, const QString& File) {
    const bool ok = W.grab().save(File, "PNG");
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(File));
    return ok;
}

const char* const Usage = "usage: solvista-screenshots OUTPUT_DIR [JD] [scene.orb] [--description FILE.rtf]\n"
                          "\n"
                          "Writes pictures of the main window and its dialogs as PNG files.\n"
                          "  --description FILE.rtf  show this text in the description window\n"
                          "  -h, --help  print this help and exit\n"
                          "  --version   print the version and exit\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return FinishOutput("solvista-screenshots", 0);
        }
        if (arg == "--version") return PrintVersion("solvista-screenshots");
        if (arg == "--description" && i + 1 < argc) {
            ++i;
            continue;
        }
        if (arg[0] == '-') {
            std::fprintf(stderr, "solvista-screenshots: unknown option %s\n%s", arg.c_str(), Usage);
            return 2;
        }
    }
    if (!HaveDisplay()) return NoDisplay("solvista-screenshots");
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0); // a text cursor always shown, whenever the picture is taken
    QApplication::setApplicationName("Solvista");
    QStringList args = QApplication::arguments();
    QString description;
    if (const qsizetype at = args.indexOf("--description"); at > 0) {
        description = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() < 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    BindPlan404();
    const QDir out(args[1]);
    QDir().mkpath(out.path());
    TConsoleDialogs dialogs;
    TFormOptions options;
    options.ProgramDir = QApplication::applicationDirPath();
    options.UserDir = QDir::tempPath(); // leave the user's sv.ini and last.orb alone
    options.Parameters = args.mid(2);
    options.Dialogs = &dialogs;
    bool ok = true;
    {
        TSolarSystemForm form(options);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "the window was not shown\n");
        form.KeepPaintBoxSquare();
        const char* names[] = {"main-window-time.png", "main-window-view.png", "main-window-objects.png"};
        for (int tab = 0; tab < 3; ++tab) {
            form.PageControl()->setCurrentIndex(tab);
            QTest::qWait(150);
            ok = Save(form, out.filePath(names[tab])) && ok;
        }
        // The monitor in its four layouts; the minor body is the scene's first, if it has one.
        QStringList bodies{"Saturn", "Titan (S VI)", "Moon"};
        if (form.System().AsteroidsList().Count() > 0)
            bodies << QString::fromStdString(form.System().AsteroidsList().Items(0)->Name);
        const char* layouts[] = {"monitor-planet.png", "monitor-satellite.png", "monitor-moon.png",
                                 "monitor-minor-body.png"};
        form.ShowMonitor(true);
        for (int i = 0; i < bodies.size(); ++i) {
            form.MonitorSelectObject(bodies[i]);
            QTest::qWait(100);
            ok = Save(*form.MonitorForm(), out.filePath(layouts[i])) && ok;
        }
        form.ShowMonitor(false);
        // The description window with the scene's text (empty when the scene has none).
        if (!description.isEmpty()) form.DescriptionForm()->LoadDescription(description);
        form.ShowDescription(true);
        QTest::qWait(100);
        ok = Save(*form.DescriptionForm(), out.filePath("description-window.png")) && ok;
        // The dialogs of tabs View and Objects, filled from the scene.
        TDirectionList lines;
        lines.Add(std::make_unique<TDirection>(9, 0, 0x808080));
        lines.Add(std::make_unique<TDirection>(0, 3, 0x0000FF));
        TDirectionsDlg directions(dialogs, &form);
        directions.SetLines(lines);
        directions.show();
        QTest::qWait(50);
        ok = Save(directions, out.filePath("lines-dialog.png")) && ok;
        TDirection line(0, 3, 0x0000FF);
        directions.DirectionDlg->SetLine(&line);
        directions.DirectionDlg->show();
        QTest::qWait(50);
        ok = Save(*directions.DirectionDlg, out.filePath("line-dialog.png")) && ok;
        directions.DirectionDlg->hide();
        directions.DirectionDlg->SetLine(nullptr);
        TSatellitesDlg satellites(&form);
        satellites.SetPlanets(form.System().PlanetsList());
        satellites.CBTethys->setChecked(false);
        satellites.show();
        QTest::qWait(50);
        ok = Save(satellites, out.filePath("satellites-dialog.png")) && ok;
        TInfoBox info;
        info.show();
        QTest::qWait(50);
        ok = Save(info, out.filePath("info-box.png")) && ok;
        TAboutBox about;
        about.show();
        QTest::qWait(50);
        ok = Save(about, out.filePath("about-box.png")) && ok;
        TPrintDlg print(dialogs);
        print.show();
        QTest::qWait(50);
        ok = Save(print, out.filePath("print-dialog.png")) && ok;
        // A printed page, as the print action makes it, in a PDF file (pdftoppm turns it into a picture).
        print.UsePdfFile(out.filePath("printed-page.pdf"));
        print.Printer().setPageSize(QPageSize(QPageSize::A4));
        print.RBColorWBG->setChecked(true);
        print.ApplyToPrinter();
        try {
            PrintScenePage(print.Printer(), form.System(), print.ColorScheme());
            std::printf("wrote %s\n", qPrintable(out.filePath("printed-page.pdf")));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "could not print: %s\n", e.what());
            ok = false;
        }
        form.PaintBox()->DrawScene();
        TSaveAsBitmapDlg graphic(dialogs);
        graphic.SetFileName(QDir::homePath() + "/");
        graphic.SetGraphicSize(500);
        graphic.show();
        QTest::qWait(50);
        ok = Save(graphic, out.filePath("save-as-graphic-dialog.png")) && ok;
        // The object browser on the bundled table, sorted by class, three rows chosen; the data-files
        // dialog on the same location; the index window halfway.
        form.OpenBrowserTable("MPC", "asteroids.db");
        TAsterForm& browser = *form.AsterForm();
        browser.show();
        browser.DBGridTitleClick(5);
        browser.GotoRow(12);
        for (int row : {12, 14, 15})
            browser.Model->ToggleRow(row);
        QTest::qWait(100);
        ok = Save(browser, out.filePath("object-browser.png")) && ok;
        TDataFilesDlg& files = *browser.DataFilesDlg;
        files.SetDataLocation("MPC");
        files.SelectTable("asteroids.db");
        files.show();
        QTest::qWait(50);
        ok = Save(files, out.filePath("data-files.png")) && ok;
        files.hide();
        browser.CreateIdxForm->ProgressBar->setValue(45);
        browser.CreateIdxForm->show();
        QTest::qWait(50);
        ok = Save(*browser.CreateIdxForm, out.filePath("creating-indices.png")) && ok;
        browser.CreateIdxForm->hide();
        browser.hide();
        form.FormDestroy(); // writes into the temporary folder only
    }
    return ok ? 0 : 1;
}
