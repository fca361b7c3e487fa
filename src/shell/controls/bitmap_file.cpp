/*
 * Reads, builds and writes bitmaps as one packed block: header, optional colour masks, colour
 * table, pixel rows, without the file header. Loading checks the header, closes a gap before the
 * pixels and then validates the finished block; saving validates first and puts a new file header
 * in front. The accessors check little more than the block's length, so a block from elsewhere
 * should pass IsValidPackedBitmap before its sizes are used. Numbers are read and written byte by
 * byte, low byte first, independent of the machine's byte order and alignment.
 */
#include "shell/controls/bitmap_file.h"

#include <algorithm>

#include "platform/files.h"

namespace {

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Neither reader checks bounds: the caller must know that two bytes, or four for U32, exist from
// `at` on.
uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}
void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// Returns false so that a check can set its reason and leave in one statement; `error` may be
// null.
bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

bool IsInfoHeaderSize(uint32_t size) {
  // The info header and its later, longer versions.
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The header's own fields, checked; the colour table and pixel rows are
// checked against the block by the callers.
bool CheckHeader(std::span<const uint8_t> packed, std::string* error) {
  // The first four bytes give the header's size, and that size decides where the other fields lie.
  if (packed.size() < 4) return Fail(error, "too short for a bitmap header");
  const uint32_t headerSize = U32(packed, 0);
  if (headerSize != kBitmapCoreHeaderSize && !IsInfoHeaderSize(headerSize))
    return Fail(error, "unknown bitmap header size");
  if (packed.size() < headerSize) return Fail(error, "bitmap header past the end of the file");
  // The core header has 16-bit unsigned sides, so zero is the one bad value, and it has no
  // compression or colour count field to check.
  if (headerSize == kBitmapCoreHeaderSize) {
    const int bits = U16(packed, 10);
    if (U16(packed, 4) == 0 || U16(packed, 6) == 0) return Fail(error, "empty bitmap");
    if (U16(packed, 8) != 1) return Fail(error, "bitmap with more than one plane");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return Fail(error, "unsupported bits per pixel");
    return true;
  }
  // Read as signed, because a negative height marks rows stored from the top down.
  const auto width = static_cast<int32_t>(U32(packed, 4));
  const auto height = static_cast<int32_t>(U32(packed, 8));
  const int bits = U16(packed, 14);
  const uint32_t compression = U32(packed, 16);
  const uint32_t used = U32(packed, 32);
  // These limits also keep the later negation of the height and the row size products within
  // range.
  if (width <= 0 || width > kMaxBitmapSide || height == 0 || height < -kMaxBitmapSide || height > kMaxBitmapSide)
    return Fail(error, "bitmap width or height out of range");
  if (U16(packed, 12) != 1) return Fail(error, "bitmap with more than one plane");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(error, "unsupported bits per pixel");
  switch (compression) {
    case kRgb: break;
    // Run-length data is defined only for bottom-up bitmaps, hence the refusal of a negative
    // height here and for kRle4.
    case kRle8:
      if (bits != 8 || height < 0) return Fail(error, "run-length compression that does not fit the bitmap");
      break;
    case kRle4:
      if (bits != 4 || height < 0) return Fail(error, "run-length compression that does not fit the bitmap");
      break;
    case kBitFields:
      if (bits != 16 && bits != 32) return Fail(error, "colour masks on a bitmap without 16 or 32 bits per pixel");
      break;
    default: return Fail(error, "unsupported bitmap compression");
  }
  // 4 bits allow 16 colours and 8 bits 256. Above 8 bits the pixels do not index the table, which
  // is then capped at 256. A count of 0 passes and is interpreted by BitmapColorCount.
  const uint32_t maxColors = bits <= 8 ? 1u << bits : 256u;
  if (used > maxColors) return Fail(error, "more colours than the bitmap can use");
  return true;
}

// Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is
// 4, so 16 bytes. The 64-bit arithmetic keeps width times bits from overflowing.
uint64_t RowBytes(int32_t width, int bits) { return (static_cast<uint64_t>(width) * bits + 31) / 32 * 4; }

}  // namespace

bool BitmapIsCoreHeader(std::span<const uint8_t> packed) {
  return packed.size() >= kBitmapCoreHeaderSize && U32(packed, 0) == kBitmapCoreHeaderSize;
}

int32_t BitmapWidth(std::span<const uint8_t> packed) {
  if (BitmapIsCoreHeader(packed)) return U16(packed, 4);
  if (packed.size() < kBitmapInfoHeaderSize) return 0;
  return static_cast<int32_t>(U32(packed, 4));
}

int32_t BitmapHeight(std::span<const uint8_t> packed) {
  if (BitmapIsCoreHeader(packed)) return U16(packed, 6);
  if (packed.size() < kBitmapInfoHeaderSize) return 0;
  // The sign only tells the row order, see BitmapIsTopDown. Widened first, since negating the
  // lowest 32-bit value would overflow in 32 bits.
  const auto height = static_cast<int64_t>(static_cast<int32_t>(U32(packed, 8)));
  return static_cast<int32_t>(height < 0 ? -height : height);
}

