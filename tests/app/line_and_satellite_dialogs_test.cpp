// The line-list dialog, the single-line dialog and the satellite dialog on their own.
#include "DirectionDlg.h"
#include "DirectionsDlg.h"
#include "SSystemsForm.h"
#include "SatellitesDlg.h"
#include "SolarSystem.h"
#include "TestDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

std::string Str(const QString& S) {
    return S.toStdString();
}

class LineDialogs : public ::testing::Test {
  protected:
    // Dialogs is declared before List, so it exists when List is built with it.
    LineDialogs() : List(Dialogs) {}
    // The single-line dialog as the user leaves it: Edit runs on it, then OK or Cancel.
    void Answer(bool Ok, std::function<void(TDirectionDlg&)> Edit = {}) {
        Dialogs.Modal = [Ok, Edit](QDialog& D) {
            if (Edit) Edit(static_cast<TDirectionDlg&>(D));
            return Ok ? 1 : 0;
        };
    }
    QImage Row(int R) {
        List.resize(List.size()); // lay out the grid
        List.DrawGrid->resize(239, 150);
        // The cell is drawn with its top-left at the image origin, so pixel x and y below count
        // from the row's own corner.
        QImage image(230, 25, QImage::Format_RGB32);
        const QRect cell = List.DrawGrid->visualRect(List.DrawGrid->model()->index(R, 0));
        List.DrawGrid->viewport()->render(&image, QPoint(), QRegion(cell));
        return image;
    }

    TTestDialogs Dialogs;
    TDirectionsDlg List;
};

TEST_F(LineDialogs, FreshListHasOneEmptyRowAndOnlyAdd) {
    EXPECT_EQ(List.windowTitle(), "User defined lines");
    EXPECT_EQ(List.DrawGrid->rowCount(), 1);
    EXPECT_TRUE(List.SBAdd->isEnabled());
    EXPECT_FALSE(List.SBEdit->isEnabled());
    EXPECT_FALSE(List.SBRemove->isEnabled());
    EXPECT_FALSE(List.SBClear->isEnabled());
    // With no line there is nothing to edit or remove, so neither click opens a dialog.
    List.SBEditClick(); // nothing to edit, nothing asked
    List.SBRemoveClick();
    EXPECT_EQ(Dialogs.ModalRuns, 0);
}

TEST_F(LineDialogs, AddGivesSunEarthGreyAndCancelAddsNothing) {
    Answer(false);
    List.SBAdd->click();
    EXPECT_EQ(List.Lines().Count(), 0);
    Answer(true);
    List.SBAdd->click();
    ASSERT_EQ(List.Lines().Count(), 1);
    const TDirection& line = *List.Lines().Items(0);
    // A new line runs from body 9 to body 0, which the combo map below shows as Sun and Earth.
    EXPECT_EQ(line.FromBody, 9);
    EXPECT_EQ(line.ToBody, 0);
    EXPECT_EQ(line.Color, 0x808080u);
    EXPECT_TRUE(List.SBEdit->isEnabled() && List.SBRemove->isEnabled() && List.SBClear->isEnabled());
    // The row shows the box in the line's colour between 130 and 190 pixels.
    const QImage row = Row(0);
    EXPECT_EQ(QColor(row.pixel(160, 12)), QColor(128, 128, 128));
    // Pixel 130 is the box's black border; pixel 160 is inside it, and 200 is past it.
    EXPECT_EQ(QColor(row.pixel(130, 12)), QColor(Qt::black));
    EXPECT_NE(QColor(row.pixel(200, 12)), QColor(128, 128, 128));
}

