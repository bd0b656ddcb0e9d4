// The object browser, its search, the data-files dialog and index building, on real tables in a
// temporary folder and real widgets on the offscreen platform.
#include "AsterForm.h"
#include "CreateIdxForm.h"
#include "DataFilesDlg.h"
#include "MinorBodyTable.h"
#include "SSClasses.h"
#include "SSystemsForm.h"
#include "SearchDlg.h"
#include "TableGridModel.h"
#include "TableNameDlg.h"
#include "TestDialogs.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string Str(const QString& S) {
    return S.toStdString();
}

struct TBody {
    std::string Name;
    double A, E, I;
    std::string Class, Nea, Pha;
    double M = 10, NW = 20;
};

// Rows in an order that no index keeps: NO 1..n as given.
const std::vector<TBody> Bodies = {
    {"Pallas", 2.77, 0.23, 34.9, "none", "", ""},
    {"Ceto", 100.5, 0.82, 22.3, "Scattered disk", "", ""},
    {"Eros", 1.46, 0.22, 10.8, "Amor", "X", ""},
    {"Ceres", 2.7675, 0.08, 10.6, "none", "", "", 60, 150},
    {"Icarus", 1.08, 0.83, 22.8, "Apollo", "X", "X"},
    {"Aten", 0.97, 0.18, 18.9, "Aten", "X", ""},
    {"Hilda", 3.97, 0.14, 7.8, "Hilda", "", ""},
    {"Amor", 1.92, 0.44, 11.9, "Amor", "X", ""},
    {"Vesta", 2.36, 0.09, 7.1, "none", "", "", 20, 350},
};

// The names of the selected records, as the browser hands them over for adding ("" for a record
// that is no ellipse).
std::vector<std::string> SelectedNames(TAsterForm& F) {
    const TChosenBodies chosen = F.SelectedObjects();
    std::vector<std::string> names;
    for (int i = 0; i < chosen.Count; ++i) {
        auto body = chosen.Make(i);
        names.push_back(body ? body->Name : "");
    }
    EXPECT_TRUE(!chosen.Make || !chosen.Make(chosen.Count)) << "more bodies than counted";
    return names;
}

class ObjectBrowser : public ::testing::Test {
  protected:
    std::string Loc() const { return Str(Dir.path()); }

    void MakeTable(const std::string& Name, const std::vector<TBody>& Rows, bool Fourteen = true,
                   std::vector<TIndexDef> Indexes = MinorBodyIndexes()) {
        TTable t;
        t.SetLocation(Loc());
        t.SetTableName(Name);
        t.CreateTable(MinorBodyFields(Fourteen), Indexes);
        t.Open(TOpenMode::Exclusive);
        t.BeginBulkAppend();
        for (const TBody& b : Rows) {
            t.Append();
            t.SetField("NAME", b.Name);
            t.SetField("A", b.A);
            t.SetField("E", b.E);
            t.SetField("I", b.I);
            t.SetField("M", b.M);
            t.SetField("NW", b.NW);
            t.SetField("OHM", 30.0);
            t.SetField("DATE", 2460400.5);
            t.SetField("CLASS", b.Class);
            t.SetField("ISNEA", b.Nea);
            t.SetField("ISPHA", b.Pha);
            t.Post();
        }
        t.EndBulkAppend();
    }

    TAsterForm& Browser() {
        if (!Form) Form = std::make_unique<TAsterForm>(Dialogs);
        return *Form;
    }

    // The NO column of the grid's rows.
    std::vector<int> GridNumbers() {
        std::vector<int> out;
        for (int r = 0; r < Form->Model->rowCount(); ++r)
            out.push_back(Form->Model->index(r, 0).data().toInt());
        return out;
    }
    std::string CurrentName() {
        return Form->Model->index(static_cast<int>(Form->CurrentRow()), 1).data().toString().toStdString();
    }

    void ClickRow(int Row, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        TAsterGrid* g = Form->DBGrid;
        g->scrollTo(Form->Model->index(Row, 1));
        const QRect r = g->visualRect(Form->Model->index(Row, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Mods, r.center());
    }

    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TAsterForm> Form;
};

// Counts the showings of a window.
struct TShowCounter : QObject {
    int Shows = 0;
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Show) ++Shows;
        return false;
    }
};

} // namespace

