// The Qt canvas keeps the drawing's pixel conventions, and a drawn scene has the right pixels.
#include "QtCanvas.h"
#include "SceneGraphic.h"
#include "SolarSystem.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TColor At(const QImage& Image, int X, int Y) {
    const QRgb p = Image.pixel(X, Y);
    return RGBColor(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

// The set pixels of a row (or column) as a string of '#' and '.'.
std::string Row(const QImage& Image, int Y, TColor Ink) {
    std::string s;
    for (int x = 0; x < Image.width(); ++x)
        s += At(Image, x, Y) == Ink ? '#' : '.';
    return s;
}
std::string Column(const QImage& Image, int X, TColor Ink) {
    std::string s;
    for (int y = 0; y < Image.height(); ++y)
        s += At(Image, X, y) == Ink ? '#' : '.';
    return s;
}

// Draws on a fresh 16 x 16 white image, once through the direct pixel path (RGB32) and once
// through plain painter calls (RGB888), which must agree.
void OnBothImages(const std::function<void(TCanvas&)>& Paint,
                  const std::function<void(const QImage&)>& Check) {
    for (auto format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        SCOPED_TRACE(format == QImage::Format_RGB32 ? "direct pixels" : "painter calls");
        QImage image(16, 16, format);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            TQtCanvas canvas(painter);
            Paint(canvas);
        }
        Check(image);
    }
}

TEST(QtCanvas, DotsAreSymmetricAboutTheirPixel) {
    OnBothImages(
        [](TCanvas& c) {
            c.SetPenStyle(TPenStyle::Clear);
            c.SetBrushStyle(TBrushStyle::Solid);
            c.SetBrushColor(0x0000FF);
            c.Ellipse(7 - 2, 7 - 2, 7 + 2 + 1, 7 + 2 + 1); // a dot of radius 2 at (7, 7)
        },
        [](const QImage& img) {
            EXPECT_EQ(Row(img, 7, 0x0000FF), ".....#####......");
            EXPECT_EQ(Column(img, 7, 0x0000FF), ".....#####......");
            EXPECT_EQ(Row(img, 4, 0x0000FF), "................");
        });
}

TEST(QtCanvas, OutlinesStayInsideTheirBox) {
    OnBothImages(
        [](TCanvas& c) {
            c.SetPenStyle(TPenStyle::Solid);
            c.SetPenWidth(1);
            c.SetPenColor(0x000000);
            c.SetBrushStyle(TBrushStyle::Clear);
            c.Ellipse(2, 2, 13, 13); // pixels 2..12
            c.SetPenColor(0x00FF00);
            c.FrameRect(0, 0, 16, 16);
        },
        [](const QImage& img) {
            EXPECT_EQ(Row(img, 7, 0x000000), "..#.........#...");
            EXPECT_EQ(Row(img, 0, 0x00FF00), "################");
            EXPECT_EQ(Column(img, 15, 0x00FF00), "################");
            EXPECT_EQ(Row(img, 1, 0x00FF00), "#..............#");
        });
}

TEST(QtCanvas, PixelsAndLinesRespectTheClip) {
    OnBothImages(
        [](TCanvas& c) {
            c.SetClipRect(5, 5, 10, 10);
            const TPixel pixels[] = {{4, 5}, {5, 5}, {9, 9}, {10, 10}, {-3, 40}};
            c.SetPixels(pixels, 5, 0xFF0000);
            c.SetPixel(9, 5, 0xFF0000);
            c.SetPenStyle(TPenStyle::Solid);
            c.SetPenColor(0x00FF00);
            c.MoveTo(0, 7);
            c.LineTo(15, 7);
        },
        [](const QImage& img) {
            EXPECT_EQ(Row(img, 5, 0xFF0000), ".....#...#......");
            EXPECT_EQ(Row(img, 9, 0xFF0000), ".........#......");
            EXPECT_EQ(Row(img, 10, 0xFF0000), "................");
            EXPECT_EQ(Row(img, 7, 0x00FF00), ".....#####......");
        });
}

TEST(QtCanvas, RenderedSceneHasTheRulesPixels) {
    TSolarSystem sys;
    sys.SetUpdateThreads(1);
    sys.SetDate(TCalendarDate{1, 1, 2000, 12, 0, 0, 0});
    sys.Plane = TPlane::XY; // Dim 2, rectangular grid: vertical lines at 0, 62, 125, ...
    sys.GridColor = 0x0000FF;
    sys.ShowNames = false;

    QImage colours = MakeSceneGraphic(sys, 500);
    EXPECT_EQ(sys.LastCanvas(), nullptr);
    EXPECT_EQ(At(colours, 125, 480), 0x0000FFu) << "grid";
    EXPECT_EQ(At(colours, 100, 480), 0x000000u) << "background";
    // The Sun's disc of radius 3 about (250, 250): the box 247..253 without its right edge.
    EXPECT_EQ(Row(colours, 250, 0x00FFFF).substr(245, 10), "..######..");
    EXPECT_EQ(Row(colours, 249, 0x00FFFF).substr(245, 10), "..######..");
    // The caption in the complement of the black background.
    int white = 0;
    for (int y = 15; y < 45; ++y)
        for (int x = 20; x < 200; ++x)
            white += qGray(colours.pixel(x, y)) > 160; // anti-aliased glyphs

    EXPECT_GT(white, 50);

    QImage print = MakeSceneGraphic(sys, 500, 1, 0);
    EXPECT_EQ(At(print, 125, 480), 0x000000u) << "grid black in scheme 0";
    EXPECT_EQ(At(print, 100, 480), 0xFFFFFFu);
    EXPECT_EQ(At(print, 0, 0), 0x000000u) << "frame";
    EXPECT_EQ(At(print, 1, 1), 0x000000u);
    EXPECT_EQ(At(print, 499, 300), 0x000000u);
    EXPECT_EQ(At(print, 2, 300), 0xFFFFFFu);
    // Print marks: the Sun's disc has at least radius 6 (the box 244..256 without its right
    // edge), drawn black; row 247 is free of grid lines.
    EXPECT_EQ(Row(print, 247, 0x000000).substr(242, 16), "...##########...");
}

} // namespace
