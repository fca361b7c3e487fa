#include "platform/textconv.h"

#include "resources/big5gb_tables.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr const char* kReplacementUtf8 = "\xEF\xBF\xBD";

enum class Source { kBig5, kGB, kUtf8, kUtf16le, kSingleByte };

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
    case Source::kSingleByte: return 1;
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

// Character tables installed by tests; when none is installed the tables
// built into the program are used.
using CodeMap = std::unordered_map<uint16_t, uint16_t>;
struct Tables {
  std::mutex mutex;
  std::shared_ptr<const CodeMap> big5ToGb;
  std::shared_ptr<const CodeMap> gbToBig5;
};
Tables& GetTables() {
  static Tables t;
  return t;
}

std::shared_ptr<const CodeMap> Installed(bool big5ToGb) {
  Tables& t = GetTables();
  std::lock_guard<std::mutex> lock(t.mutex);
  return big5ToGb ? t.big5ToGb : t.gbToBig5;
}

void Install(bool big5ToGb, CodeMap table) {
  auto p = table.empty() ? nullptr : std::make_shared<const CodeMap>(std::move(table));
  Tables& t = GetTables();
  std::lock_guard<std::mutex> lock(t.mutex);
  (big5ToGb ? t.big5ToGb : t.gbToBig5) = std::move(p);
}

bool IsBig5Trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }
bool IsGbkTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Cell `index` of a built-in table (little-endian, lead byte high).
uint16_t Cell(std::string_view table, size_t index) {
  const auto* p = reinterpret_cast<const unsigned char*>(table.data()) + index * 2;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The target code of `code`: from the installed map when there is one (a
// code it lacks stays as it is), else the built-in cell.
uint16_t Lookup(const CodeMap* installed, std::string_view builtIn, uint16_t code, size_t index) {
  if (installed) {
    auto it = installed->find(code);
    return it == installed->end() ? code : it->second;
  }
  return Cell(builtIn, index);
}

void Put(std::string& out, size_t at, uint16_t code) {
  out[at] = static_cast<char>(code >> 8);
  out[at + 1] = static_cast<char>(code & 0xFF);
}

}  // namespace

std::string Big5ToGB(std::string_view text, bool /*force*/) { return Big5ToGBByTable(text); }

std::string GBToBig5(std::string_view text, bool /*force*/) { return GBToBig5ByTable(text); }

std::string Big5ToGBByTable(std::string_view text) {
  const auto installed = Installed(true);
  const std::string_view cells = FindBig5GbTable("BIGTOGB");
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::string out(text);
  size_t i = 0;
  while (i < n) {
    const unsigned char b0 = p[i];
    if (i + 1 < n) {
      const unsigned char b1 = p[i + 1];
      if (b0 >= 0xA1 && b0 <= 0xFE && IsBig5Trail(b1)) {
        const size_t column = b1 <= 0x7E ? b1 - 0x40u : b1 - 0xA1u + 63u;
        const size_t index = (b0 - 0xA1u) * 157u + column;
        Put(out, i, Lookup(installed.get(), cells, static_cast<uint16_t>(b0 << 8 | b1), index));
        i += 2;
        continue;
      }
      if (b0 == 0x94 && b1 == 0x56) {  // a supplement character that GB has too
        Put(out, i, 0xA0C4);
        i += 2;
        continue;
      }
      // A supplement character outside the table stays whole, so that its
      // trail byte is not taken for the lead of the next character.
      if (b0 >= 0x81 && b0 < 0xA1 && IsBig5Trail(b1)) {
        i += 2;
        continue;
      }
    }
    ++i;  // single bytes (and a lead byte without its trail) are copied
  }
  return out;
}

std::string GBToBig5ByTable(std::string_view text) {
  const auto installed = Installed(false);
  const std::string_view cells = FindBig5GbTable("GBTOBIG");
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::string out(text);
  size_t i = 0;
  while (i < n) {
    const unsigned char b0 = p[i];
    if (i + 1 < n) {
      const unsigned char b1 = p[i + 1];
      const uint16_t code = static_cast<uint16_t>(b0 << 8 | b1);
      // Big5 lacks the white lenticular brackets: plain brackets stand in.
      if (code == 0xA1BC || code == 0xA1BD) {
        out[i] = code == 0xA1BC ? ' ' : ']';
        out[i + 1] = code == 0xA1BC ? '[' : ' ';
        i += 2;
        continue;
      }
      if (code == 0xCFE3) {  // 香 keeps its form
        Put(out, i, 0xADBB);
        i += 2;
        continue;
      }
      if (code == 0xBBE3) {  // 汇 as in the exchange's names
        Put(out, i, 0xB6D7);
        i += 2;
        continue;
      }
      if (b0 >= 0xA1 && b0 <= 0xF7 && b1 >= 0xA1 && b1 <= 0xFE) {
        const size_t index = (b0 - 0xA1u) * 94u + (b1 - 0xA1u);
        Put(out, i, Lookup(installed.get(), cells, code, index));
        i += 2;
        continue;
      }
      // Other double-byte characters of the GB code page stay whole.
      if (b0 >= 0x81 && b0 <= 0xFE && IsGbkTrail(b1)) {
        i += 2;
        continue;
      }
    }
    ++i;
  }
  return out;
}

void InstallBig5ToGBTable(std::unordered_map<uint16_t, uint16_t> table) { Install(true, std::move(table)); }

void InstallGBToBig5Table(std::unordered_map<uint16_t, uint16_t> table) { Install(false, std::move(table)); }

std::string ToUtf8FromBig5(std::string_view big5) { return DecodeBig5(big5, kReplacementUtf8); }

std::string ToUtf8FromGB(std::string_view gb) { return DecodeGB(gb, kReplacementUtf8); }

std::string ToUtf8FromWindows1252(std::string_view text) {
  return Convert(text, Source::kSingleByte, Descriptor("UTF-8", "CP1252"), reinterpret_cast<iconv_t>(-1),
                 kReplacementUtf8);
}

std::string FromUtf8ToBig5(std::string_view utf8) { return EncodeBig5(utf8); }

std::string FromUtf8ToGB(std::string_view utf8) { return EncodeGB(utf8); }

std::string Utf16LeToBig5(std::string_view utf16le) {
  if (utf16le.empty()) return {};
  std::string utf8 = Convert(utf16le, Source::kUtf16le, Descriptor("UTF-8", "UTF-16LE"), reinterpret_cast<iconv_t>(-1),
                             kReplacementUtf8);
  return EncodeBig5(utf8);
}
