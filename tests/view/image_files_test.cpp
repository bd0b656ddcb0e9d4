// PNG and BMP files of the drawn scene: layout, round trip, errors, and safe replacement.
#include "ImageFiles.h"
#include "TempDirTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The fixture's Path, Dir and Entries give every test its own directory, so the checks on exactly
// which names remain are not disturbed by other tests.
class ImageFiles : public TTempDirTest {};

// Distinct colours in every pixel so a swapped channel, flipped row or lost padding shows.
TRgbImage Pattern(int W, int H) {
    // Each channel depends on x, y or both, so a swapped channel or flipped row changes bytes. For
    // example, pixel (1, 2) is 50, 120, 179. On wide images the uint8_t casts wrap modulo 256, so
    // colours repeat but stay valid.
    TRgbImage img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = img.Row(y) + 3 * x;
            p[0] = uint8_t(10 + 40 * x);
            p[1] = uint8_t(20 + 50 * y);
            p[2] = uint8_t(200 - 7 * (x + y));
        }
    return img;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, and later
// size or index checks then fail.
std::vector<uint8_t> Bytes(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// PNG stores chunk lengths and the IHDR width and height most significant byte first. The caller
// must supply four readable bytes.
uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct TChunk {
    std::string Type;
    std::vector<uint8_t> Data;
};

// Splits the file after the 8-byte signature into chunks, each a 4-byte length, a 4-byte type, the
// data and a 4-byte CRC. The CRC is not checked. Trailing bytes fewer than 12 end the loop.
std::vector<TChunk> PngChunks(const std::vector<uint8_t>& b) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(b.size() >= 8 && std::equal(signature, signature + 8, b.begin()));
    std::vector<TChunk> chunks;
    for (std::size_t pos = 8; pos + 12 <= b.size();) {
        uint32_t len = BigEndian32(&b[pos]);
        TChunk c{std::string(b.begin() + long(pos) + 4, b.begin() + long(pos) + 8),
                 std::vector<uint8_t>(b.begin() + long(pos) + 8, b.begin() + long(pos) + 8 + len)};
        chunks.push_back(c);
        // Skips the data and the 12 bytes of framing. For example, the 13-byte IHDR moves pos from
        // 8 to 33.
        pos += 12 + len;
    }
    return chunks;
}

TEST_F(ImageFiles, PngIsEightBitRgbWithOneSoftwareTextAndReadsBackExactly) {
    const TRgbImage img = Pattern(5, 3);
    WritePngFile(Path("scene.png"), img);

    auto chunks = PngChunks(Bytes(Path("scene.png")));
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks.front().Type, "IHDR");
    const auto& h = chunks.front().Data;
    // IHDR data is width, height, then the single bytes checked below.
    EXPECT_EQ(BigEndian32(&h[0]), 5u);
    EXPECT_EQ(BigEndian32(&h[4]), 3u);
    EXPECT_EQ(h[8], 8);  // bit depth
    EXPECT_EQ(h[9], 2);  // RGB
    EXPECT_EQ(h[10], 0); // compression
    EXPECT_EQ(h[11], 0); // filter
    EXPECT_EQ(h[12], 0); // no interlacing
    EXPECT_EQ(chunks.back().Type, "IEND");

    // All three text chunk kinds are gathered, so a stray compressed or international text chunk
    // also breaks the single-entry check.
    std::vector<std::string> texts;
    for (auto& c : chunks)
        if (c.Type == "tEXt" || c.Type == "zTXt" || c.Type == "iTXt")
            texts.push_back(c.Type + ":" + std::string(c.Data.begin(), c.Data.end()));
    ASSERT_EQ(texts.size(), 1u);
    // tEXt data is the keyword, a NUL separator, then the text.
    EXPECT_EQ(texts[0], std::string("tEXt:Software") + '\0' + PngSoftwareText());
    EXPECT_NE(PngSoftwareText().find("Solvista"), std::string::npos);

    const TRgbImage back = ReadPngFile(Path("scene.png"));
    EXPECT_EQ(back.Width, 5);
    EXPECT_EQ(back.Height, 3);
    EXPECT_EQ(back.Pixels, img.Pixels);
}

TEST_F(ImageFiles, BmpIsBottomUpTwentyFourBitWithPaddedRows) {
    const TRgbImage img = Pattern(5, 3); // 15 bytes a row, padded to 16
    WriteBmpFile(Path("scene.bmp"), img);
    const auto b = Bytes(Path("scene.bmp"));
    // A 14-byte file header and a 40-byte info header come before the pixel data, so 54 plus 3
    // rows of 16 bytes gives 102.
    ASSERT_EQ(b.size(), 54u + 16 * 3);
    EXPECT_EQ(b[0], 'B');
    // Offset 28 falls in the info header's bits-per-pixel field.
    EXPECT_EQ(b[28], 24);
    // The first stored pixel is the bottom-left one, as blue, green, red.
    const uint8_t* bottomLeft = img.Row(2);
    EXPECT_EQ(b[54], bottomLeft[2]);
    EXPECT_EQ(b[55], bottomLeft[1]);
    EXPECT_EQ(b[56], bottomLeft[0]);
    EXPECT_EQ(ReadBmpFile(Path("scene.bmp")).Pixels, img.Pixels);
}

