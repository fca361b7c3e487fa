// The pane side of the chart view: the pane elements and their studies,
// rectangles, series lists, scale sides, the visible limit, the waiting
// texts and the colours the pane elements draw with.
#include <cmath>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_signal.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"

namespace {

// The study a study-kind pane stands for while the indicators that draw it
// are not installed: it holds the type, series and side, and draws nothing.
class CPaneKindStudy : public CChartStudy {
 public:
  CPaneKindStudy(int type, CChart* chart, CPriceSeries* series) : CChartStudy(chart, series, 0) {
    m_type = static_cast<uint16_t>(type);
  }
};

}  // namespace

std::string PeriodChartName(int32_t periodType, int32_t /*language*/) {
  // The Chinese interfaces take the same order; until their string tables
  // exist they show these.
  static const char* const kNames[] = {
      "Yearly Chart",     "Quarterly Chart",       "Monthly Chart",           "Weekly Chart",
      "Daily Chart",      "8 Hours Chart",         "6 Hours Chart",           "4 Hours Chart",
      "3 Hours Chart",    "2 Hours Chart",         "Fully 120 Minutes Chart", "90 Minutes Chart",
      "Hourly Chart",     "Fully 60 Minute Chart", "Half Hourly Chart",       "Fully 30 Minutes Chart",
      "15 Minutes Chart", "5 Minutes Chart",       "X Minute Chart",          "1 Minute Chart",
      "Per Change Chart", "Per Tick Chart",        "Tick Period Chart"};
  constexpr int32_t kCount = static_cast<int32_t>(sizeof kNames / sizeof kNames[0]);
  return periodType >= 0 && periodType < kCount ? kNames[periodType] : std::string();
}

// ---- pane elements ----

int CCorvantiViewChart::CreatePaneChart(int pane, int16_t code) {
  if (!IsChartPane(pane)) return 0;
  m_loader->receivingDisplay = 0;
  if (code == kPaneEmpty) return 0;
  const CChartRect rect = m_layout->paneRects[pane];
  CChartSignalList signals;
  if (pane == 0 && m_layout->paneCharts[0] && m_layout->paneCharts[0]->GetSignalCount() > 0)
    m_layout->paneCharts[0]->DetachSignals(signals);
  DeletePaneChart(pane);
  m_layout->paneKinds[pane] = code;

  CPriceSeries* series[kChartSeriesSlots] = {m_series[0].get(), m_series[1].get(), m_series[2].get()};
  std::unique_ptr<CChart> chart;
  if (code == kPaneVolumeInterval || code == kPaneTurnoverInterval) {
    // Stored as a study pane: the interval amounts are a study on it.
    m_layout->paneKinds[pane] = kPanePlain;
    chart = MakePaneElement(this, kPanePlain, series, &m_layout->paneStudies[pane]);
    const int type = code == kPaneVolumeInterval ? kStudyTypeVolumeInterval : kStudyTypeTurnoverInterval;
    std::unique_ptr<CChartStudy> study;
    if (m_studyMaker)
      study = m_studyMaker->MakeStudy(type, 0, chart.get(), series[0], code == kPaneVolumeInterval && m_quiet);
    if (!study) study = std::make_unique<CPaneKindStudy>(type, chart.get(), series[0]);
    study->SetScaleSide(m_layout->seriesScaleSides[0]);
    m_layout->paneStudies[pane].push_back(std::move(study));
  } else {
    if (code == kPanePointFigure || code == kPaneRenko) ResetVisibleLimit();
    chart = MakePaneElement(this, code, series, &m_layout->paneStudies[pane]);
  }
  CChart* made = chart.get();
  if (chart) {
    chart->SetPaneIndex(pane);
    m_layout->paneCharts[pane] = std::move(chart);
    m_layout->paneRects[pane] = rect;
  }
  // Without an element to carry them the signals go.
  if (made && !signals.empty()) made->TakeSignals(signals);
  AttachPaneStudies(pane, made);
  UpdateScaleSide(0, 0);
  return 0;
}

void CCorvantiViewChart::SetPaneChart(int pane, std::unique_ptr<CChart> chart) {
  if (!IsChartPane(pane)) return;
  CChartSignalList signals;
  if (pane == 0 && m_layout->paneCharts[0] && m_layout->paneCharts[0]->GetSignalCount() > 0)
    m_layout->paneCharts[0]->DetachSignals(signals);
  if (m_layout->paneCharts[pane] && m_input->selected == m_layout->paneCharts[pane].get()) m_input->selected = nullptr;
  m_layout->paneCharts[pane] = std::move(chart);
  CChart* made = m_layout->paneCharts[pane].get();
  if (made) {
    made->SetPaneIndex(pane);
    if (!signals.empty()) made->TakeSignals(signals);
  } else {
    m_layout->paneKinds[pane] = kPaneEmpty;  // the signals go with their element
  }
  AttachPaneStudies(pane, made);
}