TEST_F(ObjectBrowser, TitleClicksSortByTheirIndexAndTheCaptionCountsTheTable) {
    MakeTable("ast", Bodies);
    TAsterForm& f = Browser();
    EXPECT_EQ(Str(f.windowTitle()), "Objects in current data file");
    ASSERT_TRUE(f.OpenTable(Loc(), "ast"));
    EXPECT_EQ(Str(f.windowTitle()), "9 objects in current data file (ast.db)");
    EXPECT_EQ(GridNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Str(f.Model->headerData(2, Qt::Horizontal).toString()), "Semi major axis");

    f.GotoRow(3);          // Ceres stays current through every new order
    f.DBGridTitleClick(5); // "Classification": CLASS, then NO
    EXPECT_EQ(GridNumbers(), (std::vector<int>{3, 8, 5, 6, 7, 2, 1, 4, 9}));
    EXPECT_EQ(CurrentName(), "Ceres");
    f.DBGridTitleClick(8); // "Reference": nothing changes
    EXPECT_EQ(GridNumbers(), (std::vector<int>{3, 8, 5, 6, 7, 2, 1, 4, 9}));
    f.DBGridTitleClick(2);
    EXPECT_EQ(GridNumbers(), (std::vector<int>{6, 5, 3, 8, 9, 4, 1, 7, 2}));
    f.DBGridTitleClick(0); // "ID": back to NO
    EXPECT_EQ(GridNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(CurrentName(), "Ceres");
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
}

// The user's row and selection stay through real clicks on the titles: the header must not make
// the top visible row current, or OK would add a body the user never chose.
TEST_F(ObjectBrowser, ClickingTitlesKeepsTheCurrentRecordAndTheSelection) {
    std::vector<TBody> rows = Bodies;
    for (int i = 0; i < 60; ++i) // enough rows to scroll
        rows.push_back({"Z" + std::to_string(i), 3.0 + i * 0.01, 0.1, 5, "none", "", ""});
    MakeTable("ast", rows);
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "ast"));
    f.show();
    QHeaderView* header = f.DBGrid->horizontalHeader();
    auto clickTitle = [&](int Column) {
        const QPoint at(header->sectionViewportPosition(Column) + header->sectionSize(Column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    ClickRow(40); // Z31, not on the top row
    const std::string chosen = CurrentName();
    ASSERT_EQ(chosen, "Z31");
    for (int column : {8, 5, 1, 9, 2, 0}) { // "Reference", "Classification", "NAME", ...
        clickTitle(column);
        EXPECT_EQ(CurrentName(), chosen) << column;
        EXPECT_EQ(f.Table.FieldAsString("NAME"), chosen) << column;
    }
    auto body = f.CreateCurrentObject();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->Name, chosen);

    ClickRow(3);
    ClickRow(5, Qt::ControlModifier);
    ASSERT_EQ(f.SelectedCount(), 2);
    for (int column : {8, 4, 0}) {
        clickTitle(column);
        EXPECT_EQ(f.SelectedCount(), 2) << column;
        EXPECT_EQ(CurrentName(), "Aten") << column;
    }
    EXPECT_EQ(SelectedNames(f), (std::vector<std::string>{"Ceres", "Aten"}));
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("|"));
}

// Every title shows whole, also with the sort mark of a click; the design's widths are the least.
TEST_F(ObjectBrowser, ColumnTitlesAreNotClipped) {
    MakeTable("ast", Bodies);
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "ast"));
    f.show();
    QHeaderView* header = f.DBGrid->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int c = 0; c < f.Model->columnCount(); ++c) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(c) + 4, header->height() / 2));
        const QString title = f.Model->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << Str(title);
        EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(title) + 8) << Str(title);
        EXPECT_GE(header->sectionSize(c), TTableGridModel::Columns()[c].Width) << Str(title);
    }
}

