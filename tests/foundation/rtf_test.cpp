// The RTF reader and writer: RichEdit's dialect as the earlier Windows program wrote it, exact round
// trips of our own output, skipped destinations that keep the text around them, and hostile input.
#include "Rtf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

// Joins each paragraph's run texts and separates paragraphs with '\n', with none at the end. All
// formatting is dropped, so the cases compare text only.
std::string PlainText(const TRtfDocument& D) {
    std::string s;
    for (size_t i = 0; i < D.Paragraphs.size(); ++i) {
        if (i) s += '\n';
        for (const TRtfRun& r : D.Paragraphs[i].Runs)
            s += r.Text;
    }
    return s;
}

// Ends every line with CRLF, the way a saved file holds them. The reader must therefore ignore
// line breaks between control words.
std::string Join(const std::vector<std::string>& Lines) {
    std::string s;
    for (const auto& l : Lines)
        s += l + "\r\n";
    return s;
}

// The RTF that the Windows program's RichEdit control kept in scene files.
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
    "\\pard\\tx720\\tx1440 a\\tab b\\par\r\n"
    "}\r\n";

// Sets only font, size and boldness. Size is in half points, so 26 matches \fs26, and every other
// field keeps its default.
TRtfCharFormat Arial(int HalfPoints, bool Bold = false) {
    TRtfCharFormat f;
    f.Font = "Arial";
    f.HalfPoints = HalfPoints;
    f.Bold = Bold;
    return f;
}

TEST(Rtf, ReadsRichEditRtfOfTheWindowsProgramWithItsFormatting) {
    const TRtfDocument d = ReadRtf(WindowsRtf);
    // Each \par closes one paragraph, so the five \par give five paragraphs.
    ASSERT_EQ(d.Paragraphs.size(), 5u);
    EXPECT_EQ(PlainText(d), "Comète de Halley\nUne visite en 1986.\npérihélie\naphélie\na\tb");

    const TRtfParagraph& title = d.Paragraphs[0];
    EXPECT_EQ(title.Align, TRtfAlign::Center);
    EXPECT_FALSE(title.Bullet);
    ASSERT_EQ(title.Runs.size(), 2u);
    // \b and \b0 split the title into two runs that share font and size.
    EXPECT_EQ(title.Runs[0], (TRtfRun{Arial(26, true), "Comète"}));
    EXPECT_EQ(title.Runs[1], (TRtfRun{Arial(26), " de Halley"}));

    const TRtfParagraph& line = d.Paragraphs[1];
    EXPECT_EQ(line.Align, TRtfAlign::Left);
    // Each change of colour, italics, font or size starts a new run: "Une ", "visite", " en ",
    // "1986", ".".
    ASSERT_EQ(line.Runs.size(), 5u);
    TRtfCharFormat red = Arial(26);
    red.Italic = true;
    // \cf1 picks the second colour table entry, because the first entry of ";" is empty. Its
    // red255 green0 blue0 is stored as 0xRRGGBB.
    red.Color = 0xFF0000;
    EXPECT_EQ(line.Runs[1], (TRtfRun{red, "visite"}));
    TRtfCharFormat times = Arial(20);
    times.Font = "Times New Roman";
    EXPECT_EQ(line.Runs[3], (TRtfRun{times, "1986"}));

    // Bullets stay on until \pard, and the list text (the Symbol bullet) is no part of the text.
    EXPECT_TRUE(d.Paragraphs[2].Bullet);
    EXPECT_TRUE(d.Paragraphs[3].Bullet);
    EXPECT_TRUE(d.Paragraphs[3].Runs[0].Format.Underline);
    EXPECT_FALSE(d.Paragraphs[4].Bullet);
    // \tx values are kept as given, in twips, and they belong to the paragraph after the \pard
    // that reset them.
    EXPECT_EQ(d.Paragraphs[4].TabStops, (std::vector<int>{720, 1440}));

    // Written back it keeps all of it, and our own output is a fixed point.
    const std::vector<std::string> lines = WriteRtfLines(d);
    // Reading the written lines must give back an equal document, formats and tab stops included.
    EXPECT_EQ(ReadRtf(Join(lines)), d);
    EXPECT_EQ(WriteRtfLines(ReadRtf(Join(lines))), lines);
    // Every written byte is printable 7-bit ASCII, so accented letters must leave the writer as
    // escapes.
    for (const std::string& l : lines)
        for (char c : l)
            ASSERT_TRUE(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80) << l;
}

