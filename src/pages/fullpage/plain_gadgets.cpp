/*
 * Paints the gadgets that have no child window straight onto the device context given to Draw. The
 * constructors set defaults as named properties, InitProperties copies them into typed members,
 * and Draw works from those members rather than parsing text each time. Draw needs an owner and a
 * device rectangle, so placing and moving come before painting. The bitmap kind does more:
 * InitProperties also loads its picture, and MoveTo splits the device rectangle into a label part
 * and a picture part that Draw then uses.
 */
#include "pages/fullpage/plain_gadgets.h"

#include <algorithm>
#include <utility>

#include "platform/archive.h"
#include "platform/files.h"
#include "platform/textconv.h"
#include "shell/controls/bitmap_file.h"
#include "shell/system_description.h"

namespace {

// The colours and texts every kind starts with.
void SetPlainDefaults(CGadgetProperties& gadget) {
  gadget.SetIntProperty("ForegroundColor", 0);
  gadget.SetIntProperty("BackgroundColor", 0xFFFFFF);
  gadget.SetIntProperty("LabelColor", 0);
}

// A gadget that has no owner yet is skipped, so InitProperties can run before the gadget is
// placed.
void RepaintOwner(CGadgetProperties& gadget) {
  if (CGadgetHost* owner = gadget.GetOwnerView()) owner->InvalidateView();
}

// The first letter of the system's description tells a Chinese system.
char PlainSystemLetter() {
  // The lambda runs on the first call only and the letter is kept for the rest of the process. An
  // empty description gives '\0', which matches neither the 'C' nor the 'J' tested in
  // CTextGadget::Draw.
  static const char letter = [] {
    const std::string text = GetSystemDescription();
    return text.empty() ? '\0' : text[0];
  }();
  return letter;
}

}  // namespace

// The null test comes first, so a gadget without an owner gives 0 and no dialog is tried.
int RunGadgetPropertyEditor(CGadgetProperties& gadget) {
  CGadgetHost* owner = gadget.GetOwnerView();
  return owner != nullptr && owner->RunGadgetDialog(gadget) ? 1 : 0;
}

// ---- line ----

CLineGadget::CLineGadget() {
  SetPlainDefaults(*this);
  SetIntProperty("PenStyle", 0);
  SetIntProperty("PenWidth", 1);
}

int CLineGadget::EditProperties() { return RunGadgetPropertyEditor(*this); }

void CLineGadget::InitProperties() {
  m_penStyle = static_cast<int32_t>(GetIntProperty("PenStyle"));
  m_penWidth = static_cast<int32_t>(GetIntProperty("PenWidth"));
  RepaintOwner(*this);
}

void CLineGadget::Draw(CGadgetDC& dc) {
  if (!m_owner) return;
  // From (left, top) to (right, bottom) as stored: a line may run leftwards.
  dc.DrawStyledLine({m_deviceRect.left, m_deviceRect.top}, {m_deviceRect.right, m_deviceRect.bottom}, m_penStyle,
                    m_penWidth, m_clrForeground);
}

// The two pen fields follow the property block, style before width. Loading must read them in that
// same order, or whatever comes next in the archive is read from the wrong place. Loading fills
// the cached members directly, without InitProperties.
void CLineGadget::Serialize(CArchive& ar) {
  SerializeProperties(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_penStyle);
    ar.WriteInt(m_penWidth);
  } else {
    m_penStyle = ar.ReadInt();
    m_penWidth = ar.ReadInt();
  }
}

// ---- page ----

CPageGadget::CPageGadget() {
  SetPlainDefaults(*this);
  SetIntProperty("LabelOffset", 0);
  SetIntProperty("ShowBorder", 1);
  SetProperty("ControllingSymbol", "");
  SetProperty("PageNumber", "");
}

int CPageGadget::EditProperties() { return RunGadgetPropertyEditor(*this); }

void CPageGadget::InitProperties() {
  m_labelOffset = static_cast<int32_t>(GetIntProperty("LabelOffset"));
  m_showBorder = static_cast<int32_t>(GetIntProperty("ShowBorder"));
  RepaintOwner(*this);
}

