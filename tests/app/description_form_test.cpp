// The description window on its own (the editor, its tool bar and context menu, the RTF lines it
// writes and reads) and in the main window (scenes bring the text, the colour and the visibility;
// the close box and the Description button).
#include "DescriptionForm.h"
#include "Rtf.h"
#include "SSystemsForm.h"
#include "TestDialogs.h"
#include "ValueStream.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Splits at each '\n' and drops one '\r' just before it, so "a\r\nb" gives {"a", "b"}. A piece
// after the last newline is kept. An empty text, or one ending in a newline, adds no empty last
// line.
std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < Text.size(); ++i)
        if (Text[i] == '\n') {
            // The i > start test applies only when the line has at least one character. It stops
            // an empty line from taking one off a zero length, and stops a text that starts with
            // '\n' from reading Text[-1].
            lines.push_back(Text.substr(start, i - start - (i > start && Text[i - 1] == '\r')));
            start = i + 1;
        }
    // Keeps the last line when the text does not end with a newline, as the RTF constant here does
    // not after its final "}\r\n" split.
    if (start < Text.size()) lines.push_back(Text.substr(start));
    return lines;
}

// Puts "\r\n" after every line, the last included. Join(SplitLines(s)) gives back s only when s
// uses CRLF throughout and ends with one.
std::string Join(const std::vector<std::string>& Lines) {
    std::string s;
    for (const auto& l : Lines)
        s += l + "\r\n";
    return s;
}

// As the earlier Windows program's RichEdit wrote a description.
const char* const WindowsRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs26 Com\\'e8te\\b0  de "
    "Halley\\par\r\n"
    "\\pard Une \\cf1\\i visite\\cf0\\i0  en \\f2\\fs20 1986\\f0\\fs26 .\\par\r\n"
    "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200 "
    "p\\'e9rih\\'e9lie\\par\r\n"
    "{\\pntext\\f1\\'b7\\tab}\\ul aph\\'e9lie\\ulnone\\par\r\n"
    "\\pard\\qr\\tx720\\tx1440 a\\tab b\\par\r\n"
    "}\r\n";

// find selects the first match with the cursor at its end, and charFormat gives the character
// before the cursor, so this is the format of the match's last character. On no match the failure
// is recorded and a default format comes back, so the caller's checks fail instead of crashing.
QTextCharFormat FormatAt(const QTextDocument& D, const QString& Text) {
    QTextCursor c = D.find(Text);
    EXPECT_FALSE(c.isNull()) << Text.toStdString();
    return c.charFormat();
}

// Each test gets a fresh dialog stub and a fresh form. Doc reaches the editor's document.
class DescriptionWindow : public ::testing::Test {
  protected:
    TTestDialogs Dialogs;
    // Dialogs is declared first, so it is constructed before Form and destroyed after it.
    TDescriptionForm Form{Dialogs};
    QTextDocument& Doc() { return *Form.Memo->document(); }
};

