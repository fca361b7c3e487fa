/*
 * Stores, copies, draws and handles keys for three kinds of page object: a caption box, a code
 * entry field and a value display. In the entry field OnChar and OnKeyDown edit m_text; Enter, or
 * the release of an arrow key, compares it with m_lastSubmitted and hands a changed code to the
 * owner through SubmitSymbol. The value display chooses its drawing mode in Draw, which also
 * leaves state behind for later calls: the last value, the arrow direction and the word
 * rectangles. Serialize reads fields by position, so its two halves must keep the same order.
 */
#include "pages/fullpage/page_objects.h"

#include <algorithm>
#include <cstdio>

#include "platform/digits.h"
#include "settings/app_settings.h"

namespace {

// {82723665-73CB-4021-BF60-06299C7B0024}: the history fields follow.
const CGuid kItemHistoryTag =
    CGuid::FromFields(0x82723665, 0x73CB, 0x4021, {0xBF, 0x60, 0x06, 0x29, 0x9C, 0x7B, 0x00, 0x24});

// Longest text a symbol object takes from the keyboard.
constexpr size_t kMaxTypedText = 255;

using ColorTriple = std::array<uint32_t, kFullpageColors>;

// The colours last applied to an object of the kind, kept in the settings
// (background, foreground, label).
void ApplyTriple(CGadgetObj& object, const ColorTriple CAppSettings::*member) {
  const ColorTriple& triple = AppSettings().*member;
  object.m_clrBackground = triple[0];
  object.m_clrForeground = triple[1];
  object.m_clrLabel = triple[2];
}

void CopyBaseOwn(const CGadgetObj& from, CGadgetObj& to) {
  from.CopyAttributesTo(to);
  to.m_name = from.m_name;
  to.m_label = from.m_label;
}

}  // namespace

// ---- static ----

CGadgetStaticObj::CGadgetStaticObj(const CGadgetRect& rect) : CGadgetObj(rect) { CGadgetStaticObj::SetDefaults(); }

// The rectangle constructor calls this with the class name spelled out; the default constructor
// does not call it. The settings colours go on after the base reset so that they have the last
// word.
void CGadgetStaticObj::SetDefaults() {
  CGadgetObj::SetDefaults();
  ApplyTriple(*this, &CAppSettings::m_clrDefaultStatic);
}

void CGadgetStaticObj::Serialize(CArchive& ar) { CGadgetObj::Serialize(ar); }

std::unique_ptr<CGadgetObj> CGadgetStaticObj::Clone() const { return CloneAs<CGadgetStaticObj>(); }

void CGadgetStaticObj::CopyOwnAttributesTo(CGadgetObj& other) const {
  CopyBaseOwn(*this, other);
  other.m_borderWidth = m_borderWidth;
}

// The font is selected before CentredTextTop so that the text is placed for the font it is drawn
// in. The outline comes last, on top of the fill and the text.
void CGadgetStaticObj::Draw(CGadgetDC& dc) {
  if (IsSkippedInRunMode()) return;
  const std::string label = ShownText(m_label);
  const LogFont font = FitFont(label, &dc, false);
  dc.SetFont(font);
  dc.FillRect(m_rect, m_clrBackground);
  if (!label.empty()) {
    const int32_t y = CentredTextTop(dc, label);
    dc.DrawText(m_rect.left + 2, y, label, CGadgetDC::Align::kLeft, m_clrLabel, m_rect);
  }
  SelectBorderPen(dc);
  DrawOutline(dc, m_rect);
}

// ---- symbol ----

CGadgetSymbolObj::CGadgetSymbolObj(const CGadgetRect& rect) : CGadgetObj(rect) { CGadgetSymbolObj::SetDefaults(); }

void CGadgetSymbolObj::SetDefaults() {
  CGadgetObj::SetDefaults();
  ApplyTriple(*this, &CAppSettings::m_clrDefaultSymbol);
  m_autoPage = 0;
  m_reserved.fill(0);
  m_autoFutureSymbol = 0;
  m_actionMask = "*";
  m_actionSymbol.clear();
  m_autoRun = 0;
  m_hideSymbol = 0;
  m_inputType = kInputAlphabetic;
  m_masterSymbol.clear();
  m_repeat = 0;
  m_active = 0;
  m_fresh = 1;
  m_editing = 0;
  m_lastSubmitted.clear();
}

