#include "chart/chart_view.h"
#include "chart/chart_bar_positions.h"
#include "chart/chart_comments.h"
#include "chart/chart_drawing.h"
#include "chart/chart_file.h"
#include "chart/chart_intraday.h"
#include "chart/chart_live.h"
#include "chart/chart_panes.h"
#include "chart/chart_template.h"
#include "chart/chart_template_commands.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "chart/chart_calendar.h"
#include "chart/chart_element.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "store/common/exchange_clock.h"

std::string TrimUpper(std::string_view text) {
  std::string out(Trim(text));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsUsableChartSymbol(std::string_view code) {
  if (code.empty() || code.size() > kChartSymbolWidth) return false;
  // Only visible ASCII: a blank or control byte would split or end the
  // request text, and codes are never double-byte.
  return std::all_of(code.begin(), code.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b > ' ' && b < 0x7F;
  });
}

namespace {

bool ValidSlot(int n) { return n >= 0 && n < kChartSeriesSlots; }
bool ValidPane(int pane) { return pane >= 0 && pane < kChartPanes; }

// The series colours on a black (mode 0) and on a white (mode 1) background.
constexpr std::array<std::array<ChartColor, kChartSeriesSlots>, 2> kSeriesColors{{
    {0x00ff00, 0xc800c8, 0x003ca0},
    {0xff0000, 0xc800c8, 0x003ca0},
}};

CChartDataSource& NullDataSource() {
  static CChartDataSource none;
  return none;
}

}  // namespace

CTimeKey CNullChartHost::ServerTime() const { return ExchangeNow(); }

namespace {

CNullChartHost& NullHost() {
  static CNullChartHost none;
  return none;
}

CNullChartSurface& NullSurface() {
  static CNullChartSurface none;
  return none;
}

CNullChartViewOps& NullViewOps() {
  static CNullChartViewOps none;
  return none;
}

}  // namespace

// The view's own operations answer what the loading, keys and settings
// sides ask of the commands, comments and marks.
class CChartViewOwnOps final : public CNullChartViewOps {
 public:
  explicit CChartViewOwnOps(CCorvantiViewChart& view) : m_view(view) {}
  void ResetDisplay() override { m_view.ResetDisplay(); }
  void AutoUpdateSwitch(bool on) override { m_view.ApplyAutoUpdate(on); }
  void DeleteAllObjects() override { m_view.DeleteAllObjects(); }
  // Point-and-figure and renko panes lay out their own positions.
  void RebuildPositions() override { m_view.BuildRenkoPositions(0); }
  void DeleteSelectedObject() override { m_view.DeleteSelectedObject(); }
  void DeleteSelectedComment() override { m_view.DeleteSelectedComment(); }
  void DeleteSelectedMark() override { m_view.DeleteSelectedMark(); }

 private:
  CCorvantiViewChart& m_view;
};

IChartHost& CChartInterfacesFace::Host() const { return View().m_host ? *View().m_host : NullHost(); }

IChartSurface& CCorvantiViewChart::Surface() const { return m_surface ? *m_surface : NullSurface(); }

// Starts as the view's own operations (OwnOps).
IChartViewOps& CCorvantiViewChart::Ops() const { return m_ops ? *m_ops : NullViewOps(); }

// Every drawing tool, comment and mark.
void CCorvantiViewChart::DeleteAllObjects() {
  if (!m_tools->comments.empty()) DeleteAllComments();
  if (!m_tools->marks.empty()) DeleteAllMarks();
  DeleteAllTools();
}

