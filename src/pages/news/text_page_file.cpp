/*
 * Saves and loads one text with its character format through a CArchive, and maps that format to
 * and from font settings. WriteTextPage tries the interface's code page first and falls back to
 * UTF-16 when converting back does not give the same text. ReadTextPage tells the two forms apart
 * by the length prefix, then takes the format bytes that follow. The block does not record its
 * code page, so writer and reader must pass the same interface language.
 */
#include "pages/news/text_page_file.h"

#include <algorithm>
#include <cstring>

#include "platform/archive.h"
#include "platform/textconv.h"

namespace {

void PutDword(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Undoes PutDword by shifting in the highest byte first. There is no range check here, so the
// caller must make sure that four bytes lie at `at`.
uint32_t GetDword(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

std::string ToCodePage(std::string_view utf8, int language) {
  return language == 3 ? FromUtf8ToGB(utf8) : FromUtf8ToBig5(utf8);
}

std::string FromCodePage(std::string_view bytes, int language) {
  return language == 3 ? ToUtf8FromGB(bytes) : ToUtf8FromBig5(bytes);
}

// UTF-8 to UTF-16 code units; a malformed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0xFFFD;
    // These defaults stand when no branch below matches: one byte is used up and gives U+FFFD. The
    // loop therefore moves on even at a sequence cut short by the end of the text, without reading
    // past it.
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<uint8_t>(s[i + 1]) & 0x3Fu);
      n = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<uint8_t>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<uint8_t>(s[i + 2]) & 0x3Fu);
      n = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<uint8_t>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<uint8_t>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<uint8_t>(s[i + 3]) & 0x3Fu);
      n = 4;
    }
    i += n;
    if (cp >= 0x10000) {
      // Above U+FFFF two units are needed. U+1F600 leaves 0xF600, whose upper bits 0x3D give
      // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf16LeToUtf8(std::string_view le) {
  std::string out;
  // An odd byte at the end is dropped, since a unit needs two.
  for (size_t i = 0; i + 1 < le.size(); i += 2) {
    uint32_t u = static_cast<uint8_t>(le[i]) | (static_cast<uint32_t>(static_cast<uint8_t>(le[i + 1])) << 8);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < le.size()) {
      const uint32_t lo =
          static_cast<uint8_t>(le[i + 2]) | (static_cast<uint32_t>(static_cast<uint8_t>(le[i + 3])) << 8);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // Joins the pair again: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // The extra step of `i` passes over the low half, which is already used.
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    } else if (u >= 0xD800 && u < 0xE000) {
      u = 0xFFFD;
    }
    PutUtf8(out, u);
  }
  return out;
}

// Writes the length in the shortest of three forms, which ReadTextPage undoes. 254 takes one byte,
// while 255 needs the 0xFF mark and a word. The word form stops at 0xFFFD because ReadTextPage
// takes the word 0xFFFE as the UTF-16 mark and 0xFFFF as the sign that a dword follows.
void WriteLength(CArchive& ar, uint32_t n) {
  if (n < 0xFF) {
    ar.WriteByte(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    ar.WriteByte(0xFF);
    ar.WriteWord(static_cast<uint16_t>(n));
  } else {
    ar.WriteByte(0xFF);
    ar.WriteWord(0xFFFF);
    ar.WriteDword(n);
  }
}

}  // namespace

// Builds the record field by field, so the struct's layout in memory does not matter: six dwords
// make 24 bytes, two single bytes 26, the face name 58 and the padding 60. FromBytes relies on
// these same offsets.
std::string CCharFormat::ToBytes() const {
  std::string out;
  out.reserve(kSize);
  PutDword(out, kSize);
  PutDword(out, dwMask);
  PutDword(out, dwEffects);
  PutDword(out, static_cast<uint32_t>(yHeight));
  PutDword(out, static_cast<uint32_t>(yOffset));
  PutDword(out, crTextColor);
  out.push_back(static_cast<char>(bCharSet));
  out.push_back(static_cast<char>(bPitchAndFamily));
  out.append(szFaceName.data(), szFaceName.size());
  out.append(2, '\0');
  return out;
}

CCharFormat CCharFormat::FromBytes(std::string_view b) {
  CCharFormat f;
  // A short block gives the default format rather than an error. The stored size dword at offset 0
  // is not looked at.
  if (b.size() < kSize) return f;
  f.dwMask = GetDword(b, 4);
  f.dwEffects = GetDword(b, 8);
  f.yHeight = static_cast<int32_t>(GetDword(b, 12));
  f.yOffset = static_cast<int32_t>(GetDword(b, 16));
  f.crTextColor = GetDword(b, 20);
  f.bCharSet = static_cast<uint8_t>(b[24]);
  f.bPitchAndFamily = static_cast<uint8_t>(b[25]);
  std::memcpy(f.szFaceName.data(), b.data() + 26, f.szFaceName.size());
  return f;
}