void CGadgetSymbolObj::Serialize(CArchive& ar) {
  CGadgetObj::Serialize(ar);
  if (ar.IsStoring()) {
    // The reserved bytes are carried through load, store and copy unchanged, which keeps the
    // fields after them at their place in the stream.
    ar.Write(m_reserved.data(), m_reserved.size());
    ar.WriteInt(m_autoFutureSymbol);
    ar.WriteInt(m_autoRun);
    ar.WriteInt(m_hideSymbol);
    ar.WriteInt(m_repeat);
    ar.WriteInt(m_inputType);
    ar.WriteInt(m_autoPage);
    ar.WriteString(m_actionMask);
    ar.WriteString(m_actionSymbol);
    ar.WriteString(m_masterSymbol);
    return;
  }
  ar.Read(m_reserved.data(), m_reserved.size());
  m_autoFutureSymbol = ar.ReadInt();
  m_autoRun = ar.ReadInt();
  m_hideSymbol = ar.ReadInt();
  m_repeat = ar.ReadInt();
  m_inputType = ar.ReadInt();
  m_autoPage = ar.ReadInt();
  m_actionMask = ar.ReadString();
  m_actionSymbol = ar.ReadString();
  m_masterSymbol = ar.ReadString();
  // A loaded text counts as finished, so the first character typed replaces it.
  m_fresh = 1;
}

std::unique_ptr<CGadgetObj> CGadgetSymbolObj::Clone() const { return CloneAs<CGadgetSymbolObj>(); }

void CGadgetSymbolObj::CopyOwnAttributesTo(CGadgetObj& other) const {
  CopyBaseOwn(*this, other);
  // A target of another kind gets just the base attributes. The typing state (m_fresh, m_editing,
  // m_active) and m_lastSubmitted stay the target's own.
  auto* to = dynamic_cast<CGadgetSymbolObj*>(&other);
  if (!to) return;
  to->m_autoPage = m_autoPage;
  to->m_reserved = m_reserved;
  to->m_autoFutureSymbol = m_autoFutureSymbol;
  to->m_actionMask = m_actionMask;
  to->m_actionSymbol = m_actionSymbol;
  to->m_autoRun = m_autoRun;
  to->m_hideSymbol = m_hideSymbol;
  to->m_inputType = m_inputType;
  to->m_masterSymbol = m_masterSymbol;
}

void CGadgetSymbolObj::Draw(CGadgetDC& dc) {
  const bool edit = IsEditing();
  // Hiding applies only in run mode on a page; in edit mode, or without an owner, the object is
  // drawn so that it can still be seen.
  if (m_owner && !edit && (m_hidden != 0 || m_hideSymbol != 0 || m_owner->IsCoveredByView(*this))) return;
  std::string shown = edit ? " Symbol" : m_text;
  // Printing replaces the edit sample with the real text, or with nothing when the symbol is
  // hidden.
  if (dc.IsPrinting()) shown = m_hideSymbol != 0 ? std::string() : m_text;
  const LogFont font = FitFont(shown, &dc, false);
  dc.SetFont(font);
  dc.FillRect(m_rect, m_clrBackground);
  const int32_t y = CentredTextTop(dc, shown);
  // An active field that is not being typed in gets a bar of colour 0 behind its text, cut off at
  // the box. With left 10 and a text 40 wide the bar ends at 54, or at 50 if the box ends there.
  // It is filled before the text is drawn, or it would cover it.
  if (!edit && m_active != 0 && m_editing == 0) {
    const int32_t right = std::min(m_rect.left + dc.MeasureText(shown).cx + 4, m_rect.right);
    dc.FillRect({m_rect.left, m_rect.top, right, m_rect.bottom}, 0);
  }
  dc.DrawText(m_rect.left + m_borderWidth + 1, y, shown, CGadgetDC::Align::kLeft, m_clrLabel, m_rect);
  SelectBorderPen(dc);
  DrawOutline(dc, m_rect);
}