CCorvantiViewChart::CCorvantiViewChart()
    : m_loader(MakeChartViewLoader(*this)),
      m_layout(MakeChartViewLayout(*this)),
      m_panes(MakeChartPanes(*this)),
      m_positions(std::make_unique<CChartBarPositions>(CChartBarPositions::Handles{
          m_timeAxis, m_positionMap, m_firstVisible, m_lastVisible, m_period, m_calendar, m_series, *m_layout})),
      m_scroller(NewScroller(*this, *m_layout)),
      m_input(NewInput(*this, *m_layout, *m_scroller)),
      m_live(MakeChartLive(*this)),
      m_sites(NewPartSites(*this)),
      m_printer(std::make_unique<CChartPrinter>(*m_sites.printing)),
      m_exporter(std::make_unique<CChartExporter>(*m_sites.exporting)),
      m_tools(std::make_unique<CChartViewTools>(*this, *m_sites.tools, *m_input)),
      m_templates(MakeChartTemplateCommands(*this)),
      m_comments(NewComments(*this)),
      m_commands(NewCommands(*this)),
      m_dataTables(MakeChartDataTables(*this)),
      m_file(NewFile(*this)),
      m_drawing(NewDrawing(*this)) {
  const CAppSettings& settings = AppSettings();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const int32_t side = settings.m_chartSymbols[static_cast<size_t>(n)].nYScaleStyle;
    // Out-of-range values are put right by ValidateChartKinds below.
    m_layout->seriesScaleSides[n] = static_cast<int16_t>(std::clamp<int32_t>(side, -1, 100));
  }
  m_seriesColors = kSeriesColors;
  m_layout->gridColor = {ChartRgb(96, 96, 96), ChartRgb(192, 192, 192)};
  m_layout->paneKinds.fill(kPaneEmpty);
  m_layout->boxSizes.fill(1.0);
  m_layout->reversals.fill(3);
  m_layout->paneKinds[0] = kPaneCandle;
  m_layout->maxRightMargin = m_layout->rightMargin = std::clamp<int32_t>(settings.m_nXMargin, 0, 200);
  m_layout->font.height = m_layout->logFont.height;
  m_layout->font.weight = m_layout->logFont.weight;
  m_layout->font.italic = m_layout->logFont.italic != 0;
  m_layout->font.face = m_layout->logFont.face.c_str();
  ValidateChartKinds();
  m_ownOps = std::make_unique<CChartViewOwnOps>(*this);
  m_ops = m_ownOps.get();
  m_layout->brickSize = -1.0;
  m_settings.rangeEnd = m_settings.enteredEnd = ServerTime();
  ResetRange();
  const CTimeKey& t = m_settings.rangeEnd;
  m_instanceName = "CCorvantiViewChart" + std::to_string(t.year) + std::to_string(t.month) + std::to_string(t.day) +
                   std::to_string(t.hour) + std::to_string(t.minute) + std::to_string(t.second);
}

CCorvantiViewChart::~CCorvantiViewChart() {
  // The main frame's data windows outlive every view.
  ReleaseDataWindows();
  // The window that set the hosts is being taken down around the view.
  m_host = nullptr;
  m_surface = nullptr;
  m_studyMaker = nullptr;
  m_spreadSource = nullptr;
  m_ops = nullptr;
  SetLoadHost(nullptr);
  SetLiveHost(nullptr);
  SetTemplateHost(nullptr);
  m_input->selected = nullptr;
  CChartDataSource& source = DataSource();
  // A closed view must leave nothing behind that a late reply could reach.
  if (!m_symbols[0].empty()) {
    source.StopItemRecorder(0, 0, m_symbols[0]);
    source.StopItemRecorder(0, 1, m_symbols[0]);
  }
  CloseLoading();
  for (int n = 0; n < kChartSeriesSlots; ++n) ReleaseSeries(n);
  for (int p = 0; p < kChartPanes; ++p) {
    m_layout->paneCharts[p].reset();
    m_layout->paneStudies[p].clear();
  }
  source.CancelLoadingChart();
}

// The view's data side (the chart window, which is a page view): history,
// symbol and live-bar requests go through it, and its notifications come
// back to the loading side. Null (the default) makes no request. Also
// gives the view a data source over the client, unless one was set.
void CCorvantiViewChart::SetDataClient(CViewDataClient* client) {
  m_pDataClient = client;
  m_clientSource = client ? std::make_unique<CChartClientDataSource>(*client) : nullptr;
}

