// The window tests need one QApplication for the whole run; they run on the offscreen platform.
#include "plt404.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Solvista");
    BindPlan404();
    return RUN_ALL_TESTS();
}
