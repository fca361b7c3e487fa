// The chart's panes: elements from kind codes, their studies and series,
// the scale side and margins, and removing an inner pane.
#include "chart/chart_panes.h"

#include <algorithm>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_host.h"
#include "chart/chart_signal.h"
#include "chart/chart_view_layout.h"

namespace {

// The study a study-kind pane stands for while the indicators that draw it
// are not installed: it holds the type, series and side, and draws nothing.
class CPaneKindStudy : public CChartStudy {
 public:
  // Base gets slot index 0 along with the series; the type is set here, narrowed to 16 bits.
  CPaneKindStudy(int type, CChart* chart, CPriceSeries* series) : CChartStudy(chart, series, 0) {
    m_type = static_cast<uint16_t>(type);
  }
};

}  // namespace

// ---- elements ----

int CChartPanes::CreatePaneChart(int pane, int16_t code) {
  // Replaces the pane's element with a new one built for the code. The pane's rectangle and
  // studies stay, and pane 0's signals move from the old element to the new one. The result is 0
  // on every path, so it tells the caller nothing.
  if (!IsChartPane(pane)) return 0;
  m_view->StopReceivingDisplay();
  // An empty code leaves the present element in place; removing it takes DeletePaneChart, as
  // RebuildPanes does.
  if (code == kPaneEmpty) return 0;
  CChartViewLayout& l = m_layout;
  const CChartRect rect = l.paneRects[pane];
  CChartSignalList signals;
  // The signals must be taken out before DeletePaneChart destroys the element that holds them.
  if (pane == 0 && l.paneCharts[0] && l.paneCharts[0]->GetSignalCount() > 0) l.paneCharts[0]->DetachSignals(signals);
  DeletePaneChart(pane);
  // Written after DeletePaneChart, which sets the kind to kPaneEmpty.
  l.paneKinds[pane] = code;

  CPriceSeries* series[kChartSeriesSlots] = {m_series[0].get(), m_series[1].get(), m_series[2].get()};
  std::unique_ptr<CChart> chart;
  if (code == kPaneVolumeInterval || code == kPaneTurnoverInterval) {
    // Stored as a study pane: the interval amounts are a study on it.
    l.paneKinds[pane] = kPanePlain;
    // The element is given the address of the pane's own list, and the interval study is pushed
    // into that same list below.
    chart = m_view->MakeElement(kPanePlain, series, &l.paneStudies[pane]);
    const int type = code == kPaneVolumeInterval ? kStudyTypeVolumeInterval : kStudyTypeTurnoverInterval;
    std::unique_ptr<CChartStudy> study;
    if (const IChartStudyMaker* maker = m_view->StudyMaker())
      study = maker->MakeStudy(type, 0, chart.get(), series[0], code == kPaneVolumeInterval && m_view->IsQuiet());
    // Used both when there is no maker and when the maker returns null, so the pane gets its study
    // either way.
    if (!study) study = std::make_unique<CPaneKindStudy>(type, chart.get(), series[0]);
    study->SetScaleSide(l.seriesScaleSides[0]);
    // Every call with an interval code appends a study. RebuildPanes adds no second one, because
    // the stored kind is kPanePlain and takes the other branch.
    l.paneStudies[pane].push_back(std::move(study));
  } else {
    if (code == kPanePointFigure || code == kPaneRenko) ResetVisibleLimit();
    chart = m_view->MakeElement(code, series, &l.paneStudies[pane]);
  }
  CChart* made = chart.get();
  if (chart) {
    chart->SetPaneIndex(pane);
    l.paneCharts[pane] = std::move(chart);
    l.paneRects[pane] = rect;
  }
  // Without an element to carry them the signals go.
  if (made && !signals.empty()) made->TakeSignals(signals);
  // The studies outlive the old element, so they are pointed at the new one, or at null when none
  // was made.
  AttachPaneStudies(pane, made);
  UpdateScaleSide(0, 0);
  return 0;
}

// Takes ownership of a ready element; null empties the pane. The kind is written only in the null
// case, so for a real element the caller sets it.
void CChartPanes::SetPaneChart(int pane, std::unique_ptr<CChart> chart) {
  if (!IsChartPane(pane)) return;
  CChartViewLayout& l = m_layout;
  CChartSignalList signals;
  if (pane == 0 && l.paneCharts[0] && l.paneCharts[0]->GetSignalCount() > 0) l.paneCharts[0]->DetachSignals(signals);
  // Must come before the assignment below, which destroys the old element.
  if (l.paneCharts[pane]) m_view->ForgetSelected(l.paneCharts[pane].get());
  l.paneCharts[pane] = std::move(chart);
  CChart* made = l.paneCharts[pane].get();
  if (made) {
    made->SetPaneIndex(pane);
    if (!signals.empty()) made->TakeSignals(signals);
  } else {
    l.paneKinds[pane] = kPaneEmpty;  // the signals go with their element
  }
  AttachPaneStudies(pane, made);
}

