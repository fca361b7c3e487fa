/*
 * Builds the page's right-button menu from a constant table of command ids and texts in three
 * languages, and holds the rules that enable its commands. For an ordinary page, BuildMonitorMenu
 * takes the table as PageMenu lays it out, removes what the connection and the access flags don't
 * allow, and puts the split pop-up last; a warrant page gets a short menu that bypasses the
 * table's layout. Nothing is remembered between calls, so the results depend on the arguments
 * alone, and menu and enabling rules meet only through the command ids.
 */
#include "pages/monitor/monitor_menu.h"

#include <algorithm>

#include "pages/monitor/monitor_warrants.h"

namespace {

// The Chinese texts are raw code-page bytes. Some literals are cut in two because a hex escape
// takes in each hex digit that follows it: an unbroken "\xAEe" would be read as one escape and not
// as a byte and the letter e.
struct MenuText {
  int command;  // 0: a separator; -1: the "Sort by" pop-up; -2: the split pop-up's title
  const char* english;
  const char* traditional;
  const char* simplified;
};

// The page menu in order; the Traditional menu puts Intraday Data before
// View Chart (below).
constexpr MenuText kMenu[] = {
    {11101, "Property",
     "\xA4\xBA\xAE"
     "e(&P)",
     "\xCA\xF4\xD0\xD4(&P)"},
    {0, "", "", ""},
    {11056, "Add Row", "\xBCW\xA5[\xA4@\xA6\xE6", "\xD4\xF6\xBC\xD3\xD2\xBB\xD0\xD0"},
    {11065, "Add Rows", "\xBCW\xA5[\xA6h\xA6\xE6", "\xD4\xF6\xBC\xD3\xB6\xE0\xD0\xD0"},
    {11057, "Del Row", "\xA7R\xB0\xA3\xA4@\xA6\xE6", "\xC9\xBE\xB3\xFD\xD2\xBB\xD0\xD0"},
    {11040, "Del Selected Rows", "\xA7R\xB0\xA3\xA9\xD2\xBF\xEF\xA6\xE6", "\xC9\xBE\xB3\xFD\xCB\xF9\xD1\xA1\xD0\xD0"},
    {0, "", "", ""},
    {11058, "Move Down", "\xA4U\xB2\xBE\xA4@\xA6\xE6", "\xCF\xC2\xD2\xC6\xD2\xBB\xD0\xD0"},
    {11059, "Move Up", "\xA4W\xB2\xBE\xA4@\xA6\xE6", "\xC9\xCF\xD2\xC6\xD2\xBB\xD0\xD0"},
    {11060, "Zoom In", "\xA9\xF1\xA4j\xA6\xE6\xB0\xAA", "\xB7\xC5\xB4\xF3\xD0\xD0\xB8\xDF"},
    {11061, "Zoom Out", "\xC1Y\xA4p\xA6\xE6\xB0\xAA", "\xCB\xF5\xD0\xA1\xD0\xD0\xB8\xDF"},
    {0, "", "", ""},
    {11055, "Add Column",
     "\xBCW\xA5[\xA4@\xA6"
     "C",
     "\xD4\xF6\xBC\xD3\xD2\xBB\xC1\xD0"},
    {11062, "Del Column",
     "\xA7R\xB0\xA3\xA4@\xA6"
     "C",
     "\xC9\xBE\xB3\xFD\xD2\xBB\xC1\xD0"},
    {11064, "Change Columns",
     "\xA7\xF3\xA7\xEF\xA6"
     "C\xB6\xB6\xA7\xC7",
     "\xB8\xFC\xB8\xC4\xC1\xD0\xB8\xF1\xCA\xBD"},
    {0, "", "", ""},
    {-1, "Sort by", "\xB1\xC6\xA7\xC7", "\xC5\xC5\xD0\xF2"},
    {11066, "Ascending", "\xA4\xC9\xA7\xC7", "\xC9\xFD\xD0\xF2"},
    {11067, "Descending", "\xAD\xB0\xA7\xC7", "\xBD\xB5\xD0\xF2"},
    {0, "", "", ""},
    {16606, "&Save Template", "\xABO\xA6s\xB9\xCF\xAA\xED\xBC\xD2\xAAO(&S)",
     "\xB1\xA3\xB4\xE6\xD7\xD4\xD1\xA1\xD2\xB3\xC4\xA3\xB0\xE5(&S)"},
    {16607, "&Apply Template", "\xAEM\xA5\xCE\xB9\xCF\xAA\xED\xBC\xD2\xAAO((&A)",
     "\xCC\xD7\xD3\xC3\xD7\xD4\xD1\xA1\xD2\xB3\xC4\xA3\xB0\xE5(&A)"},
    {0, "", "", ""},
    {33427, "&View Chart", "\xAC\xDD\xB9\xCF\xAA\xED(&V)", "\xBF\xB4\xCD\xBC\xB1\xED(&V)"},
    {33701, "Event Tracker", "\xB1\xF8\xA5\xF3\xB9w\xC4\xB5", "\xCC\xF5\xBC\xFE\xD4\xA4\xBE\xAF"},
    {33423, "&Intraday Data", "\xB7\xED\xA4\xD1\xA6\xA8\xA5\xE6(&I)", "\xB5\xB1\xCC\xEC\xB3\xC9\xBD\xBB(&I)"},
    {11165, "&Copy To New Tab", "\xBD\xC6\xBBs\xA6\xDC\xB7s\xB9w\xB3]\xAD\xB6(&C)",
     "\xB8\xB4\xD6\xC6\xD6\xC1\xD0\xC2\xD4\xA4\xC9\xE8\xD2\xB3(&C)"},
    {11166, "Copy To New &Float Window",
     "\xB4_\xA8\xEE\xA6\xDC\xB7s\xAF"
     "B\xB0\xCA\xB5\xA1\xA4"
     "f(&F)",
     "\xB8\xB4\xD6\xC6\xD6\xC1\xD0\xC2\xB8\xA1\xB6\xAF\xB4\xB0\xBF\xDA(&F)"},
    {11063, "&Export Data", "\xB6\xD7\xA5X\xBC\xC6\xBE\xDA(&E)", "\xB5\xBC\xB3\xF6\xCA\xFD\xBE\xDD(&E)"},
    {33367, "View Company's &Background",
     "\xAC"
     "d\xAC\xDD\xA4\xBD\xA5q\xADI\xB4\xBA(&B)",
     "\xB2\xEC\xBF\xB4\xB9\xAB\xCB\xBE\xB1\xB3\xBE\xB0(&B)"},
    {23210, "Add To Favorites", "\xA7\xDA\xAA\xBA\xB3\xCC\xB7R", "\xCE\xD2\xB5\xC4\xD7\xEE\xB0\xAE"},
    {33836, "Goto Related Chart", "\xC2\xE0\xA8\xEC\xC3\xF6\xC1p\xB9\xCF\xAA\xED\xAD\xB6",
     "\xD7\xAA\xB5\xBD\xB9\xD8\xC1\xAA\xCD\xBC\xB1\xED\xD2\xB3"},
    {33469, "Symbol &Lock", "\xA5N\xBDX\xC2\xEA\xA9w(&L)", "\xB4\xFA\xC2\xEB\xCB\xF8\xB6\xA8(&L)"},
    {0, "", "", ""},
    {33506, "Get &DDE", "\xC0\xF2\xA8\xFA DDE", "\xBB\xF1\xC8\xA1 DDE"},
    {-2, "&Split Window",
     "\xA4\xC0\xB3\xCE\xB5\xA1\xA4"
     "f(&S)",
     "\xB7\xD6\xB8\xEE\xB4\xB0\xBF\xDA(&S)"},
};

// A language number other than 2 or 3 falls back to English, so an unexpected setting still gives
// readable text.
const char* Pick(const MenuText& text, int language) {
  return language == 2 ? text.traditional : language == 3 ? text.simplified : text.english;
}

CMonitorMenuEntry Command(int command, std::string text) {
  CMonitorMenuEntry entry;
  entry.command = command;
  entry.text = std::move(text);
  return entry;
}

// The command stays 0 here, as it does in a pop-up entry, so code that looks for commands has to
// test the kind as well.
CMonitorMenuEntry Separator() {
  CMonitorMenuEntry entry;
  entry.kind = CMonitorMenuEntry::kSeparator;
  return entry;
}

// The first pop-up of the page menu, whole.
std::vector<CMonitorMenuEntry> PageMenu(int language) {
  std::vector<CMonitorMenuEntry> menu;
  // Points at the open pop-up inside the vector. A push_back on the vector could move that entry,
  // so the pointer is dropped at the next separator; until then, new entries go into the pop-up's
  // own list and the vector doesn't grow.
  CMonitorMenuEntry* sortBy = nullptr;
  for (const MenuText& text : kMenu) {
    // The split pop-up's title is left to BuildMonitorMenu, which adds that pop-up after the
    // rights have been applied.
    if (text.command == -2) continue;
    if (text.command == 0) {
      menu.push_back(Separator());
      // A separator closes the pop-up: Ascending and Descending go into "Sort by", while Save
      // Template, after the next separator, is back in the main menu.
      sortBy = nullptr;
    } else if (text.command == -1) {
      CMonitorMenuEntry popup;
      popup.kind = CMonitorMenuEntry::kPopup;
      popup.text = Pick(text, language);
      menu.push_back(std::move(popup));
      // Taken after the push, since the local entry has been moved from and only the copy in the
      // vector counts.
      sortBy = &menu.back();
    } else if (sortBy) {
      sortBy->items.push_back(Command(text.command, Pick(text, language)));
    } else {
      menu.push_back(Command(text.command, Pick(text, language)));
    }
  }
  if (language == 2) {
    const auto at = [&](int command) {
      return std::find_if(menu.begin(), menu.end(), [&](const CMonitorMenuEntry& e) { return e.command == command; });
    };
    // Intraday Data first, then View Chart and Event Tracker.
    const auto intraday = at(kMonCmdIntradayData), chart = at(kMonCmdViewChart);
    // The rotation puts one entry in front and shifts the others without changing their order:
    // View Chart, Event Tracker, Intraday Data becomes Intraday Data, View Chart, Event Tracker.
    // The order test keeps the range valid should the table already have them the other way round.
    if (intraday != menu.end() && chart != menu.end() && chart < intraday) std::rotate(chart, intraday, intraday + 1);
  }
  return menu;
}

// Removes the first match at the top level and stops; entries inside pop-ups are not searched. A
// command that isn't there leaves the menu as it was.
void Erase(std::vector<CMonitorMenuEntry>& menu, int command, bool withSeparatorBefore) {
  for (size_t i = 0; i < menu.size(); ++i) {
    if (menu[i].command != command || menu[i].kind != CMonitorMenuEntry::kCommand) continue;
    const bool separator = withSeparatorBefore && i > 0 && menu[i - 1].kind == CMonitorMenuEntry::kSeparator;
    menu.erase(menu.begin() + static_cast<std::ptrdiff_t>(i));
    // The command went first, so index i - 1 still names the separator before it.
    if (separator) menu.erase(menu.begin() + static_cast<std::ptrdiff_t>(i - 1));
    return;
  }
}

// Depth first: a pop-up adds no id of its own, and its items follow at the place where it stands.
void Collect(const std::vector<CMonitorMenuEntry>& menu, std::vector<int>& out) {
  for (const CMonitorMenuEntry& entry : menu) {
    if (entry.kind == CMonitorMenuEntry::kCommand) out.push_back(entry.command);
    Collect(entry.items, out);
  }
}

}  // namespace