TEST_F(ObjectBrowser, MissingIndexesAreBuiltOnceWithTheProgressWindow) {
    std::vector<TIndexDef> fewer = MinorBodyIndexes();
    fewer.resize(5); // without IDXCL, IDXNEA, IDXPHA
    MakeTable("old", Bodies, false, fewer);
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "old"));
    TShowCounter shows;
    f.CreateIdxForm->installEventFilter(&shows);
    f.DBGridTitleClick(6); // "is NEA"
    EXPECT_EQ(shows.Shows, 1);
    EXPECT_EQ(f.Table.Indexes(), MinorBodyIndexes());
    EXPECT_EQ(f.Table.Mode(), TOpenMode::Shared);
    EXPECT_EQ(GridNumbers(), (std::vector<int>{1, 2, 4, 7, 9, 3, 5, 6, 8}));
    f.DBGridTitleClick(7);
    f.BSearchClick();
    EXPECT_EQ(shows.Shows, 1);
    // A table of twelve fields shows the last two columns empty.
    EXPECT_EQ(f.Model->index(0, 8).data().toString(), QString());
}

TEST_F(ObjectBrowser, CancellingTheIndexBuildOfATitleClickChangesNothing) {
    std::vector<TBody> many;
    for (int i = 0; i < 40000; ++i)
        many.push_back({"N" + std::to_string(i), 1 + i % 13 * 0.1, 0.2, 3, i % 2 ? "none" : "Amor", "", ""});
    std::vector<TIndexDef> fewer = MinorBodyIndexes();
    fewer.resize(5);
    MakeTable("big", many, true, fewer);
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "big"));
    f.GotoRow(5);
    f.CreateIdxForm->ProgressIntervalMs = 0;
    f.CreateIdxForm->OnProgress = [&] { f.CreateIdxForm->BCancel->click(); };
    f.DBGridTitleClick(5);
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("|"));
    EXPECT_EQ(f.Table.IndexName(), "");
    EXPECT_EQ(f.Table.Indexes().size(), 5u);
    EXPECT_EQ(f.Table.FieldAsInteger("NO"), 6);
    EXPECT_EQ(f.CurrentRow(), 5);
    f.CreateIdxForm->OnProgress = nullptr;
    f.DBGridTitleClick(5);
    EXPECT_EQ(f.Table.IndexName(), "IDXCL");
    EXPECT_EQ(f.Table.FieldAsInteger("NO"), 6);
    EXPECT_EQ(f.CurrentRow(), 20002); // 20 000 Amor first, then none: 2, 4, 6
}

TEST_F(ObjectBrowser, SearchStandsOnTheNearestNameAndCancelMovesNothing) {
    MakeTable("ast", Bodies);
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "ast"));
    QString typed;
    Dialogs.Modal = [&](QDialog& D) {
        auto& search = dynamic_cast<TSearchDlg&>(D);
        search.show(); // showing empties the edit
        EXPECT_TRUE(search.EName->text().isEmpty());
        search.EName->setText(typed);
        search.hide();
        return typed.isEmpty() ? 0 : 1;
    };
    for (const auto& [text, expected] : std::vector<std::pair<QString, std::string>>{
             {"Ce", "Ceres"}, {"Ceto", "Ceto"}, {"ce", "Vesta"} /* case counts: lower case sorts last */}) {
        typed = text;
        f.BSearchClick();
        EXPECT_EQ(CurrentName(), expected) << Str(text);
        EXPECT_EQ(f.Table.FieldAsString("NAME"), expected);
    }
    typed = "Eros";
    f.BSearchClick();
    EXPECT_EQ(f.Table.IndexName(), "IDXNAME");
    EXPECT_EQ(f.CurrentRow(), 4); // Amor, Aten, Ceres, Ceto, Eros
    typed.clear();
    f.BSearchClick(); // Cancel
    EXPECT_EQ(CurrentName(), "Eros");
}

TEST_F(ObjectBrowser, SelectionIsKeptByKeyAcrossSortOrdersAndBecomesBodies) {
    MakeTable("ast", Bodies);
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "ast"));
    f.show();
    EXPECT_EQ(f.SelectedCount(), 0);
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    ClickRow(3, Qt::ControlModifier);
    ASSERT_EQ(f.SelectedCount(), 3);
    f.DBGridTitleClick(1); // by name: the same three bodies stay selected
    EXPECT_EQ(SelectedNames(f), (std::vector<std::string>{"Pallas", "Eros", "Ceres"}));
    int painted = 0;
    for (int r = 0; r < f.Model->rowCount(); ++r)
        painted += f.Model->IsSelected(r);
    EXPECT_EQ(painted, 3);
    ClickRow(3, Qt::ControlModifier); // by name row 3 is Ceto: added; row 2, Ceres: toggled off
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(f.SelectedCount(), 3);
    EXPECT_EQ(SelectedNames(f), (std::vector<std::string>{"Pallas", "Eros", "Ceto"}));
    // Shift selects from the anchor; a plain click clears.
    ClickRow(1);
    EXPECT_EQ(f.SelectedCount(), 0);
    ClickRow(4, Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedCount(), 4);
    QTest::keyClick(f.DBGrid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedCount(), 5);
    // Every showing starts with nothing selected.
    f.hide();
    f.show();
    EXPECT_EQ(f.SelectedCount(), 0);
}

