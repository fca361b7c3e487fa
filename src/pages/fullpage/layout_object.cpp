/*
 * Gives page objects their shared behaviour: reading and writing, placing and resizing, hit
 * testing, repainting, font fitting and creation by class name. Positions are kept in page
 * coordinates in m_rect; the owning host converts them to device coordinates for repaints and hit
 * tests. Without an owner, repaints are dropped and page coordinates serve as device ones. A
 * loaded list comes back with no owner set, so SetOwner has to follow before objects can repaint
 * or follow the page's language and mode.
 */
#include "pages/fullpage/layout_object.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/view_objects.h"
#include "platform/textconv.h"

namespace {

// {D8656C0C-49F5-434E-B441-0F16F12D5E3D}: the hidden flag follows.
const CGuid kHiddenTag =
    CGuid::FromFields(0xD8656C0C, 0x49F5, 0x434E, {0xB4, 0x41, 0x0F, 0x16, 0xF1, 0x2D, 0x5E, 0x3D});

// Only a text of exactly one blank is emptied; two blanks stay as they are.
void EmptyIfOneBlank(std::string& text) {
  if (text == " ") text.clear();
}

}  // namespace

CGadgetObj::CGadgetObj() = default;

// The call is qualified because a base constructor cannot reach a derived override; a kind with
// defaults of its own has to apply them in its own constructor.
CGadgetObj::CGadgetObj(const CGadgetRect& rect) : m_rect(rect), m_creationRect(rect) { CGadgetObj::SetDefaults(); }

// Also drops the owner, so SetOwner must come after this call. The rectangles and the copied page
// size are left alone.
void CGadgetObj::SetDefaults() {
  m_shape = kShapeBox;
  m_font = ZeroGadgetFont();
  m_font.lfHeight = -16;
  m_font.lfWeight = 400;
  m_font.lfCharSet = 1;
  m_font.lfOutPrecision = 4;
  m_font.lfClipPrecision = 0;
  m_font.lfQuality = 2;
  m_font.lfPitchAndFamily = 0x22;
  m_font.SetFaceName("Arial");
  m_text.clear();
  m_name.clear();
  m_label.clear();
  m_owner = nullptr;
  m_borderWidth = 1;
  m_clrBackground = 0xC8D0D0;
  m_clrForeground = 0;
  m_clrLabel = 0;
  m_focus = 0;
  m_hidden = 0;
}

// The order of fields is the stored format, so the writing and reading halves must change
// together, and with them the minimum size in ReadGadgetObjList.
void CGadgetObj::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteInt(m_rect.left);
    ar.WriteInt(m_rect.top);
    ar.WriteInt(m_rect.right);
    ar.WriteInt(m_rect.bottom);
    // Only the low 16 bits are kept, and they are read back unsigned: shapes outside 0 to 65535
    // would not survive a round trip.
    ar.WriteWord(static_cast<uint16_t>(m_shape));
    ar.WriteDword(m_clrBackground);
    ar.WriteDword(m_clrForeground);
    ar.WriteDword(m_clrLabel);
    WriteGadgetFont(ar, m_font);
    ar.WriteString(m_name);
    ar.WriteString(m_label);
    ar.WriteString(m_text);
    ar.WriteInt(m_borderWidth);
    ar.WriteGuid(kHiddenTag);
    ar.WriteInt(m_hidden);
    return;
  }
  CGadgetRect rect;
  rect.left = static_cast<int32_t>(ar.ReadDword());
  rect.top = static_cast<int32_t>(ar.ReadDword());
  rect.right = static_cast<int32_t>(ar.ReadDword());
  rect.bottom = static_cast<int32_t>(ar.ReadDword());
  m_rect = rect;
  m_shape = ar.ReadWord();
  m_clrBackground = ar.ReadDword();
  m_clrForeground = ar.ReadDword();
  m_clrLabel = ar.ReadDword();
  m_font = ReadGadgetFontBlock(ar, kGadgetFontBytes);
  m_name = ar.ReadString();
  m_label = ar.ReadString();
  m_text = ar.ReadString();
  m_borderWidth = static_cast<int32_t>(ar.ReadDword());
  // When the tag is not found, m_hidden keeps the value it had before the read.
  if (ar.ReadGuidTag(kHiddenTag)) m_hidden = static_cast<int32_t>(ar.ReadDword());
  EmptyIfOneBlank(m_name);
  EmptyIfOneBlank(m_label);
  EmptyIfOneBlank(m_text);
  // CloneAs builds copies from the creation rectangle, so after a load copies start from the
  // loaded place. SetRect does not update it.
  m_creationRect = m_rect;
}