bool BitmapIsTopDown(std::span<const uint8_t> packed) {
  return !BitmapIsCoreHeader(packed) && packed.size() >= kBitmapInfoHeaderSize &&
         static_cast<int32_t>(U32(packed, 8)) < 0;
}

int BitmapBitCount(std::span<const uint8_t> packed) {
  if (BitmapIsCoreHeader(packed)) return U16(packed, 10);
  if (packed.size() < kBitmapInfoHeaderSize) return 0;
  return U16(packed, 14);
}

uint32_t BitmapColorCount(std::span<const uint8_t> packed) {
  if (!BitmapIsCoreHeader(packed)) {
    if (packed.size() < kBitmapInfoHeaderSize) return 0;
    // A stated count wins at every depth, so a 24-bit bitmap can carry a table as well. Only a
    // count of 0 falls through to the full table of the depth.
    if (const uint32_t used = U32(packed, 32); used != 0) return used;
  }
  switch (BitmapBitCount(packed)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

size_t BitmapColorTableSize(std::span<const uint8_t> packed) {
  // Core header entries are three bytes; the later headers add a fourth, unused one.
  return static_cast<size_t>(BitmapColorCount(packed)) * (BitmapIsCoreHeader(packed) ? 3 : 4);
}

size_t BitmapPixelData(std::span<const uint8_t> packed) {
  if (packed.size() < 4) return 0;
  size_t offset = U32(packed, 0);
  // With the plain info header the three 4-byte masks stand between header and colour table. The
  // longer headers hold the masks within their own size, so nothing is added for them.
  if (offset == kBitmapInfoHeaderSize && packed.size() >= kBitmapInfoHeaderSize && U32(packed, 16) == kBitFields)
    offset += 12;
  // For a 40-byte header, 8 bits and a colour count of 0 this is 40 + 256 * 4 = 1064.
  return offset + BitmapColorTableSize(packed);
}

std::vector<uint32_t> BitmapColorTable(std::span<const uint8_t> packed) {
  std::vector<uint32_t> colors;
  if (packed.size() < 4) return colors;
  const size_t entry = BitmapIsCoreHeader(packed) ? 3 : 4;
  const size_t count = BitmapColorCount(packed);
  // Counted back from the pixel data, which steps over header and masks without repeating that
  // rule.
  const size_t start = BitmapPixelData(packed) - count * entry;
  // A table that is cut off gives an empty list, not a partial one.
  if (start + count * entry > packed.size()) return colors;
  colors.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = start + i * entry;  // blue, green, red
    // The order is reversed so that red ends in the low byte: the file bytes 10 20 30 (hex) become
    // 0x102030, with red 0x30.
    colors.push_back(static_cast<uint32_t>(packed[at + 2]) | static_cast<uint32_t>(packed[at + 1]) << 8 |
                     static_cast<uint32_t>(packed[at]) << 16);
  }
  return colors;
}

size_t BitmapRowBytes(std::span<const uint8_t> packed) {
  const int32_t width = BitmapWidth(packed);
  return width > 0 ? static_cast<size_t>(RowBytes(width, BitmapBitCount(packed))) : 0;
}

CPackedBitmap MakePackedBitmap(int32_t width, int32_t height, int bits, std::span<const uint32_t> colors) {
  // Refused arguments give an empty block, so callers must test for that. Only positive heights
  // are taken: the result is bottom-up.
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return {};
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
  if (colors.size() > (bits <= 8 ? (1u << bits) : 256u)) return {};
  // 100 by 50 pixels at 24 bits make rows of 300 bytes and 15000 bytes in total.
  const uint64_t rows = RowBytes(width, bits) * static_cast<uint64_t>(height);
  const size_t table = colors.size() * 4;
  // Tested before the block is allocated, and it also makes the narrowing to 32 bits below
  // lossless.
  if (rows > kMaxBitmapFileSize) return {};
  std::string header;
  PutU32(header, kBitmapInfoHeaderSize);
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  PutU16(header, 1);
  PutU16(header, static_cast<uint16_t>(bits));
  PutU32(header, kRgb);
  PutU32(header, static_cast<uint32_t>(rows));
  PutU32(header, 2835);  // 72 dots an inch
  PutU32(header, 2835);
  PutU32(header, static_cast<uint32_t>(colors.size()));
  PutU32(header, 0);
  // Zero-filled, so the pixels start as 0 and the fourth byte of each colour entry needs no write.
  CPackedBitmap packed(kBitmapInfoHeaderSize + table + static_cast<size_t>(rows), 0);
  std::copy(header.begin(), header.end(), packed.begin());
  for (size_t i = 0; i < colors.size(); ++i) {
    uint8_t* entry = packed.data() + kBitmapInfoHeaderSize + i * 4;  // blue, green, red, 0
    entry[0] = static_cast<uint8_t>(colors[i] >> 16 & 0xFF);
    entry[1] = static_cast<uint8_t>(colors[i] >> 8 & 0xFF);
    entry[2] = static_cast<uint8_t>(colors[i] & 0xFF);
  }
  return packed;
}

bool IsValidPackedBitmap(std::span<const uint8_t> packed, std::string* error) {
  // Must come first: it bounds the header size and colour count that BitmapPixelData adds up.
  if (!CheckHeader(packed, error)) return false;
  const size_t pixels = BitmapPixelData(packed);
  if (pixels > packed.size()) return Fail(error, "bitmap colour table past the end of the file");
  const size_t available = packed.size() - pixels;
  // A core header ends before offset 16, so that field would be colour or pixel data there.
  const uint32_t compression = BitmapIsCoreHeader(packed) ? kRgb : U32(packed, 16);
  // The length of compressed rows cannot be told from width and height, so only their presence is
  // checked. Whoever decodes them has to watch the end of the block.
  if (compression == kRle8 || compression == kRle4) {
    if (available == 0) return Fail(error, "bitmap without pixel data");
    return true;
  }
  // The product is formed in 64 bits, so large sides cannot wrap round to a small need.
  const uint64_t needed = RowBytes(BitmapWidth(packed), BitmapBitCount(packed)) * BitmapHeight(packed);
  if (needed > available) return Fail(error, "bitmap rows past the end of the file");
  return true;
}

std::optional<CPackedBitmap> LoadBitmapBytes(std::string_view file, std::string* error) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    Fail(error, "not a bitmap file");
    return std::nullopt;
  }
  if (bytes.size() < kBitmapFileHeaderSize) {
    Fail(error, "too short for a bitmap file header");
    return std::nullopt;
  }
  const std::span<const uint8_t> rest = bytes.subspan(kBitmapFileHeaderSize);
  // Checked before the table's end is computed, since that sum relies on the header size and
  // colour count.
  if (!CheckHeader(rest, error)) return std::nullopt;
  const size_t tableEnd = BitmapPixelData(rest);
  if (tableEnd > rest.size()) {
    Fail(error, "bitmap colour table past the end of the file");
    return std::nullopt;
  }
  // The file header's pixel offset may leave a gap after the colour table;
  // an offset of 0 or one inside the table (old writers) means right after.
  size_t pixelStart = tableEnd;
  const uint32_t offBits = U32(bytes, 10);
  // With tableEnd 1064 and the 14-byte file header the pixels normally start at 1078. An offset of
  // 1080 skips two bytes, while 0 or one past the end of the file keeps tableEnd.
  if (offBits >= kBitmapFileHeaderSize + tableEnd && offBits <= bytes.size())
    pixelStart = offBits - kBitmapFileHeaderSize;
  CPackedBitmap packed;
  packed.reserve(tableEnd + (rest.size() - pixelStart));
  packed.insert(packed.end(), rest.begin(), rest.begin() + static_cast<ptrdiff_t>(tableEnd));
  // Everything up to the end of the file is taken, so the block may be longer than its rows need.
  packed.insert(packed.end(), rest.begin() + static_cast<ptrdiff_t>(pixelStart), rest.end());
  // The rows can be measured only now that the gap is gone and they follow the table directly.
  if (!IsValidPackedBitmap(packed, error)) return std::nullopt;
  return packed;
}