void CCorvantiViewChart::DeletePaneChart(int pane) {
  if (!IsChartPane(pane) || !m_layout->paneCharts[pane]) return;
  if (m_input->selected == m_layout->paneCharts[pane].get()) m_input->selected = nullptr;
  m_layout->paneCharts[pane].reset();
  m_layout->paneKinds[pane] = kPaneEmpty;
}

void CCorvantiViewChart::DeleteAllPaneCharts() {
  for (int p = 0; p < kChartPanes; ++p) DeletePaneChart(p);
}

void CCorvantiViewChart::AttachPaneStudies(int pane, CChart* chart) {
  if (!IsChartPane(pane)) return;
  for (auto& study : m_layout->paneStudies[pane]) {
    if (!study) continue;
    study->SetChart(chart);
    study->SetSeries(GetSeries(study->GetSeriesIndex()));
  }
}

void CCorvantiViewChart::FollowSeries(int n) {
  CPriceSeries* now = GetSeries(n);
  for (int p = 0; p < kChartPanes; ++p) {
    if (CChart* chart = m_layout->paneCharts[p].get()) {
      chart->SetSeries(n, now);
      if (n == 0)
        for (const auto& signal : chart->GetSignals())
          if (signal) signal->Attach(now, this);
    }
    for (auto& study : m_layout->paneStudies[p])
      if (study && study->GetSeriesIndex() == n) study->SetSeries(now);
  }
}

void CCorvantiViewChart::RebuildPanes() {
  for (int p = 0; p < kChartPanes; ++p) {
    // A rebuilt 51 or 53 pane keeps the study it already has.
    const int16_t code = m_layout->paneKinds[p];
    if (code == kPaneEmpty) {
      DeletePaneChart(p);
      continue;
    }
    CreatePaneChart(p, code);
  }
  if (!m_layout->studiesDeferred) RecalcAllStudies(true);
  if (m_layout->paneCharts[0] && m_layout->paneCharts[0]->GetSignalCount() > 0)
    m_layout->paneCharts[0]->RefreshSignals(0, nullptr, nullptr);
  Ops().RebuildPositions();
  Surface().RemakeFonts();
  Redraw(1);
}

void CCorvantiViewChart::ValidateChartKinds() {
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    int16_t& side = m_layout->seriesScaleSides[n];
    if (side < 10 || side > 12) side = n == 1 ? 10 : 11;
  }
  if (m_layout->paneKinds[0] < kPaneLine || m_layout->paneKinds[0] > kPaneHeikinAshi)
    m_layout->paneKinds[0] = kPaneCandle;
}

bool CCorvantiViewChart::HasBothScaleStudy(int pane) const {
  if (!IsChartPane(pane)) return false;
  for (const auto& study : m_layout->paneStudies[pane])
    if (study && study->GetScaleSide() == 12) return true;
  return false;
}

void CCorvantiViewChart::UpdateScaleSide(int widen, int shrink) {
  int16_t side = 0;
  auto apply = [&side, this](int16_t code) {
    if (side == 0) {
      side = code;
      return true;
    }
    if (code != side) {
      m_layout->viewScaleSide = 12;
      return false;
    }
    return true;
  };
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    for (int p = 0; p < kChartPanes; ++p) {
      if (!PaneHasSeries(p, n)) continue;
      // A compare slot without a symbol shows nothing: its side does not count.
      if (side != 0 && m_layout->seriesScaleSides[n] != side && m_symbols[n].empty()) continue;
      if (!apply(m_layout->seriesScaleSides[n])) return;
    }
  }
  for (int p = 0; p < kChartPanes; ++p) {
    for (const auto& study : m_layout->paneStudies[p]) {
      if (!study) continue;
      if (study->GetType() == kStudyTypeIchimoku) {
        // The cloud is drawn that many bars ahead of the newest bar.
        const int32_t lead = study->GetPeriod(4);
        if (m_layout->maxRightMargin < lead) SetRightMargin(m_layout->maxRightMargin + lead);
        widen = 0;
      }
      if (!apply(study->GetScaleSide())) return;
    }
  }
  if (widen) SetRightMargin(std::max(m_layout->maxRightMargin - shrink, 5));
  m_layout->viewScaleSide = side;
}

