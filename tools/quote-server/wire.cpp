/*
 * Fields are appended to a caller's string at fixed or natural width, and read back out of a
 * received record. FieldReader returns views, so the record's bytes must outlive them. RecordBatch
 * joins records into batches, which TakeAll hands over in the order added.
 */
#include "wire.h"

#include <charconv>

namespace qs {

void PutText(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() >= width) {
    out.append(text.substr(0, width));
  } else {
    out.append(text);
    out.append(width - text.size(), ' ');
  }
}

void PutNumber(std::string& out, std::uint64_t v, std::size_t width, char pad) {
  std::uint64_t largest = 0;
  // Stops at 19 nines, since twenty would overflow 64 bits. Width 3 gives 999, so 1234 is written
  // as 999.
  for (std::size_t i = 0; i < width && i < 19; ++i) largest = largest * 10 + 9;
  if (v > largest) v = largest;
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  (void)ec;
  const std::size_t n = static_cast<std::size_t>(end - digits);
  if (n < width) out.append(width - n, pad);
  out.append(digits, n);
}

void PutDecimal(std::string& out, std::int64_t v) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  (void)ec;
  out.append(digits, end);
}

std::uint32_t LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::uint64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
    // Clamping at each digit keeps the next multiplication within 64 bits, however long the run.
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  }
  return static_cast<std::uint32_t>(v);
}

std::string_view FieldReader::Text(std::size_t offset, std::size_t width) const {
  // substr throws when offset passes the end, but clips width itself.
  if (offset >= record_.size()) return {};
  return record_.substr(offset, width);
}

std::string_view FieldReader::Rest(std::size_t offset) const {
  if (offset >= record_.size()) return {};
  return record_.substr(offset);
}

void RecordBatch::Add(std::uint8_t record_class, std::string_view text) {
  const std::size_t need = 1 + text.size();
  // The extra 1 is the NUL separator. A record above the limit is not split but fills a batch
  // alone.
  if (batches_.empty() || cut_ || (!batches_.back().empty() && batches_.back().size() + 1 + need > kBatchLimit)) {
    batches_.emplace_back();
    cut_ = false;
  }
  std::string& batch = batches_.back();
  if (!batch.empty()) batch.push_back('\0');
  batch.push_back(static_cast<char>(record_class));
  batch.append(text);
}

std::deque<std::string> RecordBatch::TakeAll() {
  std::deque<std::string> out;
  out.swap(batches_);
  cut_ = false;
  return out;
}

}  // namespace qs