TEST(Rtf, OwnOutputReadsBackToTheSameDocument) {
    TRtfDocument d;
    // Paragraph fields are aggregate-initialised in the order Align, Bullet, TabStops, Runs.
    auto para = [&](TRtfAlign A, bool Bullet, std::vector<TRtfRun> Runs, std::vector<int> Tabs = {}) {
        d.Paragraphs.push_back({A, Bullet, std::move(Tabs), std::move(Runs)});
    };
    TRtfCharFormat plain = Arial(24), big = Arial(40, true), odd = Arial(17);
    odd.Font = "Zapf Chancery Ünïcode";
    odd.Underline = true;
    odd.Color = 0x123456;
    TRtfCharFormat green = plain;
    green.Color = 0x00FF00;
    green.Italic = true;
    // Backslashes and braces in text must be escaped on writing and come back literally. Digits
    // right after them must not merge into a control word's number.
    para(TRtfAlign::Left, false, {{plain, "Control words and text: 24 and \\b{} {\\par} 7"}});
    para(TRtfAlign::Center, false, {{big, "Centre"}, {plain, "  two spaces, 1 digit"}});
    // Non-ASCII font names, characters beyond 8 bits and beyond 16 bits, a no-break space, a tab
    // and U+2028 must all survive writing and reading.
    para(TRtfAlign::Right, true, {{odd, "é € ÿ Œ 漢字 😀 non\u00a0breaking"}, {green, "\ttab\u2028line"}},
         {360, 5000});
    // Empty paragraphs, including a bulleted one and a last one, must be kept and not dropped.
    para(TRtfAlign::Justify, true, {});
    para(TRtfAlign::Left, false, {{TRtfCharFormat{}, "a run without a font name"}});
    para(TRtfAlign::Left, false, {});

    const std::vector<std::string> lines = WriteRtfLines(d);
    const TRtfDocument back = ReadRtf(Join(lines));
    // A run without a font takes the default font, the first of the table.
    TRtfDocument expected = d;
    // Only this run's font changes in the round trip. Every other field, such as odd's colour and
    // underline, must come back equal.
    expected.Paragraphs[4].Runs[0].Format.Font = "Arial";
    EXPECT_EQ(back, expected);
    // Written again after reading, the output must match the first output line for line.
    EXPECT_EQ(WriteRtfLines(back), lines);
}

TEST(Rtf, EmptyDocumentWritesLinesAndReadsBackEmpty) {
    // Even an empty document writes at least one line.
    const std::vector<std::string> lines = WriteRtfLines({});
    EXPECT_GE(lines.size(), 1u);
    EXPECT_TRUE(ReadRtf(Join(lines)).Paragraphs.empty());
    // Empty input yields no paragraphs, not one empty paragraph.
    EXPECT_TRUE(ReadRtf("").Paragraphs.empty());
}

TEST(Rtf, SkipsWhatItDoesNotKnowAndKeepsTheTextAround) {
    struct Case {
        const char* Name;
        std::string Rtf;
        std::string Text;
    };
    const Case cases[] = {
        {"starred destination", "{\\rtf1 a{\\*\\unknowndest hidden {nested} text}b}", "ab"},
        {"unknown words", "{\\rtf1 a\\unknownword42 b\\zz c}", "abc"},
        {"picture", "{\\rtf1 before{\\pict\\wmetafile8\\picw10 0102ABCDEF}after}", "beforeafter"},
        {"binary in a picture", std::string("{\\rtf1 x{\\pict\\bin5 {}}\\\x01}y}"), "xy"},
        {"field", "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt the link}}.}",
         "see the link."},
        {"table", "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl one\\cell two\\cell\\row after\\par}",
         "one\ttwo\t\nafter"},
        {"stylesheet and info", "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}text}",
         "text"},
        {"unicode fallbacks", "{\\rtf1 caf\\u233?, \\uc2\\u8364??, \\uc1\\u-10179?\\u-8704?, \\u20320\\'3f}",
         "café, €, 😀, 你"},
        {"code page and raw bytes", "{\\rtf1 \\'e9\\'80 \xe9 \xc3\xa9}", "é€ é é"},
        {"symbols", "{\\rtf1 a\\~b\\emdash c\\{\\}\\\\\\-d\\line e}", "a\u00a0b—c{}\\d\u2028e"},
        {"byte-order mark and blanks first", "\xEF\xBB\xBF \r\n{\\rtf1 text}", "text"},
        {"control word at a line end", "{\\rtf1 one\\par\ntwo\\\ntwo b}", "one\ntwo\ntwo b"},
    };
    // Each case is checked on its plain text alone.
    for (const Case& c : cases)
        EXPECT_EQ(PlainText(ReadRtf(c.Rtf)), c.Text) << c.Name;
}

