// The columns of the chart data table, shared by the data window and the
// printed data rows: which exist for a series and what heads them.
#pragma once

#include <string>
#include <vector>

// String ids of the column captions.
constexpr int kStringDataColumns = 10412;  // "Date,Open,High,Low,Close,Volume,Turnover,Open Interest,"
constexpr int kStringLastTrade = 10417;    // "L.Trade"

struct CChartDataColumns {
  bool closeOnly = false;  // tick-based bars: one price column
  bool volume = false;
  bool turnover = false;
  bool interest = false;

  // Time column included.
  int Count() const { return 1 + (closeOnly ? 1 : 4) + (volume ? 1 : 0) + (turnover ? 1 : 0) + (interest ? 1 : 0); }
};

// The header texts, column 0 (the time) to the last, in the interface
// language.
std::vector<std::string> GetChartDataCaptions(const CChartDataColumns& columns);
// The caption of the one price column of tick-based bars.
std::string GetLastTradeCaption();
