// The colouring of a formula box: names from a keyword list in their own
// colour, quoted texts and comments in theirs, the rest in the default
// fixed-pitch format. A byte scanner over six class tables; it knows of the
// formula language only the keywords its owner gives it. The result is a
// list of coloured ranges that the box applies as character formats.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using COLORREF = uint32_t;  // 0x00BBGGRR

// What a range is drawn with, as the box's character format holds it.
struct CFormulaCharFormat {
  static constexpr uint32_t kMaskColor = 0x40000000;
  static constexpr uint32_t kMaskDefault = 0xF800000F;
  uint32_t mask = kMaskDefault;
  uint32_t effects = 0;
  int32_t height = 200;  // twips
  int32_t offset = 0;
  COLORREF color = 0;
  uint8_t charSet = 0;
  uint8_t pitchAndFamily = 0x31;  // fixed pitch, modern family
  std::string face = "Courier New";
};

// Characters [start, end) of the box take `format`.
struct CFormulaRange {
  int32_t start = 0;
  int32_t end = 0;
  CFormulaCharFormat format;
};

class CFormulaHighlighter {
 public:
  CFormulaHighlighter();
  virtual ~CFormulaHighlighter();
  CFormulaHighlighter(const CFormulaHighlighter&) = delete;
  CFormulaHighlighter& operator=(const CFormulaHighlighter&) = delete;

  void SetCommentColor(COLORREF color);
  void SetStringColor(COLORREF color);
  // Every comma-separated name of `text`, in `color`.
  void AddKeywords(std::string_view text, COLORREF color, int group);
  // One name; a name already listed is replaced.
  void AddKeyword(std::string_view name, const CFormulaCharFormat& format, int group);
  void ClearKeywords();
  // The keywords in list order (ascending bytes).
  std::vector<std::string> GetKeywords() const;

  // The whole text: the default format over all of it, then the coloured
  // ranges of the scan, in order (a later range wins where they meet).
  std::vector<CFormulaRange> Highlight(std::string_view text) const;
  // The scan of an upper-cased text whose first byte is character
  // `offset` of the box; appends the coloured ranges.
  void HighlightText(std::string_view text, int32_t offset, std::vector<CFormulaRange>& out) const;

  const CFormulaCharFormat& GetDefaultFormat() const { return m_default; }
  const CFormulaCharFormat& GetCommentFormat() const { return m_comment; }
  const CFormulaCharFormat& GetStringFormat() const { return m_string; }

 private:
  using Table = std::array<uint8_t, 256>;
  struct Keyword {
    std::string text;
    CFormulaCharFormat format;
    int group = 0;
  };
  void InitFormats();
  void InitTables();
  void AddDefaultKeywords();
  static bool IsRem(std::string_view name);

  Table m_normal{};
  Table m_doubleQuote{};
  Table m_singleQuote{};
  Table m_lineComment{};
  Table m_blockComment{};
  Table m_separator{};
  // Ascending byte order; a vector keeps the list's order and replacement.
  std::vector<Keyword> m_keywords;
  CFormulaCharFormat m_comment;
  CFormulaCharFormat m_string;
  CFormulaCharFormat m_default;
};