TEST(Rtf, NotRtfIsPlainText) {
    // Input that is not RTF becomes one paragraph per line. CRLF and LF both end a line, a final
    // line break adds no empty paragraph, and the lone byte still reads as é.
    const TRtfDocument d = ReadRtf("Just a note\r\nwith two lines, caf\xe9\n");
    EXPECT_EQ(PlainText(d), "Just a note\nwith two lines, café");
    // Plain-text runs carry a default format with no font or size.
    EXPECT_EQ(d.Paragraphs[0].Runs[0].Format, TRtfCharFormat{});
}

TEST(Rtf, HostileInputLoadsWhatItCanWithinBounds) {
    // The whole test must finish within 20 seconds, which bounds the work done on the hostile
    // inputs below.
    const auto start = std::chrono::steady_clock::now();
    // Truncated at every byte: what was read so far, never more.
    const std::string full = WindowsRtf;
    for (size_t n = 0; n <= full.size(); ++n) {
        // Every prefix must read without throwing, and it must never yield more than the full text
        // plus a two-byte margin.
        const std::string text = PlainText(ReadRtf(full.substr(0, n)));
        ASSERT_LE(text.size(), PlainText(ReadRtf(full)).size() + 2) << n;
    }
    // Cut just before "1986", the unfinished second paragraph is still kept up to the cut.
    EXPECT_EQ(PlainText(ReadRtf(full.substr(0, full.find("1986")))), "Comète de Halley\nUne visite en ");

    // Unbalanced braces.
    EXPECT_EQ(PlainText(ReadRtf("{\\rtf1 a}}}}b{{c")), "abc");
    // 100 000 open braces: the text inside is still read, in the state of the deepest kept group.
    const std::string deep =
        "{\\rtf1\\b " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " end}";
    const TRtfDocument d = ReadRtf(deep);
    EXPECT_EQ(PlainText(d), "deep end");
    // \b set before the braces still applies inside them, however deep they go.
    EXPECT_TRUE(d.Paragraphs[0].Runs[0].Format.Bold);
    // A \bin claiming far more bytes than there are.
    EXPECT_EQ(PlainText(ReadRtf("{\\rtf1 a\\bin999999999999999999 bcd}")), "a");
    // A negative count skips nothing, so the b after it stays.
    EXPECT_EQ(PlainText(ReadRtf("{\\rtf1 a\\bin-5 b}")), "ab");
    // Binary garbage that is not RTF.
    std::string garbage;
    // The garbage is deterministic bytes of every value. The two reads below only have to return;
    // their results are ignored.
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 7919) & 0xFF);
    ReadRtf(garbage);
    ReadRtf("{\\rtf" + garbage);

    // The caps hold whatever the input claims.
    TRtfLimits small;
    small.MaxParagraphs = 10;
    small.MaxRuns = 20;
    small.MaxTextBytes = 100;
    std::string many = "{\\rtf1 ";
    for (int i = 0; i < 1000; ++i)
        many += "\\b x\\b0 y\\par ";
    // With small limits, 1000 paragraphs of formatted text stay within the caps on paragraph count
    // and text size.
    const TRtfDocument capped = ReadRtf(many, small);
    EXPECT_LE(capped.Paragraphs.size(), 10u);
    EXPECT_LE(PlainText(capped).size(), 120u);
    std::string tabs = "{\\rtf1 ";
    for (int i = 0; i < 1000; ++i)
        tabs += "\\tx" + std::to_string(i);
    // 1000 \tx words in one paragraph leave exactly the default MaxTabStops.
    EXPECT_EQ(ReadRtf(tabs + " t\\par}").Paragraphs[0].TabStops.size(), TRtfLimits{}.MaxTabStops);

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

} // namespace

