/*
 * A floating rich-text window whose QTextEdit holds the scene's description note. Loading runs
 * from a file or a stream through ReadRtf and RtfToTextDocument into the editor's document. Saving
 * runs through RtfFromTextDocument and WriteRtfLines, and the stream form is a line count followed
 * by the lines. The tool bar and context menu act on the editor's current character and block
 * formats, and the background colour is kept in FBackground and the editor palette together.
 * Closing only hides the window, and hideEvent reports deliberate hides through Hidden unless a
 * stay-on-top change is under way.
 */
#include "DescriptionForm.h"
#include "WindowGeometry.h"

#include "Dialogs.h"
#include "RtfTextDocument.h"
#include "ValueStream.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A companion file larger than this is read only this far: a note, not a book.
constexpr qint64 MaxDescriptionFile = 16 << 20;

// Unpacks a $00BBGGRR value with red in the low byte, then green, then blue; 0x0080FF gives red
// 255, green 128, blue 0, and bits above 24 are ignored.
QColor FromTColor(uint32_t C) {
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}
// The inverse of FromTColor, leaving the top byte zero: red 255, green 128, blue 0 packs to
// 0x0080FF.
uint32_t ToTColor(const QColor& C) {
    return static_cast<uint32_t>(C.red()) | static_cast<uint32_t>(C.green()) << 8 |
           static_cast<uint32_t>(C.blue()) << 16;
}

// The tool bar's 16 x 16 pictures, drawn here so that no image files are needed.
enum class TTool { New, Left, Center, Right, Bold, Italic, Font, Bullets, Color, Undo };

// Draws one tool picture into a transparent 16 x 16 pixmap with a one-pixel dark pen; antialiasing
// is off so lines land on whole pixels.
QIcon ToolIcon(TTool Tool) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPen ink(QColor(40, 40, 40), 1);
    p.setPen(ink);
    // Draws Count horizontal strokes, the i-th at y = 3 + 3i (3, 6, 9, 12 for four rows), each
    // from x Spans[i][0] to Spans[i][1]; the three alignment pictures differ only in these spans.
    auto lines = [&](const int(*Spans)[2], int Count) {
        for (int i = 0; i < Count; ++i)
            p.drawLine(Spans[i][0], 3 + 3 * i, Spans[i][1], 3 + 3 * i);
    };
    // One centred letter in a 15-pixel serif face, used by the bold, italic and font buttons.
    auto letter = [&](const QString& Text, bool Bold, bool Italic) {
        QFont f("Times New Roman");
        f.setPixelSize(15);
        f.setBold(Bold);
        f.setItalic(Italic);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, Text);
    };
    switch (Tool) {
    case TTool::New:
        p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
        p.drawLine(10, 1, 10, 4), p.drawLine(10, 4, 13, 4);
        break;
    case TTool::Left: {
        const int spans[][2] = {{1, 14}, {1, 9}, {1, 14}, {1, 9}};
        lines(spans, 4);
        break;
    }
    case TTool::Center: {
        const int spans[][2] = {{1, 14}, {4, 11}, {1, 14}, {4, 11}};
        lines(spans, 4);
        break;
    }
    case TTool::Right: {
        const int spans[][2] = {{1, 14}, {6, 14}, {1, 14}, {6, 14}};
        lines(spans, 4);
        break;
    }
    case TTool::Bold:
        letter("B", true, false);
        break;
    case TTool::Italic:
        letter("I", false, true);
        break;
    case TTool::Font:
        letter("A", false, false);
        break;
    case TTool::Bullets:
        // Three rows five pixels apart: a 2 x 2 dot at y 2, 7 and 12, with a line one pixel lower
        // beside each dot.
        for (int i = 0; i < 3; ++i) {
            p.fillRect(1, 2 + 5 * i, 2, 2, QColor(40, 40, 40));
            p.drawLine(5, 3 + 5 * i, 14, 3 + 5 * i);
        }
        break;
    case TTool::Color:
        p.fillRect(2, 2, 12, 12, QColor(255, 255, 160));
        p.drawRect(2, 2, 11, 11);
        break;
    case TTool::Undo:
        // Qt angles are in sixteenths of a degree, so the arc starts at the top (90 degrees) and
        // runs 200 degrees clockwise; the two short lines meeting at (3, 5) form the arrow head.
        p.drawArc(QRect(3, 4, 10, 9), 90 * 16, -200 * 16);
        p.drawLine(3, 5, 7, 3), p.drawLine(3, 5, 7, 8);
        break;
    }
    return QIcon(pm);
}

