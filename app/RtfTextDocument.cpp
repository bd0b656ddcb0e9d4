/*
 * Converts in both directions between a QTextDocument and the RTF model. RtfFromTextDocument walks
 * the blocks and their fragments into paragraphs of formatted runs. RtfToTextDocument rebuilds
 * blocks, bullet lists and character formats from such paragraphs through a single cursor. Small
 * helpers translate character formats and alignments each way, and both directions scale tab
 * positions by the same pixel-to-twip factor.
 */
#include "RtfTextDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace {

// Tab positions: the document counts pixels at 96 per inch, RTF twips (1440 per inch).
constexpr double TwipsPerPixel = 15.0;

// The font is resolved against the document default, so properties the fragment leaves unset are
// inherited. Size is stored in half-points: 10.5 pt gives 21, and a pixel-only font of 16 px
// counts as 12 pt, giving 24. With neither size known, 24 is used.
TRtfCharFormat CharFormat(const QTextCharFormat& Format, const QFont& Default) {
    const QFont font = Format.font().resolve(Default);
    TRtfCharFormat f;
    f.Font = font.family().toStdString();
    double points = font.pointSizeF();
    if (points <= 0) points = font.pixelSize() * 0.75;
    f.HalfPoints = points > 0 ? static_cast<int>(std::lround(points * 2)) : 24;
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    // Colour is kept only when the fragment itself sets a visible brush. The alpha byte is masked
    // off, so only 24-bit RGB is stored.
    if (Format.hasProperty(QTextFormat::ForegroundBrush) && Format.foreground().style() != Qt::NoBrush)
        f.Color = Format.foreground().color().rgb() & 0xFFFFFF;
    return f;
}

// Only the horizontal bits count, and centre is tested first, so any combination containing
// AlignHCenter maps to Center.
TRtfAlign Align(Qt::Alignment A) {
    const Qt::Alignment h = A & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter) return TRtfAlign::Center;
    if (h & Qt::AlignJustify) return TRtfAlign::Justify;
    if (h & Qt::AlignRight) return TRtfAlign::Right;
    return TRtfAlign::Left;
}

Qt::Alignment Alignment(TRtfAlign A) {
    switch (A) {
    case TRtfAlign::Center:
        return Qt::AlignHCenter;
    case TRtfAlign::Right:
        return Qt::AlignRight;
    case TRtfAlign::Justify:
        return Qt::AlignJustify;
    case TRtfAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The family is set only when the run names one; otherwise the document default applies.
// Half-points return to points (21 becomes 10.5), and full opacity is added back to the stored
// RGB.
QTextCharFormat TextFormat(const TRtfCharFormat& F) {
    QTextCharFormat f;
    if (!F.Font.empty()) f.setFontFamilies({QString::fromStdString(F.Font)});
    f.setFontPointSize(F.HalfPoints / 2.0);
    f.setFontWeight(F.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(F.Italic);
    f.setFontUnderline(F.Underline);
    if (F.Color) f.setForeground(QColor(static_cast<QRgb>(0xFF000000u | *F.Color)));
    return f;
}

} // namespace

TRtfDocument RtfFromTextDocument(const QTextDocument& Document) {
    TRtfDocument doc;
    // An empty document yields no paragraphs, not one empty paragraph.
    if (Document.isEmpty()) return doc;
    const QFont defaultFont = Document.defaultFont();
    for (QTextBlock b = Document.begin(); b.isValid(); b = b.next()) {
        TRtfParagraph p;
        const QTextBlockFormat bf = b.blockFormat();
        p.Align = Align(bf.alignment());
        p.Bullet = b.textList() != nullptr;
        for (const QTextOption::Tab& t : bf.tabPositions())
            p.TabStops.push_back(static_cast<int>(std::lround(t.position * TwipsPerPixel)));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QString text = fragment.text();
            // Embedded objects such as images appear as this character and cannot be carried. A
            // fragment made only of them is skipped.
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty()) continue;
            TRtfCharFormat f = CharFormat(fragment.charFormat(), defaultFont);
            // Neighbouring fragments with equal formats merge into one run.
            if (!p.Runs.empty() && p.Runs.back().Format == f)
                p.Runs.back().Text += text.toStdString();
            else
                p.Runs.push_back({std::move(f), text.toStdString()});
        }
        doc.Paragraphs.push_back(std::move(p));
    }
    return doc;
}

void RtfToTextDocument(const TRtfDocument& Rtf, QTextDocument& Document) {
    // No undo steps are recorded while the content is rebuilt.
    Document.setUndoRedoEnabled(false);
    Document.clear();
    QTextCursor c(&Document);
    c.beginEditBlock();
    QTextList* list = nullptr;
    bool first = true;
    for (const TRtfParagraph& p : Rtf.Paragraphs) {
        QTextBlockFormat bf;
        bf.setAlignment(Alignment(p.Align));
        QList<QTextOption::Tab> tabs;
        for (int t : p.TabStops)
            tabs.append(QTextOption::Tab(t / TwipsPerPixel, QTextOption::LeftTab));
        bf.setTabPositions(tabs);
        // A cleared document still holds one empty block. The first paragraph takes it over;
        // inserting another would leave a blank line at the top.
        if (first)
            c.setBlockFormat(bf);
        else
            c.insertBlock(bf);
        first = false;
        // Consecutive bullet paragraphs join the same list. A plain paragraph ends it, so the next
        // bullet starts a new list.
        if (p.Bullet) {
            if (list)
                list->add(c.block());
            else
                list = c.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        for (const TRtfRun& r : p.Runs)
            c.insertText(QString::fromStdString(r.Text), TextFormat(r.Format));
    }
    c.endEditBlock();
    Document.setUndoRedoEnabled(true);
    // The loaded content counts as unmodified; only later edits set the flag.
    Document.setModified(false);
}
