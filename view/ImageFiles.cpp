/*
 * Turns an RGB buffer into PNG bytes through libpng, or into a 24-bit BMP built by hand, and reads
 * both formats back into the same top-down RGB layout. Each writer first checks the buffer with
 * CheckImage and then opens a TFileReplacement. It streams the bytes to that object's FILE and
 * calls Commit only after every write step has succeeded. Any failure becomes an EImageFileError
 * that carries the errno text. WriteImageFile picks the writer from the extension. The readers
 * stand alone: PNG goes through libpng's simplified API, and BMP loads the whole file and decodes
 * its header with the little-endian helpers.
 */
#include "ImageFiles.h"

#include "Files.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The new version of an image file, or null when it cannot be opened (errno tells why; a
// write-protected file is refused).
std::unique_ptr<TFileReplacement> OpenImageFile(const std::string& FileName) {
    // errno is cleared so that a reason reported after a failed open comes from this attempt, not
    // from an earlier error.
    errno = 0;
    auto file = std::make_unique<TFileReplacement>(FileName);
    // A null File() means the open failed, and the replacement object is destroyed on return.
    if (!file->File()) return nullptr;
    return file;
}

// The error texts end with the system's reason on a line of its own.
std::string Reason() {
    return "\n" + SystemErrorText(errno) + ".";
}

// An error callback must not return to libpng, so control jumps back to the setjmp in
// WritePngStream. The message is dropped because callers build their own text from errno.
void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
// Warnings are ignored, so they neither print nor stop the write.
void PngWarning(png_structp, png_const_charp) {}

// False on any libpng failure. Everything with a destructor is made before setjmp, so the jump
// back skips no cleanup.
bool WritePngStream(FILE* File, const TRgbImage& Image, const std::string& Software) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng takes one pointer per row. Row(y) gives the start of row y in the packed buffer; for
    // width 10, row 2 starts at byte 60.
    std::vector<png_bytep> rows(std::size_t(Image.Height));
    for (int y = 0; y < Image.Height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(Image.Row(y));
    // The key and text are copied because png_text holds non-const char pointers, and these copies
    // stay alive until the write ends.
    std::string key = "Software", text = Software;
    png_text chunk{};
    chunk.compression = PNG_TEXT_COMPRESSION_NONE;
    chunk.key = key.data();
    chunk.text = text.data();
    chunk.text_length = text.size();

    // setjmp returns nonzero when PngError jumps back from any libpng call below; both structs are
    // then freed and the caller gets false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, File);
    // The header asks for 8 bits per channel, RGB and no interlacing, which matches TRgbImage's
    // three packed bytes per pixel.
    png_set_IHDR(png, info, png_uint_32(Image.Width), png_uint_32(Image.Height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_text(png, info, &chunk, 1);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    // The flush pushes libpng's buffered output into the FILE before the caller's Commit.
    png_write_flush(png);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Little-endian, as the BMP header needs: 0x1234 is stored as 0x34 then 0x12.
void Put16(std::vector<uint8_t>& B, uint32_t V) {
    B.push_back(uint8_t(V));
    B.push_back(uint8_t(V >> 8));
}
void Put32(std::vector<uint8_t>& B, uint32_t V) {
    Put16(B, V & 0xFFFF);
    Put16(B, V >> 16);
}
uint32_t Get16(const uint8_t* P) {
    return uint32_t(P[0]) | uint32_t(P[1]) << 8;
}
// The bytes 36 00 00 00 read as 54.
uint32_t Get32(const uint8_t* P) {
    return Get16(P) | Get16(P + 2) << 16;
}

void CheckImage(const TRgbImage& Image) {
    // Rejects empty images and buffers whose length is not Width*Height*3; a 4x2 image must hold
    // exactly 24 bytes. Both writers index rows relying on this.
    if (Image.Width <= 0 || Image.Height <= 0 ||
        Image.Pixels.size() != std::size_t(Image.Width) * std::size_t(Image.Height) * 3)
        throw EImageFileError("Invalid image size");
}

} // namespace

std::string PngSoftwareText() {
    return "Solvista (libpng " PNG_LIBPNG_VER_STRING ")";
}

void WritePngFile(const std::string& FileName, const TRgbImage& Image) {
    // The image is checked before the output is opened.
    CheckImage(Image);
    const auto out = OpenImageFile(FileName);
    if (!out) throw EImageFileError("Error Opening File " + FileName + "!" + Reason());
    // Commit is reached only when libpng succeeded, and the error text uses whatever errno the
    // failing step left.
    if (!WritePngStream(out->File(), Image, PngSoftwareText()) || !out->Commit())
        throw EImageFileError("Error Writing PNG File!\n" + FileName + ": " + SystemErrorText(errno) + ".");
}

void WriteBmpFile(const std::string& FileName, const TRgbImage& Image) {
    CheckImage(Image);
    // 24 bits per pixel, rows bottom-up, each padded to four bytes, pixels blue-green-red.
    const uint32_t rowBytes = (uint32_t(Image.Width) * 3 + 3) & ~3u;
    // Each row is rounded up to a multiple of four bytes: width 5 gives 15 bytes, padded to 16.
    // The data size is then 16 times the height.
    const uint32_t dataBytes = rowBytes * uint32_t(Image.Height);
    std::vector<uint8_t> b;
    // A 14-byte file header plus a 40-byte info header make 54 bytes. The whole file is assembled
    // in memory before anything is opened.
    b.reserve(54 + dataBytes);
    b.push_back('B');
    b.push_back('M');
    // The fields are the total file size, a zero reserved word and the pixel data offset of 54.
    Put32(b, 54 + dataBytes);
    Put32(b, 0);
    Put32(b, 54);
    // Info header size 40, then width, a positive height (bottom-up rows), one plane and 24 bits
    // per pixel.
    Put32(b, 40);
    Put32(b, uint32_t(Image.Width));
    Put32(b, uint32_t(Image.Height));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0); // no compression
    Put32(b, dataBytes);
    // 3780 pixels per metre in both directions. The two zero fields that follow are the palette
    // counts.
    Put32(b, 3780); // 96 dpi
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
    // The last image row is written first, and red and blue swap places in each pixel.
    for (int y = Image.Height - 1; y >= 0; --y) {
        const uint8_t* p = Image.Row(y);
        for (int x = 0; x < Image.Width; ++x, p += 3) {
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
        }
        // Zero bytes pad the row; width 5 adds one byte (16 - 15).
        b.resize(b.size() + (rowBytes - uint32_t(Image.Width) * 3), 0);
    }
    const auto out = OpenImageFile(FileName);
    if (!out) throw EImageFileError("Error Opening File " + FileName + "!" + Reason());
    // A short fwrite skips Commit.
    if (std::fwrite(b.data(), 1, b.size(), out->File()) != b.size() || !out->Commit())
        throw EImageFileError("Error Writing BMP File " + FileName + "!" + Reason());
}

TImageFormat ImageFormatOfName(const std::string& FileName) {
    // Names shorter than four characters count as PNG. The last four characters are lowercased, so
    // "Scene.BMP" is BMP.
    std::string tail = FileName.size() >= 4 ? FileName.substr(FileName.size() - 4) : std::string();
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".bmp" ? TImageFormat::Bmp : TImageFormat::Png;
}

void WriteImageFile(const std::string& FileName, const TRgbImage& Image) {
    if (ImageFormatOfName(FileName) == TImageFormat::Bmp)
        WriteBmpFile(FileName, Image);
    else
        WritePngFile(FileName, Image);
}

TRgbImage ReadPngFile(const std::string& FileName) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    // The begin call reads the header and fills width and height; on failure, img.message holds
    // the reason.
    if (!png_image_begin_read_from_file(&img, FileName.c_str()))
        throw EImageFileError("Cannot read PNG file " + FileName + ": " + img.message);
    // PNG_FORMAT_RGB makes libpng convert any colour type and bit depth to 8-bit RGB, three bytes
    // per pixel, which matches the buffer allocated next.
    img.format = PNG_FORMAT_RGB;
    TRgbImage result(int(img.width), int(img.height));
    // A row stride of 0 means the natural width*3 stride, top to bottom. The message is copied
    // before png_image_free releases the image state.
    if (!png_image_finish_read(&img, nullptr, result.Pixels.data(), 0, nullptr)) {
        std::string message = img.message;
        png_image_free(&img);
        throw EImageFileError("Cannot read PNG file " + FileName + ": " + message);
    }
    return result;
}