int32_t CCorvantiViewChart::SetRightMargin(int32_t n) {
  n = std::clamp<int32_t>(n, 0, kChartAllBars);
  const bool follow = m_layout->rightMargin == m_layout->maxRightMargin;
  m_layout->maxRightMargin = n;
  if (follow) m_layout->rightMargin = n;
  m_layout->rightMargin = std::min(m_layout->rightMargin, m_layout->maxRightMargin);
  return m_layout->maxRightMargin;
}

void CCorvantiViewChart::ResetVisibleLimit() {
  m_layout->barsOnScreen = kChartAllBars;
  m_layout->rightMargin = m_layout->maxRightMargin;
}

void CCorvantiViewChart::SetPaneRect(int pane, const CChartRect& rect) {
  if (IsChartPane(pane)) m_layout->paneRects[pane] = rect;
}

CChartStudyList& CCorvantiViewChart::GetPaneStudies(int pane) {
  return m_layout->paneStudies[IsChartPane(pane) ? pane : 0];
}

bool CCorvantiViewChart::PaneHasSeries(int pane, int n) const {
  if (!IsChartPane(pane)) return false;
  const std::vector<int>& list = m_layout->paneSeries[pane];
  return std::find(list.begin(), list.end(), n) != list.end();
}

int32_t CCorvantiViewChart::GetSeriesFirstVisibleBar(int n) const {
  if (!GetSeries(n)) return -1;
  return std::max<int32_t>(0, m_firstVisible);
}

int32_t CCorvantiViewChart::GetSeriesLastVisibleBar(int n) const {
  if (!GetSeries(n) || m_positionMap.empty()) return -1;
  return std::min<int32_t>(m_lastVisible, static_cast<int32_t>(m_positionMap.size()) - 1);
}

int32_t CCorvantiViewChart::GetLastMappedBar() const { return m_positionMap.empty() ? 0 : m_positionMap.back(); }

void CCorvantiViewChart::Redraw(int rescale) { Surface().Redraw(rescale); }

ChartColor CCorvantiViewChart::GetBackColor() const {
  return m_backgroundMode ? ChartRgb(255, 255, 255) : ChartRgb(0, 0, 0);
}

ChartColor CCorvantiViewChart::GetTextColor() const {
  return m_backgroundMode ? ChartRgb(0, 0, 0) : ChartRgb(255, 255, 255);
}

// ---- waiting texts ----

namespace {

void DrawCentredNotice(CChartDC& dc, const CChartLogFont& logFont, CChartPoint at, std::string_view text,
                       ChartColor colour, ChartColor back, bool withBack) {
  CChartFont font;
  font.height = 50;
  font.weight = logFont.weight;
  font.italic = logFont.italic != 0;
  font.face = logFont.face.c_str();
  dc.Save();
  dc.SetFont(font);
  dc.SetTextColor(colour);
  if (withBack) {
    dc.SetTextBackground(back);
  } else {
    dc.SetTransparentText();
  }
  dc.SetTextAlign(kTextCenter | kTextTop);
  dc.TextOut(at.x, at.y, text);
  dc.Restore();
}

}  // namespace

void CCorvantiViewChart::DrawWaitingText(CChartDC& dc, const CChartRect& client) {
  if (m_timeAxis.empty() && m_loader->receivingDisplay) {
    if (!DataSource().IsLoggedIn() || m_loader->stale[0]) return;
    static constexpr std::string_view kText = "Waiting for Data...";
    DrawCentredNotice(dc, m_layout->logFont, {client.left + client.Width() / 2, client.top + client.Height() / 3},
                      kText, GetTextColor(), GetBackColor(), true);
    Host().SetStatusText(kMsgWaitingForData, std::string(kText));
  } else if (m_hostedInGadget) {
    DrawCentredNotice(dc, m_layout->logFont, {client.left + client.Width() / 2, client.top + client.Height() / 2 - 10},
                      "No Data", ChartRgb(0xC0, 0xC0, 0xC0), GetBackColor(), false);
  }
}

void CCorvantiViewChart::DrawNoIntradayText(CChartDC& dc, const CChartRect& client) {
  if (!DataSource().IsLoggedIn()) return;
  static constexpr std::string_view kText = "No intraday data, wait for market opening.";
  DrawCentredNotice(dc, m_layout->logFont, {client.left + client.Width() / 2, client.top + client.Height() / 3}, kText,
                    GetTextColor(), GetBackColor(), true);
  Host().SetStatusText(kMsgNoIntradayData, std::string(kText));
}