void CPageGadget::Draw(CGadgetDC& dc) {
  if (!m_owner) return;
  const CGadgetRect& r = m_deviceRect;
  // x parts the label from the value. With left 10, right 200 and an offset of 40, the label
  // covers 10 to 50 and the value box 51 to 199, one pixel inside the frame that starts at x.
  const int32_t x = r.left + m_labelOffset;
  const CGadgetRect valueBox{x + 1, r.top + 1, r.right - 1, r.bottom - 1};
  const CGadgetRect labelArea{r.left, r.top, x, r.bottom};
  dc.FillRect(valueBox, m_clrBackground);
  dc.FillRect(labelArea, m_clrLabel);
  dc.SetFont(m_workingFont);
  // The label's own colour is a named property; the area's is the set's.
  const auto labelText = static_cast<GadgetColor>(GetIntProperty("LabelColor"));
  dc.DrawText(r.left, r.top, m_label, CGadgetDC::Align::kLeft, labelText, labelArea, true, m_clrLabel);
  // A live page gets its frame whatever ShowBorder says; the setting counts only while m_live is
  // 0.
  if (m_live != 0 || m_showBorder != 0) {
    dc.SetPen(1, m_clrForeground);
    dc.DrawFrame({x, r.top, r.right, r.bottom}, m_clrLabel);
  }
  dc.DrawText(x + 1, r.top + 1, m_live != 0 ? m_value : std::string(kSampleText), CGadgetDC::Align::kLeft,
              m_clrForeground, valueBox, false, m_clrBackground);
}

void CPageGadget::Serialize(CArchive& ar) { SerializeProperties(ar); }

// ---- text ----

CTextGadget::CTextGadget() {
  SetPlainDefaults(*this);
  SetIntProperty("ShowBorder", 1);
}

int CTextGadget::EditProperties() { return RunGadgetPropertyEditor(*this); }

void CTextGadget::InitProperties() { m_showBorder = static_cast<int32_t>(GetIntProperty("ShowBorder")); }

// Stretches the label over the whole width: the width is shared out by bytes, and each character
// is then drawn on its own at a computed x. A two-byte character therefore takes two cells.
void CTextGadget::Draw(CGadgetDC& dc) {
  if (!m_owner) return;
  const CGadgetRect& r = m_deviceRect;
  dc.SetPen(1, m_clrForeground);
  dc.DrawFrame(r, m_clrBackground);
  const int language = m_owner->GetLanguage();
  // The conversion comes before the bytes are counted, so the cells match the text that is really
  // drawn.
  const std::string text = language == 3 ? Big5ToGB(m_label) : m_label;
  // This must stay ahead of the divisions below, which would otherwise divide by zero.
  if (text.empty()) return;
  // Every byte gets the same cell; the spare pixels widen the first pieces.
  const auto n = static_cast<int32_t>(text.size());
  const int32_t width = r.Width();
  // A width of 103 and 10 single-byte characters give cell 10 and spare 3: the first three pieces
  // advance 11 pixels and the other seven 10, ending exactly at 103.
  const int32_t cell = width / n;
  int32_t spare = width % n;
  const int step = m_owner->GetFontStep();
  LogFont wide = ZeroGadgetFont();
  wide.lfHeight = r.Height() + step;
  wide.lfWidth = cell + step;
  wide.lfWeight = 300;
  wide.lfOutPrecision = 6;
  wide.lfQuality = 2;
  wide.lfPitchAndFamily = 0x41;
  const char letter = PlainSystemLetter();
  if (language == 3) {
    wide.SetFaceName("SimSun");
    wide.lfCharSet = letter == 'J' ? 1 : 134;
  } else {
    wide.SetFaceName("Courier New");
    // 136 is chosen only for language 2 on a system whose letter is not 'C'; the other cases in
    // this branch get 1.
    wide.lfCharSet = language == 2 && letter != 'C' ? 136 : 1;
  }
  // Copied once the sizes are set, so single-byte pieces keep the height and cell width of the
  // double-byte ones and differ only in face and charset.
  LogFont narrow = wide;
  narrow.SetFaceName("Lucida Console");
  narrow.lfCharSet = 1;

  // The wide font has to be selected before MeasureText, whose height decides the vertical
  // position.
  dc.SetFont(wide);
  // Half the free height, rounded up.
  const int32_t half = (r.Height() - dc.MeasureText(text).cy + 1) / 2;
  // A free height of 7 gives half = 4. Text as tall as the box or taller gives zero or less, and y
  // then stays at the top edge instead of rising above it.
  const int32_t y = half >= 1 ? r.top + half : r.top;
  int32_t x = r.left;
  for (size_t i = 0; i < text.size();) {
    // A byte from 0x80 on takes the next byte with it. When it is the last byte of the text it is
    // drawn alone, so i never passes the end.
    const bool doubleByte = static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size();
    const size_t length = doubleByte ? 2 : 1;
    dc.SetFont(doubleByte ? wide : narrow);
    dc.DrawText(x, y, std::string_view(text).substr(i, length), CGadgetDC::Align::kLeft, m_clrForeground,
                {x, r.top, r.right, r.bottom}, true, m_clrBackground);
    x += static_cast<int32_t>(length) * cell;
    if (spare > 0) {
      ++x;
      --spare;
    }
    i += length;
  }
}

