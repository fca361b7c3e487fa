// The view's side of importing a bar text file.
#include "chart/chart_import_target.h"
#include "chart/chart_view.h"
#include "history/series/price_series.h"

class CCorvantiViewChart::CImportTarget final : public IChartImportTarget {
 public:
  explicit CImportTarget(CCorvantiViewChart& view) : m_view(view) {}
  IChartHost& Host() override { return m_view.Host(); }
  CBarPeriod GetBarPeriod() const override { return m_view.m_period; }
  CTimeKey GetRangeStart() const override { return m_view.Settings().rangeStart; }
  CTimeKey GetRangeEnd() const override { return m_view.Settings().rangeEnd; }
  void ShowImportedSeries(const CBarPeriod& period, std::unique_ptr<CPriceSeries> series,
                          const std::string& symbol) override {
    CCorvantiViewChart& v = m_view;
    v.m_period = period;
    v.SetSeries(0, std::move(series));
    v.AddSeriesToTimeAxis(0);
    v.AddPaneSeries(0, 0);
    v.SetSeriesSymbol(0, symbol);
    v.SetPaneKind(0, kPaneCandle);
    v.SetAutoUpdate(false, false);
    v.SetRightMargin(5);
    v.RebuildPanes();
  }

 private:
  CCorvantiViewChart& m_view;
};

// Fills series 0 from a bar text file, with the symbol the user picks;
// false when nothing was imported (the reason was shown).
bool CCorvantiViewChart::ImportTextData(const std::string& path) {
  CImportTarget target(*this);
  return ImportBarTextFile(path, target);
}
