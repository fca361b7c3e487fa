#include "platform/textconv.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr const char* kReplacementUtf8 = "\xEF\xBF\xBD";

enum class Source { kBig5, kGB, kUtf8, kUtf16le };

// One conversion descriptor per (to, from) pair and thread: iconv_t keeps
// state and may not be shared between threads.
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& [key, cd] : m_cds)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  iconv_t Get(const char* to, const char* from) {
    auto key = std::make_pair(std::string(to), std::string(from));
    auto it = m_cds.find(key);
    if (it != m_cds.end()) return it->second;
    iconv_t cd = iconv_open(to, from);
    m_cds.emplace(key, cd);
    return cd;
  }

 private:
  std::map<std::pair<std::string, std::string>, iconv_t> m_cds;
};

iconv_t Descriptor(const char* to, const char* from) {
  thread_local IconvCache cache;
  return cache.Get(to, from);
}

bool Valid(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

// Length of the character that starts at p (at least 1, at most `left`).
size_t CharLength(Source kind, const unsigned char* p, size_t left) {
  const unsigned char b = p[0];
  switch (kind) {
    case Source::kBig5:
      if (b >= 0x81 && b <= 0xFE && left >= 2) {
        const unsigned char t = p[1];
        if ((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE)) return 2;
      }
      return 1;
    case Source::kGB:
      if (b >= 0x81 && b <= 0xFE && left >= 2) {
        const unsigned char t = p[1];
        if (t >= 0x40 && t <= 0xFE && t != 0x7F) return 2;
      }
      return 1;
    case Source::kUtf8: {
      size_t n = 1;
      if (b >= 0xF0 && b <= 0xF7)
        n = 4;
      else if (b >= 0xE0)
        n = 3;
      else if (b >= 0xC0)
        n = 2;
      if (n > left) return 1;
      for (size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;
      return n;
    }
    case Source::kUtf16le: {
      if (left < 2) return left;
      const unsigned w = p[0] | (p[1] << 8);
      if (w >= 0xD800 && w <= 0xDBFF && left >= 4) return 4;
      return 2;
    }
  }
  return 1;
}

// Runs cd over [in, in+inleft), appending to out. Returns true when all was
// converted (and the shift state flushed); false at a character that could
// not be converted, with in/inleft pointing at it.
bool RunIconv(iconv_t cd, const char*& in, size_t& inleft, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buf[1024];
  while (true) {
    char* outp = buf;
    size_t outleft = sizeof buf;
    char* inp = const_cast<char*>(in);
    size_t r = iconv(cd, inleft ? &inp : nullptr, inleft ? &inleft : nullptr, &outp, &outleft);
    const int err = errno;
    in = inp;
    out.append(buf, static_cast<size_t>(outp - buf));
    if (r != static_cast<size_t>(-1)) {
      if (inleft == 0) {
        // Flush any pending output of a stateful encoding.
        outp = buf;
        outleft = sizeof buf;
        iconv(cd, nullptr, nullptr, &outp, &outleft);
        out.append(buf, static_cast<size_t>(outp - buf));
        return true;
      }
      continue;
    }
    if (err == E2BIG) continue;
    return false;  // EILSEQ or EINVAL
  }
}

// Converts `text` with the primary descriptor; a character it refuses is
// tried alone with the fallback, else replaced.
std::string Convert(std::string_view text, Source kind, iconv_t primary, iconv_t fallback,
                    std::string_view replacement) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size() * 2);
  if (!Valid(primary)) {
    // No converter at all: keep ASCII, replace the rest.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t pos = 0;
    while (pos < text.size()) {
      if (kind != Source::kUtf16le && p[pos] < 0x80) {
        out.push_back(static_cast<char>(p[pos++]));
        continue;
      }
      pos += CharLength(kind, p + pos, text.size() - pos);
      out.append(replacement);
    }
    return out;
  }
  const char* in = text.data();
  size_t inleft = text.size();
  while (inleft > 0) {
    if (RunIconv(primary, in, inleft, out)) break;
    const size_t len = CharLength(kind, reinterpret_cast<const unsigned char*>(in), inleft);
    bool done = false;
    if (Valid(fallback)) {
      const char* one = in;
      size_t oneLeft = len;
      std::string piece;
      if (RunIconv(fallback, one, oneLeft, piece) && oneLeft == 0) {
        out += piece;
        done = true;
      }
    }
    if (!done) out.append(replacement);
    in += len;
    inleft -= len;
  }
  return out;
}

