/*
 * Checks the PNG writers by writing pictures into a fresh per-test folder and reading them back
 * through libpng. Decode turns a file into a Decoded record: header fields, the rows joined end to
 * end, the palette, and whether time or text chunks appeared. Bytes reads a whole file so that two
 * writes can be compared byte for byte. SetUp clears and recreates the folder, named after the
 * running test, and TearDown removes it, so no test sees another's files.
 */
#include <gtest/gtest.h>
#include <png.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "host/output/PngWriter.h"

namespace virdanix::host::output {
namespace {

// Every field keeps its zero or empty value when the file cannot be opened or libpng fails, so a
// test's comparisons then fail rather than crash.
struct Decoded {
  uint32_t width = 0;
  uint32_t height = 0;
  int colourType = 0;
  int bitDepth = 0;
  std::vector<uint8_t> pixels;
  std::vector<png_color> palette;
  bool hasTime = false;
  int textChunks = 0;
};

Decoded Decode(const std::filesystem::path& file) {
  Decoded d;
  std::FILE* in = std::fopen(file.string().c_str(), "rb");
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
  // void.
  EXPECT_NE(in, nullptr);
  if (in == nullptr) return d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any read error; the structs and file are released and d comes back
  // as it was left.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not read " << file;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return d;
  }
  png_init_io(png, in);
  // PNG_TRANSFORM_IDENTITY keeps the stored layout, so palette indices stay indices and can be
  // compared directly with what the writer was given.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  d.colourType = png_get_color_type(png, info);
  d.bitDepth = png_get_bit_depth(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  // Rows are joined without padding: a 320-wide 8-bit palette row is 320 bytes, and a 720-wide RGB
  // row is 2160.
  for (uint32_t y = 0; y < d.height; ++y) d.pixels.insert(d.pixels.end(), rows[y], rows[y] + rowBytes);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) d.palette.assign(colours, colours + count);
  png_timep time = nullptr;
  d.hasTime = png_get_tIME(png, info, &time) != 0;
  png_textp text = nullptr;
  // png_get_text returns the number of text chunks, which is 0 when there are none.
  d.textChunks = png_get_text(png, info, &text, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  return d;
}

// The whole file as bytes; a missing file gives an empty vector.
std::vector<char> Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PngWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("png_writer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// 6-bit DAC components become 8 bits. The expected values are v×255/63 rounded: 32 gives 129.52,
// so 130, and 63 gives 255.
TEST_F(PngWriter, DacComponentsWidenSoThatFullScaleIsWhite) {
  std::array<uint8_t, 768> dac{};
  const uint8_t components[] = {0, 1, 31, 32, 62, 63};
  // Only the first six bytes are set and checked; the rest stay zero.
  for (size_t i = 0; i < std::size(components); ++i) dac[i] = components[i];
  const Rgb8Palette wide = WidenDac(dac);
  const uint8_t expected[] = {0, 4, 125, 130, 251, 255};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(wide[i], expected[i]) << i;
}

TEST_F(PngWriter, IndexedPictureDecodesToTheSameIndicesAndPalette) {
  constexpr uint32_t kWidth = 320, kHeight = 400;
  std::vector<uint8_t> indices(kWidth * kHeight);
  // Adding the row number makes each row's pattern differ; the cast wraps the value to 0–255.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7 + i / kWidth);
  Rgb8Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(255 - i % 256);

  WriteIndexedPng(dir_ / "a.png", kWidth, kHeight, indices, palette);
  const Decoded d = Decode(dir_ / "a.png");
  EXPECT_EQ(d.width, kWidth);
  EXPECT_EQ(d.height, kHeight);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(d.bitDepth, 8);
  EXPECT_EQ(d.pixels, indices);
  ASSERT_EQ(d.palette.size(), 256u);
  for (size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(d.palette[i].red, palette[i * 3]);
    EXPECT_EQ(d.palette[i].green, palette[i * 3 + 1]);
    EXPECT_EQ(d.palette[i].blue, palette[i * 3 + 2]);
  }
  // Without a time or text chunk nothing depends on when the file was written, which is what lets
  // the second write below match byte for byte.
  EXPECT_FALSE(d.hasTime);
  EXPECT_EQ(d.textChunks, 0);

  // The same picture gives the same bytes.
  WriteIndexedPng(dir_ / "b.png", kWidth, kHeight, indices, palette);
  EXPECT_EQ(Bytes(dir_ / "a.png"), Bytes(dir_ / "b.png"));
}

TEST_F(PngWriter, RgbPictureDecodesToTheSameBytes) {
  constexpr uint32_t kWidth = 720, kHeight = 400;
  std::vector<uint8_t> rgb(kWidth * kHeight * 3);
  // 251 is not a multiple of 3 and does not divide 2160, so the pattern shifts from pixel to pixel
  // and from row to row.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i % 251);
  WriteRgbPng(dir_ / "t.png", kWidth, kHeight, rgb);
  const Decoded d = Decode(dir_ / "t.png");
  EXPECT_EQ(d.width, kWidth);
  EXPECT_EQ(d.height, kHeight);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(d.pixels, rgb);
  // An RGB file carries no PLTE chunk.
  EXPECT_TRUE(d.palette.empty());
}

TEST_F(PngWriter, FailuresNameTheFileAndLeaveNoPartialPicture) {
  const std::vector<uint8_t> indices(16);
  const Rgb8Palette palette{};
  const auto missingFolder = dir_ / "no such folder" / "x.png";
  try {
    WriteIndexedPng(missingFolder, 4, 4, indices, palette);
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const std::runtime_error& e) {
    // The error message must contain the path that could not be written.
    EXPECT_NE(std::string(e.what()).find(missingFolder.string()), std::string::npos) << e.what();
  }
  // A 5×4 picture needs 20 indices but gets 16. The 4×4 RGB call below needs 48 bytes and also
  // gets 16.
  EXPECT_THROW(WriteIndexedPng(dir_ / "short.png", 5, 4, indices, palette), std::runtime_error);
  EXPECT_THROW(WriteRgbPng(dir_ / "short.png", 4, 4, indices), std::runtime_error);
  // Neither short write may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "short.png"));
#ifndef _WIN32  // Windows has no file-size limit to set
  // A disk that fills up while the picture is written, as a file-size limit has it (libpng removes
  // the file it could not finish, so this must not be a device such as /dev/full: as root that
  // removed the device).
  rlimit limit{};
  // Only the soft limit is lowered and the hard limit is kept, so an unprivileged test can restore
  // it afterwards.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{100, limit.rlim_max};
  // By default SIGXFSZ ends the process when a write passes the limit; while it is ignored, the
  // write fails instead.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The 256-entry palette alone is 768 bytes, so this 4×4 file cannot fit in 100.
  EXPECT_THROW(WriteIndexedPng(dir_ / "full.png", 4, 4, indices, palette), std::runtime_error);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous);
  // The limit and the handler are restored before this check, so the check and later tests are not
  // limited.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "full.png"));
#endif
}

}  // namespace
}  // namespace virdanix::host::output
