// The scene under the mouse, driven by real mouse and wheel events on the main window's scene:
// the wheel zooms as the keys do (whole notches, fine steps with Ctrl, touchpad pixels adding up),
// a drag turns the 3D view and nothing else, a double-click centres on a planet, a pointer resting
// on a body (a dot of Show all objects too) names it, and the scene file keeps what the mouse did.
#include "AllObjects.h"
#include "SSystemsForm.h"
#include "SceneFile.h"
#include "SceneMouse.h"
#include "TestDialogs.h"

#include "../common/ElementTable.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

class SceneMouse : public ::testing::Test {
  protected:
    TSolarSystemForm& Open() {
        TFormOptions options;
        options.ProgramDir = Dir.path();
        options.UserDir = Dir.path();
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        Form->show();
        Form->System().SetDate(TCalendarDate{1, 1, 2000, 12, 0, 0, 0});
        Form->PaintBox()->DrawScene();
        return *Form;
    }
    QWidget& Scene() { return *Form->PaintBox(); }
    QPoint Middle() { return Scene().rect().center(); }
    void Wheel(QPoint Angle, QPoint Pixels = {}, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        const QPoint at = Middle();
        QWheelEvent e(QPointF(at), QPointF(Scene().mapToGlobal(at)), Pixels, Angle, Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Scene(), &e);
    }
    QPoint PixelOf(int32_t Body) {
        Form->PaintBox()->DrawScene();
        int32_t x, y;
        Form->System().WorldToScreen(Form->System().Planet(Body).Position, x, y);
        return {x, y};
    }
    double Dim() const { return static_cast<double>(Form->System().Dim()); }

    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
};

TEST_F(SceneMouse, TheWheelZoomsAsTheKeysDo) {
    TSolarSystemForm& f = Open();
    f.ViewTab().TBDim()->setValue(50);
    Wheel({0, 120}); // up: closer, as Alt+Up
    EXPECT_EQ(f.ViewTab().TBDim()->value(), 49);
    EXPECT_DOUBLE_EQ(Dim(), 0.003 * std::exp(49 / 15.0));
    Wheel({0, -240});
    EXPECT_EQ(f.ViewTab().TBDim()->value(), 51);
    // A high-resolution wheel sends parts of a notch: eight of them make one step.
    for (int i = 0; i < 7; ++i)
        Wheel({0, 15});
    EXPECT_EQ(f.ViewTab().TBDim()->value(), 51);
    Wheel({0, 15});
    EXPECT_EQ(f.ViewTab().TBDim()->value(), 50);
    // The limits of the slider hold.
    f.ViewTab().TBDim()->setValue(1);
    Wheel({0, 120});
    EXPECT_EQ(f.ViewTab().TBDim()->value(), 1);
    EXPECT_DOUBLE_EQ(Dim(), 0.003 * std::exp(1 / 15.0));
}

TEST_F(SceneMouse, CtrlAndTouchpadsZoomInFineStepsThatAddUp) {
    TSolarSystemForm& f = Open();
    f.ViewTab().TBDim()->setValue(60);
    Wheel({0, 120}, {}, Qt::ControlModifier);
    EXPECT_NEAR(Dim(), 0.003 * std::exp((60 - TSceneMouse::FineStep) / 15.0), 1e-12);
    EXPECT_EQ(f.ViewTab().TBDim()->value(), 59); // the slider shows the whole part
    // Touchpad pixels: many small moves land where one large one does.
    f.ViewTab().TBDim()->setValue(60);
    for (int i = 0; i < 12; ++i)
        Wheel({0, 10}, {0, 10});
    EXPECT_NEAR(Dim(), 0.003 * std::exp((60 - 120 / TSceneMouse::PixelsPerStep) / 15.0), 1e-9);
    // The keys go on from the slider as it shows.
    f.ActZoomOut()->trigger();
    EXPECT_DOUBLE_EQ(Dim(), 0.003 * std::exp(f.ViewTab().TBDim()->value() / 15.0));
}

