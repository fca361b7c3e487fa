#include "history/cache/cache_file.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/files.h"

namespace {

// Little-endian fields; a plain load where the host is little-endian too.
template <class T>
T LoadLittle(const char* p) {
  T v;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    std::make_unsigned_t<T> u = 0;
    for (int i = static_cast<int>(sizeof v) - 1; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(p[i]);
    v = static_cast<T>(u);
  }
  return v;
}

uint16_t U16(const char* p) { return LoadLittle<uint16_t>(p); }
int32_t I32(const char* p) { return LoadLittle<int32_t>(p); }
double F64(const char* p) { return std::bit_cast<double>(LoadLittle<uint64_t>(p)); }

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

namespace {

// Keeps every block, as the plain reader returns them.
class CKeepBlocks : public ICacheBlockSink {
 public:
  explicit CKeepBlocks(std::vector<CCacheBlock>& blocks) : m_blocks(blocks) {}
  void BeginBlock(const CCacheBlock& head) override {
    m_block = head;
    m_block.bars.reserve(static_cast<size_t>(head.count));
  }
  void AddBar(const CCacheBarRecord& bar) override { m_block.bars.push_back(bar); }
  void EndBlock(size_t bars) override {
    if (bars > 0) m_blocks.push_back(std::move(m_block));
    m_block = CCacheBlock();
  }

 private:
  std::vector<CCacheBlock>& m_blocks;
  CCacheBlock m_block;
};

// A whole file image in memory.
class CImageSource {
 public:
  explicit CImageSource(std::string_view bytes) : m_bytes(bytes) {}
  size_t Remaining() const { return m_bytes.size() - m_pos; }
  // n bytes at the read position, or null when fewer are left.
  const char* Take(size_t n) {
    if (Remaining() < n) return nullptr;
    const char* p = m_bytes.data() + m_pos;
    m_pos += n;
    return p;
  }

 private:
  std::string_view m_bytes;
  size_t m_pos = 0;
};

// A file read in pieces, through a buffer small enough to stay in the
// processor's cache: a large file is never held whole.
class CFileSource {
 public:
  explicit CFileSource(CBoundedFile& file) : m_file(file), m_left(file.Size()), m_buffer(kBufferBytes) {}
  // The bytes the file was opened with that are not taken yet; a file that
  // ends early has only what was read.
  size_t Remaining() const { return m_left; }
  const char* Take(size_t n) {
    if (m_end - m_pos < n && !Fill(n)) return nullptr;
    const char* p = m_buffer.data() + m_pos;
    m_pos += n;
    m_left -= std::min(n, m_left);
    return p;
  }
  bool Failed() const { return m_failed; }

 private:
  static constexpr size_t kBufferBytes = 256 * 1024;

  bool Fill(size_t n) {
    if (n > m_buffer.size() || m_failed) return false;
    std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
    m_end -= m_pos;
    m_pos = 0;
    while (m_end < n) {
      const ssize_t got = m_file.Read(m_buffer.data() + m_end, m_buffer.size() - m_end);
      if (got <= 0) {
        m_failed = got < 0;
        m_left = m_end;  // ended early: what was read is all there is
        return false;
      }
      m_end += static_cast<size_t>(got);
    }
    return true;
  }

  CBoundedFile& m_file;
  size_t m_left;
  std::vector<char> m_buffer;
  size_t m_pos = 0, m_end = 0;
  bool m_failed = false;
};

template <class Source>
CCacheFileContents ParseBlocks(Source& in, ICacheBlockSink& sink) {
  CCacheFileContents c;
  const char* h = in.Take(kCacheHeaderSize);
  if (!h) {
    c.problem = "shorter than its header";
    return c;
  }
  c.letter = static_cast<int16_t>(U16(h));
  const uint8_t dec = static_cast<uint8_t>(h[2]);
  c.decimals = dec == 0xFF ? -1 : dec;
  c.blockCount = U16(h + 4);
  c.total = I32(h + 8);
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
  int64_t counted = 0;
  // No more blocks than the header counts: block heads beyond it are never
  // read, so a file of empty heads cannot make the reader grow.
  for (uint32_t read = 0; read < c.blockCount && counted < c.total && in.Remaining() > 0; ++read) {
    const char* b = in.Take(kCacheBlockHeadSize);
    if (!b) {
      c.status = ECacheFileStatus::kTruncated;
      c.problem = "ends inside a block head";
      break;
    }
    CCacheBlock head;
    head.count = I32(b);
    head.first.assign(b + 4, kCacheTimeTextSize);
    head.last.assign(b + 4 + kCacheTimeTextSize, kCacheTimeTextSize);
    if (head.count < 0) {
      c.status = ECacheFileStatus::kCorrupt;
      c.problem = "negative record count";
      return c;
    }
    if (!IsCacheTimeText(head.first) || !IsCacheTimeText(head.last) || head.first > head.last) {
      c.status = ECacheFileStatus::kCorrupt;
      c.problem = "malformed block time text";
      return c;
    }
    // The count is bounded by the bytes that are really there.
    const size_t available = in.Remaining() / kCacheBarSize;
    const bool cut = static_cast<size_t>(head.count) > available;
    const size_t n = cut ? available : static_cast<size_t>(head.count);
    head.count = static_cast<int32_t>(n);  // what the sink may make room for
    sink.BeginBlock(head);
    int64_t newer = INT64_MAX;
    size_t i = 0;
    for (; i < n; ++i) {
      const char* r = in.Take(kCacheBarSize);
      if (!r) break;  // the file ended early after all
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
        sink.EndBlock(0);
        return c;
      }
      // Newest first; several trades may share one second.
      if (bar.time > newer) {
        c.status = ECacheFileStatus::kCorrupt;
        c.problem = "bar records out of time order";
        sink.EndBlock(0);
        return c;
      }
      newer = bar.time;
      sink.AddBar(bar);
    }
    if (cut || i < n) {
      c.status = ECacheFileStatus::kTruncated;
      c.problem = "ends inside a block";
    }
    counted += static_cast<int64_t>(i);
    sink.EndBlock(i);  // a block without bars holds nothing to keep
    if (c.status == ECacheFileStatus::kTruncated) break;
  }
  return c;
}

}  // namespace

CCacheFileContents ParseCacheFile(std::string_view bytes) {
  std::vector<CCacheBlock> blocks;
  CKeepBlocks keep(blocks);
  CImageSource in(bytes);
  CCacheFileContents c = ParseBlocks(in, keep);
  c.blocks = std::move(blocks);
  return c;
}

CCacheFileContents ReadCacheFile(CBoundedFile& file, ICacheBlockSink& sink, bool& readFailed) {
  CFileSource in(file);
  CCacheFileContents c = ParseBlocks(in, sink);
  readFailed = in.Failed();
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