// A flag text that is too short denies the right, so an empty one grants nothing. With "01",
// position 1 is granted and position 7 is not.
bool MonitorHasRight(const std::string& accessFlags, size_t position) {
  return position < accessFlags.size() && accessFlags[position] == '1';
}

// The list is built on the first call and lives as long as the program, so the returned reference
// stays valid. The ids are in menu order, not in numeric order.
const std::vector<int>& MonitorSplitCommands() {
  static const std::vector<int> commands = {33493, 33495, 33494, 33496, 33492, 33153};
  return commands;
}

std::string MonitorMenuText(int command, int language) {
  for (const MenuText& text : kMenu)
    if (text.command == command && command > 0) return Pick(text, language);
  return {};
}

std::vector<CMonitorMenuEntry> BuildMonitorMenu(const CMonitorMenuContext& context) {
  if (context.warrantPage) {
    if (context.clickedRow != 0)
      return {Command(kMonCmdChangeColumns, MonitorMenuText(kMonCmdChangeColumns, context.language))};
    std::vector<CMonitorMenuEntry> filters;
    // Filter commands have consecutive ids, the first base plus the filter's number; the page gets
    // the number back by subtracting the same base.
    for (int filter = 0; filter < kWarrantFilterCount; ++filter)
      filters.push_back(Command(kFirstWarrantFilterCommand + filter, WarrantFilterMenuText(filter, context.language)));
    return filters;
  }
  std::vector<CMonitorMenuEntry> menu = PageMenu(context.language);
  // Rights count only while connected, so offline both commands go whatever the flags say. The DDE
  // command stands alone behind its separator, which therefore goes with it.
  if (!context.connected || !MonitorHasRight(context.accessFlags, kMonitorDdeRight))
    Erase(menu, kMonCmdGetDdeLink, true);
  if (!context.connected || !MonitorHasRight(context.accessFlags, kMonitorFloatRight))
    Erase(menu, kMonCmdCopyToFloatWindow, false);
  // A separator left at the end goes: the split pop-up brings its own.
  while (!menu.empty() && menu.back().kind == CMonitorMenuEntry::kSeparator) menu.pop_back();
  menu.push_back(Separator());
  CMonitorMenuEntry split;
  split.kind = CMonitorMenuEntry::kSplitPopup;
  for (const MenuText& text : kMenu)
    if (text.command == -2) split.text = Pick(text, context.language);
  // The split commands have no row in the text table, so their entries carry the id and an empty
  // text.
  for (int command : MonitorSplitCommands()) split.items.push_back(Command(command, {}));
  menu.push_back(std::move(split));
  return menu;
}

