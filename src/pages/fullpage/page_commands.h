// The rules behind a full page's own commands and its run-mode menu that do
// not need a window: which entries the login grants, the symbol a right
// click leaves, the tab title, the printed page's logical size and the
// signal file of a market.
#pragma once

#include <string>
#include <string_view>

#include "pages/fullpage/gadget_types.h"

// Whether the login's service string grants the function at `position`
// (1-based): the string reaches it and holds '1' there. Position 2 is the
// data export, position 8 the copy to a floating window.
bool ServiceGrants(std::string_view service, size_t position);
inline constexpr size_t kServiceDataExport = 2;
inline constexpr size_t kServiceFloatCopy = 8;

// The symbol a right click on an item leaves as the page's current symbol:
// a number above 0 is a Hong Kong code and gets "H" in front.
std::string ContextMenuSymbol(const std::string& contextSymbol);

// The title and file parts of a related-page entry ("title~file"; an entry
// without "~" is both).
std::string RelatedPageTitle(const std::string& entry);
std::string RelatedPageFile(const std::string& entry);

// What the tab title of a page is worked out from.
struct CPageCaptionInput {
  std::string tabTitle;
  std::string pageFileName;
  std::string englishTitle;
  std::string chineseTitle;
  std::string currentSymbol;
  int uiLanguage = 1;
  // A Simplified-Chinese system shows Chinese texts converted to GB.
  bool gbSystem = false;
  // A page the frame linked with a monitor and a chart is named as the
  // warrant layout is.
  bool warrantPage = false;
};
// The tab title: the title of the interface language while the tab shows
// one of the page's own names, else the current symbol (trailing blanks
// cut), else the tab title as it is.
std::string PageCaptionFor(const CPageCaptionInput& in);

// The logical size a printed object page is mapped onto, by the page width.
CGadgetSize PrintLogicalSize(int pageWidth);

// "hkse_signal.dat" for market "HK", "klse_signal.dat" for "KL" (any case),
// empty for other markets.
std::string SignalFileForMarket(std::string_view market);
// Whether a market has stock-selection signals.
inline bool HasStockSelection(std::string_view market) { return !SignalFileForMarket(market).empty(); }
