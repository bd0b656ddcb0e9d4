#pragma once
// The end of a desktop session: the session manager's commit-data request, SIGTERM (how a session
// ends its programs at log-out) and SIGHUP (the terminal went away) close the windows as the close
// box does, so the main window keeps the scene in "last.orb" and its settings in sv.ini.
#include <QObject>

class QSocketNotifier;

class TSessionEnd : public QObject {
    Q_OBJECT
  public:
    // Catches the signals from now on; a signal that arrives before the event loop runs is handled
    // as soon as it runs (see Requested).
    explicit TSessionEnd(QObject* Parent = nullptr);
    ~TSessionEnd() override;
    // The session asked to end, possibly before the event loop started: then there is no loop to
    // leave, and the caller does not start one.
    bool Requested() const { return FRequested; }

  private:
    void End();
    QSocketNotifier* FNotifier = nullptr;
    bool FRequested = false;
};

// True once the session asked the program to end: nobody is there to answer a message box any
// more, so failures are logged instead of shown.
bool SessionEnding();
