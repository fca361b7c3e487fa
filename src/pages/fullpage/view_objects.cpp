/*
 * Saves, draws and drives the view, button and list objects of a page, and answers clicks and
 * hovering on quote items. Archive data fills the members, incoming text becomes list rows, and
 * drawing turns them into pixels. List drawing also stores the row height, visible row count and
 * scroll scale that the mouse handlers use, so a list must be drawn before clicks and drags have
 * an effect. A button click flips its state and then hides or shows other objects by name. Codes
 * chosen in a list or item end in one shared routine that enters them into the page's symbol
 * entry.
 */
#include "pages/fullpage/view_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "pages/fullpage/item_gadget_mouse.h"
#include "pages/fullpage/page_objects.h"
#include "platform/digits.h"
#include "platform/textconv.h"
#include "platform/trim.h"

namespace {

// {CD66A4E2-27F2-4C41-A169-D06CBF694364}: switch button and hidden flag follow.
const CGuid kViewSwitchTag =
    CGuid::FromFields(0xCD66A4E2, 0x27F2, 0x4C41, {0xA1, 0x69, 0xD0, 0x6C, 0xBF, 0x69, 0x43, 0x64});
// {8DD3FCEE-EDE4-4F82-BF9A-1A850743EA4C}: the clear flag follows.
const CGuid kViewClearTag =
    CGuid::FromFields(0x8DD3FCEE, 0xEDE4, 0x4F82, {0xBF, 0x9A, 0x1A, 0x85, 0x07, 0x43, 0xEA, 0x4C});
// {2EC57EA2-466B-4269-8C72-32AC4ACB37C3}: captions and name lists follow.
const CGuid kButtonListsTag =
    CGuid::FromFields(0x2EC57EA2, 0x466B, 0x4269, {0x8C, 0x72, 0x32, 0xAC, 0x4A, 0xCB, 0x37, 0xC3});
// {FD21815D-0F1C-4F53-B2DB-A2B65B295DD6}: the button type follows.
const CGuid kButtonTypeTag =
    CGuid::FromFields(0xFD21815D, 0x0F1C, 0x4F53, {0xB2, 0xDB, 0xA2, 0xB6, 0x5B, 0x29, 0x5D, 0xD6});

// Exactly one blank counts as empty; two blanks, or a blank beside other characters, stay as they
// are. The readers below apply it after loading, so later tests with empty() hold for such texts
// too.
void EmptyIfOneBlank(std::string& text) {
  if (text == " ") text.clear();
}

// A 32-bit count of texts, each at least one byte long.
std::vector<std::string> ReadTextList(CArchive& ar) {
  const uint32_t n = ar.ReadDword();
  // The check comes before reserve, so a damaged count fails here instead of asking for memory for
  // up to four billion strings. A count of 500 with 100 bytes left throws.
  if (n > ar.GetRemaining()) throw CArchiveException(CArchiveException::kEndOfFile, "text list longer than the file");
  std::vector<std::string> texts;
  texts.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    texts.push_back(ar.ReadString());
    EmptyIfOneBlank(texts.back());
  }
  return texts;
}

// Writes the layout that ReadTextList expects: the count first, then the texts in order.
void WriteTextList(CArchive& ar, const std::vector<std::string>& texts) {
  ar.WriteDword(static_cast<uint32_t>(texts.size()));
  for (const auto& text : texts) ar.WriteString(text);
}

