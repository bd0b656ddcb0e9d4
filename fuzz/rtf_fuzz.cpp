// Fuzz entry point: any bytes as the rich text of a description.
//
// Besides surviving the input, the document read must be well formed (valid UTF-8, no empty runs,
// no two adjacent runs of one format, no control characters but tabs), our output of it must be
// printable 7-bit ASCII lines, and that output must be a fixed point: read and written again it
// gives the same lines and the same document.
#include "FuzzCheck.h"
#include "Rtf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool ValidUtf8(std::string_view S) {
    for (size_t i = 0; i < S.size();) {
        const auto b = static_cast<uint8_t>(S[i]);
        const int n = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
        if (n < 0 || i + n >= S.size()) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<uint8_t>(S[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

void CheckDocument(const TRtfDocument& D) {
    for (const TRtfParagraph& p : D.Paragraphs) {
        for (size_t i = 0; i < p.Runs.size(); ++i) {
            const TRtfRun& r = p.Runs[i];
            Check(!r.Text.empty(), "an empty run");
            Check(i == 0 || !(p.Runs[i - 1].Format == r.Format), "adjacent runs of one format");
            Check(ValidUtf8(r.Text) && ValidUtf8(r.Format.Font), "text that is not UTF-8");
            for (char c : r.Text)
                Check(static_cast<uint8_t>(c) >= 0x20 || c == '\t', "a control character in the text");
            Check(r.Format.HalfPoints > 0, "a size of zero");
        }
    }
}

std::string Join(const std::vector<std::string>& Lines) {
    std::string s;
    for (const std::string& l : Lines)
        s += l + "\r\n";
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string_view input(reinterpret_cast<const char*>(Data), Size);
    const TRtfDocument doc = ReadRtf(input);
    CheckDocument(doc);

    const std::vector<std::string> lines = WriteRtfLines(doc);
    Check(!lines.empty(), "no lines");
    for (const std::string& l : lines)
        for (char c : l)
            Check(static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F,
                  "a line that is not printable ASCII");
    const TRtfDocument back = ReadRtf(Join(lines));
    CheckDocument(back);
    Check(back.Paragraphs.size() == doc.Paragraphs.size(), "paragraphs lost in our own output");
    const std::vector<std::string> again = WriteRtfLines(back);
    Check(again == lines, "our own output changes when read and written again");
    Check(ReadRtf(Join(again)) == back, "our own output reads back differently");
    return 0;
}