// Removes only the element and its kind; the pane's rectangle, ratio and studies stay for a later
// element.
void CChartPanes::DeletePaneChart(int pane) {
  if (!IsChartPane(pane) || !m_layout.paneCharts[pane]) return;
  m_view->ForgetSelected(m_layout.paneCharts[pane].get());
  m_layout.paneCharts[pane].reset();
  m_layout.paneKinds[pane] = kPaneEmpty;
}

void CChartPanes::DeleteAllPaneCharts() {
  for (int p = 0; p < kChartPanes; ++p) DeletePaneChart(p);
}

void CChartPanes::AttachPaneStudies(int pane, CChart* chart) {
  if (!IsChartPane(pane)) return;
  for (auto& study : m_layout.paneStudies[pane]) {
    if (!study) continue;
    study->SetChart(chart);
    // The series is looked up again by the study's slot index; an index out of range or an empty
    // slot gives null.
    study->SetSeries(Series(study->GetSeriesIndex()));
  }
}

void CChartPanes::FollowSeries(int n) {
  CPriceSeries* now = Series(n);
  for (int p = 0; p < kChartPanes; ++p) {
    if (CChart* chart = m_layout.paneCharts[p].get()) {
      chart->SetSeries(n, now);
      // Signals belong to series 0, so a change in another slot leaves them alone.
      if (n == 0) m_view->AttachSignals(*chart, now);
    }
    for (auto& study : m_layout.paneStudies[p])
      if (study && study->GetSeriesIndex() == n) study->SetSeries(now);
  }
}

void CChartPanes::RebuildPanes() {
  for (int p = 0; p < kChartPanes; ++p) {
    // A rebuilt 51 or 53 pane keeps the study it already has.
    const int16_t code = m_layout.paneKinds[p];
    if (code == kPaneEmpty) {
      DeletePaneChart(p);
      continue;
    }
    CreatePaneChart(p, code);
  }
  // Runs after the loop, when every pane has its new element and its studies are attached to it.
  if (!m_layout.studiesDeferred) m_view->RecalcAllStudies();
  if (m_layout.paneCharts[0] && m_layout.paneCharts[0]->GetSignalCount() > 0)
    m_layout.paneCharts[0]->RefreshSignals(0, nullptr, nullptr);
  m_view->RebuildPositionsAndFonts();
  m_view->Redraw(1);
}

// ---- kinds, scale sides and margins ----

void CChartPanes::ValidateChartKinds() {
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    int16_t& side = m_layout.seriesScaleSides[n];
    // Valid sides are 10 to 12. Anything else becomes 10 for slot 1 and 11 for the others, so a
    // stored 0 in slot 2 turns into 11.
    if (side < 10 || side > 12) side = n == 1 ? 10 : 11;
  }
  if (m_layout.paneKinds[0] < kPaneLine || m_layout.paneKinds[0] > kPaneHeikinAshi) m_layout.paneKinds[0] = kPaneCandle;
}

bool CChartPanes::HasBothScaleStudy(int pane) const {
  if (!IsChartPane(pane)) return false;
  for (const auto& study : m_layout.paneStudies[pane])
    if (study && study->GetScaleSide() == 12) return true;
  return false;
}

// Finds the one side that all counted series and studies share. The first one sets it and the
// first that differs makes the view 12 and ends the method: 11, 11, 10 gives 12. After such an
// early end the margin step at the bottom does not run.
void CChartPanes::UpdateScaleSide(int widen, int shrink) {
  CChartViewLayout& l = m_layout;
  int16_t side = 0;
  auto apply = [&side, &l](int16_t code) {
    if (side == 0) {
      side = code;
      return true;
    }
    if (code != side) {
      l.viewScaleSide = 12;
      return false;
    }
    return true;
  };
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    for (int p = 0; p < kChartPanes; ++p) {
      if (!PaneHasSeries(p, n)) continue;
      // A compare slot without a symbol shows nothing: its side does not count.
      if (side != 0 && l.seriesScaleSides[n] != side && !m_view->SlotHasSymbol(n)) continue;
      if (!apply(l.seriesScaleSides[n])) return;
    }
  }
  for (int p = 0; p < kChartPanes; ++p) {
    for (const auto& study : l.paneStudies[p]) {
      if (!study) continue;
      if (study->GetType() == kStudyTypeIchimoku) {
        // The cloud is drawn that many bars ahead of the newest bar.
        const int32_t lead = study->GetPeriod(4);
        // With a margin of 5 and a lead of 26 the margin becomes 31; the next call finds 31 >= 26
        // and adds nothing.
        if (l.maxRightMargin < lead) SetRightMargin(l.maxRightMargin + lead);
        // Keeps the step at the end from taking back the room the cloud needs.
        widen = 0;
      }
      if (!apply(study->GetScaleSide())) return;
    }
  }
  // The margin gives up the shrink amount but ends no lower than 5: 31 less 26 is 5, and 20 less
  // 26 is also 5.
  if (widen) SetRightMargin(std::max(l.maxRightMargin - shrink, 5));
  l.viewScaleSide = side;
}