// Stores the low byte first whatever the byte order of the machine, because the block goes to the
// file as raw bytes. The caller must keep at + 4 within the block; nothing is checked here.
void Put32(std::array<uint8_t, CGadgetViewObj::kChartBlockBytes>& block, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Low byte first, as in Put32: 300 becomes 0x2C, 0x01.
void Put16(std::array<uint8_t, CGadgetViewObj::kChartBlockBytes>& block, size_t at, uint16_t v) {
  block[at] = static_cast<uint8_t>(v);
  block[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Draws two joined segments, from a to b to c. The raised edges and frames below use it for one
// corner of a rectangle at a time.
void DrawLine(CGadgetDC& dc, CGadgetPoint a, CGadgetPoint b, CGadgetPoint c) {
  const CGadgetPoint points[] = {a, b, c};
  dc.DrawPolyline(points, 3);
}

// A leading number of a text (digits only), 0 when it has none.
long LeadingNumber(std::string_view text) {
  // A sign or a leading blank also gives 0, so a caller whose text may start with blanks has to
  // trim it first.
  if (text.empty() || !IsDigit(text.front())) return 0;
  return GadgetTextToLong(text);
}

}  // namespace

// ---- view ----

CGadgetViewObj::CGadgetViewObj(const CGadgetRect& rect, int type) : CGadgetObj(rect) {
  // Must run before the type is set, since the defaults put the type back to chart. The qualified
  // name spells out that a constructor runs this class's own version.
  CGadgetViewObj::SetDefaults();
  // An unknown type falls back to chart here, whereas loading keeps the stored number as it is.
  m_viewType = type == kTypeHeadline ? kTypeHeadline : kTypeChart;
}

CGadgetViewObj::~CGadgetViewObj() = default;

// Offsets are byte positions in the saved block. The array starts zeroed, so positions that are
// not written below stay 0.
std::array<uint8_t, CGadgetViewObj::kChartBlockBytes> CGadgetViewObj::DefaultChartBlock() {
  std::array<uint8_t, kChartBlockBytes> b{};
  Put32(b, 0, 1);
  Put32(b, 4, 1);
  Put32(b, 8, 0);
  Put16(b, 12, 19);
  Put16(b, 14, 41);
  Put16(b, 16, 1);
  Put16(b, 18, 0);
  Put16(b, 20, 27);
  // Fills three runs of five entries that meet without overlapping: pairs at 22 to 41, pairs at 42
  // to 61 and single values at 62 to 71. For i = 4 the writes go to 38, 40, 58, 60 and 70.
  for (size_t i = 0; i < 5; ++i) {
    Put16(b, 22 + 4 * i, 23);
    Put16(b, 24 + 4 * i, 23);
    Put16(b, 42 + 4 * i, 2);
    Put16(b, 44 + 4 * i, 5);
    Put16(b, 62 + 2 * i, 1);
  }
  Put16(b, 72, 0);
  Put16(b, 74, 23);
  Put16(b, 76, 23);
  Put16(b, 78, 0);
  // 84..107: the default time key, all zero here.
  Put16(b, 108, 300);
  Put32(b, 112, 0);
  Put32(b, 116, 1);
  Put32(b, 120, 0);
  Put32(b, 124, 23);
  Put16(b, 128, 1);
  Put32(b, 132, 2);
  Put32(b, 136, 19);
  Put16(b, 140, 1);
  Put32(b, 144, 2);
  Put32(b, 148, 1);
  Put32(b, 152, 1);
  Put16(b, 156, 11);
  Put32(b, 160, 5);
  Put32(b, 164, 1);
  return b;
}

// The base defaults go first so that the font changes here are not overwritten. A hosted view that
// already exists is left alone.
void CGadgetViewObj::SetDefaults() {
  CGadgetObj::SetDefaults();
  m_font.lfHeight = -30;
  m_font.lfItalic = 1;
  m_defaultSymbol.clear();
  m_controlSymbol.clear();
  m_switchButton = "button";
  m_viewType = kTypeChart;
  m_clearFlag = 1;
  m_chartBlock = DefaultChartBlock();
}

// The order of the fields is the file format, so both halves must change together. The chart block
// is present only for the chart type, which is why the type is stored ahead of it. The two tagged
// groups are optional when reading.
void CGadgetViewObj::Serialize(CArchive& ar) {
  CGadgetObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(static_cast<uint16_t>(m_viewType));
    ar.WriteString(m_controlSymbol);
    ar.WriteString(m_defaultSymbol);
    if (m_viewType == kTypeChart) {
      std::array<uint8_t, kChartBlockBytes> block = m_chartBlock;
      // Bytes 80 to 83 are saved as zero. The change is made in a copy, so the block in memory
      // keeps its own values.
      std::fill(block.begin() + 80, block.begin() + 84, 0);
      ar.Write(block.data(), block.size());
    }
    ar.WriteGuid(kViewSwitchTag);
    ar.WriteString(m_switchButton);
    ar.WriteInt(m_hidden);
    ar.WriteGuid(kViewClearTag);
    ar.WriteInt(m_clearFlag);
    return;
  }
  // The cast to 16 signed bits keeps the sign: a stored 0xFFFF loads as -1, not 65535.
  m_viewType = static_cast<int16_t>(ar.ReadWord());
  m_controlSymbol = ar.ReadString();
  m_defaultSymbol = ar.ReadString();
  EmptyIfOneBlank(m_controlSymbol);
  EmptyIfOneBlank(m_defaultSymbol);
  if (m_viewType == kTypeChart) ar.Read(m_chartBlock.data(), m_chartBlock.size());
  // Without the tag, the button name and the hidden flag keep the values they had before.
  if (ar.ReadGuidTag(kViewSwitchTag)) {
    m_switchButton = ar.ReadString();
    EmptyIfOneBlank(m_switchButton);
    m_hidden = ar.ReadInt();
  }
  if (ar.ReadGuidTag(kViewClearTag)) m_clearFlag = ar.ReadInt();
}

std::unique_ptr<CGadgetObj> CGadgetViewObj::Clone() const { return CloneAs<CGadgetViewObj>(); }

// The switch button name, the clear flag and the hosted view are not set on the target. A target
// that is not a view gets only what CopyAttributesTo gives it.
void CGadgetViewObj::CopyOwnAttributesTo(CGadgetObj& other) const {
  CopyAttributesTo(other);
  auto* view = dynamic_cast<CGadgetViewObj*>(&other);
  if (view == nullptr) return;
  view->m_viewType = m_viewType;
  view->m_controlSymbol = m_controlSymbol;
  view->m_defaultSymbol = m_defaultSymbol;
  view->m_chartBlock = m_chartBlock;
}

void CGadgetViewObj::SetViewType(int type) {
  // Setting the same type again must not reach the reset below, or a running hosted view would be
  // lost for nothing.
  if (type == m_viewType) return;
  // A view of the other class is made when next shown.
  m_hosted.reset();
  m_viewType = type;
}

// Creation needs an owner and may still yield nothing, hence the second test. The view is made
// even when show is false.
void CGadgetViewObj::ShowHostedView(bool show) {
  if (!m_hosted && m_owner) m_hosted = m_owner->CreateHostedView(*this);
  if (m_hosted) m_hosted->Show(show);
}

void CGadgetViewObj::CreateAfterLoad() {
  // With the view made here, the first run-mode Draw only has to show it.
  if (!m_hosted && m_owner) m_hosted = m_owner->CreateHostedView(*this);
  if (m_hosted) m_hosted->Show(false);
}

void CGadgetViewObj::HideHostedView() {
  if (m_hosted) m_hosted->Show(false);
}

void CGadgetViewObj::DestroyHostedView() { m_hosted.reset(); }

void CGadgetViewObj::ApplyHostedLanguage(int language) {
  if (m_hosted) m_hosted->ApplyLanguage(language);
}

// In run mode the hosted view fills the rectangle, so this only shows and places it. In edit mode,
// or without an owner, the hosted view is destroyed and a captioned white box is drawn in its
// place.
void CGadgetViewObj::Draw(CGadgetDC& dc) {
  if (m_owner && !m_owner->IsEditMode()) {
    // Leaves before the hosted view is touched, so printing neither shows, hides nor moves it.
    if (dc.IsPrinting()) return;
    if (m_hidden != 0) {
      HideHostedView();
      return;
    }
    // Show is called only when the view is missing or invisible, not on each repaint.
    if (!m_hosted || !m_hosted->IsVisible()) ShowHostedView(true);
    // The position is set again at each run-mode draw, so the view follows a changed rectangle or
    // page-to-device mapping.
    if (m_hosted) m_hosted->MoveTo(m_owner->PageToDeviceRect(m_rect));
    return;
  }
  DestroyHostedView();
  dc.FillRect(m_rect, 0xFFFFFF);
  const char* caption = m_viewType == kTypeHeadline ? "News" : "Chart";
  LogFont font = m_font;
  // The height is negative, so subtracting a positive step enlarges the text: -30 with a step of 2
  // gives -32. Only the local copy changes, so repeated draws do not add up.
  if (m_owner) font.lfHeight -= m_owner->GetFontStep();
  dc.SetFont(font);
  const CGadgetSize size = dc.MeasureText(caption);
  int32_t x = m_rect.left, y = m_rect.top;
  // Centres the caption only when it fits: a width of 100 and a text of 40 give an offset of 30. A
  // wider text starts at the left edge so that its beginning stays readable.
  if (size.cx < m_rect.Width()) x = m_rect.left + (m_rect.Width() - size.cx) / 2;
  if (size.cy < m_rect.Height()) y = m_rect.top + (m_rect.Height() - size.cy) / 2;
  dc.DrawText(x, y, caption, CGadgetDC::Align::kLeft, m_clrForeground, m_rect);
  SelectBorderPen(dc);
  DrawOutline(dc, m_rect);
}

// ---- button ----

CGadgetButtonObj::CGadgetButtonObj(const CGadgetRect& rect) : CGadgetObj(rect) { CGadgetButtonObj::SetDefaults(); }

// The captions and the two name lists are left as they are.
void CGadgetButtonObj::SetDefaults() {
  CGadgetObj::SetDefaults();
  m_type = kTypePush;
  m_state = 0;
  m_pressed = 0;
}

// "Open/Close" gives the up caption "Open" and the caption "Close". Only the first slash counts,
// so "A/B/C" leaves "B/C" as the caption. With no slash, or one in first place, both texts stay
// unchanged.
void CGadgetButtonObj::SplitCaption() {
  const size_t slash = m_caption.find('/');
  if (slash == std::string::npos || slash == 0) return;
  m_upCaption = m_caption.substr(0, slash);
  m_caption = m_caption.substr(slash + 1);
}

// The pressed flag is not stored, because it belongs to a click in progress. The state is saved
// untagged ahead of the tagged groups, so it must be read first.
void CGadgetButtonObj::Serialize(CArchive& ar) {
  CGadgetObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_state);
    ar.WriteGuid(kButtonListsTag);
    ar.WriteString(m_caption);
    ar.WriteString(m_upCaption);
    WriteTextList(ar, m_downList);
    WriteTextList(ar, m_upList);
    ar.WriteGuid(kButtonTypeTag);
    ar.WriteInt(m_type);
    return;
  }
  m_state = ar.ReadInt();
  if (ar.ReadGuidTag(kButtonListsTag)) {
    m_caption = ar.ReadString();
    m_upCaption = ar.ReadString();
    EmptyIfOneBlank(m_caption);
    EmptyIfOneBlank(m_upCaption);
    m_downList = ReadTextList(ar);
    m_upList = ReadTextList(ar);
  } else {
    // Older buttons kept "Up/Down" in the label.
    m_caption = m_label;
    SplitCaption();
  }
  // A file without this tag leaves the type that was set before loading.
  if (ar.ReadGuidTag(kButtonTypeTag)) m_type = ar.ReadInt();
}

