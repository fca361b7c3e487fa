// Decisions behind the base view's input commands, kept free of windows:
// the company background request, the spreadsheet link text, which symbol
// entry pop-up a typed character goes to, and the scroll switch.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// ---- company background ----

// The symbol sent with a company background request: a symbol starting with
// a digit whose number is 0 to 9999 becomes "H<number>" blank-padded to 10;
// any other symbol is sent as it is.
std::string BackgroundRequestSymbol(std::string_view symbol);

// The company profile page of a symbol starting with 'K': the http(s) base
// address followed by the percent-encoded symbol without its 'K'. Empty when
// the symbol does not start with 'K' or the base is not an http(s) address.
std::string CompanyProfileUrl(std::string_view baseAddress, std::string_view symbol);

// The polling of the company background text: the reply lands in one text
// of the program; the view looks for it every tick until it comes or the
// time runs out, and then stops.
class CBackgroundTextPoll {
 public:
  enum EResult { kIdle, kWaiting, kArrived, kTimedOut };

  // Starts waiting for `symbol`'s text for at most `maxTicks` steps.
  void Start(std::string symbol, int maxTicks);
  void Stop() { m_bActive = false; }
  bool IsActive() const { return m_bActive; }
  // One tick. kArrived when `pendingText` is longer than 10 characters and
  // its first 10 are the symbol (trailing blanks aside): `text` then gets
  // the rest. kTimedOut once, when the ticks are used up.
  EResult Step(std::string_view pendingText, std::string* text);

 private:
  std::string m_strSymbol;
  int m_nTicksLeft = 0;
  bool m_bActive = false;
};

// ---- spreadsheet link ----

// "=Corvanti|'<symbol>'!'<field>@<row>:<column>'" with both texts trimmed on
// the right; nothing when either is empty.
std::optional<std::string> FormatDdeLink(std::string_view symbol, std::string_view fieldName, int row, int column);

// ---- typed characters ----

// Which symbol entry mode a typed character opens: 0 for a chart view whose
// tab holds "mainland.fpg", 1 for a full page in pin-yin input whose tab
// holds "hkexs.fpg", "hkexw.fpg" or "warrant.tab"; nothing otherwise.
// `tabHoldsPage` answers whether the active tab holds the named page.
template <typename HasPage>
std::optional<int> SymbolEntryModeForChar(std::string_view viewClass, bool pinYinInput, HasPage&& tabHoldsPage) {
  if (viewClass == "CCorvantiViewChart") {
    if (tabHoldsPage("mainland.fpg")) return 0;
  } else if (viewClass == "CCorvantiViewFullpage" && pinYinInput) {
    for (const char* page : {"hkexs.fpg", "hkexw.fpg", "warrant.tab"})
      if (tabHoldsPage(page)) return 1;
  }
  return std::nullopt;
}

// ---- scrolling ----

inline constexpr int kScrollingPageKind = 12040;
// A view scrolls only in scroll mode and as a page of kind 12040.
inline bool UsesScrolling(bool scrollMode, int pageKind) { return scrollMode && pageKind == kScrollingPageKind; }

// ---- split commands ----

// Whether a split command renames the tab to "Split": the tab still carries
// the empty tab's title (in any interface language) and holds one view.
bool RenamesTabToSplit(std::string_view tabTitle, bool tabSingleUnsplit);
