/*
 * Holds a gadget's text properties with six of them mirrored in typed members, works out where the
 * gadget sits, and stores or loads it all as one archive record. The design rectangle is the
 * lasting position: Place, FitToView and ApplyZoom derive the device rectangle from it, and MoveTo
 * works back to it on a fitted page. An owner must be set first, since MoveTo and ApplyZoom do
 * nothing without one. MoveTo also scales by the reference rectangle, which Place takes from the
 * frame.
 */
#include "pages/fullpage/gadget_props.h"

#include "platform/archive.h"

namespace {

// Pairs of short strings: a length byte each at least.
constexpr size_t kMinPairBytes = 2;

}  // namespace

// One block serves all gadgets: loading any of them replaces it, and storing writes the current
// bytes into each record. It is zero until the first load.
std::array<uint8_t, 16>& CGadgetProperties::ReservedBlock() {
  static std::array<uint8_t, 16> block{};
  return block;
}

// These three names exist from the start, so HasProperty finds them before anything is set. During
// construction the calls reach this class's SetProperty, not a derived override.
CGadgetProperties::CGadgetProperties() : m_storedFont(ZeroGadgetFont()), m_workingFont(ZeroGadgetFont()) {
  SetProperty("Name", "");
  SetProperty("Label", "");
  SetProperty("Value", "");
}

CGadgetProperties::~CGadgetProperties() { m_properties.clear(); }

// The map and the typed members are kept in step only here; assigning m_name or a colour member
// directly leaves the map with the old text. Names match by exact case.
void CGadgetProperties::SetProperty(const std::string& name, const std::string& text) {
  // Names compared by length first: a page sets thousands of properties.
  const std::string_view key = name;
  m_properties[name] = text;
  if (key == "Name")
    m_name = text;
  else if (key == "Label")
    m_label = text;
  else if (key == "Value")
    m_value = text;
  else if (key == "BackgroundColor")
    m_clrBackground = static_cast<GadgetColor>(GadgetTextToLong(text));
  else if (key == "ForegroundColor")
    m_clrForeground = static_cast<GadgetColor>(GadgetTextToLong(text));
  else if (key == "LabelColor")
    m_clrLabel = static_cast<GadgetColor>(GadgetTextToLong(text));
}

void CGadgetProperties::SetIntProperty(const std::string& name, long value) {
  // Going through the virtual SetProperty updates the mirrored colours and lets an override see
  // integer values too.
  SetProperty(name, GadgetLongToText(value));
}

std::string CGadgetProperties::GetProperty(const std::string& name) const {
  const std::string* text = m_properties.Find(name);
  return text == nullptr ? std::string() : *text;
}

long CGadgetProperties::GetIntProperty(const std::string& name) const { return GadgetTextToLong(GetProperty(name)); }

void CGadgetProperties::SetStoredFont(const LogFont& font) {
  m_storedFont = font;
  m_workingFont = font;
}

void CGadgetProperties::Place(CGadgetHost* view, const CGadgetRect& designRect) {
  if (!view) return;
  m_owner = view;
  CGadgetRect frame;
  // A view without a frame leaves the earlier reference rectangle in force.
  if (view->GetFrameClientRect(frame)) m_referenceRect = frame;
  m_designRect = designRect;
  m_deviceRect = view->IsFitted() ? view->PageToClientRect(designRect) : designRect;
}

void CGadgetProperties::MoveTo(const CGadgetRect& r) {
  if (!m_owner) return;
  const int b = m_owner->GetFrameBorder();
  const CGadgetRect client = m_owner->GetClientRect().Deflated(b);
  // 64 bits keep the products of width and coordinate below from overflowing.
  const int64_t W = client.Width(), H = client.Height();
  if (m_owner->IsFitted()) {
    // A window of no width or height keeps the design rectangle.
    const int64_t rw = m_referenceRect.Width(), rh = m_referenceRect.Height();
    // An axis is recomputed only when one of its edges moved, so truncation in the division cannot
    // make an untouched design rectangle drift. With a reference width of 1000 and a client width
    // of 500, a left edge moved to 100 gives a design left of 200.
    if (W != 0 && (r.left != m_deviceRect.left || r.right != m_deviceRect.right)) {
      m_designRect.left = static_cast<int32_t>(rw * r.left / W);
      m_designRect.right = static_cast<int32_t>(rw * r.right / W);
    }
    if (H != 0 && (r.top != m_deviceRect.top || r.bottom != m_deviceRect.bottom)) {
      m_designRect.top = static_cast<int32_t>(rh * r.top / H);
      m_designRect.bottom = static_cast<int32_t>(rh * r.bottom / H);
    }
  }
  m_deviceRect = r;
}

void CGadgetProperties::FitToView() {
  m_zoomed = 0;
  InitProperties();
  if (!m_owner) return;
  // Set before MoveTo so that MoveTo finds no moved edge and leaves the design rectangle alone.
  // The call still matters because it is virtual: an override receives the new rectangle.
  m_deviceRect = m_owner->PageToClientRect(m_designRect);
  MoveTo(m_deviceRect);
}

