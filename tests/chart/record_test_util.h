// The record page's texts, in the page's field order.
#pragma once

#include <string>
#include <utility>

#include "chart/chart_record.h"

namespace recordtest {

inline CChartRecordValues Page(std::string open, std::string high, std::string low, std::string close, std::string vol,
                               std::string turnover, std::string interest) {
  CChartRecordValues v;
  v.open = std::move(open);
  v.high = std::move(high);
  v.low = std::move(low);
  v.close = std::move(close);
  v.totalVolume = std::move(vol);
  v.totalTurnover = std::move(turnover);
  v.openInterest = std::move(interest);
  return v;
}

}  // namespace recordtest