// Ends every line with CR LF, the last one too: {"a", "b"} becomes "a\r\nb\r\n".
std::string JoinLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& line : Lines)
        text += line + "\r\n";
    return text;
}

} // namespace

TDescriptionForm::TDescriptionForm(TDialogs& Dialogs, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FDialogs(Dialogs) {
    setWindowTitle("File description");
    resize(420, 320);

    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(16, 16));
    // Makes one auto-raised tool button with a drawn icon and a tooltip that calls Handler on
    // click; NoFocus keeps keyboard focus in the editor when a tool is pressed.
    auto button = [this](TTool Picture, const QString& Hint, void (TDescriptionForm::*Handler)()) {
        auto* b = new QToolButton(ToolBar);
        b->setIcon(ToolIcon(Picture));
        b->setToolTip(Hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, Handler] { (this->*Handler)(); });
        ToolBar->addWidget(b);
        return b;
    };
    SBNew = button(TTool::New, "New", &TDescriptionForm::SBNewClick);
    ToolBar->addSeparator();
    SBLeftAlign = button(TTool::Left, "Align left", &TDescriptionForm::SBLeftAlignClick);
    SBCenter = button(TTool::Center, "center", &TDescriptionForm::SBCenterClick);
    SBRightAlign = button(TTool::Right, "Align right", &TDescriptionForm::SBRightAlignClick);
    ToolBar->addSeparator();
    SBBold = button(TTool::Bold, "Bold", &TDescriptionForm::SBBoldClick);
    SBItalic = button(TTool::Italic, "Italic", &TDescriptionForm::SBItalicClick);
    SBFont = button(TTool::Font, "Select font", &TDescriptionForm::SBFontClick);
    SBNumbering = button(TTool::Bullets, "Numbering", &TDescriptionForm::SBNumberingClick);
    SBColor = button(TTool::Color, "Background color", &TDescriptionForm::SBColorClick);
    ToolBar->addSeparator();
    SBUndo = button(TTool::Undo, "Undo", &TDescriptionForm::SBUndoClick);

    Memo = new QTextEdit(this);
    Memo->setAcceptRichText(true);
    Memo->setTabChangesFocus(false);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Arial");
    font.setPixelSize(13);
    Memo->setFont(font);
    Memo->document()->setDefaultFont(font);
    // Sets both FBackground and the palette, so BackgroundColor agrees with what is shown from the
    // start.
    SetBackgroundColor(0xFFFFFF);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Memo, 1);

    PopupMenu = new QMenu(this);
    ActCut = PopupMenu->addAction("Cut", Memo, &QTextEdit::cut);
    ActCopy = PopupMenu->addAction("Copy", Memo, &QTextEdit::copy);
    ActPaste = PopupMenu->addAction("Paste", Memo, &QTextEdit::paste);
    PopupMenu->addSeparator();
    // Clear removes only the selected text, through a copy of the editor's cursor; with nothing
    // selected, UpdateSelectionActions keeps it disabled.
    ActClear = PopupMenu->addAction("Clear", this, [this] { Memo->textCursor().removeSelectedText(); });
    ActSelectAll = PopupMenu->addAction("Select all", Memo, &QTextEdit::selectAll);
    // The editor's own context menu is replaced by PopupMenu, which opens through MemoContextPopup
    // so that its actions are refreshed first.
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo, &QTextEdit::customContextMenuRequested, this,
            [this](const QPoint& Pos) { MemoContextPopup(Pos); });
    connect(Memo, &QTextEdit::selectionChanged, this, &TDescriptionForm::UpdateSelectionActions);
    // Undo follows the editor's undo stack; it starts disabled because a new editor has nothing to
    // undo.
    connect(Memo, &QTextEdit::undoAvailable, SBUndo, &QToolButton::setEnabled);
    SBUndo->setEnabled(false);
    // Nothing is selected yet, so this starts Cut, Copy and Clear disabled.
    UpdateSelectionActions();
}

