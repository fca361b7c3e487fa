// The history cache file: one file per symbol and period in the data folder,
// named "H" + code + "." + period letter + "_" (the "H" only for codes that
// begin with a number below 9999; see CacheFileName). All numbers
// little-endian.
//
//   header, 12 bytes: period letter (int16), decimals (uint8, 0xFF unset),
//     reserved (1), number of blocks (uint16), reserved (2), total bar
//     records (int32);
//   per block (cached stretch, newest stretch first): record count n (int32),
//     first-bar and last-bar texts (13 bytes each, "YYYYMMDD-HHMM"), then n
//     bar records of 48 bytes, newest first: time (int32, seconds since 1970
//     of the bar's local time), open, close, high, low (int32, x 10000,
//     truncated toward zero), reserved (4), cumulative volume, turnover and
//     open interest (doubles).
//
// The reader trusts nothing: every count is bounded by the bytes left, and a
// file whose contents contradict the layout is reported as corrupt.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CBoundedFile;

inline constexpr size_t kCacheHeaderSize = 12;
inline constexpr size_t kCacheBlockHeadSize = 30;
inline constexpr size_t kCacheBarSize = 48;
inline constexpr size_t kCacheTimeTextSize = 13;

struct CCacheBarRecord {
  int64_t time = 0;                                // seconds since 1970 (the file holds 32 bits)
  int32_t open = 0, close = 0, high = 0, low = 0;  // x 10000
  double volume = 0, turnover = 0, interest = 0;
};

struct CCacheBlock {
  int32_t count = 0;                  // as announced
  std::string first, last;            // as stored
  std::vector<CCacheBarRecord> bars;  // newest first, as read
};

enum class ECacheFileStatus {
  kOk,
  kTruncated,  // the file ends early: what could be read is kept
  kUnusable,   // too short or no bars: ignored as if absent
  kCorrupt,    // contradicts the layout: not to be trusted
};

struct CCacheFileContents {
  ECacheFileStatus status = ECacheFileStatus::kUnusable;
  std::string problem;  // why, for the log
  int16_t letter = 0;
  int32_t decimals = -1;  // 0xFF reads as -1
  uint16_t blockCount = 0;
  int32_t total = 0;
  std::vector<CCacheBlock> blocks;
};

// Takes a file's stretches as they are read, so a reader that builds
// something else of them keeps no copy of the records.
class ICacheBlockSink {
 public:
  virtual ~ICacheBlockSink() = default;
  // A block head (its count no more than the records there); its records
  // follow, newest first, each checked.
  virtual void BeginBlock(const CCacheBlock& head) = 0;
  virtual void AddBar(const CCacheBarRecord& bar) = 0;
  // The block's end: `bars` records were read (0 for a block kept out).
  virtual void EndBlock(size_t bars) = 0;
};

// Reads a whole file image. Reading stops when the header's number of
// blocks has been read, the records read reach the header's total or the
// bytes run out. Blocks without bars are left out.
CCacheFileContents ParseCacheFile(std::string_view bytes);
// The same over an open file read in pieces, handing the blocks to the sink
// instead of keeping them (the contents' blocks stay empty). A file found
// corrupt part way has already handed over what came before: the status
// says not to use it. `readFailed` tells a file that could not be read to
// its end.
CCacheFileContents ReadCacheFile(CBoundedFile& file, ICacheBlockSink& sink, bool& readFailed);

// Writes a whole file image; false when a count does not fit its field.
bool BuildCacheFile(char letter, int32_t decimals, const std::vector<CCacheBlock>& blocks, std::string& out);

// The name of a code's cache file (without the folder): "H" (only for a
// code that begins with a number below 9999), the code, ".", the period
// letter and "_". Every code has a name of its own, and no name can leave
// the folder: each byte other than an upper-case letter, digit, '.', '-',
// '_', '&', '+' or '#' is written as '%' and two hexadecimal digits, and so
// is a leading "H" that would read as that prefix ("H5" beside "5").
// Digits-only and upper-case codes keep their plain names. Trailing blanks
// are not part of the code. Empty for an empty code or one longer than 64
// bytes.
std::string CacheFileName(std::string_view code, char letter);

// True when the text has the form "YYYYMMDD-HHMM" (digits and one '-').
bool IsCacheTimeText(std::string_view text);
