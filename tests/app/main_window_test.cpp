// The main window with real widgets: start-up, sv.ini, the command line, the caption, the Time tab
// with its stepping, edits, real-time mode and animation, and scene files in the window.
#include "Application.h"
#include "DescriptionForm.h"
#include "MonitorForm.h"
#include "Rtf.h"
#include "SSystemsForm.h"
#include "TestDialogs.h"
#include "TimeControl.h"
#include "WindowGeometry.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

// Converts through QString::toStdString, which yields UTF-8, so the temporary paths can go both to
// std::ifstream and into gtest's failure messages.
std::string Str(const QString& S) {
    return S.toStdString();
}

// Reads the whole file as raw bytes. A file that is not there gives an empty string rather than an
// error, so a find on it gives npos and the check fails with a readable message.
std::string ReadFile(const QString& Path) {
    std::ifstream in(Str(Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Binary mode keeps every byte as given, so the "\r\n" line ends of the RTF companion and the raw
// scene bytes reach the disk unchanged. An existing file is truncated.
void WriteFile(const QString& Path, const std::string& Text) {
    std::ofstream out(Str(Path), std::ios::binary);
    out << Text;
}

// A description of one paragraph in the editor's font.
TRtfDocument OneParagraph(const std::string& Text, int HalfPoints, bool Bold = false,
                          TRtfAlign Align = TRtfAlign::Left) {
    // A single character format covers the whole run. HalfPoints follows RTF's half-point sizes,
    // so 24 is the 12-point size later expected for the converted description.
    TRtfCharFormat f;
    f.Font = "Arial";
    f.HalfPoints = HalfPoints;
    f.Bold = Bold;
    TRtfDocument d;
    // The paragraph gets the given alignment and one run of Text in format f; its second and third
    // fields are left false and empty.
    d.Paragraphs.push_back({Align, false, {}, {{f, Text}}});
    return d;
}

// The seventh field is the zone offset in minutes (the literal in
// ZeroAndAnimationStartKeepTheFirstDayInTheSpan sets it to 60). Left at 0 here, so every date
// built by this helper is a UT reading.
TCalendarDate Date(int D, int M, int Y, int H = 0, int Min = 0, int S = 0) {
    return {D, M, Y, H, Min, S, 0};
}

// Signed difference A minus B, from Julian days at 86400 seconds a day. For example, 2 January
// 2000 against 1 January 2000 gives 86400, and the order of the arguments flips the sign.
Extended SecondsBetween(const TCalendarDate& A, const TCalendarDate& B) {
    return (CalendarToJulianDay(A) - CalendarToJulianDay(B)) * 86400;
}

// Each test gets a fresh temporary directory that serves as both program and user folder. So
// template.orb, last.orb and sv.ini are absent unless a test writes them, and they vanish with the
// test.
class MainWindow : public ::testing::Test {
  protected:
    QString Path(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }

    // Parameters stand for the command line. The window is built but not shown; tests that need
    // painting, focus or key shortcuts call show() themselves. Call Close before opening again:
    // the old window is destroyed only after the new one is built, and its exit writes would come
    // after the new window had read sv.ini and last.orb.
    TSolarSystemForm& Open(const QStringList& Parameters = {}) {
        TFormOptions options;
        options.ProgramDir = Dir.path();
        options.UserDir = Dir.path();
        options.Parameters = Parameters;
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        return *Form;
    }
    // Destroying the window is its exit. Tests read sv.ini and last.orb only after this, because
    // that is when they are written.
    void Close() { Form.reset(); }

    // A scene at Date with the given window fields, written by the scene-file code itself.
    void WriteScene(const QString& File, const TCalendarDate& At, const TSceneRecord& Record = {}) {
        // A default system with only its date changed, so each scene differs from the defaults
        // just by the date and the record's window fields.
        TSolarSystem system;
        system.SetDate(At);
        // An empty string from SaveScene means success. ASSERT_EQ inside this void helper returns
        // only from the helper; the calling test goes on after recording the failure.
        ASSERT_EQ(SaveScene(Str(File), system, Record), "");
    }

    // The window at a date, with a time step typed and a unit button clicked.
    void SetStep(const QString& Text, QToolButton* Unit) {
        // The text goes in before the click, because the tests read the step, its label and the
        // unit only after a unit button has been clicked.
        Form->TimeTab().ETimeValue()->setText(Text);
        Unit->click();
    }

    // Dir and Dialogs are declared before Form, so they are destroyed after it. The window's exit
    // can still write into the directory and report into Dialogs, which it points to.
    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
};

// --- Start and end ------------------------------------------------------------------------------

TEST_F(MainWindow, FirstStartOpensTheTemplateSilentlyButABrokenLastSceneIsReported) {
    // The template carries the hour unit. Seeing it after start proves the template was loaded,
    // not merely looked for.
    TSceneRecord record;
    record.TimeUnit = tuHour;
    WriteScene(Path("template.orb"), Date(3, 3, 2003, 3, 0), record);
    // 2451545 is the Julian Day of 1 January 2000 at 12:00 UT, as the caption test below shows.
    TSolarSystemForm& f = Open({"2451545"});
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("; "));
    EXPECT_EQ(f.TimeTab().TimeUnit(), tuHour);
    // The template is loaded but the scene takes the name last.orb, so the exit writes last.orb
    // and never overwrites the template.
    EXPECT_EQ(f.FSceneFileName, Path("last.orb"));
    EXPECT_EQ(CalendarToJulianDay(f.FDate), 2451545); // the command line's instant still applies
    Close();
    // A last scene that is there but broken says so.
    WriteFile(Path("last.orb"), "\x06\x07sv v1.6\x05");
    // Now last.orb exists but holds only a signature and one byte. The window must report it
    // instead of silently falling back to the template.
    Open();
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_TRUE(Dialogs.Errors[0].contains("last.orb")) << Str(Dialogs.Errors[0]);
    Close();
    // So does a scene named on the command line that is not there.
    Open({"gone.orb"});
    ASSERT_EQ(Dialogs.Errors.size(), 2);
    EXPECT_TRUE(Dialogs.Errors[1].contains("gone.orb")) << Str(Dialogs.Errors[1]);
}

TEST_F(MainWindow, FirstStartWithoutTemplateReportsItUsesDefaultsAndWritesBothFilesAtExit) {
    // With neither template nor last scene, exactly one error names the template, and every
    // default below comes from the window itself.
    TSolarSystemForm& f = Open();
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_TRUE(Dialogs.Errors[0].contains("template.orb")) << Str(Dialogs.Errors[0]);
    // Default geometry, starting page and bitmap size. The ini check below expects these same
    // numbers written back.
    EXPECT_EQ(f.pos(), QPoint(508, 260));
    EXPECT_EQ(f.size(), QSize(744, 631));
    EXPECT_EQ(f.PageControl()->currentIndex(), 1);
    EXPECT_EQ(f.FBitmapSize, 500);
    EXPECT_TRUE(f.FSceneFileName.isEmpty());
    // The start date is the present in UT, within five seconds. Neither timer runs, so the date
    // will not move on its own.
    EXPECT_LT(std::abs(SecondsBetween(f.FDate, CurrentUT())), 5);
    EXPECT_FALSE(f.TimeTab().AnimationTimer()->isActive());
    EXPECT_FALSE(f.TimeTab().RealTimeTimer()->isActive());
    Close();

    // The sections are checked as whole text runs, so key order counts: Top comes before Left in
    // [MainForm] even though pos() is (Left, Top).
    const std::string ini = ReadFile(Path("sv.ini"));
    EXPECT_NE(ini.find("[MainForm]\nTop=260\nLeft=508\nWidth=744\nHeight=631\nPage=1\n"), std::string::npos)
        << ini;
    EXPECT_NE(ini.find("[Colors]\nColor0=0\nColor1=0\nColor2=5263440\n"), std::string::npos) << ini;
    // The bitmap path is the user directory made absolute, with a trailing slash.
    EXPECT_NE(ini.find("[Bitmap]\nSize=500\nPath=" + Str(QDir(Dir.path()).absolutePath()) + "/\n"),
              std::string::npos)
        << ini;
    // Both comparisons together pin the order of the three window sections in the file.
    EXPECT_LT(ini.find("[MainForm]"), ini.find("[DescriptionForm]"));
    EXPECT_LT(ini.find("[DescriptionForm]"), ini.find("[MonitorForm]"));
    // Only the first nine bytes are compared, so this checks the current format's signature, not
    // the scene's content.
    EXPECT_EQ(ReadFile(Path("last.orb")).substr(0, 9), std::string("\x06\x07sv v1.6", 9));

    // The next start finds both and says nothing.
    Open();
    EXPECT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_EQ(Form->FSceneFileName, Path("last.orb"));
}

TEST_F(MainWindow, SettingsAreAppliedAndUnknownKeysSurviveTheWrite) {
    // Top and Left map to y and x, so pos() is (50, 100). The [Mine] section belongs to no window
    // and must still be there after the window rewrites the file.
    WriteFile(Path("sv.ini"), "[MainForm]\nTop=100\nLeft=50\nWidth=800\nHeight=700\nPage=2\n"
                              "[DescriptionForm]\nStayOnTop=1\n[MonitorForm]\nStayOnTop=0\n"
                              "[Mine]\nKey=kept\n[Bitmap]\nSize=640\nPath=/pictures/\n");
    TSolarSystemForm& f = Open();
    EXPECT_EQ(f.pos(), QPoint(50, 100));
    EXPECT_EQ(f.size(), QSize(800, 700));
    EXPECT_EQ(f.PageControl()->currentIndex(), 2);
    EXPECT_EQ(f.FBitmapSize, 640);
    EXPECT_EQ(f.FBitmapPath, "/pictures/");
    // The View tab's check boxes are read after UpdateControls, so the StayOnTop values from
    // sv.ini show there.
    f.UpdateControls();
    EXPECT_TRUE(f.ViewTab().CBDescriptionStayOnTop()->isChecked());
    EXPECT_FALSE(f.ViewTab().CBMonitorStayOnTop()->isChecked());

    // Shift+Tab on the last tab goes round to Time.
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Page 2 is the last tab, so the next-tab action wraps round to 0, and Page=0 is what the exit
    // writes.
    QTest::keyClick(&f, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.PageControl()->currentIndex(), 0);
    Close();

    const std::string ini = ReadFile(Path("sv.ini"));
    EXPECT_NE(ini.find("[Mine]\nKey=kept\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Page=0\n"), std::string::npos) << ini;
    // StayOnTop=1 directly followed by Top= shows that the window keeps the existing key first and
    // adds its own geometry keys after it in the same section.
    EXPECT_NE(ini.find("[DescriptionForm]\nStayOnTop=1\nTop="), std::string::npos) << ini;
    EXPECT_NE(ini.find("Path=/pictures/\n"), std::string::npos) << ini;
}

TEST_F(MainWindow, StoredGeometryIsFittedIntoTheScreen) {
    // The shifted area lies wholly left of the origin, as a second screen placed to the left
    // would, so negative coordinates there are valid.
    const QRect screen(0, 0, 1920, 1080), shifted(-1920, 40, 1920, 1040);
    const QSize minimum(674, 550);
    struct Case {
        int Left, Top, Width, Height;
        QRect Area, Expected;
    } cases[] = {
        {508, 260, 744, 631, screen, {508, 260, 744, 631}},    // fits: kept
        {5000, 4000, 744, 631, screen, {1176, 449, 744, 631}}, // off the screen: moved in
        {-900, -50, 800, 600, screen, {0, 0, 800, 600}},
        {100, 100, 99999999, 99999999, screen, {0, 0, 1920, 1080}}, // larger than the screen
        {100, 100, 10, 10, screen, {100, 100, 674, 550}},           // the minimum holds
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX, screen, {0, 0, 1920, 1080}},
        {-1500, 100, 800, 600, shifted, {-1500, 100, 800, 600}},  // a screen left of the first
        {100, 100, 800, 600, {0, 0, 640, 480}, {0, 0, 674, 550}}, // a screen below the minimum
    };
    // Worked case: at 5000,4000 a 744x631 window is moved to 1920−744 = 1176 and 1080−631 = 449.
    // When the area is smaller than the minimum, the minimum wins and the window sits at the
    // area's corner.
    for (const Case& c : cases)
        EXPECT_EQ(FitIntoArea(c.Left, c.Top, c.Width, c.Height, c.Area, minimum), c.Expected)
            << c.Left << " " << c.Width;

    // The window itself, from a damaged sv.ini.
    WriteFile(Path("sv.ini"), "[MainForm]\nTop=4000\nLeft=5000\nWidth=99999999\nHeight=700\n");
    TSolarSystemForm& f = Open();
    // The real window is checked against the primary screen's available area. The too-large width
    // shrinks to the area's width while the valid height of 700 stays.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(f.geometry()))
        << f.geometry().x() << "," << f.geometry().y() << " " << f.width() << "x" << f.height();
    EXPECT_EQ(f.width(), area.width());
    EXPECT_EQ(f.height(), 700);
}

TEST_F(MainWindow, WriteProtectedSettingsAndScenesAreKeptAndTheReasonIsShown) {
    // sv.ini is made read-only before the window starts, so reading works but the exit's write
    // fails.
    WriteFile(Path("sv.ini"), "[MainForm]\nPage=2\n");
    ASSERT_TRUE(
        QFile::setPermissions(Path("sv.ini"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    TSolarSystemForm& f = Open();
    // Clearing drops the missing-template error of the start, so the list below holds only the two
    // write failures.
    Dialogs.Errors.clear();
    WriteScene(Path("kept.orb"), Date(1, 1, 1999));
    const std::string scene = ReadFile(Path("kept.orb"));
    // Owner read only: the save the user asks for must fail and leave the earlier content byte for
    // byte.
    ASSERT_TRUE(QFile::setPermissions(Path("kept.orb"), QFile::ReadOwner));
    Dialogs.FileAnswer = Path("kept.orb");
    f.ActSave()->trigger();
    Close();
    // The scene's failure comes first and the settings' failure second, because sv.ini is written
    // only when the window is destroyed in Close. Each message carries the path and the system's
    // reason.
    EXPECT_EQ(Dialogs.Errors,
              (QStringList{"Could not create file " + Path("kept.orb") + ".\nPermission denied.",
                           "Could not create file " + Path("sv.ini") + ".\nPermission denied."}));
    EXPECT_EQ(ReadFile(Path("kept.orb")), scene);
    EXPECT_EQ(ReadFile(Path("sv.ini")), "[MainForm]\nPage=2\n");
}

// Every time labelled UT is UT, also in a zone east of Greenwich (the tests run one hour east): the
// command line's Julian Day, the Now button and the real-time mode.
TEST_F(MainWindow, TimesLabelledUtAreUtEastOfGreenwich) {
    // The expected texts below assume local time one hour east. Without that zone the test cannot
    // tell a UT reading from a local one, so it stops here.
    ASSERT_EQ(LocalZoneMinutes, 60) << "the app tests run with TZ=SVT-1 (one hour east, no daylight saving)";
    // The last scene's date in 2010 must give way to the command line's Julian Day, while the
    // scene itself is still loaded.
    WriteScene(Path("last.orb"), Date(5, 5, 2010, 8, 0));
    TSolarSystemForm& f = Open({"2451545"});
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
    EXPECT_EQ(f.FSceneFileName, Path("last.orb"));
    EXPECT_EQ(f.TimeTab().EDate()->text(), "01.01.2000");
    EXPECT_EQ(f.TimeTab().ETime()->text(), "12:00");
    EXPECT_EQ(f.FDate.ZoneMinutes, 0);
    EXPECT_EQ(f.windowTitle(), "Solvista - 01.01.2000 - 12:00 UT");
    EXPECT_EQ(f.TimeTab().JDLabel()->text(), "JD 2451545.000");

    // Checks both the instant and the clock reading of the window's date against the UT clock.
    auto expectNowInUt = [&f] {
        const TCalendarDate now = CurrentUT();
        EXPECT_EQ(f.FDate.ZoneMinutes, 0);
        EXPECT_LT(std::abs(SecondsBetween(f.FDate, now)), 5);
        // The clock reading itself, not only the instant: a local reading would be an hour ahead.
        const int shown = f.FDate.Hour * 60 + f.FDate.Minute, utc = now.Hour * 60 + now.Minute;
        EXPECT_LE(std::abs(shown - utc) % (24 * 60 - 1), 1) << Str(f.TimeTab().ETime()->text());
    };
    // Real mouse clicks go through the same button signals a user triggers. The real-time button
    // is checked after Now, so both paths must produce UT.
    QTest::mouseClick(f.TimeTab().SBNow(), Qt::LeftButton);
    expectNowInUt();
    QTest::mouseClick(f.TimeTab().SBRealTime(), Qt::LeftButton);
    ASSERT_TRUE(f.TimeTab().RealTime());
    expectNowInUt();
}

// A Julian Day on the command line wins over a scene in real-time mode: the date stays, and no
// real-time tick a minute later takes it to the present.
TEST_F(MainWindow, CommandLineJulianDayEndsTheScenesRealTimeMode) {
    // The scene is saved in real-time mode at 1990. Without the command line it would open on the
    // present (see RealTimeSceneOpensOnThePresentInstant).
    TSceneRecord record;
    record.RealTime = true;
    WriteScene(Path("last.orb"), Date(1, 1, 1990), record);
    TSolarSystemForm& f = Open({"2451545"});
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
    EXPECT_EQ(CalendarToJulianDay(f.FDate), 2451545);
    EXPECT_EQ(f.TimeTab().EDate()->text(), "01.01.2000");
    EXPECT_FALSE(f.TimeTab().RealTime());
    EXPECT_FALSE(f.TimeTab().SBRealTime()->isChecked());
    EXPECT_FALSE(f.TimeTab().RealTimeTimer()->isActive());
}

TEST_F(MainWindow, CommandLineNumberOutsideTheRangeStartsTheSceneName) {
    // Name starting with a number: 100 is not in the Julian Day range, so the three parameters are
    // joined with spaces into one file name.
    WriteScene(Path("100 my scene.orb"), Date(2, 2, 2002, 6, 0));
    const QString cwd = QDir::currentPath();
    // The name is relative, so it is resolved against the current directory. That directory is set
    // to the test folder only for the window's start and restored at once, so other tests keep
    // their working directory.
    QDir::setCurrent(Dir.path());
    TSolarSystemForm& f = Open({"100", "my", "scene.orb"});
    QDir::setCurrent(cwd);
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("; "));
    // The scene name stays exactly as given, relative, not turned into an absolute path.
    EXPECT_EQ(f.FSceneFileName, "100 my scene.orb");
    EXPECT_EQ(f.FDate, Date(2, 2, 2002, 6, 0));
}

TEST_F(MainWindow, MissingSceneSkipsTheCommandLineJulianDay) {
    // No scene at all, only the missing template error. The given Julian Day is not applied
    // either, and the date stays the present.
    TSolarSystemForm& f = Open({"2451545"});
    EXPECT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_LT(std::abs(SecondsBetween(f.FDate, CurrentUT())), 5);
}

// ParseStartArguments is given its parameters and '.' as the decimal separator. Cases with no
// Julian Day expect std::nullopt, and every case expects the joined, trimmed scene name.
TEST_F(MainWindow, StartArgumentsTable) {
    struct Case {
        std::vector<std::string> Params;
        std::optional<Extended> JD;
        std::string Name;
    } cases[] = {
        {{}, std::nullopt, ""},
        {{"2451545"}, 2451545.0L, ""},
        {{"2451545.25", "a", "b.orb"}, 2451545.25L, "a b.orb"},
        {{"990924.5"}, 990924.5L, ""},            // first shown day
        {{"3912515.5"}, 3912515.5L, ""},          // last shown day
        {{"990924.4"}, std::nullopt, "990924.4"}, // just outside: a name
        {{"100", "my", "scene.orb"}, std::nullopt, "100 my scene.orb"},
        {{"  x.orb ", " "}, std::nullopt, "x.orb"},
    };
    // The two optionals must agree in being set before their values are compared, so a day parsed
    // where a name was expected fails here.
    for (const Case& c : cases) {
        const TStartArguments a = ParseStartArguments(c.Params, '.');
        EXPECT_EQ(a.JulianDay.has_value(), c.JD.has_value()) << c.Name;
        if (a.JulianDay && c.JD) {
            EXPECT_EQ(*a.JulianDay, *c.JD);
        }
        EXPECT_EQ(a.SceneFileName, c.Name);
    }
}

// --- Caption and date display -------------------------------------------------------------------

TEST_F(MainWindow, CaptionLabelsAndEditsFollowShowDate) {
    // Each case sets the date through ShowDate and then checks the caption, the two edits, the JD
    // label and the system's date together. The negative year gets a second BC form in the
    // caption. The time edit drops the hour's leading zero (9:05) while the caption keeps it
    // (09:05).
    TSolarSystemForm& f = Open();
    struct Case {
        TCalendarDate D;
        const char *Caption, *DateText, *TimeText, *JD;
    } cases[] = {
        {Date(15, 3, -44, 12, 0), "Solvista - 15.03.-43 (15.3.044 BC) - 12:00 UT", "15.03.-43", "12:00",
         "JD 1705426.000"},
        {Date(1, 1, 2000, 12, 0), "Solvista - 01.01.2000 - 12:00 UT", "01.01.2000", "12:00",
         "JD 2451545.000"},
        {Date(7, 6, 12, 9, 5), "Solvista - 07.06.12 - 09:05 UT", "07.06.12", "9:05", "JD 1725598.878"},
    };
    for (const Case& c : cases) {
        f.ShowDate(c.D);
        EXPECT_EQ(f.windowTitle(), c.Caption);
        EXPECT_EQ(f.TimeTab().EDate()->text(), c.DateText);
        EXPECT_EQ(f.TimeTab().ETime()->text(), c.TimeText);
        EXPECT_EQ(f.TimeTab().JDLabel()->text(), c.JD);
        EXPECT_EQ(f.System().Date(), c.D);
    }
    // The last shown instant is taken; a minute later is dropped and the kept date shown again.
    f.ShowDate(Date(2, 1, 6000));
    EXPECT_EQ(f.FDate, Date(2, 1, 6000));
    f.TimeTab().EDate()->setText("scribble");
    f.ShowDate(Date(2, 1, 6000, 0, 1));
    EXPECT_EQ(f.FDate, Date(2, 1, 6000));
    EXPECT_EQ(f.TimeTab().EDate()->text(), "02.01.6000");
}

// The display name follows the application name while none is set. Once probe has shown that, the
// real name is restored before the window is built.
TEST_F(MainWindow, TitlesCarryNoApplicationSuffix) {
    // A display name would be appended to every title by the window manager; without one, the
    // display name follows the application name.
    SetApplicationNames();
    EXPECT_EQ(QApplication::applicationName(), "Solvista");
    QApplication::setApplicationName("probe");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    QApplication::setApplicationName("Solvista");
    TSolarSystemForm& f = Open();
    // The caption must end in UT with nothing appended, because no display name is set that a
    // window manager could add.
    f.ShowDate(Date(15, 12, 2026, 13, 55));
    EXPECT_EQ(f.windowTitle(), "Solvista - 15.12.2026 - 13:55 UT");
}

// Two asteroids with the same elements. Both names appear in the one warning, joined by a comma.
TEST_F(MainWindow, MinorBodyWarningOnceEachTimeTheDateLeavesTheSpan) {
    TSolarSystemForm& f = Open();
    TOrbitalElements e{2460400.5L, 10.58759L,   80.25353L,  153.61443L,
                       2.7670775L, 0.21412733L, 0.0790274L, 256.56516L};
    f.System().AsteroidsList().Add(std::make_unique<TAsteroid>("Ceres", e, 0x008080));
    f.System().AsteroidsList().Add(std::make_unique<TAsteroid>("Vesta", e, 0x008080));
    // The last day before the span ends; the default step is one day (the animation test below
    // sees the next day at midnight).
    f.ShowDate(Date(31, 12, 2050, 12, 0));
    ASSERT_TRUE(f.ObjectsTab().GBOtherObjects()->isEnabled());
    const QString warning =
        "One or more objects can not be shown for the selected date due to uncertainties in the "
        "calculation of the position(s):\nCeres, Vesta.";
    // The box comes once the click's handler has returned.
    auto click = [](QToolButton* B) {
        B->click();
        QCoreApplication::processEvents();
    };
    // 31 December 2050 plus one day is 1 January 2051: the warning comes once, and the object
    // group is disabled.
    click(f.TimeTab().SBDateUpDown()->UpButton); // into 2051
    EXPECT_EQ(Dialogs.Messages, QStringList{warning});
    EXPECT_FALSE(f.ObjectsTab().GBOtherObjects()->isEnabled());
    // 2 January 2051 is still outside the span. No second box comes while the date stays outside.
    click(f.TimeTab().SBDateUpDown()->UpButton);
    EXPECT_EQ(Dialogs.Messages.size(), 1);
    click(f.TimeTab().SBDateUpDown()->DownButton);
    // Two steps back lead to 31 December 2050, inside again, so the group is enabled.
    click(f.TimeTab().SBDateUpDown()->DownButton); // back in 2050
    EXPECT_TRUE(f.ObjectsTab().GBOtherObjects()->isEnabled());
    // Leaving the span again gives the same warning a second time: it is shown once for each
    // leave, not once for the window's life.
    click(f.TimeTab().SBDateUpDown()->UpButton);
    EXPECT_EQ(Dialogs.Messages, (QStringList{warning, warning}));
}

// A message box that stays open for a while, as a person reads it: its own event loop runs.
class TSlowReader : public TTestDialogs {
  public:
    // The base records the message. qWait then runs the event loop for a second as a reader would,
    // so the animation timer can keep ticking while the box is open.
    void ShowMessage(QWidget* Parent, const QString& Text) override {
        TTestDialogs::ShowMessage(Parent, Text);
        DayOpened = Form->FDate.Day;
        QTest::qWait(1000);
        DayClosed = Form->FDate.Day;
    }
    // Set only after the window is built, because the window takes this object as its dialogs
    // before it exists. The days are read from the window's date as the box opens and closes.
    TSolarSystemForm* Form = nullptr;
    int DayOpened = 0, DayClosed = 0;
};

TEST_F(MainWindow, AnimationKeepsSteppingBehindTheMinorBodyWarning) {
    // The reader is declared before the window, so it is destroyed after it, and the window never
    // outlives its dialogs object.
    TSlowReader reader;
    TFormOptions options;
    options.ProgramDir = options.UserDir = Dir.path();
    options.Dialogs = &reader;
    TSolarSystemForm f(options);
    reader.Form = &f;
    TOrbitalElements e{2460400.5L, 10.58759L,   80.25353L,  153.61443L,
                       2.7670775L, 0.21412733L, 0.0790274L, 256.56516L};
    f.System().AsteroidsList().Add(std::make_unique<TAsteroid>("Ceres", e, 0x008080));
    // 12:00 on 30 December 2050. The first tick goes to midnight of the next day, 31 December, and
    // the second to 1 January 2051, which leaves the span and opens the box.
    f.ShowDate(Date(30, 12, 2050, 12, 0));
    f.TimeTab().SBStartAnimate()->click();
    QTest::qWait(2000);
    f.TimeTab().SBStopAnimate()->click();
    // One box in two seconds: the dates after 2051 are still outside, so no further warnings come.
    ASSERT_EQ(reader.Messages.size(), 1);
    // At the 200 ms animation interval, the second's wait inside the box gives room for several
    // ticks. So the day when the box closes must be at least two later.
    EXPECT_EQ(reader.DayOpened, 1); // 1 January 2051
    EXPECT_GE(reader.DayClosed, 3) << "the date stood still while the box was open";
}

// --- Time steps ---------------------------------------------------------------------------------

TEST_F(MainWindow, StepsWorkOnTheJulianDayInEveryUnit) {
    // Each case sets a start date, types the step and clicks a unit, then steps once up or down.
    // The label and field are expected to show the typed step unchanged.
    TSolarSystemForm& f = Open();
    struct Case {
        const char* StepText;
        // Member-function pointer to one of the tab's unit-button getters, called at the loop
        // through the current tab.
        QToolButton* (TTimeTab::*Unit)() const;
        bool Up;
        TCalendarDate Start, Expected;
        const char* Label;
    } cases[] = {
        {"2", &TTimeTab::SBHours, true, Date(1, 1, 2000), Date(1, 1, 2000, 2, 0), "2 hour(s)"},
        {"90", &TTimeTab::SBMinutes, false, Date(1, 1, 2000), Date(31, 12, 1999, 22, 30), "90 minute(s)"},
        {"-1", &TTimeTab::SBDays, true, Date(1, 1, 2000), Date(31, 12, 1999), "-1 day(s)"},
        {"1", &TTimeTab::SBSidYears, true, Date(1, 1, 2000), Date(31, 12, 2000, 6, 9, 10), "1 sid. year(s)"},
        {"0.5", &TTimeTab::SBDays, true, Date(1, 1, 2000, 18, 0), Date(2, 1, 2000, 6, 0), "0.5 day(s)"},
        // Refused at the limits: the date stays.
        {"1", &TTimeTab::SBSidYears, true, Date(31, 12, 5999), Date(31, 12, 5999), "1 sid. year(s)"},
        {"1", &TTimeTab::SBDays, false, Date(2, 1, -2000), Date(2, 1, -2000), "1 day(s)"},
    };
    for (const Case& c : cases) {
        f.ShowDate(c.Start);
        // The ->* call picks the case's unit button on the tab that exists now.
        SetStep(c.StepText, (f.TimeTab().*c.Unit)());
        (c.Up ? f.TimeTab().SBDateUpDown()->UpButton : f.TimeTab().SBDateUpDown()->DownButton)->click();
        // Worked cases: 90 minutes back from midnight on 1 January 2000 gives 31 December 1999
        // 22:30. Half a day from 18:00 gives 06:00 the next day. A step of −1 upwards goes one day
        // back.
        EXPECT_EQ(f.FDate, c.Expected) << c.StepText << " " << FormatDateNumeric(f.FDate) << " "
                                       << FormatTime(f.FDate, tfHourMinuteSecond);
        EXPECT_EQ(f.TimeTab().LTimeStep()->text(), c.Label);
        EXPECT_EQ(f.TimeTab().ETimeValue()->text(), c.StepText);
    }
    // A step that is no number keeps the last one.
    SetStep("abc", f.TimeTab().SBHours());
    EXPECT_EQ(f.TimeTab().TimeStep(), 1);
    EXPECT_EQ(f.TimeTab().ETimeValue()->text(), "1");
    EXPECT_EQ(f.TimeTab().LTimeStep()->text(), "1 hour(s)");
    EXPECT_EQ(f.TimeTab().TimeUnit(), tuHour);
}

// Here SteppedJulianDay is called directly with the start, the step, the unit and the direction. A
// step that leaves the span gives std::nullopt instead of a day.
TEST_F(MainWindow, StepsThatLeaveTheSpanOnEitherSideAreRefused) {
    // A negative or huge step (typed, or read from a scene file) carries the date out on the far
    // side of its direction of travel; that result must not reach the calendar conversion.
    const Extended inf = std::numeric_limits<Extended>::infinity();
    struct Case {
        Extended Step;
        bool Forward;
        std::optional<Extended> Expected;
    } cases[] = {
        {-1, true, 2451544.0L},         // a negative step goes back
        {-1e300L, true, std::nullopt},  // ... but not out of the span below
        {-1e300L, false, std::nullopt}, // nor above
        {-inf, true, std::nullopt},     {std::numeric_limits<Extended>::quiet_NaN(), false, std::nullopt},
        {1461000, true, std::nullopt}, // over the last day in the direction of travel
        {1460620, true, 3912165.0L},
    };
    // Worked: 2451545 + 1460620 = 3912165 is inside. 2451545 + 1461000 = 3912545 lies past the
    // last shown day 3912515.5 and is refused. A NaN or infinite step is refused too.
    for (const Case& c : cases) {
        const auto j = SteppedJulianDay(2451545, c.Step, tuDay, c.Forward);
        EXPECT_EQ(j, c.Expected) << static_cast<double>(c.Step) << (c.Forward ? " forward" : " backward");
    }
    // 990925.5 − 1 = 990924.5, exactly the first shown day: the bound counts as inside.
    EXPECT_EQ(SteppedJulianDay(990925.5L, 1, tuDay, false), 990924.5L); // the first day itself is taken

    // A typed step beyond the range of reals is no number: the last step stays.
    TSolarSystemForm& f = Open();
    f.ShowDate(Date(1, 1, 2000));
    // 1e5000 overflows every real type, so the parse fails like "abc" and the step of 1 day stays.
    SetStep("-1e5000", f.TimeTab().SBDays());
    EXPECT_EQ(f.TimeTab().TimeStep(), 1);
    EXPECT_EQ(f.TimeTab().ETimeValue()->text(), "1");
    // −1e7 days forward ends far before the first day. The date stays and, as the error count
    // shows, no error box appears.
    SetStep("-1e7", f.TimeTab().SBDays());
    f.TimeTab().SBDateUpDown()->UpButton->click();
    EXPECT_EQ(f.FDate, Date(1, 1, 2000));
    EXPECT_EQ(Dialogs.Errors.size(), 1); // only the missing template
}

TEST_F(MainWindow, ZeroAndAnimationStartKeepTheFirstDayInTheSpan) {
    // 01:30 on the first shown day, one hour east of Greenwich, is 00:30 UT; its local midnight
    // lies before the span.
    TSolarSystemForm& f = Open();
    // The last field, 60, puts this reading one hour east, so it is 00:30 UT on the first shown
    // day.
    const TCalendarDate early{2, 1, -2000, 1, 30, 0, 60};
    f.ShowDate(early);
    ASSERT_EQ(f.FDate, early);
    // Zero would go to local midnight of this day, which is before the span, so the date is kept
    // unchanged.
    f.TimeTab().SBZero()->click();
    EXPECT_EQ(f.FDate, early);
    EXPECT_EQ(f.TimeTab().ETime()->text(), "1:30");
    f.TimeTab().SBStartAnimate()->click();
    // The timer stops right after start, so the only tick is the one called by hand below. The
    // start itself must not move the date.
    f.TimeTab().AnimationTimer()->stop();
    EXPECT_EQ(f.FDate, early);
    f.TimeTab().SBInvert()->click();
    // With the direction inverted, the tick would go one day back, before the span. The window's
    // date and the system's date both stay.
    f.TimeTab().TimerTimer(); // a step back is refused; the date stays where it was
    EXPECT_EQ(f.FDate, early);
    EXPECT_EQ(f.System().Date(), early);
    // Stop goes back to where the animation started, which here is the same instant.
    f.TimeTab().SBStopAnimate()->click();
    EXPECT_EQ(f.FDate, early);
}

// The window is shown on the Time tab so the edits and labels get real sizes from the layouts.
TEST_F(MainWindow, LongStepsShowWholeInTheFieldAndTheLabelKeepsTheUnit) {
    TSolarSystemForm& f = Open();
    f.PageControl()->setCurrentIndex(0);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Long and negative steps with many digits. Each is tried with the shortest and the longest
    // unit name in the label.
    for (const char* step : {"0.000694444444444", "-0.00069444444444", "1", "365.256363004"}) {
        for (QToolButton* unit : {f.TimeTab().SBMinutes(), f.TimeTab().SBSidYears()}) {
            SetStep(step, unit);
            // A new label height is posted as a layout request up the widget tree, and each parent
            // adjusts in turn. Four rounds give the nested layouts time to settle before sizes are
            // measured.
            for (int i = 0; i < 4; ++i) { // the label's new height goes up and down the layouts
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
            // The field must keep the typed text as typed, not rounded or shortened.
            const QString field = f.TimeTab().ETimeValue()->text();
            EXPECT_EQ(field, step);
            // The text fits inside the field's frame and margins.
            const int room = f.TimeTab().ETimeValue()->width() - 8 -
                             f.TimeTab().ETimeValue()->textMargins().left() -
                             f.TimeTab().ETimeValue()->textMargins().right();
            EXPECT_LE(f.TimeTab().ETimeValue()->fontMetrics().horizontalAdvance(field), room) << Str(field);
            // Every word of the label shows: wrapped within its width and height.
            const QLabel& label = *f.TimeTab().LTimeStep();
            ASSERT_TRUE(
                label.text().endsWith(unit == f.TimeTab().SBMinutes() ? " minute(s)" : " sid. year(s)"));
            // The bounding rectangle is measured at the label's own width, with word wrap only if
            // the label wraps. The 1000-pixel height only leaves room for measuring. The needed
            // size is then compared with the label's real size.
            const int flags = label.wordWrap() ? int(Qt::TextWordWrap) : 0;
            const QRect needed =
                label.fontMetrics().boundingRect(QRect(0, 0, label.width(), 1000), flags, label.text());
            EXPECT_LE(needed.width(), label.width()) << Str(label.text());
            EXPECT_LE(needed.height(), label.height()) << Str(label.text());
        }
    }
}

// The mean lightness of a button's face (0 black .. 255 white).
double Lightness(QWidget* W) {
    // grab() renders the widget as it is painted now. The loops skip a 2-pixel edge so the frame
    // does not count, only the face.
    const QImage image = W->grab().toImage();
    double sum = 0;
    int n = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x, ++n)
            sum += QColor(image.pixel(x, y)).lightness();
    // A widget of 4 pixels or less in either direction has no pixels inside the edge, so it
    // returns 0 instead of dividing by zero.
    return n ? sum / n : 0;
}

TEST_F(MainWindow, CheckedUnitAndRealTimeButtonsArePlainlyDifferent) {
    TSolarSystemForm& f = Open();
    f.PageControl()->setCurrentIndex(0);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Days is checked and Hours is not, and real time is off. So each pair below compares the same
    // kind of button in both states.
    f.TimeTab().SBDays()->click();
    f.TimeTab().SetRealTime(false);
    const double up = Lightness(f.TimeTab().SBHours()), down = Lightness(f.TimeTab().SBDays()),
                 realOff = Lightness(f.TimeTab().SBRealTime());
    f.TimeTab().SetRealTime(true);
    const double realOn = Lightness(f.TimeTab().SBRealTime());
    // At least 60 steps of lightness on the 0..255 scale between checked and unchecked faces.
    EXPECT_GE(std::abs(up - down), 60) << up << " " << down;
    EXPECT_GE(std::abs(realOff - realOn), 60) << realOff << " " << realOn;
}

TEST_F(MainWindow, TropicalYearComesOnlyFromASceneFile) {
    TSceneRecord record;
    // The tropical year comes into the window only from a scene's record.
    record.TimeUnit = tuTropicalYear;
    WriteScene(Path("last.orb"), Date(1, 1, 2000), record);
    TSolarSystemForm& f = Open();
    EXPECT_EQ(f.TimeTab().TimeUnit(), tuTropicalYear);
    EXPECT_EQ(f.TimeTab().LTimeStep()->text(), "1 trop. year(s)");
    // No unit button stands for this unit, so the group shows Days checked while the unit is still
    // the tropical year.
    EXPECT_EQ(f.TimeTab().UnitButtons()->checkedId(), tuDay); // no button stands for it
    f.TimeTab().SBDateUpDown()->UpButton->click();
    // One step from 1 January 2000 is 365.24219879 days, checked within half a second.
    EXPECT_NEAR(static_cast<double>(SecondsBetween(f.FDate, Date(1, 1, 2000))), 365.24219879 * 86400, 0.5);
    Close();
    // And it is kept in the scene written at exit.
    Open();
    EXPECT_EQ(Form->TimeTab().TimeUnit(), tuTropicalYear);
}

// Each case starts from 10:30 on 1 January 2000, types into one edit and presses Return. A refused
// text restores the kept date or time and shows nothing. A valid one moves only its own part.
TEST_F(MainWindow, BadDateAndTimeTextsAreRestoredSilently) {
    TSolarSystemForm& f = Open();
    const TCalendarDate start = Date(1, 1, 2000, 10, 30);
    struct Case {
        bool DateEdit;
        const char* Typed;
        TCalendarDate Expected;
        const char* Shown;
    } cases[] = {
        {true, "1.1.7000", start, "01.01.2000"},  // year out of the parser's range
        {true, "1.1.-2500", start, "01.01.2000"}, // parses, but before the shown span
        {true, "abc", start, "01.01.2000"},
        {true, "31.4.2001", Date(30, 4, 2001, 10, 30), "30.04.2001"}, // clamped day, time kept
        {false, "25:00", start, "10:30:00"},
        {false, "14:05", Date(1, 1, 2000, 14, 5), "14:05"},
    };
    // 31 April is not rejected but clamped to 30 April, and the time 10:30 is kept. The refused
    // time 25:00 comes back with seconds as 10:30:00.
    for (const Case& c : cases) {
        f.ShowDate(start);
        QLineEdit* edit = c.DateEdit ? f.TimeTab().EDate() : f.TimeTab().ETime();
        edit->setText(c.Typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(f.FDate, c.Expected) << c.Typed;
        EXPECT_EQ(edit->text(), c.Shown) << c.Typed;
    }
    // Refusals add no error or message: the single error is the missing template's.
    EXPECT_TRUE(Dialogs.Errors.size() == 1 && Dialogs.Messages.isEmpty()); // only the missing template

    // Zero keeps the day.
    f.ShowDate(Date(3, 3, 2003, 17, 45, 12));
    f.TimeTab().SBZero()->click();
    EXPECT_EQ(f.FDate, Date(3, 3, 2003));
    EXPECT_EQ(f.TimeTab().ETime()->text(), "0:00");
}

// The date edit commits or restores its text only on a focus change caused by another control
// (Tab), not on a window activation change.
TEST_F(MainWindow, DateEditIsEnteredAndLeftOnlyFromAndForOtherControls) {
    TSolarSystemForm& f = Open();
    f.ShowDate(Date(1, 1, 2000));
    f.TimeTab().EDate()->setText("5.5.19");
    // A look at another window and back keeps the half-typed text and the date.
    for (QEvent::Type type : {QEvent::FocusOut, QEvent::FocusIn}) {
        // ActiveWindowFocusReason stands for a look at another window and back: the half-typed
        // text stays and the date is unchanged.
        QFocusEvent e(type, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(f.TimeTab().EDate(), &e);
    }
    EXPECT_EQ(f.TimeTab().EDate()->text(), "5.5.19");
    EXPECT_EQ(f.FDate, Date(1, 1, 2000));
    // Tabbing out commits it.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.TimeTab().EDate(), &out);
    EXPECT_EQ(f.FDate, Date(5, 5, 19));
    f.TimeTab().EDate()->setText("scribble");
    // Tab in shows the kept date again, overwriting the scribble with "05.05.19".
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f.TimeTab().EDate(), &in);
    EXPECT_EQ(f.TimeTab().EDate()->text(), "05.05.19");
}

TEST_F(MainWindow, RealTimeModeFollowsTheClockUntilADateAction) {
    TSolarSystemForm& f = Open();
    f.ShowDate(Date(1, 1, 2000));
    // The click switches real time on: the date jumps to the present and a timer with a 60000 ms
    // period, one minute, keeps it there.
    f.TimeTab().SBRealTime()->click();
    EXPECT_TRUE(f.TimeTab().RealTime());
    EXPECT_TRUE(f.TimeTab().RealTimeTimer()->isActive());
    EXPECT_EQ(f.TimeTab().RealTimeTimer()->interval(), 60000);
    EXPECT_LT(std::abs(SecondsBetween(f.FDate, CurrentUT())), 5);

    // A date step ends real time. The button unchecks, the timer stops, and the date is one day
    // past the present.
    f.TimeTab().SBDateUpDown()->UpButton->click();
    EXPECT_FALSE(f.TimeTab().RealTime());
    EXPECT_FALSE(f.TimeTab().RealTimeTimer()->isActive());
    EXPECT_FALSE(f.TimeTab().SBRealTime()->isChecked());
    EXPECT_NEAR(static_cast<double>(SecondsBetween(f.FDate, CurrentUT())), 86400, 5);

    // Now switches it off too, and goes to the present instant.
    f.TimeTab().SBRealTime()->click();
    f.ShowDate(Date(1, 1, 2000));
    f.TimeTab().SBNow()->click();
    EXPECT_FALSE(f.TimeTab().RealTime());
    EXPECT_LT(std::abs(SecondsBetween(f.FDate, CurrentUT())), 5);
}

TEST_F(MainWindow, AnimationStartPauseReverseAndStopBackToTheStart) {
    TSolarSystemForm& f = Open();
    const TCalendarDate start = Date(15, 3, 2001, 15, 30);
    // Real time is switched on and the start date set again, so the animation starts from
    // real-time mode and must end it.
    f.ShowDate(start);
    f.TimeTab().SBRealTime()->click();
    f.ShowDate(start);
    // Idle state: only Start is usable, nothing is checked, and the timer is stopped. The same
    // check must hold again after Stop.
    auto idle = [&] {
        EXPECT_TRUE(f.TimeTab().SBStartAnimate()->isEnabled());
        EXPECT_FALSE(f.TimeTab().SBStartAnimate()->isChecked());
        EXPECT_FALSE(f.TimeTab().SBStopAnimate()->isEnabled());
        EXPECT_FALSE(f.TimeTab().SBPauseAnimate()->isEnabled() || f.TimeTab().SBPauseAnimate()->isChecked());
        EXPECT_FALSE(f.TimeTab().SBInvert()->isEnabled() || f.TimeTab().SBInvert()->isChecked());
        EXPECT_FALSE(f.TimeTab().AnimationTimer()->isActive());
    };
    idle();

    f.TimeTab().SBStartAnimate()->click();
    EXPECT_FALSE(f.TimeTab().RealTime());
    EXPECT_TRUE(f.TimeTab().AnimationTimer()->isActive());
    EXPECT_EQ(f.TimeTab().AnimationTimer()->interval(), 200);
    EXPECT_FALSE(f.TimeTab().SBStartAnimate()->isEnabled());
    EXPECT_TRUE(f.TimeTab().SBStartAnimate()->isChecked());
    EXPECT_TRUE(f.TimeTab().SBStopAnimate()->isEnabled() && f.TimeTab().SBPauseAnimate()->isEnabled() &&
                f.TimeTab().SBInvert()->isEnabled());
    // The real timer steps: the first tick shows the next day at midnight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.FDate.Day != 15; }, 2000));
    EXPECT_EQ(f.FDate, Date(16, 3, 2001));

    f.TimeTab().SBPauseAnimate()->click();
    EXPECT_FALSE(f.TimeTab().AnimationTimer()->isActive());
    const TCalendarDate paused = f.FDate;
    // 450 ms spans more than two animation intervals of 200 ms, so any tick not paused would have
    // moved the date.
    QTest::qWait(450);
    EXPECT_EQ(f.FDate, paused);
    f.TimeTab().SBPauseAnimate()->click();
    EXPECT_TRUE(f.TimeTab().AnimationTimer()->isActive());

    f.TimeTab().AnimationTimer()->stop(); // the rest tick by hand
    // The date is moved to 20 March while animating, but the start remembered for Stop is not
    // changed.
    f.ShowDate(Date(20, 3, 2001));
    // Inverted, one tick goes back a day to 19 March. Inverting again goes forward to 20 March.
    f.TimeTab().SBInvert()->click();
    f.TimeTab().TimerTimer();
    EXPECT_EQ(f.FDate, Date(19, 3, 2001));
    f.TimeTab().SBInvert()->click();
    f.TimeTab().TimerTimer();
    EXPECT_EQ(f.FDate, Date(20, 3, 2001));

    // Stop returns to the start date, 15 March at 15:30, not to the last tick or the 20 March set
    // by hand.
    f.TimeTab().SBStopAnimate()->click();
    EXPECT_EQ(f.FDate, start);
    EXPECT_EQ(f.TimeTab().ETime()->text(), "15:30");
    idle();
}

// --- Scene files in the window ------------------------------------------------------------------

TEST_F(MainWindow, OpenAndSaveProposeTheSceneNameButNeverLastOrb) {
    // Each case sets the scene name by hand and opens both dialogs. FileAnswer is not set, so each
    // dialog is cancelled and the scene name must not change.
    TSolarSystemForm& f = Open();
    struct Case {
        QString Scene, Directory, Name;
    } cases[] = {
        {Path("LAST.ORB"), QDir(Dir.path()).absolutePath(), ""},
        {"/x/mars.orb", "/x", "mars.orb"},
    };
    for (const Case& c : cases) {
        f.FSceneFileName = c.Scene;
        f.ActOpen()->trigger();
        EXPECT_EQ(Dialogs.ProposedTitle, "Open file");
        EXPECT_EQ(Dialogs.ProposedDirectory, c.Directory);
        EXPECT_EQ(Dialogs.ProposedName, c.Name);
        f.ActSave()->trigger();
        EXPECT_EQ(Dialogs.ProposedTitle, "Save file");
        EXPECT_EQ(Dialogs.ProposedName, c.Name);
        EXPECT_EQ(f.FSceneFileName, c.Scene); // cancelled: nothing changes
    }
    // Save, then open what was saved.
    f.ShowDate(Date(4, 7, 1990, 8, 15));
    Dialogs.FileAnswer = Path("saved.orb");
    f.ActSave()->trigger();
    EXPECT_EQ(f.FSceneFileName, Path("saved.orb"));
    f.ShowDate(Date(1, 1, 2000));
    // Pretending the scene is last.orb shows that Open loads the chosen file and takes its name as
    // the scene name.
    f.FSceneFileName = Path("last.orb");
    f.ActOpen()->trigger();
    EXPECT_EQ(f.FDate, Date(4, 7, 1990, 8, 15));
    EXPECT_EQ(f.FSceneFileName, Path("saved.orb"));
}

TEST_F(MainWindow, OnlyTheFirstDroppedFileCountsAndOnlyWithExtensionOrb) {
    WriteScene(Path("moon.orb"), Date(9, 9, 1999, 9, 0));
    // A byte-identical copy with an upper-case extension: only its name differs, so a refusal can
    // come only from the extension check.
    QFile::copy(Path("moon.orb"), Path("moon.ORB"));
    TSolarSystemForm& f = Open();
    const TCalendarDate before = f.FDate;
    f.FilesDropped({Path("moon.ORB")});
    // The .orb file is second in the list, so this drop is ignored too.
    f.FilesDropped({Path("notes.txt"), Path("moon.orb")});
    EXPECT_EQ(f.FDate, before);
    // The first file counts and the rest are skipped, so the scene loads.
    f.FilesDropped({Path("moon.orb"), Path("notes.txt")});
    EXPECT_EQ(f.FDate, Date(9, 9, 1999, 9, 0));
    EXPECT_EQ(f.FSceneFileName, Path("moon.orb"));

    // Through the window's drop event: a first item that is no local file counts all the same,
    // so the scene behind it is not loaded; alone, the scene is.
    auto drop = [&](const QList<QUrl>& Urls) {
        // A URL list as a file manager offers it, delivered as a drop event.
        QMimeData data;
        data.setUrls(Urls);
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // QObject::event is public and virtual, so calling it through a QObject reference reaches
        // the window's own event handler, which is not public on the widget itself.
        static_cast<QObject&>(f).event(&e); // straight to the window, as the drag manager delivers it
    };
    f.ShowDate(Date(1, 1, 2000));
    // The first item is a remote URL. The drop still counts only the first item, so the local
    // scene behind it is not loaded.
    drop({QUrl("https://example.org/notes.txt"), QUrl::fromLocalFile(Path("moon.orb"))});
    EXPECT_EQ(f.FDate, Date(1, 1, 2000));
    drop({QUrl::fromLocalFile(Path("moon.orb"))});
    EXPECT_EQ(f.FDate, Date(9, 9, 1999, 9, 0));
}

TEST_F(MainWindow, FieldsOfWindowsNotBuiltYetSurviveLoadAndSave) {
    TSceneRecord record;
    // The time fields show in the Time tab. The monitor, description and table fields belong to
    // windows the test never builds, yet must come back from the scene unchanged.
    record.TimeStep = 2.5L;
    record.TimeUnit = tuHour;
    record.MonitorVisible = true;
    record.MonitorEntry = "Mars";
    record.DescriptionColor = 0x123456;
    record.DescriptionVisible = true;
    record.TableLocation = "Elsewhere";
    record.TableName = "comets";
    // Lines as the description window writes them come back unchanged through its editor.
    record.DescriptionLines = WriteRtfLines(OneParagraph("Notes on the scene", 20, true, TRtfAlign::Center));
    WriteScene(Path("last.orb"), Date(2, 2, 2002), record);
    TSolarSystemForm& f = Open();
    EXPECT_EQ(f.TimeTab().ETimeValue()->text(), "2.5");
    EXPECT_EQ(f.TimeTab().LTimeStep()->text(), "2.5 hour(s)");
    EXPECT_EQ(f.TimeTab().UnitButtons()->checkedId(), tuHour);
    Close();

    // The scene written at Close is read back with the scene-file code alone, without a window.
    TSolarSystem system;
    TSceneRecord back;
    const TSceneLoadResult result = LoadScene(Str(Path("last.orb")), system, back);
    ASSERT_EQ(result.Status, TSceneLoadStatus::Loaded);
    // The object browser could not open the table: it is kept as "MPC" without a name.
    record.TableLocation = "MPC";
    record.TableName = "";
    EXPECT_EQ(back, record);
}

TEST_F(MainWindow, RealTimeSceneOpensOnThePresentInstant) {
    TSceneRecord record;
    record.RealTime = true;
    WriteScene(Path("last.orb"), Date(1, 1, 1990), record);
    TSolarSystemForm& f = Open();
    EXPECT_TRUE(f.TimeTab().RealTime());
    EXPECT_TRUE(f.TimeTab().SBRealTime()->isChecked());
    EXPECT_TRUE(f.TimeTab().RealTimeTimer()->isActive());
    EXPECT_LT(std::abs(SecondsBetween(f.FDate, CurrentUT())), 5);
}

// The window fields of the hand-made old scenes below.
struct TOldScene {
    // Defaults for the hand-made old scenes. Tests change only the fields they need.
    bool MonitorVisible = false;
    int32_t MonitorLeft = 1, MonitorTop = 2;
    std::string TableLocation = "MPC", TableName = "asteroids";
};

// A version 1.0 scene, value by value: component block, window bounds, time settings, the
// monitor's and description window's fields and the table.
std::vector<uint8_t> Version10Scene(const TOldScene& O = {}) {
    // Values are written one after another with no keys, so their order and kinds must match
    // exactly what the reader expects.
    TValueWriter w;
    w.WriteInteger(0x505050); // grid colour: an integer first means 1.0
    w.WriteReal(CalendarToJulianDay(Date(6, 6, 1996, 6, 0)));
    w.WriteBoolean(true);                             // orbits
    w.WriteBoolean(true);                             // names
    w.WriteInteger(2);                                // grid mode
    w.WriteReal(5);                                   // Dim
    w.WriteInteger(9);                                // centre
    w.WriteReal(30), w.WriteReal(0), w.WriteReal(20); // rotations
    w.WriteInteger(3);                                // plane
    for (int i = 0; i < 9; ++i)
        w.WriteBoolean(true);
    for (int i = 0; i < 9; ++i)
        w.WriteInteger(0xFFFFFF);
    w.WriteInteger(0); // no minor bodies
    w.WriteInteger(0x008080);
    // Left, top, width, height: Version10SceneIsConvertedOnlyWhenTheUserSaysYes expects the window
    // at (40, 30) with size 700x600.
    w.WriteInteger(40), w.WriteInteger(30), w.WriteInteger(700), w.WriteInteger(600); // main window
    w.WriteBoolean(false);                                                            // show all objects
    // Three hours, shown later as the label "3 hour(s)".
    w.WriteReal(3), w.WriteInteger(tuHour);                                           // time step
    w.WriteBoolean(O.MonitorVisible), w.WriteInteger(O.MonitorLeft), w.WriteInteger(O.MonitorTop);
    w.WriteString("Earth");
    w.WriteInteger(1), w.WriteInteger(2), w.WriteInteger(300), w.WriteInteger(200);
    w.WriteInteger(0xFFFFFF), w.WriteBoolean(false);
    w.WriteString(O.TableLocation), w.WriteString(O.TableName);
    return w.Bytes();
}

// A version 1.5 scene, value by value.
std::vector<uint8_t> Version15Scene(const TOldScene& O = {}) {
    TValueWriter w;
    // Unlike 1.0, this format begins with a signature string, so a leading integer is what tells
    // the reader it has a 1.0 file.
    w.WriteString("sv v1.5");
    w.WriteReal(CalendarToJulianDay(Date(5, 5, 1995, 5, 0)));
    for (int i = 0; i < 5; ++i)
        w.WriteInteger(0x505050); // grid, background, Sun, perpendicular and axes colours
    for (int i = 0; i < 8; ++i)
        w.WriteBoolean(i < 3); // orbits, names, Sun on
    w.WriteInteger(2), w.WriteReal(5), w.WriteInteger(9);
    w.WriteReal(30), w.WriteReal(0), w.WriteReal(20), w.WriteInteger(3);
    for (int i = 0; i < 9; ++i)
        w.WriteBoolean(true);
    for (int i = 0; i < 9; ++i)
        w.WriteInteger(0xFFFFFF);
    w.WriteInteger(0); // no minor bodies
    w.WriteInteger(0x008080);
    w.WriteBoolean(false), w.WriteBoolean(false), w.WriteReal(1), w.WriteInteger(tuDay);
    w.WriteBoolean(O.MonitorVisible), w.WriteString("Mars");
    w.WriteInteger(0xFFFFFF), w.WriteBoolean(false);
    w.WriteString(O.TableLocation), w.WriteString(O.TableName);
    // The description text sits in the scene itself here, unlike the 1.0 file, whose text the
    // conversion test supplies in a separate old.rtf.
    w.WriteInteger(1), w.WriteString("{\\rtf1 notes\\par}");
    return w.Bytes();
}

// Converting an old scene rewrites it in place: a table that could not be opened here keeps the
// reference the file had, and the window still shows the fallback.
TEST_F(MainWindow, ConvertingAnOldSceneKeepsTheTableItNamesEvenWhenItCannotBeOpened) {
    TOldScene old;
    // The table is in a folder that does not exist, so the window cannot open it in either format.
    old.TableLocation = Str(Path("nowhere"));
    old.TableName = "comets";
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::string FallbackLocation;
    };
    TSolarSystemForm& f = Open();
    // Both formats go through the same drop. Each is answered yes to conversion, so the file is
    // rewritten in place.
    for (const Case& c : {Case{"1.0", Version10Scene(old), ""}, Case{"1.5", Version15Scene(old), "MPC"}}) {
        const QString file = Path("old.orb");
        WriteFile(file, std::string(c.Bytes.begin(), c.Bytes.end()));
        Dialogs.Answers = {true};
        f.FilesDropped({file});
        std::string location, table;
        // The window reports that no table is open. The fallback location differs by format: empty
        // for 1.0 and MPC for 1.5.
        EXPECT_FALSE(f.BrowserTable(location, table)) << c.Name;
        EXPECT_EQ(location, c.FallbackLocation) << c.Name;
        EXPECT_EQ(table, "") << c.Name;
        TSolarSystem system;
        TSceneRecord back;
        // The rewritten file must be version 1.6 and keep the table reference that the old file
        // held, not the fallback.
        ASSERT_EQ(LoadScene(Str(file), system, back).Version, TSceneVersion::V16) << c.Name;
        EXPECT_EQ(back.TableLocation, old.TableLocation) << c.Name;
        EXPECT_EQ(back.TableName, "comets") << c.Name;
    }
    // One conversion question for each of the two drops.
    EXPECT_EQ(Dialogs.Questions.size(), 2);
}

// A 1.0 scene places the monitor whether or not it is shown already.
TEST_F(MainWindow, Version10SceneMovesAMonitorThatIsAlreadyShown) {
    TSolarSystemForm& f = Open();
    f.show();
    // The monitor is opened by a click before the drop, so the scene must move a window that is
    // already visible.
    QTest::mouseClick(f.ViewTab().SBMonitor(), Qt::LeftButton);
    ASSERT_TRUE(f.MonitorForm()->isVisible());
    TOldScene old;
    old.MonitorVisible = true;
    old.MonitorLeft = 123;
    old.MonitorTop = 145;
    const std::vector<uint8_t> bytes = Version10Scene(old);
    WriteFile(Path("old.orb"), std::string(bytes.begin(), bytes.end()));
    f.FilesDropped({Path("old.orb")});
    EXPECT_TRUE(f.MonitorForm()->isVisible());
    EXPECT_EQ(f.MonitorForm()->pos(), QPoint(123, 145));
}

TEST_F(MainWindow, Version10SceneIsConvertedOnlyWhenTheUserSaysYes) {
    const std::vector<uint8_t> old = Version10Scene();
    // old.rtf, next to old.orb, holds the description that the 1.0 scene shows.
    WriteFile(Path("old.orb"), std::string(old.begin(), old.end()));
    WriteFile(Path("old.rtf"), "{\\rtf1 old notes\\par\r\n}\r\n");
    TSolarSystemForm& f = Open();
    // Answering no loads the scene but leaves the file unchanged.
    Dialogs.Answers = {false};
    f.FilesDropped({Path("old.orb")});
    ASSERT_EQ(Dialogs.Questions.size(), 1);
    EXPECT_EQ(Dialogs.Questions[0], "This file was written by version 1.0 or 1.1 of Solvista.\nConvert the "
                                    "file to the current file format?");
    // Date, window geometry, time step and description all come from the 1.0 values written above,
    // and the text comes from old.rtf.
    EXPECT_EQ(f.FDate, Date(6, 6, 1996, 6, 0));
    EXPECT_EQ(f.pos(), QPoint(40, 30));
    EXPECT_EQ(f.size(), QSize(700, 600));
    EXPECT_EQ(f.TimeTab().LTimeStep()->text(), "3 hour(s)");
    EXPECT_TRUE(f.DescriptionForm()->isVisible());
    EXPECT_EQ(f.DescriptionForm()->Memo->toPlainText(), "old notes");
    const std::string bytes = ReadFile(Path("old.orb"));
    // The file is compared byte for byte with what was written, proving nothing was rewritten
    // after the no.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), old);

    // Dropping again and answering yes rewrites the file in the current format.
    Dialogs.Answers = {true};
    f.FilesDropped({Path("old.orb")});
    EXPECT_EQ(ReadFile(Path("old.orb")).substr(0, 9), std::string("\x06\x07sv v1.6", 9));
    TSolarSystem system;
    TSceneRecord back;
    ASSERT_EQ(LoadScene(Str(Path("old.orb")), system, back).Status, TSceneLoadStatus::Loaded);
    // The companion's text, now in the scene as the editor writes it (the editor's font).
    EXPECT_EQ(back.DescriptionLines, WriteRtfLines(OneParagraph("old notes", 24)));
    EXPECT_EQ(back.TableName, "asteroids.db"); // as the browser names the table it opened
    EXPECT_EQ(back.TimeUnit, tuHour);
    EXPECT_TRUE(Dialogs.Errors.size() == 1); // only the missing template at start
}

TEST_F(MainWindow, BrokenAndUnknownScenesKeepTheWindowRunning) {
    TSolarSystemForm& f = Open();
    // A known date, so any scene that is read, even in part, shows as a change.
    f.ShowDate(Date(1, 1, 2000));
    // A 1.7 signature: nothing read, nothing said.
    TValueWriter future;
    // A signature of a newer version with a date after it. It is refused without reading the date
    // and without a box.
    future.WriteString("sv v1.7");
    future.WriteReal(2451545);
    WriteFile(Path("future.orb"), std::string(future.Bytes().begin(), future.Bytes().end()));
    f.FilesDropped({Path("future.orb")});
    EXPECT_EQ(f.FDate, Date(1, 1, 2000));
    EXPECT_EQ(Dialogs.Errors.size(), 1);
    // A 1.6 file cut short: the error box, and the window shows what was read.
    WriteScene(Path("cut.orb"), Date(8, 8, 1988));
    std::string cut = ReadFile(Path("cut.orb"));
    // The first half of a valid file: the error box appears, but the date read before the cut is
    // applied.
    WriteFile(Path("cut.orb"), cut.substr(0, cut.size() / 2));
    f.FilesDropped({Path("cut.orb")});
    ASSERT_EQ(Dialogs.Errors.size(), 2);
    EXPECT_EQ(Dialogs.Errors[1], "Error reading file " + Path("cut.orb") + ".");
    EXPECT_EQ(f.FDate, Date(8, 8, 1988));
    // A file that is not there, dropped: its own error box.
    f.FilesDropped({Path("gone.orb")});
    EXPECT_EQ(Dialogs.Errors.size(), 3);
}

TEST_F(MainWindow, ShippedTemplateLoadsWithItsMinorBodiesOnThePresentInstant) {
    // The template is looked for in the current directory. Without it, the test is skipped, not
    // failed.
    const QString shipped = QDir::current().filePath("template.orb");
    if (!QFile::exists(shipped)) GTEST_SKIP() << "template.orb is made by the build in the programs' folder";
    ASSERT_TRUE(QFile::copy(shipped, Path("template.orb")));
    TSolarSystemForm& f = Open();
    // The copied template was already opened by the first start. Loading it again by the action
    // must add no error and keep the scene named last.orb.
    f.ActLoadTemplate()->trigger();
    EXPECT_TRUE(Dialogs.Errors.isEmpty()); // the first start opened it already
    EXPECT_EQ(f.FSceneFileName, Path("last.orb"));
    EXPECT_TRUE(f.TimeTab().RealTime());
    EXPECT_LT(std::abs(SecondsBetween(f.FDate, CurrentUT())), 5);
    // Six minor bodies both in the system and in the object list, with Ceres first.
    EXPECT_EQ(f.System().AsteroidsList().Count(), 6);
    EXPECT_EQ(f.ObjectsTab().ObjectsListBox()->count(), 6);
    EXPECT_EQ(f.ObjectsTab().ObjectsListBox()->text(0), "(1) Ceres");
    EXPECT_FALSE(f.System().Planet(4).Visible);
    EXPECT_TRUE(f.System().Planet(3).Visible);
    // Axes, rotation arcs and perpendiculars stand out from the background (and the grid).
    auto contrast = [](TColor A, TColor B) {
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)));
        return most;
    };
    const TSolarSystem& s = f.System();
    EXPECT_GE(contrast(s.AxesColor, s.BgColor), 0x80) << std::hex << s.AxesColor;
    EXPECT_GE(contrast(s.PerpendicularColor, s.BgColor), 0x80) << std::hex << s.PerpendicularColor;
    EXPECT_GE(contrast(s.PerpendicularColor, s.GridColor), 0x30) << std::hex << s.PerpendicularColor;
}

