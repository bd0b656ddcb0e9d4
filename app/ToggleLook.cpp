#include "ToggleLook.h"

#include <QAbstractButton>

void ShowCheckedStatePlainly(QAbstractButton* Button) {
    // A style sheet draws the whole button, so the plain state gets a frame and face of its own.
    Button->setStyleSheet(
        "QToolButton { border: 1px solid palette(dark); border-radius: 2px; background: palette(button);"
        " padding: 0px; }"
        "QToolButton:hover { background: palette(light); }"
        "QToolButton:checked, QToolButton:pressed { background: palette(highlight);"
        " color: palette(highlighted-text); border-color: palette(shadow); }"
        "QToolButton:disabled { color: palette(mid); border-color: palette(midlight); }"
        "QToolButton:checked:disabled { background: palette(mid); color: palette(light); }");
}
