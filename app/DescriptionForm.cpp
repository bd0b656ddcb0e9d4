#include "DescriptionForm.h"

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

QColor FromTColor(uint32_t C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }
uint32_t ToTColor(const QColor& C) {
    return static_cast<uint32_t>(C.red()) | static_cast<uint32_t>(C.green()) << 8 | static_cast<uint32_t>(C.blue()) << 16;
}

std::string JoinLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& line : Lines) text += line + "\r\n";
    return text;
}

} // namespace

TDescriptionForm::TDescriptionForm(TDialogs& Dialogs, QWidget* Parent) : QWidget(Parent, Qt::Window), FDialogs(Dialogs) {
    setWindowTitle("File description");
    resize(420, 320);

    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(16, 16));
    auto button = [this](const QString& Caption, const QString& Hint, void (TDescriptionForm::*Handler)()) {
        auto* b = new QToolButton(ToolBar);
        b->setText(Caption);
        b->setToolTip(Hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, Handler] { (this->*Handler)(); });
        ToolBar->addWidget(b);
        return b;
    };
    SBNew = button("New", "New", &TDescriptionForm::SBNewClick);
    ToolBar->addSeparator();
    SBLeftAlign = button("Left", "Align left", &TDescriptionForm::SBLeftAlignClick);
    SBCenter = button("Center", "center", &TDescriptionForm::SBCenterClick);
    SBRightAlign = button("Right", "Align right", &TDescriptionForm::SBRightAlignClick);
    ToolBar->addSeparator();
    SBBold = button("B", "Bold", &TDescriptionForm::SBBoldClick);
    QFont bold = SBBold->font();
    bold.setBold(true);
    SBBold->setFont(bold);
    SBItalic = button("I", "Italic", &TDescriptionForm::SBItalicClick);
    QFont italic = SBItalic->font();
    italic.setItalic(true);
    SBItalic->setFont(italic);
    SBFont = button("Font", "Select font", &TDescriptionForm::SBFontClick);
    SBNumbering = button(QString(QChar(0x2022)) + " List", "Numbering", &TDescriptionForm::SBNumberingClick);
    SBColor = button("Color", "Background color", &TDescriptionForm::SBColorClick);
    ToolBar->addSeparator();
    SBUndo = button("Undo", "Undo", &TDescriptionForm::SBUndoClick);

    Memo = new QTextEdit(this);
    Memo->setAcceptRichText(true);
    Memo->setTabChangesFocus(false);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Arial");
    font.setPixelSize(13);
    Memo->setFont(font);
    Memo->document()->setDefaultFont(font);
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
    ActClear = PopupMenu->addAction("Clear", this, [this] { Memo->textCursor().removeSelectedText(); });
    ActSelectAll = PopupMenu->addAction("Select all", Memo, &QTextEdit::selectAll);
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo, &QTextEdit::customContextMenuRequested, this, [this](const QPoint& Pos) { MemoContextPopup(Pos); });
    connect(Memo, &QTextEdit::selectionChanged, this, &TDescriptionForm::UpdateSelectionActions);
    connect(Memo, &QTextEdit::undoAvailable, SBUndo, &QToolButton::setEnabled);
    SBUndo->setEnabled(false);
    UpdateSelectionActions();
}

void TDescriptionForm::SetBackgroundColor(uint32_t Color) {
    FBackground = Color & 0xFFFFFF;
    QPalette p = Memo->palette();
    p.setColor(QPalette::Base, FromTColor(FBackground));
    Memo->setPalette(p);
}

// ------------------------------------------------------------------------------------------------
// Operations for the main window and the scene file

void TDescriptionForm::LoadDescription(const QString& FileName) {
    QFile file(FileName);
    if (QFileInfo(FileName).isFile() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.read(MaxDescriptionFile);
        RtfToTextDocument(ReadRtf(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))),
                          *Memo->document());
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
    return WriteRtfLines(RtfFromTextDocument(*Memo->document()));
}

