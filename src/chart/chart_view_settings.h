// The chart view's settings: what the new-chart set-up and the property
// sheet fill, what the chart file and templates carry, and what a copy of
// the page takes over. A plain value, so a copy is one assignment and the
// file and sheet code need no view to read or fill it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chart/chart_slots.h"
#include "history/core/timekey.h"

// How bars and candles colour: by the bar's own open ("Closing-Opening",
// the default) or by the previous close ("Closing-Closing").
enum EChartRenderMode : int32_t { kChartRenderClosingOpening = 0, kChartRenderClosingClosing = 1 };

struct CChartViewSettings {
  // ---- the range and the load ----
  int32_t autoUpdate = 0;         // live bars follow the quotes
  CTimeKey rangeStart;            // the oldest moment a load asks for
  CTimeKey rangeEnd;              // the newest moment a load asks for
  CTimeKey enteredEnd;            // the range end the user entered
  int32_t rangeEndIsCurrent = 1;  // the range end follows the server time
  int32_t itemCount = 300;        // bars the user asked for
  int32_t intraday = 0;           // the general page's Intraday option
  int32_t fullyBySession = 1;     // fully periods restart at every session
  int32_t applyTemplate = 0;      // the first load's end applies the template
  int32_t applyDefaultTemplate = 0;
  int32_t colorScheme = 1;     // the page's colour scheme (1 white)
  int32_t compare = 0;         // series 1 has a symbol
  int32_t flatBarMode = -1;    // -1 the global setting, 1 hide flat bars, 0 show them
  int32_t linkSymbols = 1;     // follows symbol links from other views
  int32_t dataTableShown = 0;  // the data window shows this view's table

  // ---- the look ----
  int32_t renderMode = kChartRenderClosingOpening;
  int32_t fourStyle = 0;  // "Four Style" candles colour by the change from the previous close
  int32_t horzGrid = 1;
  int32_t vertGrid = 0;
  int16_t horzGridStyle = 1;  // 0 solid, 1 dot, 2 none
  int16_t vertGridStyle = 2;
  std::string spreadName;  // the spread formula's name and text the caption shows
  std::string spreadFormula;

  // ---- carried for the file, unused by the chart itself ----
  std::array<int16_t, 6> reservedStyles{23, 1, 2, 19, 1, 2};
  int16_t reservedWord = 0;
  int16_t reservedWord2 = 0;
  int32_t storedSetting = 250;
  std::array<std::string, kChartSeriesSlots> seriesNameTexts;

  // ---- the base view's parts the chart file carries ----
  std::string viewText;
  int32_t linked = 0;
  std::string linkedKey;
  double widthRatio = 1.0;
  double heightRatio = 1.0;
  int32_t symbolLocked = 0;
  int32_t templateViewMode = 1;  // the view mode as templates carry it (1 default window of bars)
};

// What a copy of the page takes of the source's settings (chart_copy.cpp);
// the rest (where and how big its window is, its link, a range end typed
// and a template still to apply) stays the new view's own.
CChartViewSettings PageCopySettings(const CChartViewSettings& from, const CChartViewSettings& own);
