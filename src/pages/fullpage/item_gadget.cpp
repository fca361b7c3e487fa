/*
 * Mirrors chosen text properties into members, derives the gadget's rectangles, and draws the
 * value as a grid, a broker queue or a paged list. SetProperty feeds the members, Place and MoveTo
 * set the rectangles, and Draw reads both before it picks one of the three layouts. Drawing leaves
 * behind state that the mouse code reads: the width of "1234", and the texts and rectangles of the
 * list entries. So a gadget has to be placed before it is drawn, and drawn before a hit test can
 * find anything.
 */
#include "pages/fullpage/item_gadget.h"

#include <algorithm>

#include "platform/archive.h"
#include "platform/textconv.h"
#include "platform/trim.h"

namespace {

// Stored between the fixed numbers and the colour names. A load that does not find it stops there
// and reads no colour names.
const CGuid kItemGadgetTag =
    CGuid::FromFields(0x0FF9B6D3, 0xF1B3, 0x4353, {0xB3, 0xC2, 0x64, 0x2B, 0x6F, 0x93, 0xEE, 0xF4});

constexpr long kJustifyRight = 2;
constexpr long kJustifyCentre = 6;
constexpr int kBrokerCells = 4;
// A broker value is cut every five bytes, so column 2 starts at byte 10.
constexpr size_t kBrokerCellBytes = 5;
// The most rows a paged list lays out in one call, whatever its text.
constexpr int kMaxPagedRows = 100000;

bool ItemGadgetDigit(char c) { return c >= '0' && c <= '9'; }

// Cut back to end just after a comma (stops at the row's start).
void CutBackToComma(std::string& row) {
  while (!row.empty() && row.back() != ',') row.pop_back();
}

}  // namespace

CItemGadget::CItemGadget() {
  // Every item gadget starts from the same properties, made once and copied:
  // a text page makes its item gadgets by the thousand.
  static const CGadgetPropertyMap kDefaults = {{"ForegroundColor", "0"},
                                               {"BackgroundColor", "16777215"},
                                               {"LabelColor", "0"},
                                               {"LabelOffset", "0"},
                                               {"Justify", "0"},
                                               {"InputType", "10322"},
                                               {"ShowBorder", "0"},
                                               {"ControllingSymbol", ""},
                                               {"UnifiedType", ""},
                                               {"BrokerItem", "0"},
                                               {"Name", ""},
                                               {"Label", ""},
                                               {"Value", ""}};
  // The map is assigned directly and SetProperty does not run, so the members below are set by
  // hand. A default changed in the table has to be changed there too.
  m_properties = kDefaults;
  // The members the properties above set.
  m_clrForeground = 0;
  m_clrBackground = 16777215;
  m_clrLabel = 0;
  m_borderFlag = 0;
  m_brokerFlag = 0;
  m_name.clear();
  m_label.clear();
  m_value.clear();
}

// The mouse window goes before the members it reads.
CItemGadget::~CItemGadget() { m_window.reset(); }

void CItemGadget::SetProperty(const std::string& name, const std::string& text) {
  // Names compared by length first: a page sets thousands of properties.
  const std::string_view key = name;
  if (key == "ColorIndicater") {
    // Case-sensitive: only "color" followed by a name adds it.
    if (text.size() > 5 && text.compare(0, 5, "color") == 0) m_colorIndicators.push_back(text.substr(5));
    // Returning here keeps this name out of the property map. Each call appends one more name, so
    // several can be set in a row.
    return;
  }
  // These properties live twice, as text in the map and as a number in a member that drawing can
  // read without parsing. The chain ends in the base call, so both copies change together.
  if (key == "UpDateFgColor")
    m_clrUpdateText = static_cast<GadgetColor>(GadgetTextToLong(text));
  else if (key == "UpDateBgColor")
    m_clrUpdateBack = static_cast<GadgetColor>(GadgetTextToLong(text));
  else if (key == "BrokerItem")
    m_brokerFlag = static_cast<int>(GadgetTextToLong(text));
  else if (key == "ShowBorder")
    m_borderFlag = static_cast<int>(GadgetTextToLong(text));
  else if (key == "Linked")
    m_linkedMode = static_cast<int>(GadgetTextToLong(text));
  else if (key == "ComputeID")
    m_computeId = static_cast<int>(GadgetTextToLong(text));
  else if (key == "NumOfRow")
    m_rowsPerPage = static_cast<int>(GadgetTextToLong(text));
  CGadgetProperties::SetProperty(name, text);
}

