// The main frame's commands that do not belong to a page: their ids, and the
// small rules behind them (the favourites bar's images, the tool bar bands,
// the Fullpage bar's markets, the addresses the help commands may open, the
// receiving display's lists). Kept free of windows so they are tested alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framecmd {

enum : int {
  kQuickConnect = 10640,
  kNewWorkspace = 10641,
  kOpenWorkspace = 10642,
  kSaveWorkspace = 10643,
  kSaveWorkspaceAs = 10630,
  kConnectionSetting = 10644,
  kAbout = 10646,
  kConnect = 10800,
  kDisconnect = 10801,
  kMyFavorites = 11109,
  kTickerBar = 11111,
  kUpdateProperty = 33126,
  kFavouriteFirst = 6500,
  kFavouriteLast = 7500,
  kFullScreen = 33155,
  kShowToolbarFirst = 33160,
  kShowToolbarLast = 33168,
  kAutoArrange = 33170,
  kLockToolbar = 33171,
  kHideChartScrollBar = 33426,
  kDualMonitor = 11113,
  kMailPicture = 16900,
  kWindowListFirst = 35300,
  kWindowListLast = 35400,
  kOpen = 57601,
  kUsingHelp = 57666,
  kHelpFirst = 57668,
  kHelpLast = 57671,
  kAnnouncement = 16920,
  kNewsInBrowser = 16921,
  kFullpageBarId = 130,
};

// The suffix of a favourite's file: the text after the last "." of the file
// name (a dot in a folder name does not count); "" when the name has none.
std::string FavouriteSuffix(std::string_view path);
// The favourites bar's image for a file: "frx" 0, "mon" 1, "cht" 2, "fpg" 3,
// "tab" 4, any other suffix 5; -1 (a blank button) when there is no suffix.
int FavouriteImage(std::string_view path);
// The list index of favourite command `command`; empty when the command is
// not a favourite command or the index is past the list.
std::optional<size_t> FavouriteIndex(int command, size_t count);

// The rebar band that a "ToolBar" command shows or hides; -1 for others.
int ToolbarBandForCommand(int command);

// The market of the Fullpage bar's button `index`; empty outside 0-7.
std::optional<std::string> FullpageMarketCode(int index);

// True for an absolute http or https address with a host and nothing a
// desktop handler could take for another kind of request (spaces, control
// characters). The help commands open nothing else.
bool IsWebAddress(std::string_view url);

// The views waiting for data and the progress range of the receiving
// display. A view is listed once; the display ends with the last one.
class CReceivingState {
 public:
  // True when the view was added (it was not yet listed).
  bool Begin(const void* view);
  // True when the list became empty by this call.
  bool End(const void* view);
  bool IsListed(const void* view) const;
  bool Empty() const { return m_views.empty(); }
  // Grows the range by n x 10, or by 50 for a negative n; returns the range.
  int32_t AddRange(int32_t n);
  int32_t Range() const { return m_range; }

 private:
  std::vector<const void*> m_views;
  int32_t m_range = 10;
};

}  // namespace framecmd
