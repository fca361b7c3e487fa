// The chart view's side of the main frame's data windows: the data table of
// series 0 with its live newest row, and the data list's rows and values.
#include <algorithm>
#include <cmath>

#include "chart/chart_data_wnd.h"
#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "platform/format.h"
#include "platform/strings.h"
#include "shell/grid/grid_core.h"

namespace {

constexpr ChartColor kBlack = ChartRgb(0, 0, 0);

// Decides the layout of both windows: where this is true a bar has one price column or row,
// otherwise four.
bool IsTickKind(const CBarPeriod& period) { return period.GetKind() == 17 || period.GetKind() == 18; }

// "%+.6f" without trailing zeros (nor a point left bare).
std::string SignedChange(double change) {
  if (!std::isfinite(change)) return std::string();
  // The point stops the loop, so zeros before it survive: 1.5 goes from "+1.500000" to "+1.5", 100
  // from "+100.000000" over "+100." to "+100", and 0 ends as "+0".
  std::string text = FormatDouble("%+.6f", change);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Turns a bar into the texts and numbers of one table row. With snap the four prices are moved to
// the series' tick, provided the series has a tick size text; the record holds its own copies, so
// the bar keeps its values.
CChartDataRecord MakeRecord(const CCorvantiViewChart& view, const CPriceSeries& series, const CPriceBar& bar,
                            bool snap) {
  CChartDataRecord record;
  record.time = view.FormatTimeKey(bar.GetTime(), view.GetBarPeriod().GetType(), true);
  record.open = bar.GetOpen();
  record.close = bar.GetClose();
  record.high = bar.GetHigh();
  record.low = bar.GetLow();
  if (snap && !series.GetTickSizeText().empty()) {
    for (double* price : {&record.open, &record.close, &record.high, &record.low}) series.SnapToTick(*price);
  }
  record.volume = bar.GetVolume();
  record.turnover = bar.GetTurnover();
  record.interest = bar.GetCumInterest();
  return record;
}

}  // namespace

// ---- the data table ----

void CCorvantiViewChart::ShowDataTable() {
  CChartDataWnd* wnd = GetChartDataWnd();
  const CPriceSeries* series = GetSeries(0);
  // An empty series returns before Setup, so the window is left as it was. OnDataTableCommand
  // therefore clears it before calling here.
  if (!wnd || !series || series->GetBarCount() == 0) return;
  int decimals = series->GetDecimals();
  if (decimals > 3 && series->GetMarketId() == 3) decimals = 3;
  // The spread's own decimals replace the figure found so far, including the cap of 3 above. If
  // the spread has none to give, that figure stays.
  if (HasSpreadFormula())
    if (const std::optional<int> spread = SpreadView().SpreadDecimals()) decimals = *spread;
  // More decimals than a double holds only pad the text.
  wnd->SetPrecision(std::min(decimals, 17));
  CChartDataColumns columns;
  columns.closeOnly = IsTickKind(m_period);
  columns.volume = series->HasVolume() != 0;
  columns.turnover = series->HasTurnover() != 0;
  columns.interest = series->HasInterest() != 0 && m_period.GetType() <= kPeriodDaily;
  // One layout change for the whole table instead of one per cell.
  CGridUpdateLock lock(wnd->Grid());
  // Setup empties the grid and hides the window, so it has to come before the rows are inserted,
  // and the caller has to show the window afterwards.
  wnd->Setup(GetSeriesSymbol(0), columns);
  const int32_t count = series->GetBarCount();
  // Inserting puts the row cursor on the bottom row and each AddRow moves it one up. With three
  // bars, bar 0 lands in row 3 and bar 2, the newest, in row 1.
  wnd->InsertRows(count);
  for (int32_t i = 0; i < count; ++i) {
    if (const CPriceBar* bar = series->PeekBar(i)) wnd->AddRow(MakeRecord(*this, *series, *bar, true));
  }
}

void CCorvantiViewChart::HideDataTable(int unbind) {
  if (!m_settings.dataTableShown) return;
  // The switch is cleared before the window is looked at, so it goes off even when the window is
  // absent or bound to another chart. When the close box calls with unbind 0, the window has
  // already let the chart go and hides itself.
  m_settings.dataTableShown = 0;
  CChartDataWnd* wnd = GetChartDataWnd();
  // The window may show another view's table by now.
  if (!wnd || wnd->GetChart() != this) return;
  wnd->Show(false);
  if (unbind) wnd->ReleaseChart(this);
}

void CCorvantiViewChart::OnDataTableCommand() {
  CChartDataWnd* wnd = GetChartDataWnd();
  m_settings.dataTableShown = m_settings.dataTableShown ? 0 : 1;
  if (!wnd) return;
  if (!m_settings.dataTableShown) {
    // Only a window bound to this view is hidden; another view's table stays on screen, and
    // ReleaseChart ignores a chart that is not the bound one.
    if (wnd->GetChart() == this) wnd->Show(false);
    wnd->ReleaseChart(this);
    return;
  }
  // If the window reports no new binding, the rows it has are kept and it is only shown again.
  if (wnd->SetChart(this)) {
    wnd->Clear();
    ShowDataTable();
  }
  // Must follow ShowDataTable, whose Setup call hides the window.
  wnd->Show(true);
}

void CCorvantiViewChart::UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar) {
  if (n != 0 || !m_settings.dataTableShown) return;
  CChartDataWnd* wnd = GetChartDataWnd();
  const CPriceSeries* series = GetSeries(0);
  if (!wnd || wnd->GetChart() != this || !series) return;
  // Row 1 is the newest bar. The cursor has to be set for each update because AddRow moves it on;
  // in an empty table the call is refused and UpdateRow finds the place for a new bar itself.
  wnd->SetCurrentRow(1);
  // Live prices are written as they arrive, without the snapping that ShowDataTable asks for.
  CChartDataRecord record = MakeRecord(*this, *series, bar, false);
  record.newBar = newBar != 0;
  wnd->UpdateRow(record);
}