void CTextGadget::Serialize(CArchive& ar) {
  SerializeProperties(ar);
  // This follows SerializeProperties so that the loaded properties cannot overwrite the 0. It
  // needs the owner to be set before loading; without one the loaded value stands. The cached
  // m_showBorder follows at the next InitProperties.
  if (!ar.IsStoring() && m_owner && m_owner->IsReadingOldForm()) SetIntProperty("ShowBorder", 0);
}

// ---- box ----

CBoxGadget::CBoxGadget() {
  SetPlainDefaults(*this);
  SetIntProperty("HatchStyle", -1);
  SetIntProperty("RoundedCorners", 0);
  SetIntProperty("CornerPixels", 4);
}

int CBoxGadget::EditProperties() {
  const int shown = RunGadgetPropertyEditor(*this);
  if (shown != 0) RepaintOwner(*this);
  return shown;
}

void CBoxGadget::InitProperties() {
  m_hatchStyle = static_cast<int32_t>(GetIntProperty("HatchStyle"));
  m_rounded = static_cast<int32_t>(GetIntProperty("RoundedCorners"));
  m_cornerPixels = static_cast<int32_t>(GetIntProperty("CornerPixels"));
  RepaintOwner(*this);
}

void CBoxGadget::Draw(CGadgetDC& dc) {
  if (!m_owner) return;
  // With RoundedCorners off a corner size of 0 is passed, while CornerPixels keeps its value for
  // when rounding is turned on again.
  dc.DrawBox(m_deviceRect, m_clrForeground, m_clrBackground, m_hatchStyle, m_rounded != 0 ? m_cornerPixels : 0);
}

void CBoxGadget::Serialize(CArchive& ar) { SerializeProperties(ar); }

// ---- bitmap ----

CBitmapGadget::CBitmapGadget() {
  SetPlainDefaults(*this);
  SetProperty("Label", "");
  SetIntProperty("LabelOffset", 0);
  SetIntProperty("ShowBorder", 1);
  SetIntProperty("AutoResize", 1);
  SetProperty("BitmapFile", "");
}

int CBitmapGadget::EditProperties() { return RunGadgetPropertyEditor(*this); }

void CBitmapGadget::InitProperties() {
  m_labelOffset = static_cast<int32_t>(GetIntProperty("LabelOffset"));
  m_showBorder = static_cast<int32_t>(GetIntProperty("ShowBorder"));
  m_autoResize = static_cast<int32_t>(GetIntProperty("AutoResize"));
  // Repeated calls are cheap, because an unchanged name returns before any file is opened. The
  // result is not used here; a failure stays readable through GetLoadError.
  LoadBitmapFile(GetProperty("BitmapFile"));
}