// The size is a snapshot: a later change of page size is not seen until this is called again. A
// null page keeps the former size.
void CGadgetObj::SetOwner(CGadgetHost* page) {
  m_owner = page;
  if (page) {
    const CGadgetSize size = page->GetPageSize();
    m_pageWidth = size.cx;
    m_pageHeight = size.cy;
  }
}

void CGadgetObj::SetFocusState(bool focus) {
  m_focus = focus ? 1 : 0;
  Invalidate();
}

void CGadgetObj::RepaintArea(const CGadgetRect& rect) const {
  if (m_owner) m_owner->InvalidateDeviceRect(m_owner->PageToDeviceRect(rect));
}

// Both the old and the new area are repainted, or the old picture would stay behind. An unchanged
// rectangle returns early and so does not mark the page as modified.
void CGadgetObj::SetRect(const CGadgetRect& rect) {
  if (rect == m_rect) return;
  RepaintArea(m_rect);
  m_rect = rect;
  RepaintArea(m_rect);
  if (m_owner) m_owner->SetModified();
}

// Handles run clockwise from 1 at the top left to 8 at the left middle; the opposite edge stays
// put and stops the drag 10 units short. With left 100 and right 200, handle 8 dragged to x 195
// gives left min(195, 190) = 190. Numbers outside 2 to 8 act as handle 1.
void CGadgetObj::MoveHandleTo(int handle, int32_t x, int32_t y) {
  constexpr int32_t kMin = 10;
  // A line has two handles, its ends; the second is the bottom right corner, which is handle 5 of
  // a box.
  if (m_shape == kShapeLine && handle == 2) handle = 5;
  CGadgetRect r = m_rect;
  const int32_t L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
  switch (handle) {
    case 2: r.top = std::min(y, B - kMin); break;
    case 3:
      r.right = std::max(x, L + kMin);
      r.top = std::min(y, B - kMin);
      break;
    case 4: r.right = std::max(x, L + kMin); break;
    case 5:
      r.right = std::max(x, L + kMin);
      r.bottom = std::max(y, T + kMin);
      break;
    case 6: r.bottom = std::max(y, T + kMin); break;
    case 7:
      r.left = std::min(x, R - kMin);
      r.bottom = std::max(y, T + kMin);
      break;
    case 8: r.left = std::min(x, R - kMin); break;
    default:
      // An object already smaller than the minimum both ways moves freely.
      if (L > R - kMin && T > B - kMin) {
        r.left = x;
        r.top = y;
      } else {
        r.left = std::min(x, R - kMin);
        r.top = std::min(y, B - kMin);
      }
      break;
  }
  // The free move of the top left corner can pass the opposite corner, so the edges are put in
  // order before they are stored.
  SetRect(r.Normalized());
}

std::unique_ptr<CGadgetObj> CGadgetObj::Clone() const { return nullptr; }

// Copies colours and font only; text, name, label, border width and the hidden flag stay as the
// other object has them.
void CGadgetObj::CopyAttributesTo(CGadgetObj& other) const {
  other.m_clrBackground = m_clrBackground;
  other.m_clrForeground = m_clrForeground;
  other.m_clrLabel = m_clrLabel;
  other.m_font = m_font;
}

void CGadgetObj::Draw(CGadgetDC& dc) { (void)dc; }

// Edit mode is tested before the hidden flag, so hidden and covered objects still count as visible
// there.
bool CGadgetObj::IsSkippedInRunMode() const {
  if (!m_owner || m_owner->IsEditMode()) return false;
  return m_hidden != 0 || m_owner->IsCoveredByView(*this);
}

// Once m_hidden is set in run mode this does nothing, so the place of an object just hidden has to
// be repainted through RepaintArea.
void CGadgetObj::Invalidate() {
  if (!m_owner || IsSkippedInRunMode()) return;
  RepaintArea(m_rect);
}

CGadgetPoint CGadgetObj::GetHandlePoint(int handle) const {
  if (m_shape == kShapeLine && handle == 2) handle = 5;
  const CGadgetRect& r = m_rect;
  const int32_t cx = r.left + (r.right - r.left) / 2;
  const int32_t cy = r.top + (r.bottom - r.top) / 2;
  switch (handle) {
    case 2: return {cx, r.top};
    case 3: return {r.right, r.top};
    case 4: return {r.right, cy};
    case 5: return {r.right, r.bottom};
    case 6: return {cx, r.bottom};
    case 7: return {r.left, r.bottom};
    case 8: return {r.left, cy};
    default: return {r.left, r.top};
  }
}

