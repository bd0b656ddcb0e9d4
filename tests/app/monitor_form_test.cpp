// The monitor window with real widgets: the Monitor button, the layouts, Show on the main view,
// the fall-back to the Earth, stay-on-top, and the refresh by the main window.
#include "MonitorForm.h"
#include "SSystemsForm.h"
#include "TestDialogs.h"

#include "PanelControls.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>

#include <QListWidget>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

TCalendarDate Date(int D, int M, int Y) {
    return {D, M, Y, 12, 0, 0, 0};
}

TOrbitalElements Circular(Extended A) {
    TOrbitalElements e;
    e.Epoch = 2451545, e.A = A, e.N = 0.9856076686L / std::pow(A, 1.5L);
    return e;
}

class MonitorWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        TFormOptions options;
        options.ProgramDir = Dir.path();
        options.UserDir = Dir.path();
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        Form->ShowDate(Date(1, 1, 2000));
        Monitor = Form->MonitorForm();
        ASSERT_NE(Monitor, nullptr);
    }

    // As the user picks an entry from the list.
    void Choose(const QString& Text) {
        const int i = Monitor->CBObject->findText(Text);
        ASSERT_GE(i, 0) << Text.toStdString();
        Monitor->CBObject->setCurrentIndex(i);
        emit Monitor->CBObject->activated(i);
    }
    QString Label(int Row) const { return Monitor->StringGrid->item(Row, 0)->text(); }
    QString Value(int Row) const { return Monitor->StringGrid->item(Row, 1)->text(); }
    void AddMinorBody(const std::string& Name, Extended A) {
        Form->System().AsteroidsList().Add(std::make_unique<TAsteroid>(Name, Circular(A), 0));
        Form->System().Recompute();
    }

    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
    TMonitorForm* Monitor = nullptr;
};

TEST_F(MonitorWindow, MonitorButtonShowsAndClosingReleasesIt) {
    EXPECT_FALSE(Monitor->isVisible());
    EXPECT_EQ(Monitor->windowTitle(), "Monitor");
    EXPECT_TRUE(Monitor->windowFlags().testFlag(Qt::Tool));
    ASSERT_TRUE(Form->ViewTab().SBMonitor()->isEnabled());
    Form->ViewTab().SBMonitor()->click();
    EXPECT_TRUE(Monitor->isVisible());
    EXPECT_TRUE(Form->FScene.MonitorVisible);
    EXPECT_EQ(Monitor->CBObject->currentText(), "Earth");
    EXPECT_EQ(Monitor->StringGrid->rowCount(), 20);

    // Stay on top switches the style and keeps the window shown and the button down.
    Form->ViewTab().CBMonitorStayOnTop()->click();
    EXPECT_TRUE(Monitor->StayOnTop());
    EXPECT_TRUE(Monitor->isVisible());
    EXPECT_TRUE(Form->ViewTab().SBMonitor()->isChecked());
    Form->ViewTab().CBMonitorStayOnTop()->click();
    EXPECT_FALSE(Monitor->StayOnTop());
    EXPECT_TRUE(Monitor->isVisible());

    Monitor->close(); // the window's close box
    EXPECT_FALSE(Monitor->isVisible());
    EXPECT_FALSE(Form->ViewTab().SBMonitor()->isChecked());
    EXPECT_FALSE(Form->FScene.MonitorVisible);
    Form->UpdateControls();
    EXPECT_FALSE(Form->ViewTab().SBMonitor()->isChecked());
    Form->ViewTab().SBMonitor()->click();
    Form->UpdateControls();
    EXPECT_TRUE(Form->ViewTab().SBMonitor()->isChecked());
    Form->ViewTab().SBMonitor()->click();
    EXPECT_FALSE(Monitor->isVisible());
}

// The list's entries are bold navy, in the field and in the list the user opens with a click.
TEST_F(MonitorWindow, ObjectListIsBoldNavy) {
    Form->show();
    Monitor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Monitor));
    auto navyPixels = [](const QImage& Image) {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) {
                const QColor c = Image.pixelColor(x, y);
                n += c.blue() >= 90 && c.blue() <= 170 && c.red() < 50 && c.green() < 50;
            }
        return n;
    };
    EXPECT_GT(navyPixels(Monitor->CBObject->grab().toImage()), 10);
    QTest::mouseClick(Monitor->CBObject, Qt::LeftButton);
    QAbstractItemView* list = Monitor->CBObject->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_TRUE(list->font().bold());
    EXPECT_GT(navyPixels(list->viewport()->grab().toImage()), 100);
    Monitor->CBObject->hidePopup();
}

