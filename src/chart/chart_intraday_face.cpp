// The chart view's face of its intraday side: the view answers what the
// side asks of it, and the view's specified methods go to the side.
#include "chart/chart_intraday_face.h"
#include "chart/chart_intraday.h"
#include "chart/chart_view.h"

namespace {

class CViewIntradaySide final : public IChartIntradayView {
 public:
  explicit CViewIntradaySide(CCorvantiViewChart& view) : m_view(view) {}
  std::string MainSymbol() const override { return m_view.GetSeriesSymbol(0); }
  CTimeKey ServerTime() const override { return m_view.ServerTime(); }
  CChartDataSource& DataSource() const override { return m_view.DataSource(); }
  void SetStatusText(int id, const std::string& text) override { m_view.Host().SetStatusText(id, text); }
  CTimeKey RangeStart() const override { return m_view.GetStartTime(); }
  void SetRangeStart(const CTimeKey& start) override { m_view.Settings().rangeStart = start; }

 private:
  CCorvantiViewChart& m_view;
};

}  // namespace

CChartIntraday& CChartIntradayFace::Intraday() {
  if (!View().m_intra) View().m_intra = std::make_unique<CChartIntraday>(std::make_unique<CViewIntradaySide>(View()));
  return *View().m_intra;
}

void CChartIntradayFace::OnIntradayData() { Intraday().OnIntradayData(); }
void CChartIntradayFace::LoadTickSeries(CPriceSeries* reply) { Intraday().LoadTickSeries(reply); }
int CChartIntradayFace::AppendRecordedTicks() { return Intraday().AppendRecordedTicks(); }
int32_t* CChartIntradayFace::GetIntradayWindowFlag() { return Intraday().GetWindowFlag(); }
