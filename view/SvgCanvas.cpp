/*
 * Turns drawing calls into an SVG document. Each drawing method appends one element to the body
 * string, using the current pen, brush and font settings. Clip rectangles add a clipPath to a
 * separate defs string and open a group in the body. Document joins the header, defs, body and any
 * still-open group into the final text, and WriteSvgFile writes that text to disk.
 */
#include "SvgCanvas.h"

#include "Files.h"
#include "ImageFiles.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

// Builds "#rrggbb" from the colour's red, green and blue parts; eight bytes fit the hash, six
// digits and the terminator.
std::string Hex(TColor C) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", RedOf(C), GreenOf(C), BlueOf(C));
    return b;
}

// At most six significant digits: 12.5 gives "12.5", 1234567.5 gives "1.23457e+06".
std::string Num(double V) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", V);
    return b;
}

// Replaces the four markup characters with entities, so "a<b" becomes "a&lt;b". Control characters
// other than tab, newline included, are dropped. Bytes of 0x80 and above pass through, so UTF-8
// text stays intact.
std::string Escaped(std::string_view Text) {
    std::string out;
    for (char c : Text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

} // namespace

TSvgCanvas::TSvgCanvas(int Width, int Height, double FontPixels)
    : FWidth(Width), FHeight(Height), FFontPixels(FontPixels) {}

void TSvgCanvas::Stroke(std::string& Out) const {
    Out += " stroke=\"" + Hex(FPenColor) + "\" stroke-width=\"" + std::to_string(FPenWidth) + "\"";
}

void TSvgCanvas::FillRect(int X1, int Y1, int X2, int Y2) {
    // Right and bottom edges are exclusive: 10..20 gives width 10. An empty or inverted box draws
    // nothing.
    if (X2 <= X1 || Y2 <= Y1) return;
    FBody += "<rect x=\"" + std::to_string(X1) + "\" y=\"" + std::to_string(Y1) + "\" width=\"" +
             std::to_string(X2 - X1) + "\" height=\"" + std::to_string(Y2 - Y1) + "\" fill=\"" +
             Hex(FBrushColor) + "\"/>\n";
}

void TSvgCanvas::FrameRect(int X1, int Y1, int X2, int Y2) {
    if (FPenStyle == TPenStyle::Clear || X2 <= X1 || Y2 <= Y1) return;
    // The half-pixel inset puts a one-pixel stroke on pixel centres: box 10..20 gives x 10.5 and
    // width 9, covering pixels 10 through 19.
    FBody += "<rect x=\"" + Num(X1 + 0.5) + "\" y=\"" + Num(Y1 + 0.5) + "\" width=\"" + Num(X2 - X1 - 1) +
             "\" height=\"" + Num(Y2 - Y1 - 1) + "\" fill=\"none\"";
    Stroke(FBody);
    FBody += "/>\n";
}

void TSvgCanvas::MoveTo(int X, int Y) {
    FX = X;
    FY = Y;
}

void TSvgCanvas::LineTo(int X, int Y) {
    if (FPenStyle != TPenStyle::Clear) {
        // Ends sit on pixel centres; the square linecap extends the line half a stroke past each
        // end, so both end pixels are covered.
        FBody += "<line x1=\"" + Num(FX + 0.5) + "\" y1=\"" + Num(FY + 0.5) + "\" x2=\"" + Num(X + 0.5) +
                 "\" y2=\"" + Num(Y + 0.5) + "\" stroke-linecap=\"square\"";
        Stroke(FBody);
        FBody += "/>\n";
    }
    FX = X;
    FY = Y;
}

void TSvgCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    const bool fill = FBrushStyle == TBrushStyle::Solid, pen = FPenStyle != TPenStyle::Clear;
    if ((!fill && !pen) || X2 <= X1 || Y2 <= Y1) return;
    // A filled disc covers the box; an outline runs through the outer pixels' centres.
    const double inset = pen ? 0.5 : 0;
    // With a pen, box 0..10 gives rx 4.5; without one, rx 5. The max keeps a one-pixel box from a
    // negative radius.
    FBody += "<ellipse cx=\"" + Num((X1 + X2) / 2.0) + "\" cy=\"" + Num((Y1 + Y2) / 2.0) + "\" rx=\"" +
             Num(std::max((X2 - X1) / 2.0 - inset, 0.0)) + "\" ry=\"" +
             Num(std::max((Y2 - Y1) / 2.0 - inset, 0.0)) + "\" fill=\"" +
             (fill ? Hex(FBrushColor) : std::string("none")) + "\"";
    if (pen) Stroke(FBody);
    FBody += "/>\n";
}