void CItemGadget::UpdateRects(const CGadgetRect& deviceRect) {
  // The border is read at this moment. A later change of ShowBorder reaches the rectangles with
  // the next Place or MoveTo.
  m_windowRect = m_borderFlag != 0 ? deviceRect.Deflated(2) : deviceRect;
  m_drawRect = m_windowRect;
}

void CItemGadget::Place(CGadgetHost* view, const CGadgetRect& designRect) {
  CGadgetProperties::Place(view, designRect);
  // Runs after the base call because it works from m_deviceRect as the base leaves it.
  UpdateRects(m_deviceRect);
  // The mouse window stays hidden until Draw finds a value the mouse acts on.
  if (!m_window && view != nullptr) {
    // The host may return no window. The gadget then still draws, and the next Place tries again.
    m_window = view->CreateGadgetWindow(*this);
    if (m_window) m_window->Create(m_windowRect);
  } else if (m_window) {
    m_window->MoveWindow(m_windowRect);
  }
}

void CItemGadget::MoveTo(const CGadgetRect& deviceRect) {
  CGadgetProperties::MoveTo(deviceRect);
  UpdateRects(m_deviceRect);
  if (m_window) m_window->MoveWindow(m_windowRect);
}

// Storing and loading must keep the same order of fields, since nothing but the tag marks where
// one ends. New fields would have to follow the colour names to keep existing data readable.
void CItemGadget::Serialize(CArchive& ar) {
  SerializeProperties(ar);
  if (ar.IsStoring()) {
    ar.WriteDword(static_cast<uint32_t>(m_displayWidth));
    ar.WriteDword(static_cast<uint32_t>(m_linkedMode));
    ar.WriteDword(static_cast<uint32_t>(m_computeId));
    ar.WriteDword(static_cast<uint32_t>(m_rowsPerPage));
    ar.WriteGuid(kItemGadgetTag);
    ar.WriteDword(static_cast<uint32_t>(m_colorIndicators.size()));
    for (const auto& name : m_colorIndicators) ar.WriteString(name);
    return;
  }
  m_displayWidth = ar.ReadInt();
  m_linkedMode = ar.ReadInt();
  // Drops the value that came in with the properties, so a loaded gadget does not show old data as
  // current.
  SetValue({});
  m_computeId = ar.ReadInt();
  m_rowsPerPage = ar.ReadInt();
  if (!ar.ReadGuidTag(kItemGadgetTag)) return;
  const uint32_t count = ar.ReadDword();
  // Every string takes at least its length byte: a count beyond what is
  // left is damage, not a reason to reserve memory.
  if (count > ar.GetRemaining()) throw CArchiveException(CArchiveException::kBadCount, "item gadget: bad count");
  for (uint32_t i = 0; i < count; ++i) m_colorIndicators.push_back(ar.ReadString());
}

// Counts bytes, not characters. With n = 6, "12.5" becomes "  12.5" right, " 12.5 " centred and
// "12.5  " left. With n = 4, "123456" keeps its end "3456" when right-justified and its start
// "1234" otherwise. When the padding is odd, centring puts the extra blank on the right. An n
// below 1 returns the text unchanged.
std::string CItemGadget::FitToWidth(const std::string& text, int n, long justify) {
  if (n < 1) return text;
  const size_t width = static_cast<size_t>(n);
  if (text.size() > width) return justify == kJustifyRight ? text.substr(text.size() - width) : text.substr(0, width);
  const size_t pad = width - text.size();
  if (justify == kJustifyRight) return std::string(pad, ' ') + text;
  if (justify == kJustifyCentre) return std::string(pad / 2, ' ') + text + std::string(pad - pad / 2, ' ');
  return text + std::string(pad, ' ');
}