std::string CGadgetButtonObj::ShownCaption() const {
  // Only a push button with state 0 shows the up caption; a switch shows the same caption in both
  // states.
  return ShownText(m_type == kTypePush && m_state == 0 ? m_upCaption : m_caption);
}

// A switch looks sunken only while the mouse holds it. A push button also stays down for as long
// as its state is on.
bool CGadgetButtonObj::IsSunken() const {
  if (m_type == kTypeSwitch) return m_pressed != 0;
  return m_pressed != 0 || m_state != 0;
}

void CGadgetButtonObj::Draw(CGadgetDC& dc) {
  constexpr GadgetColor kLight = 0xF8FFF8, kDark = 0x404040, kShadow = 0x808080;
  dc.FillRect(m_rect, m_clrBackground);
  dc.SetPen(1, m_clrForeground);
  DrawOutline(dc, m_rect);
  const std::string caption = ShownCaption();
  dc.SetFont(FitFont(caption, &dc, false));
  const CGadgetSize size = dc.MeasureText(caption);
  int32_t x = m_rect.left + m_rect.Width() / 2 - size.cx / 2;
  // Rounds half of an odd text width up instead of down: a text of 41 in a button 100 wide starts
  // at 50 - 20 - 1 = 29. The height is handled the same way.
  if (size.cx % 2 != 0) --x;
  int32_t y = m_rect.top + m_rect.Height() / 2 - size.cy / 2;
  if (size.cy % 2 != 0) --y;
  const CGadgetRect r = m_rect.Deflated(1);
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
  if (IsSunken()) {
    dc.SetPen(1, kShadow);
    DrawOutline(dc, r);
    // Moves the caption one pixel right and down, so it appears to sink with the button.
    ++x;
    ++y;
  } else {
    dc.SetPen(1, kDark);
    DrawLine(dc, {L, B - 1}, {R - 1, B - 1}, {R - 1, T - 1});
    dc.SetPen(1, kShadow);
    DrawLine(dc, {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T});
    dc.SetPen(1, kLight);
    DrawLine(dc, {L, B - 2}, {L, T}, {R - 1, T});
  }
  dc.DrawText(x, y, caption, CGadgetDC::Align::kLeft, m_clrLabel, r);
}

