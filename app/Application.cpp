/*
 * Hands Qt the application's name, version and desktop file name in one call.
 */
#include "Application.h"

#include "ProgramInfo.h"

#include <QApplication>

void SetApplicationNames() {
    QApplication::setApplicationName(ApplicationName);
    QApplication::setApplicationVersion(SolvistaVersion());
    QGuiApplication::setDesktopFileName(DesktopFileName);
}
