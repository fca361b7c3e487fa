#include "history/cache/cache_file.h"

#include <cmath>
#include <cstring>

namespace {

uint16_t U16(const char* p) {
  return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

int32_t I32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<int32_t>(v);
}

double F64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutF64(std::string& out, double d) {
  uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool PlainNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == '&' || c == '+' ||
         c == '#';
}

// Lower-case letters are written escaped: file names are case-sensitive
// here, and "abc" must not share the file of "ABC".
void AppendNameByte(std::string& out, unsigned char c, bool escape = false) {
  if (PlainNameByte(c) && !escape) {
    out.push_back(static_cast<char>(c));
    return;
  }
  static const char* hex = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(hex[c >> 4]);
  out.push_back(hex[c & 15]);
}

}  // namespace

bool IsCacheTimeText(std::string_view t) {
  if (t.size() != kCacheTimeTextSize) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i == 8) {
      if (t[i] != '-') return false;
    } else if (t[i] < '0' || t[i] > '9') {
      return false;
    }
  }
  return true;
}

CCacheFileContents ParseCacheFile(std::string_view bytes) {
  CCacheFileContents c;
  if (bytes.size() < kCacheHeaderSize) {
    c.problem = "shorter than its header";
    return c;
  }
  const char* p = bytes.data();
  c.letter = static_cast<int16_t>(U16(p));
  const uint8_t dec = static_cast<uint8_t>(p[2]);
  c.decimals = dec == 0xFF ? -1 : dec;
  c.blockCount = U16(p + 4);
  c.total = I32(p + 8);
  if (c.total == 0) {
    c.problem = "no bars";
    return c;
  }
  if (c.total < 0) {
    c.status = ECacheFileStatus::kCorrupt;
    c.problem = "negative bar total";
    return c;
  }
  c.status = ECacheFileStatus::kOk;
  size_t pos = kCacheHeaderSize;
  int64_t counted = 0;
  // No more blocks than the header counts: block heads beyond it are never
  // read, so a file of empty heads cannot make the reader grow.
  for (uint32_t read = 0; read < c.blockCount && counted < c.total && pos < bytes.size(); ++read) {
    if (bytes.size() - pos < kCacheBlockHeadSize) {
      c.status = ECacheFileStatus::kTruncated;
      c.problem = "ends inside a block head";
      break;
    }
    CCacheBlock block;
    block.count = I32(p + pos);
    block.first.assign(p + pos + 4, kCacheTimeTextSize);
    block.last.assign(p + pos + 4 + kCacheTimeTextSize, kCacheTimeTextSize);
    pos += kCacheBlockHeadSize;
    if (block.count < 0) {
      c.status = ECacheFileStatus::kCorrupt;
      c.problem = "negative record count";
      return c;
    }
    if (!IsCacheTimeText(block.first) || !IsCacheTimeText(block.last) || block.first > block.last) {
      c.status = ECacheFileStatus::kCorrupt;
      c.problem = "malformed block time text";
      return c;
    }
    // The count is bounded by the bytes that are really there.
    const size_t available = (bytes.size() - pos) / kCacheBarSize;
    size_t n = static_cast<size_t>(block.count);
    if (n > available) {
      n = available;
      c.status = ECacheFileStatus::kTruncated;
      c.problem = "ends inside a block";
    }
    block.bars.reserve(n);
    for (size_t i = 0; i < n; ++i, pos += kCacheBarSize) {
      const char* r = p + pos;
      CCacheBarRecord bar;
      bar.time = I32(r);
      bar.open = I32(r + 4);
      bar.close = I32(r + 8);
      bar.high = I32(r + 12);
      bar.low = I32(r + 16);
      bar.volume = F64(r + 24);
      bar.turnover = F64(r + 32);
      bar.interest = F64(r + 40);
      if (!std::isfinite(bar.volume) || !std::isfinite(bar.turnover) || !std::isfinite(bar.interest)) {
        c.status = ECacheFileStatus::kCorrupt;
        c.problem = "amount that is not a number";
        return c;
      }
      // Newest first; several trades may share one second.
      if (!block.bars.empty() && bar.time > block.bars.back().time) {
        c.status = ECacheFileStatus::kCorrupt;
        c.problem = "bar records out of time order";
        return c;
      }
      block.bars.push_back(bar);
    }
    counted += static_cast<int64_t>(n);
    if (n > 0) c.blocks.push_back(std::move(block));  // a block without bars holds nothing to keep
    if (c.status == ECacheFileStatus::kTruncated) break;
  }
  return c;
}

bool BuildCacheFile(char letter, int32_t decimals, const std::vector<CCacheBlock>& blocks, std::string& out) {
  out.clear();
  if (blocks.size() > 0xFFFF) return false;
  uint64_t total = 0;
  for (const CCacheBlock& b : blocks) total += b.bars.size();
  if (total > 0x7FFFFFFF) return false;
  size_t size = kCacheHeaderSize;
  for (const CCacheBlock& b : blocks) size += kCacheBlockHeadSize + b.bars.size() * kCacheBarSize;
  out.reserve(size);
  Put16(out, static_cast<uint16_t>(static_cast<int16_t>(letter)));
  out.push_back(static_cast<char>(decimals < 0 ? 0xFF : decimals & 0xFF));
  out.push_back('\0');
  Put16(out, static_cast<uint16_t>(blocks.size()));
  Put16(out, 0);
  Put32(out, static_cast<uint32_t>(total));
  for (const CCacheBlock& b : blocks) {
    if (b.first.size() != kCacheTimeTextSize || b.last.size() != kCacheTimeTextSize) return false;
    Put32(out, static_cast<uint32_t>(b.bars.size()));
    out += b.first;
    out += b.last;
    for (const CCacheBarRecord& r : b.bars) {
      if (r.time < INT32_MIN || r.time > INT32_MAX) return false;
      Put32(out, static_cast<uint32_t>(static_cast<int32_t>(r.time)));
      Put32(out, static_cast<uint32_t>(r.open));
      Put32(out, static_cast<uint32_t>(r.close));
      Put32(out, static_cast<uint32_t>(r.high));
      Put32(out, static_cast<uint32_t>(r.low));
      Put32(out, 0);
      PutF64(out, r.volume);
      PutF64(out, r.turnover);
      PutF64(out, r.interest);
    }
  }
  return true;
}

namespace {

// Codes that begin with a number below 9999 take an "H" in front.
bool TakesNumberPrefix(std::string_view code) {
  if (code.empty() || code[0] < '0' || code[0] > '9') return false;
  int value = 0;
  for (char c : code) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value >= 9999) break;
  }
  return value < 9999;
}

}  // namespace

std::string CacheFileName(std::string_view code, char letter) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  if (code.empty() || code.size() > 64) return std::string();
  std::string name = TakesNumberPrefix(code) ? "H" : "";
  for (size_t i = 0; i < code.size(); ++i) {
    // A leading "H" before what would take the prefix ("H5" beside "5")
    // would read as the prefix: it is escaped.
    const bool escape = i == 0 && code[0] == 'H' && TakesNumberPrefix(code.substr(1));
    AppendNameByte(name, static_cast<unsigned char>(code[i]), escape);
  }
  name.push_back('.');
  AppendNameByte(name, static_cast<unsigned char>(letter));
  name.push_back('_');
  return name;
}
