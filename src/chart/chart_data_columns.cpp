/*
 * Builds the header captions of the chart data table from one comma-separated string resource,
 * where a name's place decides its column. Both caption functions register the built-in texts,
 * once per process, before they load a string. The caller's flags choose which captions follow the
 * first one, while their order stays fixed.
 */
#include "chart/chart_data_columns.h"

#include <mutex>

#include "platform/strings.h"

namespace {

const CResString kColumnTexts[] = {
    {kStringDataColumns, "Date,Open,High,Low,Close,Volume,Turnover,Open Interest,", nullptr, nullptr},
    {kStringLastTrade, "L.Trade", nullptr, nullptr},
};

std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // A trailing comma adds no empty part, but two commas in a row do.
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

void RegisterColumnStrings() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterMissingStrings(kColumnTexts); });
}

}  // namespace

std::string GetLastTradeCaption() {
  RegisterColumnStrings();
  return LoadResString(kStringLastTrade);
}

std::vector<std::string> GetChartDataCaptions(const CChartDataColumns& columns) {
  RegisterColumnStrings();
  std::vector<std::string> names = SplitAtCommas(LoadResString(kStringDataColumns));
  // A translated table with fewer names still gives every column a header.
  names.resize(8);
  std::vector<std::string> captions{names[0]};
  if (columns.closeOnly) {
    captions.push_back(LoadResString(kStringLastTrade));
  } else {
    // Places 1 to 4 are the four prices, which closeOnly replaces by one caption.
    captions.insert(captions.end(), names.begin() + 1, names.begin() + 5);
  }
  if (columns.volume) captions.push_back(names[5]);
  if (columns.turnover) captions.push_back(names[6]);
  if (columns.interest) captions.push_back(names[7]);
  return captions;
}