LogFont CItemGadget::MakeFont(int textLength) {
  const int step = m_owner ? m_owner->GetFontStep() : 0;
  const int height = m_deviceRect.Height();
  // With rows the height is shared: 60 pixels, 4 rows and a font step of 1 give 16. Without rows
  // the full height is used and the step is left out.
  m_fontHeight = m_rowsPerPage >= 1 ? step + height / m_rowsPerPage : height;
  // Without a display width the text's own length sets the width.
  const int cells = m_displayWidth > 0 ? m_displayWidth : std::max(textLength, 1);
  LogFont font = ZeroGadgetFont();
  font.lfHeight = m_fontHeight;
  // The width per cell: 200 pixels over 20 cells with a step of 1 gives 11. The cell count is at
  // least 1, so an empty value cannot divide by zero.
  font.lfWidth = m_deviceRect.Width() / cells + step;
  font.lfWeight = 500;
  font.lfOutPrecision = 6;
  font.lfClipPrecision = 0;
  font.lfQuality = 2;
  font.lfPitchAndFamily = 0x41;
  const int language = m_owner ? m_owner->GetLanguage() : 1;
  font.SetFaceName(language == 3 ? "SimSun" : "Courier New");
  // Character set 134 is GB2312, which matches the text Draw converts for language 3, and 136 is
  // Big5.
  font.lfCharSet = language == 1 ? 1 : language == 3 ? 134 : 136;
  return font;
}

void CItemGadget::Draw(CGadgetDC& dc) {
  if (m_owner == nullptr) return;
  const bool editing = !IsLive();
  const std::string value = GetProperty("Value");
  // The font has to be selected first, because the layouts below measure text with it.
  dc.SetFont(MakeFont(static_cast<int>(value.size())));
  // A gadget without update colours keeps its own while updated: colour 0
  // would show an updated value black on black.
  const bool updated = m_updated != 0;
  GadgetColor text = updated && HasProperty("UpDateFgColor") ? m_clrUpdateText : m_clrForeground;
  GadgetColor back = updated && HasProperty("UpDateBgColor") ? m_clrUpdateBack : m_clrBackground;
  // An indicator outranks the update colours. It is a borrowed pointer, so whoever set it must
  // reset it before that gadget is destroyed.
  if (m_indicator != nullptr) {
    text = m_indicator->m_clrForeground;
    back = m_indicator->m_clrBackground;
  }
  dc.SetPen(1, m_clrForeground);
  dc.FillRect(m_drawRect, back);
  // Edit mode does not return here: a value that is present is drawn over the placeholder.
  if (editing) {
    if (m_borderFlag == 0) dc.DrawFrame(m_deviceRect.Deflated(-1), back);
    text = kEditGrey;
    dc.DrawText(m_drawRect.left, m_drawRect.top, kPlaceholder, CGadgetDC::Align::kLeft, text, m_drawRect);
  }
  // The broker flag is tested before the linked mode, so it wins when both are set.
  if (m_brokerFlag != 0) {
    if (m_window) m_window->Show();
    DrawBrokerQueue(dc, text);
    return;
  }
  if (m_linkedMode != 0 && m_window) m_window->Show();
  const int language = m_owner->GetLanguage();
  const std::string shown = language == 3 ? Big5ToGB(value) : value;
  m_shownText = shown;
  if (shown.empty()) return;
  // The paged list picks its text colour itself, so none is passed on.
  if (m_rowsPerPage >= 1 && m_linkedMode != 0) {
    DrawPagedList(dc, shown, m_drawRect);
    return;
  }
  DrawGrid(dc, shown, text);
}

void CItemGadget::DrawGrid(CGadgetDC& dc, const std::string& value, GadgetColor color) {
  const std::string text = FitToWidth(value, m_displayWidth, GetIntProperty("Justify"));
  m_shownText = text;
  // Also keeps the division by the text length below from dividing by zero.
  if (text.empty()) return;
  const int width = m_drawRect.Width();
  const int len = static_cast<int>(text.size());
  const int cell = width / len;
  // The pixels left over by the division go one each to the first characters. A width of 103 with
  // 10 characters gives cells of 10, and the first three characters advance by 11, so the row
  // fills the rectangle.
  int spare = width - cell * len;
  const int h = dc.MeasureText(text).cy;
  int top = m_drawRect.top;
  // Text taller than the gadget stays at the top edge instead of starting above it.
  if ((m_deviceRect.Height() - h) / 2 > 0) top += (m_deviceRect.Height() - h) / 2 + (m_drawRect.Height() - h) % 2;
  int x = m_drawRect.left;
  for (size_t i = 0; i < text.size();) {
    // A lead byte and the byte after it are one character.
    const size_t bytes = static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size() ? 2 : 1;
    dc.DrawText(x, top, std::string_view(text).substr(i, bytes), CGadgetDC::Align::kLeft, color, m_drawRect);
    x += static_cast<int>(bytes) * cell;
    if (spare > 0) {
      ++x;
      --spare;
    }
    i += bytes;
  }
}