// What the view cancels, stops and releases through when series go or
// the view closes; the view does not own it. Null goes back to the one
// over the data client (or to one that does nothing).
CChartDataSource& CCorvantiViewChart::DataSource() const {
  if (m_pDataSource) return *m_pDataSource;
  if (m_clientSource) return *m_clientSource;
  return NullDataSource();
}

CTimeKey CCorvantiViewChart::ServerTime() const { return Host().ServerTime(); }

// The calendar the bar building asks (the application's timetable unless
// a test or caller sets another; the view does not own it).
void CCorvantiViewChart::SetCalendar(const CChartCalendar* calendar) { m_calendar = calendar; }

const CChartCalendar& CCorvantiViewChart::Calendar() const { return m_calendar ? *m_calendar : TimetableCalendar(); }

CPriceSeries* CChartInterfacesFace::GetSeries(int n) const { return ValidSlot(n) ? View().m_series[n].get() : nullptr; }

void CCorvantiViewChart::SetSeries(int n, std::unique_ptr<CPriceSeries> series) {
  if (!ValidSlot(n)) return;
  m_series[n] = std::move(series);
  m_panes->FollowSeries(n);
}

std::unique_ptr<CPriceSeries> CCorvantiViewChart::TakeSeries(int n) {
  if (!ValidSlot(n)) return nullptr;
  std::unique_ptr<CPriceSeries> taken = std::move(m_series[n]);
  m_panes->FollowSeries(n);
  return taken;
}

const std::string& CChartInterfacesFace::GetSeriesSymbol(int n) const {
  static const std::string none;
  return ValidSlot(n) ? View().m_symbols[n] : none;
}

// Trimmed and upper-cased. The chart's tools, comments and marks go and
// the user sizes are forgotten; studies on series n recompute. A blank
// symbol empties the slot; one that IsUsableChartSymbol refuses once
// trimmed changes nothing (false).
bool CCorvantiViewChart::SetSeriesSymbol(int n, const std::string& symbol, bool quiet) {
  if (!ValidSlot(n)) return false;
  const std::string code = TrimUpper(symbol);
  if (!code.empty() && !IsUsableChartSymbol(code)) return false;
  m_quiet = quiet ? 1 : 0;
  m_layout->userBoxSize = -1.0;
  m_layout->userBrickSize = -1.0;
  // The tools, comments and marks belong to the symbol they were drawn on:
  // setting the same symbol again (a spread's legs on every reload) keeps
  // them.
  if (code != m_symbols[n]) Ops().DeleteAllObjects();
  Redraw(1);
  m_symbols[n] = code;
  // Only a compare symbol makes a compare chart; a spread's legs do not.
  if (n == 1) m_settings.compare = m_symbols[1].empty() || HasSpreadFormula() ? 0 : 1;
  MarkSeriesStudies(n, true);
  Surface().RefillDataList();
  return true;
}

// Lets go of series n: stops its live bars and recorders, cancels what
// is still outstanding for it, takes it out of the history manager and
// deletes it, with the bars staged for it. The slot is empty afterwards.
void CCorvantiViewChart::ReleaseSeries(int n) {
  if (!ValidSlot(n)) return;
  CChartDataSource& source = DataSource();
  m_loader->staged[n].reset();
  m_loader->StopSlotLive(n);
  CPriceSeries* registered = m_loader->registered[n];
  m_loader->registered[n] = nullptr;
  if (registered && registered != m_series[n].get()) source.RemoveSeries(registered);
  if (!m_series[n]) return;
  std::unique_ptr<CPriceSeries> series = std::move(m_series[n]);
  m_panes->FollowSeries(n);
  Surface().CloseDataWindows();
  if (m_loader->stale[n]) {
    // A stale series was never handed to the live side again; a manager
    // that still lists it must not keep a pointer to it.
    m_loader->stale[n] = 0;
    source.RemoveSeries(series.get());
    return;
  }
  series->ReleasePendingRequest();
  if (source.IsLoggedIn()) {
    source.StopLiveBars(series.get(), n, m_symbols[n]);
    source.StopItemRecorder(n, 0, m_symbols[n]);
    source.StopItemRecorder(n, 1, m_symbols[n]);
  }
  // Requests still out for the slot would deliver into a series that is
  // gone: drop them, then take the series out of the manager's lists.
  if (series->HasPendingRequest()) source.CancelSeriesRequests(n);
  source.RemoveSeries(series.get());
}

