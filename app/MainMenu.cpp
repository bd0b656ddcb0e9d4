/*
 * Builds the main window's menu bar from the window's actions plus a few of its own, and keeps a
 * newest-first list of the user's scene files. The list is read from the ini file once, at
 * construction. AddRecentFile updates it after an open or a save, WriteRecentFiles writes it back
 * whole, and FillRecentMenu rebuilds the Open recent submenu from it. Save goes straight to the
 * current named scene, or falls back to the window's save dialog. Manual tries each URL from
 * ManualUrls in turn through the replaceable OpenUrl.
 */
#include "MainMenu.h"

#include "Dialogs.h"
#include "Files.h"
#include "IniFile.h"
#include "SSystemsForm.h"
#include "SceneFile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QTabWidget>

#include <system_error>

namespace {

// Converts to std::string, the form the ini file and the scene functions take.
std::string S(const QString& Q) {
    return Q.toStdString();
}

// A scene named by the user, as opposed to the automatic last.orb or the template.
bool IsNamedScene(const QString& File) {
    const QString name = QFileInfo(File).fileName();
    // The check ignores case, so "Last.ORB" also counts as automatic. An empty name is never a
    // named scene.
    return !File.isEmpty() && name.compare("last.orb", Qt::CaseInsensitive) != 0 &&
           name.compare("template.orb", Qt::CaseInsensitive) != 0;
}

} // namespace

TMainMenu::TMainMenu(TSolarSystemForm& Form) : QObject(&Form), FForm(Form) {
    OpenUrl = [](const QUrl& Url) { return QDesktopServices::openUrl(Url); };

    const TIniFile ini(S(FForm.FIniFileName));
    for (int i = 1; i <= MaxRecentFiles; ++i) {
        const QString file =
            QString::fromStdString(ini.ReadString("RecentFiles", "File" + std::to_string(i), ""));
        // Skips empty and repeated keys but keeps their order. If File1 and File3 hold the same
        // path, the list keeps it once, in first place.
        if (!file.isEmpty() && !FRecent.contains(file)) FRecent << file;
    }

    MenuBar = new QMenuBar(&FForm);
    // The window's own palette is black behind the scene; the menu bar keeps the desktop's.
    QPalette desktop = MenuBar->palette();
    // Copies these four roles from the application palette, so the bar's background and text
    // follow the desktop rather than the window.
    for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
        desktop.setColor(role, QApplication::palette().color(role));
    MenuBar->setPalette(desktop);
    // The bar fills its own background, so the window's black palette does not show through it.
    MenuBar->setAutoFillBackground(true);
    FileMenu = MenuBar->addMenu("&File");
    FileMenu->addAction(FForm.ActOpen());
    RecentMenu = FileMenu->addMenu("Open &recent");
    ActSaveToScene = FileMenu->addAction("&Save");
    ActSaveToScene->setStatusTip("save the scene to its file");
    ActSaveAs = FileMenu->addAction("Sa&ve as...");
    ActSaveAs->setShortcut(FForm.ActSave()->shortcut()); // shown here; the window's action has it
    ActSaveAs->setShortcutContext(Qt::WidgetShortcut);   // so the two never compete for the key
    FileMenu->addSeparator();
    FileMenu->addAction(FForm.ActPrint());
    FileMenu->addAction(FForm.ActSaveAsBitmap());
    FileMenu->addAction(FForm.ActLoadTemplate());
    FileMenu->addSeparator();
    ActQuit = FileMenu->addAction("&Quit");
    ActQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ActQuit->setShortcutContext(Qt::WindowShortcut);
    FForm.addAction(ActQuit); // the key works with the menu closed

    ViewMenu = MenuBar->addMenu("Vi&ew");
    auto* tabs = new QActionGroup(this);
    for (int i = 0; i < 3; ++i) {
        ActTabs[i] = ViewMenu->addAction(FForm.PageControl()->tabText(i));
        ActTabs[i]->setCheckable(true);
        // The shortcuts are Ctrl+1 to Ctrl+3; for i = 2, Key_1 + 2 gives Key_3. The group keeps
        // one tab checked at a time.
        ActTabs[i]->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
        FForm.addAction(ActTabs[i]);
        tabs->addAction(ActTabs[i]);
        connect(ActTabs[i], &QAction::triggered, this,
                [this, i] { FForm.PageControl()->setCurrentIndex(i); });
    }
    // Keeps the check mark on the current page, also when the tab itself is clicked. An index of
    // -1, meaning no tab, is ignored.
    auto followTab = [this](int Index) {
        if (Index >= 0 && Index < 3) ActTabs[Index]->setChecked(true);
    };
    followTab(FForm.PageControl()->currentIndex());
    connect(FForm.PageControl(), &QTabWidget::currentChanged, this, followTab);

    HelpMenu = MenuBar->addMenu("&Help");
    ActManual = HelpMenu->addAction("&Manual");
    ActManual->setShortcut(QKeySequence(Qt::Key_F1));
    ActManual->setShortcutContext(Qt::WindowShortcut);
    FForm.addAction(ActManual);
    HelpMenu->addSeparator();
    HelpMenu->addAction(FForm.ActAbout());

    // After the window's own handlers, which set the scene file.
    connect(FForm.ActOpen(), &QAction::triggered, this, &TMainMenu::NoteSceneFile);
    connect(FForm.ActSave(), &QAction::triggered, this, &TMainMenu::NoteSceneFile);
    connect(ActSaveToScene, &QAction::triggered, this, [this] { SaveToScene(); });
    // Save as only triggers the window's save action. Its own dialog then runs, and NoteSceneFile
    // follows through the connection above.
    connect(ActSaveAs, &QAction::triggered, FForm.ActSave(), &QAction::trigger);
    connect(ActQuit, &QAction::triggered, FForm.ActExit(), &QAction::trigger);
    connect(ActManual, &QAction::triggered, this, [this] { ShowManual(); });
    // Scenes opened otherwise (the command line, a drop) join the list when the menu opens.
    connect(FileMenu, &QMenu::aboutToShow, this, &TMainMenu::NoteSceneFile);
    connect(RecentMenu, &QMenu::aboutToShow, this, &TMainMenu::FillRecentMenu);
    // Filled at once, so the submenu is disabled from the start when there are no recent files.
    FillRecentMenu();

    // The bar is placed only when the window has a layout to carry it.
    if (FForm.layout()) FForm.layout()->setMenuBar(MenuBar);
}

