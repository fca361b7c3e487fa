// Build-time generator of the Big5<->GB character tables "BIGTOGB" and
// "GBTOBIG". Characters are decoded with iconv, given their simplified or
// traditional form by ICU's transliterators, and encoded back with iconv.
// The output is a C++ source holding both tables as little-endian bytes in
// the resource layout:
//   BIGTOGB: 94 rows (Big5 lead 0xA1-0xFE) x 157 cells (trail 0x40-0x7E,
//            then 0xA1-0xFE); each cell the GB code, lead byte high.
//   GBTOBIG: 87 rows (GB lead 0xA1-0xF7) x 94 cells (trail 0xA1-0xFE); each
//            cell the Big5 code, lead byte high.
// Every cell holds a real double-byte code: a character without a form in
// the target code page keeps its own form where the target has it, else
// becomes the full-width question mark of the target.
#include <iconv.h>
#include <unicode/translit.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kGBQuestion = 0xA3BF;    // full-width '?' in GB
constexpr uint16_t kBig5Question = 0xA148;  // full-width '?' in Big5

class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted, or false.
  bool Run(const std::string& in, std::string& out) {
    out.clear();
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> src(in.begin(), in.end());
    char* inp = src.data();
    size_t inleft = src.size();
    char buf[64];
    char* outp = buf;
    size_t outleft = sizeof buf;
    if (iconv(m_cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft != 0) return false;
    if (iconv(m_cd, nullptr, nullptr, &outp, &outleft) == static_cast<size_t>(-1)) return false;
    out.assign(buf, static_cast<size_t>(outp - buf));
    return true;
  }

 private:
  iconv_t m_cd;
};

bool IsBig5Code(const std::string& s) {
  if (s.size() != 2) return false;
  const auto lead = static_cast<unsigned char>(s[0]);
  const auto trail = static_cast<unsigned char>(s[1]);
  return lead >= 0x81 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
}

bool IsGBCode(const std::string& s) {
  if (s.size() != 2) return false;
  const auto lead = static_cast<unsigned char>(s[0]);
  const auto trail = static_cast<unsigned char>(s[1]);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// A private-use character: code page 950 decodes its user-defined rows so,
// where the Hong Kong supplement has real characters.
bool IsPrivateUse(const std::string& utf8) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
  if (s.countChar32() != 1) return false;
  const UChar32 c = s.char32At(0);
  return c >= 0xE000 && c <= 0xF8FF;
}

uint16_t Code(const std::string& s) {
  return static_cast<uint16_t>((static_cast<unsigned char>(s[0]) << 8) | static_cast<unsigned char>(s[1]));
}

// One character (UTF-8) mapped by the transliterator; only a single code
// point is accepted as the result.
std::string MapOne(icu::Transliterator& t, const std::string& utf8) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
  t.transliterate(s);
  if (s.countChar32() != 1) return utf8;
  std::string out;
  s.toUTF8String(out);
  return out;
}

// The first of the encoders that gives a code the test accepts.
bool EncodeFirst(const std::string& utf8, std::initializer_list<Converter*> encoders,
                 bool (*accept)(const std::string&), uint16_t& code) {
  std::string out;
  for (Converter* e : encoders)
    if (e->Ok() && e->Run(utf8, out) && accept(out)) {
      code = Code(out);
      return true;
    }
  return false;
}

