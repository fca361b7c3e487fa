/*
 * Turns pane numbers and element kind codes into display names taken from the string table. Each
 * lookup first makes sure the texts are registered, so callers need no set-up order, and then
 * loads by id. Pane names are cut out of one multi-line string, while chart type names are found
 * by offset from the first id.
 */
#include "charttools/ui/chart_list_texts.h"

#include <sstream>
#include <vector>

#include "chart/chart_view_types.h"
#include "platform/strings.h"

namespace {

// These ids follow the last chart type, 10615, but are looked up one by one and not by offset.
constexpr int kIdsVolumeTotal = 10616;
constexpr int kIdsVolumeInterval = 10617;
constexpr int kIdsTurnoverTotal = 10618;
constexpr int kIdsTurnoverInterval = 10619;
constexpr int kIdsOpenInterest = 10620;

}  // namespace

void RegisterChartListTexts() {
  // The initializer of a local static runs once, on the first call; later calls skip the lambda,
  // whose result serves only to give the static a value.
  static const bool done = [] {
    static const CResString kTexts[] = {
        {10609, "Line Chart(Normal)", "線圖(普通)", "线图(普通)"},
        {10610, "Line Chart(Relative)", "線圖(相對)", "线图(相对)"},
        {10611, "Line and Bar Chart", "線柱圖", "线柱图"},
        {10612, "Candle Stick Chart", "陰陽燭圖", "阴阳烛图"},
        {10613, "Point and Figure Chart", "點數圖", "点数图"},
        {10614, "Renko Chart", "磚形圖", "砖形图"},
        {10615, "Heikin Ashi Candle Stick Chart", "平均陰陽燭圖", "平均阴阳烛图"},
        {kIdsVolumeTotal, "Volume(Total)", "成交量(總數)", "成交量(总数)"},
        {kIdsVolumeInterval, "Volume(Interval)", "成交量(區間)", "成交量(区间)"},
        {kIdsTurnoverTotal, "Turnover(Total)", "成交額(總數)", "成交额(总数)"},
        {kIdsTurnoverInterval, "Turnover(Interval)", "成交額(區間)", "成交额(区间)"},
        {kIdsOpenInterest, "Open Interest", "未平倉合約", "未平仓合约"},
        {kIdsStudyProperty, "Study Property", "技術指標屬性", "技术指标属性"},
        {kIdsPaneSegments, "Main segment\nSecond segment\nThird segment\nFourth segment\nFifth segment\nSixth segment",
         "主圖\n第二圖\n第三圖\n第四圖\n第五圖\n第六圖", "主图\n第二图\n第三图\n第四图\n第五图\n第六图"},
    };
    RegisterMissingStrings(kTexts);
    return true;
  }();
  (void)done;
}

// Lines are counted from 0, so pane 2 passes over two lines and returns "Third segment". A
// negative number, or one past the last line, gives an empty string.
std::string PaneSegmentName(int pane) {
  RegisterChartListTexts();
  std::istringstream lines(LoadResString(kIdsPaneSegments));
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n)
    if (n == pane) return line;
  return std::string();
}

std::string PaneElementLabel(int16_t kind) {
  RegisterChartListTexts();
  // The volume, turnover and interest elements by the codes the view gives
  // them (the order of the chart-type commands 10818-10822).
  switch (kind) {
    case 50: return LoadResString(kIdsVolumeTotal);
    case 48: return LoadResString(kIdsVolumeInterval);
    case 52: return LoadResString(kIdsTurnoverTotal);
    case 49: return LoadResString(kIdsTurnoverInterval);
    case kPaneInterest: return LoadResString(kIdsOpenInterest);
    default: break;
  }
  // This works only while the kinds run in the same order as the ids: kPaneLine + 3 gives 10612,
  // "Candle Stick Chart".
  if (kind >= kPaneLine && kind <= kPaneHeikinAshi) return LoadResString(kIdsChartTypeFirst + (kind - kPaneLine));
  return std::string();
}
