/*
 * Renders the scene as a square graphic on one of three targets: a raster QImage, a PDF page built
 * in memory, or an SVG canvas. Each target receives a canvas that is passed to DrawSceneGraphic
 * with the same size, mark mode and colour scheme. SaveSceneGraphic picks the target from the file
 * name's lower-cased extension and writes the result. For PDF, the bytes are made first and then
 * written through a file replacement that must be committed.
 */
#include "SceneGraphic.h"

#include "Files.h"
#include "ImageFiles.h"
#include "QtCanvas.h"
#include "SceneCaption.h"
#include "SvgCanvas.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unistd.h>

namespace {

// The caption font is set on the painter before the canvas is built, because the canvas measures
// and draws text with the painter's font.
QFont CaptionFont() {
    QFont font("Arial");
    font.setPointSize(8);
    return font;
}

// Searching for either '.' or '/' keeps a dot in a directory name from counting: 'out.d/scene'
// gives an empty extension, and 'scene.PNG' gives '.png'.
std::string LowerExtension(const std::string& FileName) {
    const auto dot = FileName.find_last_of("./");
    std::string ext = dot == std::string::npos || FileName[dot] != '.' ? std::string() : FileName.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

QImage MakeSceneGraphic(TSolarSystem& System, int Size, uint8_t MarkSizeMode, uint8_t ColorScheme) {
    QImage image = NewSceneImage(Size, Size);
    {
        // The painter lives in an inner block so that painting ends before the image is returned.
        QPainter painter(&image);
        painter.setFont(CaptionFont());
        TQtCanvas canvas(painter);
        DrawSceneGraphic(canvas, System, Size, MarkSizeMode, ColorScheme);
    }
    return image;
}

QByteArray MakeSceneGraphicPdf(TSolarSystem& System, int Size, uint8_t MarkSizeMode, uint8_t ColorScheme) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // One page of Size x Size pixels at 96 dpi, the image's resolution, so text and marks
        // keep their proportions.
        QPdfWriter pdf(&buffer);
        pdf.setCreator("Solvista");
        pdf.setTitle("Solvista document");
        // At 96 dpi, a page of Size * 72 / 96 points holds Size pixels; for example, 700 pixels
        // make a 525-point square.
        pdf.setResolution(96);
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(Size * 72.0 / 96.0, Size * 72.0 / 96.0),
                                                QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // At the end of the block the painter is destroyed before the writer, which finishes the
        // page and the document into the buffer before the bytes are returned.
        QPainter painter(&pdf);
        painter.setFont(CaptionFont());
        TQtCanvas canvas(painter);
        DrawSceneGraphic(canvas, System, Size, MarkSizeMode, ColorScheme);
    }
    return bytes;
}

void SaveSceneGraphic(TSolarSystem& System, int Size, const std::string& FileName, uint8_t MarkSizeMode,
                      uint8_t ColorScheme) {
    const std::string ext = LowerExtension(FileName);
    if (ext == ".svg") {
        TSvgCanvas canvas(Size, Size);
        DrawSceneGraphic(canvas, System, Size, MarkSizeMode, ColorScheme);
        WriteSvgFile(FileName, canvas);
    } else if (ext == ".pdf") {
        // The PDF is made before the file is touched, and an existing file without write
        // permission is refused before any replacement starts.
        const QByteArray bytes = MakeSceneGraphicPdf(System, Size, MarkSizeMode, ColorScheme);
        if (access(FileName.c_str(), F_OK) == 0 && access(FileName.c_str(), W_OK) != 0)
            throw EImageFileError("Error Opening File " + FileName + "!");
        TFileReplacement file(FileName);
        if (!file.File()) throw EImageFileError("Error Opening File " + FileName + "!");
        // A short write and a failed commit both throw the write error.
        if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file.File()) !=
                std::size_t(bytes.size()) ||
            !file.Commit())
            throw EImageFileError("Error Writing PDF File " + FileName + "!");
    } else {
        WriteImageFile(FileName, ToRgbImage(MakeSceneGraphic(System, Size, MarkSizeMode, ColorScheme)));
    }
}
