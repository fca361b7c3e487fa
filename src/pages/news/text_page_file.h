// The text page's file block: the whole text, then the edit's default
// character format as the 60-byte CHARFORMAT record, and the mapping of
// that record to the font the page shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CArchive;

struct CCharFormat {
  static constexpr uint32_t kSize = 60;
  static constexpr uint32_t kBold = 0x1;
  static constexpr uint32_t kItalic = 0x2;
  static constexpr uint32_t kUnderline = 0x4;
  static constexpr uint32_t kStrikeOut = 0x8;
  static constexpr uint32_t kAutoColor = 0x40000000;
  static constexpr uint32_t kMaskAll = 0x1 | 0x2 | 0x4 | 0x8 | 0x80000000u | 0x40000000 | 0x20000000 | 0x08000000;
  static constexpr int kTwipsPerPixel = 15;

  uint32_t cbSize = kSize;
  uint32_t dwMask = 0;
  uint32_t dwEffects = 0;
  int32_t yHeight = 0;
  int32_t yOffset = 0;
  uint32_t crTextColor = 0;  // 0x00BBGGRR
  uint8_t bCharSet = 0;
  uint8_t bPitchAndFamily = 0;
  std::array<char, 32> szFaceName{};

  // The 60 bytes as they lie in the file (two bytes of padding at the end).
  std::string ToBytes() const;
  // From 60 bytes; the face name ends at its first NUL or after 32 bytes.
  static CCharFormat FromBytes(std::string_view bytes);
  std::string FaceName() const;
  void SetFaceName(std::string_view face);
};

// The font a character format stands for, as the font dialog starts.
struct CTextPageFont {
  std::string face;
  int pixelHeight = 0;  // twips / 15, truncated
  int weight = 400;     // 700 when bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint32_t color = 0;  // 0x00BBGGRR
  uint8_t charSet = 0;
  uint8_t pitchAndFamily = 0;
};
CTextPageFont FontFromCharFormat(const CCharFormat& format);
CCharFormat CharFormatFromFont(const CTextPageFont& font);

// The page's block: `utf8` is the text as the edit holds it. The text goes
// as an archive string in the interface's code page (GB for language 3,
// else Big5), or in the archive's UTF-16 form when the code page lacks one
// of its characters.
void WriteTextPage(CArchive& ar, std::string_view utf8, const CCharFormat& format, int interfaceLanguage);
// Reads the block back; the text comes as UTF-8 whichever form it was
// stored in. Throws CArchiveException on truncated data.
void ReadTextPage(CArchive& ar, std::string& utf8, CCharFormat& format, int interfaceLanguage);