void CGadgetSymbolObj::SetActive(bool active) {
  // Activating an active field does nothing, so a code being typed is not marked fresh halfway.
  // Deactivating goes through each time and ends the typing, but leaves m_text as it is.
  if (active && m_active != 0) return;
  m_active = active ? 1 : 0;
  m_fresh = 1;
  m_editing = 0;
  Invalidate();
}

void CGadgetSymbolObj::OnChar(int ch) {
  const bool alnum = IsDigit(static_cast<char>(ch)) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  // Any input type but the alphabetic one lets through letters, digits, the point and Enter (13),
  // and drops the rest before the old text is touched.
  if (m_inputType != kInputAlphabetic && !alnum && ch != '.' && ch != 13) return;
  // m_fresh means that the shown text is finished: the next character starts a new text instead of
  // adding to the old one.
  if (m_fresh != 0) {
    m_text.clear();
    m_fresh = 0;
    m_editing = 1;
    Invalidate();
  }
  if (ch >= 20) {
    if (m_text.size() < kMaxTypedText) m_text.push_back(static_cast<char>(ch));
    Invalidate();
    return;
  }
  // Backspace arrives here too, as character 8, but OnKeyDown has already edited the text for it.
  if (ch != 13) return;
  m_editing = 0;
  m_fresh = 1;
  if (m_text.empty()) return;
  m_text = GadgetUpper(m_text);
  Invalidate();
  // The same code confirmed twice in a row is sent once. m_lastSubmitted is set before the call,
  // so it already holds the new code while the owner handles it.
  if (!GadgetEqualNoCase(m_text, m_lastSubmitted)) {
    m_lastSubmitted = m_text;
    SubmitSymbol();
  }
}

void CGadgetSymbolObj::OnKeyDown(int key) {
  // Backspace (8) and Delete (46) act alike: they empty a finished text, and otherwise take off
  // its last byte.
  if (key == 8 || key == 46) {
    if (m_fresh != 0) {
      m_text.clear();
      m_fresh = 0;
    } else if (!m_text.empty()) {
      m_text.pop_back();
    }
    Invalidate();
    return;
  }
  // Up (38) lowers the number in the code and Down (40) raises it. The text before the first digit
  // is kept as a prefix. Nothing is submitted here; OnKeyUp does that.
  if (key != 38 && key != 40) return;
  size_t split = 0;
  while (split < m_text.size() && !IsDigit(m_text[split])) ++split;
  const std::string prefix = m_text.substr(0, split);
  const std::string number = m_text.substr(split);
  // The number stays between 0 and 0x7FFFFFFF: Up at 0 gives 0 again, and Down at the top leaves
  // the value as it is.
  const long value = GadgetTextToLong(number);
  long next = 0;
  if (key == 38)
    next = value - 1 > 0 ? value - 1 : 0;
  else
    next = value < 0x7FFFFFFF ? value + 1 : value;
  // After a prefix other than "H" the number keeps its count of digits: Down turns "A0009" into
  // "A0010". With no prefix, or with "H", leading zeros go: "0005" becomes "6". The digit count is
  // capped at 20, which keeps the output well within the buffer.
  char buf[kMaxTypedText + 32];
  if (!prefix.empty() && !GadgetEqualNoCase(prefix, "H"))
    std::snprintf(buf, sizeof buf, "%.*ld", static_cast<int>(std::min<size_t>(number.size(), 20)), next);
  else
    std::snprintf(buf, sizeof buf, "%ld", next);
  m_text = (prefix + buf).substr(0, kMaxTypedText);
  m_fresh = 1;
  Invalidate();
}

// Submitting on release means that a held arrow key, which repeats OnKeyDown, runs through many
// codes but asks the page for the last one only.
void CGadgetSymbolObj::OnKeyUp(int key) {
  if (key != 38 && key != 40) return;
  if (GadgetEqualNoCase(m_text, m_lastSubmitted)) return;
  m_lastSubmitted = m_text;
  Invalidate();
  SubmitSymbol();
}