// ---- the data list ----

void CCorvantiViewChart::BuildDataList() {
  CChartDataListWnd* list = GetChartDataListWnd();
  if (!list) return;
  m_dataListShown = 1;
  // SetChart clears the list only for a chart it did not have yet. If it was already bound to this
  // view, its rows are still there and adding them again would double them.
  if (!list->SetChart(this)) {
    list->Show(true);
    return;
  }
  CGridUpdateLock lock(list->Grid());
  list->AddItem(LoadResString(kStringListTime), std::string(), kBlack, kDataListTimeKey);
  list->AddItem(LoadResString(kStringListTargetValue), std::string(), GetSeriesColor(0), kDataListTargetKey);
  const bool tick = IsTickKind(m_period);
  for (int s = 0; s < kChartSeriesSlots; ++s) {
    const CPriceSeries* series = GetSeries(s);
    if (!series) continue;
    const ChartColor colour = GetSeriesColor(s);
    auto add = [&](int id, int field) {
      list->AddItem(LoadResString(id), std::string(), colour, DataListSeriesKey(field, s));
    };
    if (tick) {
      // The one price row of tick bars uses the key of the close, so FillSeriesReadout can write
      // the close in the same way for both layouts.
      list->AddItem(GetLastTradeCaption(), std::string(), colour, DataListSeriesKey(kChartFieldClose, s));
    } else {
      add(kStringListOpen, kChartFieldOpen);
      add(kStringListHigh, kChartFieldHigh);
      add(kStringListLow, kChartFieldLow);
      add(kStringListClose, kChartFieldClose);
    }
    add(kStringListChange, kChartFieldChange);
    // Rows left out here need no matching test when values are written, since SetItemText ignores
    // a key that has no row.
    if (series->HasVolume()) add(kStringListVolume, kChartFieldVolume);
    if (series->HasTurnover()) add(kStringListTurnover, kChartFieldTurnover);
    if (series->HasInterest() && m_period.GetType() < kPeriod8Hours) add(kStringListInterest, kChartFieldInterest);
  }
  const IChartStudyReadout& readout = ChartStudyReadout();
  for (int pane = 0; pane < kChartPanes; ++pane) {
    for (auto& study : GetPaneStudies(pane)) {
      if (!study) continue;
      // Instance id and line number make up the key of a study row. FillStudyReadout builds the
      // same key to find the row again, so the two must stay alike.
      const uint16_t id = readout.InstanceId(*study);
      for (const IChartStudyReadout::Line& line : readout.Lines(*study))
        list->AddItem(line.label, std::string(), line.colour, DataListStudyKey(id, line.line));
    }
  }
  list->Show(true);
}

