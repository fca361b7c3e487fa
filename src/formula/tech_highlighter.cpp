/*
 * Colours a formula in one pass over its bytes. Each scanning state (plain text, either kind of
 * quoted text, either kind of comment) has a table that gives a byte its class, and HighlightText
 * changes state by pointing at another table. The constructor fills the tables before it adds
 * keywords, because a keyword marks its first byte in the plain-text table and a later fill would
 * wipe that mark. Highlight lays a default range over the whole text before the scan appends its
 * own.
 */
#include "formula/tech_highlighter.h"

#include <algorithm>

namespace {

enum : uint8_t {
  kNone = 0,
  kOpenDouble = 1,
  kCloseDouble = 2,
  kOpenSingle = 3,
  kCloseSingle = 4,
  kSlash = 5,
  kLineEnd = 6,
  kStar = 7,
  kKeyword = 8,
};

// A plain char may be negative, so it is made unsigned before it serves as a table index.
uint8_t Byte(char c) { return static_cast<uint8_t>(c); }

}  // namespace

CFormulaHighlighter::CFormulaHighlighter() {
  InitFormats();
  SetCommentColor(0x00AA00);
  SetStringColor(0xC80037);
  InitTables();
  AddDefaultKeywords();
}

CFormulaHighlighter::~CFormulaHighlighter() { ClearKeywords(); }

void CFormulaHighlighter::InitFormats() {
  m_default = CFormulaCharFormat{};
  m_comment = m_default;
  m_string = m_default;
}

void CFormulaHighlighter::InitTables() {
  m_normal.fill(kNone);
  m_doubleQuote.fill(kNone);
  m_singleQuote.fill(kNone);
  m_lineComment.fill(kNone);
  m_blockComment.fill(kNone);
  m_separator.fill(0);
  // Bytes not set here stay kNone, so a quote inside a comment or a slash inside quotes changes
  // nothing.
  m_normal['"'] = kOpenDouble;
  m_normal['\''] = kOpenSingle;
  m_normal['/'] = kSlash;
  m_doubleQuote['"'] = kCloseDouble;
  m_singleQuote['\''] = kCloseSingle;
  m_lineComment['\n'] = kLineEnd;
  m_blockComment['*'] = kStar;
  static const char kSeparators[] = "\n\r\t ;(){}[]*+-,=:/.><";
  for (const char* p = kSeparators; *p; ++p) m_separator[Byte(*p)] = 1;
  // The loop stops at the terminator, so a zero byte is made a separator by hand.
  m_separator[0] = 1;
}

void CFormulaHighlighter::AddDefaultKeywords() {
  AddKeywords("HIGH,OPEN,LOW,CLOSE,INPUT,SMA,EMA,WMA,REF,SUM,NVI", 0xFF0000, 0);
}

void CFormulaHighlighter::SetCommentColor(COLORREF color) {
  m_comment.mask = CFormulaCharFormat::kMaskColor;
  m_comment.color = color;
}

void CFormulaHighlighter::SetStringColor(COLORREF color) {
  m_string.mask = CFormulaCharFormat::kMaskColor;
  m_string.color = color;
}

bool CFormulaHighlighter::IsRem(std::string_view name) {
  if (name.size() != 3) return false;
  const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  return lower(name[0]) == 'r' && lower(name[1]) == 'e' && lower(name[2]) == 'm';
}

void CFormulaHighlighter::AddKeywords(std::string_view text, COLORREF color, int group) {
  size_t from = 0;
  // The bound is inclusive, yet the loop ends: the last piece sets comma to the size and from to
  // size + 1. Empty pieces, as in A,,B, are skipped; blanks are not trimmed.
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view piece = text.substr(from, comma - from);
    if (!piece.empty()) {
      if (IsRem(piece)) m_singleQuote['\n'] = kLineEnd;
      CFormulaCharFormat format = m_default;
      format.color = color;
      AddKeyword(piece, format, group);
    }
    from = comma + 1;
  }
}

void CFormulaHighlighter::AddKeyword(std::string_view name, const CFormulaCharFormat& format, int group) {
  if (name.empty()) return;
  m_normal[Byte(name[0])] = kKeyword;
  // std::string compares as unsigned bytes, as strcmp does.
  const auto at = std::lower_bound(m_keywords.begin(), m_keywords.end(), name,
                                   [](const Keyword& k, std::string_view n) { return std::string_view(k.text) < n; });
  if (at != m_keywords.end() && at->text == name) {
    *at = Keyword{std::string(name), format, group};
    return;
  }
  m_keywords.insert(at, Keyword{std::string(name), format, group});
}

