// Paths a user takes through the main window and its secondary windows, with real clicks and keys:
// the description's stay-on-top switch, the window's shortcuts inside its edits, and "Show all
// objects" after a table is chosen.
#include "AsterForm.h"
#include "ControlPanel.h"
#include "DataFilesDlg.h"
#include "DescriptionForm.h"
#include "SSystemsForm.h"
#include "TestDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

std::string Str(const QString& S) {
    return S.toStdString();
}

class WindowPaths : public ::testing::Test {
  protected:
    QString Path(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }

    TSolarSystemForm& Open() {
        TFormOptions options;
        options.ProgramDir = Dir.path();
        options.UserDir = Dir.path();
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        Form->show();
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        return *Form;
    }
    // A click on a check box's indicator.
    static void Tick(QCheckBox* Box) {
        QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
    }

    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
};

// Switching "Stay on top" on a shown description keeps it shown, its button down, and saved so.
TEST_F(WindowPaths, DescriptionStayOnTopKeepsTheWindowShownAndSavedSo) {
    TSolarSystemForm& f = Open();
    f.PageControl()->setCurrentIndex(1); // View
    QTest::mouseClick(f.ViewTab().SBDescription(), Qt::LeftButton);
    ASSERT_TRUE(f.DescriptionForm()->isVisible());
    for (bool on : {true, false}) {
        Tick(f.ViewTab().CBDescriptionStayOnTop());
        EXPECT_EQ(f.DescriptionForm()->StayOnTop(), on);
        EXPECT_TRUE(f.DescriptionForm()->isVisible());
        EXPECT_TRUE(f.ViewTab().SBDescription()->isChecked());
        Dialogs.FileAnswer = Path("saved.orb");
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
        TSolarSystem system;
        TSceneRecord scene;
        ASSERT_EQ(LoadScene(Str(Path("saved.orb")), system, scene).Status, TSceneLoadStatus::Loaded);
        EXPECT_TRUE(scene.DescriptionVisible) << on;
        ASSERT_TRUE(QFile::remove(Path("saved.orb")));
    }
    // Hidden by its close box it still releases the button.
    f.DescriptionForm()->close();
    EXPECT_FALSE(f.ViewTab().SBDescription()->isChecked());
}

// Ctrl+Right and Ctrl+Left turn the 3D view about Z wherever the focus is, also in the date, time
// and step edits that use those keys for moving by words.
TEST_F(WindowPaths, RotationKeysActInsideTheTimeEdits) {
    TSolarSystemForm& f = Open();
    f.PageControl()->setCurrentIndex(0); // Time
    ASSERT_EQ(f.System().Plane, TPlane::D3);
    for (QLineEdit* edit : {f.TimeTab().EDate(), f.TimeTab().ETime(), f.TimeTab().ETimeValue()}) {
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        const QString text = edit->text();
        const double before = static_cast<double>(f.System().RotZ());
        QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier);
        EXPECT_NEAR(static_cast<double>(f.System().RotZ()), before + 1, 1e-9) << Str(edit->objectName());
        QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier);
        EXPECT_NEAR(static_cast<double>(f.System().RotZ()), before - 1, 1e-9) << Str(edit->objectName());
        EXPECT_EQ(edit->text(), text);
        // Keys that are no shortcut of the window stay the edit's.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), text.chopped(1));
        edit->setText(text);
    }
}

// A table chosen with the window's "Data file" button makes "Show all objects" available at once.
TEST_F(WindowPaths, ShowAllObjectsFollowsATableChosenWithDataFile) {
    TSceneRecord record;
    record.TableName = "gone.db"; // the scene's table is not there: no table, location "MPC"
    {
        TSolarSystem system;
        ASSERT_EQ(SaveScene(Str(Path("last.orb")), system, record), "");
    }
    TSolarSystemForm& f = Open();
    f.PageControl()->setCurrentIndex(2); // Objects
    EXPECT_FALSE(f.ObjectsTab().SBAllObjects()->isEnabled());
    Dialogs.Modal = [&](QDialog& D) {
        if (auto* files = dynamic_cast<TDataFilesDlg*>(&D)) {
            QListWidgetItem* item =
                files->TablesListBox->findItems("asteroids.db", Qt::MatchExactly).value(0);
            EXPECT_TRUE(item);
            if (!item) return 0;
            files->TablesListBoxClick(item);
            return 1;
        }
        return 0; // the browser that follows: Cancel
    };
    QTest::mouseClick(f.ObjectsTab().SBDatabase(), Qt::LeftButton);
    std::string location, table;
    EXPECT_TRUE(f.BrowserTable(location, table));
    EXPECT_EQ(table, "asteroids.db"); // the bundled table
    EXPECT_TRUE(f.ObjectsTab().SBAllObjects()->isEnabled());
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("|"));
}

// Every control of every tab lies inside the control panel, the window buttons show their
// captions whole and the time edit holds hh:mm:ss.
TEST_F(WindowPaths, PanelControlsFitTheirCaptionsAndThePanel) {
    TSolarSystemForm& f = Open();
    for (int tab = 0; tab < f.PageControl()->count(); ++tab) {
        f.PageControl()->setCurrentIndex(tab);
        QApplication::processEvents();
        QWidget* controls = f.findChild<TControlPanel*>();
        ASSERT_TRUE(controls);
        const QRect panel = controls->rect();
        for (QWidget* w : f.PageControl()->currentWidget()->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow()) continue;
            const QRect at(w->mapTo(controls, QPoint(0, 0)), w->size());
            EXPECT_TRUE(panel.contains(at))
                << tab << " " << Str(w->metaObject()->className()) << " " << Str(w->objectName()) << " "
                << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        }
    }
    for (QToolButton* b : {f.ViewTab().SBDescription(), f.ViewTab().SBMonitor()})
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 6) << Str(b->text());
    f.TimeTab().ETime()->setText("02:00:00");
    f.TimeTab().ETime()->setCursorPosition(8);
    EXPECT_GE(f.TimeTab().ETime()->width(),
              f.TimeTab().ETime()->fontMetrics().horizontalAdvance("02:00:00") + 10);
}

} // namespace