TEST_F(MonitorWindow, LayoutFollowsTheChosenBody) {
    Form->ViewTab().SBMonitor()->click();
    struct TCase {
        const char* Entry;
        int Rows;
        const char* Row5;
    };
    int lastHeight = 0;
    for (const TCase& c :
         {TCase{"Titan (S VI)", 10, "mean orbital period"}, TCase{"Moon", 14, "geocentric distance [km]"},
          TCase{"Phoebe (S IX)", 10, "mean orbital period (retrograde)"},
          TCase{"Saturn", 20, "heliocentric distance [AU]"}}) {
        Choose(c.Entry);
        EXPECT_EQ(Monitor->SelectedName, c.Entry);
        EXPECT_EQ(Form->FScene.MonitorEntry, c.Entry);
        EXPECT_EQ(Monitor->StringGrid->rowCount(), c.Rows) << c.Entry;
        EXPECT_EQ(Label(5), c.Row5) << c.Entry;
        // Every row is in sight: no scrolling, and the window is only as high as its rows.
        EXPECT_GE(Monitor->StringGrid->viewport()->height(), c.Rows * 16) << c.Entry;
        EXPECT_GT(Monitor->height(), c.Rows * 16);
        EXPECT_LT(Monitor->height(), c.Rows * 16 + 60);
        EXPECT_FALSE(Value(3).isEmpty()) << c.Entry;
        lastHeight = Monitor->height();
    }
    Choose("Titan (S VI)");
    EXPECT_LT(Monitor->height(), lastHeight);
    // The main window's list of minor bodies selects in the monitor as well.
    AddMinorBody("Ceres", 2.77L);
    Form->UpdateControls();
    TBodyNameList* list = Form->ObjectsTab().ObjectsListBox();
    Form->PageControl()->setCurrentIndex(2); // the list is on tab Objects
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(Monitor->CBObject->currentText(), "Ceres");
    EXPECT_EQ(Monitor->StringGrid->rowCount(), 16);
}

TEST_F(MonitorWindow, ShowCentresAndZoomsTheMainView) {
    TSolarSystem& s = Form->System();
    Choose("Titan (S VI)");
    Monitor->SBShowObject->click();
    EXPECT_EQ(s.CenterObject(), 5);
    EXPECT_EQ(Form->ViewTab().CBCenterObject()->currentIndex(), 6);
    EXPECT_NEAR(static_cast<double>(s.Dim()), 1.2 * 1221830 / 149597870.0, 1e-12);

    Choose("Saturn");
    EXPECT_EQ(Label(6), "distance from centered object [1000 km]"); // Saturn is the centre now
    EXPECT_EQ(Value(6), "0");
    Monitor->SBShowObject->click();
    EXPECT_EQ(s.CenterObject(), SunBodyNumber);
    EXPECT_EQ(Form->ViewTab().CBCenterObject()->currentIndex(), 0);
    EXPECT_EQ(s.Dim(), 1.2L * s.Planet(5).SemiAxis);
    EXPECT_EQ(Form->ViewTab().TBDim()->value(), 123);
    EXPECT_EQ(Value(14), "n.c."); // the values follow the new centre at once

    // 1.4 x 90 AU is beyond the component's range: the dimension of position 150 stays.
    AddMinorBody("Far", 90);
    Form->UpdateControls();
    Choose("Far");
    Monitor->SBShowObject->click();
    EXPECT_EQ(Form->ViewTab().TBDim()->value(), 150);
    EXPECT_NEAR(static_cast<double>(s.Dim()), 66.08, 0.01);
}

