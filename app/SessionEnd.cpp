#include "SessionEnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written to by the signal handler, read by the event loop: nothing else is safe in a handler.
int SignalPipe[2] = {-1, -1};
bool Ending = false;

void OnSignal(int Signal) {
    const int saved = errno;
    const char byte = static_cast<char>(Signal);
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TSessionEnd::TSessionEnd(QObject* Parent) : QObject(Parent) {
    if (SignalPipe[0] < 0 && ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        SignalPipe[0] = SignalPipe[1] = -1;
    if (SignalPipe[0] >= 0) {
        FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, [this] {
            char buf[16];
            while (::read(SignalPipe[0], buf, sizeof buf) > 0) {
            }
            End();
        });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
    }
#ifndef QT_NO_SESSIONMANAGER
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { End(); });
#endif
}

TSessionEnd::~TSessionEnd() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

void TSessionEnd::End() {
    if (FRequested) return;
    FRequested = Ending = true;
    // Closing the windows is the close box's path; quitting makes sure the loop ends even when a
    // secondary window or a box was open. The windows of no parent (the main window) close first,
    // so they keep what their secondary windows show before those go.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->parentWidget()) w->close();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool SessionEnding() {
    return Ending;
}
