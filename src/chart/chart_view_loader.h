// The chart view's loading state: the load queue, the block plan of every
// series slot, the 60-second load timer and what the loading side asks of
// the main frame and of other parts of the view.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "history/core/timekey.h"

// What the loading side asks of the main frame and of other parts of the
// view; each is optional.
struct CChartLoadHooks {
  std::function<void()> addLoadingChart;
  std::function<void()> removeLoadingChart;
  std::function<void()> cancelLoadingChart;
  std::function<void()> beginReceiving;
  std::function<void()> endReceiving;
  std::function<void()> stepProgress;
  std::function<void(int steps)> addProgressRange;
  std::function<void(const std::string& text, int kind, int flag)> addMarqueeNews;
  std::function<void(const std::string& text)> setStatusText;
  std::function<void(const std::string& text)> showNotice;
  std::function<void(const std::string& text)> messageBox;
  std::function<void()> applyTemplate;
  std::function<void()> rebuildPanes;
  std::function<void()> reanchorObjects;
  std::function<void()> recomputeStudies;
  std::function<void()> deleteAllObjects;
  // The frame's tab title: a title that is not the symbol is the user's.
  std::function<std::string()> getTabTitle;
};

class CChartViewLoader {
 public:
  CChartLoadHooks hooks;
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