// The state does not change yet; that waits for FinishClick on release.
void CGadgetButtonObj::OnLButtonDown(unsigned, int32_t, int32_t) {
  m_pressed = 1;
  RepaintArea(m_rect);
}

void CGadgetButtonObj::OnLButtonUp(unsigned, int32_t, int32_t) { FinishClick(); }

bool CGadgetButtonObj::FinishClick() {
  // A release without a press on this button changes nothing.
  if (m_pressed == 0) return false;
  // Cleared before the page is told, so a further FinishClick call made from that callback returns
  // false instead of flipping the state twice.
  m_pressed = 0;
  m_state = m_state != 0 ? 0 : 1;
  // At this point the page sees the new state, but the objects of both lists still have their old
  // visibility, because ApplyState runs afterwards.
  if (m_owner) m_owner->OnButtonAction(*this);
  ApplyState();
  RepaintArea(m_rect);
  return true;
}

int CGadgetButtonObj::ApplyState() {
  if (!m_owner) return m_state;
  auto apply = [this](const std::vector<std::string>& names, bool hidden) {
    for (const auto& name : names) {
      CGadgetObj* object = m_owner->FindObjectByName(name);
      // Names without an object on the page are skipped, and so is the button itself, which
      // therefore cannot hide itself through its own lists.
      if (object == nullptr || object == this) continue;
      // Read before SetHidden, so that the repaint at the end of the loop happens only on a real
      // change.
      const bool was = object->IsHidden();
      object->SetHidden(hidden);
      // The hosted view has its own visibility, so the hidden flag on the object alone would not
      // remove it at once.
      if (auto* view = AsViewObj(object); view && hidden) view->HideHostedView();
      if (!hidden) {
        // The shown object is not left under a view.
        if (CGadgetObj* cover = m_owner->FindCoveringView(*object); cover && cover != object) {
          // The covering view loses both its flag and its hosted view, and its area is repainted
          // so that the object beneath appears. For example, showing a table under a chart hides
          // that chart.
          cover->SetHidden(true);
          if (auto* view = AsViewObj(cover)) view->HideHostedView();
          RepaintArea(cover->GetRect());
        }
      }
      if (was != hidden) RepaintArea(object->GetRect());
    }
  };
  // State 0 hides the down list and shows the up list; state 1 does the reverse. The order matters
  // for a name in both lists: the up list runs last and decides.
  apply(m_downList, m_state == 0);
  apply(m_upList, m_state != 0);
  return m_state;
}

// ---- list ----

CGadgetListObj::CGadgetListObj(const CGadgetRect& rect) : CGadgetObj(rect) {}

// Scrolls back to the top, because the number of rows that fit is known again only after the next
// draw.
void CGadgetListObj::SetRect(const CGadgetRect& rect) {
  CGadgetObj::SetRect(rect);
  m_firstRow = 0;
}

void CGadgetListObj::Serialize(CArchive& ar) {
  CGadgetObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteString(m_controlSymbol);
    ar.WriteString(m_itemCode);
    ar.WriteInt(m_mode);
    WriteTextList(ar, m_itemList);
    return;
  }
  m_controlSymbol = ar.ReadString();
  m_itemCode = ar.ReadString();
  EmptyIfOneBlank(m_controlSymbol);
  EmptyIfOneBlank(m_itemCode);
  m_mode = ar.ReadInt();
  m_itemList = ReadTextList(ar);
  // Reserves four rows per item, matching the four groups that SetBrokerRows takes from one text,
  // up to the limit: 3 items give 12 rows, 300 items give 1000.
  const size_t rows = std::min(kMaxRows, m_itemList.size() * 4);
  m_rows.assign(rows, std::string());
  m_rowCount = static_cast<int32_t>(rows);
  m_firstRow = 0;
}

std::unique_ptr<CGadgetObj> CGadgetListObj::Clone() const { return CloneAs<CGadgetListObj>(); }

// The rows and the scroll position go along, but the selection, the drag state and the measured
// sizes do not; those sizes come from the target's own drawing.
void CGadgetListObj::CopyOwnAttributesTo(CGadgetObj& other) const {
  CopyAttributesTo(other);
  other.m_name = m_name;
  other.m_borderWidth = m_borderWidth;
  auto* list = dynamic_cast<CGadgetListObj*>(&other);
  if (list == nullptr) return;
  list->m_controlSymbol = m_controlSymbol;
  list->m_mode = m_mode;
  list->m_itemCode = m_itemCode;
  list->m_itemList = m_itemList;
  list->m_rows = m_rows;
  list->m_rowCount = m_rowCount;
  list->m_firstRow = m_firstRow;
}

