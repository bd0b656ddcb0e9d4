// Tabs View and Objects of the main window: controls set by UpdateControls run their handlers,
// keyboard zoom and rotation, colour swatches, centre list, All/None, the minor-body list with
// its duplicate names, Show all objects on a worker, and the enabling by date.
#include "DirectionDlg.h"
#include "DirectionsDlg.h"
#include "SSystemsForm.h"
#include "SatellitesDlg.h"
#include "TestDialogs.h"

#include "../common/ElementTable.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture that opens the main window with the temporary directory as both program and user
// directory, so every test starts without a saved scene or ini file, and routes questions, colour
// choices, errors and modal dialogs through Dialogs, where the tests read and script them.
class ViewObjects : public ::testing::Test {
  protected:
    // Each call builds a new form and replaces the one held in Form, so a test always works on the
    // window this returns.
    TSolarSystemForm& Open() {
        TFormOptions options;
        options.ProgramDir = Dir.path();
        options.UserDir = Dir.path();
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        Form->show();           // showing runs UpdateControls
        Dialogs.Errors.clear(); // the first start reports the missing last.orb
        return *Form;
    }
    // Every test body gets the same orbital elements and the colour 0xFFFFFF, so bodies differ
    // only by name, which is what the duplicate-name checks depend on.
    std::unique_ptr<TAsteroid> Body(const std::string& Name) {
        TOrbitalElements e;
        e.Epoch = 2451545.0L, e.A = 2.77L, e.N = 0.214L, e.Ecc = 0.08L, e.Incl = 10.6L;
        return std::make_unique<TAsteroid>(Name, e, 0xFFFFFF);
    }
    // Hands the bodies over with true as the first argument, as a confirmed choice; the cancelled
    // case further down passes false with an empty vector.
    void Add(std::initializer_list<const char*> Names) {
        std::vector<std::unique_ptr<TAsteroid>> chosen;
        for (const char* n : Names)
            chosen.push_back(Body(n));
        Form->ObjectsTab().AddChosenObjects(true, std::move(chosen));
    }
    // Reads the list box's entries top to bottom, so comparisons check both the names and their
    // order.
    QStringList ListNames() const {
        QStringList names;
        for (int i = 0; i < Form->ObjectsTab().ObjectsListBox()->count(); ++i)
            names << Form->ObjectsTab().ObjectsListBox()->text(i);
        return names;
    }

    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
};

TEST_F(ViewObjects, UpdateControlsRunsTheHandlersOfWhatItSets) {
    TSolarSystemForm& f = Open();
    TSolarSystem& s = f.System();
    // The default Dim 2.0 lies between two positions: the track bar takes 97, Dim its value.
    EXPECT_EQ(f.ViewTab().TBDim()->value(), 97);
    EXPECT_NEAR(double(s.Dim()), 0.003 * std::exp(97 / 15.0), 1e-12);
    EXPECT_NEAR(double(s.Dim()), 1.93, 0.005);
    // Fractional rotations become whole degrees.
    s.SetRotX(30.4L);
    s.SetRotZ(-12.6L);
    // UpdateControls puts the rotations on whole-degree sliders and their handlers write the value
    // back, so 30.4 becomes 30 and -12.6 becomes -13 (rounded, not truncated).
    f.UpdateControls();
    EXPECT_EQ(s.RotX(), 30);
    EXPECT_NEAR(double(s.RotZ()), -13, 1e-12);
    // A scene in a plane runs the plane handler: no rotation group, radial grid usable again.
    s.Plane = TPlane::XZ;
    f.UpdateControls();
    EXPECT_TRUE(f.ViewTab().RBXZ()->isChecked());
    EXPECT_TRUE(f.ViewTab().GBRotate()->isHidden());
    EXPECT_TRUE(f.ViewTab().RBRadial()->isEnabled());
    // Back in 3D the rotation group returns and the radial grid button is greyed again, the
    // reverse of the plane case above.
    s.Plane = TPlane::D3;
    f.UpdateControls();
    EXPECT_FALSE(f.ViewTab().GBRotate()->isHidden());
    EXPECT_FALSE(f.ViewTab().RBRadial()->isEnabled());
}

