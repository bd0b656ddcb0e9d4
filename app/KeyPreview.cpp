/*
 * Lets the window's action shortcuts win over the keys an edit would take, by filtering
 * ShortcutOverride events on the window's edits. Install creates one filter, parented to the
 * window, for the edits that exist at that moment; edits created later are not watched.
 */
#include "KeyPreview.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

TKeyPreview::TKeyPreview(QWidget& Window) : QObject(&Window), FWindow(Window) {}

void TKeyPreview::Install(QWidget& Window) {
    auto* preview = new TKeyPreview(Window);
    for (QLineEdit* edit : Window.findChildren<QLineEdit*>())
        edit->installEventFilter(preview);
}

bool TKeyPreview::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(Watched, Event);
    // Left unaccepted, the override lets the shortcut map give the key to the window's action.
    const auto* key = static_cast<QKeyEvent*>(Event);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : FWindow.actions())
        if (action->isEnabled() && action->shortcuts().contains(pressed)) return true;
    return QObject::eventFilter(Watched, Event);
}