void WriteArray(std::FILE* f, const char* name, const std::vector<uint16_t>& cells) {
  std::fprintf(f, "extern const unsigned char %s[%zu];\n", name, cells.size() * 2);
  std::fprintf(f, "const unsigned char %s[%zu] = {", name, cells.size() * 2);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i % 8 == 0) std::fprintf(f, "\n ");
    std::fprintf(f, " 0x%02x, 0x%02x,", cells[i] & 0xFF, cells[i] >> 8);
  }
  std::fprintf(f, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
    return 2;
  }
  Converter big5Decode("UTF-8", "CP950");
  Converter hkscsDecode("UTF-8", "BIG5-HKSCS");
  Converter gbDecode("UTF-8", "GB2312");
  Converter gb2312Encode("GB2312", "UTF-8");
  Converter gbkEncode("CP936", "UTF-8");
  Converter big5Encode("CP950", "UTF-8");
  Converter hkscsEncode("BIG5-HKSCS", "UTF-8");
  for (Converter* c : {&big5Decode, &gbDecode, &gb2312Encode, &gbkEncode, &big5Encode})
    if (!c->Ok()) {
      std::fprintf(stderr, "iconv lacks a needed encoding\n");
      return 1;
    }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> toSimplified(
      icu::Transliterator::createInstance("Traditional-Simplified", UTRANS_FORWARD, status));
  std::unique_ptr<icu::Transliterator> toTraditional(
      icu::Transliterator::createInstance("Simplified-Traditional", UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !toSimplified || !toTraditional) {
    std::fprintf(stderr, "ICU lacks the traditional/simplified transliterators: %s\n", u_errorName(status));
    return 1;
  }

  std::vector<uint16_t> bigToGb;
  bigToGb.reserve(94 * 157);
  for (int lead = 0xA1; lead <= 0xFE; ++lead)
    for (int col = 0; col < 157; ++col) {
      const int trail = col < 63 ? 0x40 + col : 0xA1 + (col - 63);
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8;
      uint16_t cell = kGBQuestion;
      const bool standard = big5Decode.Run(bytes, utf8) && !IsPrivateUse(utf8);
      if (standard || (hkscsDecode.Ok() && hkscsDecode.Run(bytes, utf8) && !IsPrivateUse(utf8))) {
        const std::string simple = MapOne(*toSimplified, utf8);
        if (!EncodeFirst(simple, {&gb2312Encode, &gbkEncode}, IsGBCode, cell))
          EncodeFirst(utf8, {&gb2312Encode, &gbkEncode}, IsGBCode, cell);
      }
      bigToGb.push_back(cell);
    }

  // Where the chosen traditional form is not in standard Big5, a standard
  // Big5 character that simplifies to the GB character keeps the round trip.
  std::vector<uint16_t> inverse(0x10000, 0);
  for (int lead = 0xFE; lead >= 0xA1; --lead)
    for (int col = 156; col >= 0; --col) {
      const int trail = col < 63 ? 0x40 + col : 0xA1 + (col - 63);
      std::string utf8;
      if (!big5Decode.Run(std::string{static_cast<char>(lead), static_cast<char>(trail)}, utf8) || IsPrivateUse(utf8))
        continue;
      const uint16_t gb = bigToGb[static_cast<size_t>((lead - 0xA1) * 157 + col)];
      if (gb != kGBQuestion) inverse[gb] = static_cast<uint16_t>(lead << 8 | trail);  // the lowest code wins
    }

  std::vector<uint16_t> gbToBig;
  gbToBig.reserve(87 * 94);
  for (int lead = 0xA1; lead <= 0xF7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8;
      uint16_t cell = kBig5Question;
      if (gbDecode.Run(bytes, utf8)) {
        const std::string traditional = MapOne(*toTraditional, utf8);
        const uint16_t gb = static_cast<uint16_t>(lead << 8 | trail);
        if (!EncodeFirst(traditional, {&big5Encode}, IsBig5Code, cell) &&
            !EncodeFirst(utf8, {&big5Encode}, IsBig5Code, cell)) {
          if (inverse[gb] != 0)
            cell = inverse[gb];
          else if (!EncodeFirst(traditional, {&hkscsEncode}, IsBig5Code, cell))
            EncodeFirst(utf8, {&hkscsEncode}, IsBig5Code, cell);
        }
      }
      gbToBig.push_back(cell);
    }

  toSimplified.reset();
  toTraditional.reset();
  u_cleanup();

  const std::string tmp = std::string(argv[1]) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
    return 1;
  }
  std::fprintf(f, "// Generated by make_big5gb_tables at build time; do not edit.\n");
  WriteArray(f, "kBigToGbTableBytes", bigToGb);
  WriteArray(f, "kGbToBigTableBytes", gbToBig);
  const bool ok = std::fflush(f) == 0 && std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
