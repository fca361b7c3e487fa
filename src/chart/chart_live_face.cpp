// The chart view's face of its live side: the view answers what the side
// asks of it, and the view's live methods go to the side.
#include "chart/chart_live_face.h"
#include "chart/chart_live.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "shell/view/view_client.h"

namespace {

// Timer 856's delay once a live bar came.
constexpr int kIncrementalTimerMs = 2000;

}  // namespace

// Connects the chart view and its live part in both directions. Calls on the view's live methods
// go out through View().m_live, and what the live part asks for comes back through this adapter,
// which passes it to the view, its surface, its operations or its data client. MakeChartLive
// builds the live part from the view's fields and gives it the adapter. The forwarding methods at
// the end go straight through m_live, so the live part has to be in place before one of them is
// called.
class CChartLiveSide final : public IChartLiveView {
 public:
  explicit CChartLiveSide(CCorvantiViewChart& view) : m_view(view) {}

  bool HasSpreadFormula() const override { return m_view.HasSpreadFormula(); }
  bool IsCacheEnabled() const override { return m_view.IsCacheEnabled(); }
  // Does nothing while the view has no data client, so the live part need not know whether one is
  // attached.
  void Unsubscribe(const std::string& symbol, uint16_t fieldId, uint16_t tag1, uint16_t tag2) override {
    if (m_view.m_pDataClient) m_view.m_pDataClient->UnsubscribeItem(symbol, fieldId, tag1, tag2);
  }
  void ResetDisplay() override { m_view.Ops().ResetDisplay(); }
  // The result of GetCaption is dropped; the call itself is the refresh.
  void RefreshCaption() override { m_view.GetCaption(); }
  CTimeKey BarTime(int32_t position) const override { return m_view.GetBarTime(position); }
  void BuildRenkoPositions(int pane) override { m_view.BuildRenkoPositions(pane); }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  // The delay is chosen here: the live part only asks for a restart, and the surface gets 2000 ms
  // under the view's own timer id.
  void RestartIncrementalTimer() override {
    m_view.Surface().StartTimer(CCorvantiViewChart::kTimerIncremental, kIncrementalTimerMs);
  }
  void UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar) override {
    m_view.UpdateDataTableLastRow(n, bar, newBar);
  }
  void PaintLiveBar(int slot) override { m_view.Surface().PaintLiveBar(slot); }
  void RefreshCursor() override { m_view.Surface().RefreshCursor(); }

 private:
  // Held by reference, so the view has to outlive the adapter and the live part that owns it.
  CCorvantiViewChart& m_view;
};

// The values are matched to the members of CChartLiveChart by position, so their order here must
// follow the order of that struct. The series are passed as a whole, but only slot 0's symbol goes
// in. The adapter is handed over as a unique_ptr and belongs to the live part from then on.
std::unique_ptr<CChartLive> MakeChartLive(CCorvantiViewChart& view) {
  // The layout, input and loader parts are made before the live part.
  const CChartLiveChart chart{view.m_series,
                              view.m_symbols[0],
                              view.m_period,
                              view.m_sessions,
                              view.Settings().fullyBySession,
                              view.m_compareAlign,
                              view.Settings().itemCount,
                              view.m_language,
                              view.m_timeAxis,
                              view.m_positionMap,
                              view.m_lastVisible,
                              view.m_lastVisibleKey,
                              *view.m_layout,
                              *view.m_input,
                              view.m_loader->waitingFirstTrade,
                              view.m_bidText,
                              view.m_askText,
                              view.m_lastTransactionVolume};
  return std::make_unique<CChartLive>(chart, std::make_unique<CChartLiveSide>(view));
}

void CChartLiveFace::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                                  const std::string& value) {
  View().m_live->OnItemUpdate(tag1, tag2, symbol, fieldId, kind, value);
}

void CChartLiveFace::OnHistoryBars(uint16_t n, uint16_t tag2, const CPriceBar* bar, const CPriceBar* reference,
                                   const CChartChangeFlags* changes) {
  // The window repaints every field of the newest bar; the change flags
  // are not needed to choose what to draw.
  static_cast<void>(changes);
  View().m_live->OnHistoryBars(n, tag2, bar, reference);
}

void CChartLiveFace::OnCacheDone(uint16_t n, uint16_t tag2, const CPriceBar* bar) {
  View().m_live->OnCacheDone(n, tag2, bar);
}

void CChartLiveFace::AddBarToStudies(int n, const CPriceBar& bar, int32_t position) {
  View().m_live->AddBarToStudies(n, bar, position);
}

CChartLiveState& CChartLiveFace::Live() { return View().m_live->State(); }

const CChartLiveState& CChartLiveFace::Live() const { return View().m_live->State(); }

// The pointer is stored as it comes and nothing is owned, so the caller keeps the host alive for
// as long as it is set.
void CChartLiveFace::SetLiveHost(IChartLiveHost* host) { View().m_live->State().host = host; }

// Asks the live part's Host() and does not read the stored pointer, because the result is a
// reference and has to name a host in any case.
IChartLiveHost& CChartLiveFace::LiveHost() const { return View().m_live->Host(); }

bool CChartLiveFace::IsNewBarAlarmOn() const { return View().m_live->State().newBarAlarm != 0; }

// The state keeps the switch as a number: this writes 1 or 0, while IsNewBarAlarmOn reads any
// non-zero value as on.
void CChartLiveFace::SetNewBarAlarm(bool on) { View().m_live->State().newBarAlarm = on ? 1 : 0; }

void CChartLiveFace::SetSpreadFormula(CChartSpreadFormula* formula) { View().m_live->SetSpreadFormula(formula); }

bool CChartLiveFace::StartSpreadEvaluation() { return View().m_live->StartSpreadEvaluation(); }

bool CChartLiveFace::FinishSpreadEvaluation() { return View().m_live->FinishSpreadEvaluation(); }
