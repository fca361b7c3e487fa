// The pane side of the chart view: the chart names, the panes' rectangles
// and study lists, the series' visible bars, the waiting texts and the
// colours the pane elements draw with.
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"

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

void CCorvantiViewChart::SetPaneRect(int pane, const CChartRect& rect) {
  if (IsChartPane(pane)) m_layout->paneRects[pane] = rect;
}

CChartStudyList& CChartInterfacesFace::GetPaneStudies(int pane) {
  return View().m_layout->paneStudies[IsChartPane(pane) ? pane : 0];
}

int32_t CChartInterfacesFace::GetSeriesFirstVisibleBar(int n) const {
  if (!GetSeries(n)) return -1;
  return std::max<int32_t>(0, View().m_firstVisible);
}

int32_t CChartInterfacesFace::GetSeriesLastVisibleBar(int n) const {
  if (!GetSeries(n) || View().m_positionMap.empty()) return -1;
  return std::min<int32_t>(View().m_lastVisible, static_cast<int32_t>(View().m_positionMap.size()) - 1);
}

int32_t CChartInterfacesFace::GetLastMappedBar() const {
  return View().m_positionMap.empty() ? 0 : View().m_positionMap.back();
}

// 1 recomputes the axis entries and the value scales, 0 only repaints;
// the window does the painting.
void CChartInterfacesFace::Redraw(int rescale) { View().Surface().Redraw(rescale); }

ChartColor CChartInterfacesFace::GetBackColor() const {
  return View().m_backgroundMode ? ChartRgb(255, 255, 255) : ChartRgb(0, 0, 0);
}

ChartColor CChartInterfacesFace::GetTextColor() const {
  return View().m_backgroundMode ? ChartRgb(0, 0, 0) : ChartRgb(255, 255, 255);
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

// "Waiting for Data..." while the first load runs, "No Data" in a
// full-page gadget; the no-intraday notice while logged in.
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