void TDescriptionForm::SetBackgroundColor(uint32_t Color) {
    // The top byte is dropped, so 0x12FFFFFF is kept as 0xFFFFFF. Only the Base role changes,
    // which is the background of the text area.
    FBackground = Color & 0xFFFFFF;
    QPalette p = Memo->palette();
    p.setColor(QPalette::Base, FromTColor(FBackground));
    Memo->setPalette(p);
}

// ------------------------------------------------------------------------------------------------
// Operations for the main window and the scene file

void TDescriptionForm::LoadDescription(const QString& FileName) {
    QFile file(FileName);
    // isFile keeps directories and missing paths out. In either case the editor is emptied, but
    // the window's visibility is left as it was.
    if (QFileInfo(FileName).isFile() && file.open(QIODevice::ReadOnly)) {
        // At most MaxDescriptionFile bytes are read; a longer file is handed on cut off at that
        // point.
        const QByteArray bytes = file.read(MaxDescriptionFile);
        RtfToTextDocument(ReadRtf(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))),
                          *Memo->document());
        // Only a file that was actually read shows the window.
        show();
    } else {
        Memo->clear();
    }
    Memo->viewport()->update();
}

void TDescriptionForm::ClearDescription() {
    Memo->clear();
    hide();
}

std::vector<std::string> TDescriptionForm::WriteDescription() const {
    // The whole document, formats included, goes through the RTF writer and comes back as a list
    // of lines.
    return WriteRtfLines(RtfFromTextDocument(*Memo->document()));
}

void TDescriptionForm::WriteDescription(TValueWriter& Writer) const {
    const std::vector<std::string> lines = WriteDescription();
    // The count comes first, as the Reader overload expects it, then each line as one string.
    Writer.WriteInteger(static_cast<int32_t>(lines.size()));
    for (const std::string& line : lines)
        Writer.WriteString(line);
}

void TDescriptionForm::ReadDescription(const std::vector<std::string>& Lines) {
    RtfToTextDocument(ReadRtf(JoinLines(Lines)), *Memo->document());
    Memo->viewport()->update();
}

void TDescriptionForm::ReadDescription(TValueReader& Reader) {
    // Gathered first, so that a stream ending among the lines leaves the editor as it was.
    std::vector<std::string> lines;
    // A zero or negative count reads nothing and loads an empty line list.
    const int32_t n = Reader.ReadInteger();
    for (int32_t i = 0; i < n; ++i)
        lines.push_back(Reader.ReadString()); // every line takes bytes
    ReadDescription(lines);
}

// ------------------------------------------------------------------------------------------------
// Tool bar

void TDescriptionForm::SBNewClick() {
    Memo->clear();
}

// Sets the alignment of the paragraphs under the cursor or selection, then gives focus back to the
// editor.
void TDescriptionForm::Align(Qt::Alignment A) {
    Memo->setAlignment(A);
    Memo->setFocus();
}
void TDescriptionForm::SBLeftAlignClick() {
    Align(Qt::AlignLeft);
}
void TDescriptionForm::SBCenterClick() {
    Align(Qt::AlignHCenter);
}
void TDescriptionForm::SBRightAlignClick() {
    Align(Qt::AlignRight);
}

void TDescriptionForm::SBBoldClick() {
    QTextCharFormat f;
    // Toggles by the format at the cursor: bold becomes normal and anything else becomes bold.
    // Merging a format that sets only the weight keeps the font, size and italics of the text.
    f.setFontWeight(Memo->currentCharFormat().font().bold() ? QFont::Normal : QFont::Bold);
    Memo->mergeCurrentCharFormat(f);
}

