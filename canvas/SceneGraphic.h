#pragma once
// The scene as a square graphic, the way the export window makes it: drawn with screen marks in
// the screen colours, with the two caption lines in the complement of the background colour.
#include "SolarSystem.h"

#include <QByteArray>
#include <QImage>
#include <string>

// Other mark sizes and colour schemes give the picture as it would print; the caption is always
// in the complement of the drawn background. The component's last canvas is forgotten afterwards
// (the image's canvas is gone); the screen draws itself again as usual.
QImage MakeSceneGraphic(TSolarSystem& System, int Size, uint8_t MarkSizeMode = 0, uint8_t ColorScheme = 2);
// The same drawing as one PDF page of Size x Size pixels at 96 dpi, in vectors.
QByteArray MakeSceneGraphicPdf(TSolarSystem& System, int Size, uint8_t MarkSizeMode = 0,
                               uint8_t ColorScheme = 2);
// The graphic by the name's extension (any case): ".svg" an SVG document, ".pdf" a PDF page, both
// in vectors; ".bmp" a BMP image; anything else a PNG image. The file is replaced whole, so a
// failure leaves the previous one. Throws EImageFileError.
void SaveSceneGraphic(TSolarSystem& System, int Size, const std::string& FileName, uint8_t MarkSizeMode = 0,
                      uint8_t ColorScheme = 2);