void TMainMenu::NoteSceneFile() {
    // The file must also exist, so a scene name that does not point to a file stays off the list.
    if (IsNamedScene(FForm.FSceneFileName) && QFileInfo(FForm.FSceneFileName).isFile())
        AddRecentFile(FForm.FSceneFileName);
}

void TMainMenu::AddRecentFile(const QString& File) {
    // Uses the absolute path, so relative and absolute spellings of one file make a single entry.
    const QString file = QFileInfo(File).absoluteFilePath();
    // With the list [a, b, c], adding a changes nothing, and adding c gives [c, a, b].
    if (!FRecent.isEmpty() && FRecent.front() == file) return;
    FRecent.removeAll(file);
    FRecent.prepend(file);
    while (FRecent.size() > MaxRecentFiles)
        FRecent.removeLast();
    WriteRecentFiles();
    FillRecentMenu();
}

void TMainMenu::WriteRecentFiles() const {
    // Read afresh, so the window's own keys and its writing at the end stay as they are.
    TIniFile ini(S(FForm.FIniFileName));
    for (int i = 1; i <= MaxRecentFiles; ++i)
        ini.WriteString("RecentFiles", "File" + std::to_string(i),
                        i <= FRecent.size() ? S(FRecent[i - 1]) : "");
    try {
        ini.SaveToFile(S(FForm.FIniFileName));
    } catch (const std::system_error&) {
        // A write-protected sv.ini: the list lives on for this session.
    }
}

void TMainMenu::FillRecentMenu() {
    RecentMenu->clear();
    for (int i = 0; i < FRecent.size(); ++i) {
        const QString file = FRecent[i];
        // "&1 name" makes the digit the mnemonic; the tooltip and the status tip show the full
        // path.
        QAction* a = RecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(file).fileName()));
        a->setToolTip(file);
        a->setStatusTip(file);
        // Captures the path by value, since the list can change before the action is triggered.
        connect(a, &QAction::triggered, this, [this, file] { OpenRecent(file); });
    }
    RecentMenu->setEnabled(!FRecent.isEmpty());
}

void TMainMenu::OpenRecent(const QString& File) {
    try {
        FForm.LoadScene(File);
    } catch (const ESceneOpenError& e) {
        // Gone or unreadable: said, and taken off the list.
        FForm.Dialogs().ShowError(&FForm, QString::fromStdString(e.what()));
        FRecent.removeAll(File);
        WriteRecentFiles();
        FillRecentMenu();
        return;
    }
    // Reached only when LoadScene did not throw. The scene file is set here, and the file moves to
    // the front of the list.
    FForm.FSceneFileName = File;
    FForm.UpdateControls();
    AddRecentFile(File);
}

void TMainMenu::SaveToScene() {
    // The automatic last.orb and the template are no scene of the user's: ask for a name.
    if (!IsNamedScene(FForm.FSceneFileName)) {
        FForm.ActSave()->trigger();
        return;
    }
    // Only a save that reports success puts the file into the list.
    if (FForm.SaveScene(FForm.FSceneFileName)) AddRecentFile(FForm.FSceneFileName);
}

QList<QUrl> TMainMenu::ManualUrls() const {
    QList<QUrl> urls;
    if (IsInstalledProgram()) {
        // For an installed program, the manual page and the README are found beside the program's
        // data folder, one level up.
        const QDir share(QString::fromStdString(ProgramDataDirectory().string()));
        // share/solvista -> share/man/man1/solvista.1.gz and share/doc/solvista/README.md
        if (QFileInfo::exists(share.filePath("../man/man1/solvista.1.gz"))) urls << QUrl("man:solvista(1)");
        // cleanPath turns share/solvista/../doc into share/doc, so the local-file URL holds no
        // "..".
        const QString readme = QDir::cleanPath(share.filePath("../doc/solvista/README.md"));
        if (QFileInfo::exists(readme)) urls << QUrl::fromLocalFile(readme);
    }
#ifdef SOLVISTA_SOURCE_README
    // A README path built into the program is tried last, and only if it exists.
    if (QFileInfo::exists(SOLVISTA_SOURCE_README)) urls << QUrl::fromLocalFile(SOLVISTA_SOURCE_README);
#endif
    return urls;
}

void TMainMenu::ShowManual() {
    const QList<QUrl> urls = ManualUrls();
    // Stops at the first URL that a viewer opens.
    for (const QUrl& url : urls)
        if (OpenUrl(url)) return;
    // The message tells apart no manual found from no viewer able to open one, and in the second
    // case names the first URL tried.
    FForm.Dialogs().ShowMessage(&FForm, urls.isEmpty() ? QString("The manual is not installed.")
                                                       : "No viewer could open the manual (" +
                                                             urls.front().toString() + ").");
}