// Only the last extension decides the format, compared without case. A name without a dot, such as
// "bmp", gets PNG.
TEST_F(ImageFiles, FormatFollowsTheExtensionWithoutRegardToCase) {
    struct TCase {
        const char* Name;
        TImageFormat Format;
    } cases[] = {{"graph.png", TImageFormat::Png}, {"GRAPH.BMP", TImageFormat::Bmp},
                 {"graph.Bmp", TImageFormat::Bmp}, {"graph.jpg.png", TImageFormat::Png},
                 {"bmp", TImageFormat::Png},       {"graph.bmp.png", TImageFormat::Png}};
    for (auto& c : cases)
        EXPECT_EQ(ImageFormatOfName(c.Name), c.Format) << c.Name;

    // The general writer must pick BMP from an upper-case extension. The 'B' of the BMP signature
    // shows that it did.
    WriteImageFile(Path("GRAPH.BMP"), Pattern(2, 2));
    EXPECT_EQ(Bytes(Path("GRAPH.BMP"))[0], 'B');
}

TEST_F(ImageFiles, ReplacesAnExistingFileAndLeavesNoTemporaryFiles) {
    WritePngFile(Path("scene.png"), Pattern(4, 4));
    WritePngFile(Path("scene.png"), Pattern(2, 7));
    WriteBmpFile(Path("scene.bmp"), Pattern(3, 3));
    WriteBmpFile(Path("scene.bmp"), Pattern(1, 1));
    EXPECT_EQ(ReadPngFile(Path("scene.png")).Height, 7);
    EXPECT_EQ(ReadBmpFile(Path("scene.bmp")).Width, 1);
    // Exactly two names remain, so each replacement left no temporary file behind.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"scene.bmp", "scene.png"}));
}

TEST_F(ImageFiles, FailuresGiveTheirMessagesAndKeepWhatWasThere) {
    const std::string missing = Path("no/such/dir/scene.png");
    // Both writers share one signature, so the same failure path is checked for PNG and BMP.
    for (auto write : {WritePngFile, WriteBmpFile}) {
        try {
            write(missing, Pattern(2, 2));
            ADD_FAILURE() << "no error";
        } catch (const EImageFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Error Opening File " + missing + "!\nNo such file or directory.");
        }
    }

    // The final rename cannot replace a non-empty directory: the write fails late, after the data
    // went to the temporary file, and the target stays as it was.
    fs::create_directories(Dir / "taken.png" / "inside");
    try {
        WritePngFile(Path("taken.png"), Pattern(2, 2));
        ADD_FAILURE() << "no error";
    } catch (const EImageFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Error Writing PNG File!\n" + Path("taken.png") + ": Is a directory.");
    }
    EXPECT_THROW(WriteBmpFile(Path("taken.png"), Pattern(2, 2)), EImageFileError);
    // The failed renames must leave the directory and its contents untouched.
    EXPECT_TRUE(fs::is_directory(Dir / "taken.png" / "inside"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken.png"});

    // Data that cannot be stored (the file-size limit stands in for a full disk) names the file
    // and the reason.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the test
    // process.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 2000 bytes is far below either output below.
    small.rlim_cur = 2000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string pngError, bmpError;
    TRgbImage noise(300, 300); // does not compress below the limit
    uint32_t seed = 12345;
    for (uint8_t& v : noise.Pixels)
        v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    try {
        WritePngFile(Path("big.png"), noise);
    } catch (const EImageFileError& e) {
        pngError = e.what();
    }
    try {
        // An uncompressed BMP of 300 by 300 pixels needs 54 + 900 × 300 bytes, so the pattern
        // alone exceeds the limit.
        WriteBmpFile(Path("big.bmp"), Pattern(300, 300));
    } catch (const EImageFileError& e) {
        bmpError = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(pngError, "Error Writing PNG File!\n" + Path("big.png") + ": File too large.");
    EXPECT_EQ(bmpError, "Error Writing BMP File " + Path("big.bmp") + "!\nFile too large.");
    // Neither oversized write left a partial file or temporary file.
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken.png"});

    // An image with no pixels cannot be written.
    EXPECT_THROW(WritePngFile(Path("empty.png"), TRgbImage()), EImageFileError);
    // Reading a directory as a PNG must also raise the image file error.
    EXPECT_THROW(ReadPngFile(Path("taken.png")), EImageFileError);
}

TEST_F(ImageFiles, AReadOnlyFileIsNotReplaced) {
    WritePngFile(Path("kept.png"), Pattern(3, 3));
    // Leaving only read bits makes opening the target for replacement fail, which the expected
    // messages below rely on.
    fs::permissions(Path("kept.png"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (auto write : {WritePngFile, WriteBmpFile}) {
        try {
            write(Path("kept.png"), Pattern(2, 2));
            ADD_FAILURE() << "no error";
        } catch (const EImageFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Error Opening File " + Path("kept.png") + "!\nPermission denied.");
        }
    }
    // The original 3 by 3 image still reads back, and no temporary file remains beside it.
    EXPECT_EQ(ReadPngFile(Path("kept.png")).Width, 3);
    EXPECT_EQ(Entries(), std::vector<std::string>{"kept.png"});
}

} // namespace
