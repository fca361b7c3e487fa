// The child frame's page commands: the Functions menu and tool bar, the New
// submenu of the view menu, and the rules the file commands follow.
#pragma once

#include <string>
#include <string_view>

enum : int {
  ID_PAGE_BROWSER = 10529,
  ID_PAGE_FOREX = 10530,
  ID_PAGE_MONITOR = 10531,
  ID_PAGE_CHART = 10532,
  ID_PAGE_FULLPAGE = 10533,
  ID_PAGE_OPTION = 10534,
  ID_PAGE_INTRADAY = 10535,
  ID_PAGE_MINDER = 10536,
  ID_PAGE_ANNOUNCEMENT = 10537,
  ID_PAGE_MESSAGE = 10538,
  ID_PAGE_PORTFOLIO = 10539,
  ID_PAGE_TRADE = 10540,
  ID_PAGE_HEADLINE = 10541,
  ID_PAGE_UNUSED = 10542,
  ID_PAGE_WARRANT = 10543,
  ID_PAGE_SEARCH = 10544,
  ID_PAGE_TEXT = 10545,
  ID_NEW_FOREX = 10740,
  ID_NEW_MONITOR = 10741,
  ID_NEW_CHART = 10742,
  ID_NEW_FULLPAGE = 10743,
  ID_OPEN_FULLPAGE = 10744,
  ID_NEW_INTRADAY = 10745,
  ID_NEW_OPTION = 10746,
  ID_NEW_ALERT = 10747,
  ID_NEW_HEADLINE = 10748,
  ID_NEW_TRADE = 10749,
  ID_NEW_NEWS_BROWSER = 10750,
  ID_NEW_TEXT = 10751,
  ID_FILE_PRINT_SCREEN = 10805,
  ID_FILE_OPEN_PAGE = 10806,
  ID_FILE_OPEN_VIEW = 10692,
  ID_FILE_OPEN_WORKSPACE = 57601,
};

// What a page command does.
enum class EPageAction {
  kNothing,
  kPopup,         // fill the Open File popup with the page files of an extension
  kShow,          // show a view of the class
  kShowCaption,   // show, then name a single-pane tab after the view's symbol
  kBrowser,       // place the popup away, then show the web browser view
  kAnnouncement,  // the network's announcement page, through the desktop
  kNewsBrowser,   // the network's news page, through the desktop
  kWarrantTab,    // load the tab file "Warrant.tab"
  kSearch,        // the search sheet
  kNewChart,      // a chart through the new-chart property sheet
};

struct CPageCommand {
  int id;
  EPageAction action;
  const char* className;  // kShow, kShowCaption, kPopup, kBrowser
  const char* extension;  // kPopup: the page files listed, without the dot
  int captionId;          // kPopup: the popup's caption
  bool popupAlways;       // kPopup: show the popup whatever its filling reports
  const char* menuText;   // English menu text; null where the command has none
};

// The command of an id of the Functions menu (10529-10545) or of the New
// submenu (10740-10751); null for any other id.
const CPageCommand* FindPageCommand(int id);

// The tab file the warrant command loads.
inline constexpr const char* kWarrantTabFile = "Warrant.tab";

// The Open View dialog.
inline constexpr const char* kOpenViewTitle = "Open View";
inline constexpr const char* kOpenViewFilter = "Full page Files (*.fpg)|*.fpg||";
inline constexpr const char* kOpenViewExtension = "fpg";

// A filter text of the form "Name|pattern|Name|pattern||" as the pairs a file
// dialog shows ("Name (pattern)"), one a line of the result; an unpaired
// trailing name is dropped.
std::string FileFilterToDialogFilters(std::string_view filter);

// Where the Open File popup goes: near the mouse, kept on the screen.
struct CPopupPlace {
  int x;
  int y;
};
CPopupPlace PlacePopupNearMouse(int mouseX, int mouseY, int popupWidth, int popupHeight, int screenRight,
                                int screenBottom);

// A web page of the network opened through the desktop: the base address
// must be http or https; `path` is appended as it stands. Empty when the
// base is not a web address.
std::string MakeWebPageAddress(std::string_view base, std::string_view path);

// The address of the announcement page for the interface language (1
// English, anything else Chinese), from the two website settings.
std::string AnnouncementAddress(int language, std::string_view englishSite, std::string_view chineseSite);
// The news page: the English site for the Latin code page, else the Chinese.
std::string NewsPageAddress(bool latinCodePage, std::string_view englishSite, std::string_view chineseSite);

// The exchange pages a typed symbol goes to, best first; -1 for a page file
// name that is none of them (case is ignored).
int ExchangePageRank(std::string_view pageFileName);