void CCorvantiViewChart::UpdateDataList() {
  CChartDataListWnd* list = GetChartDataListWnd();
  if (!m_dataListShown || !list || list->GetChart() != this) return;
  // SetChart refuses a chart it already has. Letting go first makes BuildDataList see a fresh
  // binding, which clears the list and fills it anew.
  list->ReleaseChart(this);
  BuildDataList();
}

// Serves both the close box and the command. From the close box the list is already detached, so
// just the switch changes here; from the command the list is still bound and has to be hidden and
// released.
void CCorvantiViewChart::OnDataListClosed() {
  m_dataListShown = 0;
  if (CChartDataListWnd* list = GetChartDataListWnd()) {
    if (list->GetChart() == this) list->Show(false);
    list->ReleaseChart(this);
  }
}

void CCorvantiViewChart::OnDataListCommand() {
  if (m_dataListShown) {
    OnDataListClosed();
  } else {
    BuildDataList();
  }
}

void CCorvantiViewChart::ReleaseDataWindows() {
  HideDataTable(1);
  // HideDataTable returns early when the table is switched off, yet the window could still be
  // bound to this view. Releasing it again makes sure that it keeps no pointer to a view that is
  // going.
  if (CChartDataWnd* wnd = GetChartDataWnd()) wnd->ReleaseChart(this);
  if (CChartDataListWnd* list = GetChartDataListWnd(); list && list->GetChart() == this) OnDataListClosed();
}

namespace {

// The bar of series `n` at a display position: point-and-figure columns and
// renko bricks are the position map's entries themselves; elsewhere the
// position's time is looked up in the series.
int32_t ReadoutBar(const CCorvantiViewChart& view, int n, int32_t position) {
  const CPriceSeries* series = view.GetSeries(n);
  if (!series || position < 0) return -1;
  const auto& map = view.GetPositionMap();
  const int16_t kind = view.GetPaneKind(0);
  if (kind == kPanePointFigure || kind == kPaneRenko) {
    // In these two pane kinds the map speaks for series 0 alone, so other series read as empty. An
    // entry beyond the series' present bar count is refused as well.
    if (n != 0 || static_cast<size_t>(position) >= map.size()) return -1;
    const int32_t bar = map[static_cast<size_t>(position)];
    return bar < series->GetBarCount() ? bar : -1;
  }
  if (static_cast<size_t>(position) >= map.size()) return -1;
  const CTimeKey time = view.GetBarTime(position);
  // Series 0 made the time axis: its bar is the map's entry unless bars out
  // of order were left off the axis. Tick bars share times, so the entry
  // is the only sure way to the bar under the cursor.
  const int32_t entry = map[static_cast<size_t>(position)];
  const CPriceBar* bar = n == 0 ? series->PeekBar(entry) : nullptr;
  if (bar && bar->GetTime() == time) return entry;
  // Series other than 0 always come this way, since the map's entries index the bars of series 0
  // and mean nothing in another series.
  return view.FindBar(n, time);
}

}  // namespace

