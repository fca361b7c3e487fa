/*
 * Turns keys into text for the two entry gadgets and creates window gadgets by kind. Place creates
 * the child window, and the keys it forwards first change only m_value; Enter or the release of Up
 * or Down then stores that text as the "Value" property. The flag m_fresh ties typing, erasing and
 * painting together: while it is set the text is painted in swapped colours and the next character
 * replaces it. On screen Draw merely refreshes the child window, whose content comes from Paint;
 * when printing, Draw writes the text itself.
 */
#include "pages/fullpage/symbol_gadget.h"

#include "pages/fullpage/item_gadget.h"

#include <algorithm>
#include <cstdio>

#include "pages/fullpage/plain_gadgets.h"
#include "platform/archive.h"

namespace {

// kEnter is compared with the character given to OnChar, the others with the key codes given to
// OnKeyDown and OnKeyUp.
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kDelete = 46;
constexpr int kPageUp = 33;
constexpr int kPageDown = 34;
constexpr int kUp = 38;
constexpr int kDown = 40;

bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

// ---- shared by both entries ----

CEntryGadget::~CEntryGadget() {
  // The window was created with a reference to this gadget, so it is destroyed before the members
  // it paints from are released.
  if (m_window) m_window->Destroy();
}

// Gives 1 only when an existing window was really destroyed. The m_window object stays, and its
// Exists then lets Place create a new one.
int CEntryGadget::DestroyGadgetWindow() {
  if (!m_window || !m_window->Exists()) return 0;
  return m_window->Destroy() ? 1 : 0;
}

// Does nothing while the window exists, so placing the gadget anew requires DestroyGadgetWindow
// first. Without a view only the base class part is done.
void CEntryGadget::Place(CGadgetHost* view, const CGadgetRect& designRect) {
  if (m_window && m_window->Exists()) return;
  CGadgetProperties::Place(view, designRect);
  if (!view) return;
  m_windowRect = designRect.Deflated(1);
  m_textRect = m_windowRect;
  m_window = view->CreateGadgetWindow(*this);
  if (m_window) m_window->Create(m_deviceRect);
}

void CEntryGadget::MoveTo(const CGadgetRect& deviceRect) {
  if (!m_window || !m_window->Exists()) return;
  CGadgetProperties::MoveTo(deviceRect);
  m_windowRect = deviceRect.Deflated(1);
  m_textRect = m_windowRect;
  // A hidden gadget keeps its rectangles up to date, but its window is neither moved nor
  // repainted.
  if (IsHidden()) return;
  m_window->MoveWindow(deviceRect);
  m_window->Invalidate(true);
}

// The result is always positive, so Draw can divide by it. TypeChar uses the same number as its
// length limit.
int CEntryGadget::CellCount() const { return m_cellWidth > 0 ? m_cellWidth : kDefaultCells; }

LogFont CEntryGadget::PaintFont(int width, int height) const {
  LogFont font = ZeroGadgetFont();
  font.lfWidth = width;
  font.lfHeight = height;
  font.lfWeight = 300;
  font.lfOutPrecision = 6;
  font.lfClipPrecision = 0;
  font.lfQuality = 2;
  font.lfPitchAndFamily = 0x41;
  font.lfCharSet = 1;
  font.SetFaceName("Lucida Console");
  return font;
}

void CEntryGadget::Draw(CGadgetDC& dc) {
  if (!m_window || !m_window->Exists() || !m_owner || IsHidden()) return;
  // Printing cannot rely on the child window to paint itself, so only then does the code below
  // draw the text.
  if (!dc.IsPrinting()) {
    m_window->Show();
    m_window->Invalidate(true);
    return;
  }
  const int step = m_owner->GetFontStep();
  dc.SetPen(1, m_clrForeground);
  dc.SetFont(PaintFont(m_windowRect.Width() / CellCount() + step, m_windowRect.Height() + step));
  dc.DrawText(m_textRect.left, m_textRect.top, m_value, CGadgetDC::Align::kLeft, m_clrForeground, m_textRect, true,
              m_clrBackground);
}

void CEntryGadget::Paint(CGadgetDC& dc) const {
  if (IsHidden()) return;
  // Without a text cell the characters share the width.
  const size_t cells = m_cellWidth > 0 ? static_cast<size_t>(m_cellWidth) : std::max<size_t>(m_value.size(), 1);
  // The width stays fractional so that rounding does not add up along the text. A width of 100
  // with 8 cells gives 12.5, and the cells start at 1, 13, 26 and 38. An empty value counts as one
  // cell, which avoids a division by zero.
  const double cellWidth = static_cast<double>(m_windowRect.Width()) / static_cast<double>(cells);
  dc.SetPen(1, m_clrForeground);
  dc.SetFont(PaintFont(static_cast<int>(cellWidth), m_windowRect.Height()));
  dc.DrawFrame({0, 0, m_deviceRect.Width(), m_deviceRect.Height()}, m_clrBackground);
  const GadgetColor text = m_fresh != 0 ? m_clrBackground : m_clrForeground;
  const GadgetColor back = m_fresh != 0 ? 0 : m_clrBackground;
  for (size_t i = 0; i < m_value.size(); ++i) {
    const CGadgetRect cell{static_cast<int32_t>(static_cast<double>(i) * cellWidth) + 1, 1,
                           static_cast<int32_t>(static_cast<double>(i + 1) * cellWidth) + 1, m_deviceRect.Height() - 1};
    dc.DrawText(cell.left, 1, std::string_view(m_value).substr(i, 1), CGadgetDC::Align::kLeft, text, cell, true, back);
  }
}

void CEntryGadget::Serialize(CArchive& ar) { SerializeProperties(ar); }

// Enter passes even in a numeric gadget, where it is the one non-digit allowed. With another
// InputType all codes pass, and OnChar sorts out the control codes.
bool CEntryGadget::AcceptsChar(int ch) const {
  return ch == kEnter || IsDigit(ch) || GetIntProperty("InputType") != kInputNumeric;
}

// With "ABC" fresh, typing 5 gives "5" and then 6 gives "56". Once the text has CellCount
// characters, further ones are dropped.
void CEntryGadget::TypeChar(int ch) {
  if (m_fresh != 0) {
    m_value.assign(1, static_cast<char>(ch));
    m_fresh = 0;
    InvalidateWindow(true);
  } else if (m_value.size() < static_cast<size_t>(CellCount())) {
    m_value.push_back(static_cast<char>(ch));
    InvalidateWindow(false);
  }
}

// On fresh text one key press clears everything, as typing would replace everything; otherwise
// only the last character goes.
void CEntryGadget::Erase() {
  if (m_fresh != 0) {
    m_value.clear();
    m_fresh = 0;
  } else if (!m_value.empty()) {
    m_value.pop_back();
  }
  InvalidateWindow(false);
}

void CEntryGadget::InvalidateWindow(bool erase) {
  if (m_window && m_window->Exists()) m_window->Invalidate(erase);
}

void CEntryGadget::StoreValue(bool upper) { SetValue(upper ? GadgetUpper(m_value) : std::string(m_value)); }

void CEntryGadget::Report(bool entered) {
  if (m_owner) m_owner->OnGadgetSymbolEntered(*this, entered);
}

void CEntryGadget::OnLButtonDown() {
  if (m_window) m_window->TakeFocus();
}

void CEntryGadget::OnSetFocus() {
  m_fresh = 1;
  InvalidateWindow(true);
}

// Nothing is stored here: text typed without Enter stays in m_value and "Value" keeps its old
// content.
void CEntryGadget::OnKillFocus() {
  m_fresh = 0;
  InvalidateWindow(true);
}

// ---- symbol gadget ----

CSymbolGadget::CSymbolGadget() {
  SetIntProperty("ForegroundColor", 0);
  SetIntProperty("BackgroundColor", 16777215);
  SetIntProperty("LabelColor", 0);
  SetIntProperty("LabelOffset", 0);
  SetIntProperty("HideSymbol", 0);
  SetProperty("ActionMask", "*");
  SetProperty("ActionSymbol", "");
  SetProperty("MasterSymbol", "");
  SetIntProperty("AutoRun", 0);
  SetIntProperty("Justify", 0);
  SetIntProperty("InputType", kInputAlphabetic);
  SetIntProperty("AutoFutureSym", 0);
  SetIntProperty("AutoMaxRepeat", 0);
}

int CSymbolGadget::EditProperties() { return RunGadgetPropertyEditor(*this); }

// Copies the flag into m_hide at once, so IsHidden need not look up and parse the property on
// every draw or move.
void CSymbolGadget::SetProperty(const std::string& name, const std::string& text) {
  if (name == "HideSymbol") m_hide = static_cast<int32_t>(GadgetTextToLong(text));
  CGadgetProperties::SetProperty(name, text);
}

void CSymbolGadget::Serialize(CArchive& ar) {
  CEntryGadget::Serialize(ar);
  if (ar.IsLoading()) m_waitingForMaster = 0;
}

void CSymbolGadget::MoveTo(const CGadgetRect& deviceRect) { CEntryGadget::MoveTo(deviceRect); }

void CSymbolGadget::Draw(CGadgetDC& dc) { CEntryGadget::Draw(dc); }

void CSymbolGadget::OnChar(int ch) {
  // While this input mode is on, every character goes to the owner, Enter included, so nothing is
  // typed or stored here.
  if (m_owner && m_owner->IsPinYinInput()) {
    m_owner->ForwardChar(ch);
    return;
  }
  if (!AcceptsChar(ch)) return;
  if (ch >= 20) {
    TypeChar(ch);
    return;
  }
  if (ch != kEnter) return;
  // Marks the entered text fresh, so the next symbol typed replaces it. The value is stored before
  // Report, so the owner finds the new one in the property.
  m_fresh = 1;
  StoreValue(true);
  InvalidateWindow(true);
  Report(true);
}

void CSymbolGadget::OnKeyDown(int key) {
  if (m_value.empty()) return;
  if (key == kBackspace || key == kDelete) {
    Erase();
    return;
  }
  if (key != kUp && key != kDown) return;
  // Everything before the first digit is kept as it is and only the rest is counted: "A0009"
  // splits into "A" and "0009".
  size_t split = 0;
  while (split < m_value.size() && !IsDigit(static_cast<unsigned char>(m_value[split]))) ++split;
  const std::string prefix = m_value.substr(0, split);
  const std::string numberPart = m_value.substr(split);
  const long number = GadgetTextToLong(numberPart);
  long next = 0;
  // Up lowers the number and stops at 0; Down raises it and stops at 0x7FFFFFFF, so it cannot
  // overflow.
  if (key == kUp)
    next = number < 2 ? 0 : number - 1;
  else
    next = number < 0x7FFFFFFF ? number + 1 : number;
  char buf[64];
  // Without a prefix, or after "H", leading zeros are dropped: "0009" becomes "10" on Down. Other
  // prefixes keep the digit count, so "A0009" becomes "A0010". The cap of 20 digits keeps the text
  // within buf.
  if (prefix.empty() || GadgetEqualNoCase(prefix, "H"))
    std::snprintf(buf, sizeof buf, "%ld", next);
  else
    std::snprintf(buf, sizeof buf, "%.*ld", static_cast<int>(std::min<size_t>(numberPart.size(), 20)), next);
  m_value = prefix + buf;
  m_fresh = 1;
  InvalidateWindow(false);
}

// The step itself was made in OnKeyDown. Storing and reporting wait for the release, so a key held
// down can run through many symbols with a single report.
void CSymbolGadget::OnKeyUp(int key) {
  if (key == kPageUp || key == kPageDown) {
    if (m_owner) m_owner->ForwardKeyUp(key);
    return;
  }
  if (key != kUp && key != kDown) return;
  // When the text equals the stored value, ignoring case, there is nothing new to store or report.
  if (!m_owner || GadgetEqualNoCase(m_value, GetProperty("Value"))) return;
  StoreValue(false);
  InvalidateWindow(false);
  Report(false);
}

void CSymbolGadget::OnLButtonDown() {
  // The owner learns which gadget takes the symbol before the focus moves to it.
  if (m_owner) m_owner->SetSymbolEntryGadget(this);
  CEntryGadget::OnLButtonDown();
}

// ---- colour gadget ----

void CColorGadget::OnChar(int ch) {
  if (!AcceptsChar(ch)) return;
  if (ch >= 20) {
    TypeChar(ch);
    return;
  }
  if (ch != kEnter) return;
  m_fresh = 1;
  // Enter stores the number without calling Report; in this class the owner is told on the release
  // of Up or Down.
  StoreValue(true);
  InvalidateWindow(true);
}

void CColorGadget::OnKeyDown(int key) {
  if (key == kBackspace || key == kDelete) {
    Erase();
    return;
  }
  if (key != kUp && key != kDown) return;
  const long value = GadgetTextToLong(m_value);
  if (key == kUp) {
    // Up stops at 1 here, whereas the symbol entry goes down to 0.
    if (value < 2) return;
    m_value = GadgetLongToText(value - 1);
  } else {
    m_value = GadgetLongToText(value < 0x7FFFFFFF ? value + 1 : value);
  }
  m_fresh = 1;
  InvalidateWindow(false);
}

void CColorGadget::OnKeyUp(int key) {
  if (key == kPageUp || key == kPageDown) {
    if (m_owner) m_owner->ForwardKeyUp(key);
    return;
  }
  // There is no comparison with the stored value, so each release stores and reports, even when
  // the number stayed at its limit.
  if ((key != kUp && key != kDown) || !m_owner) return;
  StoreValue(false);
  InvalidateWindow(false);
  Report(false);
}

// The caller owns the new gadget, which has its defaults but no owner or window yet, and must test
// for null. A new kind needs a case here.
std::unique_ptr<CGadgetProperties> CreateWindowGadget(int kind) {
  switch (kind) {
    case kWindowGadgetSymbol: return std::make_unique<CSymbolGadget>();
    case kWindowGadgetColor: return std::make_unique<CColorGadget>();
    case kWindowGadgetLine: return std::make_unique<CLineGadget>();
    case kWindowGadgetPage: return std::make_unique<CPageGadget>();
    case kWindowGadgetText: return std::make_unique<CTextGadget>();
    case kWindowGadgetBox: return std::make_unique<CBoxGadget>();
    case kWindowGadgetBitmap: return std::make_unique<CBitmapGadget>();
    case kWindowGadgetItem: return std::make_unique<CItemGadget>();
    default: return nullptr;
  }
}
