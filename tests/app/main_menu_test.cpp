// The menu bar as a user meets it: its menus made of the window's actions, the keys Ctrl+Q,
// Ctrl+1..3 and F1, recent scenes kept in sv.ini across starts, and Save without a dialog.
#include "Application.h"
#include "MainMenu.h"
#include "ProgramInfo.h"
#include "SSystemsForm.h"
#include "SceneFile.h"
#include "TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::string Str(const QString& S) {
    return S.toStdString();
}

std::string ReadFile(const QString& Path) {
    std::ifstream in(Str(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QStringList Texts(const QMenu* M) {
    QStringList t;
    for (const QAction* a : M->actions())
        t << (a->isSeparator() ? QString("-") : a->text());
    return t;
}

class MainMenu : public ::testing::Test {
  protected:
    QString Path(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }
    TSolarSystemForm& Open() {
        if (!QFileInfo::exists(Path("template.orb"))) WriteScene(Path("template.orb")); // a quiet first start
        TFormOptions options;
        options.ProgramDir = Dir.path();
        options.UserDir = Dir.path();
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        Menu = new TMainMenu(*Form);
        Menu->OpenUrl = [this](const QUrl& Url) {
            Opened << Url;
            return Viewer;
        };
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->activateWindow();
        return *Form;
    }
    void WriteScene(const QString& File) {
        TSolarSystem system;
        EXPECT_EQ(SaveScene(Str(File), system, {}), "");
    }

    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
    TMainMenu* Menu = nullptr;
    QList<QUrl> Opened;
    bool Viewer = true;
};

} // namespace

TEST_F(MainMenu, HoldsTheWindowsActionsAndItsKeysWork) {
    TSolarSystemForm& f = Open();
    ASSERT_EQ(Menu->MenuBar->actions().size(), 3);
    EXPECT_EQ(Menu->MenuBar->actions()[0]->text(), "&File");
    EXPECT_EQ(Texts(Menu->FileMenu), QStringList({f.ActOpen()->text(), "Open &recent", "&Save", "Sa&ve as...",
                                                  "-", f.ActPrint()->text(), f.ActSaveAsBitmap()->text(),
                                                  f.ActLoadTemplate()->text(), "-", "&Quit"}));
    EXPECT_TRUE(Menu->FileMenu->actions().contains(f.ActOpen())) << "the window's own action, not a copy";
    EXPECT_TRUE(Menu->HelpMenu->actions().contains(f.ActAbout()));
    EXPECT_EQ(Menu->ActQuit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_GT(Menu->MenuBar->geometry().height(), 0);
    EXPECT_LE(Menu->MenuBar->geometry().bottom(), f.PaintBox()->geometry().top()) << "above the picture";

    // View: Ctrl+3 shows the Objects tab and the menu follows the tab shown.
    QTest::keyClick(&f, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(f.PageControl()->currentIndex(), 2);
    EXPECT_TRUE(Menu->ActTabs[2]->isChecked());
    f.PageControl()->setCurrentIndex(0);
    EXPECT_TRUE(Menu->ActTabs[0]->isChecked());

    // F1: the manual in the user's viewer; without a viewer, a message instead of nothing.
    QTest::keyClick(&f, Qt::Key_F1);
    ASSERT_FALSE(Opened.isEmpty());
    EXPECT_TRUE(Opened.front().isLocalFile() || Opened.front().scheme() == "man")
        << Str(Opened.front().toString());
    Viewer = false;
    QTest::keyClick(&f, Qt::Key_F1);
    EXPECT_EQ(Dialogs.Messages.size(), 1);

    // Ctrl+Q closes the window as its close box does: sv.ini and last.orb are written.
    QTest::keyClick(&f, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(f.isVisible());
    Form.reset();
    EXPECT_TRUE(QFileInfo::exists(Path("sv.ini")));
    EXPECT_TRUE(QFileInfo::exists(Path("last.orb")));
}

TEST_F(MainMenu, RecentScenesAreKeptInSvIniAndOpenFromTheMenu) {
    WriteScene(Path("a.orb"));
    WriteScene(Path("b.orb"));
    TSolarSystemForm& f = Open();
    EXPECT_FALSE(Menu->RecentMenu->isEnabled()) << "nothing recent on a first start";

    Dialogs.FileAnswer = Path("a.orb");
    f.ActOpen()->trigger();
    Dialogs.FileAnswer = Path("b.orb");
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Menu->RecentFiles(), QStringList({Path("b.orb"), Path("a.orb")}));
    EXPECT_NE(ReadFile(Path("sv.ini")).find("File1=" + Str(Path("b.orb"))), std::string::npos);
    Form.reset();

    // The next start lists them, and a click on one opens it.
    TSolarSystemForm& g = Open();
    ASSERT_EQ(Menu->RecentFiles(), QStringList({Path("b.orb"), Path("a.orb")}));
    emit Menu->RecentMenu->aboutToShow();
    ASSERT_EQ(Menu->RecentMenu->actions().size(), 2);
    EXPECT_EQ(Menu->RecentMenu->actions()[1]->text(), "&2 a.orb");
    Menu->RecentMenu->actions()[1]->trigger();
    EXPECT_EQ(g.FSceneFileName, Path("a.orb"));
    EXPECT_EQ(Menu->RecentFiles().front(), Path("a.orb"));

    // A scene that is gone: an error, and it leaves the list.
    QFile::remove(Path("b.orb"));
    emit Menu->RecentMenu->aboutToShow();
    Menu->RecentMenu->actions()[1]->trigger();
    EXPECT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_EQ(Menu->RecentFiles(), QStringList({Path("a.orb")}));
    EXPECT_EQ(g.FSceneFileName, Path("a.orb"));
    Form.reset();
    EXPECT_EQ(ReadFile(Path("sv.ini")).find("b.orb"), std::string::npos)
        << "the window's own writing keeps the list";
}

TEST_F(MainMenu, SaveWritesTheScenesFileWithoutAskingButAsksForTheAutomaticScene) {
    WriteScene(Path("mine.orb"));
    TSolarSystemForm& f = Open();
    // The automatic scene (last.orb or none) has no name of the user's: Save asks as Save As does.
    Dialogs.FileAnswer = Path("named.orb");
    Menu->ActSaveToScene->trigger();
    EXPECT_EQ(Dialogs.ProposedTitle, "Save file");
    EXPECT_TRUE(QFileInfo::exists(Path("named.orb")));
    EXPECT_EQ(f.FSceneFileName, Path("named.orb"));

    Dialogs.ProposedTitle.clear();
    QFile::remove(Path("named.orb"));
    Menu->ActSaveToScene->trigger();
    EXPECT_TRUE(Dialogs.ProposedTitle.isEmpty()) << "no dialog for a scene that has a name";
    EXPECT_TRUE(QFileInfo::exists(Path("named.orb")));
    EXPECT_EQ(Menu->RecentFiles().front(), Path("named.orb"));
}

// The window belongs to its launcher: the desktop file is named after the application's desktop
// file name (Wayland's app id), and its StartupWMClass is the class of WM_CLASS on X11, which is
// the application name. The version is the package's.
TEST(ApplicationNames, MatchTheLauncher) {
    SetApplicationNames();
    const QString launcher =
        QDir(SOLVISTA_DESKTOP_DIR).filePath(QGuiApplication::desktopFileName() + ".desktop");
    ASSERT_TRUE(QFileInfo::exists(launcher)) << Str(launcher);
    EXPECT_NE(ReadFile(launcher).find("\nStartupWMClass=" + Str(QApplication::applicationName()) + "\n"),
              std::string::npos);
    EXPECT_EQ(QApplication::applicationVersion(), SolvistaVersion());
}
