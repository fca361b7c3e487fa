// The intraday detail sheet as the pages that show one (charts and monitor
// pages) make it in the composed program.
#pragma once

#include <QtCore/QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "chart/chart_intraday.h"
#include "pages/intraday/intra_sheet_data.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "shell/ui/view/corvanti_view.h"

class CCorvantiView;
class CSymbolRecord;
class CIntraSheet;

// A hidden sheet beside `owner`, every page made, that hides while another
// view is active, prints through the program's printer question and asks
// `ops` of its owner.
CIntraSheet* MakeIntraSheet(CCorvantiView& owner, std::unique_ptr<IIntraSheetOwner> ops);
// A sheet page's size filter as the intraday side reads it.
CChartVolumeFilter VolumeFilterOf(const CTradeFilter& filter);

// The owner's operations on what loads its day (the chart's intraday side,
// the monitor page's detail), while the owner view lives: reloading, and
// filtering the transaction or the distribution page.
template <class Loader>
class CIntraSheetLoaderOwner : public CNullIntraSheetOwner {
 public:
  CIntraSheetLoaderOwner(CCorvantiView& view, Loader& loader) : m_view(&view), m_loader(&loader) {}
  void ReloadData(const CTimeKey& end) override {
    if (m_view) m_loader->ReloadData(end);
  }
  void SetTradeFilter(int page, const CTradeFilter& filter) override {
    if (!m_view) return;
    const CChartVolumeFilter f = VolumeFilterOf(filter);
    if (page == CChartIntraSheet::kTransactionPage)
      m_loader->SetTradeFilter(&f);
    else
      m_loader->SetTradeFilter2(&f);
  }

 private:
  QPointer<CCorvantiView> m_view;
  Loader* m_loader;
};
// The trading days and sessions of the markets' timetable.
void InstallTimetableHooks(CChartIntradayHooks& h);
// The complete record of a symbol as typed or padded; null when none.
const CSymbolRecord* FindCompleteSymbol(const CCorvantiView& view, const std::string& symbol);
// The sheet's symbol look-up, timetable, tick and per-tick history requests
// (the history under `historyTag`) and its queue fields (both tags
// `queueTag`) through the view's data client.
void InstallSheetRequests(CChartIntradayHooks& h, CCorvantiView* view, uint16_t historyTag, uint16_t queueTag);