TEST_F(ObjectBrowser, ShiftSelectionReachesRowsFarOutsideTheFetchedWindow) {
    std::vector<TBody> many;
    for (int i = 0; i < 12000; ++i)
        many.push_back({"B" + std::to_string(i), 1.0 + i % 97 * 0.03, 0.1, 5, "none", "", ""});
    MakeTable("many", many);
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "many"));
    f.show();
    f.DBGridTitleClick(2); // by A
    ClickRow(10);
    ClickRow(11009, Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedCount(), 11000);
    f.DBGridTitleClick(0);
    int painted = 0;
    for (int r = 0; r < f.Model->rowCount(); ++r)
        painted += f.Model->IsSelected(r);
    EXPECT_EQ(painted, 11000);
    // The navigator's last and first records.
    f.NavLast->click();
    EXPECT_EQ(f.CurrentRow(), 11999);
    EXPECT_EQ(f.Table.FieldAsInteger("NO"), 12000);
    f.NavPrior->click();
    EXPECT_EQ(f.Table.FieldAsInteger("NO"), 11999);
    f.NavFirst->click();
    EXPECT_EQ(f.Table.FieldAsInteger("NO"), 1);
}

// A shift-click range is kept as a range: rows toggled inside it drop out, rows toggled outside it
// join it, a second range (Ctrl+Shift) joins both, and the bodies come in the order of selection;
// a record that is no ellipse comes as null.
TEST_F(ObjectBrowser, RangeSelectionsWithTogglesBecomeBodiesInOrder) {
    std::vector<TBody> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back({"B" + std::to_string(i), 1.0 + i * 0.001, i == 1500 ? 1.5 : 0.1, 5, "none", "", ""});
    MakeTable("many", many);
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "many"));
    f.show();
    f.DBGridTitleClick(2); // by A: row r is B<r>
    ClickRow(10);
    ClickRow(2009, Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedCount(), 2000);
    ClickRow(20, Qt::ControlModifier);   // inside: out
    ClickRow(2500, Qt::ControlModifier); // outside: in
    EXPECT_EQ(f.SelectedCount(), 2000);
    EXPECT_FALSE(f.Model->IsSelected(20));
    EXPECT_TRUE(f.Model->IsSelected(21));
    EXPECT_TRUE(f.Model->IsSelected(2500));
    std::vector<std::string> names = SelectedNames(f);
    ASSERT_EQ(names.size(), 2000u);
    EXPECT_EQ(names[0], "B10");
    EXPECT_EQ(names[10], "B21");
    EXPECT_EQ(names[1489], ""); // B1500, no ellipse
    EXPECT_EQ(names[1998], "B2009");
    EXPECT_EQ(names[1999], "B2500");
    // Ctrl+Shift: 2501..2600 join, B2500 once.
    ClickRow(2600, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedCount(), 2100);
    names = SelectedNames(f);
    ASSERT_EQ(names.size(), 2100u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "B2500"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "B20"), 0);
    EXPECT_EQ(names.back(), "B2600");
    // By name now: the same 2100 records stay selected.
    f.DBGridTitleClick(1);
    EXPECT_EQ(f.SelectedCount(), 2100);
    int painted = 0;
    for (int r = 0; r < f.Model->rowCount(); ++r)
        painted += f.Model->IsSelected(r);
    EXPECT_EQ(painted, 2100);
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("|"));
}