// Takes the result of HitTest as it is: opposite handles share a cursor, kHitInside gives the move
// cursor and 0 the arrow.
GadgetCursor CGadgetObj::GetHandleCursor(int handle) const {
  if (m_shape == kShapeLine && handle == 2) handle = 5;
  switch (handle) {
    case 1:
    case 5: return GadgetCursor::kSizeNWSE;
    case 2:
    case 6: return GadgetCursor::kSizeNS;
    case 3:
    case 7: return GadgetCursor::kSizeNESW;
    case 4:
    case 8: return GadgetCursor::kSizeWE;
    case kHitInside: return GadgetCursor::kSizeAll;
    default: return GadgetCursor::kArrow;
  }
}

// The square is built in device units and converted back, so its size on screen does not depend on
// the page scale. A handle at device point (50, 40) covers 47 to 53 by 37 to 43.
CGadgetRect CGadgetObj::GetHandleRect(int handle) const {
  CGadgetPoint p = GetHandlePoint(handle);
  if (m_owner) p = m_owner->PageToDevicePoint(p);
  CGadgetRect square{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
  if (m_owner) square = m_owner->DeviceToPageRect(square);
  return square.Normalized();
}

// Takes page coordinates. Handles are tested before the body because they overlap it, and where
// two handles overlap the lower number wins.
int CGadgetObj::HitTest(int32_t x, int32_t y, bool selected) const {
  if (selected) {
    const int count = GetHandleCount();
    for (int h = 1; h <= count; ++h)
      if (GetHandleRect(h).Contains({x, y})) return h;
  }
  CGadgetRect device = m_rect;
  CGadgetPoint point{x, y};
  if (m_owner) {
    device = m_owner->PageToDeviceRect(device);
    point = m_owner->PageToDevicePoint(point);
  }
  return device.Normalized().Contains(point) ? kHitInside : 0;
}

// Both rectangles are put in order first, so one dragged out from right to left also works. Spans
// 0-10 and 6-20 share 6-10; spans 0-5 and 8-20 give left 8 beyond right 5, no overlap.
bool CGadgetObj::Intersects(const CGadgetRect& rect) const {
  const CGadgetRect a = rect.Normalized();
  const CGadgetRect b = m_rect.Normalized();
  const CGadgetRect i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
  return !i.IsEmpty();
}

void CGadgetObj::DrawOutline(CGadgetDC& dc, const CGadgetRect& r) const {
  const CGadgetPoint points[5] = {
      {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
  dc.DrawPolyline(points, 5);
}

// Draws squares of 4 units around the handle points, apart from the squares that HitTest uses. On
// the right and bottom sides they sit one unit further out: handle 1 at (10, 10) starts at (8, 8),
// handle 5 at (100, 60) at (99, 59).
void CGadgetObj::DrawTracker(CGadgetDC& dc, int state) const {
  const GadgetColor brush = state != 0 ? 0x000098 : 0x880000;
  DrawOutline(dc, m_rect);
  const int count = GetHandleCount();
  for (int h = 1; h <= count; ++h) {
    // GetHandlePoint maps a line's second handle itself; the mapping here only picks the offsets.
    const int handle = (m_shape == kShapeLine && h == 2) ? 5 : h;
    int dx = -2, dy = -2;
    if (handle == 3 || handle == 4) dx = -1;
    if (handle == 5) dx = dy = -1;
    if (handle == 6 || handle == 7) dy = -1;
    const CGadgetPoint p = GetHandlePoint(h);
    dc.FillRect({p.x + dx, p.y + dy, p.x + dx + 4, p.y + dy + 4}, brush);
  }
}

void CGadgetObj::OnLButtonDown(unsigned flags, int32_t x, int32_t y) { (void)flags, (void)x, (void)y; }
void CGadgetObj::OnLButtonUp(unsigned flags, int32_t x, int32_t y) { (void)flags, (void)x, (void)y; }

// The language decides the character set and face, overriding those of m_font. When a width is
// fitted, the dc still holds the font without it, so the caller has to select the returned font.
LogFont CGadgetObj::FitFont(const std::string& text, CGadgetDC* dc, bool measureOnly) const {
  LogFont font = m_font;
  switch (Language()) {
    case 2:
      font.lfCharSet = 136;
      font.SetFaceName("Courier New");
      break;
    case 3:
      font.lfCharSet = 134;
      font.SetFaceName("SimSun");
      break;
    default:
      font.lfCharSet = 1;
      font.SetFaceName("Courier New");
      break;
  }
  // Design heights are negative, so subtracting enlarges the font: -16 becomes -20 in print, and
  // -22 with a font step of 2.
  if (dc && dc->IsPrinting()) font.lfHeight -= 4;
  if (m_owner) font.lfHeight -= m_owner->GetFontStep();
  const int32_t margin = GetKind() == kGadgetKindButton ? 0 : 2;
  const int32_t height = m_rect.bottom - m_rect.top;
  // Caps the height at the rectangle's plus the margin: in a box 18 high with margin 2, a height
  // of -22 becomes -20.
  if (std::abs(static_cast<long>(font.lfHeight)) > static_cast<long>(height) + margin)
    font.lfHeight = m_rect.top - m_rect.bottom - margin;
  if (!measureOnly && dc) {
    dc->SetFont(font);
    const int32_t room = m_rect.right - m_rect.left - 2;
    // The width is shared out by bytes, so a double-byte character gets two shares: 60 units of
    // room for 20 bytes give a width of 3.
    if (!text.empty() && dc->MeasureText(text).cx >= room)
      font.lfWidth = room / static_cast<int32_t>(std::min<size_t>(text.size(), 0x7FFFFFFF));
  }
  return font;
}

std::string CGadgetObj::ShownText(const std::string& text) const { return Language() == 3 ? Big5ToGB(text) : text; }

// Measures with the font now selected in the dc, so select it first. The odd unit goes above the
// text: a box 25 high and text 16 high leave 9, so the text starts 5 down. With less than 2 left
// over it starts at the top.
int32_t CGadgetObj::CentredTextTop(CGadgetDC& dc, const std::string& sample) const {
  const int32_t h = (m_rect.bottom - m_rect.top) - dc.MeasureText(sample.empty() ? "1Ab" : sample).cy;
  if (h / 2 < 1) return m_rect.top;
  return m_rect.top + h / 2 + h % 2;
}

void CGadgetObj::SelectBorderPen(CGadgetDC& dc) const { dc.SetPen(m_borderWidth, m_clrForeground); }

namespace {

// A temporary object supplies the name, so a class is registered under the same name it reports
// when written. Each kind therefore needs a default constructor.
template <class T>
void Register() {
  RegisterArchiveClass(T().GetArchiveClassName(), 0, [] { return std::make_unique<T>(); });
}

}  // namespace

void RegisterGadgetObjClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    Register<CGadgetStaticObj>();
    Register<CGadgetSymbolObj>();
    Register<CGadgetItemObj>();
    Register<CGadgetViewObj>();
    Register<CGadgetButtonObj>();
    Register<CGadgetListObj>();
  });
}

