// The intraday detail sheet as the pages that show one (charts and monitor
// pages) make it in the composed program.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_intraday.h"
#include "pages/intraday/intra_sheet_data.h"

class CCorvantiView;
class CSymbolRecord;
class CIntraSheet;

// A hidden sheet beside `owner`, every page made, that hides while another
// view is active and prints through the program's printer question.
CIntraSheet* MakeIntraSheet(CCorvantiView& owner);
// A sheet page's size filter as the intraday side reads it.
CChartVolumeFilter VolumeFilterOf(const CTradeFilter& filter);
// The trading days and sessions of the markets' timetable.
void InstallTimetableHooks(CChartIntradayHooks& h);
// The complete record of a symbol as typed or padded; null when none.
const CSymbolRecord* FindCompleteSymbol(const CCorvantiView& view, const std::string& symbol);
// The sheet's symbol look-up, timetable, tick and per-tick history requests
// (the history under `historyTag`) and its queue fields (both tags
// `queueTag`) through the view's data client.
void InstallSheetRequests(CChartIntradayHooks& h, CCorvantiView* view, uint16_t historyTag, uint16_t queueTag);