TEST_F(ObjectBrowser, RecordsBecomeElementsAndImpossibleOrbitsAreRefused) {
    std::vector<TBody> rows = Bodies;
    rows.push_back({"Hyperbolic", -2.5, 1.2, 5, "none", "", ""});
    rows.push_back({"Parabolic", 3.0, 1.0, 5, "none", "", ""});
    MakeTable("ast", rows);
    TAsterForm& f = Browser();
    TOrbitalElements e;
    e.A = 99;
    f.ReadElements(e); // closed: untouched
    EXPECT_EQ(e.A, 99);
    EXPECT_FALSE(f.CreateCurrentObject());
    ASSERT_TRUE(f.OpenTable(Loc(), "ast"));

    f.GotoRow(3); // Ceres: A 2.7675, NW 150, M 60
    f.ReadElements(e);
    EXPECT_NEAR(static_cast<double>(e.N), 0.2140823, 5e-8);
    EXPECT_DOUBLE_EQ(static_cast<double>(e.L), 210);
    EXPECT_DOUBLE_EQ(static_cast<double>(e.Peri), 150);
    EXPECT_DOUBLE_EQ(static_cast<double>(e.Node), 30);
    EXPECT_DOUBLE_EQ(static_cast<double>(e.Epoch), 2460400.5);
    f.GotoRow(8); // Vesta: NW 350, M 20 gives 370, not 10
    f.ReadElements(e);
    EXPECT_DOUBLE_EQ(static_cast<double>(e.L), 370);
    auto vesta = f.CreateCurrentObject();
    ASSERT_TRUE(vesta);
    EXPECT_EQ(vesta->Name, "Vesta");

    for (int row : {9, 10}) {
        f.GotoRow(row);
        EXPECT_FALSE(f.CreateCurrentObject());
    }
    ASSERT_EQ(Dialogs.Messages.size(), 2);
    EXPECT_TRUE(Dialogs.Messages[0].contains("'Hyperbolic' cannot be added")) << Str(Dialogs.Messages[0]);
    EXPECT_TRUE(Dialogs.Messages[1].contains("'Parabolic'")) << Str(Dialogs.Messages[1]);
}

TEST_F(ObjectBrowser, BadTablesGiveTheStoresMessageAndLeaveTheBrowserUsable) {
    MakeTable("ast", Bodies);
    { std::ofstream(Str(Dir.filePath("junk.db"))) << "this is no database"; }
    TAsterForm& f = Browser();
    const int fd = ::open(Str(Dir.filePath("ast.db")).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0); // another program holds the table
    struct TCase {
        std::string Location, Name, Message;
    };
    for (const TCase& c : std::vector<TCase>{{Loc(), "junk", "junk.db"},
                                             {Loc(), "ast", "opened exclusively by another program"},
                                             {Loc(), "../ast", "path separator"},
                                             {Loc() + "/nowhere", "ast", "nowhere"}}) {
        Dialogs.Errors.clear();
        EXPECT_FALSE(f.OpenTable(c.Location, c.Name)) << c.Name;
        ASSERT_EQ(Dialogs.Errors.size(), 1) << c.Name;
        EXPECT_TRUE(Dialogs.Errors[0].contains(QString::fromStdString(c.Message))) << Str(Dialogs.Errors[0]);
        EXPECT_EQ(Str(f.windowTitle()), "Objects in current data file");
        EXPECT_EQ(f.Model->rowCount(), 0);
        f.DBGridTitleClick(1);
        EXPECT_FALSE(f.CreateCurrentObject());
    }
    ::close(fd);
    EXPECT_TRUE(f.OpenTable(Loc(), "ast"));
    EXPECT_EQ(f.Model->rowCount(), 9);
}

// ---- Index building ----------------------------------------------------------------------------