// Each opening of "Define a line" starts on its first list, whatever had the focus when it closed:
// Enter then means OK, not the Cancel pressed last time.
TEST_F(LineDialogs, EveryOpeningStartsOnTheFirstListSoEnterMeansOk) {
    TDirectionDlg& line = *List.DirectionDlg;
    std::function<void()> play;
    Dialogs.Modal = [&](QDialog& D) {
        // The zero-time timer fires inside the dialog's own exec loop. It plays the user's action,
        // then rejects if the dialog is still open, so exec cannot hang.
        QTimer::singleShot(0, &D, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&D));
            play();
            if (D.isVisible()) D.reject();
        });
        return D.exec();
    };
    QWidget* focused = nullptr;
    // The first opening is left with Cancel, so the focus was last on Cancel when the dialog
    // closed.
    play = [&] { QTest::mouseClick(line.CancelBtn, Qt::LeftButton); };
    QTest::mouseClick(List.SBAdd, Qt::LeftButton);
    EXPECT_EQ(List.Lines().Count(), 0);
    for (int i = 1; i <= 2; ++i) {
        play = [&] {
            focused = QApplication::focusWidget();
            // Return goes to whatever has focus; the dialog gets it if nothing does.
            QTest::keyClick(focused ? focused : &line, Qt::Key_Return);
        };
        QTest::mouseClick(List.SBAdd, Qt::LeftButton);
        // The focus at opening is the From box even after a Cancel, so Return acts as OK and adds
        // a line.
        EXPECT_EQ(focused, line.CBFrom);
        EXPECT_EQ(List.Lines().Count(), i);
        play = [&] { QTest::mouseClick(line.CancelBtn, Qt::LeftButton); };
        // Each round ends with another Cancel, so the next Return is again tested after a Cancel.
        QTest::mouseClick(List.SBAdd, Qt::LeftButton);
    }
    EXPECT_EQ(List.Lines().Count(), 2);
}

TEST_F(LineDialogs, EditChangesTheLineOnlyOnOkAndAcceptsTheSameBodyTwice) {
    TDirectionList lines;
    lines.Add(std::make_unique<TDirection>(9, 0, 0x0000FF));
    List.SetLines(lines);
    // Changes made before Cancel must not reach the line.
    Answer(false, [](TDirectionDlg& D) { D.CBTo->setCurrentIndex(4); });
    List.SBEdit->click();
    EXPECT_EQ(List.Lines().Items(0)->ToBody, 0);
    // The stub's colour dialog answers green when ShapeMouseDown opens it.
    Dialogs.ColorAnswer = 0x00FF00;
    Answer(true, [](TDirectionDlg& D) {
        EXPECT_EQ(D.CBFrom->currentText(), "Sun");
        EXPECT_EQ(D.CBTo->currentText(), "Earth");
        EXPECT_EQ(D.Shape->Color(), 0x0000FFu);
        D.CBTo->setCurrentIndex(4);   // Mars
        D.CBFrom->setCurrentIndex(4); // Mars at both ends: kept
        D.ShapeMouseDown();
    });
    List.SBEdit->click();
    const TDirection& line = *List.Lines().Items(0);
    // Combo item 4 is body 3, as the map in the next test shows.
    EXPECT_EQ(line.FromBody, 3);
    EXPECT_EQ(line.ToBody, 3);
    EXPECT_EQ(line.Color, 0x00FF00u);
    // The dialog's own list is a copy.
    EXPECT_EQ(lines.Items(0)->ToBody, 0);
}

TEST_F(LineDialogs, RemovingTheLastLineLeavesOneEmptyRow) {
    TDirectionList lines;
    lines.Add(std::make_unique<TDirection>(1, 2, 0));
    lines.Add(std::make_unique<TDirection>(3, 4, 0));
    List.SetLines(lines);
    EXPECT_EQ(List.DrawGrid->rowCount(), 2);
    List.DrawGrid->setCurrentCell(1, 0);
    List.SBRemove->click();
    ASSERT_EQ(List.Lines().Count(), 1);
    EXPECT_EQ(List.Lines().Items(0)->FromBody, 1);
    List.SBRemove->click();
    EXPECT_EQ(List.Lines().Count(), 0);
    EXPECT_EQ(List.DrawGrid->rowCount(), 1);
    EXPECT_FALSE(List.SBEdit->isEnabled() || List.SBRemove->isEnabled() || List.SBClear->isEnabled());
    List.SetLines(lines);
    List.SBClear->click();
    EXPECT_EQ(List.Lines().Count(), 0);
}