std::string CCharFormat::FaceName() const {
  const auto* end = std::find(szFaceName.begin(), szFaceName.end(), '\0');
  return std::string(szFaceName.begin(), end);
}

void CCharFormat::SetFaceName(std::string_view face) {
  // Clearing the whole array first removes the tail of a longer earlier name, which would
  // otherwise be written to the file.
  szFaceName.fill('\0');
  // One byte stays for the NUL.
  std::memcpy(szFaceName.data(), face.data(), std::min(face.size(), szFaceName.size() - 1));
}

CTextPageFont FontFromCharFormat(const CCharFormat& f) {
  CTextPageFont font;
  font.face = f.FaceName();
  // The division loses the remainder: 200 twips become 13 pixels, and CharFormatFromFont turns
  // those into 195 twips. A trip through the font can therefore change the stored height.
  font.pixelHeight = f.yHeight / CCharFormat::kTwipsPerPixel;
  font.weight = (f.dwEffects & CCharFormat::kBold) ? 700 : 400;
  font.italic = (f.dwEffects & CCharFormat::kItalic) != 0;
  font.underline = (f.dwEffects & CCharFormat::kUnderline) != 0;
  font.strikeOut = (f.dwEffects & CCharFormat::kStrikeOut) != 0;
  font.color = (f.dwEffects & CCharFormat::kAutoColor) ? 0 : f.crTextColor;
  font.charSet = f.bCharSet;
  font.pitchAndFamily = f.bPitchAndFamily;
  return font;
}

CCharFormat CharFormatFromFont(const CTextPageFont& font) {
  CCharFormat f;
  f.dwMask = CCharFormat::kMaskAll;
  // The automatic colour flag is not set here, so a format that had it comes back with an explicit
  // colour 0.
  f.dwEffects = (font.weight >= 700 ? CCharFormat::kBold : 0) | (font.italic ? CCharFormat::kItalic : 0) |
                (font.underline ? CCharFormat::kUnderline : 0) | (font.strikeOut ? CCharFormat::kStrikeOut : 0);
  f.yHeight = font.pixelHeight * CCharFormat::kTwipsPerPixel;
  f.crTextColor = font.color & 0x00FFFFFFu;
  f.bCharSet = font.charSet;
  f.bPitchAndFamily = font.pitchAndFamily;
  f.SetFaceName(font.face);
  return f;
}

void WriteTextPage(CArchive& ar, std::string_view utf8, const CCharFormat& format, int interfaceLanguage) {
  const std::string bytes = ToCodePage(utf8, interfaceLanguage);
  // The round trip is the test for characters the code page lacks, as those do not come back the
  // same.
  if (FromCodePage(bytes, interfaceLanguage) == utf8) {
    ar.WriteString(bytes);
  } else {
    // A character the code page lacks: the UTF-16 form keeps every one.
    const std::u16string units = Utf8ToUtf16(utf8);
    ar.WriteByte(0xFF);
    ar.WriteWord(0xFFFE);
    WriteLength(ar, static_cast<uint32_t>(units.size()));
    for (char16_t u : units) ar.WriteWord(static_cast<uint16_t>(u));
  }
  ar.Write(format.ToBytes());
}

void ReadTextPage(CArchive& ar, std::string& utf8, CCharFormat& format, int interfaceLanguage) {
  bool unicode = false;
  uint32_t length = ar.ReadByte();
  if (length == 0xFF) {
    length = ar.ReadWord();
    if (length == 0xFFFE) {
      unicode = true;
      length = ar.ReadByte();
      if (length == 0xFF) length = ar.ReadWord();
    }
    if (length == 0xFFFF) length = ar.ReadDword();
  }
  // Counted in 64 bits, because doubling a 32-bit length could wrap round and slip under the check
  // below. That check comes before the read, so a damaged length does not ask for a huge buffer.
  const uint64_t bytes = unicode ? uint64_t{length} * 2 : length;
  if (bytes > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, "text longer than the data left");
  const std::string raw = ar.ReadBytes(static_cast<size_t>(bytes));
  const std::string block = ar.ReadBytes(CCharFormat::kSize);
  // The caller's text and format are set only after both reads, so an exception on the way leaves
  // them as they were.
  utf8 = unicode ? Utf16LeToUtf8(raw) : FromCodePage(raw, interfaceLanguage);
  format = CCharFormat::FromBytes(block);
}
