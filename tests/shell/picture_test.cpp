// The page picture's PNG file and the texts and names around it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <vector>

#include "platform/files.h"
#include "shell/picture/mail_picture.h"
#include "shell/picture/png_file.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// Decodes PNG bytes with libpng's own reader into RGBA.
bool DecodePng(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& rgba) {
  // The version must be set before the first libpng call, and the zeroed struct leaves its opaque
  // pointer null, as the simplified read API requires.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE multiplies the width and height filled in by the begin call by the channels of
  // the format, so the format has to be chosen first. With RGBA, a 37 x 11 picture needs 37 * 11 *
  // 4 = 1628 bytes.
  rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which is the layout Gradient produces, so
  // callers can compare the two vectors directly.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

// Fills packed RGBA with bytes that wrap at 256, starting 0, 7, 14, 21, 29. The i / 4 term shifts
// the pattern from pixel to pixel, and the alpha byte varies too, so swapped channels or a changed
// alpha show up in a comparison.
std::vector<uint8_t> Gradient(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 4);
  return rgba;
}

TEST(PngFile, EncodedPixelsDecodeUnchanged) {
  const int width = 37, height = 11;
  const std::vector<uint8_t> pixels = Gradient(width, height);
  std::string png, error;
  ASSERT_TRUE(EncodePng(width, height, pixels.data(), static_cast<size_t>(width) * 4, png, error)) << error;
  ASSERT_GE(png.size(), 8u);
  // The explicit length 8 compares the whole PNG signature. The size check before it stops the
  // test early when the output is shorter than that.
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  int w = 0, h = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(DecodePng(png, w, h, back));
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  EXPECT_EQ(back, pixels);
}

// Padding is filled with 0xEE so that it can't pass for pixels by accident. An encoder that took
// rows as packed would start row 1 at byte 12, inside the padding, instead of at byte 16.
TEST(PngFile, RowsWithPaddingAreReadByTheirStride) {
  const int width = 3, height = 2;
  const size_t stride = 16;  // 12 bytes of pixels, 4 of padding
  std::vector<uint8_t> padded(stride * height, 0xEE);
  std::vector<uint8_t> pixels = Gradient(width, height);
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels.begin() + y * width * 4, width * 4, padded.begin() + static_cast<long>(y * stride));
  std::string png, error;
  ASSERT_TRUE(EncodePng(width, height, padded.data(), stride, png, error));
  int w = 0, h = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(DecodePng(png, w, h, back));
  EXPECT_EQ(back, pixels);
}

// Each case breaks one rule: zero width, zero height, negative width, null data, a stride of 3 for
// a row of 4 bytes, and a width of 40000. That last case has a matching stride, so only its size
// can be the reason. Its buffer holds just one pixel, so the refusal has to come before any pixel
// is read.
TEST(PngFile, EmptyOrOversizedPicturesAreRefused) {
  const uint8_t pixel[4] = {1, 2, 3, 4};
  struct Case {
    int width, height;
    size_t stride;
    const uint8_t* data;
  } cases[] = {{0, 1, 4, pixel},   {1, 0, 4, pixel}, {-1, 1, 4, pixel},
               {1, 1, 4, nullptr}, {1, 1, 3, pixel}, {40000, 1, 160000, pixel}};
  for (const Case& c : cases) {
    // The output starts non-empty to show that a refused picture clears it and doesn't leave old
    // bytes for the caller to write.
    std::string png = "old", error;
    EXPECT_FALSE(EncodePng(c.width, c.height, c.data, c.stride, png, error)) << c.width << "x" << c.height;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(png.empty());
  }
}

