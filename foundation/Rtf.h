#pragma once
// Rich text as RTF, without any toolkit: the description of a scene is stored as RTF lines, and
// scene files written by the earlier Windows program hold RichEdit's RTF, so this reads that
// dialect and writes a plain subset of it.
//
// The document model covers what the description editor offers: paragraphs with alignment,
// bullets and tab stops, and runs with font family, size, bold, italic, underline and colour.
// Text is UTF-8; a tab is '\t', a line break inside a paragraph U+2028.
//
// Reading never fails: anything that is not RTF is taken as plain text, unknown control words and
// destinations are skipped with the text around them kept, and truncated, unbalanced or deeply
// nested input loads as far as it goes. Memory stays bounded by the caps of TRtfLimits whatever
// the input claims (a \binN with a huge N, 100 000 open braces).
//
// Writing is deterministic and our own output reads back to the same document, so writing,
// reading and writing again gives the same lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TRtfAlign { Left, Center, Right, Justify };

struct TRtfCharFormat {
    std::string Font;    // family name; empty: the reader's default
    int HalfPoints = 24; // size in half points (\fs)
    bool Bold = false, Italic = false, Underline = false;
    std::optional<uint32_t> Color; // 0xRRGGBB; none: the text colour of the window

    friend bool operator==(const TRtfCharFormat&, const TRtfCharFormat&) = default;
};

struct TRtfRun {
    TRtfCharFormat Format;
    std::string Text;
    friend bool operator==(const TRtfRun&, const TRtfRun&) = default;
};

struct TRtfParagraph {
    TRtfAlign Align = TRtfAlign::Left;
    bool Bullet = false;
    std::vector<int> TabStops; // twips from the left margin
    std::vector<TRtfRun> Runs; // adjacent runs differ in format; no run is empty
    friend bool operator==(const TRtfParagraph&, const TRtfParagraph&) = default;
};

struct TRtfDocument {
    std::vector<TRtfParagraph> Paragraphs;
    friend bool operator==(const TRtfDocument&, const TRtfDocument&) = default;
};

struct TRtfLimits {
    int MaxDepth = 200;            // deeper groups share the state of the deepest one
    size_t MaxParagraphs = 100000; // reading stops at any of these
    size_t MaxRuns = 400000;
    size_t MaxTextBytes = 16u << 20;
    size_t MaxTableEntries = 4096; // fonts, colours
    size_t MaxTabStops = 64;       // per paragraph
};

// True when Source starts (after blanks) with "{\rtf".
bool LooksLikeRtf(std::string_view Source);

// \'xx bytes are read in the code page of the current font's \fcharset, else of the document's
// \ansicpg (Windows-1252 without one), double-byte pages included. Raw bytes above 127 are taken
// as UTF-8 where they form a valid sequence, else likewise as bytes of that code page (lines from
// the scene stream arrive as UTF-8, companion files in the Windows code page).
TRtfDocument ReadRtf(std::string_view Source, const TRtfLimits& Limits = {});

// The document as RTF lines (7-bit ASCII, no line ends); joined by line ends they form the file.
// Characters Windows-1252 cannot hold are written as \uN? so that every RTF reader reads them.
std::vector<std::string> WriteRtfLines(const TRtfDocument& Document);
std::string WriteRtf(const TRtfDocument& Document); // lines joined by CR LF, with a final CR LF