TEST_F(LineDialogs, SingleLineDialogMapsItemsAndLeavesUnknownBodiesAlone) {
    TDirectionDlg& d = *List.DirectionDlg;
    EXPECT_EQ(d.windowTitle(), "Define a line");
    TDirection line(0, 8, 0);
    d.SetLine(&line);
    EXPECT_EQ(d.CBFrom->currentIndex(), 3); // Earth
    EXPECT_EQ(d.CBTo->currentIndex(), 9);   // Pluto
    // Item to body: item 0 is body 9 and item 3 is body 0. Read the other way, body 0 selects item
    // 3 and body 8 selects item 9.
    const int bodies[10] = {9, 1, 2, 0, 3, 4, 5, 6, 7, 8};
    for (int item = 0; item < 10; ++item) {
        d.CBFrom->setCurrentIndex(item);
        EXPECT_EQ(line.FromBody, bodies[item]);
    }
    TDirection odd(42, 9, 0); // a number no list holds
    d.CBFrom->setCurrentIndex(2);
    // Body 42 has no item, so the From box stays where it was. Body 9 selects item 0, and the
    // stale item 2 is not written back into the line.
    d.SetLine(&odd);
    EXPECT_EQ(d.CBFrom->currentIndex(), 2);
    EXPECT_EQ(d.CBTo->currentIndex(), 0);
    EXPECT_EQ(odd.FromBody, 42);
    EXPECT_EQ(DirectionBodyName(42), "?");
    // Cancel in the colour dialog keeps the colour.
    Dialogs.ColorAnswer.reset();
    d.ShapeMouseDown();
    EXPECT_EQ(odd.Color, 0u);
}

class SatelliteDialog : public ::testing::Test {
  protected:
    // Looks for the satellite under planets 0, 4, 5 and 6. A body found under none of them is a
    // failure.
    bool Visible(int32_t Body) const {
        for (int p : {0, 4, 5, 6})
            if (TSatellite* s = System.Planet(p).FindSatellite(Body)) return s->Visible;
        ADD_FAILURE() << Body;
        return false;
    }
    TSolarSystem System;
    TSatellitesDlg Dlg;
};

TEST_F(SatelliteDialog, DefaultSceneShowsAll22AndCancelTouchesNothing) {
    EXPECT_EQ(Dlg.windowTitle(), "Show satellites");
    Dlg.SetPlanets(System.PlanetsList());
    for (int i = 0; i < 22; ++i) {
        EXPECT_TRUE(Dlg.CheckBoxes[i]->isChecked()) << i;
        // Each box's tag is the body number CheckBoxBody gives for its place.
        EXPECT_EQ(Dlg.CheckBoxes[i]->property("tag").toInt(), TSatellitesDlg::CheckBoxBody(i));
    }
    Dlg.SBNone->click();
    // None changes only the boxes; Cancel leaves every satellite visible.
    Dlg.CancelBtn->click();
    for (int i = 0; i < 22; ++i)
        EXPECT_TRUE(Visible(TSatellitesDlg::CheckBoxBody(i)));
}

TEST_F(SatelliteDialog, TelestoCalypsoAndHeleneFollowTheirLeaders) {
    Dlg.SetPlanets(System.PlanetsList());
    // Tethys off unchecks and disables Telesto and Calypso. Helene follows Dione, so it stays
    // enabled.
    Dlg.CBTethys->click();
    for (QCheckBox* b : {Dlg.CBTelesto, Dlg.CBCalypso})
        EXPECT_FALSE(b->isChecked() || b->isEnabled());
    EXPECT_TRUE(Dlg.CBHelene->isEnabled());
    Dlg.CBTethys->click();
    for (QCheckBox* b : {Dlg.CBTelesto, Dlg.CBCalypso}) {
        EXPECT_TRUE(b->isEnabled());
        // Turning the leader back on enables the followers but does not check them again.
        EXPECT_FALSE(b->isChecked());
    }
    Dlg.CBDione->click();
    EXPECT_FALSE(Dlg.CBHelene->isChecked() || Dlg.CBHelene->isEnabled());

    // None, OK: every satellite hidden; the planets still draw.
    Dlg.SBNone->click();
    Dlg.OKBtn->click();
    // OK writes the boxes into the system, which hides all 22.
    for (int i = 0; i < 22; ++i)
        EXPECT_FALSE(Visible(TSatellitesDlg::CheckBoxBody(i)));
    // All after None: the leaders come first, so the followers are enabled and checked.
    Dlg.SBAll->click();
    for (QCheckBox* b : {Dlg.CBTelesto, Dlg.CBCalypso, Dlg.CBHelene})
        EXPECT_TRUE(b->isChecked() && b->isEnabled());
}

