/*
 * Converts between RTF text and TRtfDocument, a list of paragraphs of formatted runs. ReadRtf
 * sends text that does not start with "{\rtf" to ReadPlainText; otherwise TRtfReader walks braces,
 * control words and text, keeping one TState per open group. It gathers raw runs that name fonts
 * and colours by table number, and resolves them against the font and colour tables once parsing
 * stops. Text bytes are taken as UTF-8 when they form a valid sequence, else decoded in a code
 * page picked from the font's charset. TRtfWriter first gathers the fonts and colours used, then
 * writes the tables and one line per paragraph.
 */
#include "Rtf.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <unordered_set>

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes keep their C1 code points, as Windows does.
constexpr std::array<char32_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes outside 0x80..0x9F are their own code points, since Windows-1252 agrees with Latin-1
// there; only the 32 table bytes differ.
char32_t FromCp1252(uint8_t B) {
    return B >= 0x80 && B < 0xA0 ? Cp1252High[B - 0x80] : B;
}

// The Windows-1252 byte of a code point, or -1.
int ToCp1252(char32_t C) {
    // ASCII and 0xA0..0xFF map to themselves. Any other code point is searched in the table, so
    // the C1 code points kept there also map back to their own byte.
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) return static_cast<int>(C);
    for (size_t i = 0; i < Cp1252High.size(); ++i)
        if (Cp1252High[i] == C) return static_cast<int>(0x80 + i);
    return -1;
}

// The Windows code page of an RTF \fcharset; AnsiCodePage for the default charset and unknown ones.
// The symbol charset keeps its bytes as they are (read like Windows-1252, as they are written).
int CharsetCodePage(int Charset, int AnsiCodePage) {
    // Charsets 0 and 2 both give 1252; the other listed charsets name a fixed page. Any other
    // value, including -1 for a font without \fcharset, falls back to AnsiCodePage.
    switch (Charset) {
    case 0:
    case 2:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return AnsiCodePage;
    }
}

// Bytes of Windows code pages decoded through the C library's iconv, one converter per code page
// opened on first use. A code page the library does not know is read as Windows-1252.
class TCodePages {
  public:
    static constexpr long Incomplete = -1; // the lead byte of a longer character
    // Returned for bytes the page does not map, for two bytes without a converter, and for a
    // conversion that yields less than one UTF-32 unit.
    static constexpr long Invalid = -2;

    TCodePages() = default;
    // The map owns the iconv handles; a copy would close them twice.
    TCodePages(const TCodePages&) = delete;
    TCodePages& operator=(const TCodePages&) = delete;
    ~TCodePages() {
        // Pages whose iconv_open failed are stored as NoConverter and must not be closed.
        for (auto& [page, cd] : FOpen)
            if (cd != NoConverter()) iconv_close(cd);
    }

    // The character of Count bytes (one or two) in Page.
    long Decode(int Page, const unsigned char* Bytes, size_t Count) {
        iconv_t cd = Converter(Page);
        // Without a converter a single byte goes through the Windows-1252 table, while a pair
        // cannot be decoded.
        if (cd == NoConverter()) return Count == 1 ? long(FromCp1252(Bytes[0])) : Invalid;
        // Calling iconv with null buffers resets the converter's shift state, so what an earlier
        // call left behind does not change this result.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in[2] = {char(Bytes[0]), Count > 1 ? char(Bytes[1]) : '\0'};
        char out[16];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = Count, outLeft = sizeof out;
        // EINVAL means the input ended inside a multibyte sequence, that is, a lead byte alone:
        // reported as Incomplete so the caller waits for the trail byte. EILSEQ and other errors
        // give Invalid.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            return errno == EINVAL ? Incomplete : Invalid;
        // Stateful code pages (1255, 1258) hold a base letter back for a combining mark: flush it.
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        // Fewer than four output bytes means not even one UTF-32 character came out.
        if (outPtr - out < 4) return Invalid;
        const auto* u = reinterpret_cast<const unsigned char*>(out);
        // Only the first UTF-32LE unit is assembled, low byte first: bytes 41 00 00 00 give 0x41.
        return long(u[0]) | long(u[1]) << 8 | long(u[2]) << 16 | long(u[3]) << 24;
    }

  private:
    static iconv_t NoConverter() { return reinterpret_cast<iconv_t>(-1); }
    // Failed pages are cached too, so iconv_open is tried once per page.
    iconv_t Converter(int Page) {
        if (auto it = FOpen.find(Page); it != FOpen.end()) return it->second;
        // Other pages are named "CP" plus the number, e.g. page 936 gives "CP936".
        const std::string name = Page == 10000  ? "MACINTOSH"
                                 : Page == 1361 ? "JOHAB"
                                                : "CP" + std::to_string(Page);
        // A file may name any number of pages; past a few the rest read as Windows-1252.
        iconv_t cd = FOpen.size() < 32 ? iconv_open("UTF-32LE", name.c_str()) : NoConverter();
        FOpen.emplace(Page, cd);
        return cd;
    }
    std::map<int, iconv_t> FOpen;
};

// Writes one code point as one to four UTF-8 bytes chosen by its size. For example, U+00E9 gives
// 0xC0|(0xE9>>6) = C3 and 0x80|(0xE9&0x3F) = A9.
void AppendUtf8(std::string& S, char32_t C) {
    if (C < 0x80) {
        S += static_cast<char>(C);
    } else if (C < 0x800) {
        S += static_cast<char>(0xC0 | (C >> 6));
        S += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        S += static_cast<char>(0xE0 | (C >> 12));
        S += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        S += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        S += static_cast<char>(0xF0 | (C >> 18));
        S += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        S += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        S += static_cast<char>(0x80 | (C & 0x3F));
    }
}

