// The chart view's loading state: the load queue, the block plan of every
// series slot, the 60-second load timer and the host the loading side asks
// of the main frame and the window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_load_host.h"
#include "chart/chart_slots.h"
#include "history/core/timekey.h"

class CPriceSeries;

class CChartViewLoader {
 public:
  // Not owned; null: a view alone.
  IChartLoadHost* host = nullptr;
  std::array<int32_t, kChartSeriesSlots> blocksLeft{};
  std::array<int32_t, kChartSeriesSlots> lastBlockSize{};
  std::array<int32_t, kChartSeriesSlots> lastBlockRequested{};
  std::array<int32_t, kChartSeriesSlots> firstRequest{};
  std::array<CPriceSeries*, kChartSeriesSlots> registered{};  // handed to the history manager
  std::array<CPriceSeries*, kChartSeriesSlots> liveStarted{};
  std::vector<uint16_t> loadQueue;
  int32_t timer750Slot = -1;
  int32_t requestBarCount = 300;
  int32_t loadClientId = 0;
  CTimeKey onlineSince;
  bool activated = false;
  bool onlineHandled = false;
  bool clientIdTaken = false;
  bool waitingFirstTrade = false;
  bool receiving = false;
  bool rebuildWaits = false;
  bool closed = false;
};