void CGadgetProperties::ApplyZoom() {
  if (!m_owner) return;
  // The working font restarts from the stored one, and the zoom flag is set, before InitProperties
  // runs, so an override sees both in their new state.
  m_workingFont = m_storedFont;
  m_zoomed = 1;
  const float factor = static_cast<float>(m_zoomPercent) * 0.01f;
  const int32_t b = m_owner->GetFrameBorder();
  const CGadgetPoint scroll = m_owner->GetScrollPosition();
  auto edge = [&](int32_t v, int32_t offset) {
    // Only the distance from the border is scaled; the border itself keeps its width, and the
    // scroll offset comes off last. With border 2, zoom 200 and scroll 10, an edge at 102 becomes
    // 100 * 2 + 2 - 10 = 192.
    return static_cast<int32_t>(static_cast<float>(v - b) * factor) + b - offset;
  };
  const CGadgetRect r{edge(m_designRect.left, scroll.x), edge(m_designRect.top, scroll.y),
                      edge(m_designRect.right, scroll.x), edge(m_designRect.bottom, scroll.y)};
  InitProperties();
  // While the page is not fitted, MoveTo changes only the device rectangle, so each zoom starts
  // from the same design rectangle and does not build on the last one.
  MoveTo(r);
}

void CGadgetProperties::SetLiveFlag(bool live) {
  m_live = live ? 1 : 0;
  if (m_owner) m_owner->InvalidateView();
}

void CGadgetProperties::SetPageRows(int english, int chinese) {
  m_englishRows = english;
  m_chineseRows = chinese;
}

void CGadgetProperties::SetTextCell(int row, int column, int width) {
  m_cellRow = row;
  m_cellColumn = column;
  m_cellWidth = width;
}

void CGadgetProperties::GetTextCell(int& row, int& column, int& width) const {
  row = m_cellRow;
  column = m_cellColumn;
  width = m_cellWidth;
}

// The order of the calls is the record format, so the storing and loading halves must change
// together. Storing has one form only; the old form differs in its rectangle, its font block and
// the absence of the stored value.
void CGadgetProperties::SerializeProperties(CArchive& ar) {
  std::array<uint8_t, 16>& reserved = ReservedBlock();
  if (ar.IsStoring()) {
    ar.WriteInt(m_designRect.left);
    ar.WriteInt(m_designRect.top);
    ar.WriteInt(m_designRect.right);
    ar.WriteInt(m_designRect.bottom);
    ar.WriteString(m_name);
    ar.WriteString(m_label);
    ar.WriteString(m_value);
    ar.WriteInt(m_storedValue);
    ar.WriteDword(m_clrBackground);
    ar.WriteDword(m_clrForeground);
    ar.WriteDword(m_clrLabel);
    ar.WriteWord(static_cast<uint16_t>(m_properties.size()));
    for (const auto& [name, text] : m_properties) {
      ar.WriteString(name);
      ar.WriteString(text);
    }
    ar.WriteWord(static_cast<uint16_t>(kGadgetFontBytes));
    WriteGadgetFont(ar, m_storedFont);
    for (int32_t v : {m_englishRows, m_chineseRows, m_zoomPercent, m_zoomed, m_cellWidth, m_cellRow, m_cellColumn})
      ar.WriteInt(v);
    ar.Write(reserved.data(), reserved.size());
    // Storing also changes the gadget: its working font goes back to the stored font.
    m_workingFont = m_storedFont;
    return;
  }
  const bool oldForm = m_owner && m_owner->IsReadingOldForm();
  CGadgetRect rect;
  if (oldForm) {
    // The cast restores the sign: a word of 0xFFFF becomes -1, not 65,535.
    rect.left = static_cast<int16_t>(ar.ReadWord());
    rect.top = static_cast<int16_t>(ar.ReadWord());
    rect.right = static_cast<int16_t>(ar.ReadWord());
    rect.bottom = static_cast<int16_t>(ar.ReadWord());
  } else {
    rect.left = ar.ReadInt();
    rect.top = ar.ReadInt();
    rect.right = ar.ReadInt();
    rect.bottom = ar.ReadInt();
  }
  m_designRect = rect;
  m_name = ar.ReadString();
  m_label = ar.ReadString();
  m_value = ar.ReadString();
  // An old record has no such field, so the member keeps its present value.
  if (!oldForm) m_storedValue = ar.ReadInt();
  m_clrBackground = ar.ReadDword();
  m_clrForeground = ar.ReadDword();
  m_clrLabel = ar.ReadDword();
  m_properties.clear();
  const uint16_t count = ar.ReadWord();
  // Checked before the loop: a count of 1,000 needs at least 2,000 bytes left, so an impossible
  // count fails at once. By then the old properties are already cleared.
  if (static_cast<size_t>(count) * kMinPairBytes > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, "property count larger than the data left");
  for (uint16_t i = 0; i < count; ++i) {
    std::string name = ar.ReadString();
    std::string text = ar.ReadString();
    // Old-form pairs go straight into the map, so the names and colours read above stay in the
    // members. Otherwise SetProperty runs, and a pair such as "Label" overrides the value read
    // above.
    if (oldForm)
      m_properties[name] = std::move(text);
    else
      SetProperty(name, text);
  }
  // The stored length goes to the reader of the matching form, which takes the font block from the
  // archive.
  const uint16_t fontLength = ar.ReadWord();
  m_storedFont = oldForm ? ReadGadgetFont16Block(ar, fontLength) : ReadGadgetFontBlock(ar, fontLength);
  m_englishRows = ar.ReadInt();
  m_chineseRows = ar.ReadInt();
  m_zoomPercent = ar.ReadInt();
  m_zoomed = ar.ReadInt();
  m_cellWidth = ar.ReadInt();
  m_cellRow = ar.ReadInt();
  m_cellColumn = ar.ReadInt();
  ar.Read(reserved.data(), reserved.size());
  m_workingFont = m_storedFont;
}