// Keep these names in step with RegisterGadgetObjClasses; a kind added in one place only could be
// loaded but not created by name, or the reverse.
std::unique_ptr<CGadgetObj> CreateGadgetObj(const std::string& className) {
  if (className == "CGadgetStaticObj") return std::make_unique<CGadgetStaticObj>();
  if (className == "CGadgetSymbolObj") return std::make_unique<CGadgetSymbolObj>();
  if (className == "CGadgetItemObj") return std::make_unique<CGadgetItemObj>();
  if (className == "CGadgetViewObj") return std::make_unique<CGadgetViewObj>();
  if (className == "CGadgetButtonObj") return std::make_unique<CGadgetButtonObj>();
  if (className == "CGadgetListObj") return std::make_unique<CGadgetListObj>();
  return nullptr;
}

CGadgetObjList ReadGadgetObjList(CArchive& ar) {
  RegisterGadgetObjClasses();
  // The smallest object: a class reference and the base section without its tag.
  constexpr size_t kMinObjectBytes = 2 + 16 + 2 + 12 + kGadgetFontBytes + 3 + 4;
  // The minimum counts the class reference 2, rectangle 16, shape 2, three colours 12, the font,
  // one length byte for each of three strings and the border width 4. Checking the count against
  // it comes before the reserve, so a damaged count cannot ask for huge storage.
  const uint32_t count = ar.ReadCount(kMinObjectBytes);
  CGadgetObjList list;
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<CGadgetObj> object = ar.ReadObjectAs<CGadgetObj>();
    // Throwing frees the objects read so far; the caller never gets part of a list.
    if (!object) throw CArchiveException(CArchiveException::kBadClass, "object list: empty entry");
    list.push_back(std::move(object));
  }
  return list;
}

// Entries must not be null, since ReadGadgetObjList refuses a list with an empty entry.
void WriteGadgetObjList(CArchive& ar, const CGadgetObjList& list) {
  ar.WriteCount(static_cast<uint32_t>(list.size()));
  for (const auto& object : list) ar.WriteObject(object.get());
}
