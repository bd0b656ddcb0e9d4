// Pictures of the main window for the documentation: each tab, the information box and the about
// box, as PNG files. Usage: solvista-screenshots OUTPUT_DIR [scene.orb]
// Boxes the window would show go to standard error instead, so it runs without a person.
#include "AsterForm.h"
#include "CreateIdxForm.h"
#include "DataFilesDlg.h"
#include "Dialogs.h"
#include "InfoBoxes.h"
#include "TableGridModel.h"
#include "SSystemsForm.h"
#include "plt404.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

class TConsoleDialogs : public TQtDialogs {
  public:
    void ShowError(QWidget*, const QString& Text) override { std::fprintf(stderr, "error: %s\n", qPrintable(Text)); }
    void ShowMessage(QWidget*, const QString& Text) override { std::fprintf(stderr, "%s\n", qPrintable(Text)); }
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Solvista");
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: solvista-screenshots OUTPUT_DIR [scene.orb]\n");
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
            form.PageControl->setCurrentIndex(tab);
            QTest::qWait(150);
            ok = Save(form, out.filePath(names[tab])) && ok;
        }
        TInfoBox info;
        info.show();
        QTest::qWait(50);
        ok = Save(info, out.filePath("info-box.png")) && ok;
        TAboutBox about;
        about.show();
        QTest::qWait(50);
        ok = Save(about, out.filePath("about-box.png")) && ok;
        // The object browser on the bundled table, sorted by class, three rows chosen; the data-files
        // dialog on the same location; the index window halfway.
        form.OpenBrowserTable("MPC", "asteroids.db");
        TAsterForm& browser = *form.AsterForm;
        browser.show();
        browser.DBGridTitleClick(5);
        browser.GotoRow(12);
        for (int row : {12, 14, 15}) browser.Model->ToggleRow(row);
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
