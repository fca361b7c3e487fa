/*
 * Works out chevron entries, menu image numbers, mnemonics and tooltip placement from plain
 * values. The tooltip class alone keeps state: `Show` stores the anchor and text, `Place` computes
 * a position from that anchor, and `Hide` clears just the shown flag.
 */
#include "shell/frame_bars.h"

#include <cctype>

namespace framebars {

std::vector<ChevronItem> ChevronItems(const std::vector<BarButton>& buttons, int visibleWidth) {
  std::vector<ChevronItem> items;
  for (const BarButton& b : buttons) {
    if (b.IsSeparator()) {
      // Separators are held back until a button is listed and are never doubled, so removing one
      // trailing entry after the loop is enough.
      if (!items.empty() && items.back().command != 0) items.push_back({0, true});
      continue;
    }
    const bool wholly = b.left >= 0 && b.right <= visibleWidth;
    if (!wholly) items.push_back({b.command, b.enabled});
  }
  if (!items.empty() && items.back().command == 0) items.pop_back();
  return items;
}

int ImageIndexOf(int command, const std::vector<std::vector<int>>& bars) {
  int index = 0;
  for (const auto& bar : bars)
    for (int c : bar) {
      if (c == 0) continue;
      if (c == command) return index;
      ++index;
    }
  return -1;
}

char MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      // Steps over both ampersands, so "A&&B&Cut" gives C.
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

bool CToolTipState::Show(Point at, const std::string& text, bool bold, bool utf8, bool& hideFirst) {
  hideFirst = false;
  // `Hide` keeps the anchor, so asking again at the same point after hiding still returns false.
  if (at == m_anchor) return false;
  hideFirst = !(m_bShown && SameNoCase(text, m_strText));
  m_anchor = at;
  m_strText = text;
  m_bShown = true;
  m_bUtf8 = utf8;
  m_bBold = bold;
  return true;
}

bool CToolTipState::Hide() {
  const bool was = m_bShown;
  m_bShown = false;
  return was;
}

CToolTipState::Point CToolTipState::Place(int width, int height, int clientWidth, int clientHeight) const {
  Point p;
  p.x = m_anchor.x + width > clientWidth ? m_anchor.x - width : m_anchor.x;
  // Height and the 30 gap both count: anchor 560, height 20 and client height 600 make 610, so the
  // tip goes to 540.
  p.y = m_anchor.y + height + 30 > clientHeight ? m_anchor.y - height : m_anchor.y + 30;
  return p;
}

std::vector<std::string> CToolTipState::SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    line.push_back(c);
  }
  // Empty text still gives one empty line, while a final line break adds none.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

}  // namespace framebars
