/*
 * Renders the scene into a square image through a canvas that wraps a QPainter, adds the caption,
 * and can write the result to a file. The painter is scoped so that it finishes before the image
 * is returned.
 */
#include "SceneGraphic.h"

#include "ImageFiles.h"
#include "QtCanvas.h"
#include "SceneCaption.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace {

// This is the background each scheme draws on, so the caption colour is its complement: scheme 1
// is black, 0 and 3 are white, and any other uses the component's own colour.
TColor BackgroundOf(const TSolarSystem& System, uint8_t ColorScheme) {
    switch (ColorScheme) {
    case 1:
        return 0x000000;
    case 0:
    case 3:
        return 0xFFFFFF;
    default:
        return System.BgColor;
    }
}

} // namespace

QImage MakeSceneGraphic(TSolarSystem& System, int Size, uint8_t MarkSizeMode, uint8_t ColorScheme) {
    QImage image = NewSceneImage(Size, Size);
    {
        QPainter painter(&image);
        QFont font("Arial");
        font.setPointSize(8);
        painter.setFont(font);
        TQtCanvas canvas(painter);
        System.Draw(&canvas, 0, 0, Size, Size, MarkSizeMode, ColorScheme);
        // The caption offset scales with the size: 500 pixels gives 20 and 15.
        const int x = int(std::lrint(Size * 0.04)), y = int(std::lrint(Size * 0.03));
        DrawSceneCaption(canvas, System, x, y, ComplementColor(BackgroundOf(System, ColorScheme)));
        System.ForgetCanvas(&canvas);
    }
    return image;
}

void SaveSceneGraphic(TSolarSystem& System, int Size, const std::string& FileName, uint8_t MarkSizeMode,
                      uint8_t ColorScheme) {
    WriteImageFile(FileName, ToRgbImage(MakeSceneGraphic(System, Size, MarkSizeMode, ColorScheme)));
}
