// The end of the program through the main window's real paths (the Exit button, the window
// manager's close request, the end of the desktop session) with the secondary windows open, inside
// the application's own event loop: the loop must end, and sv.ini and last.orb must be written
// with the secondary windows as the user left them.
#include "DescriptionForm.h"
#include "MonitorForm.h"
#include "SSystemsForm.h"
#include "SessionEnd.h"
#include "TestDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>

namespace {

enum class TEnd { ExitButton, CloseRequest, SessionEnd };

struct TCase {
    const char* Name;
    TEnd End;
    bool DescriptionFirst; // which secondary window the user opens first
};

class ProgramEnd : public ::testing::TestWithParam<TCase> {
  protected:
    QString Path(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }

    // Runs the application's loop until the program ends (0) or gives up after a while (-1).
    int RunLoop(const std::function<void()>& Act) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        limit.start(8000);
        QTimer::singleShot(0, Act);
        const int result = QApplication::exec();
        limit.stop();
        return result;
    }

    QTemporaryDir Dir;
    TTestDialogs Dialogs;
};

TEST_P(ProgramEnd, EndsTheLoopAndKeepsTheSecondaryWindowsInTheScene) {
    const TCase c = GetParam();
    TFormOptions options;
    options.ProgramDir = Dir.path();
    options.UserDir = Dir.path();
    options.Dialogs = &Dialogs;
    TSessionEnd session; // as the program has it
    auto form = std::make_unique<TSolarSystemForm>(options);
    TSolarSystemForm& f = *form;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    for (QToolButton* b : c.DescriptionFirst
                              ? std::vector{f.ViewTab().SBDescription(), f.ViewTab().SBMonitor()}
                              : std::vector{f.ViewTab().SBMonitor(), f.ViewTab().SBDescription()})
        QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(f.MonitorForm()->isVisible() && f.DescriptionForm()->isVisible());

    const int result = RunLoop([&] {
        switch (c.End) {
        case TEnd::ExitButton:
            QTest::mouseClick(f.findChild<QToolBar*>()->widgetForAction(f.ActExit()), Qt::LeftButton);
            break;
        case TEnd::CloseRequest:
            f.windowHandle()->close(); // as the window manager's close button asks
            break;
        case TEnd::SessionEnd:
            std::raise(SIGTERM);
            break;
        }
    });
    EXPECT_EQ(result, 0) << "the program did not end";
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.MonitorForm()->isVisible());
    EXPECT_FALSE(f.DescriptionForm()->isVisible());
    // Written at the close, before the window is destroyed.
    EXPECT_TRUE(QFile::exists(Path("sv.ini")));
    TSolarSystem system;
    TSceneRecord scene;
    ASSERT_EQ(LoadScene(Path("last.orb").toStdString(), system, scene).Status, TSceneLoadStatus::Loaded);
    EXPECT_TRUE(scene.MonitorVisible);
    EXPECT_TRUE(scene.DescriptionVisible);
    form.reset();

    // The next start shows them again.
    auto next = std::make_unique<TSolarSystemForm>(options);
    EXPECT_TRUE(next->MonitorForm()->isVisible());
    EXPECT_TRUE(next->DescriptionForm()->isVisible());
    EXPECT_TRUE(next->ViewTab().SBMonitor()->isChecked() && next->ViewTab().SBDescription()->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramEnd,
                         ::testing::Values(TCase{"ExitButton", TEnd::ExitButton, false},
                                           TCase{"ExitButtonDescriptionFirst", TEnd::ExitButton, true},
                                           TCase{"CloseRequest", TEnd::CloseRequest, false},
                                           TCase{"CloseRequestDescriptionFirst", TEnd::CloseRequest, true},
                                           TCase{"SessionEnd", TEnd::SessionEnd, false},
                                           TCase{"SessionEndDescriptionFirst", TEnd::SessionEnd, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