TEST_F(SceneMouse, ADragTurnsTheThreeDimensionalViewOnly) {
    TSolarSystemForm& f = Open();
    f.ViewTab().RB3D()->click();
    f.ViewTab().TBRotZ()->setValue(10);
    f.ViewTab().TBRotX()->setValue(40);
    const QPoint from = Middle();
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&Scene(), from + QPoint(20, 0));
    QTest::mouseMove(&Scene(), from + QPoint(40, -30));
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, -30));
    EXPECT_EQ(f.ViewTab().TBRotZ()->value(), 10 + 40 * TSceneMouse::DegreesPerPixel);
    EXPECT_EQ(f.ViewTab().TBRotX()->value(), 40 + 30 * TSceneMouse::DegreesPerPixel);
    EXPECT_DOUBLE_EQ(static_cast<double>(f.System().RotZ()), f.ViewTab().TBRotZ()->value());
    EXPECT_DOUBLE_EQ(static_cast<double>(f.System().RotX()), f.ViewTab().TBRotX()->value());
    EXPECT_EQ(Scene().cursor().shape(), Qt::OpenHandCursor);
    // The sliders' limits hold.
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&Scene(), from + QPoint(0, -600));
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, -600));
    EXPECT_EQ(f.ViewTab().TBRotX()->value(), 180);

    // In a plane view a drag changes nothing.
    f.ViewTab().RBXY()->click();
    const int z = f.ViewTab().TBRotZ()->value(), x = f.ViewTab().TBRotX()->value();
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&Scene(), from + QPoint(50, 50));
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, from + QPoint(50, 50));
    EXPECT_EQ(f.ViewTab().TBRotZ()->value(), z);
    EXPECT_EQ(f.ViewTab().TBRotX()->value(), x);
    EXPECT_NE(Scene().cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(SceneMouse, ADoubleClickOnAPlanetCentresItAndARestingPointerNamesIt) {
    TSolarSystemForm& f = Open();
    f.ViewTab().RBXY()->click();
    f.ViewTab().TBDim()->setValue(100); // Dim about 2.3 AU: the inner planets well apart
    const QPoint mars = PixelOf(3);
    QTest::mouseDClick(&Scene(), Qt::LeftButton, Qt::NoModifier, mars + QPoint(1, 1));
    EXPECT_EQ(f.System().CenterObject(), 3);
    EXPECT_EQ(f.ViewTab().CBCenterObject()->currentText(), "Mars");

    auto* mouse = Scene().findChild<TSceneMouse*>();
    ASSERT_NE(mouse, nullptr);
    const QPoint at = PixelOf(3); // the centre now
    QHelpEvent tip(QEvent::ToolTip, at, Scene().mapToGlobal(at));
    QApplication::sendEvent(&Scene(), &tip);
    EXPECT_TRUE(mouse->ToolTipText().startsWith("Mars\n")) << mouse->ToolTipText().toStdString();
    EXPECT_TRUE(mouse->ToolTipText().endsWith(" AU from the Sun"));
    // Where no body is, the scene's own tip tells what the mouse does.
    QHelpEvent none(QEvent::ToolTip, QPoint(2, 2), Scene().mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&Scene(), &none);
    EXPECT_TRUE(mouse->ToolTipText().isEmpty());
    EXPECT_TRUE(Scene().toolTip().contains("Wheel"));
}

TEST_F(SceneMouse, APointerRestingOnADotOfShowAllObjectsNamesItsRow) {
    // Rows whose order is not the list's (the list groups bodies by eccentricity) and whose
    // numbers are not their places.
    std::vector<TElementRow> rows = BeltRows(2000);
    std::map<QString, const TElementRow*> byName;
    for (size_t k = 0; k < rows.size(); ++k) {
        rows[k].No = 5000 + 3 * int64_t(k);
        if (k % 2) rows[k].E += 0.35;
        byName[QString("(%1)").arg(rows[k].No)] = &rows[k];
    }
    WriteElementTable(Dir.path().toStdString(), "belt", rows);
    TSolarSystemForm& f = Open();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.ViewTab().RBXY()->click();
    f.ViewTab().TBDim()->setValue(110);
    f.OpenBrowserTable(Dir.path().toStdString(), "belt");
    f.SetShowAllObjects(true);
    f.ObjectsTab().WaitForAllObjects();
    ASSERT_EQ(f.System().AsteroidsFullList().Count(), 2000);
    // The pointer enters the scene first: the window's layout settles with it (offscreen the
    // scene's height changes then), and the dots are taken from the drawing that stays.
    QTest::mouseMove(&Scene(), QPoint(2, 2));
    QTest::qWait(100);
    Form->PaintBox()->DrawScene();
    auto* mouse = Scene().findChild<TSceneMouse*>();
    ASSERT_NE(mouse, nullptr);

    // A dot of the second group, away from the planets, in the middle of the drawing order.
    const auto& dots = f.System().DrawnDots();
    ASSERT_GT(dots.size(), 1000u);
    QPoint at;
    for (size_t k = dots.size() * 3 / 4; k < dots.size() && at.isNull(); ++k) {
        const auto hit = mouse->BodyAt({dots[k].X, dots[k].Y});
        if (hit && hit->Kind == TPickKind::Dot) at = {dots[k].X, dots[k].Y};
    }
    ASSERT_FALSE(at.isNull());
    // The pointer comes to rest there; Qt asks for the tip by itself.
    QTest::mouseMove(&Scene(), at - QPoint(20, 20));
    QTest::mouseMove(&Scene(), at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mouse->ToolTipText().isEmpty(); }, 5000));
    const QStringList lines = mouse->ToolTipText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const auto row = byName.find(lines[0]);
    ASSERT_NE(row, byName.end()) << lines[0].toStdString();
    const TElementRow& r = *row->second;
    const auto e = RowToElements(r.M, r.NW, r.OHM, r.I, r.E, r.A, r.Date);
    const double distance = double(VecLength(ElementsToPosition(e, f.System().JulianDay())));
    EXPECT_TRUE(lines[1].endsWith(" AU from the Sun"));
    EXPECT_NEAR(lines[1].split(' ')[0].toDouble(), distance, 2e-5) << lines[0].toStdString();
}