void TDescriptionForm::WriteDescription(TValueWriter& Writer) const {
    const std::vector<std::string> lines = WriteDescription();
    Writer.WriteInteger(static_cast<int32_t>(lines.size()));
    for (const std::string& line : lines) Writer.WriteString(line);
}

void TDescriptionForm::ReadDescription(const std::vector<std::string>& Lines) {
    RtfToTextDocument(ReadRtf(JoinLines(Lines)), *Memo->document());
    Memo->viewport()->update();
}

void TDescriptionForm::ReadDescription(TValueReader& Reader) {
    // Gathered first, so that a stream ending among the lines leaves the editor as it was.
    std::vector<std::string> lines;
    const int32_t n = Reader.ReadInteger();
    for (int32_t i = 0; i < n; ++i) lines.push_back(Reader.ReadString()); // every line takes bytes
    ReadDescription(lines);
}

// ------------------------------------------------------------------------------------------------
// Tool bar

void TDescriptionForm::SBNewClick() { Memo->clear(); }

void TDescriptionForm::Align(Qt::Alignment A) {
    Memo->setAlignment(A);
    Memo->setFocus();
}
void TDescriptionForm::SBLeftAlignClick() { Align(Qt::AlignLeft); }
void TDescriptionForm::SBCenterClick() { Align(Qt::AlignHCenter); }
void TDescriptionForm::SBRightAlignClick() { Align(Qt::AlignRight); }

void TDescriptionForm::SBBoldClick() {
    QTextCharFormat f;
    f.setFontWeight(Memo->currentCharFormat().font().bold() ? QFont::Normal : QFont::Bold);
    Memo->mergeCurrentCharFormat(f);
}

void TDescriptionForm::SBItalicClick() {
    QTextCharFormat f;
    f.setFontItalic(!Memo->currentCharFormat().font().italic());
    Memo->mergeCurrentCharFormat(f);
}

void TDescriptionForm::SBFontClick() {
    const QFont current = Memo->currentCharFormat().font().resolve(Memo->document()->defaultFont());
    QFontDialog dialog(current, this);
    dialog.setWindowTitle("Font");
    if (FDialogs.RunModal(dialog) != QDialog::Accepted) return;
    QTextCharFormat f;
    f.setFont(dialog.currentFont());
    Memo->mergeCurrentCharFormat(f);
}

void TDescriptionForm::SBNumberingClick() {
    QTextCursor c = Memo->textCursor();
    c.beginEditBlock();
    if (c.currentList()) {
        // Off for every paragraph of the selection, back at the left margin.
        QTextDocument* doc = Memo->document();
        const QTextBlock last = doc->findBlock(c.selectionEnd());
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
        c.createList(QTextListFormat::ListDisc);
    }
    c.endEditBlock();
}

void TDescriptionForm::SBColorClick() {
    QColorDialog dialog(FromTColor(FBackground), this);
    dialog.setWindowTitle("Background color");
    if (FDialogs.RunModal(dialog) != QDialog::Accepted) return;
    SetBackgroundColor(ToTColor(dialog.currentColor()));
}

void TDescriptionForm::SBUndoClick() { Memo->undo(); }

// ------------------------------------------------------------------------------------------------
// Context menu and window

void TDescriptionForm::UpdateSelectionActions() {
    const bool selected = Memo->textCursor().hasSelection();
    ActCut->setEnabled(selected);
    ActCopy->setEnabled(selected);
    ActClear->setEnabled(selected);
}

void TDescriptionForm::MemoContextPopup(const QPoint& Pos, bool Run) {
    UpdateSelectionActions();
    ActPaste->setEnabled(Memo->canPaste());
    if (Run) PopupMenu->exec(Memo->viewport()->mapToGlobal(Pos));
}

void TDescriptionForm::closeEvent(QCloseEvent* Event) {
    // The window lives as long as the main window: closing only hides it.
    Event->ignore();
    hide();
}

void TDescriptionForm::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    if (!Event->spontaneous()) emit Hidden();
}