TEST_F(ObjectBrowser, BuildingAddsOnlyMissingIndexesAndCancelLeavesTheTableAsItWas) {
    std::vector<TBody> many;
    for (int i = 0; i < 40000; ++i)
        many.push_back({"N" + std::to_string(i * 7919 % 40000), 1 + i % 13 * 0.1, 0.2, 3, "none", "", ""});
    std::vector<TIndexDef> fewer = MinorBodyIndexes();
    fewer.resize(5);
    MakeTable("big", many, true, fewer);
    TTable t;
    t.SetLocation(Loc());
    t.SetTableName("big");
    t.Open();
    t.SetIndexName("IDXA");
    ASSERT_TRUE(t.GotoPosition(777));
    const int64_t mark = t.Bookmark();

    TCreateIdxForm form(Dialogs);
    form.ProgressIntervalMs = 0;
    int calls = 0;
    form.OnProgress = [&] {
        if (++calls == 3) form.BCancel->click();
    };
    EXPECT_EQ(form.BuildIndexes(t), TBuildResult::Cancelled);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(t.Indexes().size(), 5u); // the index being built was not added
    EXPECT_EQ(t.RecordCount(), 40000);
    EXPECT_EQ(t.Mode(), TOpenMode::Shared);
    EXPECT_EQ(t.IndexName(), "IDXA");
    EXPECT_EQ(t.Bookmark(), mark);

    form.OnProgress = nullptr;
    EXPECT_EQ(form.BuildIndexes(t), TBuildResult::Done);
    EXPECT_EQ(form.ProgressBar->value(), 100);
    EXPECT_EQ(t.Indexes(), MinorBodyIndexes());          // exactly the three that were missing, in order
    EXPECT_EQ(form.BuildIndexes(t), TBuildResult::Done); // all there: nothing changes, nothing said
    EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
    EXPECT_TRUE(Dialogs.Errors.isEmpty());

    // Another user of the table: the store's message, and the table open again as it was.
    TTable other;
    other.SetLocation(Loc());
    other.SetTableName("big");
    other.Open();
    EXPECT_EQ(form.BuildIndexes(t), TBuildResult::Failed);
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_TRUE(Dialogs.Errors[0].contains("in use")) << Str(Dialogs.Errors[0]);
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.Bookmark(), mark);
}

// ---- Data files --------------------------------------------------------------------------------

TEST_F(ObjectBrowser, DataFilesCreateDeleteRebuildRefreshAndImport) {
    MakeTable("ast", Bodies);
    TCreateIdxForm indexForm(Dialogs);
    TDataFilesDlg dlg(Dialogs, indexForm);
    dlg.SetDataLocation(Loc());
    auto listed = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < dlg.TablesListBox->count(); ++i)
            out.push_back(Str(dlg.TablesListBox->item(i)->text()));
        return out;
    };
    EXPECT_EQ(listed(), std::vector<std::string>{"ast.db"});
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    dlg.SelectTable("ast.db");
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    EXPECT_TRUE(dlg.BDeleteTable->isEnabled());
    EXPECT_EQ(dlg.SelectedTable(), "ast.db");

    // Create new file: comets, twelve fields, no records, eight indexes.
    QString name;
    Dialogs.Modal = [&](QDialog& D) {
        auto& n = dynamic_cast<TTableNameDlg&>(D);
        n.show();
        n.EName->setText(name);
        n.hide();
        return 1;
    };
    name = "  comets ";
    dlg.BNewTableClick();
    EXPECT_EQ(listed(), (std::vector<std::string>{"ast.db", "comets.db"}));
    EXPECT_EQ(dlg.SelectedTable(), "comets.db");
    EXPECT_EQ(Str(dlg.TablesListBox->currentItem()->text()), "comets.db");
    {
        TTable t;
        t.SetLocation(Loc());
        t.SetTableName("comets.db");
        t.Open();
        EXPECT_EQ(t.Fields(), MinorBodyFields(false));
        EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
        EXPECT_EQ(t.RecordCount(), 0);
    }
    TAsterForm& f = Browser();
    f.OpenTable(Loc(), "comets.db");
    EXPECT_EQ(Str(f.windowTitle()), "0 objects in current data file (comets.db)");
    EXPECT_FALSE(f.CreateCurrentObject());
    f.ClearTable();

    // A name taken: asked; No keeps the table.
    name = "ast";
    dlg.BNewTableClick();
    ASSERT_EQ(Dialogs.Questions.size(), 1);
    EXPECT_EQ(Str(Dialogs.Questions[0]), "The table 'ast' already exists.\r\nReplace it?");
    {
        TTable t;
        t.SetLocation(Loc());
        t.SetTableName("ast");
        t.Open();
        EXPECT_EQ(t.RecordCount(), 9);
    }
    name = "  ";
    dlg.BNewTableClick(); // empty: nothing, no question
    name = "../escape";
    dlg.BNewTableClick();
    EXPECT_EQ(Dialogs.Questions.size(), 1);
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ast.db", "comets.db"}));

    // Rebuild on a table lacking three indexes adds exactly those.
    std::vector<TIndexDef> fewer = MinorBodyIndexes();
    fewer.resize(5);
    MakeTable("old", Bodies, true, fewer);
    dlg.BRefreshListClick(); // lists what was made meanwhile, e.g. by an import
    EXPECT_EQ(listed(), (std::vector<std::string>{"ast.db", "comets.db", "old.db"}));
    dlg.TablesListBoxClick(dlg.TablesListBox->item(2));
    dlg.BRebuildIndxClick();
    {
        TTable t;
        t.SetLocation(Loc());
        t.SetTableName("old");
        t.Open();
        EXPECT_EQ(t.Indexes(), MinorBodyIndexes());
    }
    EXPECT_FALSE(dlg.Table().Active());

    // Delete the selected table: gone, OK and Delete disabled.
    dlg.TablesListBoxClick(dlg.TablesListBox->item(1));
    Dialogs.Answers = {true};
    dlg.BDeleteTableClick();
    EXPECT_EQ(Str(Dialogs.Questions.back()), "Are you sure you want to delete the table 'comets.db'?");
    EXPECT_EQ(listed(), (std::vector<std::string>{"ast.db", "old.db"}));
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    EXPECT_FALSE(dlg.BDeleteTable->isEnabled());

    // Import: elemfeed beside the program, the location as its one argument.
    QString program;
    QStringList arguments;
    dlg.StartProgram = [&](const QString& P, const QStringList& A) {
        program = P;
        arguments = A;
        return false; // a failure to start says nothing
    };
    const int errors = Dialogs.Errors.size();
    dlg.BImportClick();
    EXPECT_TRUE(program.endsWith("/elemfeed")) << Str(program);
    EXPECT_EQ(arguments, QStringList{Dir.path()});
    EXPECT_EQ(Dialogs.Errors.size(), errors);

    // Double-click: closes with OK on that table.
    dlg.show();
    dlg.TablesListBoxDblClick(dlg.TablesListBox->item(1));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedTable(), "old.db");
}