void TSvgCanvas::SetPixel(int X, int Y, TColor Color) {
    const TPixel p{X, Y};
    SetPixels(&p, 1, Color);
}

void TSvgCanvas::SetPixels(const TPixel* Pixels, std::size_t Count, TColor Color) {
    if (Count == 0) return;
    // One path of unit squares: thousands of dots stay one element.
    FBody += "<path fill=\"" + Hex(Color) + "\" d=\"";
    char square[48];
    for (std::size_t i = 0; i < Count; ++i) {
        // Each pixel becomes the unit square "M10 20h1v1h-1z"; 48 bytes hold two full-range ints.
        const int n =
            std::snprintf(square, sizeof square, "M%d %dh1v1h-1z", int(Pixels[i].X), int(Pixels[i].Y));
        FBody.append(square, std::size_t(n));
    }
    FBody += "\"/>\n";
}

void TSvgCanvas::TextOut(int X, int Y, std::string_view Text) {
    // The top of the text at Y: the baseline lies the font's ascent lower.
    FBody += "<text x=\"" + std::to_string(X) + "\" y=\"" + Num(Y + 0.905 * FFontPixels) +
             "\" font-family=\"Arial, Helvetica, sans-serif\" font-size=\"" + Num(FFontPixels) +
             "\" fill=\"" + Hex(FFontColor) + "\" xml:space=\"preserve\">" + Escaped(Text) + "</text>\n";
}

int TSvgCanvas::TextHeight(std::string_view) {
    // Ignores the text. A 16-pixel font gives ceil(18.4) = 19.
    return int(std::ceil(FFontPixels * 1.15));
}

void TSvgCanvas::SetClipRect(int X1, int Y1, int X2, int Y2) {
    // The pre-increment numbers ids from clip1, so every clip in the document has its own id.
    const std::string id = "clip" + std::to_string(++FClipCount);
    FDefs += "<clipPath id=\"" + id + "\"><rect x=\"" + std::to_string(X1) + "\" y=\"" + std::to_string(Y1) +
             "\" width=\"" + std::to_string(std::max(X2 - X1, 0)) + "\" height=\"" +
             std::to_string(std::max(Y2 - Y1, 0)) + "\"/></clipPath>\n";
    // Closing the previous group keeps groups unnested, so a clip holds only until the next
    // SetClipRect.
    if (FGroupOpen) FBody += "</g>\n";
    FBody += "<g clip-path=\"url(#" + id + ")\">\n";
    FGroupOpen = true;
}

std::string TSvgCanvas::Document() const {
    const std::string w = std::to_string(FWidth), h = std::to_string(FHeight);
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                      "\" shape-rendering=\"crispEdges\">\n";
    // The defs section appears only after at least one clip has been set.
    if (!FDefs.empty()) doc += "<defs>\n" + FDefs + "</defs>\n";
    doc += FBody;
    if (FGroupOpen) doc += "</g>\n";
    doc += "</svg>\n";
    return doc;
}

void WriteSvgFile(const std::string& FileName, const TSvgCanvas& Canvas) {
    const std::string doc = Canvas.Document();
    // As the image writers do: a target that may not be written is refused before the rename.
    if (access(FileName.c_str(), F_OK) == 0 && access(FileName.c_str(), W_OK) != 0)
        throw EImageFileError("Error Opening File " + FileName + "!");
    TFileReplacement file(FileName);
    if (!file.File()) throw EImageFileError("Error Opening File " + FileName + "!");
    // A short write or a failed Commit raises the writing error instead of the opening one.
    if (std::fwrite(doc.data(), 1, doc.size(), file.File()) != doc.size() || !file.Commit())
        throw EImageFileError("Error Writing SVG File " + FileName + "!");
}
