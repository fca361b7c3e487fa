// The intraday detail sheet as the pages that show one (charts, monitor and
// full pages) make it in the composed program: shared by those pages'
// install steps, so none includes another's.
#pragma once

#include <QtCore/QPointer>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "chart/chart_intraday.h"
#include "chart/chart_intraday_host.h"
#include "history/core/timekey.h"
#include "pages/intraday/intra_sheet_data.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "shell/ui/view/corvanti_view.h"

class CSymbolRecord;
class CIntraSheet;
class CProgramFrameRef;

// What every sheet asks of the program: the active view of `frame`'s
// active child frame, and the printer question of the view the sheet stands
// beside. The composition owns the one host; `frame` outlives it.
std::unique_ptr<IIntraSheetHost> MakeProgramIntraSheetHost(const CProgramFrameRef& frame);
// A hidden sheet beside `owner`, every page made, that hides while another
// view is active, asks `host` (which outlives it) of the program and `ops`
// of its owner.
CIntraSheet* MakeIntraSheet(CCorvantiView& owner, IIntraSheetHost& host, std::unique_ptr<IIntraSheetOwner> ops);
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
// The complete record of a symbol as typed or padded; null when none.
const CSymbolRecord* FindCompleteSymbol(const CCorvantiView& view, const std::string& symbol);

// What every intraday sheet's host answers alike in the program: the
// markets' timetable, the symbol look-up, tick and per-tick history requests
// (the history under `historyTag`) and its queue fields (both tags
// `queueTag`) through the view's data client, and the main frame's
// receiving display.
class CSheetRequests {
 public:
  // The receiving display is `frame`'s, which outlives the requests.
  CSheetRequests(CCorvantiView& view, uint16_t historyTag, uint16_t queueTag, const CProgramFrameRef& frame);
  bool FindSymbol(const std::string& symbol, int& market, std::string& code) const;
  static bool IsTradingWeekday(int market, const CTimeKey& day);
  static bool SessionBounds(int market, const CTimeKey& day, CTimeKey& start, CTimeKey& end);
  static bool IsClosedDay(int market, const CTimeKey& day);
  static bool IsSameSession(int market, std::time_t a, std::time_t b);
  void RequestTicks(const std::string& code, const CTimeKey& day);
  void RequestTickHistory(const std::string& code, const CTimeKey& start, const CTimeKey& end, int count, bool record);
  void SubscribeSheetFields(const std::string& code, bool on);
  void BeginReceiving();
  void EndReceiving();
  void StepProgress();
  // The view the requests go through; null once it went.
  CCorvantiView* View() const { return m_view; }

 private:
  QPointer<CCorvantiView> m_view;
  uint16_t m_historyTag;
  uint16_t m_queueTag;
  const CProgramFrameRef& m_frame;
};

// Those answers as a host of the sheet's side (IChartIntradayHost or an
// interface that extends it); the rest is the page's.
template <class Host>
class CProgramSheetHost : public Host {
 public:
  CProgramSheetHost(CCorvantiView& view, uint16_t historyTag, uint16_t queueTag, const CProgramFrameRef& frame)
      : m_requests(view, historyTag, queueTag, frame) {}
  bool FindSymbol(const std::string& symbol, int& market, std::string& code) const override {
    return m_requests.FindSymbol(symbol, market, code);
  }
  bool IsTradingWeekday(int market, const CTimeKey& day) const override {
    return CSheetRequests::IsTradingWeekday(market, day);
  }
  bool SessionBounds(int market, const CTimeKey& day, CTimeKey& start, CTimeKey& end) const override {
    return CSheetRequests::SessionBounds(market, day, start, end);
  }
  bool IsClosedDay(int market, const CTimeKey& day) const override { return CSheetRequests::IsClosedDay(market, day); }
  bool IsSameSession(int market, std::time_t a, std::time_t b) const override {
    return CSheetRequests::IsSameSession(market, a, b);
  }
  void RequestTicks(const std::string& code, const CTimeKey& day) override { m_requests.RequestTicks(code, day); }
  void RequestTickHistory(const std::string& code, const CTimeKey& start, const CTimeKey& end, int count,
                          bool record) override {
    m_requests.RequestTickHistory(code, start, end, count, record);
  }
  void SubscribeSheetFields(const std::string& code, bool on) override { m_requests.SubscribeSheetFields(code, on); }
  void BeginReceiving() override { m_requests.BeginReceiving(); }
  void EndReceiving() override { m_requests.EndReceiving(); }
  void StepProgress() override { m_requests.StepProgress(); }

 protected:
  CSheetRequests m_requests;
};
