#include "Application.h"

#include <QApplication>

void SetApplicationNames() {
    QApplication::setApplicationName("Solvista");
}