void CGadgetListObj::ResetRows() {
  m_rows.clear();
  m_rowCount = 0;
  m_firstRow = 0;
  // An old selection could point past the new rows, or at a different one.
  m_selected = -1;
  if (m_mode == kModeBroker) {
    const size_t rows = std::min(kMaxRows, m_itemList.size() * 4);
    m_rows.assign(rows, std::string());
    m_rowCount = static_cast<int32_t>(rows);
  }
}

void CGadgetListObj::ClearRows() {
  // In broker mode rows belong to fixed positions and are overwritten in place, so they are not
  // cleared here.
  if (m_mode != kModeLinks) return;
  m_rows.clear();
  m_rowCount = 0;
  m_firstRow = 0;
}

void CGadgetListObj::Draw(CGadgetDC& dc) {
  if (IsSkippedInRunMode()) return;
  const bool edit = !m_owner || m_owner->IsEditMode();
  const CGadgetRect inner = m_rect.Deflated(2);
  // One sample text sets the height for the whole list, so rows are equally high and a click can
  // be turned into a row by division. The extra 2 leaves a pixel above and below the text.
  dc.SetFont(FitFont("TEXT", &dc, false));
  m_rowHeight = dc.MeasureText("TEXT").cy + 2;
  int32_t drawn = 0;
  // A height of zero or less would keep the loop below from ever moving down.
  if (m_rowHeight > 0) {
    for (int32_t row = 0, top = inner.top; top < inner.bottom; ++row, top += m_rowHeight) {
      CGadgetRect band{inner.left, top, inner.right, top + m_rowHeight};
      // A last row that does not fit gets its background but no text, and is not counted as
      // visible. With 50 pixels and rows of 16, three rows count and a strip of 2 remains.
      const bool cut = band.bottom > inner.bottom;
      if (cut) band.bottom = inner.bottom;
      // Added in 64 bits so that a large scroll position cannot overflow.
      const int64_t index = static_cast<int64_t>(m_firstRow) + row;
      // The stripe follows the index in the list, not the place on screen, so a row keeps its
      // colour while scrolling.
      dc.FillRect(band, index % 2 != 0 ? m_clrBackground : m_clrForeground);
      if (!cut) {
        const CGadgetRect textRect{inner.left + 2, top + 1, inner.right - 2, band.bottom - 1};
        if (edit) {
          char text[32];
          std::snprintf(text, sizeof text, "Line %d", row);
          dc.DrawText(inner.left + 2, top + 1, text, CGadgetDC::Align::kLeft, m_clrLabel, textRect);
        } else if (index >= 0 && static_cast<size_t>(index) < m_rows.size() && !m_rows[index].empty()) {
          GadgetColor color = m_clrLabel;
          if (m_focus != 0 && index == m_selected) {
            dc.FillRect(band, 0x6A240A);
            color = 0xFFFFFF;
          }
          const int32_t y = top + 1 + (textRect.Height() - dc.MeasureText(m_rows[index]).cy) / 2;
          dc.DrawText(textRect.left, y, ShownText(m_rows[index]), CGadgetDC::Align::kLeft, color, textRect);
        }
        ++drawn;
      }
      if (band.bottom >= inner.bottom) break;
    }
  }
  // Must be set before the scroll bar is drawn, which compares it with the row count.
  m_visibleRows = drawn;
  DrawScrollBar(dc, inner);
  const CGadgetRect o = m_rect;
  auto frame = [&dc](const CGadgetRect& r, GadgetColor topLeft, GadgetColor bottomRight) {
    dc.SetPen(1, topLeft);
    DrawLine(dc, {r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top});
    dc.SetPen(1, bottomRight);
    DrawLine(dc, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top - 1});
  };
  frame(o, 0x808080, 0xFFFFFF);
  frame(o.Deflated(1), 0x000000, 0xC8D0D4);
}

void CGadgetListObj::DrawScrollBar(CGadgetDC& dc, const CGadgetRect& inner) {
  // No bar is drawn when the rows fit.
  if (m_rowCount <= m_visibleRows) return;
  // A list lower than its two arrow buttons has no track: no thumb to drag.
  m_pixelsPerRow = 0;
  if (inner.Height() < 2 * kBarWidth) return;
  constexpr GadgetColor kFace = 0xC8D0D4, kArrow = 0x000000;
  const int32_t left = inner.right - kBarWidth;
  dc.FillRect({left, inner.top + kBarWidth, inner.right, inner.bottom - kBarWidth}, kFace);
  auto button = [&](int32_t top, bool up) {
    const CGadgetRect box{left, top, inner.right, top + kBarWidth};
    dc.FillRect(box, kFace);
    dc.SetPen(1, 0x404040);
    DrawLine(dc, {box.left, box.bottom - 1}, {box.right - 1, box.bottom - 1}, {box.right - 1, box.top - 1});
    dc.SetPen(1, 0xFFFFFF);
    DrawLine(dc, {box.left, box.bottom - 2}, {box.left, box.top}, {box.right - 2, box.top});
    const int32_t cx = box.left + kBarWidth / 2, cy = box.top + kBarWidth / 2;
    const CGadgetPoint arrow[] = {
        {cx - 4, up ? cy + 2 : cy - 2}, {cx + 4, up ? cy + 2 : cy - 2}, {cx, up ? cy - 2 : cy + 2}};
    dc.FillPolygon(arrow, 3, kArrow);
  };
  button(inner.top, true);
  button(inner.bottom - kBarWidth, false);
  // The track between the arrow buttons is shared out among the rows. A height of 132 leaves a
  // track of 100, so 100 rows get 1 pixel each and first row 20 puts the thumb 20 pixels below the
  // upper button.
  m_pixelsPerRow = static_cast<float>(inner.Height() - 2 * kBarWidth) / static_cast<float>(m_rowCount);
  const int32_t thumbTop =
      inner.top + kBarWidth + static_cast<int32_t>(m_pixelsPerRow * static_cast<float>(m_firstRow));
  const int32_t thumbLength = static_cast<int32_t>(m_pixelsPerRow * static_cast<float>(m_visibleRows));
  // The minimum of 4 pixels keeps the thumb visible in a very long list.
  const CGadgetRect thumb{left, thumbTop, inner.right, thumbTop + std::max(thumbLength, 4)};
  dc.FillRect(thumb, kFace);
  dc.SetPen(1, 0x404040);
  DrawLine(dc, {thumb.left, thumb.bottom - 1}, {thumb.right - 1, thumb.bottom - 1}, {thumb.right - 1, thumb.top - 1});
  dc.SetPen(1, 0xFFFFFF);
  DrawLine(dc, {thumb.left, thumb.bottom - 2}, {thumb.left, thumb.top}, {thumb.right - 2, thumb.top});
}