TEST_F(ObjectBrowser, DataFileButtonSwitchesTablesAndCancelKeepsTheOldOne) {
    MakeTable("ast", Bodies);
    MakeTable("two", {Bodies[0], Bodies[1]});
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "ast"));
    f.GotoRow(4);
    Dialogs.Modal = [&](QDialog& D) {
        auto& d = dynamic_cast<TDataFilesDlg&>(D);
        EXPECT_EQ(d.DataLocation(), Loc());
        EXPECT_EQ(d.SelectedTable(), "ast.db");
        // The dialog may work on the browser's own table meanwhile.
        d.BRebuildIndxClick();
        return 0;
    };
    f.BDataFilesClick();
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("|"));
    EXPECT_EQ(Str(f.windowTitle()), "9 objects in current data file (ast.db)");
    EXPECT_EQ(f.Table.FieldAsString("NAME"), "Icarus");

    Dialogs.Modal = [&](QDialog& D) {
        auto& d = dynamic_cast<TDataFilesDlg&>(D);
        d.TablesListBoxClick(d.TablesListBox->findItems("two.db", Qt::MatchExactly).first());
        return 1;
    };
    f.BDataFilesClick();
    EXPECT_EQ(Str(f.windowTitle()), "2 objects in current data file (two.db)");
    EXPECT_EQ(f.Table.IndexName(), "");
}

