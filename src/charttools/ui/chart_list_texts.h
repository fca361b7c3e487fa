// Texts the chart's list windows share: the chart type names, the pane
// segment names and the labels of the chart elements a pane can hold.
#pragma once

#include <cstdint>
#include <string>

// Registers the strings below (English, Traditional and Simplified
// Chinese) unless a string table already holds them.
void RegisterChartListTexts();

constexpr int kIdsChartTypeFirst = 10609;  // "Line Chart(Normal)" .. "Heikin Ashi Candle Stick Chart"
constexpr int kChartListTypeCount = 7;
constexpr int kIdsStudyProperty = 10365;  // "Study Property"
constexpr int kIdsPaneSegments = 10411;   // six names, one per line

// The name of pane `pane` (0-5) in the pane lists ("Main segment", ...).
std::string PaneSegmentName(int pane);
// The remove-chart label of a pane's element by the view's kind code;
// empty for a kind that has no label.
std::string PaneElementLabel(int16_t kind);