// A valid UTF-8 sequence at S[I] (I is advanced past it), else -1 and I unchanged.
long DecodeUtf8(std::string_view S, size_t& I) {
    // The caller must have I < S.size().
    const auto b0 = static_cast<uint8_t>(S[I]);
    int n;
    char32_t c;
    if (b0 < 0x80) {
        ++I;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 1, c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 2, c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 3, c = b0 & 0x07;
    } else {
        return -1;
    }
    // The last continuation byte, S[I+n], must lie inside S.
    if (I + n >= S.size()) return -1;
    for (int k = 1; k <= n; ++k) {
        const auto b = static_cast<uint8_t>(S[I + k]);
        if ((b & 0xC0) != 0x80) return -1;
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms: C0 80 decodes to 0, below Min[1] = 0x80. It also rejects UTF-16
    // surrogates and values past 0x10FFFF.
    static constexpr char32_t Min[] = {0, 0x80, 0x800, 0x10000};
    if (c < Min[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    I += n + 1;
    return static_cast<long>(c);
}

// ---- Reading ------------------------------------------------------------------------------------

enum class TDest { Text, Skip, FontTable, ColorTable, Pn };

// One state per open group. '{' copies the top state, so a group inherits its parent's properties,
// and '}' pops the copy, restoring them. Dest decides where characters go.
struct TState {
    TDest Dest = TDest::Text;
    // Character properties; fonts and colours by table number, resolved at the end because
    // foreign files may name them before or after the tables.
    int Font = -1;
    // \fs counts half points, so 24 is 12 points; \plain restores it.
    int HalfPoints = 24;
    bool Bold = false, Italic = false, Underline = false;
    int Color = 0;
    int Uc = 1; // fallback characters after \uN
    // Paragraph properties.
    TRtfAlign Align = TRtfAlign::Left;
    bool Bullet = false;
    std::vector<int> Tabs;
};

// Font and Color are still table numbers here; Resolve turns them into names and RGB values.
struct TRawRun {
    int Font, HalfPoints;
    bool Bold, Italic, Underline;
    int Color;
    std::string Text;
    // Compares character properties only. Text keeps appending to the last run while this holds
    // and opens a new run otherwise.
    bool SameFormat(const TState& S) const {
        return Font == S.Font && HalfPoints == S.HalfPoints && Bold == S.Bold && Italic == S.Italic &&
               Underline == S.Underline && Color == S.Color;
    }
};

struct TRawParagraph {
    TRtfAlign Align;
    bool Bullet;
    std::vector<int> Tabs;
    std::vector<TRawRun> Runs;
};

// Destinations whose text is not part of the document.
const std::unordered_set<std::string_view>& SkippedDestinations() {
    // A group whose destination word is in this set switches its state to Skip. Nested groups copy
    // that state, so all their text is dropped until the group closes.
    static const std::unordered_set<std::string_view> names = {"annotation",  "atnid",
                                                               "atnauthor",   "author",
                                                               "buptim",      "colorschememapping",
                                                               "comment",     "creatim",
                                                               "datastore",   "docvar",
                                                               "doccomm",     "falt",
                                                               "fchars",      "file",
                                                               "filetbl",     "fldinst",
                                                               "footer",      "footerf",
                                                               "footerl",     "footerr",
                                                               "footnote",    "ftncn",
                                                               "ftnsep",      "ftnsepc",
                                                               "generator",   "header",
                                                               "headerf",     "headerl",
                                                               "headerr",     "info",
                                                               "keywords",    "latentstyles",
                                                               "lchars",      "listoverridetable",
                                                               "listpicture", "listtable",
                                                               "listtext",    "mmathPr",
                                                               "nonshppict",  "object",
                                                               "objdata",     "operator",
                                                               "panose",      "pgdsctbl",
                                                               "pict",        "pntext",
                                                               "pntxta",      "pntxtb",
                                                               "printim",     "private",
                                                               "revtbl",      "revtim",
                                                               "rsidtbl",     "rxe",
                                                               "shp",         "shpinst",
                                                               "shppict",     "stylesheet",
                                                               "subject",     "tc",
                                                               "template",    "themedata",
                                                               "title",       "txe",
                                                               "userprops",   "xe",
                                                               "xmlnstbl",    "wgrffmtfilter",
                                                               "background"};
    return names;
}

bool IsUnderlineWord(std::string_view W) {
    static const std::unordered_set<std::string_view> names = {
        "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
        "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
        "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave"};
    return names.count(W) > 0;
}

// Meant for one Run call: parsing consumes the source position and moves the collected paragraphs
// out.
class TRtfReader {
  public:
    TRtfReader(std::string_view Source, const TRtfLimits& Limits) : S(Source), L(Limits) {
        // The stack holds the document level plus at most MaxDepth groups, since OpenGroup pushes
        // only while the size is at most MaxDepth. The bottom state is never popped.
        Stack.reserve(static_cast<size_t>(std::max(1, Limits.MaxDepth)) + 1);
        Stack.emplace_back();
    }

    // The final EndParagraph(true) keeps trailing text that has no \par after it.
    TRtfDocument Run() {
        Parse();
        EndParagraph(true);
        return Resolve();
    }

  private:
    std::string_view S;
    const TRtfLimits& L;
    size_t I = 0;
    std::vector<TState> Stack;
    size_t Overflow = 0;     // groups opened beyond MaxDepth
    bool GroupStart = false; // just after '{': a destination word may follow
    bool Starred = false;    // after "{\*"
    int SkipCount = 0;       // fallback characters still to drop after \uN
    char32_t HighSurrogate = 0;
    bool Full = false; // a cap was reached: stop
    // From \deff; used for runs without \f, both for their font name and for the code page of
    // their bytes.
    int DefaultFont = -1;

    std::map<int, std::string> Fonts;
    // Code pages of text bytes are looked up through this map by the font in force.
    std::map<int, int> FontCharsets; // \fcharset by font number
    // Number of the font table entry being defined, -1 until \f is read; reset by CommitFont.
    int FontNumber = -1;
    int FontCharset = -1; // of the font being defined
    std::string FontName;
    // From \ansicpg; the code page for fonts without a known charset.
    int AnsiCodePage = 1252;
    TCodePages CodePages;
    unsigned char LeadByte = 0; // of a double-byte character, waiting for its trail byte
    // A trail byte joins a pending lead byte only when both are read in the same page.
    int LeadPage = 0;
    // Colour table entries in order. An entry with no \red, \green or \blue is nullopt and leaves
    // the run's colour unset.
    std::vector<std::optional<uint32_t>> Colors;
    int Red = 0, Green = 0, Blue = 0;
    bool ColorSet = false;

    // Current collects runs until a paragraph mark; EndParagraph moves it into Paragraphs.
    std::vector<TRawParagraph> Paragraphs;
    TRawParagraph Current{};
    // Counted over the whole document against MaxRuns and MaxTextBytes.
    size_t RunCount = 0, TextBytes = 0;

    TState& Top() { return Stack.back(); }

    // Single pass over the source; Full stops it as soon as a limit is reached.
    void Parse() {
        while (I < S.size() && !Full) {
            const char c = S[I];
            if (c == '{') {
                ++I;
                OpenGroup();
            } else if (c == '}') {
                ++I;
                CloseGroup();
            } else if (c == '\\') {
                ++I;
                ControlSequence();
            } else if (c == '\r' || c == '\n' || c == '\0') {
                ++I;
            } else {
                GroupStart = false;
                const auto b = static_cast<uint8_t>(c);
                char32_t ch = b;
                // Non-ASCII bytes are tried as UTF-8 first, so UTF-8 files read correctly. A byte
                // that does not start a valid sequence (e.g. a lone 0xE9 followed by a space) is
                // decoded in the current code page instead.
                if (b >= 0x80) {
                    size_t j = I;
                    const long u = DecodeUtf8(S, j);
                    if (u < 0) { // not UTF-8: a byte of the code page in force
                        ++I;
                        Byte(b);
                        continue;
                    }
                    ch = static_cast<char32_t>(u);
                    I = j;
                } else {
                    ++I;
                    // The trail byte of a double-byte character may stand as a plain character.
                    if (LeadByte != 0 && b >= 0x40) {
                        Byte(b);
                        continue;
                    }
                }
                Character(ch);
            }
        }
    }

    void OpenGroup() {
        // A pending fallback count or lead byte does not survive a group boundary.
        SkipCount = 0;
        LeadByte = 0;
        // Groups past MaxDepth are only counted: their content is read with the innermost kept
        // state, and their closing braces just decrement Overflow.
        if (Overflow > 0 || static_cast<int>(Stack.size()) > L.MaxDepth) {
            ++Overflow;
        } else {
            Stack.push_back(Stack.back());
        }
        GroupStart = true;
        Starred = false;
    }

    void CloseGroup() {
        SkipCount = 0;
        LeadByte = 0;
        GroupStart = false;
        Starred = false;
        if (Overflow > 0) {
            --Overflow;
            return;
        }
        // A stray '}' at the document level is ignored, so the rest of the file is still read.
        if (Stack.size() <= 1) return; // unbalanced: stay at the outer level
        const TDest dest = Top().Dest;
        // Closing a font's own group inside the font table commits that entry, which covers
        // entries without a closing ';'.
        if (dest == TDest::FontTable && Stack[Stack.size() - 2].Dest == TDest::FontTable) CommitFont();
        Stack.pop_back();
        // Closing the font table itself commits a last entry still pending; with nothing pending
        // CommitFont only resets.
        if (dest == TDest::FontTable && Top().Dest != TDest::FontTable) CommitFont();
    }

    void ControlSequence() {
        if (I >= S.size()) return;
        const char c = S[I];
        // A non-letter after the backslash forms a control symbol of exactly one character.
        if (!IsLetter(c)) {
            ++I;
            ControlSymbol(c);
            return;
        }
        const size_t start = I;
        while (I < S.size() && IsLetter(S[I]))
            ++I;
        // Control words are at most 32 letters; a longer one is still read whole but never known.
        const std::string_view word = S.substr(start, I - start);
        bool hasParam = false;
        long param = 0;
        bool negative = false;
        // A minus belongs to the parameter only when a digit follows it.
        if (I < S.size() && S[I] == '-' && I + 1 < S.size() && IsDigit(S[I + 1])) {
            negative = true;
            ++I;
        }
        while (I < S.size() && IsDigit(S[I])) {
            hasParam = true;
            // Digits past a 9-digit value are read but no longer added, so the value stays in
            // range. For example, ten 9s stop at 999999999.
            if (param < 100000000) param = param * 10 + (S[I] - '0');
            ++I;
        }
        if (negative) param = -param;
        // One space after a control word is its delimiter and is no text.
        if (I < S.size() && S[I] == ' ') ++I;
        ControlWord(word, hasParam, param);
    }

    static bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
    static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
    static int HexValue(char C) {
        if (C >= '0' && C <= '9') return C - '0';
        if (C >= 'a' && C <= 'f') return C - 'a' + 10;
        if (C >= 'A' && C <= 'F') return C - 'A' + 10;
        return -1;
    }

    // True when a fallback character of \uN is being dropped instead.
    bool Skipping() {
        if (SkipCount <= 0) return false;
        --SkipCount;
        return true;
    }

    void ControlSymbol(char C) {
        if (C == '*') {
            // \* counts only right after '{', where it marks a destination to skip if its word is
            // unknown.
            if (GroupStart) Starred = true;
            return;
        }
        const bool groupStart = GroupStart;
        GroupStart = false;
        if (C == '\'') {
            int value = -1;
            // \'xx needs two hex digits; otherwise only the \' is consumed and what follows is
            // read as ordinary text.
            if (I + 1 < S.size() && HexValue(S[I]) >= 0 && HexValue(S[I + 1]) >= 0) {
                value = HexValue(S[I]) * 16 + HexValue(S[I + 1]);
                I += 2;
            }
            // A \'xx uses up a fallback count even when its hex digits are bad.
            if (Skipping() || value < 0) return;
            Byte(static_cast<uint8_t>(value));
            return;
        }
        (void)groupStart;
        if (Skipping()) return;
        switch (C) {
        case '\\':
        case '{':
        case '}':
            Character(static_cast<char32_t>(C));
            break;
        case '~':
            Character(0x00A0);
            break;
        case '_':
            Character(0x2011);
            break;
        case '\r':
        case '\n':
            // A backslash before a raw line break ends the paragraph like \par.
            Break();
            break;
        default:
            break; // \- optional hyphen, \| \: formula marks, and unknown symbols
        }
    }

    void ControlWord(std::string_view W, bool HasParam, long Param) {
        const bool groupStart = GroupStart;
        const bool starred = Starred;
        GroupStart = false;
        Starred = false;
        LeadByte = 0;
        // \bin is handled before anything else, so its data is jumped over even in skipped
        // destinations and while fallbacks are dropped; its bytes could otherwise be read as
        // braces or words.
        if (W == "bin") {
            // Binary data: skipped byte for byte, bounded by what is left.
            const size_t n = Param > 0 ? static_cast<size_t>(Param) : 0;
            // A count past the end of the source stops at the end.
            I += std::min(n, S.size() - I);
            return;
        }
        if (Skipping()) return;
        TState& st = Top();
        // Inside a skipped destination words do nothing; only braces are still counted.
        if (st.Dest == TDest::Skip) return;

        // Destinations.
        if (W == "fonttbl") return void(st.Dest = TDest::FontTable);
        if (W == "colortbl") {
            st.Dest = TDest::ColorTable;
            Red = Green = Blue = 0;
            ColorSet = false;
            return;
        }
        if (W == "pn") return void(st.Dest = TDest::Pn);
        // An unknown word right after "{\*", as in "{\*\someword ...}", skips the whole group.
        if (SkippedDestinations().count(W) || (starred && groupStart)) {
            st.Dest = TDest::Skip;
            return;
        }

        // Characters by number count in every destination that keeps text (font names too).
        if (W == "u" && HasParam) return Unicode(Param);
        if (W == "uc" && HasParam) return void(st.Uc = static_cast<int>(std::clamp(Param, 0L, 16L)));

        if (st.Dest == TDest::FontTable) {
            // Other font table words, such as family names, are ignored.
            if (W == "f" && HasParam) FontNumber = static_cast<int>(Param);
            if (W == "fcharset" && HasParam) FontCharset = static_cast<int>(std::clamp(Param, 0L, 255L));
            return;
        }
        if (st.Dest == TDest::ColorTable) {
            // Colour components are clamped to 0..255; a word without a parameter gives 0.
            const int v = static_cast<int>(std::clamp(Param, 0L, 255L));
            if (W == "red")
                Red = v, ColorSet = true;
            else if (W == "green")
                Green = v, ColorSet = true;
            else if (W == "blue")
                Blue = v, ColorSet = true;
            return;
        }
        if (st.Dest == TDest::Pn) {
            if (W == "pnlvlblt" || W == "pnlvlbody") {
                // The bullet belongs to the nearest enclosing text state, so the paragraph around
                // the \pn group becomes a list item.
                for (auto it = Stack.rbegin(); it != Stack.rend(); ++it)
                    if (it->Dest == TDest::Text) {
                        it->Bullet = true;
                        break;
                    }
            }
            return;
        }

        // "\b" and "\b1" turn bold on, "\b0" turns it off.
        const bool on = !HasParam || Param != 0;
        // Section, page and table-row breaks also end a paragraph.
        if (W == "par" || W == "sect" || W == "page" || W == "row")
            EndParagraph(false);
        else if (W == "line")
            Character(0x2028);
        else if (W == "tab" || W == "cell")
            Character('\t');
        else if (W == "emdash")
            Character(0x2014);
        else if (W == "endash")
            Character(0x2013);
        else if (W == "emspace" || W == "enspace" || W == "qmspace")
            Character(' ');
        else if (W == "bullet")
            Character(0x2022);
        else if (W == "lquote")
            Character(0x2018);
        else if (W == "rquote")
            Character(0x2019);
        else if (W == "ldblquote")
            Character(0x201C);
        else if (W == "rdblquote")
            Character(0x201D);
        else if (W == "b")
            st.Bold = on;
        else if (W == "i")
            st.Italic = on;
        else if (IsUnderlineWord(W))
            st.Underline = on;
        else if (W == "ulnone")
            st.Underline = false;
        else if (W == "fs" && HasParam && Param > 0)
            st.HalfPoints = static_cast<int>(std::min(Param, 3276L));
        else if (W == "f" && HasParam)
            st.Font = static_cast<int>(Param);
        else if (W == "cf" && HasParam)
            st.Color = static_cast<int>(Param);
        else if (W == "deff" && HasParam)
            DefaultFont = static_cast<int>(Param);
        else if (W == "ansicpg" && HasParam)
            AnsiCodePage = static_cast<int>(Param);
        else if (W == "plain") {
            st.Font = -1;
            st.HalfPoints = 24;
            st.Bold = st.Italic = st.Underline = false;
            st.Color = 0;
        } else if (W == "pard") {
            st.Align = TRtfAlign::Left;
            st.Bullet = false;
            st.Tabs.clear();
        } else if (W == "ql")
            st.Align = TRtfAlign::Left;
        else if (W == "qc")
            st.Align = TRtfAlign::Center;
        else if (W == "qr")
            st.Align = TRtfAlign::Right;
        else if (W == "qj" || W == "qd")
            st.Align = TRtfAlign::Justify;
        else if ((W == "tx" || W == "tb") && HasParam) {
            // Up to MaxTabStops stops are kept; negative positions are dropped.
            if (st.Tabs.size() < L.MaxTabStops && Param >= 0) st.Tabs.push_back(static_cast<int>(Param));
        } else if (W == "ls" && HasParam)
            st.Bullet = Param > 0;
    }

    void Unicode(long Param) {
        char32_t u = static_cast<char32_t>(Param < 0 ? Param + 65536 : Param) & 0xFFFF;
        SkipCount = Top().Uc;
        if (u >= 0xD800 && u <= 0xDBFF) {
            HighSurrogate = u;
            return;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            if (HighSurrogate == 0) return;
            u = 0x10000 + ((HighSurrogate - 0xD800) << 10) + (u - 0xDC00);
        }
        HighSurrogate = 0;
        // Emit goes around Character because SkipCount was just set and would drop this character
        // as a fallback.
        Emit(u);
    }

    // The code page of \'xx here: the current font's charset (in the font table, that of the font
    // being defined), else the document's \ansicpg.
    int CodePage() {
        const TState& st = Top();
        int charset = -1;
        if (st.Dest == TDest::FontTable) {
            charset = FontCharset;
        } else if (auto it = FontCharsets.find(st.Font >= 0 ? st.Font : DefaultFont);
                   it != FontCharsets.end()) {
            charset = it->second;
        }
        return CharsetCodePage(charset, AnsiCodePage);
    }

    // One byte of text in the code page in force; a lead byte waits for its trail byte.
    void Byte(uint8_t B) {
        const int page = CodePage();
        // 1252 is handled by the table without iconv, and a pending lead byte is dropped.
        if (page == 1252) {
            LeadByte = 0;
            return Character(FromCp1252(B));
        }
        long c;
        if (LeadByte != 0 && LeadPage == page) {
            const unsigned char pair[2] = {LeadByte, B};
            LeadByte = 0;
            c = CodePages.Decode(page, pair, 2);
        } else {
            LeadByte = 0;
            c = CodePages.Decode(page, &B, 1);
            // A lead byte is held until the next byte; only then is the pair decoded.
            if (c == TCodePages::Incomplete) {
                LeadByte = B;
                LeadPage = page;
                return;
            }
        }
        // Bytes the code page leaves unassigned keep their C1 code points, as Windows does.
        if (c < 0) c = B >= 0x80 && B < 0xA0 ? B : 0xFFFD;
        Character(static_cast<char32_t>(c));
    }

    void Character(char32_t C) {
        GroupStart = false;
        if (Skipping()) return;
        HighSurrogate = 0;
        Emit(C);
    }

    // Characters in Skip or Pn destinations are dropped.
    void Emit(char32_t C) {
        TState& st = Top();
        switch (st.Dest) {
        case TDest::Text:
            Text(C);
            break;
        case TDest::FontTable:
            // ';' ends a font table entry.
            if (C == ';')
                CommitFont();
            else if (FontName.size() < 256 && C >= 0x20)
                AppendUtf8(FontName, C);
            break;
        case TDest::ColorTable:
            if (C == ';') {
                // Each ';' closes one colour entry, so "{\colortbl ;" makes entry 0 a nullopt.
                // Entries past MaxTableEntries are dropped, but the components are still reset.
                if (Colors.size() < L.MaxTableEntries)
                    Colors.push_back(ColorSet ? std::optional<uint32_t>(
                                                    static_cast<uint32_t>(Red << 16 | Green << 8 | Blue))
                                              : std::nullopt);
                Red = Green = Blue = 0;
                ColorSet = false;
            }
            break;
        default:
            break;
        }
    }

    void CommitFont() {
        // An entry with neither a number nor a name leaves nothing to record.
        if (FontNumber >= 0 || !FontName.empty()) {
            const size_t b = FontName.find_first_not_of(' ');
            const size_t e = FontName.find_last_not_of(' ');
            std::string name = b == std::string::npos ? std::string() : FontName.substr(b, e - b + 1);
            // A new font number is admitted only while the table is below MaxTableEntries; a
            // number already present is always replaced.
            if (FontNumber >= 0 && (Fonts.size() < L.MaxTableEntries || Fonts.count(FontNumber))) {
                Fonts[FontNumber] = std::move(name);
                // A charset is recorded only when the entry gave \fcharset; otherwise CodePage
                // falls back to AnsiCodePage.
                if (FontCharset >= 0) FontCharsets[FontNumber] = FontCharset;
            }
        }
        FontNumber = -1;
        FontCharset = -1;
        FontName.clear();
    }

    void Text(char32_t C) {
        // U+2029 PARAGRAPH SEPARATOR ends the paragraph like \par.
        if (C == 0x2029) return EndParagraph(false);
        // Control characters and object marks (pictures left behind) are no text.
        if (C == 0 || (C < 0x20 && C != '\t') || C == 0xFFFC) return;
        const TState& st = Top();
        if (Current.Runs.empty() || !Current.Runs.back().SameFormat(st)) {
            // When the run cap is hit, this character is dropped and parsing stops.
            if (RunCount >= L.MaxRuns) return void(Full = true);
            ++RunCount;
            Current.Runs.push_back({st.Font, st.HalfPoints, st.Bold, st.Italic, st.Underline, st.Color, {}});
        }
        std::string& text = Current.Runs.back().Text;
        const size_t before = text.size();
        AppendUtf8(text, C);
        TextBytes += text.size() - before;
        // The character that reaches the byte cap is kept; parsing stops after it.
        if (TextBytes >= L.MaxTextBytes) Full = true;
    }

    void Break() {
        // In font or colour tables a backslash before a line break does nothing.
        if (Top().Dest == TDest::Text) EndParagraph(false);
    }

    // At the end, a paragraph counts only if it holds text or paragraph marks came before it
    // without one ("text\par" is one paragraph, as RichEdit writes it).
    void EndParagraph(bool AtEnd) {
        // At the end an empty paragraph is dropped, so "text\par" yields one paragraph.
        if (AtEnd && Current.Runs.empty()) return;
        // Past MaxParagraphs the paragraph is lost and parsing stops.
        if (Paragraphs.size() >= L.MaxParagraphs) return void(Full = true);
        const TState& st = Top();
        // Paragraph properties are those in force at the mark: "\pard\qc text\par" gives a centred
        // paragraph.
        Current.Align = st.Align;
        Current.Bullet = st.Bullet;
        Current.Tabs = st.Tabs;
        Paragraphs.push_back(std::move(Current));
        Current = {};
    }

    TRtfDocument Resolve() {
        TRtfDocument doc;
        doc.Paragraphs.reserve(Paragraphs.size());
        for (TRawParagraph& raw : Paragraphs) {
            TRtfParagraph p;
            p.Align = raw.Align;
            p.Bullet = raw.Bullet;
            p.TabStops = std::move(raw.Tabs);
            for (TRawRun& r : raw.Runs) {
                if (r.Text.empty()) continue;
                TRtfCharFormat f;
                // A run without \f takes the \deff font; a number missing from the table leaves
                // the font name empty.
                const int font = r.Font >= 0 ? r.Font : DefaultFont;
                if (auto it = Fonts.find(font); it != Fonts.end()) f.Font = it->second;
                f.HalfPoints = r.HalfPoints;
                f.Bold = r.Bold;
                f.Italic = r.Italic;
                f.Underline = r.Underline;
                // Colour 0, a number past the table, or a table entry without components leaves
                // Color unset.
                if (r.Color > 0 && static_cast<size_t>(r.Color) < Colors.size()) f.Color = Colors[r.Color];
                // Runs whose raw numbers differ but resolve to the same format are merged into
                // one.
                if (!p.Runs.empty() && p.Runs.back().Format == f)
                    p.Runs.back().Text += r.Text;
                else
                    p.Runs.push_back({std::move(f), std::move(r.Text)});
            }
            doc.Paragraphs.push_back(std::move(p));
        }
        return doc;
    }
};

// Each '\n' ends a paragraph, so empty lines become empty paragraphs. '\r' falls under the
// control-character rule and is dropped, so CRLF files read like LF files.
TRtfDocument ReadPlainText(std::string_view Source, const TRtfLimits& L) {
    TRtfDocument doc;
    std::string line;
    size_t bytes = 0;
    auto flush = [&] {
        TRtfParagraph p;
        if (!line.empty()) p.Runs.push_back({{}, std::move(line)});
        doc.Paragraphs.push_back(std::move(p));
        line.clear();
    };
    for (size_t i = 0; i < Source.size();) {
        // Limits are checked before each character; reading just stops, keeping what was read.
        if (doc.Paragraphs.size() >= L.MaxParagraphs || bytes >= L.MaxTextBytes) return doc;
        const auto b = static_cast<uint8_t>(Source[i]);
        if (b == '\n') {
            flush();
            ++i;
            continue;
        }
        char32_t c;
        if (b >= 0x80) {
            size_t j = i;
            const long u = DecodeUtf8(Source, j);
            // A byte that starts no valid UTF-8 sequence is read as Windows-1252.
            c = u >= 0 ? static_cast<char32_t>(u) : FromCp1252(b);
            i = u >= 0 ? j : i + 1;
        } else {
            c = b;
            ++i;
        }
        if (c == 0x2029) {
            flush();
            continue;
        }
        if ((c < 0x20 && c != '\t') || c == 0xFFFC) continue;
        const size_t before = line.size();
        AppendUtf8(line, c);
        bytes += line.size() - before;
    }
    // A final line without '\n' still counts; a trailing '\n' adds no empty paragraph.
    if (!line.empty()) flush();
    return doc;
}

// ---- Writing ------------------------------------------------------------------------------------

class TRtfWriter {
  public:
    explicit TRtfWriter(const TRtfDocument& D) : Doc(D) {}

    std::vector<std::string> Run() {
        CollectTables();
        std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
        for (size_t i = 0; i < FontNames.size(); ++i) {
            // An empty name at index 0 is a placeholder that keeps font 0 from being Symbol; it is
            // not declared.
            if (FontNames[i].empty()) continue;
            head += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + (i == SymbolFont ? "2 " : "0 ");
            AppendEscaped(head, FontNames[i], true);
            head += ";}";
        }
        head += "}";
        Lines.push_back(std::move(head));
        // The colour table starts with ';', so index 0 means no colour and ColorIndex counts from
        // 1.
        if (!ColorValues.empty()) {
            std::string colors = "{\\colortbl ;";
            for (uint32_t c : ColorValues)
                colors += "\\red" + std::to_string(c >> 16 & 0xFF) + "\\green" +
                          std::to_string(c >> 8 & 0xFF) + "\\blue" + std::to_string(c & 0xFF) + ";";
            colors += "}";
            Lines.push_back(std::move(colors));
        }
        Lines.push_back("\\viewkind4\\uc1");
        for (const TRtfParagraph& p : Doc.Paragraphs)
            WriteParagraph(p);
        Lines.push_back("}");
        return std::move(Lines);
    }

  private:
    const TRtfDocument& Doc;
    std::vector<std::string> Lines;
    std::vector<std::string> FontNames;
    std::map<std::string, size_t> FontIndex;
    std::vector<uint32_t> ColorValues;
    std::map<uint32_t, size_t> ColorIndex;
    // SIZE_MAX while no paragraph has a bullet.
    size_t SymbolFont = SIZE_MAX;
    // The character state in the output so far (as \plain leaves it, font 0).
    TRtfCharFormat State;
    // Font table index in force in the output; 0 matches \deff0.
    size_t StateFont = 0;
    size_t StateColor = 0;
    std::string Line;
    bool Delimit = false; // the last thing written is a control word that text must not touch

    // Removes ';' and control characters, which would break the table entry, and trims spaces. The
    // same cleaning is used when collecting and when looking up, so FontIndex.at finds every run's
    // name.
    static std::string CleanFontName(const std::string& Name) {
        std::string n;
        for (char c : Name)
            if (c != ';' && static_cast<uint8_t>(c) >= 0x20) n += c;
        const size_t b = n.find_first_not_of(' ');
        if (b == std::string::npos) return {};
        return n.substr(b, n.find_last_not_of(' ') - b + 1);
    }

    // Fonts and colours are numbered in order of first use. Colours are masked to 24 bits and
    // numbered from 1.
    void CollectTables() {
        bool bullets = false;
        for (const TRtfParagraph& p : Doc.Paragraphs) {
            bullets = bullets || p.Bullet;
            for (const TRtfRun& r : p.Runs) {
                const std::string name = CleanFontName(r.Format.Font);
                if (!name.empty() && FontIndex.emplace(name, FontNames.size()).second)
                    FontNames.push_back(name);
                if (r.Format.Color) {
                    const uint32_t c = *r.Format.Color & 0xFFFFFF;
                    if (ColorIndex.emplace(c, ColorValues.size() + 1).second) ColorValues.push_back(c);
                }
            }
        }
        // The bullet character of RichEdit's list text is the Symbol font's.
        if (bullets) {
            if (auto it = FontIndex.find("Symbol"); it != FontIndex.end()) {
                SymbolFont = it->second;
            } else {
                // Text without a font name keeps font 0, the default; it must not become Symbol.
                if (FontNames.empty()) FontNames.emplace_back();
                SymbolFont = FontNames.size();
                FontNames.push_back("Symbol");
            }
        }
        // State starts as \plain leaves it, in font 0.
        State.Font = FontNames.empty() ? std::string() : FontNames.front();
    }

    void Word(const std::string& W) {
        Line += W;
        // The next text that could merge with this word must get a separating space.
        Delimit = true;
    }

    // One output line per paragraph. \pard resets paragraph properties, but character state
    // carries over between paragraphs, so Format writes only what changes.
    void WriteParagraph(const TRtfParagraph& P) {
        Line.clear();
        Word("\\pard");
        if (P.Bullet) {
            const std::string f = std::to_string(SymbolFont);
            // The list text and the \pn group both carry the same byte in the Symbol font;
            // \fi-360\li360 gives a hanging indent of 360 twips.
            Line +=
                "{\\pntext\\f" + f + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f + "\\pnindent0{\\pntxtb\\'B7}}";
            Word("\\fi-360\\li360");
        }
        for (int t : P.TabStops)
            Word("\\tx" + std::to_string(std::max(0, t)));
        switch (P.Align) {
        case TRtfAlign::Center:
            Word("\\qc");
            break;
        case TRtfAlign::Right:
            Word("\\qr");
            break;
        case TRtfAlign::Justify:
            Word("\\qj");
            break;
        case TRtfAlign::Left:
            break;
        }
        for (const TRtfRun& r : P.Runs) {
            if (r.Text.empty()) continue;
            Format(r.Format);
            Text(r.Text);
        }
        Word("\\par");
        Lines.push_back(std::move(Line));
        Line.clear();
    }

    void Format(const TRtfCharFormat& F) {
        const std::string name = CleanFontName(F.Font);
        // at() relies on CollectTables having seen every name; runs without a name use font 0.
        const size_t font = name.empty() ? 0 : FontIndex.at(name);
        if (font != StateFont) Word("\\f" + std::to_string(font)), StateFont = font;
        // Sizes are kept within 1..3276 half points; 0 or less is written as \fs1.
        const int hp = std::clamp(F.HalfPoints, 1, 3276);
        if (hp != State.HalfPoints) Word("\\fs" + std::to_string(hp)), State.HalfPoints = hp;
        if (F.Bold != State.Bold) Word(F.Bold ? "\\b" : "\\b0"), State.Bold = F.Bold;
        if (F.Italic != State.Italic) Word(F.Italic ? "\\i" : "\\i0"), State.Italic = F.Italic;
        if (F.Underline != State.Underline)
            Word(F.Underline ? "\\ul" : "\\ulnone"), State.Underline = F.Underline;
        // 0 selects the table's empty first entry, which means no colour.
        const size_t color = F.Color ? ColorIndex.at(*F.Color & 0xFFFFFF) : 0;
        if (color != StateColor) Word("\\cf" + std::to_string(color)), StateColor = color;
    }

    void Text(const std::string& T) { AppendEscaped(Line, T, false, &Delimit); }

    // When FontName is set, tabs and line breaks are dropped as control characters instead of
    // becoming \tab or \line. Delimit carries across calls so text after a control word in an
    // earlier call is still separated.
    static void AppendEscaped(std::string& Out, std::string_view T, bool FontName, bool* Delimit = nullptr) {
        bool dummy = false;
        bool& delimit = Delimit ? *Delimit : dummy;
        auto word = [&](const char* W) {
            Out += W;
            delimit = true;
        };
        auto literal = [&](const std::string& S) {
            // A space is needed only after a control word and only before text that could extend
            // it. A backslash or brace ends the word itself, e.g. "\b" then "old" gives "\b old".
            if (delimit && !S.empty() && S[0] != '\\' && S[0] != '{') Out += ' ';
            Out += S;
            delimit = false;
        };
        for (size_t i = 0; i < T.size();) {
            size_t j = i;
            long u = DecodeUtf8(T, j);
            char32_t c = u >= 0 ? static_cast<char32_t>(u) : 0xFFFD;
            i = u >= 0 ? j : i + 1;
            if (c == '\t' && !FontName)
                word("\\tab");
            else if ((c == '\n' || c == '\r' || c == 0x2028) && !FontName)
                word("\\line");
            else if (c < 0x20)
                continue;
            else if (c == '\\' || c == '{' || c == '}')
                literal(std::string("\\") + static_cast<char>(c));
            else if (c == 0xA0)
                literal("\\~");
            else if (c < 0x7F)
                literal(std::string(1, static_cast<char>(c)));
            else if (const int b = ToCp1252(c); b >= 0) {
                static const char hex[] = "0123456789abcdef";
                literal(std::string("\\'") + hex[b >> 4] + hex[b & 15]);
            } else if (c < 0x10000) {
                literal("\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(c))) + "?");
            } else {
                const char32_t v = c - 0x10000;
                const auto hi = static_cast<uint16_t>(0xD800 + (v >> 10)),
                           lo = static_cast<uint16_t>(0xDC00 + (v & 0x3FF));
                literal("\\u" + std::to_string(static_cast<int16_t>(hi)) + "?\\u" +
                        std::to_string(static_cast<int16_t>(lo)) + "?");
            }
        }
    }
};

} // namespace

bool LooksLikeRtf(std::string_view Source) {
    size_t i = 0;
    // Blanks, NULs and a UTF-8 byte-order mark may come first.
    if (Source.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    // Every byte up to ' ' counts as a blank here, NUL and control characters included.
    while (i < Source.size() && static_cast<uint8_t>(Source[i]) <= ' ')
        ++i;
    return Source.substr(i, 5) == "{\\rtf";
}

TRtfDocument ReadRtf(std::string_view Source, const TRtfLimits& Limits) {
    // When the check succeeds a '{' is present, so find cannot return npos.
    if (!LooksLikeRtf(Source)) return ReadPlainText(Source, Limits);
    // What comes before the first brace (a byte-order mark, blanks) is no text of the document.
    return TRtfReader(Source.substr(Source.find('{')), Limits).Run();
}

// Lines without terminators; the header tables, the view settings, each paragraph and the closing
// brace are separate lines.
std::vector<std::string> WriteRtfLines(const TRtfDocument& Document) {
    return TRtfWriter(Document).Run();
}

std::string WriteRtf(const TRtfDocument& Document) {
    std::string out;
    // CRLF follows every line, the last one included.
    for (const std::string& line : WriteRtfLines(Document))
        out += line + "\r\n";
    return out;
}
