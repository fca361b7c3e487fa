// The monitor page's right-button menu as data: what it holds for the page
// kind, the clicked row and the user's rights, and when each of its
// commands is enabled. The page's window turns the result into a menu
// widget; nothing here knows Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Command ids of the page's menu.
enum EMonitorCommand : int {
  kMonCmdDeleteSelectedRows = 11040,
  kMonCmdAddColumn = 11055,
  kMonCmdAddRow = 11056,
  kMonCmdDeleteRow = 11057,
  kMonCmdMoveDown = 11058,
  kMonCmdMoveUp = 11059,
  kMonCmdZoomIn = 11060,
  kMonCmdZoomOut = 11061,
  kMonCmdDeleteColumn = 11062,
  kMonCmdExportData = 11063,
  kMonCmdChangeColumns = 11064,
  kMonCmdAddRows = 11065,
  kMonCmdSortAscending = 11066,
  kMonCmdSortDescending = 11067,
  kMonCmdProperty = 11101,
  kMonCmdCopyToNewTab = 11165,
  kMonCmdCopyToFloatWindow = 11166,
  kMonCmdSaveTemplate = 16606,
  kMonCmdApplyTemplate = 16607,
  kMonCmdAddToFavourites = 23210,
  kMonCmdCompanyBackground = 33367,
  kMonCmdIntradayData = 33423,
  kMonCmdViewChart = 33427,
  kMonCmdSymbolLock = 33469,
  kMonCmdGetDdeLink = 33506,
  kMonCmdEventTracker = 33701,
  kMonCmdGotoRelatedChart = 33836,
  kMonCmdFilePrint = 57607,
  kMonCmdFilePrintPreview = 57609,
};

// Access-flag characters (counted from 0) the page reads: character 2 of
// the text grants spreadsheet links, character 8 floating windows.
inline constexpr size_t kMonitorDdeRight = 1;
inline constexpr size_t kMonitorFloatRight = 7;
bool MonitorHasRight(const std::string& accessFlags, size_t position);

struct CMonitorMenuEntry {
  enum EKind : uint8_t { kCommand, kSeparator, kPopup, kSplitPopup };
  EKind kind = kCommand;
  int command = 0;
  std::string text;  // bytes in the interface language's code page
  std::vector<CMonitorMenuEntry> items;
};

// What decides the menu's content.
struct CMonitorMenuContext {
  int language = 1;  // 1 English, 2 Traditional, 3 Simplified Chinese
  bool warrantPage = false;
  int clickedRow = 1;  // 0: the header row
  bool connected = false;
  std::string accessFlags;
};

// The menu a right click opens: on a warrant page only Change Columns over
// a data row, or the warrant filters over the header row; elsewhere the
// whole page menu without the rights the user lacks, and the split-window
// pop-up at its end.
std::vector<CMonitorMenuEntry> BuildMonitorMenu(const CMonitorMenuContext& context);
// The split-window commands the pop-up holds, in order.
const std::vector<int>& MonitorSplitCommands();
// Every command of a menu in order, pop-ups opened.
std::vector<int> MonitorMenuCommands(const std::vector<CMonitorMenuEntry>& menu);
// A command's text in the page menu's language table ("" when not there).
std::string MonitorMenuText(int command, int language);

// What the enabling rules read.
struct CMonitorCommandState {
  bool warrantPage = false;
  bool futuresPage = false;
  bool connected = false;
  std::string accessFlags;
  bool hasCurrentCell = false;
  int currentRow = 0;
  int currentCol = 0;
  int rowCount = 0;
  int colCount = 0;
  bool currentSymbolEmpty = true;
  bool linkedView = false;
  bool templateExists = false;
  bool exportOn = false;
};

// Whether the command is enabled; `keep` is set for commands that keep
// their menu state (no current cell), and the result then means nothing.
bool IsMonitorCommandEnabled(int command, const CMonitorCommandState& state, bool* keep = nullptr);
