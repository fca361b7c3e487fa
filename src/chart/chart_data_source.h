// What the chart view needs of the data side when series go or the view
// closes: cancelling its requests, stopping live bars and recorders, taking
// series out of the history manager. The base does nothing, so a view
// without a window (tests, printing) works alone; CChartClientDataSource
// does it through the page view's data client and the global managers.
#pragma once

#include <cstdint>
#include <string>

class CItemSampleArray;
class CPriceSeries;
class CViewDataClient;

class CChartDataSource {
 public:
  virtual ~CChartDataSource() = default;
  // Logged in to the quote network, with a data client id.
  virtual bool IsLoggedIn() const { return false; }
  // Drops every history and cache request and waiter of the view's slot n;
  // how many.
  virtual int CancelSeriesRequests(int /*n*/) { return 0; }
  // Drops every request of the view in every manager, and its
  // subscriptions.
  virtual void CancelAllRequests() {}
  virtual void StopLiveBars(CPriceSeries* /*series*/, int /*n*/, const std::string& /*symbol*/) {}
  // The item recorder of slot n under tag2 (0 history, 1 transactions).
  virtual void StopItemRecorder(int /*n*/, int /*tag2*/, const std::string& /*symbol*/) {}
  // Takes a series the view registered out of the history manager.
  virtual void RemoveSeries(CPriceSeries* /*series*/) {}
  // Drops the view from the main frame's list of loading charts.
  virtual void CancelLoadingChart() {}
  // Whether the view's history goes through the history data cache.
  virtual bool IsCacheEnabled() const { return false; }
  // Recorded quote samples: whether recorders exist at all (logged in), and
  // the samples of the view's recorder of slot n under tag2, in arrival
  // order (null when it has none). They stay the recorder's and go with it
  // (StopItemRecorder).
  virtual bool HasItemRecorders() const { return false; }
  virtual const CItemSampleArray* FindRecordedSamples(int /*n*/, int /*tag2*/) { return nullptr; }
};

// The data source of a chart window: its data client and the managers of
// the current connection.
class CChartClientDataSource : public CChartDataSource {
 public:
  explicit CChartClientDataSource(CViewDataClient& client) : m_client(client) {}
  bool IsLoggedIn() const override;
  int CancelSeriesRequests(int n) override;
  void CancelAllRequests() override;
  void StopLiveBars(CPriceSeries* series, int n, const std::string& symbol) override;
  void StopItemRecorder(int n, int tag2, const std::string& symbol) override;
  void RemoveSeries(CPriceSeries* series) override;
  bool IsCacheEnabled() const override;
  bool HasItemRecorders() const override;
  const CItemSampleArray* FindRecordedSamples(int n, int tag2) override;

 private:
  CViewDataClient& m_client;
};
