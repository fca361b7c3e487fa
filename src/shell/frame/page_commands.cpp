/*
 * Describes what the frame's page commands do, as data the frame can act on, and works out the
 * details some of them need. A command id is looked up in a constant table whose row names the
 * action and its arguments; carrying it out is left to the caller. Separate helpers turn a filter
 * text into dialog form, place the popup, form web addresses and rank exchange pages. None of them
 * keeps state between calls.
 */
#include "shell/frame/page_commands.h"

#include <array>

#include "platform/trim.h"
#include "shell/frame/page_captions.h"

namespace {

using A = EPageAction;

// The columns follow CPageCommand: id, action, class, extension, caption, popupAlways, menu text.
// A kPopup row needs its extension and caption; the other rows leave them null and 0. The size
// must match the rows, 17 for the Functions menu and 12 for the New submenu, since a spare element
// would answer to id 0.
constexpr std::array<CPageCommand, 29> kCommands = {{
    {ID_PAGE_BROWSER, A::kBrowser, "CCorvantiViewBrowser", nullptr, 0, false, "Web &Browser"},
    {ID_PAGE_FOREX, A::kPopup, "CCorvantiViewForex", "frx", IDS_CAPTION_FOREX, false, "Fore&x Page"},
    {ID_PAGE_MONITOR, A::kPopup, "CCorvantiViewMonitor", "mon", IDS_CAPTION_MONITOR, false, "&Monitor Page"},
    {ID_PAGE_CHART, A::kPopup, "CCorvantiViewChart", "cht", IDS_CAPTION_CHART, false, "&Chart Page"},
    {ID_PAGE_FULLPAGE, A::kPopup, "CCorvantiViewFullpage", "fpg", IDS_CAPTION_FULLPAGE, true, "&FullPage"},
    {ID_PAGE_OPTION, A::kShowCaption, "CCorvantiViewOption", nullptr, 0, false, "&Option"},
    {ID_PAGE_INTRADAY, A::kShowCaption, "CCorvantiViewIntraDay", nullptr, 0, false, "&Intraday Page"},
    {ID_PAGE_MINDER, A::kShow, "CCorvantiViewMinder", nullptr, 0, false, "&Limit Minder"},
    {ID_PAGE_ANNOUNCEMENT, A::kAnnouncement, nullptr, nullptr, 0, false, "&Announcement"},
    {ID_PAGE_MESSAGE, A::kShow, "CCorvantiViewMessage", nullptr, 0, false, "&Message"},
    {ID_PAGE_PORTFOLIO, A::kPopup, "CCorvantiViewPortfolio", "pfl", IDS_CAPTION_PORTFOLIO, false, "&Portfolio"},
    {ID_PAGE_TRADE, A::kShow, "CCorvantiViewTrade", nullptr, 0, false, nullptr},
    {ID_PAGE_HEADLINE, A::kShow, "CCorvantiViewHeadLine", nullptr, 0, false, "&Headline"},
    {ID_PAGE_UNUSED, A::kNothing, nullptr, nullptr, 0, false, nullptr},
    {ID_PAGE_WARRANT, A::kWarrantTab, nullptr, nullptr, 0, false, "&Warrant Page"},
    {ID_PAGE_SEARCH, A::kSearch, nullptr, nullptr, 0, false, "&Search"},
    {ID_PAGE_TEXT, A::kShow, "CCorvantiViewText", nullptr, 0, false, nullptr},
    {ID_NEW_FOREX, A::kShow, "CCorvantiViewForex", nullptr, 0, false, "New F&orex"},
    {ID_NEW_MONITOR, A::kShow, "CCorvantiViewMonitor", nullptr, 0, false, "New &Monitor"},
    {ID_NEW_CHART, A::kNewChart, "CCorvantiViewChart", nullptr, 0, false, "New &Chart"},
    {ID_NEW_FULLPAGE, A::kShow, "CCorvantiViewFullpage", nullptr, 0, false, nullptr},
    {ID_OPEN_FULLPAGE, A::kPopup, "CCorvantiViewFullpage", "fpg", IDS_CAPTION_FULLPAGE, true, "Open &Fullpage"},
    {ID_NEW_INTRADAY, A::kShowCaption, "CCorvantiViewIntraDay", nullptr, 0, false, "New &Intraday"},
    {ID_NEW_OPTION, A::kShowCaption, "CCorvantiViewOption", nullptr, 0, false, "New &Option"},
    {ID_NEW_ALERT, A::kShow, "CCorvantiViewMessage", nullptr, 0, false, "&Alert"},
    {ID_NEW_HEADLINE, A::kShow, "CCorvantiViewHeadLine", nullptr, 0, false, "New &HeadLine"},
    {ID_NEW_TRADE, A::kShow, "CCorvantiViewTrade", nullptr, 0, false, "New T&rade"},
    {ID_NEW_NEWS_BROWSER, A::kNewsBrowser, nullptr, nullptr, 0, false, nullptr},
    {ID_NEW_TEXT, A::kShow, "CCorvantiViewText", nullptr, 0, false, "New &Text"},
}};

bool IsWebBase(std::string_view base) {
  auto startsNoCase = [&](std::string_view prefix) {
    return base.size() > prefix.size() && EqualNoCase(base.substr(0, prefix.size()), prefix);
  };
  if (!startsNoCase("http://") && !startsNoCase("https://")) return false;
  // A setting is one line of printable text: nothing a desktop handler could
  // take as a second argument or a command.
  for (char c : base)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

const CPageCommand* FindPageCommand(int id) {
  for (const auto& command : kCommands)
    if (command.id == id) return &command;
  // Null means an unknown id. ID_PAGE_UNUSED is a known one: it has a row whose action is
  // kNothing.
  return nullptr;
}

// Reads one name and pattern pair per turn. "Text|*.txt;*.log||" gives "Text (*.txt *.log)": the
// semicolon becomes a space, and the next turn starts on the second closing bar, finds an empty
// name and stops.
std::string FileFilterToDialogFilters(std::string_view filter) {
  std::string result;
  size_t pos = 0;
  while (pos < filter.size()) {
    const size_t nameEnd = filter.find('|', pos);
    if (nameEnd == std::string_view::npos) break;
    const std::string_view name = filter.substr(pos, nameEnd - pos);
    if (name.empty()) break;  // the "||" that ends the list
    size_t patternEnd = filter.find('|', nameEnd + 1);
    // The last pattern may end with the text instead of a bar. `pos` then lands one past the end,
    // which finishes the loop.
    if (patternEnd == std::string_view::npos) patternEnd = filter.size();
    const std::string_view pattern = filter.substr(nameEnd + 1, patternEnd - nameEnd - 1);
    // An empty pattern ends the whole conversion, so later pairs are left out as well.
    if (pattern.empty()) break;
    if (!result.empty()) result += '\n';
    result.append(name);
    // The dialog takes its patterns from the parentheses; names that show
    // them already keep them as they are.
    if (name.find('(') == std::string_view::npos) {
      result += " (";
      std::string spaced(pattern);
      for (char& c : spaced)
        if (c == ';') c = ' ';
      result += spaced;
      result += ')';
    }
    pos = patternEnd + 1;
  }
  return result;
}

CPopupPlace PlacePopupNearMouse(int mouseX, int mouseY, int popupWidth, int popupHeight, int screenRight,
                                int screenBottom) {
  // The popup starts slightly left of the mouse and 20 below it, and flips by its full width or
  // height if it would cross the edge. On a 1920 by 1080 screen with the mouse at 1900, 1000, a
  // 300 by 200 popup goes from 1895, 1020 to 1595, 820.
  int x = mouseX - 5;
  int y = mouseY + 20;
  if (x + popupWidth > screenRight) x -= popupWidth;
  if (y + popupHeight > screenBottom) y -= popupHeight;
  // A popup too large for the flip would start at a negative position; 0 keeps its top left corner
  // visible.
  return {x < 0 ? 0 : x, y < 0 ? 0 : y};
}

std::string MakeWebPageAddress(std::string_view base, std::string_view path) {
  // No slash is added between the parts, so the base setting has to end with one for the page name
  // to stand apart.
  if (!IsWebBase(base)) return {};
  std::string address(base);
  address.append(path);
  return address;
}

std::string AnnouncementAddress(int language, std::string_view englishSite, std::string_view chineseSite) {
  // A chosen site that is refused gives an empty address; the other site is not tried in its
  // place.
  return MakeWebPageAddress(language == 1 ? englishSite : chineseSite, "announcement");
}

std::string NewsPageAddress(bool latinCodePage, std::string_view englishSite, std::string_view chineseSite) {
  return MakeWebPageAddress(latinCodePage ? englishSite : chineseSite, "news");
}

int ExchangePageRank(std::string_view pageFileName) {
  static constexpr std::array<std::string_view, 4> kPages = {"hkexs.fpg", "mainland.fpg", "hkexw.fpg", "warrant.tab"};
  // The position in the array is the rank, so reordering it changes which page is preferred:
  // "hkexs.fpg" gives 0 and "warrant.tab" 3. The whole name is compared, so a name with a folder
  // in front gives -1.
  for (size_t i = 0; i < kPages.size(); ++i)
    if (EqualNoCase(pageFileName, kPages[i])) return static_cast<int>(i);
  return -1;
}
