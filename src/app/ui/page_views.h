// The page views' operations on one another as the composed program has
// them: each reaches the page of its kind and leaves other views alone.
#pragma once

#include <memory>

#include "shell/ui/frame/frame_page_host.h"

class IChartSheetSpreadHost;
class CProgramFrameRef;
class ISearchPageHost;

class CProgramPageViews final : public IPageViewOps {
 public:
  // The new-chart sheet's spread mode asks `spread`, which outlives this.
  // The search sheets act on `frame`'s active child frame.
  CProgramPageViews(IChartSheetSpreadHost& spread, const CProgramFrameRef& frame);
  ~CProgramPageViews() override;

  bool OpenSearchSheet(CCorvantiFrame& frame) override;
  void CloseSearchSheet(CCorvantiFrame& frame) override;
  bool RunNewChartSheet(CCorvantiFrame& frame, CCorvantiView* chart) override;
  void SetTabCaption(CCorvantiView* view) override;
  std::string ChartSeriesSymbol(CCorvantiView* chart) override;
  void ChartApplySymbol(CCorvantiView* chart, const std::string& symbol, bool useTemplate) override;
  void ChartLinkSymbol(CCorvantiView* chart, const std::string& symbol) override;
  void LinkChartWithOwner(CCorvantiView* chart, CCorvantiView* owner) override;
  bool ImportChartData(CCorvantiView* chart, const std::string& path) override;
  bool CanLoadTextPage() override { return true; }
  bool LoadTextPage(CCorvantiView* fullPage, const std::string& bytes, const std::string& fileName) override;
  void RebuildPageCaption(CCorvantiView* fullPage) override;
  void FullPageEnterSymbol(CCorvantiView* fullPage, const std::string& symbol) override;
  void OptionSetUnderlying(CCorvantiView* option, const std::string& symbol) override;
  size_t MonitorLoadSymbols(CCorvantiView* monitor, const std::vector<std::string>& symbols, size_t first) override;
  void MonitorReferencePrice(CCorvantiView* monitor, const std::string& price) override;

 private:
  IChartSheetSpreadHost& m_spread;
  // The search sheets' host; the sheets go with their frames, before this.
  std::unique_ptr<ISearchPageHost> m_search;
};
