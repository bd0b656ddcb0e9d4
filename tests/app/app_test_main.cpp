// The window tests need one QApplication for the whole run; they run on the offscreen platform.
#include "plt404.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen screen is 800 x 800 by default; the window's design place (508, 260) and size
    // (744 x 631) need a desktop of common size, or they are moved onto the screen.
    QTemporaryDir config;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && config.isValid()) {
        const QString file = config.filePath("screen.json");
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toLocal8Bit());
        }
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Solvista");
    BindPlan404();
    return RUN_ALL_TESTS();
}