TEST(PngFile, AFailedSaveKeepsTheEarlierFile) {
  testsupport::TempHome home("cvpicture");
  // The same path serves the refused save and the good one, so the test covers both keeping and
  // replacing an existing file.
  const auto path = home.Path() / "old.PNG";
  testsupport::Put(path, "earlier picture");
  std::string error;
  // Nothing to encode: the earlier file stays whole.
  EXPECT_FALSE(WritePngFile(path, 0, 0, nullptr, 0, error));
  EXPECT_EQ(testsupport::Slurp(path), "earlier picture");
  // A folder that does not exist is reported, not created.
  const std::vector<uint8_t> pixels = Gradient(2, 2);
  EXPECT_FALSE(WritePngFile(home.Path() / "missing" / "a.PNG", 2, 2, pixels.data(), 8, error));
  EXPECT_FALSE(error.empty());
  // And a good save replaces it.
  ASSERT_TRUE(WritePngFile(path, 2, 2, pixels.data(), 8, error)) << error;
  int w = 0, h = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(DecodePng(testsupport::Slurp(path), w, h, back));
  EXPECT_EQ(back, pixels);
}

// An empty tab name falls back to CV32, a slash becomes an underscore so that the name can't reach
// into another folder, and ".." shrinks to one underscore. Long names are cut to 250 bytes before
// the extension, which gives 254 in all and stays within the usual limit of 255 bytes for a file
// name.
TEST(MailPicture, FileNamesComeFromTheTab) {
  const std::pair<std::string, std::string> cases[] = {
      {"Quotes", "Quotes.PNG"},
      {"", "CV32.PNG"},
      {"a/b", "a_b.PNG"},
      {"..", "_.PNG"},
      {std::string(300, 'x'), std::string(250, 'x') + ".PNG"},
  };
  for (const auto& [tab, name] : cases) EXPECT_EQ(PictureFileName(tab), name) << tab;
}

TEST(MailPicture, CaptionAndTextsInEachLanguage) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so month 11 prints as 12. The single-digit hour,
  // minute and second check the zero padding.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 16;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(PictureCaption("www.example.net", t), "[www.example.net] 2026-12-16 09:05:07");
  EXPECT_EQ(MailQuestionText(1), "Do you want Email picture immediately?");
  // The escapes pin the exact bytes returned, whatever encoding the source file is read in.
  EXPECT_EQ(MailQuestionText(2), "\xac\x4f\xa7\x5f\xa5\xdf\xa7\x59\xb9\x71\xb6\x6c\xb9\xcf\xa4\xf9?");
  EXPECT_EQ(MailQuestionText(3), "\xca\xc7\xb7\xf1\xc1\xa2\xbc\xb4\xb5\xe7\xd3\xca\xcd\xbc\xc6\xac?");
  for (int language : {1, 2, 3}) EXPECT_NE(NoMailProgramText(language).find("xdg-email"), std::string::npos);
}

TEST(MailPicture, TheMailHandlerIsFoundOnlyInAbsoluteFoldersAsAnExecutableFile) {
  testsupport::TempHome home("cvmail");
  const auto bin = home.Path() / "bin";
  const auto other = home.Path() / "other";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(other / "xdg-email");  // a folder of that name
  testsupport::Put(bin / "xdg-email", "#!/bin/sh\n");
  // The folder named xdg-email comes first in the later search as well, so a match by name alone
  // would return it.
  EXPECT_TRUE(FindMailHandler(other.string()).empty());
  EXPECT_TRUE(FindMailHandler(bin.string()).empty()) << "not executable yet";
  ::chmod((bin / "xdg-email").c_str(), 0755);
  EXPECT_EQ(FindMailHandler(other.string() + ":" + bin.string()), bin / "xdg-email");
  // The relative entries and the empty one after the last colon give no handler, so the result
  // doesn't depend on the current directory.
  EXPECT_TRUE(FindMailHandler("bin:.:").empty());
  // The path stays one argument although it contains a blank, so it needs no quoting.
  EXPECT_EQ(MailHandlerArguments("/tmp/a b.PNG"), (std::vector<std::string>{"--attach", "/tmp/a b.PNG"}));
}

}  // namespace CV_TEST_NS
