// The importer window on Qt's offscreen platform.
#include "ElemfeedForm.h"
#include "TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>

namespace {

// A window whose questions, messages and file dialogs answer from the test.
struct TForm {
    // Each window gets its own temporary folder, passed as both of its constructor's locations;
    // tables and last.svi land there.
    TTempDir Dir;
    std::unique_ptr<TElemfeedForm> Form;
    // Every message and question the window shows, in the order shown.
    QStringList Messages, Questions;
    std::deque<QString> Files; // the file dialogs' answers; cancel when empty
    // What every confirmation returns; a test sets it before the run that asks.
    bool Answer = true;

    TForm() { Reopen(); }
    void Reopen() {
        // Closing the old window first writes last.svi, so the new window starts from it.
        if (Form) Form->close();
        Form = std::make_unique<TElemfeedForm>(Dir.Path.string(), Dir.Path);
        // The callbacks are set right after construction and before show, so no box can appear
        // while a test runs.
        Form->ShowMessage = [this](const QString& t) { Messages << t; };
        Form->Confirm = [this](const QString& q) {
            Questions << q;
            return Answer;
        };
        // Open and save share one queue. A test lists the answers in the order the window will
        // ask, and an empty queue means Cancel.
        auto file = [this](const QString&, const QString&, const QString&,
                           const QString&) -> std::optional<QString> {
            if (Files.empty()) return std::nullopt;
            QString f = Files.front();
            Files.pop_front();
            return f;
        };
        Form->AskOpenFile = file;
        Form->AskSaveFile = file;
        Form->show();
    }
    // Every row's enabled state, in slot order.
    std::string Enabled() const {
        std::string s;
        for (int i = 0; i < SlotCount; ++i) {
            const bool on = Form->Labels[i]->isEnabled();
            // Each row's label and both spin boxes must agree; the string records one flag per
            // row.
            EXPECT_EQ(on, Form->SEStart[i]->isEnabled());
            EXPECT_EQ(on, Form->SELength[i]->isEnabled());
            s += on ? '1' : '0';
        }
        return s;
    }
    // The run is off the window's thread, so events are pumped in 20 ms steps to deliver its
    // signals. Waiting stops after 60 s, and false means the run was still going.
    bool WaitForRun() {
        QElapsedTimer t;
        t.start();
        // Without processEvents the worker's queued signals would never reach the window, and
        // Running might never turn false.
        while (Form->Running() && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return !Form->Running();
    }
};

} // namespace

TEST(ElemfeedForm, FirstStartShowsTheDefaults) {
    TForm f;
    const TElemfeedForm& w = *f.Form;
    EXPECT_EQ(w.windowTitle(), "import data");
    for (int i = 0; i < SlotCount; ++i) {
        EXPECT_EQ(w.SEStart[i]->value(), 1);
        EXPECT_EQ(w.SELength[i]->value(), 8);
    }
    EXPECT_TRUE(w.RBJulianDate->isChecked());
    // This is the fixed epoch shown on a first start, before any last.svi exists.
    EXPECT_EQ(w.EditFixedEpoch->text(), "2451544.5");
    EXPECT_EQ(w.SEMaxRecordCount->value(), 10000);
    for (QComboBox* c : {w.CBSemiMajorAxis, w.CBLongitudeOfPerihelion, w.CBMeanLongitudeEpoch})
        EXPECT_EQ(c->currentText(), "direct");
    EXPECT_EQ(w.LabelLines->text(), "0 lines processed");
    EXPECT_EQ(w.LabelIgnored->text(), "0 lines ignored");
    EXPECT_EQ(w.LabelImported->text(), "0 records imported");
    EXPECT_FALSE(w.ButtonCancel->isEnabled());
}

// Rows in slot order: name, e, i, a, q, n, node, arg. peri, lon. peri, passage, M, epoch, code, ref,
// computer.
TEST(ElemfeedForm, UpdateEnablingFollowsTheOptions) {
    TForm f;
    TElemfeedForm& w = *f.Form;
    // Read against the row order: a is on and q and n off; lon. peri. is on and arg. peri. off; M
    // is on and the passage off; epoch on; code, ref and computer off.
    EXPECT_EQ(f.Enabled(), "111100101011000");
    EXPECT_FALSE(w.EditFixedEpoch->isEnabled());
    struct TCase {
        const char* What;
        std::function<void()> Change;
        const char* Rows;
    } cases[] = {
        {"a from daily motion", [&] { w.CBSemiMajorAxis->setCurrentIndex(2); }, "111001101011000"},
        {"a from q", [&] { w.CBSemiMajorAxis->setCurrentIndex(1); }, "111010101011000"},
        {"argument of perihelion", [&] { w.CBLongitudeOfPerihelion->setCurrentIndex(1); }, "111010110011000"},
        {"perihelion passage", [&] { w.CBMeanLongitudeEpoch->setCurrentIndex(1); }, "111010110100000"},
        {"classification, reference, computer",
         [&] {
             w.CBMPCClassification->setChecked(true);
             w.CBHasReference->setChecked(true);
             w.CBHasComputer->setChecked(true);
         },
         "111010110100111"},
        {"reference off", [&] { w.CBHasReference->setChecked(false); }, "111010110100101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Change();
        EXPECT_EQ(f.Enabled(), c.Rows);
    }
    // The fixed-epoch edit follows only the fixed radio button; the row states do not change it.
    w.RBFixed->setChecked(true);
    EXPECT_TRUE(w.EditFixedEpoch->isEnabled());
}

// Save, open and last.svi carry every setting; a fixed epoch that is no number is saved as -1.
TEST(ElemfeedForm, DefinitionsRoundTripThroughFilesAndLastSvi) {
    TForm f;
    TElemfeedForm& w = *f.Form;
    auto unusual = [](TElemfeedForm& w) {
        // The spaces around the path are dropped, as the InputFile check below shows.
        w.EditInputFileName->setText("  /data/MPCORB.DAT.gz ");
        w.EditTableFileName->setText("mpcorb");
        for (int i = 0; i < SlotCount; ++i) {
            w.SEStart[i]->setValue(10 * i + 1);
            w.SELength[i]->setValue(i + 2);
        }
        w.CBSemiMajorAxis->setCurrentIndex(2);
        w.CBLongitudeOfPerihelion->setCurrentIndex(1);
        w.CBMeanLongitudeEpoch->setCurrentIndex(1);
        w.RBPacked->setChecked(true);
        w.EditFixedEpoch->setText("2460000.25");
        w.SEMaxRecordCount->setValue(1500000);
        w.CBMPCClassification->setChecked(true);
        w.CBHasComputer->setChecked(true);
    };
    unusual(w);
    // Definition only shows the controls after ReadControls has copied them in.
    w.ReadControls();
    const TImportDefinition expected = w.Definition();
    EXPECT_EQ(expected.InputFile, "/data/MPCORB.DAT.gz");
    const QString file = QString::fromStdString((f.Dir.Path / "mine").string());
    f.Files = {file};
    w.ButtonSaveClick();
    // The save dialog's answer gets ".svi" added.
    EXPECT_EQ(w.DefinitionFileName(), file.toStdString() + ".svi");
    w.close(); // writes last.svi
    ASSERT_TRUE(std::filesystem::exists(f.Dir.Path / "last.svi"));

    auto same = [](const TImportDefinition& a, const TImportDefinition& b) {
        EXPECT_EQ(a.InputFile, b.InputFile);
        EXPECT_EQ(a.TableName, b.TableName);
        for (int i = 0; i < SlotCount; ++i) {
            EXPECT_EQ(a.Slots[i].Start, b.Slots[i].Start) << i;
            EXPECT_EQ(a.Slots[i].Length, b.Slots[i].Length) << i;
        }
        EXPECT_EQ(a.SemiMajorAxisData, b.SemiMajorAxisData);
        EXPECT_EQ(a.LonPerihelionData, b.LonPerihelionData);
        EXPECT_EQ(a.MeanLongEpochData, b.MeanLongEpochData);
        EXPECT_EQ(a.EpochFormat, b.EpochFormat);
        EXPECT_EQ(a.FixedEpoch, b.FixedEpoch);
        EXPECT_EQ(a.MaxRecordCount, b.MaxRecordCount);
        EXPECT_EQ(a.MPCClassification, b.MPCClassification);
        EXPECT_EQ(a.HasReference, b.HasReference);
        EXPECT_EQ(a.HasComputer, b.HasComputer);
    };
    // Reopen closes the window, which writes last.svi, and the new window loads it.
    f.Reopen(); // restarts from last.svi
    f.Form->ReadControls();
    same(f.Form->Definition(), expected);
    EXPECT_TRUE(f.Form->RBPacked->isChecked());

    // The file is removed once, then again after close has rewritten it, so Reopen's own close
    // finds the window already closed and no last.svi is left.
    std::filesystem::remove(f.Dir.Path / "last.svi");
    f.Form->close();
    std::filesystem::remove(f.Dir.Path / "last.svi");
    f.Reopen();
    f.Form->ReadControls();
    EXPECT_EQ(f.Form->Definition().TableName, ""); // a first start again
    f.Files = {file + ".svi"};
    f.Form->ButtonOpenClick();
    same(f.Form->Definition(), expected);
    // The opened definition sets the rows: a from n, arg. peri., the passage, and code and
    // computer without ref.
    EXPECT_EQ(f.Enabled(), "111001110100101");

    f.Form->EditFixedEpoch->setText("abc");
    f.Files = {file};
    f.Form->ButtonSaveClick();
    std::ifstream in(file.toStdString() + ".svi");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // "abc" does not parse as a number, so -1 is written, and the save shows no message.
    EXPECT_NE(text.find("FixedEpoch=-1\n"), std::string::npos) << text;
    EXPECT_TRUE(f.Messages.isEmpty()) << f.Messages.join("|").toStdString();
}

// Start runs the import off the window's thread; the counters and the table follow; a second run
// asks before replacing and a missing input says so.
TEST(ElemfeedForm, StartImportsOnAWorkerThread) {
    TForm f;
    TElemfeedForm& w = *f.Form;
    // The shipped definition gives the column layout; only the file and table names are changed.
    f.Files = {QString(SOLVISTA_DATA_DIR) + "/mpcorb.svi"};
    w.ButtonOpenClick();
    w.EditInputFileName->setText(QString(SOLVISTA_DATA_DIR) + "/MPCORB_excerpt.DAT");
    w.EditTableFileName->setText("asteroids");
    bool finished = false, done = false;
    // The comma operator sets both flags in one statement.
    QObject::connect(&w, &TElemfeedForm::ImportFinished, [&](bool d) { finished = true, done = d; });
    w.ButtonStart->click();
    // The click returns at once with the run under way, before any event is pumped.
    EXPECT_TRUE(w.Running());
    EXPECT_FALSE(w.ButtonStart->isEnabled());
    EXPECT_TRUE(w.ButtonCancel->isEnabled());
    ASSERT_TRUE(f.WaitForRun());
    EXPECT_TRUE(finished && done);
    EXPECT_EQ(w.LabelLines->text(), "2543 lines processed");
    // Of 2543 lines, 2500 become records and 43 are counted as not imported.
    EXPECT_EQ(w.LabelImported->text(), "2500 records imported");
    EXPECT_EQ(w.LabelStage->text(), ""); // the whole catalogue, within the shipped limit
    EXPECT_TRUE(w.ButtonStart->isEnabled());
    EXPECT_EQ(ListTables(f.Dir.Path.string()), std::vector<std::string>{"asteroids.db"});
    EXPECT_TRUE(w.Importer().Table().Active()); // held for exclusive use until the next run

    // Answering no to the replace question ends the run after exactly one question.
    f.Answer = false;
    w.ButtonStart->click();
    ASSERT_TRUE(f.WaitForRun());
    EXPECT_EQ(f.Questions, QStringList{"The table 'asteroids' already exists.\r\nReplace it?"});

    // Cancel at once: the run stops, the table stays as it was.
    f.Answer = true;
    // Forty copies give 101720 lines, enough that Cancel lands while the run is still reading.
    const std::string big = (f.Dir.Path / "big.dat").string();
    {
        std::ifstream in(SOLVISTA_DATA_DIR "/MPCORB_excerpt.DAT");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::ofstream out(big);
        for (int i = 0; i < 40; ++i)
            out << text;
    }
    w.EditInputFileName->setText(QString::fromStdString(big));
    w.ButtonStart->click();
    w.ButtonCancel->click();
    ASSERT_TRUE(f.WaitForRun());
    EXPECT_TRUE(w.Importer().Cancelled());
    // The cancelled run does not report success.
    EXPECT_FALSE(done);
    EXPECT_EQ(ListTables(f.Dir.Path.string()), std::vector<std::string>{"asteroids.db"});
    {
        TTable t;
        t.SetLocation(f.Dir.Path.string());
        t.SetTableName("asteroids");
        t.Open();
        // After the cancel, the earlier table still holds its 2500 records.
        EXPECT_EQ(t.RecordCount(), 2500);
    }

    w.EditInputFileName->setText(QString::fromStdString((f.Dir.Path / "none.dat").string()));
    w.ButtonStart->click();
    ASSERT_TRUE(f.WaitForRun());
    ASSERT_EQ(f.Messages.size(), 1);
    // A missing input ends the run with one message and no question.
    EXPECT_TRUE(f.Messages[0].startsWith("The input file does not exist.")) << f.Messages[0].toStdString();

    // A run that the record limit stops says so.
    w.EditInputFileName->setText(QString(SOLVISTA_DATA_DIR) + "/MPCORB_excerpt.DAT");
    w.EditTableFileName->setText("limited");
    w.SEMaxRecordCount->setValue(1000);
    w.ButtonStart->click();
    ASSERT_TRUE(f.WaitForRun());
    EXPECT_EQ(w.LabelImported->text(), "1000 records imported");
    EXPECT_EQ(w.LabelStage->text(),
              "stopped at the record limit of 1000; the rest of the input was not read");
    // Hitting the limit shows on the stage label only; the message count stays at the earlier 1.
    EXPECT_EQ(f.Messages.size(), 1); // no box to click away
}

// After the invalid-epoch message the focus is in the fixed-epoch edit, so the user's next keys
// correct it (a Space must not press "exit"); a cancelled run says the table is unchanged.
TEST(ElemfeedForm, InvalidEpochFocusesItsEditAndCancelSaysNothingChanged) {
    TForm f;
    TElemfeedForm& w = *f.Form;
    // The window must be active before focus can be checked after the message.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    f.Files = {QString(SOLVISTA_DATA_DIR) + "/mpcorb.svi"};
    w.ButtonOpenClick();
    w.EditInputFileName->setText(QString(SOLVISTA_DATA_DIR) + "/MPCORB_excerpt.DAT");
    w.EditTableFileName->setText("asteroids");
    // A real click near the left edge lands on the radio button's indicator, so focus moves as it
    // would for the user.
    QTest::mouseClick(w.RBFixed, Qt::LeftButton, {}, QPoint(6, w.RBFixed->height() / 2));
    ASSERT_TRUE(w.RBFixed->isChecked());
    w.EditFixedEpoch->setText("abc");
    QTest::mouseClick(w.ButtonStart, Qt::LeftButton);
    ASSERT_TRUE(f.WaitForRun());
    EXPECT_EQ(f.Messages, QStringList{"The epoch value is not valid."});
    // After the epoch message, focus sits in the edit, so the Space below types there instead of
    // pressing a button, and the window stays open.
    EXPECT_EQ(QApplication::focusWidget(), w.EditFixedEpoch);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(w.isVisible());

    // A run cancelled halfway through a long catalogue.
    w.EditFixedEpoch->setText("2460000.5");
    const std::string big = (f.Dir.Path / "big.dat").string();
    {
        std::ifstream in(SOLVISTA_DATA_DIR "/MPCORB_excerpt.DAT");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::ofstream out(big);
        for (int i = 0; i < 40; ++i)
            out << text;
    }
    w.EditInputFileName->setText(QString::fromStdString(big));
    // The two clicks come back to back, so the run is cancelled near its start.
    QTest::mouseClick(w.ButtonStart, Qt::LeftButton);
    QTest::mouseClick(w.ButtonCancel, Qt::LeftButton);
    ASSERT_TRUE(f.WaitForRun());
    EXPECT_TRUE(w.Importer().Cancelled());
    EXPECT_EQ(w.LabelImported->text(), "import cancelled, the table is unchanged");
    // This window made no table before, and the cancel leaves none behind.
    EXPECT_TRUE(ListTables(f.Dir.Path.string()).empty());
    // The next run counts again.
    w.EditInputFileName->setText(QString(SOLVISTA_DATA_DIR) + "/MPCORB_excerpt.DAT");
    QTest::mouseClick(w.ButtonStart, Qt::LeftButton);
    ASSERT_TRUE(f.WaitForRun());
    // The counter starts from zero again, not from the cancelled run's count.
    EXPECT_EQ(w.LabelImported->text(), "2500 records imported");
}

int main(int argc, char** argv) {
    // The offscreen platform is used unless the environment already names one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Google Test takes its own flags out of argv first, and QApplication gets the rest.
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
