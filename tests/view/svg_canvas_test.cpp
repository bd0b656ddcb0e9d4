// The SVG canvas: what a pixel canvas would cover, in elements a browser reads.
#include "SvgCanvas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts every occurrence, overlaps included, since each search restarts one character past the
// last match.
int Count(const std::string& Text, const std::string& Part) {
    int n = 0;
    for (auto p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + 1))
        ++n;
    return n;
}

} // namespace

TEST(SvgCanvas, ElementsClipGroupsAndText) {
    TSvgCanvas c(100, 80);
    c.SetClipRect(0, 0, 100, 80);
    c.SetBrushColor(RGBColor(0x12, 0x34, 0x56));
    // FillRect takes two corners, not a size: (10, 20) to (30, 25) becomes width 20 and height 5.
    c.FillRect(10, 20, 30, 25);
    c.SetPenColor(RGBColor(255, 0, 0));
    c.MoveTo(1, 2);
    c.LineTo(5, 2);
    c.SetPenStyle(TPenStyle::Clear);
    c.Ellipse(4, 4, 9, 9); // a disc of 5 pixels about (6, 6)
    const TPixel dots[] = {{3, 4}, {7, 8}};
    c.SetPixels(dots, 2, RGBColor(0, 255, 0));
    c.SetClipRect(10, 10, 20, 20); // a new box replaces the old one
    c.SetFontColor(0xFFFFFF);
    c.TextOut(2, 3, "Tom & Jerry <1>\x01");
    EXPECT_GT(c.TextHeight("x"), 10);
    const std::string doc = c.Document();

    // The size given to the constructor sets both the SVG's width and height and its viewBox.
    EXPECT_NE(doc.find(R"(width="100" height="80" viewBox="0 0 100 80")"), std::string::npos);
    EXPECT_NE(doc.find(R"(<rect x="10" y="20" width="20" height="5" fill="#123456"/>)"), std::string::npos)
        << "colours are $00BBGGRR";
    EXPECT_NE(doc.find(R"(x1="1.5" y1="2.5" x2="5.5" y2="2.5")"), std::string::npos)
        << "lines through pixel centres";
    EXPECT_NE(doc.find(R"(<ellipse cx="6.5" cy="6.5" rx="2.5" ry="2.5")"), std::string::npos);
    EXPECT_NE(doc.find(R"(d="M3 4h1v1h-1zM7 8h1v1h-1z")"), std::string::npos) << "one path for many dots";
    EXPECT_NE(doc.find(">Tom &amp; Jerry &lt;1&gt;</text>"), std::string::npos)
        << "text escaped, control gone";
    // Two clip boxes were set, so there are two clipPath definitions and two groups.
    EXPECT_EQ(Count(doc, "<clipPath "), 2);
    EXPECT_EQ(Count(doc, "<g "), 2);
    EXPECT_EQ(Count(doc, "</g>"), 2) << "each clip group closed";
    // Text drawn after the second SetClipRect must land inside that box's group.
    EXPECT_LT(doc.find("clip2"), doc.find("<text")) << "the text lies in the second box's group";
    EXPECT_EQ(doc.substr(doc.size() - 7), "</svg>\n");
}
