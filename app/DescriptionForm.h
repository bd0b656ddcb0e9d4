#pragma once
// The description window: a small rich-text editor for a note that travels with the scene. The
// scene file keeps the note as RTF lines; the window converts in memory, so a read-only program
// folder costs nothing.
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTextEdit;
class QToolBar;
class QToolButton;
class TDialogs;
class TValueReader;
class TValueWriter;

class TDescriptionForm : public QWidget {
    Q_OBJECT
  public:
    // Dialogs runs the font and colour dialogs; not owned, must outlive the window.
    explicit TDescriptionForm(TDialogs& Dialogs, QWidget* Parent = nullptr);

    // --- Operations -----------------------------------------------------------------------------
    // Loads a rich-text file (plain text at worst) and shows the window; a missing file only
    // empties the editor.
    void LoadDescription(const QString& FileName);
    // Empties the editor and hides the window.
    void ClearDescription();
    // The editor's text as RTF lines, and as a scene stream holds them (a count, then the lines).
    std::vector<std::string> WriteDescription() const;
    void WriteDescription(TValueWriter& Writer) const;
    // Loads RTF lines into the editor; whatever they hold, they load as far as they go.
    void ReadDescription(const std::vector<std::string>& Lines);
    // A count and the lines from a scene stream; a malformed or short stream throws, the editor
    // keeping what it had.
    void ReadDescription(TValueReader& Reader);

    // Keeps the window above the others or not; a shown window stays shown (changing the style
    // hides it for a moment, which is no hiding by the user).
    void SetStayOnTop(bool On);
    bool StayOnTop() const;

    // The editor's background as a TColor ($00BBGGRR).
    uint32_t BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(uint32_t Color);

    // Handlers, callable from the tests as the controls call them.
    void SBNewClick();
    void SBLeftAlignClick();
    void SBCenterClick();
    void SBRightAlignClick();
    void SBBoldClick();
    void SBItalicClick();
    void SBFontClick();
    void SBNumberingClick();
    void SBColorClick();
    void SBUndoClick();
    // The context menu as it opens at Pos (editor coordinates); returns without running it when
    // Run is false (the tests look at it).
    void MemoContextPopup(const QPoint& Pos, bool Run = true);
    void UpdateSelectionActions();

    // --- Controls -------------------------------------------------------------------------------
    QToolBar* ToolBar = nullptr;
    QTextEdit* Memo = nullptr;
    QToolButton *SBNew = nullptr, *SBLeftAlign = nullptr, *SBCenter = nullptr, *SBRightAlign = nullptr,
                *SBBold = nullptr, *SBItalic = nullptr, *SBFont = nullptr, *SBNumbering = nullptr,
                *SBColor = nullptr, *SBUndo = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction *ActCut = nullptr, *ActCopy = nullptr, *ActPaste = nullptr, *ActClear = nullptr,
            *ActSelectAll = nullptr;

  signals:
    // The window was hidden (by its close box or by a call): the main window releases its button.
    void Hidden();

  protected:
    void closeEvent(QCloseEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

  private:
    void Align(Qt::Alignment A);
    TDialogs& FDialogs;
    uint32_t FBackground = 0xFFFFFF;
    bool FChangingStyle = false;
};
