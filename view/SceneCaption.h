#pragma once
// The two text lines that name the instant and the view on a printed page or an exported image:
//   01.01.2000 - 12:00:00UT (JD 2451545.000)
//   X-Y-plane, centered to Sun
#include "DatesAndTimes.h"
#include "SolarSystem.h"

#include <array>
#include <string>

class TCanvas;

// "Sun" for 9, the planet's name for 0..8, empty otherwise.
std::string CenterObjectName(int32_t CenterObject);
std::string SceneCaptionDateLine(const TCalendarDate& Date);
std::string SceneCaptionViewLine(TPlane Plane, int32_t CenterObject);
// Both lines for the component's date, plane and centre.
std::array<std::string, 2> SceneCaptionLines(const TSolarSystem& System);
// Writes the lines from (X, Y) downwards, each moved down by its text height, in Color with a
// transparent background and the canvas's current font.
void DrawSceneCaption(TCanvas& Canvas, const TSolarSystem& System, int X, int Y, TColor Color);

// The background a colour scheme draws: white for 0 and 3, black for 1, the component's own for 2.
TColor SceneBackground(const TSolarSystem& System, uint8_t ColorScheme);
// The square graphic of an export on any canvas: the scene over Size x Size from (0, 0), then the
// caption from 0.04 and 0.03 of the size in the complement of the background. The canvas's font
// is the caller's. The component's last canvas is forgotten afterwards.
void DrawSceneGraphic(TCanvas& Canvas, TSolarSystem& System, int Size, uint8_t MarkSizeMode,
                      uint8_t ColorScheme);
