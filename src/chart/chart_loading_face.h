// The chart view's loading methods, forwarded to its loading part (chart_view_loader.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/core/timekey.h"

#include "chart/chart_face.h"

// Gives the chart view its loading interface while keeping the loader's definition out of this
// header. The methods hold no state of their own: they reach the view through the CChartFace base,
// and from there the loader or the view's period. Forward declarations are enough because these
// types appear only as pointers and references, so code that uses the loader returned by Loading()
// must include its header itself.
class CCorvantiViewChart;
class CChartViewLoader;
class CPriceSeries;
class CSymbolRecord;
class IChartLoadHost;

// The class passes itself to its base as the template argument. It adds no data members, so
// loading state belongs in the loader.
class CChartLoadingFace : public CChartFace<CChartLoadingFace> {
 public:
  bool IsSeriesStale(int n) const;
  void SetRequestBarCount(int count);
  void BuildPeriodBars(int n, int dropFirst);
  void BuildTickPeriodBars(int n);
  void BuildMinuteBars(int n);
  void DeriveIntervalValues(int n, int dropFirst);
  // Changes the key in place, so a caller that still needs the original moment must copy it first.
  void GetBarEndTime(CTimeKey& key) const;
  CChartViewLoader& Loading();
  const CChartViewLoader& Loading() const;
  void RequestSeriesData(int n);
  void RemoveQueuedSeries(int n);
  int FinishSeriesLoad(int n);
  const std::vector<uint16_t>& GetLoadQueue() const;
  void CalcRequestSize(int count, bool store);
  int GetBlockSize(int n) const;
  void OnItemRecord(uint16_t n, uint16_t tag2, CSymbolRecord* record);
  void OnHistoryData(uint16_t n, uint16_t tag2, CPriceSeries* reply);
  void OnCacheData(uint16_t n, uint16_t tag2, CPriceSeries* master);
  void OnOnline();
  void OnOffline();
  void OnServerTime();
  void OnAfterOnline();
  void RestartLoad();
  void AbandonLoad();
  void OnLoadTimeout();
  int RequestSeriesHistory(int n, CSymbolRecord* record);
  void HandleHistoryReply(int n, CPriceSeries* reply);
  void ProcessHistoryReply(int n, CPriceSeries* reply);
  void ContinueSeriesLoad(int n);
  void ShiftToMarketTime(int n, CTimeKey& key) const;
  void OnItemRecordCached(uint16_t n, uint16_t tag2, CSymbolRecord* record);
  void OnHistoryDataCached(uint16_t n, uint16_t tag2, CPriceSeries* reply);
  void ProcessCachedReply(int n, CPriceSeries* reply);
  void FinishCachedSeries(int n);
  void BuildAxisFromSeries(int n);
  bool LinkSymbol(int n, const std::string& symbol, bool quiet);
  bool IsCacheEnabled() const;
  void CloseLoading();
  const std::string& GetPendingSymbol() const;
  void SetLoadHost(IChartLoadHost* host);
  IChartLoadHost& LoadHost() const;
};