// Names of the symbol: language 1 English, 2 Traditional, 3 Simplified.
const std::string& CCorvantiViewChart::GetSeriesName(int n, int language) const {
  static const std::string none;
  if (!ValidSlot(n) || language < 1 || language > 3) return none;
  return m_names[n][static_cast<size_t>(language - 1)];
}

void CCorvantiViewChart::SetSeriesName(int n, int language, const std::string& name) {
  if (ValidSlot(n) && language >= 1 && language <= 3) m_names[n][static_cast<size_t>(language - 1)] = name;
}

int16_t CChartInterfacesFace::GetSeriesLineWidth(int n) const {
  return ValidSlot(n) ? View().m_penWidths[n] : int16_t{1};
}

void CCorvantiViewChart::SetSeriesLineWidth(int n, int16_t width) {
  if (ValidSlot(n)) m_penWidths[n] = std::max<int16_t>(1, width);
}

// The colour of the current background mode.
ChartColor CChartInterfacesFace::GetSeriesColor(int n) const {
  return ValidSlot(n) ? View().m_seriesColors[View().m_backgroundMode ? 1 : 0][static_cast<size_t>(n)] : ChartColor{0};
}

void CCorvantiViewChart::SetSeriesColor(int n, ChartColor colour) {
  if (ValidSlot(n)) m_seriesColors[m_backgroundMode ? 1 : 0][static_cast<size_t>(n)] = colour;
}

void CCorvantiViewChart::AddPaneSeries(int pane, int n) {
  if (!ValidPane(pane) || !ValidSlot(n)) return;
  std::vector<int>& list = m_layout->paneSeries[pane];
  // Only line and relative panes draw several series.
  const bool many = m_layout->paneKinds[pane] == kPaneLine || m_layout->paneKinds[pane] == kPaneRelative;
  if (list.empty() || (many && std::find(list.begin(), list.end(), n) == list.end())) list.push_back(n);
}

void CCorvantiViewChart::ClearPaneSeries(int pane) {
  if (ValidPane(pane)) m_layout->paneSeries[pane].clear();
}

const std::vector<int>& CCorvantiViewChart::GetPaneSeries(int pane) const {
  static const std::vector<int> none;
  return ValidPane(pane) ? m_layout->paneSeries[pane] : none;
}

// A different period forgets the user sizes, turns bar-like panes into
// line panes for per change and per tick, resets the range and
// recomputes every study.
void CCorvantiViewChart::SetBarPeriod(const CBarPeriod& period) {
  if (m_period.IsEqual(period)) return;
  m_layout->userBoxSize = -1.0;
  m_layout->userBrickSize = -1.0;
  m_period = period;
  // Per change and per tick bars carry no range: bar-like panes draw lines.
  if (period.GetType() == kPeriodPerChange || period.GetType() == kPeriodPerTick) {
    bool told = false;
    for (int p = 0; p < kChartPanes; ++p) {
      const int16_t kind = m_layout->paneKinds[p];
      if (kind == kPaneLineBar || kind == kPaneCandle) {
        CreatePaneChart(p, kPaneLine);
      } else if (kind == kPanePointFigure || kind == kPaneRenko) {
        CreatePaneChart(p, kPaneLine);
        if (!told)
          Host().ShowMessage(kMsgPointFigurePeriod,
                             "The current historical interval is not supported by Point and Figure chart.");
        told = true;
      }
    }
  }
  ResetRange();
  RecalcAllStudies(true);
}