TEST_F(SceneMouse, TheSceneFileKeepsWhatTheMouseDid) {
    TSolarSystemForm& f = Open();
    f.ViewTab().RB3D()->click();
    f.ViewTab().TBDim()->setValue(70);
    Wheel({0, 120}, {}, Qt::ControlModifier);
    const QPoint from = Middle();
    QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&Scene(), from + QPoint(-30, 16));
    QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, from + QPoint(-30, 16));
    const Extended dim = f.System().Dim(), rotX = f.System().RotX(), rotZ = f.System().RotZ();
    const QString path = Dir.filePath("mouse.orb");
    ASSERT_TRUE(f.SaveScene(path));

    // The file holds the fine Dimension and the whole-degree rotations as the component had them.
    TSolarSystem read;
    TSceneRecord record;
    LoadScene(path.toStdString(), read, record);
    EXPECT_EQ(read.Dim(), dim);
    EXPECT_EQ(read.RotX(), rotX);
    EXPECT_EQ(read.RotZ(), rotZ);
    // Opened in the window, the slider takes the whole part of the Dimension, as for any scene.
    f.ViewTab().TBRotZ()->setValue(0);
    f.LoadScene(path);
    EXPECT_EQ(f.ViewTab().TBRotZ()->value(), static_cast<int>(rotZ));
    EXPECT_EQ(f.ViewTab().TBDim()->value(), static_cast<int>(std::trunc(15 * std::log(double(dim) / 0.003))));
}

} // namespace