void CGadgetSymbolObj::SubmitSymbol() {
  // The page asks the server for this code: only a short printable one.
  if (!m_owner || m_text.empty() || m_text.size() > kMaxSubmittedCode) return;
  for (char c : m_text) {
    // Taken as unsigned so that bytes from 0x80 up are not negative and do not fail the control
    // character test.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return;
  }
  m_owner->OnSymbolObjectSubmitted(*this);
}

// ---- item ----

CGadgetItemObj::CGadgetItemObj(const CGadgetRect& rect) : CGadgetObj(rect) { CGadgetItemObj::SetDefaults(); }

void CGadgetItemObj::SetDefaults() {
  CGadgetObj::SetDefaults();
  ApplyTriple(*this, &CAppSettings::m_clrDefaultItem);
  m_requestHistory = 0;
  m_historySymbol.clear();
  m_historyCount = 0;
  m_computedText.clear();
  m_align = kAlignNone;
  SetItemType(kTypeGeneral);
  m_controlSymbol.clear();
  m_itemCode.clear();
  m_multiLine = 0;
  m_lastValue = 0;
  m_arrowDirection = 0;
  m_historyOffset = 30;
  // Must follow ApplyTriple, which sets the background copied here.
  m_clrFlashBackground = m_clrBackground;
  m_clrFlashText = 255;
  m_flashing = 0;
  m_hoveredCode.clear();
}

// The three flags mirror the type and at most one is set. Change the type through this method, as
// a direct write to m_itemType leaves them stale.
void CGadgetItemObj::SetItemType(int type) {
  m_itemType = type;
  m_brokerFlag = type == kTypeBrokerName ? 1 : 0;
  m_linksFlag = type == kTypeLinksStock ? 1 : 0;
  m_symbolFlag = type == kTypeSymbol ? 1 : 0;
}

void CGadgetItemObj::Serialize(CArchive& ar) {
  CGadgetObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_multiLine);
    ar.WriteString(m_controlSymbol);
    ar.WriteInt(m_align);
    ar.WriteString(m_itemCode);
    ar.WriteInt(m_itemType);
    // The tag marks that history fields follow. When loading does not find it, those three fields
    // keep the values they had.
    ar.WriteGuid(kItemHistoryTag);
    ar.WriteInt(m_requestHistory);
    ar.WriteString(m_historySymbol);
    ar.WriteInt(m_historyCount);
    return;
  }
  m_multiLine = ar.ReadInt();
  m_controlSymbol = ar.ReadString();
  m_align = ar.ReadInt();
  m_itemCode = ar.ReadString();
  // The flags are not stored, so they are rebuilt from the type.
  SetItemType(ar.ReadInt());
  // An older code of the arrow item.
  if (GadgetEqualNoCase(m_itemCode, "L208")) m_itemCode = "L254";
  // The value, the computed text and the flash colours are not among the item's stored fields.
  // They start over here, after the base part has loaded the label and colours they are taken
  // from.
  m_text.clear();
  m_computedText = m_label;
  m_clrFlashBackground = m_clrBackground;
  m_clrFlashText = 255;
  m_historyOffset = 30;
  if (ar.ReadGuidTag(kItemHistoryTag)) {
    m_requestHistory = ar.ReadInt();
    m_historySymbol = ar.ReadString();
    m_historyCount = ar.ReadInt();
  }
}

std::unique_ptr<CGadgetObj> CGadgetItemObj::Clone() const { return CloneAs<CGadgetItemObj>(); }

void CGadgetItemObj::CopyOwnAttributesTo(CGadgetObj& other) const {
  CopyBaseOwn(*this, other);
  // Set before the cast, so a target of any kind receives the border width. The history fields,
  // flash colours and last value are not copied.
  other.m_borderWidth = m_borderWidth;
  auto* to = dynamic_cast<CGadgetItemObj*>(&other);
  if (!to) return;
  to->m_computedText = m_computedText;
  to->m_controlSymbol = m_controlSymbol;
  to->m_align = m_align;
  to->m_itemCode = m_itemCode;
  to->SetItemType(m_itemType);
  to->m_multiLine = m_multiLine;
}