std::string DecodeBig5(std::string_view big5, std::string_view replacement) {
  return Convert(big5, Source::kBig5, Descriptor("UTF-8", "CP950"), Descriptor("UTF-8", "BIG5-HKSCS"), replacement);
}

std::string DecodeGB(std::string_view gb, std::string_view replacement) {
  return Convert(gb, Source::kGB, Descriptor("UTF-8", "CP936"), Descriptor("UTF-8", "GBK"), replacement);
}

std::string EncodeBig5(std::string_view utf8) {
  return Convert(utf8, Source::kUtf8, Descriptor("CP950", "UTF-8"), Descriptor("BIG5-HKSCS", "UTF-8"), "?");
}

std::string EncodeGB(std::string_view utf8) {
  return Convert(utf8, Source::kUtf8, Descriptor("CP936", "UTF-8"), reinterpret_cast<iconv_t>(-1), "?");
}

// Installed character tables.
struct Tables {
  std::mutex mutex;
  std::shared_ptr<const std::unordered_map<uint16_t, uint16_t>> big5ToGb;
  std::shared_ptr<const std::unordered_map<uint16_t, uint16_t>> gbToBig5;
};
Tables& GetTables() {
  static Tables t;
  return t;
}

std::shared_ptr<const std::unordered_map<uint16_t, uint16_t>> Table(bool big5ToGb) {
  Tables& t = GetTables();
  std::lock_guard<std::mutex> lock(t.mutex);
  return big5ToGb ? t.big5ToGb : t.gbToBig5;
}

// Converts between the double-byte encodings: characters found in `table`
// are mapped directly, runs of the others go through Unicode.
std::string ConvertWithTable(std::string_view text, Source kind, const std::unordered_map<uint16_t, uint16_t>* table,
                             std::string (*decode)(std::string_view, std::string_view),
                             std::string (*encode)(std::string_view)) {
  if (!table || table->empty()) return encode(decode(text, "?"));
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t runStart = 0;
  size_t pos = 0;
  auto flushRun = [&](size_t end) {
    if (end > runStart) out += encode(decode(text.substr(runStart, end - runStart), "?"));
  };
  while (pos < text.size()) {
    const size_t len = CharLength(kind, p + pos, text.size() - pos);
    if (len == 2) {
      const uint16_t code = static_cast<uint16_t>((p[pos] << 8) | p[pos + 1]);
      auto it = table->find(code);
      if (it != table->end()) {
        flushRun(pos);
        out.push_back(static_cast<char>(it->second >> 8));
        out.push_back(static_cast<char>(it->second & 0xFF));
        pos += 2;
        runStart = pos;
        continue;
      }
    }
    pos += len;
  }
  flushRun(pos);
  return out;
}

}  // namespace

std::string Big5ToGB(std::string_view text, bool /*force*/) {
  if (text.empty()) return {};
  auto table = Table(true);
  return ConvertWithTable(text, Source::kBig5, table.get(), DecodeBig5, EncodeGB);
}

std::string GBToBig5(std::string_view text) {
  if (text.empty()) return {};
  auto table = Table(false);
  return ConvertWithTable(text, Source::kGB, table.get(), DecodeGB, EncodeBig5);
}

void InstallBig5ToGBTable(std::unordered_map<uint16_t, uint16_t> table) {
  auto p = std::make_shared<const std::unordered_map<uint16_t, uint16_t>>(std::move(table));
  Tables& t = GetTables();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.big5ToGb = p->empty() ? nullptr : p;
}

void InstallGBToBig5Table(std::unordered_map<uint16_t, uint16_t> table) {
  auto p = std::make_shared<const std::unordered_map<uint16_t, uint16_t>>(std::move(table));
  Tables& t = GetTables();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.gbToBig5 = p->empty() ? nullptr : p;
}

std::string ToUtf8FromBig5(std::string_view big5) { return DecodeBig5(big5, kReplacementUtf8); }

std::string ToUtf8FromGB(std::string_view gb) { return DecodeGB(gb, kReplacementUtf8); }

std::string FromUtf8ToBig5(std::string_view utf8) { return EncodeBig5(utf8); }

std::string FromUtf8ToGB(std::string_view utf8) { return EncodeGB(utf8); }

std::string Utf16LeToBig5(std::string_view utf16le) {
  if (utf16le.empty()) return {};
  std::string utf8 = Convert(utf16le, Source::kUtf16le, Descriptor("UTF-8", "UTF-16LE"), reinterpret_cast<iconv_t>(-1),
                             kReplacementUtf8);
  return EncodeBig5(utf8);
}
