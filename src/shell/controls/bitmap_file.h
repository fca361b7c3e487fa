// Bitmap files (".bmp") as the picture gadgets keep them: a packed bitmap
// is the file without its 14-byte file header, that is an info header
// (40 bytes, or one of the longer versions) or a core header (12 bytes),
// the colour table (4-byte entries after an info header, 3-byte after a
// core header) and the pixel rows right after it.
//
// Every header field that sizes something is checked against the bytes
// that are there before a packed bitmap is handed out, so the accessors
// below and every drawing routine can trust it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kBitmapFileHeaderSize = 14;
inline constexpr size_t kBitmapCoreHeaderSize = 12;
inline constexpr size_t kBitmapInfoHeaderSize = 40;
// Larger files are refused before they are read.
inline constexpr size_t kMaxBitmapFileSize = 256u << 20;
// Widths and heights past this are refused (no screen picture comes near).
inline constexpr int32_t kMaxBitmapSide = 32768;

using CPackedBitmap = std::vector<uint8_t>;

// A bitmap file's bytes -> its packed bitmap; nullopt (with `error` saying
// why, when given) when the bytes do not start with "BM", are too short for
// their headers, or their header sizes a colour table or pixel rows past
// the end of the file. A gap between the colour table and the pixel rows
// (the file header's pixel offset) is left out of the packed bitmap.
std::optional<CPackedBitmap> LoadBitmapBytes(std::string_view file, std::string* error = nullptr);
// The same from a file (read bounded by kMaxBitmapFileSize).
std::optional<CPackedBitmap> LoadBitmapFile(const std::filesystem::path& path, std::string* error = nullptr);

// Checks a packed bitmap as the loader does (for blocks from elsewhere).
bool IsValidPackedBitmap(std::span<const uint8_t> packed, std::string* error = nullptr);

// The bitmap file of a packed bitmap (file header added).
std::string BitmapFileBytes(std::span<const uint8_t> packed);
// Writes the file atomically (temporary name, then rename); false with
// `error` when the packed bitmap is not valid or the file cannot be written,
// and the old file is left as it was.
bool SaveBitmapFile(const std::filesystem::path& path, std::span<const uint8_t> packed, std::string* error = nullptr);

// Header accessors of a valid packed bitmap (0 for a block too short for
// its header).
bool BitmapIsCoreHeader(std::span<const uint8_t> packed);
int32_t BitmapWidth(std::span<const uint8_t> packed);
// The number of rows (a top-down bitmap's negative height counts the same).
int32_t BitmapHeight(std::span<const uint8_t> packed);
bool BitmapIsTopDown(std::span<const uint8_t> packed);
int BitmapBitCount(std::span<const uint8_t> packed);
// Colours in the table: a non-zero used-colours field of an info header,
// else 2, 16 or 256 for 1, 4 or 8 bits per pixel, else 0.
uint32_t BitmapColorCount(std::span<const uint8_t> packed);
// Bytes of the colour table: 4 per colour after an info header, 3 after a
// core header.
size_t BitmapColorTableSize(std::span<const uint8_t> packed);
// Where the pixel rows start: header, colour masks (a 40-byte header with
// bit-field compression is followed by three), colour table.
size_t BitmapPixelData(std::span<const uint8_t> packed);
// Colour table entries as 0x00BBGGRR values; empty when there is none.
std::vector<uint32_t> BitmapColorTable(std::span<const uint8_t> packed);
// Bytes of one pixel row (rows are padded to 4 bytes).
size_t BitmapRowBytes(std::span<const uint8_t> packed);

// A new uncompressed, bottom-up packed bitmap with an info header, the
// given colour table (1, 4 and 8 bits: at most 2^bits colours, all of them
// listed in the used-colours field) and zeroed pixel rows for the caller to
// fill; empty for sizes or bit counts a bitmap cannot have.
CPackedBitmap MakePackedBitmap(int32_t width, int32_t height, int bits, std::span<const uint32_t> colors = {});