void CItemGadget::DrawBrokerQueue(CGadgetDC& dc, GadgetColor color) {
  // Kept for BrokerCellAt, which uses it as the width of a number under the mouse. It is measured
  // on each draw because the font follows the gadget's size.
  m_numberWidth = dc.MeasureText("1234").cx;
  const std::string value = GetProperty("Value");
  const int language = m_owner->GetLanguage();
  const bool english = language == 1;
  const int column = m_drawRect.Width() / kBrokerCells;
  const int h = dc.MeasureText("12").cy;
  const int top = m_drawRect.top + (m_drawRect.Height() - h) / 2;
  if (m_owner->ShowsBrokerNames() && m_displayWidth >= 20) {
    const size_t nameWidth = english ? 19 : 8;
    std::string names;
    for (int c = 0; c < kBrokerCells; ++c) {
      std::string cell =
          value.size() > c * kBrokerCellBytes ? value.substr(c * kBrokerCellBytes, kBrokerCellBytes) : "";
      // Padding to five bytes makes the tests of bytes 0 and 3 valid for a short or missing group.
      cell.resize(kBrokerCellBytes, ' ');
      const long number = GadgetTextToLong(cell);
      std::string name;
      // A group is a broker number when its first and fourth bytes are digits: "0123 " is looked
      // up as 123, while "+1s  " is kept as text.
      if (ItemGadgetDigit(cell[0]) && ItemGadgetDigit(cell[3]) && number >= 1) {
        name = m_owner->GetBrokerName(static_cast<int>(number));
        // An unknown number is shown as its own digits.
        if (name.empty()) name = std::string(Trim(cell));
        name.resize(nameWidth, ' ');
      } else {
        // Four bytes plus the blanks equal nameWidth, 19 or 8. With the blank added below, a
        // column takes 20 or 9 bytes, the same as the cut further down.
        name = cell.substr(0, 4) + std::string(english ? 15 : 4, ' ');
      }
      names += name + ' ';
    }
    // Converted before the cut, so the column widths are applied to the text that is drawn.
    if (language == 3) names = Big5ToGB(names);
    m_shownText = names;
    const size_t take = english ? 20 : 9;
    std::string rest = names;
    for (int c = 0; c < kBrokerCells && !rest.empty(); ++c) {
      const int left = m_drawRect.left + c * column;
      const CGadgetRect clip{left, m_drawRect.top, left + column, m_drawRect.bottom};
      dc.DrawText(left, top, Trim(std::string_view(rest).substr(0, std::min(take, rest.size()))),
                  CGadgetDC::Align::kLeft, color, clip);
      rest.erase(0, std::min(take, rest.size()));
    }
    return;
  }
  m_shownText = value;
  std::string rest = value;
  for (int c = 0; c < kBrokerCells; ++c) {
    const int left = m_drawRect.left + c * column;
    const CGadgetRect clip{left, m_drawRect.top, left + column, m_drawRect.bottom};
    dc.DrawText(left, top, std::string_view(rest).substr(0, std::min<size_t>(5, rest.size())), CGadgetDC::Align::kLeft,
                color, clip);
    if (rest.size() > 4) rest.erase(0, std::min<size_t>(5, rest.size()));
  }
}

