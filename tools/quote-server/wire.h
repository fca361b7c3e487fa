// Packed records of the quote protocol: class numbers, fixed-width field
// writers and readers, and the NUL-separated batch that fills one frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace qs {

// Record classes the server reads (requests) and writes (replies).
enum RecordClass : std::uint8_t {
  kText = 1,  // opening record of a connection (the subscriber's login text)
  kRARi = 2,  // item ids or feed characters of a symbol
  kRARx = 3,  // numbered fields of a symbol of up to 10 characters
  kRARN = 4,
  kRDRi = 5,  // release a run of slots
  kRQRM = 7,
  kRQRH = 9,   // history and tick requests
  kRQRF = 10,  // symbol record, code of up to 10 characters
  kRQRR = 11,
  kRQRC = 12,
  kRQRE = 15,
  kRFV = 16,  // file offer wanted
  kRDL = 17,  // file data wanted
  kRCD = 18,  // cancel a transfer
  kIUPU = 20,
  kIUPO = 21,
  kHNI = 23,  // client identification
  kHPG = 24,  // keep-alive
  kGSA = 25,
  kRHA7 = 29,
  kRHA8 = 30,
  kRHC = 31,
  kRSS = 32,   // stock filter query
  kRARX = 33,  // numbered fields of a symbol of 11 to 20 characters
  kRQRs = 34,  // symbol record, code of 11 to 20 characters

  kDUPT = 100,  // server date and time
  kDUPi = 101,  // quote value
  kDUPN = 102,  // pushed news headline
  kDQRM = 107,  // news story
  kDQRH = 109,  // history and tick replies
  kDQRF = 110,  // symbol record
  kDQRR = 111,  // news page record
  kDQRC = 112,  // a piece of a company background text
  kDQRE = 115,  // news search record
  kDFV = 116,   // file offer
  kBOD = 117,   // download begins
  kDDT = 118,   // download data
  kEOD = 119,   // download ends
  kHHI = 121,   // login completed
  kHKK = 122,   // error or refusal
  kHOK = 123,   // keep-alive answer
  kDSS = 127,   // stock filter answer
  kDQRs = 128,  // symbol record of a longer code
};

// Largest batch of records gathered before it is framed; leaves room for the
// compressed form in the largest frame.
inline constexpr std::size_t kBatchLimit = 30620;

// Appends text cut or blank-padded on the right to exactly width bytes.
void PutText(std::string& out, std::string_view text, std::size_t width);
// Appends v right-aligned in width characters, padded with pad (' ' or '0').
// A value too wide for the field is written as the largest that fits, so the
// fields behind it keep their places.
void PutNumber(std::string& out, std::uint64_t v, std::size_t width, char pad = ' ');
// Appends v in decimal, as wide as it needs.
void PutDecimal(std::string& out, std::int64_t v);

// Blanks skipped, then decimal digits until anything else; 0 when there are
// none, 0xFFFFFFFF for anything larger.
std::uint32_t LeadingNumber(std::string_view s);

// Reads the fields of one received record (class byte at offset 0). Nothing is
// read past the record's end: missing numbers are 0 and missing texts empty.
class FieldReader {
 public:
  explicit FieldReader(std::string_view record) : record_(record) {}

  std::uint8_t record_class() const { return record_.empty() ? 0 : static_cast<std::uint8_t>(record_[0]); }
  // LeadingNumber of the field's width bytes.
  std::uint32_t Number(std::size_t offset, std::size_t width) const { return LeadingNumber(Text(offset, width)); }
  // The request id: four characters at offset 1.
  std::uint16_t RequestId() const { return static_cast<std::uint16_t>(Number(1, 4)); }
  // Up to width bytes as they stand.
  std::string_view Text(std::size_t offset, std::size_t width) const;
  // Everything from offset to the record's end.
  std::string_view Rest(std::size_t offset) const;
  std::size_t size() const { return record_.size(); }

 private:
  std::string_view record_;
};

// Outgoing records joined by single NUL bytes, cut into frame-sized batches.
class RecordBatch {
 public:
  void Add(std::uint8_t record_class, std::string_view text);
  bool empty() const { return batches_.empty(); }
  // Ends the current batch, so the next record starts a frame of its own.
  void Cut() { cut_ = true; }
  std::deque<std::string> TakeAll();

 private:
  std::deque<std::string> batches_;
  bool cut_ = false;
};

}  // namespace qs