void CFormulaHighlighter::ClearKeywords() {
  for (const Keyword& k : m_keywords) {
    m_normal[Byte(k.text[0])] = kNone;
    if (IsRem(k.text)) m_singleQuote['\n'] = kNone;
  }
  // The quote and slash classes share the table with the keywords' first
  // bytes: a keyword starting with one of them must not take it away.
  m_normal['"'] = kOpenDouble;
  m_normal['\''] = kOpenSingle;
  m_normal['/'] = kSlash;
  m_keywords.clear();
}

std::vector<std::string> CFormulaHighlighter::GetKeywords() const {
  std::vector<std::string> names;
  for (const Keyword& k : m_keywords) names.push_back(k.text);
  return names;
}

std::vector<CFormulaRange> CFormulaHighlighter::Highlight(std::string_view text) const {
  std::string upper(text);
  // Only ASCII letters change and each stays one byte, so positions in the copy equal those in the
  // text.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::vector<CFormulaRange> out;
  out.push_back({0, static_cast<int32_t>(upper.size()), m_default});
  HighlightText(upper, 0, out);
  return out;
}

void CFormulaHighlighter::HighlightText(std::string_view text, int32_t offset, std::vector<CFormulaRange>& out) const {
  const int32_t length = static_cast<int32_t>(text.size());
  const auto at = [&](int32_t i) -> uint8_t { return i >= 0 && i < length ? Byte(text[static_cast<size_t>(i)]) : 0; };
  // Ranges end inside the text: a run left open at the end stops there.
  const auto paint = [&](int32_t from, int32_t to, const CFormulaCharFormat& format) {
    to = std::min(to, offset + length);
    if (to > from) out.push_back({from, to, format});
  };
  const Table* table = &m_normal;
  // Where the open run began, in box positions: offset is already added in.
  int32_t s = 0;
  for (int32_t i = 0; i < length; ++i) {
    switch ((*table)[at(i)]) {
      case kOpenDouble:
        table = &m_doubleQuote;
        s = offset + i;
        break;
      case kOpenSingle:
        table = &m_singleQuote;
        s = offset + i;
        break;
      case kCloseSingle:
        // A quote between a backslash and another quote does not close: in '\'' the third byte is
        // passed over and the fourth closes, giving the range 0 to 4.
        if (at(i - 1) == '\\' && at(i + 1) == '\'') break;
        [[fallthrough]];
      case kCloseDouble:
        table = &m_normal;
        paint(s, offset + i + 1, m_string);
        break;
      case kSlash:
        if (at(i + 1) == '/' || at(i + 1) == '*') {
          table = at(i + 1) == '/' ? &m_lineComment : &m_blockComment;
          s = offset + i;
          ++i;
        }
        break;
      case kLineEnd:
        // For a CR LF pair the byte two back is the one before the CR, so a backslash there
        // carries the comment on to the next line.
        if (at(i - 2) == '\\') break;
        table = &m_normal;
        paint(s, offset + i + 1, m_comment);
        break;
      case kStar:
        if (at(i + 1) == '/') {
          ++i;
          table = &m_normal;
          paint(s, offset + i + 1, m_comment);
        }
        break;
      case kKeyword: {
        // A keyword must start the text or follow a separator, so SMA inside XSMA stays plain.
        if (i > 0 && !m_separator[at(i - 1)]) break;
        for (const Keyword& k : m_keywords) {
          const int32_t n = static_cast<int32_t>(k.text.size());
          if (text.substr(static_cast<size_t>(i), static_cast<size_t>(n)) != k.text) continue;
          // The word must end here too: SMA does not match in SMAX, and the loop goes on to the
          // names after it.
          if (i + n < length && !m_separator[at(i + n)]) continue;
          if (IsRem(k.text)) {
            // REM paints nothing yet; it opens a line comment that starts at its own first byte.
            table = &m_lineComment;
            s = offset + i;
          } else {
            paint(offset + i, offset + i + n, k.format);
            // The separator right after the keyword is passed over too.
            i += n;
          }
          break;
        }
        break;
      }
      default: break;
    }
  }
  if (table == &m_doubleQuote || table == &m_singleQuote) paint(s, offset + length + 1, m_string);
  if (table == &m_lineComment || table == &m_blockComment) paint(s, offset + length + 1, m_comment);
}
