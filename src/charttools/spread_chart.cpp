#include "charttools/spread_chart.h"

#include "chart/chart_draw_host.h"
#include "chart/chart_host.h"
#include "chart/chart_live.h"
#include "chart/chart_spread_side.h"
#include "charttools/spread_formula.h"
#include "history/series/price_series.h"
#include "platform/strings.h"

#include <memory>

namespace {

constexpr int kLegs = 3;
constexpr int kSpreadStartMs = 500;

void StartViewTimer(CCorvantiViewChart& view, int id, int ms) { CChartSpreadSide(view).Surface().StartTimer(id, ms); }
void StopViewTimer(CCorvantiViewChart& view, int id) { CChartSpreadSide(view).Surface().StopTimer(id); }

// The spread formula as its view asks for it, and as its picture shows it.
class CSpreadChartSource final : public IChartSpreadSource, public IChartSpreadView {
 public:
  CSpreadChartSource(CCorvantiViewChart& view, CSpreadFormula& formula,
                     std::function<void(const std::string& text)> showError)
      : m_view(view), m_formula(formula), m_showError(std::move(showError)) {}
  bool HasSpreadFormula() const override { return m_formula.HasFormula(); }
  std::optional<bool> StartSpreadBuild() override { return ::StartSpreadBuild(m_view, m_formula, m_showError); }
  std::optional<bool> TakeSpreadBuild() override { return ::TakeSpreadBuild(m_view, m_formula); }

  // Built on the worker is not shown yet: series 0 takes the spread when
  // timer 963 collects the worker's result.
  bool SpreadResultReady() const override {
    return m_formula.IsBuilt() && !CChartSpreadSide(m_view).Live().spreadWorker.IsRunning();
  }
  std::string SpreadName() const override { return m_formula.GetName(); }
  std::string SpreadText() const override { return m_formula.GetFormula(); }
  std::optional<int> SpreadDecimals() const override { return m_formula.GetDecimals(); }
  void ResetSpreadResult() override { m_formula.ResetResult(); }
  std::string SpreadLegSymbol(int leg) const override { return m_formula.GetSymbol(leg); }
  void StartSpreadTimer(int id, int ms) override { StartViewTimer(m_view, id, ms); }

 private:
  CCorvantiViewChart& m_view;
  CSpreadFormula& m_formula;
  std::function<void(const std::string& text)> m_showError;
};

}  // namespace

std::unique_ptr<IChartSpreadSource> AttachSpreadFormula(CCorvantiViewChart& view, CSpreadFormula& formula,
                                                        std::function<void(const std::string& text)> showError) {
  CChartSpreadSide side(view);
  side.SetSpreadFormula(&formula);
  auto source = std::make_unique<CSpreadChartSource>(view, formula, std::move(showError));
  side.SetSpreadSource(source.get());
  side.SetSpreadView(source.get());
  return source;
}

CSpreadFormula* GetSpreadFormula(CCorvantiViewChart& view) {
  return dynamic_cast<CSpreadFormula*>(CChartSpreadSide(view).Live().spread);
}

bool StartSpreadBuild(CCorvantiViewChart& view, CSpreadFormula& formula,
                      const std::function<void(const std::string& text)>& showError) {
  if (!formula.HasFormula() || formula.IsBuilt()) return false;
  // The parse is checked here, on the user-interface thread, so the worker
  // never reports to the user; a broken formula waits for a new text (a
  // new text reloads the chart and starts the timer again).
  const std::string verdict = formula.Check(formula.GetFormula());
  if (verdict != LoadResString(IDS_SPREAD_OK)) {
    StopViewTimer(view, CChartSpreadSide::kTimerSpreadStart);
    if (showError) showError(verdict);
    return false;
  }
  for (int leg = 0; leg < kLegs; ++leg) {
    if (formula.GetSymbol(leg).empty()) continue;
    const CPriceSeries* series = CChartSpreadSide(view).GetSeries(leg);
    const CPriceBar* newest = series ? series->PeekBar(series->GetBarCount() - 1) : nullptr;
    if (newest) formula.SetLegBar(leg, *newest);
  }
  return CChartSpreadSide(view).StartSpreadEvaluation();
}

bool TakeSpreadBuild(CCorvantiViewChart& view, CSpreadFormula& formula) {
  if (!formula.HasFormula()) return false;
  CChartSpreadSide side(view);
  bool done = false;
  std::unique_ptr<CPriceSeries> result = side.Live().spreadWorker.TakeResult(done);
  // While the worker runs its result is not in series 0 yet, even when the
  // formula already counts as built.
  if (!done) return !side.Live().spreadWorker.IsRunning() && formula.IsBuilt();
  if (!formula.IsBuilt()) {
    // Too few bars (or the text changed meanwhile): build again when more
    // history has come.
    StopViewTimer(view, CChartSpreadSide::kTimerSpreadDone);
    StartViewTimer(view, CChartSpreadSide::kTimerSpreadStart, kSpreadStartMs);
    return false;
  }
  CPriceSeries* s0 = side.GetSeries(0);
  if (s0 && result) TakeComputedBars(*s0, *result);
  return true;
}