void CGadgetItemObj::SetFlashColors(GadgetColor background, GadgetColor text) {
  // Zero stands for "not given": the background falls back to the object's own and the text to
  // 255. Text of colour 0 therefore cannot be requested.
  m_clrFlashBackground = background != 0 ? background : m_clrBackground;
  m_clrFlashText = text != 0 ? text : 255;
}

bool CGadgetItemObj::IsArrowItem() const { return GadgetEqualNoCase(m_itemCode, "L254"); }

void CGadgetItemObj::ClearValue() {
  m_text.clear();
  // With m_lastValue at 0 the next value has nothing to be compared with, so it draws no arrow
  // until a second one differs from it.
  if (IsArrowItem()) {
    m_lastValue = 0;
    m_arrowDirection = 0;
  }
}

// Cuts at the separator, trims blanks and tabs from each piece and drops empty ones: " A ,, B "
// cut at ',' gives "A" and "B". The views point into the argument, while the returned pieces are
// copies.
std::vector<std::string> CGadgetItemObj::SplitTokens(const std::string& text, char separator) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  std::vector<std::string> pieces;
  std::string_view rest = trim(text);
  for (;;) {
    const size_t at = rest.find(separator);
    if (at == std::string_view::npos) break;
    const std::string_view piece = trim(rest.substr(0, at));
    if (!piece.empty()) pieces.emplace_back(piece);
    rest = trim(rest.substr(at + 1));
  }
  if (!rest.empty()) pieces.emplace_back(rest);
  return pieces;
}

void CGadgetItemObj::DrawArrow(CGadgetDC& dc, int direction) {
  // Zero repaints the remembered direction; any other value is remembered for the next repaint.
  if (direction == 0)
    direction = (m_arrowDirection == 1 || m_arrowDirection == 2) ? m_arrowDirection : 0;
  else
    m_arrowDirection = direction;
  const CGadgetRect& r = m_rect;
  const int32_t w = r.Width(), h = r.Height();
  // A tenth of each side is left free. In a box of 100 by 50 at the origin the up arrow has its
  // tip at (50, 5) and its base from (10, 45) to (90, 45).
  const int32_t dx = w / 10, dy = h / 10;
  if (direction == 1) {
    const CGadgetPoint p[3] = {
        {r.left + w / 2, r.top + dy}, {r.left + dx, r.bottom - dy}, {r.right - dx, r.bottom - dy}};
    dc.FillPolygon(p, 3, 0x9300);
  } else if (direction == 2) {
    const CGadgetPoint p[3] = {{r.left + dx, r.top + dy}, {r.left + w / 2, r.bottom - dy}, {r.right - dx, r.top + dy}};
    dc.FillPolygon(p, 3, 255);
  }
}

void CGadgetItemObj::DrawWrappedText(CGadgetDC& dc, const std::string& text, const CGadgetRect& rect,
                                     GadgetColor color) {
  // Fills each line with as many words as fit, joined by commas, and starts the word records anew
  // on each drawing. Measuring relies on the font the caller has selected.
  m_words.clear();
  m_wordRects.clear();
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  const int32_t x0 = rect.left;
  const int32_t lineHeight = dc.MeasureText("1Ab").cy;
  int32_t y = rect.top;
  std::string line;
  // Drops the closing comma and draws the line only if its box lies wholly inside the object.
  // Words on lines that are not drawn are still recorded.
  auto drawLine = [&](std::string shown) {
    while (!shown.empty() && shown.back() == ',') shown.pop_back();
    const CGadgetRect box{x0, y, rect.right, y + lineHeight};
    if (box.left >= m_rect.left && box.top >= m_rect.top && box.right <= m_rect.right && box.bottom <= m_rect.bottom)
      dc.DrawText(x0, y, shown, CGadgetDC::Align::kLeft, color, box);
  };
  for (size_t i = 0; i < words.size();) {
    const std::string candidate = line + words[i] + ",";
    const int32_t width = dc.MeasureText(candidate).cx;
    if (x0 + width < rect.right) {
      m_words.push_back(words[i]);
      // The rectangle runs from the start of the line to the end of this word, so it covers the
      // earlier words too. If "A1," is 30 wide and "A1,B2," 60, they get 0 to 30 and 0 to 60; a
      // search in list order meets the right word first.
      m_wordRects.push_back({x0, y, x0 + width, y + lineHeight});
      line = candidate;
      ++i;
      continue;
    }
    if (line.empty()) {
      // A word wider than the object stands alone on its line.
      m_words.push_back(words[i]);
      m_wordRects.push_back({x0, y, x0 + width, y + lineHeight});
      drawLine(words[i]);
      y += lineHeight;
      ++i;
      continue;
    }
    // The index does not advance, so the same word is tried again on the next line. That line is
    // empty, so the word either fits or stands alone, and the loop cannot hang.
    drawLine(line);
    line.clear();
    y += lineHeight;
  }
  if (!line.empty()) drawLine(line);
}