// Descriptions written on Windows systems of other languages: \'xx in the code page of the current
// font's \fcharset, else of the document's \ansicpg, double-byte pages included; a re-save writes
// what Windows-1252 cannot hold as \uN? and reads back the same.
TEST(Rtf, ReadsEveryWindowsCodePage) {
    // Font 1 carries the charset under test; the document's code page is 1252 unless the case
    // sets \ansicpg instead.
    auto withFont = [](int Charset, const std::string& Body) {
        // Font 0 is plain Arial with charset 0, and font 1 carries the charset under test. The
        // body is set in \f1, so its \'xx bytes use that charset's code page.
        return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
               "Arial;}{\\f1\\fnil\\fcharset" +
               std::to_string(Charset) + " Font;}}\\f1 " + Body + "\\par}";
    };
    auto withPage = [](int CodePage, const std::string& Body) {
        // Only \ansicpg is set here and the font has no \fcharset, so the document's code page
        // decides.
        return "{\\rtf1\\ansi\\ansicpg" + std::to_string(CodePage) +
               "\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0 " + Body + "\\par}";
    };
    struct Case {
        const char* Name;
        std::string Rtf;
        std::string Text;
    } cases[] = {
        {"Cyrillic by \\ansicpg", withPage(1251, "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"), "Привет"},
        {"Cyrillic by \\fcharset 204", withFont(204, "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"), "Привет"},
        {"Central European 238", withFont(238, "\\'a3\\'f3d\\'9f"), "Łódź"},
        {"Central European by \\ansicpg", withPage(1250, "\\'a3\\'f3d\\'9f"), "Łódź"},
        {"Greek 161", withFont(161, "\\'c1\\'e8\\'de\\'ed\\'e1"), "Αθήνα"},
        {"Turkish 162", withFont(162, "\\'f0\\'fe"), "ğş"},
        {"Hebrew 177", withFont(177, "\\'f9\\'ec\\'e5\\'ed"), "שלום"},
        {"Arabic 178", withFont(178, "\\'c7\\'e1"), "ال"},
        {"Baltic 186", withFont(186, "\\'e0\\'e8"), "ąč"},
        {"Vietnamese 163", withFont(163, "\\'fe"), "₫"},
        {"Thai 222", withFont(222, "\\'a1\\'a2"), "กข"},
        {"Japanese 128", withFont(128, "\\'93\\'fa\\'96\\'7b"), "日本"},
        {"Japanese trail byte as a plain letter", withFont(128, "\\'83e\\'83X\\'83g"), "テスト"},
        {"Japanese by \\ansicpg", withPage(932, "\\'93\\'fa\\'96\\'7b"), "日本"},
        {"Simplified Chinese 134", withFont(134, "\\'d6\\'d0\\'ce\\'c4"), "中文"},
        {"Traditional Chinese 136", withFont(136, "\\'a4\\'a4\\'a4\\'e5"), "中文"},
        {"Korean 129", withFont(129, "\\'c7\\'d1"), "한"},
        {"symbol charset keeps its bytes", withFont(2, "\\'b7"), "·"},
        {"no \\fcharset: the document's code page", withPage(1251, "\\'e9{\\f0 x}"), "йx"},
        {"font switch in one paragraph",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 "
         "Arial Cyr;}}\\f1\\'e9\\f0\\'e9\\par}",
         "йé"},
        {"\\uN with a double-byte fallback", withFont(128, "\\uc2\\u26085\\'93\\'fa\\u26412\\'96\\'7b"),
         "日本"},
        {"raw bytes of the code page", withPage(1251, "\xcf\xf0\xe8\xe2\xe5\xf2"), "Привет"},
        {"unknown code page reads as Windows-1252", withPage(4242, "\\'e9"), "é"},
        {"lone lead byte before a group end", withFont(128, "{\\'93}a"), "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRtfDocument d = ReadRtf(c.Rtf);
        EXPECT_EQ(PlainText(d), c.Text);
        // Written again, it stays 7-bit RTF that reads back the same.
        const std::string again = WriteRtf(d);
        EXPECT_TRUE(std::all_of(again.begin(), again.end(), [](char ch) { return (ch & 0x80) == 0; }));
        EXPECT_EQ(PlainText(ReadRtf(again)), c.Text);
    }
    const std::string saved = WriteRtf(ReadRtf(withPage(1251, "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2")));
    EXPECT_NE(saved.find("\\u1055?\\u1088?"), std::string::npos) << saved;
}