// The boxes start unchecked, so a hidden leader changes no state on the first opening: its
// followers must be disabled all the same.
TEST_F(SatelliteDialog, FirstOpeningWithHiddenLeadersDisablesTheirFollowers) {
    System.Planet(5).FindSatellite(158)->Visible = false; // Tethys
    System.Planet(5).FindSatellite(161)->Visible = false; // Dione
    System.Planet(5).FindSatellite(162)->Visible = false; // Helene
    Dlg.SetPlanets(System.PlanetsList());
    for (QCheckBox* b : {Dlg.CBTelesto, Dlg.CBCalypso, Dlg.CBHelene})
        EXPECT_FALSE(b->isEnabled()) << Str(b->text());
    // The followers are disabled, but each box still shows its own Visible flag.
    EXPECT_TRUE(Dlg.CBTelesto->isChecked()); // their own flags are kept
    EXPECT_FALSE(Dlg.CBHelene->isChecked());
    EXPECT_TRUE(Dlg.CBRhea->isEnabled());
    Dlg.show();
    // A real click on Tethys enables its followers. Helene stays disabled while Dione is hidden.
    QTest::mouseClick(Dlg.CBTethys, Qt::LeftButton);
    EXPECT_TRUE(Dlg.CBTelesto->isEnabled() && Dlg.CBCalypso->isEnabled());
    EXPECT_FALSE(Dlg.CBHelene->isEnabled());
}

// Every box shows whole inside its group's frame, one under the other.
TEST_F(SatelliteDialog, EveryBoxFitsInsideItsGroup) {
    Dlg.SetPlanets(System.PlanetsList());
    Dlg.show();
    for (int i = 0; i < 22; ++i) {
        QCheckBox* b = Dlg.CheckBoxes[i];
        // Geometry is in the parent's coordinates, the same as the group's contentsRect, so the
        // two compare directly.
        const auto* group = static_cast<QWidget*>(b->parent());
        EXPECT_GE(b->height(), b->sizeHint().height()) << Str(b->text());
        EXPECT_GE(b->width(), b->sizeHint().width()) << Str(b->text());
        EXPECT_TRUE(group->contentsRect().contains(b->geometry())) << Str(b->text());
        // Only boxes earlier in the same group are checked for overlap.
        for (int j = 0; j < i; ++j)
            if (Dlg.CheckBoxes[j]->parent() == group)
                EXPECT_FALSE(b->geometry().intersects(Dlg.CheckBoxes[j]->geometry())) << Str(b->text());
    }
    // The buttons and two of the groups must lie within the dialog's own rectangle.
    for (QWidget* w : std::initializer_list<QWidget*>{Dlg.OKBtn, Dlg.CancelBtn, Dlg.GroupBox1, Dlg.GBSaturn})
        EXPECT_TRUE(Dlg.rect().contains(w->geometry()));
}

TEST_F(SatelliteDialog, AFollowerSetAfterItsLeaderKeepsItsFlagButStaysDisabled) {
    Dlg.SetPlanets(System.PlanetsList());                 // all checked
    System.Planet(5).FindSatellite(158)->Visible = false; // Tethys off, Telesto still on
    // The second SetPlanets shows Tethys hidden while Telesto's own flag is still true.
    Dlg.SetPlanets(System.PlanetsList());
    EXPECT_FALSE(Dlg.CBTethys->isChecked());
    EXPECT_TRUE(Dlg.CBTelesto->isChecked());
    EXPECT_FALSE(Dlg.CBTelesto->isEnabled());
    Dlg.OKBtn->click();
    // OK keeps Telesto (159) visible even though its box is disabled.
    EXPECT_TRUE(Visible(159));
    EXPECT_FALSE(Visible(158));
}

} // namespace