TRgbImage ReadBmpFile(const std::string& FileName) {
    FILE* f = std::fopen(FileName.c_str(), "rb");
    if (!f) throw EImageFileError("Cannot open BMP file " + FileName + ": " + std::strerror(errno));
    std::vector<uint8_t> b;
    uint8_t chunk[65536];
    // The whole file is read in 64 KiB pieces until fread returns zero.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        b.insert(b.end(), chunk, chunk + n);
    std::fclose(f);
    auto bad = [&FileName] { return EImageFileError("Not a 24-bit BMP file: " + FileName); };
    // Offsets 28 and 30 are the bit-count and compression fields, so only uncompressed 24-bit
    // files pass. The size test makes every header read here fall inside the buffer.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Get16(&b[28]) != 24 || Get32(&b[30]) != 0) throw bad();
    const int32_t width = int32_t(Get32(&b[18])), rawHeight = int32_t(Get32(&b[22]));
    // A negative height marks top-down rows. Its magnitude is the row count, and the sign chooses
    // the row order below.
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    const uint32_t offset = Get32(&b[10]);
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    // The pixel data must lie wholly inside the file, and each side is capped at 100000.
    if (width <= 0 || height <= 0 || width > 100000 || height > 100000 ||
        offset + rowBytes * height > b.size())
        throw bad();
    TRgbImage result(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // For a bottom-up file (positive height), image row y comes from stored row height-1-y;
        // with height 3, row 0 reads stored row 2.
        const uint8_t* src = &b[offset + rowBytes * std::size_t(rawHeight > 0 ? height - 1 - y : y)];
        uint8_t* dst = result.Row(y);
        for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
            // Stored blue-green-red becomes red-green-blue.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return result;
}
