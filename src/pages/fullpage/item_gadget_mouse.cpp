// What an item gadget does with the mouse: tips over broker numbers and
// codes, clicks that enter them into the page's symbol gadget or turn the
// page of a paged list, and the right click's item context menu.
#include <algorithm>
#include <cstdio>
#include <map>

#include "pages/fullpage/item_gadget_mouse.h"

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_commands.h"
#include "pages/fullpage/symbol_gadget.h"
#include "platform/digits.h"
#include "platform/textconv.h"
#include "platform/trim.h"

namespace {

// The cell count and size must match those the drawing code uses, or the mouse reads a different
// group than the one shown.
constexpr int kMouseBrokerCells = 4;
constexpr size_t kMouseBrokerCellBytes = 5;
// A code list on one line places at most this many entries.
constexpr size_t kMouseChainEntries = 20;
// Linked text continues in the gadgets this many text columns away.
constexpr int kMouseLinkedStep = 18;
constexpr const char* kMouseNextPage = "Next Page";
constexpr const char* kMousePreviousPage = "Previous Page";

std::string MouseNumberText(long n) { return std::to_string(n); }

}  // namespace

// ---- shared with the item objects of object pages ----

std::string ItemTipText(long number, const std::string& name) {
  // The number comes before the name with at least four digits: 7 and "ABC" give "0007 ABC", and
  // 12345 gives "12345 ABC". Below 1 the name stands alone.
  char buffer[32];
  if (number >= 1 && number <= 9999)
    std::snprintf(buffer, sizeof buffer, "%04ld ", number);
  else if (number >= 10000)
    std::snprintf(buffer, sizeof buffer, "%ld ", number);
  else
    buffer[0] = '\0';
  return buffer + name;
}

std::string BrokerGroupAt(const std::string& value, int cell) {
  // Cell 1 of "0001 0002 " starts at byte 5 and gives "0002 ". A cell past the end gives five
  // blanks. The cell must not be negative, so callers first rule out the -1 of BrokerCellAt.
  const size_t at = static_cast<size_t>(cell) * kMouseBrokerCellBytes;
  std::string text = value.size() > at ? value.substr(at, kMouseBrokerCellBytes) : std::string();
  text.resize(kMouseBrokerCellBytes, ' ');
  return text;
}

bool BrokerGroupHoldsNumber(const std::string& group) {
  // Testing the fourth byte as well separates "0123 " from short texts such as "+1s  ".
  return group.size() >= 4 && IsDigit(group[0]) && IsDigit(group[3]);
}

// Changes the text as well as judging it. A refused text comes back empty, except a price, which
// comes back trimmed.
int CheckCodeToken(std::string& text, const std::string& market) {
  text = std::string(Trim(text));
  bool digit = false;
  for (char c : text) {
    // The range from ';' to 'z' takes in the letters and also signs such as '=' and '>'. Blanks
    // inside the text are refused.
    const bool allowed = c == '*' || c == ',' || c == '.' || c == '/' || IsDigit(c) || (c >= ';' && c <= 'z');
    if (!allowed) {
      text.clear();
      return 0;
    }
    digit = digit || IsDigit(c);
  }
  if (!digit) {
    text.clear();
    return 0;
  }
  // A digit right before the first point makes it a price.
  const size_t dot = text.find('.');
  // "12.5" is refused as a price, while ".123" passes this test because nothing stands before the
  // point.
  if (dot != std::string::npos && dot > 0 && IsDigit(text[dot - 1])) return 0;
  // Outside the HK market a code may not begin with a digit. The text cannot be empty here, since
  // a digit was found in it.
  if (!GadgetEqualNoCase(market, "HK") && IsDigit(text[0])) {
    text.clear();
    return 0;
  }
  // The search skips the first character, so "0005*12" becomes "0005" but a leading star stays.
  const size_t star = text.find('*', 1);
  if (star != std::string::npos) text.resize(star);
  return 1;
}

std::string TipSymbolName(const CGadgetHost& page, const std::string& code, bool toGB) {
  std::string name = page.GetSymbolName(code, page.GetLanguage() == 1 ? 'e' : 'c');
  if (toGB) name = Big5ToGB(name);
  return name;
}