// --- Window ---------------------------------------------------------------------------------------

TEST_F(MainWindow, PaintBoxIsKeptSquareAndShowsTheScene) {
    TSolarSystemForm& f = Open();
    // The window is resized first, then shown and exposed, so KeepPaintBoxSquare works on real
    // sizes.
    f.resize(900, 700);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.KeepPaintBoxSquare();
    // 900x700 becomes 856x700: the width shrinks to the height plus 156, and the paint box is
    // square.
    EXPECT_EQ(f.size(), QSize(700 + 156, 700));
    QTest::qWait(50);
    EXPECT_EQ(f.PaintBox()->width(), f.PaintBox()->height());
    // Here the width rules: 760 wide gives a height of 760 − 156 = 604.
    f.resize(760, 800);
    QTest::qWait(20);
    f.KeepPaintBoxSquare();
    EXPECT_EQ(f.size(), QSize(760, 760 - 156));

    // The Sun, yellow, in the middle of a black background.
    const QImage picture = f.PaintBox()->grab().toImage();
    const QPoint centre(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(QColor(picture.pixel(centre)), QColor(255, 255, 0));
    EXPECT_EQ(QColor(picture.pixel(2, picture.height() - 3)), QColor(Qt::black));
}

TEST_F(MainWindow, SceneWithABodyThatIsNoEllipseIsPaintedAndAnimated) {
    TSolarSystemForm& f = Open();
    // Elements of a body whose orbit is no ellipse. Apsides, line of nodes and perpendiculars are
    // switched on, so their drawing is exercised too.
    TOrbitalElements e{2451545, 10, 80, 150, 2.5L, 0.25L, 1.2L, 10};
    f.System().AsteroidsList().Add(std::make_unique<TAsteroid>("Odd", e, 0x008080));
    f.System().ShowApsides = f.System().ShowLineOfNodes = f.System().ShowPerpendiculars = true;
    f.System().SetDim(3);
    f.ShowDate(Date(1, 1, 2000));
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // About two ticks of animation, then a forced repaint. Stop must bring the date back to the
    // start.
    f.TimeTab().SBStartAnimate()->click();
    QTest::qWait(450);
    f.PaintBox()->repaint();
    f.TimeTab().SBStopAnimate()->click();
    EXPECT_TRUE(Dialogs.Errors.size() <= 1) << Str(Dialogs.Errors.join("; ")); // the missing template only
    EXPECT_EQ(f.FDate, Date(1, 1, 2000));
}

TEST_F(MainWindow, RotationTrackBarsRoundHalvesToEvenAndClampToTheirRange) {
    TSolarSystemForm& f = Open();
    struct Case {
        Extended RotX, RotZ;
        int X, Z;
    } cases[] = {
        {44.5L, -0.5L, 44, 0},       {45.5L, 2.5L, 46, 2},
        {44.49L, -179.5L, 44, -180}, {1e30L, -1e30L, 180, -180}, // beyond any int
        {-3, 200, 0, 180},
    };
    // The rotations are set on the system and taken into the track bars by UpdateControls. Halves
    // round to even: 44.5→44, 45.5→46, 2.5→2, −0.5→0, −179.5→−180.
    for (const Case& c : cases) {
        f.System().SetRotX(c.RotX);
        f.System().SetRotZ(c.RotZ);
        f.UpdateControls();
        // Values beyond any int are clamped, not converted: 1e30 gives 180. RotX of −3 gives 0 and
        // RotZ of 200 gives 180, so each bar holds its value inside its own range.
        EXPECT_EQ(f.ViewTab().TBRotX()->value(), c.X) << static_cast<double>(c.RotX);
        EXPECT_EQ(f.ViewTab().TBRotZ()->value(), c.Z) << static_cast<double>(c.RotZ);
    }
}

TEST_F(MainWindow, ActionsCarryTheirCaptionsHintsAndShortcuts) {
    TSolarSystemForm& f = Open();
    // Caption, status tip and shortcut of each action. Actions with empty captions exist only for
    // their shortcuts.
    struct Case {
        QAction* Action;
        const char *Caption, *Hint;
        QKeySequence Key;
    } cases[] = {
        {f.ActOpen(), "&Open file", "open file", QKeySequence("Ctrl+O")},
        {f.ActSave(), "&Save file", "save file", QKeySequence("Ctrl+S")},
        {f.ActPrint(), "&Print", "print the current plot", QKeySequence("Ctrl+P")},
        {f.ActSaveAsBitmap(), "Save &as bitmap", "save the current plot as a bitmap file", QKeySequence()},
        {f.ActAbout(), "A&bout", "about this program", QKeySequence()},
        {f.ActExit(), "E&xit", "exit program", QKeySequence()},
        {f.ActLoadTemplate(), "Load &template file", "load template file (template.orb)",
         QKeySequence("Ctrl+T")},
        {f.ActNextTab(), "", "", QKeySequence("Shift+Tab")},
        {f.ActZoomIn(), "", "", QKeySequence("Alt+Up")},
        {f.ActRotX1(), "", "", QKeySequence("Ctrl+Down")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Action->text(), c.Caption);
        EXPECT_EQ(c.Action->statusTip(), c.Hint);
        EXPECT_EQ(c.Action->shortcut(), c.Key) << c.Caption;
    }
    // The pop-up menu lists the same actions in this order, with Exit not among them.
    QStringList menu;
    for (QAction* a : f.PopupMenu()->actions())
        menu << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(menu, (QStringList{"&Open file", "&Save file", "&Print", "Save &as bitmap",
                                 "Load &template file", "-", "A&bout"}));
    // About runs one modal dialog, which the test dialogs count instead of showing.
    f.ActAbout()->trigger();
    EXPECT_EQ(Dialogs.ModalRuns, 1);
}

} // namespace