std::vector<int> MonitorMenuCommands(const std::vector<CMonitorMenuEntry>& menu) {
  std::vector<int> out;
  Collect(menu, out);
  return out;
}

// Commands without a rule here are enabled. `keep` may be null; when given, it is cleared first so
// that a value from an earlier call can't remain.
bool IsMonitorCommandEnabled(int command, const CMonitorCommandState& s, bool* keep) {
  if (keep) *keep = false;
  const bool dataRow = s.hasCurrentCell && s.currentRow != 0;
  switch (command) {
    case kMonCmdAddColumn: return !s.warrantPage;
    case kMonCmdAddRow:
    case kMonCmdMoveDown:
    case kMonCmdMoveUp:
    case kMonCmdAddRows:
      if (s.futuresPage) return false;
      // The futures test comes first, so on such a page these commands are off even without a
      // current cell. Otherwise a missing current cell leaves the state to the caller through
      // `keep`.
      if (!s.hasCurrentCell) {
        if (keep) *keep = true;
        return true;
      }
      return dataRow && s.connected && !s.warrantPage;
    case kMonCmdDeleteRow:
      if (s.futuresPage) return false;
      // The last remaining row can't be deleted. Unlike adding or moving rows, deleting needs no
      // connection.
      return dataRow && s.rowCount > 1 && !s.warrantPage;
    case kMonCmdDeleteColumn: return s.colCount > 0 && s.hasCurrentCell && s.currentCol != 0 && !s.warrantPage;
    case kMonCmdExportData: return s.connected && MonitorHasRight(s.accessFlags, kMonitorDdeRight);
    case kMonCmdChangeColumns: return true;
    case kMonCmdIntradayData: return !s.currentSymbolEmpty && s.connected;
    case kMonCmdViewChart: return !s.currentSymbolEmpty;
    // The connection is not tested here; BuildMonitorMenu already leaves the entry out while
    // offline.
    case kMonCmdGetDdeLink: return MonitorHasRight(s.accessFlags, kMonitorDdeRight);
    case kMonCmdGotoRelatedChart: return s.linkedView;
    case kMonCmdApplyTemplate: return s.templateExists;
    default: return true;
  }
}
