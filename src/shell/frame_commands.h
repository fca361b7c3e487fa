// The main frame's commands that do not belong to a page: their ids, and the
// small rules behind them (the favourites bar's images, the tool bar bands,
// the Fullpage bar's markets, the addresses the help commands may open, the
// receiving display's lists). Kept free of windows so they are tested alone.
#pragma once

#include <cstdint>
#include <functional>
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
  kConnectionSettingsSaved = 10799,
  kConnect = 10800,
  kDisconnect = 10801,
  kTickerSymbols = 10802,
  kExportSetting = 10803,
  kGateway = 10804,
  kMyFavorites = 11109,
  kStatusPage = 11110,
  kTickerBar = 11111,
  kStatusBar = 59393,  // the class library's status bar command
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
  kAboutBox = 57664,
  kExportMenuItem2 = 33259,
  // Our own: the line trace of the connection's raw bytes (View menu).
  kLineTrace = 39001,
};

// String ids of the texts the commands show.
enum : int {
  kIdsProperty = 10364,      // the settings sheets' caption
  kIdsInitializing = 11203,  // the connection log's line for the connect button
  kIdsWorkSpace = 33184,     // the workspace list's title
};
// Registers the texts above (once; a later table may replace them).
void RegisterCommandStrings();

// What the update handlers read of the frame.
struct CFrameUiState {
  bool hasController = false;  // a connection attempt is running
  bool portOpen = false;       // the port exists and reports open
  bool loggedIn = false;
  bool exportRight = false;  // the login's access rights allow the export
  bool accessPortManager = false;
  bool favouritesBarVisible = false;
  bool statusPageOpen = false;
  bool lineTraceOpen = false;
  bool tickerBarVisible = false;
  bool statusBarVisible = false;
  bool fullScreen = false;
  bool barsLocked = false;
  bool bandsArranged = false;  // every shown band in its first place
  bool hideChartScrollBars = false;
  bool dualMonitor = false;
  // Visibility of each band, by band number.
  bool bandVisible[9] = {};
  // Floating windows by command id (35300-35400).
  std::function<bool(int command)> floatWndExists;
};

// Enable and check state of a command; `handled` is false for commands the
// frame leaves to others (their state stays as it is).
struct CCommandState {
  bool handled = false;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};
CCommandState QueryCommandState(int command, const CFrameUiState& state);

// The menu shows the export items (10803, 33259) only to a logged-in user
// with the export right.
bool ShowsExportItems(bool loggedIn, bool exportRight);

// The connect button (10640): what to do.
enum class QuickConnect { kDisconnect, kConnect, kNothing };
// With no attempt running, an open port is closed and anything else
// connects; a running attempt is left alone.
QuickConnect QuickConnectAction(bool hasController, bool portOpen);

// The export settings dialog accepted: how the links change. Methods below
// 3 use the export link, 3 and above the spreadsheet links.
struct CExportSwitch {
  bool closeExport = false;
  bool closeSpreadsheet = false;
  bool openExport = false;
};
CExportSwitch ExportMethodSwitch(uint32_t oldMethod, uint32_t newMethod, bool exportOpen, bool spreadsheetOpen);

// The alert sound plays when asked unconditionally or when the "Alarm"
// setting is on.
inline bool ShouldPlayAlert(bool onlyWithAlarm, bool alarmSetting) { return !onlyWithAlarm || alarmSetting; }
// The beep's frequency and length from the settings, with the defaults
// (1300 Hz, 50 ms) for values a sound device cannot take.
struct CBeep {
  int frequency = 1300;
  int milliseconds = 50;
};
CBeep BeepFromSettings(int32_t frequency, int32_t interval);
// A tone as a 16-bit mono PCM WAV file: the program's own alert and notice
// sounds, so no sound file has to be shipped.
std::string MakeToneWave(int frequency, int milliseconds, int sampleRate = 22050);

// The workspace list's point for the Open workspace button: the cursor,
// moved 145 to the left when x + 150 passes the screen's width and 190 up
// when y + 195 passes its height.
struct CPopupPoint {
  int x = 0, y = 0;
};
CPopupPoint WorkspaceListPoint(int cursorX, int cursorY, int screenWidth, int screenHeight);

// The main window's title: the settings' short company text of the
// language (1 English, 2 Traditional, 3 Simplified Chinese).
std::string TitleText(int language, const std::string& shortEnglish, const std::string& shortBig5,
                      const std::string& shortGB);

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

// The charts waiting for their history data, in the order they asked.
class CLoadingCharts {
 public:
  // The 1-based position of the chart, searched from the end; 0 when it is
  // not listed.
  int Position(const void* chart) const;
  void Add(const void* chart) { m_charts.push_back(chart); }
  // Removes every occurrence; true when one was listed.
  bool Remove(const void* chart);
  size_t Count() const { return m_charts.size(); }

 private:
  std::vector<const void*> m_charts;
};

}  // namespace framecmd
