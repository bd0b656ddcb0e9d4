#pragma once
// The scene as a square graphic, the way the export window makes it: drawn with screen marks in
// the screen colours, with the two caption lines in the complement of the background colour.
#include "SolarSystem.h"

#include <QImage>
#include <string>

// Other mark sizes and colour schemes give the picture as it would print; the caption is always
// in the complement of the drawn background. The component's last canvas is forgotten afterwards
// (the image's canvas is gone); the screen draws itself again as usual.
QImage MakeSceneGraphic(TSolarSystem& System, int Size, uint8_t MarkSizeMode = 0, uint8_t ColorScheme = 2);
// MakeSceneGraphic, written as BMP when the name ends in ".bmp" (any case), else as PNG. Throws
// EImageFileError.
void SaveSceneGraphic(TSolarSystem& System, int Size, const std::string& FileName, uint8_t MarkSizeMode = 0,
                      uint8_t ColorScheme = 2);
