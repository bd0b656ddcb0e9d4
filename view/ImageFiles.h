#pragma once
// Image files of the drawn scene: PNG (libpng, 8-bit RGB) and Windows BMP (24-bit), written from
// a plain RGB buffer. A file is written to a temporary name in the target directory and renamed
// over the target only when complete, so a failed write never destroys an existing file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Rows from top to bottom, each pixel the bytes red, green, blue, no row padding.
struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    TRgbImage() = default;
    TRgbImage(int W, int H) : Width(W), Height(H), Pixels(std::size_t(W) * std::size_t(H) * 3, 0) {}
    const uint8_t* Row(int Y) const { return Pixels.data() + std::size_t(Y) * std::size_t(Width) * 3; }
    uint8_t* Row(int Y) { return Pixels.data() + std::size_t(Y) * std::size_t(Width) * 3; }
};

class EImageFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TImageFormat { Png, Bmp };

// The text of the PNG "Software" chunk.
std::string PngSoftwareText();

// Errors: "Error Opening File <name>!" when the file cannot be created or is write-protected,
// "Error Writing PNG File!" with a line "<name>: " when libpng fails or the data cannot be stored;
// "Error Writing BMP File <name>!" likewise. Each ends with the system's reason ("No space left on
// device.") on a line of its own.
void WritePngFile(const std::string& FileName, const TRgbImage& Image);
void WriteBmpFile(const std::string& FileName, const TRgbImage& Image);

// By the extension without regard to case: ".bmp" is BMP, anything else PNG.
TImageFormat ImageFormatOfName(const std::string& FileName);
void WriteImageFile(const std::string& FileName, const TRgbImage& Image);

// Readers, for checking written files: any PNG (converted to 8-bit RGB) and uncompressed 24-bit
// BMP. They throw EImageFileError for a file they cannot read.
TRgbImage ReadPngFile(const std::string& FileName);
TRgbImage ReadBmpFile(const std::string& FileName);