TEST_F(DescriptionWindow, ShowsWindowsRtfWithItsFormattingAndWritesItBack) {
    Form.ReadDescription(SplitLines(WindowsRtf));
    const QTextDocument& d = Doc();
    // The RTF has five \par, so five blocks. The two bulleted items are blocks 2 and 3, and the
    // tabbed line is block 4.
    ASSERT_EQ(d.blockCount(), 5);
    EXPECT_EQ(d.toPlainText(), "Comète de Halley\nUne visite en 1986.\npérihélie\naphélie\na\tb");
    EXPECT_EQ(d.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(FormatAt(d, "Com").font().bold());
    EXPECT_FALSE(FormatAt(d, "Halley").font().bold());
    // RTF font sizes are in half points, so \fs26 is 13 points; the size set with \b carries over
    // to the non-bold "Halley".
    EXPECT_EQ(FormatAt(d, "Halley").fontPointSize(), 13);
    EXPECT_EQ(FormatAt(d, "visite").foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(FormatAt(d, "visite").fontItalic());
    EXPECT_EQ(FormatAt(d, "1986").font().family(), "Times New Roman");
    EXPECT_TRUE(FormatAt(d, "aph").fontUnderline());
    // Only the \pntext paragraphs are list items; the plain second paragraph must not be one.
    EXPECT_EQ(d.findBlockByNumber(1).textList(), nullptr);
    ASSERT_NE(d.findBlockByNumber(2).textList(), nullptr);
    // Both bullets share one QTextList, so the \pn definition on the first item also covers the
    // second.
    EXPECT_EQ(d.findBlockByNumber(2).textList(), d.findBlockByNumber(3).textList());
    EXPECT_EQ(d.findBlockByNumber(4).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // \tx720 and \tx1440 give the two tab stops.
    EXPECT_EQ(d.findBlockByNumber(4).blockFormat().tabPositions().size(), 2);

    // Written back it holds the same document, and the editor's own lines are a fixed point.
    const std::vector<std::string> lines = Form.WriteDescription();
    // Compared as parsed models, not as text, because the editor's lines need not match the
    // Windows text byte for byte (font table, generator group).
    EXPECT_EQ(ReadRtf(Join(lines)), ReadRtf(WindowsRtf));
    Form.ReadDescription(lines);
    // Reading the editor's own output and writing again must give the very same lines.
    EXPECT_EQ(Form.WriteDescription(), lines);
}

TEST_F(DescriptionWindow, EmptyEditorWritesLinesThatReadBackEmpty) {
    Form.ReadDescription(SplitLines(WindowsRtf));
    // SBNewClick empties the editor, as the final isEmpty check shows once the lines are read
    // back.
    Form.SBNewClick();
    TValueWriter w;
    Form.WriteDescription(w);
    TValueReader count(w.Bytes());
    // The stream form starts with the line count; even an empty editor writes at least one line.
    EXPECT_GE(count.ReadInteger(), 1);

    TDescriptionForm other(Dialogs);
    // The second form starts with text, so the read has to replace it rather than leave it.
    other.ReadDescription(std::vector<std::string>{"{\\rtf1 something\\par}"});
    TValueReader r(w.Bytes());
    other.ReadDescription(r);
    // AtEnd shows the read took exactly the bytes the writer wrote, no more and no fewer.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(other.Memo->document()->isEmpty());

    // A stream that ends among the lines fails and leaves the editor as it was.
    other.ReadDescription(std::vector<std::string>{"{\\rtf1 kept\\par}"});
    // Dropping the last byte makes the stream end inside the lines.
    TValueReader cut(std::span<const uint8_t>(w.Bytes()).first(w.Bytes().size() - 1));
    EXPECT_THROW(other.ReadDescription(cut), std::exception);
    // The throw leaves "kept", so the lines are read in full before the editor is touched.
    EXPECT_EQ(other.Memo->toPlainText(), "kept");
}

TEST_F(DescriptionWindow, ToolBarAndContextMenuWorkOnTheSelection) {
    Form.Memo->setPlainText("first line\nsecond line");
    Form.Memo->selectAll();
    Form.SBBoldClick();
    EXPECT_TRUE(FormatAt(Doc(), "second").font().bold());
    // A second Bold click on an all-bold selection takes bold off again.
    Form.SBBoldClick();
    EXPECT_FALSE(FormatAt(Doc(), "second").font().bold());
    Form.SBItalicClick();
    EXPECT_TRUE(FormatAt(Doc(), "first").fontItalic());
    Form.SBCenterClick();
    // Alignment applies to every selected block, so the last block is centred too.
    EXPECT_EQ(Doc().lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    Form.SBRightAlignClick();
    EXPECT_EQ(Doc().begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Numbering turns each selected block into a list item; both ends are checked.
    Form.SBNumberingClick();
    EXPECT_NE(Doc().begin().textList(), nullptr);
    EXPECT_NE(Doc().lastBlock().textList(), nullptr);
    Form.SBFontClick(); // the dialog confirms the selection's own font
    // The font dialog runs once through the stub, which counts modal runs.
    EXPECT_EQ(Dialogs.ModalRuns, 1);
    TRtfDocument model = ReadRtf(Join(Form.WriteDescription()));
    ASSERT_EQ(model.Paragraphs.size(), 2u);
    EXPECT_TRUE(model.Paragraphs[1].Bullet);
    // Right alignment replaced the centring on every block, and the written RTF keeps it with the
    // bullet and the italic run.
    EXPECT_EQ(model.Paragraphs[1].Align, TRtfAlign::Right);
    EXPECT_TRUE(model.Paragraphs[1].Runs[0].Format.Italic);
    Form.SBNumberingClick();
    EXPECT_EQ(Doc().begin().textList(), nullptr);
    EXPECT_EQ(Doc().lastBlock().textList(), nullptr);
    // Numbering off also puts the indent back to 0, not just the list.
    EXPECT_EQ(Doc().begin().blockFormat().indent(), 0);

    EXPECT_TRUE(Form.SBUndo->isEnabled());
    Form.SBUndoClick();
    // Undo brings back the list that the second Numbering click took away.
    EXPECT_NE(Doc().begin().textList(), nullptr);

    Form.Memo->moveCursor(QTextCursor::End);
    // With the cursor at the end there is no selection, so Cut, Copy and Clear start disabled.
    Form.MemoContextPopup({}, false);
    EXPECT_FALSE(Form.ActCut->isEnabled());
    EXPECT_FALSE(Form.ActCopy->isEnabled());
    EXPECT_FALSE(Form.ActClear->isEnabled());
    // Selecting back to the start of the word picks "line". The actions follow the new selection
    // without another popup call.
    Form.Memo->moveCursor(QTextCursor::StartOfWord, QTextCursor::KeepAnchor);
    EXPECT_TRUE(Form.ActCut->isEnabled());
    EXPECT_TRUE(Form.ActClear->isEnabled());
    Form.ActClear->trigger();
    // Clear deletes just the selection: "first line\nsecond line" becomes "first line\nsecond ".
    EXPECT_EQ(Doc().toPlainText(), "first line\nsecond ");
}

// --- In the main window -------------------------------------------------------------------------

class DescriptionInMainWindow : public ::testing::Test {
  protected:
    QString Path(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }
    // Program and user folders are both the temporary folder, so the window looks for last.orb
    // there. A new call replaces any earlier window.
    TSolarSystemForm& Open() {
        TFormOptions options;
        options.ProgramDir = Dir.path();
        options.UserDir = Dir.path();
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        return *Form;
    }
    // An empty string from SaveScene means the file was written. ASSERT here only leaves this
    // helper, not the test.
    void WriteScene(const QString& File, const TSceneRecord& Record) {
        TSolarSystem system;
        // The fixed date 3/3/2003 lets a test see that the scene itself loaded.
        system.SetDate({3, 3, 2003, 0, 0, 0, 0});
        ASSERT_EQ(SaveScene(File.toStdString(), system, Record), "");
    }

    QTemporaryDir Dir;
    TTestDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
};

TEST_F(DescriptionInMainWindow, SceneShowsTheDescriptionAndTheMonitorWithTheScenesValues) {
    TSceneRecord record;
    record.DescriptionVisible = true;
    // The low byte is red, so 0x80FFFF is red 255, green 255, blue 128, as the Base colour check
    // below shows.
    record.DescriptionColor = 0x80FFFF; // light yellow
    record.DescriptionLines = SplitLines(WindowsRtf);
    record.MonitorVisible = true;
    record.MonitorEntry = "Mars";
    // Named last.orb so that Open loads it at start.
    WriteScene(Path("last.orb"), record);
    TSolarSystemForm& f = Open();
    TDescriptionForm& d = *f.DescriptionForm();

    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(f.ViewTab().SBDescription()->isChecked());
    EXPECT_EQ(d.windowTitle(), "File description");
    EXPECT_EQ(d.BackgroundColor(), 0x80FFFFu);
    EXPECT_EQ(d.Memo->palette().color(QPalette::Base), QColor(255, 255, 128));
    EXPECT_EQ(d.Memo->toPlainText(), "Comète de Halley\nUne visite en 1986.\npérihélie\naphélie\na\tb");
    EXPECT_TRUE(FormatAt(*d.Memo->document(), "Com").font().bold());
    EXPECT_NE(d.Memo->document()->findBlockByNumber(2).textList(), nullptr);
    EXPECT_EQ(f.FScene.MonitorVisible, true);
    EXPECT_EQ(f.FScene.MonitorEntry, "Mars");

    // The close box only hides it and releases the button; the button brings it back unchanged.
    QCloseEvent close;
    QApplication::sendEvent(&d, &close);
    // The close event is ignored, so the window is only hidden and keeps its text for the button
    // to bring back.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(f.ViewTab().SBDescription()->isChecked());
    f.ViewTab().SBDescription()->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.Memo->toPlainText(), "Comète de Halley\nUne visite en 1986.\npérihélie\naphélie\na\tb");

    // Saved and loaded again: the same lines, colour and visibility.
    const std::vector<std::string> lines = d.WriteDescription();
    ASSERT_TRUE(f.SaveScene(Path("again.orb")));
    TSolarSystem system;
    TSceneRecord back;
    // The file is read back on its own, not through the window, to check what SaveScene wrote.
    ASSERT_EQ(LoadScene(Path("again.orb").toStdString(), system, back).Status, TSceneLoadStatus::Loaded);
    EXPECT_EQ(back.DescriptionLines, lines);
    EXPECT_EQ(back.DescriptionColor, 0x80FFFFu);
    EXPECT_TRUE(back.DescriptionVisible);

    // A scene without a visible description clears and hides it.
    WriteScene(Path("plain.orb"), TSceneRecord{});
    // A default record has no visible description and no lines.
    f.LoadScene(Path("plain.orb"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(f.ViewTab().SBDescription()->isChecked());
    EXPECT_TRUE(d.Memo->document()->isEmpty());
}

TEST_F(DescriptionInMainWindow, HostileDescriptionStillLetsTheSceneLoad) {
    Open();
    // The cases are 100000 nested groups, a \bin with the largest 32-bit count, text that is no
    // RTF, and a document cut off inside its text.
    const std::vector<std::vector<std::string>> texts = {
        {"{\\rtf1 " + std::string(100000, '{') + "deep"},
        {"{\\rtf1 a\\bin4294967295 ", "}"},
        {"not rtf at all", "second line"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}", "\\f0 cut sh"},
    };
    // Text that is no RTF shows as it stands, one paragraph per line.
    const char* const expected[] = {"deep", "a", "not rtf at all\nsecond line", "cut sh"};
    for (size_t i = 0; i < texts.size(); ++i) {
        TSceneRecord record;
        record.DescriptionVisible = true;
        record.DescriptionLines = texts[i];
        WriteScene(Path("hostile.orb"), record);
        Form->LoadScene(Path("hostile.orb"));
        // The scene's date arriving shows the rest of the scene loaded despite the description.
        EXPECT_EQ(Form->FDate, (TCalendarDate{3, 3, 2003, 0, 0, 0, 0})) << i;
        EXPECT_EQ(Form->DescriptionForm()->Memo->toPlainText().toStdString(), expected[i]) << i;
        EXPECT_TRUE(Form->DescriptionForm()->isVisible()) << i;
    }
    // The one error comes from Open finding no last.orb; no description case adds another.
    EXPECT_EQ(Dialogs.Errors.size(), 1); // only the missing last.orb at start
}

} // namespace
