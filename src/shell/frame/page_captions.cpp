/*
 * Names tabs after the class of the view they show. Finding a caption takes two steps: the class
 * name is mapped to a string id here, and the text of that id comes from the string table in the
 * interface language. The mapping works at any time, but the texts have to be registered before an
 * id is turned into words.
 */
#include "shell/frame/page_captions.h"

#include <array>
#include <utility>

#include "platform/strings.h"

namespace {

// Several classes may share one caption, as the two chart classes and the two full page classes
// do. The array size must equal the number of rows: a spare element would hold an empty name and
// id 0, and an empty class name would then match it.
constexpr std::array<std::pair<std::string_view, int>, 18> kCaptions = {{
    {"CCorvantiViewMonitor", IDS_CAPTION_MONITOR},
    {"CCorvantiViewFullpage", IDS_CAPTION_FULLPAGE},
    {"CCorvantiViewFpage", IDS_CAPTION_FULLPAGE},
    {"CCorvantiViewForex", IDS_CAPTION_FOREX},
    {"CCorvantiViewChart", IDS_CAPTION_CHART},
    {"CCorvantiViewChartViewer", IDS_CAPTION_CHART},
    {"CCorvantiViewMessage", IDS_CAPTION_MESSAGE},
    {"CCorvantiViewPortfolio", IDS_CAPTION_PORTFOLIO},
    {"CCorvantiViewHeadLine", IDS_CAPTION_HEADLINE},
    {"CCorvantiViewIntraDay", IDS_CAPTION_INTRADAY},
    {"CCorvantiViewOption", IDS_CAPTION_OPTION},
    {"CCorvantiViewTrade", IDS_CAPTION_TRADE},
    {"CCorvantiViewBrowser", IDS_CAPTION_BROWSER},
    {"CCorvantiViewFilter", IDS_CAPTION_FILTER},
    {"CCorvantiViewMinder", IDS_CAPTION_MINDER},
    {"CCorvantiViewAHDiff", IDS_CAPTION_AHDIFF},
    {"CCorvantiViewFuture", IDS_CAPTION_FUTURE},
    {"CCorvantiViewText", IDS_CAPTION_TEXT},
}};

}  // namespace

int GetPageClassCaptionId(std::string_view className) {
  for (const auto& [name, id] : kCaptions)
    if (name == className) return id;
  // The plain base view ends up here too, so a tab made for an empty pane gets the placeholder's
  // name.
  return IDS_CAPTION_EMPTY;
}

void RegisterPageStrings() {
  // Once: the program's resources may replace these texts later.
  static bool registered = false;
  if (registered) return;
  // Set before the registration, so even a call made while it runs returns at once.
  registered = true;
  // Traditional Chinese in Big5, Simplified Chinese in GB.
  static const CResString kTexts[] = {
      {IDS_CAPTION_FOREX, "Forex", "\xA5~\xB6\xD7\xAD\xB6", "\xCD\xE2\xBB\xE3\xD2\xB3"},
      {IDS_CAPTION_MONITOR, "Monitor", "\xA6\xDB\xBF\xEF\xAD\xB6", "\xD7\xD4\xD1\xA1\xD2\xB3"},
      {IDS_CAPTION_CHART, "Chart", "\xA7Y\xA5\xAB\xB9\xCF", "\xBC\xB4\xCA\xD0\xCD\xBC"},
      {IDS_CAPTION_FULLPAGE, "FullPage", "\xB8\xEA\xB0T\xA5\xFE\xAD\xB6", "\xD7\xCA\xD1\xB6\xC8\xAB\xD2\xB3"},
      {IDS_CAPTION_INTRADAY, "Intraday", "\xB7\xED\xA4\xD1\xA6\xA8\xA5\xE6", "\xB5\xB1\xCC\xEC\xB3\xC9\xBD\xBB"},
      {IDS_CAPTION_MESSAGE, "MESSAGE", "\xB3\xCC\xB7s\xB3q\xA7i", "\xD7\xEE\xD0\xC2\xCD\xA8\xB8\xE6"},
      {IDS_CAPTION_PORTFOLIO, "PORTFOLIO", "\xAC\xD5\xC1\xAB\xB8\xD5\xBA\xE2\xAA\xED",
       "\xD3\xAF\xBF\xF7\xCA\xD4\xCB\xE3\xB1\xED"},
      {IDS_CAPTION_HEADLINE, "Headline",
       "\xB7s\xBB"
       "D",
       "\xD0\xC2\xCE\xC5"},
      {IDS_CAPTION_OPTION, "Option", "\xB4\xC1\xC5v", "\xC6\xDA\xC8\xA8"},
      {IDS_CAPTION_TRADE, "Maker", nullptr, nullptr},
      {IDS_CAPTION_FILTER, "Stock Filter", "\xA6\xA8\xA5\xE6\xB2\xA7\xB0\xCA\xAD\xD3\xAA\xD1",
       "\xB3\xC9\xBD\xBB\xD2\xEC\xB6\xAF\xB8\xF6\xB9\xC9"},
      {IDS_CAPTION_MINDER, "Limit Minder", "\xAD\xAD\xBB\xF9\xB4\xA3\xA5\xDC", "\xCF\xDE\xBC\xDB\xCC\xE1\xCA\xBE"},
      {IDS_CAPTION_BROWSER, "Web", "\xBA\xF4\xAD\xB6", "\xCD\xF8\xD2\xB3"},
      {IDS_CAPTION_AHDIFF, "A/H", nullptr, nullptr},
      {IDS_CAPTION_FUTURE, "Future", nullptr, nullptr},
      {IDS_CAPTION_TEXT, "Text", "Text", "\xCE\xC4\xB1\xBE"},
      {IDS_CAPTION_EMPTY, "EMPTY", "(\xB5L)", "(\xCE\xDE)"},
      {IDS_FILE_NOT_FOUND, "File not found ! ! !", nullptr, nullptr},
      {IDS_NEW_CHART, "New Chart", nullptr, nullptr},
      {IDS_OPEN_FILE_FILTER,
       "Chart Files (*.cht)|*.cht|Forex Rates(*.frx)|*.frx|Fullpage Files(*.fpg)|*.fpg|Monitor Files(*.mon)|*.mon|"
       "Intraday Files(*.ind)|*.ind|Option Files(*.opt)|*.opt|Portfolio Files(*.pfl)|*.pfl|Text file(*.txt)|*.txt|"
       "Import Data(*.prn)|*.prn|All Files(*.*)|*.*||",
       nullptr, nullptr},
  };
  // A null in the table stands where no Chinese text is given. The file filter among these texts
  // has the "Name|pattern||" form that FileFilterToDialogFilters takes apart. The table is static,
  // so its entries outlive this call.
  RegisterStrings(kTexts);
}
