/*
 * Converts font records and decimal texts to and from their stored forms, and puts rectangles in
 * order. Both font readers take the whole block from the archive first, copy it into a zeroed
 * buffer of fixed size and decode the fields from there by offset. The number parsers share the
 * skipping of blanks and handle the sign themselves.
 */
#include "pages/fullpage/gadget_types.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/archive.h"
#include "platform/little_endian.h"

// A drag up or to the left gives reversed sides: {50, 50, 20, 80} becomes {20, 50, 50, 80}.
CGadgetRect CGadgetRect::Normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

LogFont ZeroGadgetFont() {
  LogFont font;
  font.lfHeight = 0;
  font.lfWidth = 0;
  font.lfEscapement = 0;
  font.lfOrientation = 0;
  font.lfWeight = 0;
  font.lfItalic = 0;
  font.lfUnderline = 0;
  font.lfStrikeOut = 0;
  font.lfCharSet = 1;
  font.lfOutPrecision = 0;
  font.lfClipPrecision = 0;
  font.lfQuality = 0;
  font.lfPitchAndFamily = 0;
  // The whole field is cleared, not just its first byte, because WriteGadgetFont writes all of it
  // and ReadGadgetFont16Block counts on the zeros to end the name.
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  return font;
}

// The order is the file layout that ReadGadgetFontBlock decodes: five integers from offset 0,
// eight single bytes from 20 and the face name from 28. A change here needs the same change there.
void WriteGadgetFont(CArchive& ar, const LogFont& font) {
  ar.WriteInt(font.lfHeight);
  ar.WriteInt(font.lfWidth);
  ar.WriteInt(font.lfEscapement);
  ar.WriteInt(font.lfOrientation);
  ar.WriteInt(font.lfWeight);
  const uint8_t bytes[8] = {font.lfItalic,       font.lfUnderline,     font.lfStrikeOut, font.lfCharSet,
                            font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,   font.lfPitchAndFamily};
  ar.Write(bytes, sizeof bytes);
  ar.Write(font.lfFaceName, LogFont::kFaceSize);
}

namespace {

// The cast brings back the sign: the bytes F4 FF FF FF read as -12.
int32_t Int32At(const unsigned char* p) { return static_cast<int32_t>(Le32(p)); }
int16_t Int16At(const unsigned char* p) { return static_cast<int16_t>(Le16(p)); }
void SetBytes(LogFont& font, const unsigned char* p) {
  font.lfItalic = p[0];
  font.lfUnderline = p[1];
  font.lfStrikeOut = p[2];
  font.lfCharSet = p[3];
  font.lfOutPrecision = p[4];
  font.lfClipPrecision = p[5];
  font.lfQuality = p[6];
  font.lfPitchAndFamily = p[7];
}
// The whole block, checked against the bytes left before anything is taken.
std::string ReadBlock(CArchive& ar, size_t length) {
  // Checked first, so a damaged length throws before any memory is set aside for it.
  if (length > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, "font block longer than the data left");
  return ar.ReadBytes(length);
}

}  // namespace

LogFont ReadGadgetFontBlock(CArchive& ar, size_t length) {
  const std::string block = ReadBlock(ar, length);
  unsigned char buf[kGadgetFontBytes] = {};
  // A block of 40 bytes fills the numbers, the eight flags and 12 bytes of the name, and the rest
  // stays zero. Of a block of 80 the last 20 are read and dropped.
  std::memcpy(buf, block.data(), std::min(block.size(), kGadgetFontBytes));
  LogFont font = ZeroGadgetFont();
  font.lfHeight = Int32At(buf);
  font.lfWidth = Int32At(buf + 4);
  font.lfEscapement = Int32At(buf + 8);
  font.lfOrientation = Int32At(buf + 12);
  font.lfWeight = Int32At(buf + 16);
  SetBytes(font, buf + 20);
  std::memcpy(font.lfFaceName, buf + 28, LogFont::kFaceSize);
  // A name in the file may fill the field without a zero byte, so the end is forced.
  font.lfFaceName[LogFont::kFaceSize - 1] = '\0';
  return font;
}

LogFont ReadGadgetFont16Block(CArchive& ar, size_t length) {
  constexpr size_t kFont16Bytes = 10 + 8 + LogFont::kFaceSize;
  const std::string block = ReadBlock(ar, length);
  unsigned char buf[kFont16Bytes] = {};
  std::memcpy(buf, block.data(), std::min(block.size(), kFont16Bytes));
  LogFont font = ZeroGadgetFont();
  // The words are widened with their sign, so 0xFFF4 becomes -12 and not 65524.
  font.lfHeight = Int16At(buf);
  font.lfWidth = Int16At(buf + 2);
  font.lfEscapement = Int16At(buf + 4);
  font.lfOrientation = Int16At(buf + 6);
  font.lfWeight = Int16At(buf + 8);
  SetBytes(font, buf + 10);
  // The face name ends at its first zero byte (or at the block's end).
  const char* face = reinterpret_cast<const char*>(buf + 18);
  // At most one byte less than the field is copied, which leaves a zero from ZeroGadgetFont at the
  // end.
  const size_t n = strnlen(face, LogFont::kFaceSize - 1);
  std::memcpy(font.lfFaceName, face, n);
  return font;
}

namespace {

std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  return text.substr(i);
}

}  // namespace

long GadgetTextToLong(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  constexpr long kMax = std::numeric_limits<long>::max();
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tested before multiplying, so value cannot overflow. With a 32-bit long, 214748364 followed
    // by 7 passes and gives 2147483647, while a following 8 returns the limit for the sign.
    if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<long>::min() : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

double GadgetTextToDouble(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Only digits and a point start a number here (no "inf", "nan" or hex).
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return 0;
  double value = 0;
  // Parsing stops at the first character that does not fit, so "12.5kg" gives 12.5. A value out of
  // range, such as "1e999", sets an error and gives 0 instead of a clamped limit.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

std::string GadgetLongToText(long value) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating zero, so the length comes from the returned end pointer.
  return std::string(buf, result.ptr);
}

std::string GadgetUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Folds as GadgetUpper does, but byte by byte and without building new strings.
bool GadgetEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}
