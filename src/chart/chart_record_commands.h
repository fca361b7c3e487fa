// The chart's record commands: change, remove or add the highlighted bar
// (locally and, when asked, in the server's history), clear the server's
// history cache of a symbol and hide or show flat bars.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_record.h"
#include "chart/chart_record_host.h"

class CCorvantiViewChart;
class CPriceSeries;

// The chart as its record commands see it: its series, and what follows a
// change of their bars (studies computed again, the time axis made again,
// the window redrawn).
class IChartRecordBars {
 public:
  virtual ~IChartRecordBars() = default;
  virtual CPriceSeries* GetSeries(int n) const = 0;
  virtual void RecalcStudies() = 0;
  virtual void RebuildTimeAxis() = 0;
  virtual void Redraw() = 0;
};

// A chart view's series and repaints (chart_record_face.cpp).
class CViewRecordBars final : public IChartRecordBars {
 public:
  explicit CViewRecordBars(CCorvantiViewChart& view) : m_view(view) {}
  CPriceSeries* GetSeries(int n) const override;
  void RecalcStudies() override;
  void RebuildTimeAxis() override;
  void Redraw() override;

 private:
  CCorvantiViewChart& m_view;
};

// The bar the user right-clicked last: a series slot and a bar position.
struct CChartBarHighlightRef {
  bool valid = false;
  int series = -1;
  int32_t bar = -1;
};

class CChartRecordCommands {
 public:
  // The Record menu.
  enum Command : int {
    kCmdChange = 10973,
    kCmdFilter = 10974,
    kCmdAdd = 10975,
    kCmdClearCache = 10976,
    kCmdRemove = 10977,
  };
  static bool IsRecordCommand(int id) { return id >= kCmdChange && id <= kCmdRemove; }

  // The bars, the session and the host are borrowed; a null session sends
  // nothing.
  CChartRecordCommands(IChartRecordBars& bars, CQuoteSession* session, IChartRecordHost& host)
      : m_bars(bars), m_requests(session), m_host(host) {}

  bool HasDataEditRight() const;
  bool IsLoggedIn() const { return m_host.IsLoggedIn(); }

  // Menu states: Change and Remove need a valid highlight; Filter, Add and
  // Clear Cache need series 0 (Add and Clear Cache also the right).
  static bool IsRecordCommandEnabled(const CChartBarHighlightRef& highlight) { return highlight.valid; }
  bool IsFilterEnabled() const;
  bool IsFilterChecked() const;
  bool IsServerCommandEnabled() const;

  void OnChangeRecord(const CChartBarHighlightRef& highlight);
  void OnRemoveRecord(const CChartBarHighlightRef& highlight);
  void OnAddRecord(const CChartBarHighlightRef& highlight);
  void OnClearServerCache(const CChartBarHighlightRef& highlight);
  void OnFilterRecords();
  // Runs a Record menu command; false for any other id.
  bool OnCommand(int id, const CChartBarHighlightRef& highlight);
  bool IsCommandEnabled(int id, const CChartBarHighlightRef& highlight) const;
  bool IsCommandChecked(int id) const { return id == kCmdFilter && IsFilterChecked(); }

  // The bar's time as the requests carry it (local calendar seconds, the
  // day raised to at least 1).
  static int64_t BarCalendarTime(const CPriceBar& bar);
  // The Yes/No text of a removal without the data-editing right.
  static std::string RemoveConfirmText(const CPriceBar& bar, const std::string& symbol);

 private:
  CPriceSeries* HighlightSeries(const CChartBarHighlightRef& highlight) const;
  CPriceBar* HighlightBar(const CChartBarHighlightRef& highlight) const;
  void Report(const CRecordSendResult& result);
  void ClearHighlight();

  IChartRecordBars& m_bars;
  CChartRecordRequests m_requests;
  IChartRecordHost& m_host;
};