void CGadgetItemObj::DrawBrokerNames(CGadgetDC& dc, const LogFont& font, GadgetColor color, int32_t y) {
  const int language = Language();
  const bool chinese = language == 2 || language == 3;
  std::string row;
  for (int g = 0; g < 4; ++g) {
    // The text holds up to four groups of 4 characters, 5 apart: in "0123 0456" the second starts
    // at 5. A group past the end is empty and becomes a blank cell.
    const std::string group = m_text.size() > static_cast<size_t>(g * 5) ? m_text.substr(g * 5, 4) : std::string();
    std::string cell;
    const bool numbered = group.size() == 4 && IsDigit(group[0]) && IsDigit(group[3]);
    const long number = numbered ? GadgetTextToLong(group) : 0;
    std::string name = (chinese && number > 0 && m_owner) ? m_owner->GetBrokerName(static_cast<int>(number)) : "";
    if (!name.empty()) {
      cell = ShownText(name);
      // Names are padded to 8 bytes because the row is cut again below at fixed steps.
      if (cell.size() < 8) cell.append(8 - cell.size(), ' ');
    } else {
      cell = group;
      cell.resize(4, ' ');
      cell.append(chinese ? 4 : 15, ' ');
    }
    row += cell + " ";
  }
  const int32_t column = m_rect.Width() / 4;
  // The width of a cell with its closing blank: 8 + 1 in Chinese, 4 + 15 + 1 otherwise. It must
  // match the padding above.
  const size_t take = chinese ? 9 : 20;
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    std::string piece = pos < row.size() ? row.substr(pos, take) : std::string();
    pos += take;
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    while (!piece.empty() && piece.front() == ' ') piece.erase(piece.begin());
    const CGadgetRect cell{m_rect.left + i * column, m_rect.top, m_rect.left + i * column + column - 10, m_rect.bottom};
    // Each cell starts from a fresh copy of the font, so one that is narrowed does not narrow the
    // next. A piece of 8 bytes too wide for a column of 100 gets a character width of 98 / 8 = 12.
    LogFont cellFont = font;
    dc.SetFont(cellFont);
    if (!piece.empty() && dc.MeasureText(piece).cx >= column - 2) {
      cellFont.lfWidth = (column - 2) / static_cast<int32_t>(piece.size());
      dc.SetFont(cellFont);
    }
    int32_t x = cell.left + 2;
    CGadgetDC::Align align = CGadgetDC::Align::kLeft;
    if (m_align == kAlignCentre) {
      x = (cell.left + cell.right) / 2;
      align = CGadgetDC::Align::kCentre;
    } else if (m_align == kAlignRight) {
      x = cell.right - 2;
      align = CGadgetDC::Align::kRight;
    }
    dc.DrawText(x, y, piece, align, color, cell);
  }
}