std::optional<CPackedBitmap> LoadBitmapFile(const std::filesystem::path& path, std::string* error) {
  ReadStatus status = ReadStatus::kOk;
  std::string readError;
  const std::optional<std::string> file = ReadFileBounded(path, kMaxBitmapFileSize, &status, &readError);
  if (!file) {
    // Only the size limit gets a text of its own; other failures pass on the reader's reason.
    if (error) *error = status == ReadStatus::kTooLarge ? "bitmap file too large" : readError;
    return std::nullopt;
  }
  return LoadBitmapBytes(*file, error);
}

std::string BitmapFileBytes(std::span<const uint8_t> packed) {
  std::string out;
  out.reserve(kBitmapFileHeaderSize + packed.size());
  out += "BM";
  PutU32(out, static_cast<uint32_t>(kBitmapFileHeaderSize + packed.size()));
  PutU16(out, 0);
  PutU16(out, 0);
  // No gap is written, so the pixel offset is the file header plus the end of the colour table.
  PutU32(out, static_cast<uint32_t>(kBitmapFileHeaderSize + BitmapPixelData(packed)));
  out.append(reinterpret_cast<const char*>(packed.data()), packed.size());
  return out;
}

bool SaveBitmapFile(const std::filesystem::path& path, std::span<const uint8_t> packed, std::string* error) {
  // BitmapFileBytes checks nothing itself, so the block is validated before it is turned into a
  // file.
  if (!IsValidPackedBitmap(packed, error)) return false;
  // The file header counts towards the limit, which is the one LoadBitmapFile reads with.
  // Subtracting it from the constant avoids a sum that could overflow.
  if (packed.size() > kMaxBitmapFileSize - kBitmapFileHeaderSize) return Fail(error, "bitmap too large");
  return AtomicWriteFile(path, BitmapFileBytes(packed), error);
}