// GridMode is 1 for radial, 2 for rectangular and 0 for none; switching to 3D greys the radial
// button but leaves it checked and the mode unchanged, so the radial grid stays drawn.
TEST_F(ViewObjects, ThreeDDisablesRadialButKeepsTheRadialGrid) {
    TSolarSystemForm& f = Open();
    f.ViewTab().RBXY()->click();
    EXPECT_TRUE(f.ViewTab().GBRotate()->isHidden());
    f.ViewTab().RBRadial()->click();
    EXPECT_EQ(f.System().GridMode, 1);
    f.ViewTab().RB3D()->click();
    EXPECT_EQ(f.System().Plane, TPlane::D3);
    EXPECT_FALSE(f.ViewTab().GBRotate()->isHidden());
    EXPECT_FALSE(f.ViewTab().RBRadial()->isEnabled());
    EXPECT_TRUE(f.ViewTab().RBRadial()->isChecked());
    EXPECT_EQ(f.System().GridMode, 1);
    f.ViewTab().RBRectangular()->click();
    EXPECT_EQ(f.System().GridMode, 2);
    f.ViewTab().RBNone()->click();
    EXPECT_EQ(f.System().GridMode, 0);
}

// Each row picks a plane, puts the slider at From, triggers the action and expects To. Zooming in
// lowers the Dim slider, whose range is 1 to 150; RotZ stops at ±180 and RotX at 0 and 180. In a
// plane view the rotation actions stay enabled but leave the slider where it was.
TEST_F(ViewObjects, ZoomAndRotationKeysStopAtTheLimitsAndRotateOnlyIn3D) {
    TSolarSystemForm& f = Open();
    struct Case {
        QAction* Action;
        QSlider* Bar;
        TPlane Plane;
        int From, To;
    } cases[] = {
        {f.ActZoomIn(), f.ViewTab().TBDim(), TPlane::XY, 50, 49},
        {f.ActZoomIn(), f.ViewTab().TBDim(), TPlane::D3, 1, 1},
        {f.ActZoomOut(), f.ViewTab().TBDim(), TPlane::XZ, 50, 51},
        {f.ActZoomOut(), f.ViewTab().TBDim(), TPlane::D3, 150, 150},
        {f.ActRotZ0(), f.ViewTab().TBRotZ(), TPlane::D3, 10, 11},
        {f.ActRotZ0(), f.ViewTab().TBRotZ(), TPlane::D3, 180, 180},
        {f.ActRotZ1(), f.ViewTab().TBRotZ(), TPlane::D3, -180, -180},
        {f.ActRotZ1(), f.ViewTab().TBRotZ(), TPlane::D3, 0, -1},
        {f.ActRotX0(), f.ViewTab().TBRotX(), TPlane::D3, 179, 180},
        {f.ActRotX1(), f.ViewTab().TBRotX(), TPlane::D3, 0, 0},
        {f.ActRotZ0(), f.ViewTab().TBRotZ(), TPlane::XY, 10, 10},
        {f.ActRotZ1(), f.ViewTab().TBRotZ(), TPlane::XZ, 10, 10},
        {f.ActRotX0(), f.ViewTab().TBRotX(), TPlane::ZY, 10, 10},
        {f.ActRotX1(), f.ViewTab().TBRotX(), TPlane::XY, 10, 10},
    };
    for (const Case& c : cases) {
        // The plane buttons are looked up by the integer value of TPlane, so the group's ids must
        // follow that enum.
        f.ViewTab().PlaneButtons()->button(int(c.Plane))->click();
        c.Bar->setValue(c.From);
        ASSERT_TRUE(c.Action->isEnabled());
        c.Action->trigger();
        EXPECT_EQ(c.Bar->value(), c.To)
            << c.Action->shortcut().toString().toStdString() << " from " << c.From;
    }
    // Each step runs the track bar's handler.
    f.ViewTab().TBDim()->setValue(1);
    EXPECT_NEAR(double(f.System().Dim()), 0.003 * std::exp(1 / 15.0), 1e-12);
    f.ViewTab().TBDim()->setValue(150);
    // Position 150 gives 0.003 * exp(10) = 0.003 * 22026.5 ≈ 66.08.
    EXPECT_NEAR(double(f.System().Dim()), 66.08, 0.01);
    f.ViewTab().TBRotX()->setValue(33);
    EXPECT_EQ(f.System().RotX(), 33);
}

