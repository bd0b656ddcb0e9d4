#pragma once
// The main window's menu bar, made of the window's own actions: File (open, recent scenes, save,
// save as, print, save as graphic, quit), View (the three tabs) and Help (the manual, about).
// The tool bar and the context menu stay as they are. The recent scenes are kept in sv.ini,
// section RecentFiles, keys File1 (the latest) to File8.
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class TSolarSystemForm;

class TMainMenu : public QObject {
    Q_OBJECT
  public:
    // Puts the menu bar on top of Form; owned by Form.
    explicit TMainMenu(TSolarSystemForm& Form);

    static constexpr int MaxRecentFiles = 8;
    QStringList RecentFiles() const { return FRecent; }
    // Puts a scene file first in the recent list and keeps the list in sv.ini.
    void AddRecentFile(const QString& File);

    // The places of the manual, tried in order: the installed manual page, then the README.
    QList<QUrl> ManualUrls() const;
    // Opens a URL in the user's viewer; tests replace it.
    std::function<bool(const QUrl&)> OpenUrl;

    QMenuBar* MenuBar = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* RecentMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* ActSaveToScene = nullptr; // Save: to the scene file of the moment, without asking
    QAction* ActSaveAs = nullptr;      // Save As: the window's save action, with its dialog
    QAction* ActQuit = nullptr;
    QAction* ActManual = nullptr;
    QAction* ActTabs[3] = {};

  private:
    void NoteSceneFile(); // the window's scene file joins the list when it is a scene of the user's
    void FillRecentMenu();
    void OpenRecent(const QString& File);
    void SaveToScene();
    void ShowManual();
    void WriteRecentFiles() const;

    TSolarSystemForm& FForm;
    QStringList FRecent;
};
