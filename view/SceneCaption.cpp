/*
 * Builds the two caption lines of a scene, the instant with its Julian day and the view plane with
 * its centre, and draws them on a canvas. SceneCaptionLines feeds DrawSceneCaption, and
 * DrawSceneGraphic calls that after the component has drawn the scene, near the top-left corner,
 * in the complement of the colour scheme's background.
 */
#include "SceneCaption.h"

#include "Canvas.h"
#include "Obliquity.h"

#include <cmath>
#include <cstdio>

std::string CenterObjectName(int32_t CenterObject) {
    if (CenterObject == SunBodyNumber) return "Sun";
    // Only 0..PlanetCount-1 index BodyNames; any other number, such as -1, gives an empty name, so
    // the view line ends in "centered to ".
    if (CenterObject >= 0 && CenterObject < PlanetCount) return std::string(BodyNames[CenterObject]);
    return {};
}

std::string SceneCaptionDateLine(const TCalendarDate& Date) {
    char jd[64];
    // The Julian day is printed with three decimals, so noon of 1 January 2000 gives
    // "2451545.000".
    std::snprintf(jd, sizeof jd, "%.3Lf", CalendarToJulianDay(Date));
    return FormatDateNumeric(Date) + " - " + FormatTime(Date, tfHourMinuteSecond) + "UT (JD " + jd + ")";
}

std::string SceneCaptionViewLine(TPlane Plane, int32_t CenterObject) {
    const char* plane = "3D-plot";
    switch (Plane) {
    case TPlane::XY:
        plane = "X-Y-plane";
        break;
    case TPlane::XZ:
        plane = "X-Z-plane";
        break;
    case TPlane::ZY:
        plane = "Z-Y-plane";
        break;
    case TPlane::D3:
        break;
    }
    return std::string(plane) + ", centered to " + CenterObjectName(CenterObject);
}

std::array<std::string, 2> SceneCaptionLines(const TSolarSystem& System) {
    return {SceneCaptionDateLine(System.Date()), SceneCaptionViewLine(System.Plane, System.CenterObject())};
}

void DrawSceneCaption(TCanvas& Canvas, const TSolarSystem& System, int X, int Y, TColor Color) {
    Canvas.SetFontColor(Color);
    for (const std::string& line : SceneCaptionLines(System)) {
        Canvas.TextOut(X, Y, line);
        // Each line moves Y down by its own measured height, so the two lines never overlap
        // whatever the font.
        Y += Canvas.TextHeight(line);
    }
}

TColor SceneBackground(const TSolarSystem& System, uint8_t ColorScheme) {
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

void DrawSceneGraphic(TCanvas& Canvas, TSolarSystem& System, int Size, uint8_t MarkSizeMode,
                      uint8_t ColorScheme) {
    System.Draw(&Canvas, 0, 0, Size, Size, MarkSizeMode, ColorScheme);
    // The offsets scale with the picture, so a Size of 1000 starts the caption at (40, 30).
    const int x = int(std::lrint(Size * 0.04)), y = int(std::lrint(Size * 0.03));
    DrawSceneCaption(Canvas, System, x, y, ComplementColor(SceneBackground(System, ColorScheme)));
    System.ForgetCanvas(&Canvas);
}