void CGadgetItemObj::DrawLinksStock(CGadgetDC& dc, LogFont font, GadgetColor color, int32_t y) {
  constexpr size_t kCells = 19;
  std::string text = m_text;
  // Pads to 19 characters by alignment. Four centred characters lack 15, so 8 blanks go before
  // them and 7 after. This also keeps n above zero for the divisions below.
  if (text.size() < kCells) {
    const size_t d = kCells - text.size();
    if (m_align == kAlignRight)
      text = std::string(d, ' ') + text;
    else if (m_align == kAlignCentre)
      text = std::string(d / 2 + d % 2, ' ') + text + std::string(d / 2, ' ');
    else
      text += std::string(d, ' ');
  }
  dc.SetFont(font);
  const int32_t n = static_cast<int32_t>(std::min<size_t>(text.size(), 0x7FFFFFFF));
  const int32_t width = m_rect.Width();
  const int32_t cell = width / n;
  // The pixels left over go one each to the first cells: a width of 200 over 19 cells makes 10
  // cells of 11 and 9 of 10.
  const int32_t wider = width % n;
  int32_t x = m_rect.left + 2;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t w = cell + (i < wider ? 1 : 0);
    dc.DrawText(x, y, text.substr(static_cast<size_t>(i), 1), CGadgetDC::Align::kLeft, color, m_rect);
    x += w;
  }
}

void CGadgetItemObj::Draw(CGadgetDC& dc) {
  if (IsSkippedInRunMode()) return;
  const bool edit = IsEditing();
  const GadgetColor fill = m_flashing != 0 ? m_clrFlashBackground : m_clrBackground;
  const GadgetColor color = m_flashing != 0 ? m_clrFlashText : m_clrLabel;
  const std::string shown = ShownText(edit ? std::string("Item-6789012345678901234567890") : m_text);
  dc.FillRect(m_rect, fill);
  LogFont font = FitFont(shown, &dc, false);
  if (m_itemType == kTypeLinksStock && m_multiLine == 0 && !shown.empty()) font.lfWidth = m_rect.Width() / 20;
  // Selected before anything is measured, since the vertical position and the drawing modes below
  // depend on the current font.
  dc.SetFont(font);
  int32_t x = m_rect.left + 2;
  CGadgetDC::Align align = CGadgetDC::Align::kLeft;
  if (m_align == kAlignCentre) {
    x = (m_rect.left + m_rect.right) / 2;
    align = CGadgetDC::Align::kCentre;
  } else if (m_align == kAlignRight) {
    x = m_rect.right - 2;
    align = CGadgetDC::Align::kRight;
  }
  const int32_t y = CentredTextTop(dc, shown);
  // The tips of a Symbol item place its pieces on a line of this sample.
  if (!edit && m_itemType == kTypeSymbol) m_tipLineBottom = CentredTextTop(dc, "1Ab") + dc.MeasureText("1Ab").cy;
  if (!edit && IsArrowItem()) {
    // Converted to float before comparing, so that an unchanged text equals the stored
    // m_lastValue.
    const float value = static_cast<float>(GadgetTextToDouble(m_text));
    int direction = 0;
    // Both values must be above zero to give a direction. Going from 10 to 10.5 gives 1; drawing
    // 10.5 again gives 0, for which DrawArrow repaints the up arrow it remembers.
    if (m_lastValue > 0 && value > 0) direction = value > m_lastValue ? 1 : (value < m_lastValue ? 2 : 0);
    DrawArrow(dc, direction);
    m_lastValue = value;
  } else if (m_multiLine != 0) {
    // Wrapping comes before the item type, so a multi-line broker or links item is drawn as
    // wrapped words, and so is the sample in edit mode.
    DrawWrappedText(dc, shown, m_rect, color);
  } else if (shown.empty() || edit) {
    dc.DrawText(x, y, shown, align, color, m_rect);
  } else if (m_itemType == kTypeBrokerName) {
    DrawBrokerNames(dc, font, color, y);
  } else if (m_itemType == kTypeLinksStock) {
    DrawLinksStock(dc, font, color, y);
  } else {
    dc.DrawText(x, y, shown, align, color, m_rect);
  }
  SelectBorderPen(dc);
  DrawOutline(dc, m_rect);
}