void CGadgetListObj::OnLButtonDown(unsigned, int32_t x, int32_t y) {
  // The height is -1 until the first draw, and without it a position cannot be turned into a row.
  if (m_rowHeight <= 0) return;
  const int32_t R = m_rect.right, T = m_rect.top, B = m_rect.bottom;
  const bool inBar = x >= R - kBarWidth && x < R;
  // A press anywhere between the arrows starts a drag without moving the list. The starting row
  // and y are kept as the base for OnMouseMove.
  if (inBar && y >= T + kBarWidth && y < B - kBarWidth) {
    m_dragFirstRow = m_firstRow;
    m_dragY = y;
    m_dragging = 1;
  } else if (inBar && y >= T && y < T + kBarWidth) {
    if (m_firstRow > 0) --m_firstRow;
  } else if (inBar && y >= B - kBarWidth && y < B) {
    // Stops once the last row is in view.
    if (m_firstRow < m_rowCount - m_visibleRows) ++m_firstRow;
  } else {
    // With rows of 16 and first row 10, a click 40 pixels below the top gives 2 + 10 = row 12. A
    // click below the last row keeps the earlier selection.
    const int64_t row = static_cast<int64_t>(y - T) / m_rowHeight + m_firstRow;
    if (row >= 0 && row < m_rowCount) m_selected = static_cast<int32_t>(row);
  }
  RepaintArea(m_rect);
}

void CGadgetListObj::OnMouseMove(unsigned flags, int32_t, int32_t y) {
  // Ends a drag whose button release never reached this list, for instance because it happened
  // elsewhere.
  if ((flags & kLeftButton) == 0) m_dragging = 0;
  if (m_dragging == 0) return;
  // A list that was never drawn with its bar has no scale: nothing moves.
  if (!(m_pixelsPerRow > 0) || !std::isfinite(m_pixelsPerRow)) return;
  // Measured from the start of the drag, not from the last move, so rounding errors do not build
  // up. At 0.5 pixels per row, 7 pixels down means 14 rows.
  const double moved = static_cast<double>(y - m_dragY) / static_cast<double>(m_pixelsPerRow);
  const double wanted =
      std::clamp(static_cast<double>(m_dragFirstRow) + std::trunc(moved), 0.0, static_cast<double>(MaxFirstRow()));
  // The value was clamped as a double first, so this conversion cannot overflow.
  const auto first = static_cast<int32_t>(wanted);
  if (first == m_firstRow) return;
  m_firstRow = first;
  RepaintArea(m_rect);
}

bool CGadgetListObj::EndDrag() {
  const bool was = m_dragging != 0;
  m_dragging = 0;
  return was;
}

void CGadgetListObj::OnLButtonUp(unsigned, int32_t, int32_t) { EndDrag(); }

void CGadgetListObj::OnLButtonDblClk(unsigned flags, int32_t x, int32_t y) {
  // Handles the second press like a single one, so the row under the pointer is selected before it
  // is read.
  OnLButtonDown(flags, x, y);
  // The selection was checked against the row count, which is separate from the stored rows, so it
  // is checked again before indexing.
  if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_rows.size()) return;
  const long n = LeadingNumber(TrimLeft(m_rows[static_cast<size_t>(m_selected)]));
  if (n <= 0) return;
  char code[32];
  // Broker numbers get a leading dot: a row starting with "0005" enters ".5" in broker mode and
  // "5" in link mode.
  std::snprintf(code, sizeof code, m_mode == kModeBroker ? ".%ld" : "%ld", n);
  EnterAutoPageSymbol(code);
}

void EnterCodeIntoPage(CGadgetHost* page, const std::string& text, bool autoPageOnly) {
  // An empty text must not submit anything; the item click relies on this when no code is hovered.
  if (page == nullptr || text.empty()) return;
  CGadgetSymbolObj* entry = page->FindCodeEntry(autoPageOnly);
  if (entry == nullptr) return;
  entry->SetText(text);
  entry->m_fresh = 0;
  // Character 13 is the return key. It comes last because the entry must already hold the new text
  // when it is confirmed.
  entry->OnChar(13);
}

void CGadgetListObj::EnterAutoPageSymbol(const std::string& text) { EnterCodeIntoPage(m_owner, text, true); }

// ---- the item object's click (run mode) ----