// The combo items are not in body order: item 0 is body 9, items 1 and 2 are bodies 1 and 2, item
// 3 is body 0, and items 4 to 9 are bodies 3 to 8; the reverse direction maps body 5 to item 6.
TEST_F(ViewObjects, CentreListMapsItemsToBodyNumbers) {
    TSolarSystemForm& f = Open();
    const int bodies[10] = {9, 1, 2, 0, 3, 4, 5, 6, 7, 8};
    for (int item : {3, 0, 9, 4, 1}) {
        f.ViewTab().CBCenterObject()->setCurrentIndex(item);
        EXPECT_EQ(f.System().CenterObject(), bodies[item]) << item;
    }
    f.System().SetCenterObject(5);
    f.UpdateControls();
    EXPECT_EQ(f.ViewTab().CBCenterObject()->currentIndex(), 6);
}

TEST_F(ViewObjects, ShowBoxesSetTheirSwitches) {
    TSolarSystemForm& f = Open();
    TSolarSystem& s = f.System();
    // Pairs each check box with a pointer to the TSolarSystem flag it drives, so a single loop
    // checks that the box mirrors the flag and that one click flips it.
    const std::pair<QCheckBox*, bool TSolarSystem::*> boxes[] = {
        {f.ViewTab().CBShowNames(), &TSolarSystem::ShowNames},
        {f.ViewTab().CBShowOrbits(), &TSolarSystem::ShowOrbits},
        {f.ViewTab().CBShowAxes(), &TSolarSystem::ShowRotAxis},
        {f.ViewTab().CBShowRotation(), &TSolarSystem::ShowRotation},
        {f.ViewTab().CBShowPerpendiculars(), &TSolarSystem::ShowPerpendiculars},
        {f.ViewTab().CBShowApsides(), &TSolarSystem::ShowApsides},
        {f.ViewTab().CBShowLinesOfNodes(), &TSolarSystem::ShowLineOfNodes},
        {f.ViewTab().CBShowDirections(), &TSolarSystem::ShowDirections},
        {f.ObjectsTab().CBSun(), &TSolarSystem::ShowSun},
        {f.ObjectsTab().CBSatellites(), &TSolarSystem::ShowSatellites},
    };
    for (const auto& [box, value] : boxes) {
        const bool before = s.*value;
        EXPECT_EQ(box->isChecked(), before) << box->text().toStdString();
        box->click();
        EXPECT_EQ(s.*value, !before) << box->text().toStdString();
    }
    // The planet boxes write Visible on the planet itself; one click from the opening state leaves
    // planets 3 and 0 hidden.
    f.ObjectsTab().PlanetBox(3)->click();
    EXPECT_FALSE(s.Planet(3).Visible);
    f.ObjectsTab().PlanetBox(0)->click();
    EXPECT_FALSE(s.Planet(0).Visible);
}

TEST_F(ViewObjects, ColourSwatchesTakeAConfirmedColourAndCancelKeepsIt) {
    TSolarSystemForm& f = Open();
    TSolarSystem& s = f.System();
    struct Case {
        TColorSwatch* Swatch;
        std::function<TColor()> Value;
    } cases[] = {
        {f.ViewTab().ShpGrid(), [&] { return s.GridColor; }},
        {f.ViewTab().ShpBackground(), [&] { return s.BgColor; }},
        {f.ViewTab().ShpAxes(), [&] { return s.AxesColor; }},
        {f.ViewTab().ShpPerpendiculars(), [&] { return s.PerpendicularColor; }},
        {f.ObjectsTab().ShSun(), [&] { return s.SunColor; }},
        {f.ObjectsTab().PlanetSwatch(3), [&] { return s.Planet(3).Color; }},
        {f.ObjectsTab().PlanetSwatch(0), [&] { return s.GetObjectColor(0); }},
        {f.ObjectsTab().ShSatellites(), [&] { return s.GetObjectColor(12); }},
        {f.ObjectsTab().ShAsteroids(), [&] { return s.GetObjectColor(11); }},
    };
    // Incremented before each use, so every swatch gets a different colour, starting at 0x102031,
    // and a stale value cannot pass.
    TColor next = 0x102030;
    for (const Case& c : cases) {
        const TColor before = c.Value();
        // With no answer set, the colour dialog counts as cancelled: the current colour is
        // offered, and both the value and the swatch must stay as they were.
        Dialogs.ColorAnswer.reset();
        QTest::mouseClick(c.Swatch, Qt::LeftButton);
        ASSERT_FALSE(Dialogs.ColorsOffered.empty());
        EXPECT_EQ(Dialogs.ColorsOffered.back(), before);
        EXPECT_EQ(c.Value(), before);
        EXPECT_EQ(c.Swatch->Color(), before);
        Dialogs.ColorAnswer = ++next;
        QTest::mouseClick(c.Swatch, Qt::LeftButton);
        EXPECT_EQ(c.Value(), next);
        EXPECT_EQ(c.Swatch->Color(), next);
    }
    // The satellites' entry recolours every satellite.
    for (const auto& sat : s.Planet(5).Satellites)
        EXPECT_EQ(sat->Color, s.GetObjectColor(12));
}

