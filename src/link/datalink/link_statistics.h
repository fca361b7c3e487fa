// The data link's counters as the statistics summary lays them out: one row
// per quantity with its outgoing and incoming value (the incoming one empty
// where a quantity has one value only).
#pragma once

#include <string>
#include <vector>

class CDataLink;

struct CLinkStatisticsRow {
  std::string name;
  std::string out;
  std::string in;
};

std::vector<CLinkStatisticsRow> DescribeLinkStatistics(const CDataLink& link);
