// The chart view's own data as one value: the three series slots with
// their symbols, names, pens and colours, the bar period, the time axis
// with its position map and visible range, the trading sessions, and the
// caption and quote texts. The parts get handles on it at construction
// (the loader's CChartLoadChart, the live and positions parts); the view's
// face keeps reading it by the names below.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_slots.h"
#include "chart/chart_view_types.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"

struct CChartViewData {
  std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots> m_series;
  std::array<std::string, kChartSeriesSlots> m_symbols;
  // By language: 1 English, 2 Traditional, 3 Simplified.
  std::array<std::array<std::string, 3>, kChartSeriesSlots> m_names;
  std::array<int16_t, kChartSeriesSlots> m_penWidths{1, 1, 1};
  // By background mode 0 and 1.
  std::array<std::array<ChartColor, kChartSeriesSlots>, 2> m_seriesColors{};
  // 1 white (the default) or 0 ("Second Background Color").
  int32_t m_backgroundMode = 1;
  CBarPeriod m_period{kPeriodMonthly};
  std::vector<CTimeKey> m_timeAxis;
  std::vector<int32_t> m_positionMap;
  int32_t m_firstVisible = 0;
  int32_t m_lastVisible = -1;
  CTimeKey m_firstVisibleKey;
  CTimeKey m_lastVisibleKey;
  std::vector<CChartSession> m_sessions;
  // No notices for a load the user did not ask for.
  int32_t m_quiet = 0;
  std::string m_caption;
  // The run-time class name and the six parts of the server time at
  // construction: tells views of one class apart.
  std::string m_instanceName;
  int32_t m_language = 1;
  CChartPendingSettings m_pending;
  // Shows only the data it was given: no property sheet, auto update or retransmission.
  int32_t m_viewerOnly = 0;
  std::string m_bidText;
  std::string m_askText;
  // The symbol the full-page gadget linked last.
  std::string m_linkSymbol;
  // The id the alert centre knows the view by (0 until one is given); the
  // window gives its own, or the first alert takes a fresh one.
  uint64_t m_alertViewId = 0;
};

// What the view's callers and tests read and set of it directly.
struct CChartViewFlags {
  int32_t m_reloadInProgress = 0;  // cleared by every build
  // The time axis writes its labels on two lines (time and date).
  int32_t m_twoLineTimeAxis = 0;
  int32_t m_hostedInGadget = 0;  // the view sits in a full-page gadget
  std::string m_titleText;       // the base view's title text
  int32_t m_dataListShown = 0;   // the data list shows this chart
  // The cumulative volume of the last trade that reached the transaction
  // panel (or the last recorded trade).
  double m_lastTransactionVolume = 0;
  int32_t m_compareAlign = 0;  // compare series share the main series' time axis
};