void TDescriptionForm::SBItalicClick() {
    QTextCharFormat f;
    // Flips italics by the format at the cursor; only the italic attribute is merged.
    f.setFontItalic(!Memo->currentCharFormat().font().italic());
    Memo->mergeCurrentCharFormat(f);
}

void TDescriptionForm::SBFontClick() {
    // resolve fills the attributes the character format leaves unset from the document's default
    // font (13-pixel Arial from the constructor), so the dialog opens on the font actually shown.
    const QFont current = Memo->currentCharFormat().font().resolve(Memo->document()->defaultFont());
    QFontDialog dialog(current, this);
    dialog.setWindowTitle("Font");
    // Runs through TDialogs so that a test can accept or cancel; on Cancel nothing changes.
    if (FDialogs.RunModal(dialog) != QDialog::Accepted) return;
    QTextCharFormat f;
    f.setFont(dialog.currentFont());
    Memo->mergeCurrentCharFormat(f);
}

void TDescriptionForm::SBNumberingClick() {
    QTextCursor c = Memo->textCursor();
    // One edit block makes the whole change a single undo step.
    c.beginEditBlock();
    // Only the block at the cursor position decides whether the list is switched off or on.
    if (c.currentList()) {
        // Off for every paragraph of the selection, back at the left margin.
        QTextDocument* doc = Memo->document();
        const QTextBlock last = doc->findBlock(c.selectionEnd());
        // Walks from the block holding the selection start to the one holding its end. The break
        // after the last block stops the walk there, isValid stops it at the document's end, and
        // blocks outside any list are passed over.
        for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
            if (QTextList* list = b.textList()) {
                list->remove(b);
                QTextCursor bc(b);
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
            if (b == last) break;
        }
    } else {
        // Turns the selected paragraphs into a disc-bulleted list.
        c.createList(QTextListFormat::ListDisc);
    }
    c.endEditBlock();
}

void TDescriptionForm::SBColorClick() {
    // Opens on the current background and runs through TDialogs; only OK changes FBackground and
    // the palette.
    QColorDialog dialog(FromTColor(FBackground), this);
    dialog.setWindowTitle("Background color");
    if (FDialogs.RunModal(dialog) != QDialog::Accepted) return;
    SetBackgroundColor(ToTColor(dialog.currentColor()));
}

void TDescriptionForm::SBUndoClick() {
    Memo->undo();
}

// ------------------------------------------------------------------------------------------------
// Context menu and window

void TDescriptionForm::UpdateSelectionActions() {
    // Cut, Copy and Clear need a selection; Paste and Select all are not touched here.
    const bool selected = Memo->textCursor().hasSelection();
    ActCut->setEnabled(selected);
    ActCopy->setEnabled(selected);
    ActClear->setEnabled(selected);
}

void TDescriptionForm::MemoContextPopup(const QPoint& Pos, bool Run) {
    UpdateSelectionActions();
    // Paste is checked only as the menu opens, against what the clipboard holds at that moment.
    ActPaste->setEnabled(Memo->canPaste());
    // Pos is mapped through the viewport to screen coordinates for exec, which blocks until the
    // menu closes.
    if (Run) PopupMenu->exec(Memo->viewport()->mapToGlobal(Pos));
}

void TDescriptionForm::closeEvent(QCloseEvent* Event) {
    // The window lives as long as the main window: closing only hides it.
    Event->ignore();
    hide();
}

void TDescriptionForm::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    // A spontaneous hide comes from the window system, such as minimizing, and is not reported.
    // Neither is the brief hide while FChangingStyle is set by a stay-on-top change. Calls to
    // hide, including the one in closeEvent, emit Hidden.
    if (!Event->spontaneous() && !FChangingStyle) emit Hidden();
}

void TDescriptionForm::SetStayOnTop(bool On) {
    // The shared helper changes the style and is handed FChangingStyle; hideEvent holds back
    // Hidden while that flag is set.
    SetStayOnTopKeepingShown(*this, On, FChangingStyle);
}

bool TDescriptionForm::StayOnTop() const {
    // Read from the window flags themselves, so it reflects whatever set them last.
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
