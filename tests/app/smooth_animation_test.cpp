// Smooth animation: frames paced at 30 a second with dropped (never queued) frames, the switch on
// the Time tab kept in sv.ini, and the date moving at the speed of the 200 ms ticks.
#include "IniFile.h"
#include "SSystemsForm.h"
#include "TestDialogs.h"
#include "TimeControl.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

TEST(FramePacer, FramesAtTheirTimeDroppedWhenLateAndRestartedAfterAStall) {
    TFramePacer pacer;
    struct Step {
        double Now;
        int Frames, NextMs;
    } steps[] = {
        {1000, 1, 34},   // the first frame; frame 1 is due at 1033.3
        {1020, 0, 14},   // too early: nothing
        {1034, 1, 33},   // frame 1
        {1110, 2, 24},   // frames 2 and 3 (1066.7 and 1100): one of them dropped
        {1134, 1, 33},   // frame 4
        {1900, 1, 34},   // after a stall of more than a tick: one frame, the clock starts again
        {1933.4, 1, 34}, // on time again
    };
    for (const Step& s : steps) {
        EXPECT_EQ(pacer.Advance(s.Now), s.Frames) << s.Now;
        EXPECT_EQ(pacer.MsToNextFrame(s.Now), s.NextMs) << s.Now;
    }
}

class SmoothAnimation : public ::testing::Test {
  protected:
    TSolarSystemForm& Open() {
        TFormOptions options;
        options.ProgramDir = Dir.path();
        options.UserDir = Dir.path();
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        Form->PageControl()->setCurrentIndex(0);
        Form->show();
        return *Form;
    }
    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
};

TEST_F(SmoothAnimation, FramesSpreadEachTicksStepAtTheTicksSpeedAndTheSwitchIsKept) {
    TSolarSystemForm& f = Open();
    EXPECT_FALSE(f.TimeTab().CBSmoothAnimation()->isChecked()) << "the ticks of 200 ms are the default";
    QTest::mouseClick(f.TimeTab().CBSmoothAnimation(), Qt::LeftButton);
    ASSERT_TRUE(f.TimeTab().CBSmoothAnimation()->isChecked());
    f.ShowDate({1, 1, 2020, 0, 0, 0, 0});
    f.TimeTab().ETimeValue()->setText("1");
    QTest::mouseClick(f.TimeTab().SBDays(), Qt::LeftButton);

    const Extended start = CalendarToJulianDay(f.FDate);
    std::set<int64_t> seconds; // every date shown, in seconds after the start
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(f.TimeTab().SBStartAnimate(), Qt::LeftButton);
    // Until a few frames are seen (a loaded machine is slow to show the first ones).
    while (seconds.size() < 7 && clock.elapsed() < 20000) {
        QTest::qWait(3);
        seconds.insert(std::llround((CalendarToJulianDay(f.FDate) - start) * 86400));
        // Never ahead of the ticks: one day per 200 ms, and the first frame at once.
        ASSERT_LE(*seconds.rbegin(), (clock.elapsed() / 200.0 + 1.0 / 6) * 86400 + 1);
    }
    QTest::mouseClick(f.TimeTab().SBPauseAnimate(), Qt::LeftButton);
    const Extended paused = CalendarToJulianDay(f.FDate);
    QTest::qWait(300);
    EXPECT_EQ(CalendarToJulianDay(f.FDate), paused);
    QTest::mouseClick(f.TimeTab().SBStopAnimate(), Qt::LeftButton);
    EXPECT_EQ(CalendarToJulianDay(f.FDate), start);

    // Sixths of a day (four hours), not only whole days.
    seconds.erase(0);
    ASSERT_GE(seconds.size(), 5u);
    for (int64_t s : seconds)
        EXPECT_EQ(s % 14400, 0) << s;
    EXPECT_TRUE(std::any_of(seconds.begin(), seconds.end(), [](int64_t s) { return s % 86400 != 0; }));

    // Kept in sv.ini across a restart; a click switches back to the ticks.
    Form.reset();
    EXPECT_TRUE(TIniFile(Dir.filePath("sv.ini").toStdString()).ReadBool("Animation", "Smooth", false));
    TSolarSystemForm& g = Open();
    EXPECT_TRUE(g.TimeTab().CBSmoothAnimation()->isChecked());
    QTest::mouseClick(g.TimeTab().CBSmoothAnimation(), Qt::LeftButton);
    QTest::mouseClick(g.TimeTab().SBStartAnimate(), Qt::LeftButton);
    EXPECT_EQ(g.TimeTab().AnimationTimer()->interval(), 200);
    QTest::mouseClick(g.TimeTab().SBStopAnimate(), Qt::LeftButton);
}

} // namespace