namespace {

// Series s's cells of the list: its bar's fields, or empty cells without one.
void FillSeriesReadout(CChartDataListWnd& list, const CPriceSeries& series, int s, int32_t index, ChartColor colour,
                       bool tick) {
  const CPriceBar* bar = series.PeekBar(index);
  if (!bar) {
    for (int field : {kChartFieldOpen, kChartFieldHigh, kChartFieldLow, kChartFieldClose, kChartFieldChange,
                      kChartFieldVolume, kChartFieldTurnover, kChartFieldInterest})
      list.SetItemText(DataListSeriesKey(field, s), std::string(), colour);
    return;
  }
  // The value is passed by copy, so snapping changes what the list shows and not the bar.
  auto price = [&](int field, double value) {
    if (!series.GetTickSizeText().empty()) series.SnapToTick(value);
    list.SetItemValue(DataListSeriesKey(field, s), value, colour);
  };
  if (!tick) {
    price(kChartFieldOpen, bar->GetOpen());
    price(kChartFieldHigh, bar->GetHigh());
    price(kChartFieldLow, bar->GetLow());
  }
  price(kChartFieldClose, bar->GetClose());
  const CPriceBar* before = series.PeekBar(index - 1);
  // The difference is taken from the closes as stored, not from the snapped price shown above:
  // 10.5 after 10 reads "+0.5". With no earlier bar the change is 0 and reads "+0".
  list.SetItemText(DataListSeriesKey(kChartFieldChange, s),
                   SignedChange(before ? bar->GetClose() - before->GetClose() : 0.0), colour);
  list.SetItemValue(DataListSeriesKey(kChartFieldVolume, s), bar->GetVolume(), colour);
  list.SetItemValue(DataListSeriesKey(kChartFieldTurnover, s), bar->GetTurnover(), colour);
  list.SetItemValue(DataListSeriesKey(kChartFieldInterest, s), bar->GetCumInterest(), colour);
}

// A study's line cells at a bar of its series (-1: beyond the bars, emptied).
void FillStudyReadout(CChartDataListWnd& list, CChartStudy& study, int32_t bar) {
  const IChartStudyReadout& readout = ChartStudyReadout();
  const uint16_t id = readout.InstanceId(study);
  for (const IChartStudyReadout::Line& line : readout.Lines(study)) {
    const uint32_t key = DataListStudyKey(id, line.line);
    double value = 0;
    // The bar is tested first, so the readout is not asked for bar -1. A line without a value at
    // this bar is emptied too, so the value of the last position does not linger.
    if (bar >= 0 && readout.Value(study, line.line, bar, value)) {
      list.SetItemValue(key, value, line.colour);
    } else {
      list.SetItemText(key, std::string(), line.colour);
    }
  }
}

}  // namespace

void CCorvantiViewChart::UpdateDataListValues(int32_t position, const std::string& target) {
  CChartDataListWnd* list = GetChartDataListWnd();
  if (!list || list->GetChart() != this) return;
  CGridUpdateLock lock(list->Grid());
  const CPriceSeries* main = GetSeries(0);
  const CPriceBar* mainBar = main ? main->PeekBar(ReadoutBar(*this, 0, position)) : nullptr;
  // The time comes from the bar itself when series 0 has one, else from the position on the axis.
  const CTimeKey time = mainBar ? mainBar->GetTime() : GetBarTime(position);
  list->SetItemText(kDataListTimeKey, FormatTimeKey(time, m_period.GetType(), false), kBlack);
  list->SetItemText(kDataListTargetKey, target, GetSeriesColor(0));
  for (int s = 0; s < kChartSeriesSlots; ++s) {
    if (const CPriceSeries* series = GetSeries(s))
      FillSeriesReadout(*list, *series, s, ReadoutBar(*this, s, position), GetSeriesColor(s), IsTickKind(m_period));
  }
  for (int pane = 0; pane < kChartPanes; ++pane) {
    for (auto& study : GetPaneStudies(pane)) {
      // A study is read at the bar of its own series, which may have another index than that of
      // series 0. Where series 0 has no bar, all study cells are emptied.
      if (study) FillStudyReadout(*list, *study, mainBar ? ReadoutBar(*this, study->GetSeriesIndex(), position) : -1);
    }
  }
}

void CCorvantiViewChart::UpdateValueReadout(CChartPoint point) {
  CChartDataListWnd* list = GetChartDataListWnd();
  const CPriceSeries* main = GetSeries(0);
  // Moves are ignored while a display is being received, and unless the list is switched on and
  // bound to this view, as another chart may own it by now.
  if (!m_dataListShown || m_receivingDisplay || !list || list->GetChart() != this || !main || main->GetBarCount() == 0)
    return;
  int32_t position = 0;
  XToBar(point.x, position);
  std::string target;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    if (!GetPaneChart(pane) || !GetPaneRect(pane).Contains(point)) continue;
    double value = 0;
    if (YToValue(point.y, pane, value) && std::isfinite(value)) {
      const int16_t kind = GetPaneKind(pane);
      // Kinds from line to Heikin-Ashi snap the value under the cursor to the tick; others show
      // the plain height. The test relies on the order of the pane kind constants.
      if (kind >= kPaneLine && kind <= kPaneHeikinAshi && !main->GetTickSizeText().empty()) main->SnapToTick(value);
      target = FormatDouble("%.4f", value);
    }
    // The first pane containing the point decides, even if it yields no finite value; the target
    // cell is then emptied.
    break;
  }
  UpdateDataListValues(position, target);
}