// OK and "Delete file" are enabled exactly while a table of the list is chosen, whatever an earlier
// run of the dialog left: Enter on a dialog with nothing chosen does nothing.
TEST_F(ObjectBrowser, DataFilesOkAndDeleteFollowTheChoiceInEveryRun) {
    MakeTable("ast", Bodies);
    MakeTable("two", {Bodies[0], Bodies[1]});
    TAsterForm& f = Browser();
    ASSERT_TRUE(f.OpenTable(Loc(), "ast"));
    TDataFilesDlg* d = f.DataFilesDlg;
    auto buttons = [&] { return std::make_pair(d->OKBtn->isEnabled(), d->BDeleteTable->isEnabled()); };
    auto clickItem = [&](const QString& Name) {
        QListWidgetItem* item = d->TablesListBox->findItems(Name, Qt::MatchExactly).value(0);
        ASSERT_TRUE(item);
        QTest::mouseClick(d->TablesListBox->viewport(), Qt::LeftButton, Qt::NoModifier,
                          d->TablesListBox->visualItemRect(item).center());
    };
    // The user in the real modal run: Play acts once the dialog shows; a dialog left open is cancelled.
    std::function<void()> play;
    Dialogs.Modal = [&](QDialog& D) {
        QTimer::singleShot(0, &D, [&] {
            play();
            if (D.isVisible()) QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        });
        return D.exec();
    };

    play = [&] {
        EXPECT_EQ(buttons(), std::make_pair(true, true)); // the browser's table is chosen
        clickItem("two.db");
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    };
    f.BDataFilesClick();
    EXPECT_EQ(Str(f.windowTitle()), "2 objects in current data file (two.db)");

    // A table that could not be opened leaves the browser closed.
    EXPECT_FALSE(f.OpenTable(Loc(), "gone", false));
    play = [&] {
        EXPECT_EQ(d->TablesListBox->currentItem(), nullptr);
        EXPECT_EQ(buttons(), std::make_pair(false, false));
        QTest::keyClick(d, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        clickItem("ast.db");
        EXPECT_EQ(buttons(), std::make_pair(true, true));
        // The chosen table goes behind the dialog's back: "Refresh list" chooses nothing.
        ASSERT_TRUE(QFile::remove(Dir.filePath("ast.db")));
        QTest::mouseClick(d->BRefreshList, Qt::LeftButton);
        EXPECT_EQ(buttons(), std::make_pair(false, false));
        clickItem("two.db");
        QTest::mouseClick(d->BRefreshList, Qt::LeftButton); // still there: still chosen
        EXPECT_EQ(buttons(), std::make_pair(true, true));
        EXPECT_EQ(Str(d->TablesListBox->currentItem()->text()), "two.db");
        clickItem("two.db");
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    };
    f.BDataFilesClick();
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("|"));
    EXPECT_FALSE(f.Table.Active());
    EXPECT_EQ(Str(f.windowTitle()), "Objects in current data file");
}

// ---- The main window's side ------------------------------------------------------------------

TEST_F(ObjectBrowser, MainWindowAddsTheChosenRowsAndKeepsTheTableInItsScenes) {
    MakeTable("ast", Bodies);
    TSceneRecord record;
    record.TableLocation = Loc();
    record.TableName = "ast.db";
    {
        TSolarSystem system;
        system.SetDate({1, 1, 2025, 0, 0, 0, 0});
        ASSERT_EQ(SaveScene(Str(Dir.filePath("s.orb")), system, record), "");
    }
    TFormOptions options;
    options.ProgramDir = Dir.path();
    options.UserDir = Dir.path();
    options.Parameters = {Dir.filePath("s.orb")};
    options.Dialogs = &Dialogs;
    auto form = std::make_unique<TSolarSystemForm>(options);
    std::string location, table;
    ASSERT_TRUE(form->BrowserTable(location, table));
    EXPECT_EQ(location, Loc());
    EXPECT_EQ(table, "ast.db");

    Dialogs.Modal = [&](QDialog& D) {
        auto& b = dynamic_cast<TAsterForm&>(D);
        b.show();
        b.GotoRow(3);
        return 1;
    };
    form->ObjectsTab().SBAddObjectClick(); // nothing selected: the current row
    Dialogs.Modal = [&](QDialog& D) {
        auto& b = dynamic_cast<TAsterForm&>(D);
        b.show();
        EXPECT_EQ(b.SelectedCount(), 0);
        b.Model->SelectRange(0, 1, false);
        return 1;
    };
    form->ObjectsTab().SBAddObjectClick();
    std::vector<std::string> names;
    for (const auto& body : form->System().AsteroidsList())
        names.push_back(body->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ceres", "Pallas", "Ceto"}));
    EXPECT_EQ(form->ObjectsTab().ObjectsListBox()->count(), 3);

    // A scene naming a table that is gone: quietly closed, "MPC" and no name.
    form->OpenBrowserTable(Loc(), "gone.db");
    EXPECT_FALSE(form->BrowserTable(location, table));
    EXPECT_EQ(location, "MPC");
    EXPECT_EQ(table, "");
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Str(Dialogs.Errors.join("|"));
}
