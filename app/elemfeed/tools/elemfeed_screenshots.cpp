// Pictures of the importer window for the documentation: before and after importing the shipped
// excerpt with the MPCORB definition.
//   elemfeed-screenshots DIR        (writes DIR/elemfeed-before.png and DIR/elemfeed-after.png)
#include "ElemfeedForm.h"
#include "ProgramInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>

#include <cstdio>
#include <filesystem>
#include <string>

// The window is driven by calls in code rather than by a user. The picture taken before shows the
// loaded definition; the picture taken after shows the finished import.
int main(int argc, char** argv) {
    const char* const usage = "usage: elemfeed-screenshots DIR\n"
                              "\n"
                              "Writes DIR/elemfeed-before.png and DIR/elemfeed-after.png.\n"
                              "  -h, --help  print this help and exit\n"
                              "  --version   print the version and exit\n";
    const std::string arg = argc > 1 ? argv[1] : "";
    if (arg == "--help" || arg == "-h") {
        std::fputs(usage, stdout);
        return FinishOutput("elemfeed-screenshots", 0);
    }
    if (arg == "--version") return PrintVersion("elemfeed-screenshots");
    // Exactly one argument, the output folder, is accepted; a name starting with '-' is refused.
    if (argc != 2 || arg.empty() || arg[0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    // An offscreen platform is used unless the caller chose one, so no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0); // a text cursor always shown, whenever the picture is taken
    QApplication::setApplicationName("Solvista Elemfeed");
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    std::error_code made;
    std::filesystem::create_directories(out, made);
    // The input path "data/MPCORB_excerpt.DAT" is resolved against this folder.
    std::filesystem::current_path(
        std::filesystem::path(SOLVISTA_DATA_DIR).parent_path()); // short names in the picture
    const auto work = std::filesystem::temp_directory_path() / "elemfeed-screenshots";
    std::filesystem::create_directories(work);
    int status = 0;
    {
        // The temporary folder serves as both data location and program folder, so the table and
        // last.svi land there and are removed at the end.
        TElemfeedForm form(work.string(), work);
        form.ShowMessage = [](const QString& Text) {
            std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
        };
        // Every question is answered Yes, so an existing table is replaced without a dialog.
        form.Confirm = [](const QString&) { return true; };
        form.show();
        form.LoadDefinition(std::filesystem::path(SOLVISTA_DATA_DIR) / "mpcorb.svi");
        form.EditInputFileName->setText("data/MPCORB_excerpt.DAT");
        form.EditTableFileName->setText("asteroids");
        app.processEvents();
        if (!form.grab().save(QString::fromStdString((out / "elemfeed-before.png").string()))) status = 1;
        form.ButtonStartClick();
        QElapsedTimer t;
        t.start();
        // Events are handled in slices of at most 20 ms until the worker ends or two minutes pass.
        while (form.Running() && t.elapsed() < 120000)
            app.processEvents(QEventLoop::AllEvents, 20);
        // One more pass paints the final counts before the second grab.
        app.processEvents();
        if (!form.grab().save(QString::fromStdString((out / "elemfeed-after.png").string()))) status = 1;
        // The table is closed before the form is destroyed and the work folder is removed. Either
        // failed save sets status 1, but both pictures are still attempted.
        form.Importer().Table().Close();
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return status;
}