// These types form two chains of gadgets, 29-55-56-57 and 58-59-60, in which one code list runs on
// from gadget to gadget.
bool IsCodeChainType(long type) { return type == 29 || (type >= 55 && type <= 60); }

// Returns 0 at the end of a chain, so 57 does not lead on to 58. PreviousInCodeChain must stay the
// exact reverse.
long NextInCodeChain(long type) {
  switch (type) {
    case 29: return 55;
    case 55: return 56;
    case 56: return 57;
    case 58: return 59;
    case 59: return 60;
    default: return 0;
  }
}

long PreviousInCodeChain(long type) {
  switch (type) {
    case 55: return 29;
    case 56: return 55;
    case 57: return 56;
    case 59: return 58;
    case 60: return 59;
    default: return 0;
  }
}

std::string CodeChainCodeAt(const std::map<long, std::string>& values, long type,
                            const std::vector<std::string>& entries, int width, int height, int cells,
                            CGadgetPoint point) {
  // Finds the code by repeating the grid layout in client coordinates, so it relies on the text
  // having been drawn with the same width and number of cells.
  if (cells <= 0 || entries.empty()) return {};
  const auto ownAt = values.find(type);
  const std::string own = ownAt != values.end() ? ownAt->second : std::string();
  const int q = width / cells;
  // The leftover pixels widen the first cells by one each. At 205 pixels and 20 cells, q is 10 and
  // r is 5, so a four-digit first entry ends at 44 and the next starts at 55.
  int r = width % cells;
  const size_t placed = std::min(entries.size(), kMouseChainEntries);
  int x = 0;
  // A hit equal to placed means that no entry lies under the point.
  size_t hit = placed;
  CGadgetRect hitRect;
  for (size_t i = 0; i < placed; ++i) {
    const size_t length = entries[i].size();
    if (length == 0) continue;
    CGadgetRect rect{x, 0, x, height};
    for (size_t c = 0; c < length; ++c) {
      rect.right += q;
      if (r > 0) {
        ++rect.right;
        --r;
      }
    }
    // One cell is left for the comma, so a point on a comma hits nothing.
    x = rect.right + q;
    if (r > 0 && i + 1 < entries.size()) {
      ++x;
      --r;
    }
    if (hit == placed && rect.Contains(point)) {
      hit = i;
      hitRect = rect;
    }
  }
  if (hit == placed) return {};
  const std::string& entry = entries[hit];
  // At least one pixel, because the marker test below divides by it.
  const int perChar = std::max(hitRect.Width() / static_cast<int>(entry.size()), 1);
  std::string full = entry;
  // A code can be split across two gadgets. If this value ends in "00" and the next one starts
  // with "05,", pointing at the last entry gives "0005". A comma at either side of the join means
  // the code is already whole.
  const long next = NextInCodeChain(type);
  if (const auto after = values.find(next);
      hit + 1 == entries.size() && entries.size() > 1 && next != 0 && after != values.end()) {
    if (!own.empty() && own.back() != ',' && (after->second.empty() || after->second[0] != ','))
      full += after->second.substr(0, after->second.find(','));
  }
  // The same join to the left: with "0001,00" before and "02,0003" here, the first entry becomes
  // "0002". A previous value without a comma is taken whole.
  const long previous = PreviousInCodeChain(type);
  if (const auto before = values.find(previous); hit == 0 && previous != 0 && before != values.end()) {
    const std::string& text = before->second;
    if (!own.empty() && own[0] != ',' && !text.empty() && text.back() != ',') {
      const size_t comma = text.rfind(',');
      full = text.substr(comma == std::string::npos ? 0 : comma + 1) + full;
    }
  }
  const size_t marker = entry.find("<=");
  if (marker != std::string::npos) {
    // An entry such as "0005<=0006" holds two codes, so the character under the point decides.
    // Characters 0 to 3 give "0005", 4 and 5 lie on the marker and give nothing, and from 6 on the
    // second code is returned.
    const int over = (point.x - hitRect.left) / perChar;
    // The code after the marker starts one place later at a chain's start.
    const size_t skip = hit == 0 && (type == 29 || type == 58) ? 3 : 2;
    if (over < static_cast<int>(marker)) return entry.substr(0, marker);
    if (over >= static_cast<int>(marker) + 2 && marker + skip <= entry.size()) return entry.substr(marker + skip);
    return {};
  }
  // An entry with any other "=", such as "=>", is not a code and gives no tip.
  if (entry.find('=') == std::string::npos) return full;
  return {};
}