// The Sun box is cleared first so that after All it can be seen to stay off; All and None switch
// only the nine planet boxes and the satellites.
TEST_F(ViewObjects, AllAndNoneSwitchPlanetsAndSatellitesButNotTheSun) {
    TSolarSystemForm& f = Open();
    f.ObjectsTab().CBSun()->setChecked(false);
    f.ObjectsTab().SBDeselAll()->click();
    for (int body = 0; body < 9; ++body) {
        EXPECT_FALSE(f.ObjectsTab().PlanetBox(body)->isChecked());
        EXPECT_FALSE(f.System().Planet(body).Visible);
    }
    EXPECT_FALSE(f.ObjectsTab().CBSatellites()->isChecked());
    EXPECT_FALSE(f.ObjectsTab().CBSun()->isChecked());
    f.ObjectsTab().SBSelAll()->click();
    for (int body = 0; body < 9; ++body)
        EXPECT_TRUE(f.ObjectsTab().PlanetBox(body)->isChecked());
    EXPECT_TRUE(f.System().ShowSatellites);
    EXPECT_FALSE(f.System().ShowSun);
}

TEST_F(ViewObjects, DuplicateNamesAreOfferedWithTheNextFreeNumber) {
    TSolarSystemForm& f = Open();
    // The three scripted answers go to the three questions in order; names are compared
    // case-sensitively, so "ceres" is added without a question.
    Dialogs.Answers = {true, true, false};
    Add({"Ceres", "Ceres", "Ceres", "ceres", "Ceres"});
    EXPECT_EQ(ListNames(), (QStringList{"Ceres", "Ceres (1)", "Ceres (2)", "ceres"}));
    ASSERT_EQ(Dialogs.Questions.size(), 3);
    EXPECT_EQ(Dialogs.Questions[0],
              "The list includes always an object named 'Ceres'.\rDo you wish do add the new "
              "object as 'Ceres (1)' ?");
    EXPECT_TRUE(Dialogs.Questions[1].endsWith("as 'Ceres (2)' ?"));
    // The fifth "Ceres" is offered the next free number, 3, and is dropped because the answer was
    // No.
    EXPECT_TRUE(Dialogs.Questions[2].endsWith("as 'Ceres (3)' ?")); // answered No: discarded
    EXPECT_EQ(f.ObjectsTab().ObjectsListBox()->currentRow(), 3);    // the last entry
    EXPECT_EQ(f.ObjectsTab().GBOtherObjects()->title(), "&Other objects (4)");
    EXPECT_TRUE(f.ObjectsTab().SBRemoveObject()->isEnabled());

    // Removing row 1 leaves the selection on row 0, and the group title counts the entries left.
    f.ObjectsTab().ObjectsListBox()->setCurrentRow(1);
    f.ObjectsTab().SBRemoveObject()->click();
    EXPECT_EQ(ListNames(), (QStringList{"Ceres", "Ceres (2)", "ceres"}));
    EXPECT_EQ(f.ObjectsTab().ObjectsListBox()->currentRow(), 0);
    EXPECT_EQ(f.System().AsteroidsList().Count(), 3);
    EXPECT_EQ(f.ObjectsTab().GBOtherObjects()->title(), "&Other objects (3)");

    // Clearing empties both the system's list and the box, greys Remove and Clear, and drops the
    // count from the title.
    f.ObjectsTab().SBClearObjects()->click();
    EXPECT_EQ(f.System().AsteroidsList().Count(), 0);
    EXPECT_EQ(f.ObjectsTab().ObjectsListBox()->count(), 0);
    EXPECT_FALSE(f.ObjectsTab().SBRemoveObject()->isEnabled());
    EXPECT_FALSE(f.ObjectsTab().SBClearObjects()->isEnabled());
    EXPECT_EQ(f.ObjectsTab().GBOtherObjects()->title(), "&Other objects");
}

