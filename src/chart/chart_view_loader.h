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

class CBarPeriod;
class CPriceSeries;

class CChartViewLoader {
 public:
  // A load asks for a first block of bars, then whole blocks back from the
  // oldest bar, the last block the rest.
  static constexpr int kFirstBlock = 50;
  static constexpr int kBlock = 500;
  // The bars a load of `count` bars of the period asks for in all: periods
  // built from finer bars ask for that many more, never fewer than the
  // first block (a smaller plan would never run out of blocks) and within
  // what an int holds.
  static int32_t PlanBarCount(const CBarPeriod& period, int count);
  // Plans `bars` bars for every slot that has a symbol; a slot without one
  // has no blocks left.
  void PlanBlocks(int32_t bars, const std::array<bool, kChartSeriesSlots>& hasSymbol);
  // The size of slot n's next request.
  int BlockSize(int n) const;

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