// ---- the item gadget ----

std::vector<std::string> CItemGadget::SplitTokens(const std::string& text, char delimiter) {
  // Two delimiters in a row give an empty piece, and an empty text gives one empty piece, so
  // callers must expect empty strings. Cut at ",", the text "0001*0002*3,0004" gives "0001",
  // "0002" and "0004"; the "3" is dropped for being shorter than three characters.
  std::vector<std::string> out;
  const std::string_view whole = Trim(text);
  size_t start = 0;
  while (true) {
    const size_t end = whole.find(delimiter, start);
    const std::string piece(
        Trim(whole.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (piece.find('*') == std::string::npos) {
      out.push_back(piece);
    } else {
      size_t from = 0;
      while (true) {
        const size_t star = piece.find('*', from);
        const std::string part(
            Trim(std::string_view(piece).substr(from, star == std::string::npos ? std::string::npos : star - from)));
        // The part after the last "*" counts only when it is a real code.
        if (star == std::string::npos) {
          if (part.size() > 2) out.push_back(part);
          break;
        }
        if (!part.empty()) out.push_back(part);
        from = star + 1;
      }
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

int CItemGadget::IsCodeToken(std::string& text) const {
  // Without an owner the HK rule applies, which accepts codes that begin with a digit.
  return CheckCodeToken(text, m_owner != nullptr ? m_owner->GetPageMarket() : std::string("HK"));
}

std::string CItemGadget::HitRowEntry(CGadgetPoint point) const {
  // The rows were recorded in the coordinates they were drawn in, so the client point is moved by
  // the corner of the draw rectangle before the test.
  const CGadgetPoint at{point.x + m_drawRect.left, point.y + m_drawRect.top};
  for (size_t i = 0; i < m_rowRects.size() && i < m_rowTexts.size(); ++i)
    if (m_rowRects[i].Contains(at)) return m_rowTexts[i];
  return {};
}

std::string CItemGadget::GetContextSymbol() const {
  // The last code hovered over comes first. A gadget of type L175 without one falls back to the
  // symbol gadget it names as its controller.
  if (m_hoverText.empty() && GetProperty("UnifiedType") == "L175" && m_owner != nullptr) {
    const CGadgetProperties* symbol = m_owner->FindGadgetByName(GetProperty("ControllingSymbol"));
    if (symbol != nullptr && symbol->GetKind() == kWindowGadgetSymbol) return symbol->GetProperty("ActionSymbol");
  }
  return m_hoverText;
}

std::string CItemGadget::SymbolName(const std::string& code, bool convert) const {
  // Both conditions must hold: the caller asks for conversion and the page is in conversion mode
  // 2. The owner is used unchecked, so callers test it first.
  return TipSymbolName(*m_owner, code, convert && m_owner->GetNameConversionMode() == 2);
}

void CItemGadget::ShowTipText(CGadgetPoint point, const std::string& text, bool hand) {
  // The cursor is set before the empty test, so a call with empty text and no hand resets it
  // without showing a tip.
  if (m_window) m_window->SetHandCursor(hand);
  if (text.empty()) return;
  m_owner->ShowGadgetTip({point.x + m_drawRect.left, point.y + m_drawRect.top}, text);
}

void CItemGadget::ShowNumberTip(CGadgetPoint point, long number, const std::string& name) {
  ShowTipText(point, ItemTipText(number, name), number >= 1);
}

int CItemGadget::BrokerCellAt(CGadgetPoint point) const {
  // At a width of 200 each column has 50 pixels. With "1234" measuring 32, a number in cell 1 is
  // hit from 51 to 81, and a name up to 91. Before the first broker draw the measured width is 0,
  // so no number can be hit.
  const int w = m_windowRect.Width() / kMouseBrokerCells;
  // Broker names fill the column; numbers only the width of "1234". The
  // gadget font is fixed-pitch: a blank is a quarter of that width.
  const int t = m_owner->ShowsBrokerNames() ? w - m_numberWidth / 4 : m_numberWidth;
  for (int cell = 0; cell < kMouseBrokerCells; ++cell)
    if (point.x > cell * w && point.x < cell * w + t) return cell;
  return -1;
}

void CItemGadget::BrokerTip(CGadgetPoint point) {
  const std::string value = GetProperty("Value");
  const int cell = BrokerCellAt(point);
  if (cell < 0 || value.empty()) return;
  const std::string text = BrokerGroupAt(value, cell);
  long n = 0;
  std::string name;
  if (BrokerGroupHoldsNumber(text)) {
    n = GadgetTextToLong(text);
    // Digits that make no valid number, such as "0000", are shown as they stand without a lookup.
    if (n < 1) {
      name = text.substr(0, 4);
    } else {
      const int language = m_owner->GetLanguage();
      // The lookup counts languages from 0, so page language 1 asks for 0 and language 3 for 2.
      name = m_owner->GetBrokerText(static_cast<int>(n), language == 1 ? 0 : language - 1);
      if (language != 1 && m_owner->GetNameConversionMode() == 2) name = Big5ToGB(name);
    }
  } else {
    name = text.substr(0, 4);
  }
  ShowNumberTip(point, n, std::string(Trim(name)));
  m_owner->SetGadgetTipFlag();
}

void CItemGadget::ChainTip(CGadgetPoint point) {
  const std::string type = GetProperty("UnifiedType");
  // Drops the leading sign, so "+55" gives 55.
  const long t = type.size() > 1 ? GadgetTextToLong(std::string_view(type).substr(1)) : 0;
  if (!IsCodeChainType(t)) return;
  // Collects the values of all chain gadgets on the page, since a code cut at this gadget's edge
  // continues in a neighbour. This gadget's own value is read from the same map by its type.
  std::map<long, std::string> values;
  for (CGadgetProperties* gadget : m_owner->GetLanguageGadgets()) {
    if (gadget == nullptr || gadget->GetKind() != kWindowGadgetItem) continue;
    const std::string unified = gadget->GetProperty("UnifiedType");
    if (unified.size() < 2 || unified[0] != '+') continue;
    const long kind = GadgetTextToLong(std::string_view(unified).substr(1));
    if (IsCodeChainType(kind)) values[kind] = gadget->GetProperty("Value");
  }
  const auto own = values.find(t);
  const std::vector<std::string> entries = SplitTokens(own != values.end() ? own->second : std::string(), ',');
  const std::string code =
      CodeChainCodeAt(values, t, entries, m_windowRect.Width(), m_windowRect.Height(), m_displayWidth, point);
  // Between codes the last one found stays in m_hoverText, so a click there still enters it.
  if (code.empty()) return;
  const long n = GadgetTextToLong(code);
  ShowNumberTip(point, n, SymbolName(MouseNumberText(n), true));
  m_hoverText = code;
}

void CItemGadget::PagedTip(CGadgetPoint point) {
  // Unlike the one-line list, this clears the hover text when the point is on no entry, and the
  // last branch then takes the hand cursor away.
  m_hoverText = HitRowEntry(point);
  if (m_hoverText.find("=>") != std::string::npos) {
    ShowTipText(point, kMouseNextPage, true);
  } else if (m_hoverText.find("<=") != std::string::npos) {
    ShowTipText(point, kMousePreviousPage, true);
  } else if (!m_hoverText.empty()) {
    ShowNumberTip(point, GadgetTextToLong(m_hoverText), SymbolName(m_hoverText, m_owner->GetLanguage() == 3));
  } else {
    ShowTipText(point, {}, false);
  }
}

void CItemGadget::LinkedTextTip(CGadgetPoint point) {
  m_hoverText.clear();
  const std::string own = GetProperty("Value");
  std::string line = own;
  std::string fromLeft, fromRight;
  int row = 0, column = 0, width = 0;
  // The position in text columns is what leads to the neighbours that hold the rest of a cut word.
  GetTextCell(row, column, width);
  if (!line.empty() && line[0] != ' ') {
    // A first character that is not blank may be the middle of a word. A star within the first
    // four bytes rules that out: the line then starts three bytes after the star and the left
    // gadget is not asked.
    const size_t star = line.find('*');
    if (star != std::string::npos && star < 4) {
      line = line.substr(std::min(star + 3, line.size()));
    } else if (const CGadgetProperties* left = m_owner->FindGadgetAtCell(row, column - kMouseLinkedStep)) {
      const std::string value = left->GetProperty("Value");
      if (!value.empty() && value.back() != ' ') {
        // Takes the last word of the left gadget. "0001 00" there and "05 0006" here join to "0005
        // 0006".
        const size_t blank = value.rfind(' ');
        fromLeft = blank == std::string::npos ? value : value.substr(blank + 1);
        line = fromLeft + line;
      }
    }
  }
  if (!line.empty() && line.back() != ' ') {
    if (const CGadgetProperties* right = m_owner->FindGadgetAtCell(row, column + kMouseLinkedStep)) {
      const std::string value = right->GetProperty("Value");
      const size_t blank = value.find(' ');
      // The right gadget adds its first word, and does so just when a blank ends that word;
      // otherwise the line stays as it is.
      if (!value.empty() && value[0] != ' ' && blank != std::string::npos) {
        fromRight = value.substr(0, blank);
        line += fromRight;
      }
    }
  }
  line = std::string(Trim(line));
  // A display width of 0 would divide by zero in the positions below.
  if (line.empty() || m_displayWidth == 0) return;
  const std::vector<std::string> words = SplitTokens(line, ' ');
  m_tokenCount = static_cast<int>(words.size());
  // First and last nonempty words, the two that may have borrowed text. The word count stands for
  // none found.
  size_t first = words.size(), last = words.size();
  for (size_t i = 0; i < words.size(); ++i)
    if (!words[i].empty()) {
      if (first == words.size()) first = i;
      last = i;
    }
  size_t from = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].empty()) continue;
    // Only the part of the word that lies in this gadget is placed.
    std::string_view own_part = words[i];
    // Takes the borrowed start off again: for "0005" with "00" from the left, "05" is what is
    // looked up and placed in this gadget.
    if (i == first && !fromLeft.empty() && own_part.substr(0, fromLeft.size()) == fromLeft)
      own_part.remove_prefix(fromLeft.size());
    if (i == last && !fromRight.empty() && own_part.size() >= fromRight.size() &&
        own_part.substr(own_part.size() - fromRight.size()) == fromRight)
      own_part.remove_suffix(fromRight.size());
    if (own_part.empty()) continue;
    // Searching on from the end of the previous match keeps a repeated word from being placed on
    // its first occurrence.
    const size_t start = own.find(own_part, from);
    if (start == std::string::npos) continue;
    from = start + own_part.size();
    // Columns become pixels: byte 5 in a gadget 200 pixels wide with 20 columns starts at 50, and
    // a four-byte word spans 40.
    const int left = static_cast<int>(start) * m_deviceRect.Width() / m_displayWidth;
    const int span = static_cast<int>(own_part.size()) * m_windowRect.Width() / m_displayWidth;
    if (!CGadgetRect{left, 0, left + span, m_windowRect.Height()}.Contains(point)) continue;
    // A copy, because IsCodeToken trims, shortens or clears the text it is given.
    std::string word = words[i];
    if (IsCodeToken(word) == 0) return;
    const long n = GadgetTextToLong(word);
    std::string key = word;
    if (n >= 1 && n <= 9999) {
      key = MouseNumberText(n);
    } else if (n >= 10000) {
      // Longer numbers keep their last five characters, so "123456" is looked up as 23456. Shorter
      // ones lose their leading zeros in the key, while the tip shows the word as written.
      word = word.substr(word.size() > 5 ? word.size() - 5 : 0);
      key = MouseNumberText(GadgetTextToLong(word));
    }
    m_hoverText = key;
    ShowTipText(point, word + " " + SymbolName(key, true), true);
    return;
  }
}

void CItemGadget::OnMouseMove(unsigned flags, CGadgetPoint point) {
  (void)flags;
  if (m_owner == nullptr || !m_owner->IsLoggedIn()) return;
  m_owner->TakeViewFocus();
  const bool hasValue = !GetProperty("Value").empty();
  // The broker flag comes first, as in Draw. For linked mode 2, the rows per page separate the
  // one-line list from the paged one.
  if (m_brokerFlag != 0)
    BrokerTip(point);
  else if (m_linkedMode == 2 && hasValue && m_rowsPerPage == 0)
    ChainTip(point);
  else if (m_linkedMode == 2 && hasValue && m_rowsPerPage >= 1)
    PagedTip(point);
  else if (m_linkedMode == 1)
    LinkedTextTip(point);
}

void CItemGadget::EnterIntoSymbolGadget(const std::string& text) {
  for (CGadgetProperties* gadget : m_owner->GetShownGadgets()) {
    if (gadget == nullptr || gadget->GetKind() != kWindowGadgetSymbol) continue;
    auto* symbol = dynamic_cast<CSymbolGadget*>(gadget);
    // The first symbol gadget with an existing window that is not hidden takes the text, and the
    // search ends there.
    if (symbol == nullptr || symbol->GetWindow() == nullptr || !symbol->GetWindow()->Exists()) continue;
    if (symbol->GetIntProperty("HideSymbol") != 0) continue;
    symbol->SetValue(text);
    symbol->SetText(text);
    symbol->GetWindow()->Invalidate(true);
    // Character 13 is the Enter key. It comes last because it confirms the text set just before.
    symbol->OnChar(13);
    return;
  }
}

void CItemGadget::OnLButtonDown(unsigned flags, CGadgetPoint point) {
  (void)flags;
  if (m_owner == nullptr || !m_owner->IsLoggedIn()) return;
  if (m_brokerFlag != 0) {
    const int cell = BrokerCellAt(point);
    if (cell < 0) return;
    const std::string text = BrokerGroupAt(GetProperty("Value"), cell);
    const long n = GadgetTextToLong(text);
    // The leading point marks a broker number: "0123 " is entered as ".123". Groups that hold text
    // do nothing.
    if (BrokerGroupHoldsNumber(text) && n >= 1) EnterIntoSymbolGadget("." + MouseNumberText(n));
    return;
  }
  if (m_linkedMode != 1 && m_linkedMode != 2) return;
  // A paged list is hit where its rows were drawn; a one-line list keeps
  // the code its last tip found (it records no rows).
  if (m_linkedMode == 2 && m_rowsPerPage >= 1) m_hoverText = HitRowEntry(point);
  const std::string click = m_hoverText;
  if (click.find("=>") != std::string::npos || click.find("<=") != std::string::npos) {
    // The page number is held at 1 from below here. A number past the last page is corrected by
    // DrawPagedList at the repaint requested next.
    m_pageNumber = std::max(m_pageNumber + (click.find("=>") != std::string::npos ? 1 : -1), 1);
    m_owner->InvalidateDeviceRect(m_deviceRect);
    return;
  }
  if (!click.empty()) EnterIntoSymbolGadget(click);
}

void CItemGadget::OnRButtonDown(unsigned flags, CGadgetPoint point) {
  (void)flags;
  if (m_owner == nullptr || !m_owner->IsLoggedIn()) return;
  const std::string context = GetContextSymbol();
  const std::string symbol = context.empty() ? std::string() : ContextMenuSymbol(context);
  // The menu is shown even without a symbol, so its handler must accept an empty one. The point is
  // moved from client to page coordinates, as for tips.
  m_owner->ShowItemContextMenu(*this, symbol, {point.x + m_drawRect.left, point.y + m_drawRect.top});
}