// An add that is cancelled with no bodies still applies the asteroid swatch's colour to the bodies
// already listed and to object colour 11.
TEST_F(ViewObjects, CancelledAddStillGivesTheListTheSwatchColour) {
    TSolarSystemForm& f = Open();
    Add({"Vesta"});
    f.ObjectsTab().ShAsteroids()->SetColor(0x00FF00);
    f.ObjectsTab().AddChosenObjects(false, std::vector<std::unique_ptr<TAsteroid>>{});
    EXPECT_EQ(f.System().AsteroidsList().Count(), 1);
    EXPECT_EQ(f.System().AsteroidsList().Items(0)->Color, 0x00FF00u);
    EXPECT_EQ(f.System().GetObjectColor(11), 0x00FF00u);
    // Remove without a selection does nothing.
    f.ObjectsTab().ObjectsListBox()->setCurrentRow(-1);
    f.ObjectsTab().SBRemoveObjectClick();
    EXPECT_EQ(f.System().AsteroidsList().Count(), 1);
}

// A date in 2060 greys the Other objects group and every widget inside it; moving to 2050 enables
// Add and Clear again through ShowDate alone, without a further UpdateControls.
TEST_F(ViewObjects, OtherObjectsAreDisabledWhereMinorBodiesCannotBeShown) {
    TSolarSystemForm& f = Open();
    f.ShowDate({1, 1, 2020, 0, 0, 0, 0});
    Add({"Ceres"});
    EXPECT_TRUE(f.ObjectsTab().SBAddObject()->isEnabled());
    f.ShowDate({1, 6, 2060, 0, 0, 0, 0});
    f.UpdateControls();
    EXPECT_FALSE(f.ObjectsTab().GBOtherObjects()->isEnabled());
    for (QWidget* w : f.ObjectsTab().GBOtherObjects()->findChildren<QWidget*>())
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    f.ShowDate({1, 6, 2050, 0, 0, 0, 0});
    EXPECT_TRUE(f.ObjectsTab().SBAddObject()->isEnabled());
    EXPECT_TRUE(f.ObjectsTab().SBClearObjects()->isEnabled());
}