bool CBitmapGadget::LoadBitmapFile(const std::string& file, std::string* error) {
  // Gives the earlier answer again without touching the disk, so a file replaced under the same
  // name is not reread. On a new gadget both names are empty, and the result is success without a
  // picture.
  if (file == m_loadedFile) {
    if (error) *error = m_loadError;
    return m_loadError.empty();
  }
  // The old picture goes before the attempt, so a failed load shows no picture instead of the
  // previous one.
  m_picture.clear();
  m_loadedFile = file;
  m_loadError.clear();
  // No file name is a valid setting, not an error. The return value alone therefore does not prove
  // there is a picture; HasPicture does.
  if (file.empty()) return true;
  // A chosen file is a full path; a name from a page file is a bare name
  // of the program folder. Anything else is not followed.
  std::optional<std::filesystem::path> path;
  const std::filesystem::path given(file);
  if (given.is_absolute())
    path = given;
  else
    path = ProgramFile(file);
  std::string why;
  std::optional<CPackedBitmap> packed;
  if (!path)
    why = "not a file name of the program folder";
  else
    packed = ::LoadBitmapFile(*path, &why);
  // Draw uses both sizes as the source rectangle, so a picture without a positive width and height
  // is turned into a load failure here.
  if (packed && (BitmapWidth(*packed) <= 0 || BitmapHeight(*packed) <= 0)) {
    packed.reset();
    why = "the picture has no size";
  }
  if (!packed) {
    m_loadError = "Cannot show the picture " + file + ": " + why + ".";
    if (error) *error = m_loadError;
    return false;
  }
  m_picture = std::move(*packed);
  return true;
}

// Uses the cached label offset, so InitProperties should have run. The label rectangle is not set
// here; it gets its value in MoveTo, which also replaces the picture rectangle.
void CBitmapGadget::Place(CGadgetHost* view, const CGadgetRect& designRect) {
  CGadgetProperties::Place(view, designRect);
  m_pictureRect = designRect;
  m_pictureRect.left += m_labelOffset;
}

void CBitmapGadget::MoveTo(const CGadgetRect& deviceRect) {
  CGadgetProperties::MoveTo(deviceRect);
  int32_t l = m_deviceRect.left, t = m_deviceRect.top, r = m_deviceRect.right, b = m_deviceRect.bottom;
  // The label starts with no width at the left edge. With a border and an offset of 4 or less it
  // stays so, and the picture begins at l + 2.
  m_labelRect = {l, t, l, b};
  if (m_showBorder != 0 && m_labelOffset < r - l + 15 && t < b + 10) {
    t += 2;
    b -= 2;
    // For a rectangle 0, 0, 200, 100 with a border and offset 50, the label becomes 2, 2, 52, 98
    // and the picture 54, 2, 198, 98. Without the border they meet at 50 and use the full height.
    if (m_labelOffset > 4) m_labelRect = {l + 2, t, l + m_labelOffset + 2, b};
    m_pictureRect = {m_labelRect.right + 2, t, r - 2, b};
  } else {
    m_labelRect = {l, t, l + m_labelOffset, b};
    m_pictureRect = {l + m_labelOffset, t, r, b};
  }
}

void CBitmapGadget::Draw(CGadgetDC& dc) {
  if (!m_owner) return;
  const CGadgetRect& r = m_deviceRect;
  dc.SetFont(m_workingFont);
  // The same test as in MoveTo. Change both together, or the frame and the rectangles laid out for
  // it no longer agree.
  if (m_showBorder != 0 && m_labelOffset < r.Width() + 15 && r.top < r.bottom + 10) {
    dc.SetPen(1, m_clrForeground);
    if (m_labelOffset > 4) dc.DrawFrame({r.left, r.top, r.left + m_labelOffset + 10, r.bottom}, m_clrBackground);
    dc.DrawFrame(r, m_clrBackground);
  }
  if (m_labelOffset > 4)
    dc.DrawText(m_labelRect.left, m_labelRect.top, m_label, CGadgetDC::Align::kLeft, m_clrLabel, m_labelRect, true,
                m_clrBackground);
  if (m_picture.empty()) return;
  // With AutoResize the whole picture is the source and is fitted to m_pictureRect. Otherwise the
  // source has the size of the target, so a larger picture is cropped rather than scaled.
  const CGadgetRect source = m_autoResize != 0 ? CGadgetRect{0, 0, BitmapWidth(m_picture), BitmapHeight(m_picture)}
                                               : CGadgetRect{0, 0, m_pictureRect.Width(), m_pictureRect.Height()};
  dc.DrawPackedBitmap(m_pictureRect, m_picture, source);
}

void CBitmapGadget::Serialize(CArchive& ar) { SerializeProperties(ar); }
