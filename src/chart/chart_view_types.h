// The chart view's plain types and constants, shared by the view and its
// parts: series slots, panes and their kinds, the font record, the settings
// a load stages, sessions, time-axis groups and the data field codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chart/chart_slots.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"

// A symbol as the chart keeps it: without surrounding blanks, in capitals
// (ASCII only, whatever the locale).
std::string TrimUpper(std::string_view text);

// The widest symbol code the quote link carries.
constexpr size_t kChartSymbolWidth = 20;
// Whether a symbol may reach a request as it stands: 1 to
// kChartSymbolWidth visible ASCII characters, no blank, control character
// or byte above 0x7E (callers trim first).
bool IsUsableChartSymbol(std::string_view text);

constexpr int kChartPanes = 6;
inline bool IsChartPane(int pane) { return pane >= 0 && pane < kChartPanes; }
constexpr int kChartMaxSessions = 5;

// Pane kind characters: ')' .. '/' the chart types 0-6, '(' studies only,
// '3' volume, '5' turnover, '8' empty.
constexpr char kPaneKindEmpty = '8';
constexpr char kPaneKindStudies = '(';
constexpr char kPaneKindLine = ')';
constexpr char kPaneKindVolume = '3';
constexpr char kPaneKindTurnover = '5';
constexpr int kChartTypeCommandBase = 10811;
// The same codes by their numbers.
enum EPaneKind : int16_t {
  kPanePlain = 40,
  kPaneLine = 41,
  kPaneRelative = 42,
  kPaneLineBar = 43,
  kPaneCandle = 44,
  kPanePointFigure = 45,
  kPaneRenko = 46,
  kPaneHeikinAshi = 47,
  kPaneVolumeBars = 50,
  kPaneVolumeInterval = 51,
  kPaneTurnoverBars = 52,
  kPaneTurnoverInterval = 53,
  kPaneInterest = 54,
  kPaneEmpty = 56,
};

// Bars on screen that mean "every bar".
constexpr int32_t kChartAllBars = 200000;

// Message texts the view shows or writes to the status bar, by string id.
constexpr int kMsgWaitingForData = 10309;       // "Waiting for Data..."
constexpr int kMsgPointFigurePeriod = 10771;    // per change / per tick refused by point and figure
constexpr int kMsgNoIntradayData = 34476;       // "No intraday data, wait for market opening."
constexpr int kStringPeriodChartNames = 10387;  // first of the 23 "... Chart" period names

// The name of a period type in titles ("Daily Chart"); N fills nothing.
// Empty for a type outside 0-22.
std::string PeriodChartName(int32_t periodType, int32_t language);

// The chart font as the platform's font record has it.
struct CChartLogFont {
  int32_t height = 15;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 4;       // TrueType fonts first
  uint8_t clipPrecision = 0;      // default clipping
  uint8_t quality = 2;            // proof quality
  uint8_t pitchAndFamily = 0x22;  // variable pitch, Swiss
  std::string face = "Arial";
};

// What the property sheet stages while a load runs; the view applies it
// once the load is done (ApplyPendingSettings).
struct CChartPendingSettings {
  std::string symbol;
  int16_t paneKind = kPaneCandle;
  int32_t seriesCount = 1;  // series 0..count-1 go into every pane
  int32_t redraw = 0;
  int32_t autoUpdate = 0;
  int32_t deleteTools = 0;
  int32_t barCount = 300;
  CBarPeriod period{kPeriodMonthly};
  int32_t intraday = 0;
  CTimeKey enteredEnd;
  int32_t fullyBySession = 1;
  int32_t changed = 0;
  int32_t reload = 0;
};

// One trading session; only hour and minute of each key are used.
struct CChartSession {
  CTimeKey start;
  CTimeKey end;
};

// A label group of the time axis: the visible positions from `start` on,
// `count` of them, under the time of the first.
struct CChartAxisEntry {
  CTimeKey time;
  int32_t start = 0;
  int32_t count = 0;  // a merged group of a long tick chart passes 16 bits
};

// Chart data field codes.
enum EChartField : int {
  kChartFieldOpen = 200,
  kChartFieldClose = 300,
  kChartFieldHigh = 400,
  kChartFieldLow = 500,
  kChartFieldChange = 550,
  kChartFieldChangeRatio = 560,
  kChartFieldVolume = 600,
  kChartFieldTurnover = 700,
  kChartFieldInterest = 800,
};

// Keys as the chart window hands them over (its own key names mapped here).
enum EChartKeyCode : int {
  kChartKeySpace = 0x20,
  kChartKeyEnd = 0x23,
  kChartKeyHome = 0x24,
  kChartKeyLeft = 0x25,
  kChartKeyUp = 0x26,
  kChartKeyRight = 0x27,
  kChartKeyDown = 0x28,
  kChartKeyDelete = 0x2E,
};
// The accelerator commands Ctrl+Left and Ctrl+Right.
constexpr int kChartCmdScrollLeft10 = 33182;
constexpr int kChartCmdScrollRight10 = 33183;