TEST_F(ViewObjects, ShowAllObjectsReadsTheTableAndReleasingOrCancelEmptiesTheList) {
    // 5000 rows, two of them not ellipses (eccentricity 1.2 and semi-major axis 0), so 4998 bodies
    // are expected and the label starts with "2 ".
    std::vector<TElementRow> rows = BeltRows(5000);
    rows[10].E = 1.2; // two rows that are no ellipse
    rows[20].A = 0;
    WriteElementTable(Dir.path().toStdString(), "belt", rows);
    TSolarSystemForm& f = Open();
    f.ShowDate({1, 1, 2020, 0, 0, 0, 0});
    f.OpenBrowserTable(Dir.path().toStdString(), "belt");

    // Loading runs on a worker: until WaitForAllObjects returns, the window shows the wait cursor
    // and the progress bar, and both are reset once it is done.
    f.ObjectsTab().SBAllObjects()->setChecked(true);
    f.ObjectsTab().SBAllObjectsClick();
    EXPECT_TRUE(f.ObjectsTab().AllObjectsLoading());
    EXPECT_EQ(f.cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(f.ObjectsTab().PBAllObjects()->isHidden());
    f.ObjectsTab().WaitForAllObjects();
    EXPECT_FALSE(f.ObjectsTab().AllObjectsLoading());
    EXPECT_EQ(f.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(f.ObjectsTab().PBAllObjects()->isHidden());
    TAllObjectsList& all = f.System().AsteroidsFullList();
    ASSERT_EQ(all.Count(), 4998);
    EXPECT_EQ(all.Color, f.System().GetObjectColor(11));
    EXPECT_TRUE(std::isfinite(all.Position(4997).X)); // recomputed
    EXPECT_TRUE(f.ObjectsTab().LAllObjects()->text().startsWith("2 "));
    // Pending events are run so that any notice the worker delivers late can be seen to leave the
    // finished list as it is.
    QApplication::processEvents(); // the worker's late note changes nothing
    EXPECT_EQ(all.Count(), 4998);

    // The button is pressed and released as a click would (it is usable only while the browser's
    // table is open).
    auto click = [&] {
        f.ObjectsTab().SBAllObjects()->toggle();
        f.ObjectsTab().SBAllObjectsClick();
    };
    click(); // released
    EXPECT_EQ(all.Count(), 0);

    // Cancel at once must release the button and keep the list empty, even after queued events
    // from the stopped worker have run, and must raise no error.
    click(); // down again, then Cancel at once
    EXPECT_TRUE(f.ObjectsTab().AllObjectsLoading());
    f.ObjectsTab().SBCancelAllObjects()->click();
    EXPECT_FALSE(f.ObjectsTab().AllObjectsLoading());
    EXPECT_FALSE(f.ObjectsTab().SBAllObjects()->isChecked());
    EXPECT_EQ(all.Count(), 0);
    QApplication::processEvents();
    EXPECT_EQ(all.Count(), 0);
    EXPECT_TRUE(Dialogs.Errors.isEmpty());

    // A table that is gone leaves the browser without a table (quietly, as a scene names it): the
    // button is released at once and nothing is read.
    f.OpenBrowserTable(Dir.path().toStdString(), "gone");
    f.SetShowAllObjects(true);
    f.ObjectsTab().WaitForAllObjects();
    EXPECT_FALSE(f.ObjectsTab().AllObjectsLoading());
    EXPECT_FALSE(f.ObjectsTab().SBAllObjects()->isChecked());
    EXPECT_EQ(all.Count(), 0);
}

// Dialogs.Modal stands in for running each modal dialog and returns its result, 0 for Cancel and 1
// for OK; the directions list dialog adds a line whose own dialog is always accepted.
TEST_F(ViewObjects, DialogsOfTheTabsApplyOnlyOnOk) {
    TSolarSystemForm& f = Open();
    TSolarSystem& s = f.System();
    // Lines: add one in the list dialog; Cancel keeps the component's lines, OK takes them.
    for (int result : {0, 1}) {
        Dialogs.Modal = [result](QDialog& D) {
            if (auto* list = qobject_cast<TDirectionsDlg*>(&D)) {
                list->SBAddClick();
                return result;
            }
            auto* line = qobject_cast<TDirectionDlg*>(&D);
            // Item 4 of the To list is Mars, body 3; the From list is left as it opens, which
            // gives body 9.
            line->CBTo->setCurrentIndex(4); // Mars
            return 1;
        };
        f.ViewTab().SBLines()->click();
        // After the Cancel pass the component still has no line, and after the OK pass it has
        // exactly one.
        EXPECT_EQ(s.DirectionList().Count(), result);
    }
    EXPECT_EQ(s.DirectionList().Items(0)->FromBody, 9);
    EXPECT_EQ(s.DirectionList().Items(0)->ToBody, 3);

    // Satellites: Tethys off takes Telesto and Calypso with it, on OK only.
    const TPlanet& saturn = s.Planet(5);
    // The Cancel pass runs first, so with every satellite still visible it shows that Cancel
    // undoes the Tethys click; then OK hides bodies 158 to 160 together, while 161 stays visible.
    for (bool ok : {false, true}) {
        Dialogs.Modal = [ok](QDialog& D) {
            auto* dlg = qobject_cast<TSatellitesDlg*>(&D);
            dlg->CBTethys->click();
            if (ok) dlg->OKBtn->click();
            return ok ? 1 : 0;
        };
        f.ObjectsTab().SBShowSatellites()->click();
        for (int body : {158, 159, 160})
            EXPECT_EQ(saturn.FindSatellite(body)->Visible, !ok) << body;
        EXPECT_TRUE(saturn.FindSatellite(161)->Visible);
    }
}

} // namespace