TEST_F(MonitorWindow, FallsBackToTheEarthAndStaysUsable) {
    AddMinorBody("Ceres", 2.77L);
    AddMinorBody("Vesta", 2.36L);
    Form->UpdateControls();
    EXPECT_EQ(Monitor->CBObject->count(), 30);
    Choose("Vesta");
    EXPECT_EQ(Monitor->StringGrid->rowCount(), 16);

    // Removed behind the monitor's back: the Earth's values, never the freed body's.
    Form->System().AsteroidsList().Clear();
    Monitor->ShowValues();
    EXPECT_EQ(Monitor->StringGrid->rowCount(), 20);
    EXPECT_EQ(Monitor->SelectedObject()->BodyNumber, 0);
    // The next refresh (the main window's, after the list changed) shows the Earth in the list too.
    Form->UpdateControls();
    EXPECT_EQ(Monitor->CBObject->count(), 28);
    EXPECT_EQ(Monitor->CBObject->currentText(), "Earth");
    EXPECT_EQ(Monitor->SelectedName, "Earth");

    // A date after 2050 takes the minor bodies out of the list; the date refresh does it.
    AddMinorBody("Ceres", 2.77L);
    Form->UpdateControls();
    Choose("Ceres");
    Form->ShowDate(Date(1, 1, 2051));
    EXPECT_EQ(Monitor->CBObject->count(), 28);
    EXPECT_EQ(Monitor->CBObject->currentText(), "Earth");
    EXPECT_EQ(Form->FScene.MonitorEntry, "Ceres"); // the scene keeps the user's choice

    // A name that is not in the list, and a hyperbolic orbit, keep the window working.
    Form->MonitorSelectObject("Vulcan");
    EXPECT_EQ(Monitor->CBObject->currentText(), "Earth");
    Form->ShowDate(Date(1, 1, 2000));
    TOrbitalElements e = Circular(3);
    e.Ecc = 1.5;
    Form->System().AsteroidsList().Add(std::make_unique<TAsteroid>("Open", e, 0));
    Form->System().Recompute();
    Form->UpdateControls();
    Form->MonitorSelectObject("open");
    EXPECT_EQ(Monitor->CBObject->currentText(), "Open");
    EXPECT_EQ(Value(0), "");
    EXPECT_EQ(Value(10), "1.5000");
    Monitor->SBShowObject->click();
    EXPECT_EQ(Form->System().CenterObject(), SunBodyNumber);
}

TEST_F(MonitorWindow, NewDateRefreshesTheValuesWhileHidden) {
    Choose("Mars");
    const QString before = Value(0);
    Form->ShowDate(Date(1, 6, 2000));
    EXPECT_NE(Value(0), before);
    TSolarSystem check;
    check.SetDate(Date(1, 6, 2000));
    EXPECT_EQ(Value(0).toStdString(), MonitorReadout(check, check.Planet(3)).Rows[0].Value);
}

TEST_F(MonitorWindow, CentreChangeRefreshesTheValues) {
    Choose("Mars");
    EXPECT_EQ(Value(14), "n.c.");
    Form->ViewTab().CBCenterObject()->setCurrentIndex(3); // the Earth, as the user picks it
    Form->System().SetCenterObject(0);                    // what the centre list's handler does
    QCoreApplication::processEvents();
    EXPECT_NE(Value(14), "n.c.");
    EXPECT_EQ(Label(6), "distance from centered object [AU]");
}

TEST_F(MonitorWindow, PositionAndStayOnTopGoToTheSettings) {
    Form->ViewTab().SBMonitor()->click();
    Monitor->move(321, 123);
    Form->ViewTab().CBMonitorStayOnTop()->click();
    Form.reset();
    std::ifstream in(QDir(Dir.path()).filePath("sv.ini").toStdString());
    const std::string ini{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(ini.find("[MonitorForm]\nTop=123\nLeft=321\nStayOnTop=1\n"), std::string::npos) << ini;

    TFormOptions options;
    options.ProgramDir = Dir.path();
    options.UserDir = Dir.path();
    options.Dialogs = &Dialogs;
    Form = std::make_unique<TSolarSystemForm>(options);
    Form->ShowMonitor(true);
    EXPECT_EQ(Form->MonitorForm()->pos(), QPoint(321, 123));
    EXPECT_TRUE(Form->MonitorForm()->StayOnTop());
    EXPECT_TRUE(Form->ViewTab().SBMonitor()->isChecked());
}

} // namespace