void CItemGadget::DrawPagedList(CGadgetDC& dc, const std::string& list, const CGadgetRect& rect) {
  m_rowTexts.clear();
  m_rowRects.clear();
  if (list.empty()) return;
  const int width = rect.Width();
  const int textHeight = std::max(dc.MeasureText("12").cy, 1);
  // The budget is how many bytes of the list fit on one row. It is measured once on the start of
  // the list, cut back to a comma, and then used for the other rows too.
  size_t budget = list.size();
  if (dc.MeasureText(list).cx > width) {
    budget = 1;
    while (budget < list.size() && dc.MeasureText(std::string_view(list).substr(0, budget + 1)).cx <= width) ++budget;
  }
  while (budget > 0 && list[budget - 1] != ',' && budget < list.size()) --budget;
  // The first entry is wider than a row, so there is no comma to cut at: nothing is drawn and no
  // entry can be hit.
  if (budget == 0) return;
  const int rows = std::max(m_rowsPerPage, 1);
  const GadgetColor color = m_updated != 0 && HasProperty("UpDateFgColor") ? m_clrUpdateText : m_clrForeground;

  // Splits a drawn row into entries the mouse can hit. "0005,0006,=>" gives "0005", "0006" and
  // "=>". Each rectangle includes the separator after its entry, so neighbours touch. Searches
  // start at position 1, so a "<=" that opens the row stays part of its entry.
  auto record = [&](const std::string& row, int y) {
    std::string s(TrimLeft(row));
    int x = rect.left;
    std::string separator = s.find("<=", 1) != std::string::npos ? "<=" : ",";
    while (s.size() > 1) {
      const size_t at = s.find(separator, 1);
      if (at == std::string::npos) break;
      const int w = dc.MeasureText(std::string_view(s).substr(0, at + separator.size())).cx;
      m_rowTexts.emplace_back(TrimLeft(std::string_view(s).substr(0, at)));
      m_rowRects.push_back({x, y, x + w, y + textHeight});
      x += w;
      s.erase(0, at + separator.size());
      separator = ",";
    }
    if (!s.empty()) {
      const int w = dc.MeasureText(s).cx;
      m_rowTexts.emplace_back(TrimLeft(s));
      m_rowRects.push_back({x, y, x + w, y + textHeight});
    }
  };

  // The second attempt runs when the first found that the current page does not exist.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Pages are laid out from the first one each time, because where a page starts depends on how
    // the rows before it were cut.
    int page = 1, row = 1, y = rect.top, made = 0;
    size_t p = 0;
    bool drawn = false;
    bool again = false;
    while (made++ < kMaxPagedRows) {
      std::string text;
      if (row == 1 && page > 1 && m_pageNumber > 1) {
        // The marker " <= ," takes five bytes of the row, so five fewer come from the list. They
        // are subtracted again when p advances, since the marker is not list text.
        const size_t take = budget > 5 ? budget - 5 : 0;
        text = " <= ," + list.substr(std::min(p, list.size()), take);
        if (p + take + 5 < list.size()) {
          CutBackToComma(text);
          p += text.size() >= 5 ? text.size() - 5 : 0;
        } else {
          p += take;
        }
      } else {
        text = list.substr(std::min(p, list.size()), budget);
        if (p + budget < list.size()) {
          if (row >= rows) {
            // The last row of a page gives up five bytes to make room for "=>". With a budget of
            // 20 and four-digit codes, "0001,0002,0003,0004," is cut to three codes, p advances by
            // 15, and 0004 opens the next page. The marker is added after p has moved because it
            // is not part of the list.
            text.resize(text.size() > 5 ? text.size() - 5 : 0);
            CutBackToComma(text);
            p += text.size();
            text += "=>";
          } else {
            CutBackToComma(text);
            p += text.size();
          }
        } else {
          p += budget;
        }
      }
      // Rows of earlier pages are laid out just to move p forward.
      if (page == m_pageNumber) {
        dc.DrawText(rect.left, y, text, CGadgetDC::Align::kLeft, color, {rect.left, y, rect.right, y + textHeight});
        record(text, y);
        drawn = true;
      }
      y += textHeight;
      if (++row > rows) {
        if (page >= m_pageNumber) break;
        ++page;
        row = 1;
        y = rect.top;
      }
      if (p >= list.size()) {
        // When the list ends exactly with a page, page has already been advanced and row is 1, so
        // the page before it is taken. With 4 rows a page and 8 rows of text, page 5 is turned
        // back to page 2.
        if (!drawn) {
          // The current page lies beyond the end of the list: the page that
          // holds its end is shown instead.
          m_pageNumber = std::max(row == 1 ? page - 1 : page, 1);
          again = true;
        }
        break;
      }
      // No comma fitted, so p did not move and further rows would repeat this one.
      if (text.empty()) break;
    }
    if (!again) return;
    m_rowTexts.clear();
    m_rowRects.clear();
  }
}