int CGadgetItemObj::BrokerColumnAt(int32_t x) const {
  // Widened to 64 bits for the products below. The borders belong to no column: with left 0 and
  // width 100, x = 25 gives -1 and x = 26 gives column 1.
  const int64_t width = m_rect.Width();
  for (int64_t i = 0; i < 4; ++i) {
    const int64_t from = m_rect.left + i * width / 4, to = m_rect.left + (i + 1) * width / 4;
    if (x > from && x < to) return static_cast<int>(i);
  }
  return -1;
}

// Broker names are worked out from the click position. The other two types use the code stored by
// the last ShowItemTip, so without hovering over a code first the click does nothing.
void CGadgetItemObj::OnLButtonDown(unsigned, int32_t x, int32_t) {
  if (m_text.empty() || m_rect.Width() <= 0) return;
  if (m_itemType == kTypeBrokerName) {
    const int column = BrokerColumnAt(x);
    if (column < 0) return;
    const std::string group = BrokerGroupAt(m_text, column);
    const long n = BrokerGroupHoldsNumber(group) ? GadgetTextToLong(group) : 0;
    if (n > 0) EnterCodeIntoPage(m_owner, "." + std::to_string(n), true);
    return;
  }
  if (m_itemType == kTypeLinksStock || m_itemType == kTypeSymbol) EnterCodeIntoPage(m_owner, m_hoveredCode, false);
}

// ---- the item object's tips (run mode) ----

namespace {

// Cells of a one-line item: a code chain or a symbol text over 20 of them.
constexpr int kItemTipCells = 20;

// A code with a number is named by the number's decimal text.
std::string NameKey(const std::string& code) {
  // "0005" becomes "5", while a text without a positive number is looked up as it stands.
  const long n = GadgetTextToLong(code);
  return n > 0 ? std::to_string(n) : code;
}

}  // namespace

// Uses the owner without a test; ShowItemTip checks it before any path that leads here.
std::string CGadgetItemObj::TipName(const std::string& code) const {
  return std::string(Trim(TipSymbolName(*m_owner, code, Language() == 3)));
}

void CGadgetItemObj::ShowTipAt(int32_t x, int32_t y, const std::string& text, bool hand) {
  // The cursor is set before the test for empty text, so it changes even when there is no tip to
  // show.
  m_owner->SetPageCursor(hand);
  if (text.empty()) return;
  m_owner->ShowGadgetTip(m_owner->PageToDevicePoint({x + 2, y}), text);
  m_owner->SetGadgetTipFlag();
}

std::string CGadgetItemObj::ChainCodeAt(int32_t x, int32_t y) const {
  // The first character of the item code is skipped, so "+12" gives 12. A shorter code counts as
  // 0.
  const long own = m_itemCode.size() > 1 ? GadgetTextToLong(std::string_view(m_itemCode).substr(1)) : 0;
  if (!IsCodeChainType(own)) return {};
  // Collects the texts of the chain items on the page, keyed by type, since finding the code needs
  // the neighbouring lines as well as this one. If two items share a type, the later one wins.
  std::map<long, std::string> values;
  for (const CGadgetObj* object : m_owner->GetLanguageObjects()) {
    const auto* item = dynamic_cast<const CGadgetItemObj*>(object);
    if (item == nullptr || item->m_itemCode.size() < 2 || item->m_itemCode[0] != '+') continue;
    const long type = GadgetTextToLong(std::string_view(item->m_itemCode).substr(1));
    if (IsCodeChainType(type)) values[type] = item->m_text;
  }
  const auto line = values.find(own);
  // Happens when this item's own type was not collected, for example because its code does not
  // start with a plus sign.
  if (line == values.end()) return {};
  return CodeChainCodeAt(values, own, SplitTokens(line->second, ','), m_rect.Width(), m_rect.Height(), kItemTipCells,
                         {x - m_rect.left, y - m_rect.top});
}

std::string CGadgetItemObj::SymbolPieceAt(int32_t x, int32_t y) const {
  if (y >= m_tipLineBottom) return {};
  // The width is split into 20 cells and the remainder goes to the first ones. For 205 pixels, w
  // is 10 and r is 5, so cell 3 starts at 33 and cell 7 at 75.
  const int64_t w = m_rect.Width() / kItemTipCells, r = m_rect.Width() % kItemTipCells;
  // Cell i starts after i cells, the first r of them one pixel wider.
  auto cellLeft = [&](size_t i) {
    const int64_t n = static_cast<int64_t>(i);
    return m_rect.left + n * w + std::min(n, r);
  };
  for (size_t at = 0; at < m_text.size();) {
    if (m_text[at] == ' ') {
      ++at;
      continue;
    }
    // When no blank follows, find returns the largest possible value, so the minimum picks the end
    // of the text.
    const size_t end = std::min(m_text.find(' ', at), m_text.size());
    // Each byte takes one cell. The borders are excluded, so a pointer exactly on an edge hits no
    // piece.
    if (x > cellLeft(at) && x < cellLeft(end)) return m_text.substr(at, end - at);
    at = end;
  }
  return {};
}