int32_t CChartPanes::SetRightMargin(int32_t n) {
  n = std::clamp<int32_t>(n, 0, kChartAllBars);
  // A current margin that stood at its maximum moves with it; a smaller one stays unless the new
  // maximum is lower. With 10 of 10, setting 20 gives 20; with 4 of 10 it stays 4, and setting 3
  // cuts it to 3.
  const bool follow = m_layout.rightMargin == m_layout.maxRightMargin;
  m_layout.maxRightMargin = n;
  if (follow) m_layout.rightMargin = n;
  m_layout.rightMargin = std::min(m_layout.rightMargin, m_layout.maxRightMargin);
  return m_layout.maxRightMargin;
}

void CChartPanes::ResetVisibleLimit() {
  m_layout.barsOnScreen = kChartAllBars;
  m_layout.rightMargin = m_layout.maxRightMargin;
}

bool CChartPanes::PaneHasSeries(int pane, int n) const {
  if (!IsChartPane(pane)) return false;
  const std::vector<int>& list = m_layout.paneSeries[pane];
  return std::find(list.begin(), list.end(), n) != list.end();
}

// ---- removing panes ----

void CChartPanes::CollapsePane(int n) {
  if (!IsChartPane(n)) return;
  CChartViewLayout& l = m_layout;
  const int32_t h = l.paneRects[static_cast<size_t>(n)].Height();
  const float area = static_cast<float>(std::max(1, l.chartArea.Height()));
  // With heights 300, 100 and 100, collapsing pane 2 makes pane 0 400 high and moves pane 1 down
  // by 100 at its old height. The ratios become 0.8 and 0.2 of a 500 high area.
  for (int i = 0; i < n; ++i) {
    CChartRect& r = l.paneRects[static_cast<size_t>(i)];
    if (r.IsEmpty()) continue;
    // Pane 0 grows; the panes between shift down.
    r.bottom += h;
    if (i > 0) r.top += h;
    l.paneRatios[static_cast<size_t>(i)] = static_cast<float>(r.Height()) / area;
  }
  l.paneRects[static_cast<size_t>(n)] = {};
  l.paneRatios[static_cast<size_t>(n)] = 0.0F;
  if (l.GetPaneCount() <= 1) m_view->ForgetBorderDrag();
}

// Pane 0 cannot be removed. Each slot from n on takes over the contents of the slot after it.
void CChartPanes::RemovePane(int n) {
  if (n <= 0 || n >= kChartPanes) return;
  CChartViewLayout& l = m_layout;
  const float area = static_cast<float>(std::max(1, l.chartArea.Height()));
  // Must be empty before the loop, which appends the next pane's studies to this list.
  l.paneStudies[static_cast<size_t>(n)].clear();
  m_view->RemovePaneTools(n);
  for (int i = n; i < kChartPanes - 1; ++i) {
    const size_t to = static_cast<size_t>(i);
    const size_t from = to + 1;
    l.paneRects[to] = l.paneRects[from];
    l.paneRatios[to] = l.paneRects[to].IsEmpty() ? 0.0F : static_cast<float>(l.paneRects[to].Height()) / area;
    // On the first pass this destroys the removed pane's element; the source slot is left null.
    l.paneCharts[to] = std::move(l.paneCharts[from]);
    l.paneKinds[to] = l.paneKinds[from];
    l.paneBorders[to] = l.paneBorders[from];
    for (std::unique_ptr<CChartStudy>& study : l.paneStudies[from]) l.paneStudies[to].push_back(std::move(study));
    l.paneStudies[from].clear();
    if (CChart* chart = l.paneCharts[to].get()) {
      chart->SetPaneIndex(i);
      // The studies now sit in another slot's list, so the element needs that list's address.
      chart->SetStudies(&l.paneStudies[to]);
    }
    // The next pass fills this slot again; after the last pass the final slot stays empty.
    l.paneRects[from] = {};
    l.paneRatios[from] = 0.0F;
    l.paneKinds[from] = kPaneEmpty;
    l.paneBorders[from] = {0, 0};
  }
  l.relayout = 1;
}
