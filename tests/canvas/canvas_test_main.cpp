// The canvas tests draw with QPainter on images: one QGuiApplication, offscreen.
#include "plt404.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    BindPlan404();
    return RUN_ALL_TESTS();
}