// The range back from the server time: 1 day in intraday mode, else 5600
// days for yearly to daily periods and 3000 for the finer ones.
void CCorvantiViewChart::ResetRange() {
  if (IsIntradayMode()) {
    SetRangeBack(1);
  } else {
    SetRangeBack(m_period.GetType() <= kPeriodDaily ? 5600 : 3000);
  }
}

// Range end = the server time; range start that much earlier, with its
// minute raised by 6 and its hour by 2 (each held at its top).
void CCorvantiViewChart::SetRangeBack(uint16_t days, uint16_t hours, uint16_t minutes) {
  const CTimeKey now = ServerTime();
  m_settings.rangeEnd = now;
  CTimeKey start = now;
  const int64_t back = ((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60;
  start.AddSeconds(-back);
  // The start goes out in the wire form, which adds these to the parts.
  if (start.minute >= 0) start.minute = std::min(start.minute + 6, 59);
  if (start.hour >= 0) start.hour = std::min(start.hour + 2, 23);
  m_settings.rangeStart = start;
}

// The last key of the time axis; false when the axis is empty.
bool CChartInterfacesFace::GetLastAxisTime(CTimeKey& key) const {
  if (View().m_timeAxis.empty()) return false;
  key = View().m_timeAxis.back();
  return true;
}

int CCorvantiViewChart::GetRequestBarCount() const { return m_loader->GetRequestBarCount(); }

void CCorvantiViewChart::ClearTimeAxis() {
  m_timeAxis.clear();
  m_positionMap.clear();
  m_layout->axisGroups.Invalidate();
}

void CCorvantiViewChart::ResetPositionMap(const std::vector<CTimeKey>& axis) {
  m_layout->axisGroups.Invalidate();
  m_positionMap.clear();
  m_positionMap.reserve(axis.size());
  for (size_t i = 0; i < axis.size(); ++i) m_positionMap.push_back(static_cast<int32_t>(i));
}

void CCorvantiViewChart::AddSeriesToTimeAxis(int n) {
  ClearTimeAxis();
  CPriceSeries* series = GetSeries(n);
  if (n == 0 && series) {
    // Walked newest first; a key newer than the one kept before it is out
    // of order and left out. Collected backwards, then turned round.
    std::vector<CTimeKey> reversed;
    reversed.reserve(static_cast<size_t>(series->GetBarCount()));
    for (int32_t i = series->GetBarCount() - 1; i >= 0; --i) {
      const CTimeKey& key = series->PeekBar(i)->GetTime();
      if (!reversed.empty() && key > reversed.back()) continue;
      reversed.push_back(key);
    }
    m_timeAxis.assign(reversed.rbegin(), reversed.rend());
  }
  ResetPositionMap(m_timeAxis);
}

void CChartInterfacesFace::SetVisibleRange(int32_t first, int32_t last) {
  View().m_firstVisible = first;
  View().m_lastVisible = last;
  auto keyOf = [this](int32_t pos, CTimeKey& key) {
    if (pos < 0 || pos >= static_cast<int32_t>(View().m_positionMap.size())) return;
    int32_t index = View().m_positionMap[static_cast<size_t>(pos)];
    if (index < 0 || index >= static_cast<int32_t>(View().m_timeAxis.size())) return;
    key = View().m_timeAxis[static_cast<size_t>(index)];
  };
  keyOf(first, View().m_firstVisibleKey);
  keyOf(last, View().m_lastVisibleKey);
}

void CCorvantiViewChart::ResetVisibleToEnd(bool firstToo) {
  int32_t last = static_cast<int32_t>(m_positionMap.size()) - 1;
  SetVisibleRange(firstToo ? 0 : m_firstVisible, last);
}

void CCorvantiViewChart::SetSessions(const std::vector<CChartSession>& sessions) {
  m_sessions.assign(sessions.begin(), sessions.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min<size_t>(sessions.size(), kChartMaxSessions)));
}

int16_t CChartInterfacesFace::GetPaneKind(int pane) const {
  return ValidPane(pane) ? View().m_layout->paneKinds[pane] : int16_t{kPaneEmpty};
}

// Stores the code. Pane 0 entering or leaving point and figure or renko
// lifts the visible limit; every study recomputes unless a pane other
// than 0 becomes a study pane.
void CCorvantiViewChart::SetPaneKind(int pane, int16_t kind) {
  if (!ValidPane(pane)) return;
  auto positional = [](int16_t k) { return k == kPanePointFigure || k == kPaneRenko; };
  if (pane == 0 && kind != m_layout->paneKinds[0] && (positional(kind) || positional(m_layout->paneKinds[0])))
    ResetVisibleLimit();
  m_layout->paneKinds[pane] = kind;
  if (!(kind == kPanePlain && pane != 0)) RecalcAllStudies(true);
}

// With moveEnd, while the end follows the server time, the range end
// becomes the server time with 59 seconds.
void CCorvantiViewChart::SetAutoUpdate(bool on, bool moveEnd) {
  m_settings.autoUpdate = on ? 1 : 0;
  if (moveEnd && m_settings.rangeEndIsCurrent) {
    m_settings.rangeEnd = ServerTime();
    m_settings.rangeEnd.second = 59;
  }
}

void CCorvantiViewChart::SetTabTitle(const std::string& title) {
  std::string text = title;
  for (int n = 0; text.empty() && n < kChartSeriesSlots; ++n) text = m_symbols[n];
  if (!text.empty()) Surface().SetTabTitle(text);
}

// Empties the axis and fills it from the first loaded series, then
// redraws.
void CCorvantiViewChart::RebuildTimeAxis() {
  ClearTimeAxis();
  // The first loaded series gives the axis.
  for (int n = 0; n < kChartSeriesSlots && m_timeAxis.empty(); ++n) {
    const CPriceSeries* series = m_series[n].get();
    if (!series) continue;
    m_timeAxis.reserve(static_cast<size_t>(series->GetBarCount()));
    for (int32_t i = 0; i < series->GetBarCount(); ++i) m_timeAxis.push_back(series->PeekBar(i)->GetTime());
  }
  ResetPositionMap(m_timeAxis);
  if (m_layout->paneKinds[0] == kPaneRenko) Ops().RebuildPositions();
  Redraw(1);
}

// "A, C: Daily Chart", or the spread formula's name and text; sets the
// document title when the view is active.
std::string CCorvantiViewChart::GetCaption() {
  const std::string period = PeriodChartName(m_period.GetType(), m_language);
  std::string caption;
  for (const std::string& symbol : m_symbols) {
    if (symbol.empty()) continue;
    if (!caption.empty()) caption += ", ";
    caption += symbol;
  }
  if (!caption.empty()) caption += ": " + period;
  if (!m_settings.spreadFormula.empty())
    caption = m_settings.spreadName + ": [" + m_settings.spreadFormula + "] : " + period;
  m_caption = caption;
  std::string workspace;
  if (Host().ActiveWorkspacePath(workspace)) {
    std::string shown;
    if (!m_titleText.empty()) {
      shown = m_titleText + "(" + caption + ")";
    } else {
      shown = caption.empty() ? std::string("Chart") : caption;
    }
    Host().SetDocumentTitle(workspace + "\\" + shown);
  }
  return caption;
}

void CCorvantiViewChart::ApplyPendingSettings() {
  CChartPendingSettings& staged = m_pending;
  bool kindChanged = false;
  bool autoChanged = false;
  if (staged.paneKind != m_layout->paneKinds[0]) {
    SetPaneKind(0, staged.paneKind);
    kindChanged = true;
  }
  for (int p = 0; p < kChartPanes; ++p) {
    ClearPaneSeries(p);
    for (int n = 0; n < std::min(staged.seriesCount, kChartSeriesSlots); ++n) AddPaneSeries(p, n);
  }
  if (kindChanged) {
    CreatePaneChart(0, staged.paneKind);
    if (staged.paneKind == kPaneRenko) Ops().RebuildPositions();
    Redraw(1);
  }
  if (staged.redraw) Redraw(1);
  if ((staged.autoUpdate != 0) != (m_settings.autoUpdate != 0)) {
    SetAutoUpdate(staged.autoUpdate != 0, true);
    autoChanged = true;
  }
  if (staged.deleteTools) {
    Ops().DeleteAllObjects();
    staged.changed = 1;
  }
  if (staged.barCount != m_settings.itemCount) {
    staged.changed = 1;
    m_settings.itemCount = staged.barCount;
    SetRequestBarCount(staged.barCount);
  }
  if (!staged.period.IsEqual(m_period)) {
    SetBarPeriod(staged.period);
    staged.changed = staged.reload = 1;
  }
  if (staged.symbol != m_symbols[0]) {
    // A symbol the request could not carry leaves the chart as it is.
    if (SetSeriesSymbol(0, staged.symbol, m_quiet != 0)) staged.changed = staged.reload = 1;
  }
  if (staged.intraday != m_settings.intraday || staged.enteredEnd != m_settings.enteredEnd) {
    m_settings.intraday = staged.intraday;
    m_settings.enteredEnd = staged.enteredEnd;
    ResetRange();
    m_settings.rangeEnd = m_settings.enteredEnd;
    staged.changed = staged.reload = 1;
  }
  // A load still running belongs to the settings being left.
  if (staged.changed || staged.reload) AbandonLoad();
  if (staged.reload) {
    for (int n = 0; n < kChartSeriesSlots; ++n) ReleaseSeries(n);
    ClearTimeAxis();
    // A spread loads the legs its formula names.
    m_drawing->ResetSpreadLegs();
  }
  const bool changed = staged.changed != 0;
  const bool reload = staged.reload != 0;
  // Applied once: the next sheet stages afresh.
  staged.changed = staged.reload = 0;
  if (staged.fullyBySession != m_settings.fullyBySession) {
    m_settings.fullyBySession = staged.fullyBySession;
    Ops().ResetDisplay();
    return;
  }
  if (changed || reload) {
    Host().AddLoadingChart();
  } else if (autoChanged) {
    Ops().AutoUpdateSwitch(m_settings.autoUpdate != 0);
  }
}

bool CCorvantiViewChart::IsSinglePane() const { return Surface().IsSinglePane(); }

// ---- shown inside a full page's view object ----

// Shown inside a full page's view object: daily bars in one price pane
// with volume; the block the object keeps is not read.
void CCorvantiViewChart::SetupAsGadget() {
  m_hostedInGadget = 1;
  // A page's chart follows the live trades: it has no menu to turn them on.
  SetAutoUpdate(true, false);
  if (GetBarPeriod().GetType() != kPeriodDaily) SetBarPeriod(CBarPeriod(kPeriodDaily));
  // One price pane with its volume below; no other panes.
  for (int pane = 0; pane < kChartPanes; ++pane) {
    const int16_t kind = pane == 0 ? int16_t{kPaneCandle} : pane == 1 ? int16_t{kPaneVolumeBars} : int16_t{kPaneEmpty};
    if (GetPaneKind(pane) != kind) SetPaneKind(pane, kind);
  }
  // Both panes show the main series (a chart made for a gadget has none
  // placed yet, and an empty pane list draws nothing).
  for (int pane : {0, 1})
    if (GetPaneSeries(pane).empty()) AddPaneSeries(pane, 0);
  RebuildPanes();
}

// The main symbol is shown (reloaded) when it differs from the one shown;
// a second symbol, when given, becomes the second series.
void CCorvantiViewChart::SetSymbols(const std::string& main, const std::string& second) {
  if (!main.empty() && main != GetSymbol()) LinkSymbol(0, main, true);
  if (!second.empty()) LinkSymbol(1, second, true);
}
