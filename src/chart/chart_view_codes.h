// The codes the chart window and the view share: keys as the window hands
// them over (its own key names mapped here), the accelerator commands, the
// view's timers with their periods, the mouse handlers' key flags and the
// change flags of a live bar.
#pragma once

#include <cstdint>

#include "chart/chart_draw_view.h"
#include "chart/chart_view_types.h"

struct CChartViewCodes {
  enum EChartKey : int {
    kKeySpace = kChartKeySpace,
    kKeyEnd = kChartKeyEnd,
    kKeyHome = kChartKeyHome,
    kKeyLeft = kChartKeyLeft,
    kKeyUp = kChartKeyUp,
    kKeyRight = kChartKeyRight,
    kKeyDown = kChartKeyDown,
    kKeyDelete = kChartKeyDelete,
  };
  // Accelerator commands Ctrl+Left and Ctrl+Right.
  static constexpr int kCmdScrollLeft10 = kChartCmdScrollLeft10;
  static constexpr int kCmdScrollRight10 = kChartCmdScrollRight10;
  // The view's timers.
  enum EChartTimer : int {
    kTimerLoad = 750,
    kTimerSymbol = 753,
    kTimerIncremental = 856,
    kTimerApplyProperties = 857,
    kTimerRepaint = 861,
    kTimerLiveBar = 862,
    kTimerSpreadStart = 911,
    kTimerSpreadDone = 963,
  };
  static constexpr int kApplyPropertiesTimerMs = 100;
  static constexpr int kRepaintTimerMs = 500;
  static constexpr int kLiveBarTimerMs = 400;
  static constexpr int kSpreadDoneTimerMs = 500;
  enum EMouseFlags : uint32_t { kMouseShift = 0x4, kMouseControl = 0x8 };
  // Change flags of a live update, one bit per legend field.
  enum : uint32_t {
    kLiveOpen = kChartLiveOpen,
    kLiveHigh = kChartLiveHigh,
    kLiveLow = kChartLiveLow,
    kLiveClose = kChartLiveClose,
    kLiveVolume = kChartLiveVolume,
    kLiveTurnover = kChartLiveTurnover,
    kLiveInterest = kChartLiveInterest
  };
};