void CGadgetItemObj::ShowItemTip(unsigned, int32_t x, int32_t y) {
  if (m_owner == nullptr || m_text.empty()) return;
  // Forgets the previous code first, so a click after the pointer has left a code does not enter
  // the old one.
  m_hoveredCode.clear();
  if (m_itemType == kTypeBrokerName) {
    m_owner->TakeViewFocus();
    const int column = BrokerColumnAt(x);
    if (column < 0) return;
    const std::string group = BrokerGroupAt(m_text, column);
    const long n = BrokerGroupHoldsNumber(group) ? GadgetTextToLong(group) : 0;
    // Without a number, the first four characters of the group serve as the name.
    std::string name = group.substr(0, 4);
    if (n > 0) {
      const int language = Language();
      // Languages 1, 2 and 3 ask for tables 0, 1 and 2. The text for language 3 is then converted
      // from Big5 to GB.
      name = m_owner->GetBrokerText(static_cast<int>(n), language == 1 ? 0 : language - 1);
      if (language == 3) name = Big5ToGB(name);
    }
    ShowTipAt(x, y, ItemTipText(n, std::string(Trim(name))), n >= 1);
    return;
  }
  if (m_itemType == kTypeLinksStock && m_multiLine != 0) {
    // Stops at the shorter of the two lists, so a rectangle without a word is never used.
    for (size_t i = 0; i < m_wordRects.size() && i < m_words.size(); ++i) {
      if (!m_wordRects[i].Contains({x, y})) continue;
      m_hoveredCode = m_words[i];
      const long n = GadgetTextToLong(m_hoveredCode);
      ShowTipAt(x, y, ItemTipText(n, TipName(NameKey(m_hoveredCode))), n >= 1);
      return;
    }
    return;
  }
  if (m_itemType == kTypeLinksStock) {
    m_owner->TakeViewFocus();
    const std::string code = ChainCodeAt(x, y);
    if (code.empty()) return;
    m_hoveredCode = code;
    const long n = GadgetTextToLong(code);
    ShowTipAt(x, y, ItemTipText(n, TipName(NameKey(code))), n >= 1);
    return;
  }
  if (m_itemType != kTypeSymbol) return;
  m_owner->TakeViewFocus();
  std::string piece = SymbolPieceAt(x, y);
  if (piece.empty() || CheckCodeToken(piece, m_owner->GetPageMarket()) == 0) return;
  const long n = GadgetTextToLong(piece);
  // A number of five digits or more is known by its last four.
  const std::string code = n >= 1 ? std::to_string(n >= 10000 ? n % 10000 : n) : piece;
  // The click enters the shortened code while the tip shows the full piece: 12345 is kept as
  // "2345", and 10005 as "5".
  m_hoveredCode = code;
  ShowTipAt(x, y, piece + " " + TipName(code), true);
}

void CGadgetListObj::SetRowText(size_t index, const std::string& text) {
  // An empty value only asks for a repaint; the rows on display stay.
  if (text.empty()) {
    Invalidate();
    return;
  }
  // The index matters only in broker mode. In link mode one text replaces the whole list.
  if (m_mode == kModeBroker)
    SetBrokerRows(index, text);
  else
    SetLinkRows(text);
}

void CGadgetListObj::SetBrokerRows(size_t index, const std::string& text) {
  // Takes four groups of four characters, five apart, and puts them ten rows apart. With index 3,
  // "0001 0002 0003 0004" fills rows 3, 13, 23 and 33.
  for (size_t k = 0; k < 4; ++k) {
    const size_t row = index + 10 * k;
    // Stops at the row limit or at the end of a short text; rows for the missing groups keep their
    // content.
    if (row >= kMaxRows || 5 * k >= text.size()) break;
    const std::string group = text.substr(5 * k, 4);
    std::string shown = group;
    // Only a full group with a digit at both ends is looked up; others are shown as they came.
    if (group.size() == 4 && IsDigit(group[0]) && IsDigit(group[3])) {
      const long n = GadgetTextToLong(group);
      if (n > 0 && m_owner) {
        const std::string name(Trim(m_owner->GetBrokerText(static_cast<int>(n), Language() != 1 ? 1 : 0)));
        // A table that knows no name gives the number back.
        if (!name.empty() && !GadgetEqualNoCase(name, group) && name != std::to_string(n))
          shown += " " + ShownText(name);
      }
    }
    // Rows skipped over while growing are blank until their own text arrives.
    if (m_rows.size() <= row) m_rows.resize(row + 1);
    m_rows[row] = shown;
  }
  // The count can only grow here, so the scroll range does not jump back while values arrive one
  // by one.
  m_rowCount = std::max(m_rowCount, static_cast<int32_t>(m_rows.size()));
  // The text is already stored, so a hidden or never drawn list shows it at its next draw.
  if (m_hidden != 0 || m_rowHeight <= 0) return;
  // The written rows are index, index + 10, ...: repaint the visible list.
  RepaintArea(m_rect);
}

void CGadgetListObj::SetLinkRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size() && rows.size() < kMaxRows) {
    // Any of these characters ends a token. Two in a row give an empty token, which is dropped
    // below because it has no number.
    const size_t end = text.find_first_of("<=, ", at);
    const std::string token = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    const long n = LeadingNumber(token);
    if (n <= 0) continue;
    const std::string code = std::to_string(n);
    // Language 1 asks for the 'e' name first, others for 'c'. The second kind is tried only when
    // the first is empty.
    const char first = Language() == 1 ? 'e' : 'c';
    const char second = first == 'e' ? 'c' : 'e';
    std::string name = m_owner ? m_owner->GetSymbolName(code, first) : std::string();
    if (name.empty() && m_owner) name = m_owner->GetSymbolName(code, second);
    char shown[32];
    // Pads to four digits: 5 becomes "0005", while 12345 stays as it is.
    std::snprintf(shown, sizeof shown, n < 1000 ? "%.4ld" : "%ld", n);
    rows.push_back(std::string(shown) + " " + ShownText(name));
  }
  m_rows = std::move(rows);
  m_rowCount = static_cast<int32_t>(m_rows.size());
  // A shorter list may end above the old scroll position. With 10 visible rows and first row 20, a
  // new list of 15 rows moves it back to 5.
  if (m_firstRow > MaxFirstRow()) m_firstRow = MaxFirstRow();
  Invalidate();
}
