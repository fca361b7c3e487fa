/*
 * Derives seven horizontal levels from the high, low and close of the previous year, quarter,
 * month, week or day and draws them across the chart. SetStudyData takes those prices from the
 * chart's own series when both are daily. Otherwise it sends a history request, whose reply comes
 * back through the watcher to OnHistory, which stores the levels, rescales and redraws. Live steps
 * send a request that had to wait for the server time. Drawing records the left end of the lines,
 * and the hit test then relies on it. The helpers at the top handle scale ranges, pens and default
 * styles for level studies.
 */
#include "studies/indicators/study_pp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/managers/history_manager.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "studies/framework/param_pivot.h"
#include "studies/framework/study_types.h"

// ---- pieces shared by the level studies ----

namespace pivot_levels {

// Leaves about six significant digits by counting the digits before the point. 123.45 passes the
// loop three times and gets 3 decimals, 0.5 never enters it and gets 6, and from 100000 upwards
// there are none. Infinity and NaN return early, as an infinite value would otherwise just run to
// the cap.
int LegendDecimals(double value) {
  const double magnitude = std::fabs(value);
  if (!std::isfinite(magnitude)) return 0;
  int digits = 0;
  double scale = 1.0;
  while (magnitude / scale >= 1.0 && digits < 6) {
    scale *= 10.0;
    ++digits;
  }
  return std::max(0, 6 - digits);
}

// Succeeds only when the pane shows one scale side, code 10 for side 0 or 11 for side 1. On
// failure low and high are left untouched, so the caller must look at the result before using
// them.
bool SingleSideBounds(const CStudy& study, double& low, double& high) {
  const CChart* chart = study.GetChart();
  const IChartStudyView* view = study.GetView();
  if (!chart || !view) return false;
  const int16_t code = view->GetPaneSideCode(chart->GetPaneIndex());
  if (code != 10 && code != 11) return false;
  const int side = code == 11 ? 1 : 0;
  low = chart->GetScaleMin(side);
  high = chart->GetScaleMax(side);
  return true;
}

// Brings the levels into the chart's range. A side shared with the price series is only widened,
// so that the bars stay in view, while a side the series does not use takes the levels' range
// exactly.
void MergeRange(const CStudy& study, double maxValue, double minValue) {
  CChart* chart = study.GetChart();
  if (!chart) return;
  const IChartStudyView* view = study.GetView();
  const int c = study.GetScaleSide();
  const auto setExactly = [chart, maxValue, minValue](int side) {
    chart->SetMaxValue(side, maxValue);
    chart->SetMinValue(side, minValue);
  };
  const auto widen = [chart, maxValue, minValue](int side) {
    chart->SetMaxValue(side, std::max(chart->GetMaxValue(side), maxValue));
    chart->SetMinValue(side, std::min(chart->GetMinValue(side), minValue));
  };
  // A side code outside 10-12 falls back to the left side.
  const int ownSide = c == 11 ? 1 : 0;
  if (chart->IsPriceChart()) {
    const int seriesCode = view ? view->GetSeriesScaleSide(0) : 10;
    // With code 12 the side away from the series is the one replaced: a series on code 10 keeps
    // side 0 and the levels set side 1.
    if (c == 12) {
      if (seriesCode == 11 || seriesCode == 12) {
        setExactly(0);
      } else if (seriesCode == 10) {
        setExactly(1);
      } else {
        setExactly(0);
        setExactly(1);
      }
    } else if (c == seriesCode) {
      widen(ownSide);
    } else {
      setExactly(ownSide);
    }
    return;
  }
  // Outside the price chart nothing is replaced, because other studies in the pane may already
  // have put their range there.
  const int paneStudies = view ? view->GetPaneStudyScaleSide(chart->GetPaneIndex()) : -1;
  if (c == paneStudies) {
    widen(0);
    widen(1);
  } else {
    widen(ownSide);
  }
}

// Sets the text colour along with the pen, so a label drawn next matches its line. Both stay in
// the device context, which is why callers put Save and Restore around this call.
void SelectLevelPen(CChartDC& dc, CPivotLevel& level) {
  int colorIndex = level.style.color;
  const auto colour = static_cast<ChartColor>(ColorFromIndex(colorIndex));
  level.style.color = colorIndex;
  dc.SetPen(colour, level.style.width, PenStyleOfLineType(level.style.lineType));
  dc.SetTextColor(colour);
}

// The kStudyMaxLines bound keeps the index inside the style array; levels beyond it keep the style
// they had. Only colour, width and line type apply to a level, so the other two fields are
// cleared.
void LoadStyles(int type, CPivotLevel* levels, int count) {
  StudyLineStyles styles{};
  std::vector<CHorizonLine> unused;
  int lineCount = 0;
  GetStudyDefaultStyles(AppSettings(), type, styles, unused, lineCount);
  for (int n = 0; n < count && n < kStudyMaxLines; ++n) {
    const CStudyLineStyle& from = styles[static_cast<size_t>(n)];
    CStudyLineStyle& to = levels[n].style;
    to.color = from.color;
    to.width = from.width;
    to.lineType = from.lineType;
    to.color2 = 0;
    to.barFlags = 0;
  }
}

void SaveStyles(int type, const CPivotLevel* levels, int count) {
  StudyLineStyles styles{};
  std::vector<CHorizonLine> unused;
  int lineCount = 0;
  // The stored styles are read first because the whole set is written back: lines past count and
  // the fields a level does not use keep their stored values.
  GetStudyDefaultStyles(AppSettings(), type, styles, unused, lineCount);
  for (int n = 0; n < count && n < kStudyMaxLines; ++n) {
    styles[static_cast<size_t>(n)].color = levels[n].style.color;
    styles[static_cast<size_t>(n)].width = levels[n].style.width;
    styles[static_cast<size_t>(n)].lineType = levels[n].style.lineType;
  }
  StoreStudyDefaultStyles(AppSettings(), type, styles);
}

}  // namespace pivot_levels

namespace {

// Absolute tolerance in price units. It decides both whether levels exist at all and whether a
// level has moved.
constexpr double kEpsilon = 0.00001;
// The order is shared with ComputeLevels, kInitialStyles and the archive. R3 and S3 come last so
// that hiding them only shortens the loops.
constexpr const char* kLabels[CStudyPP::kLevels] = {"R2", "R1", "PP", "S1", "S2", "R3", "S3"};
// Indexed directly by the period kind, as is kPeriodWords, so IsKnownKind has to be checked before
// either is used.
constexpr const char kPeriodLetters[] = "YQMWD";
constexpr const char* kPeriodWords[] = {" - Year", " - Quarter", " - Month", " - Week", " - Day"};
constexpr CStudyLineStyle kInitialStyles[CStudyPP::kLevels] = {
    {23, 2, 0, 0, 0}, {23, 1, 0, 0, 0}, {5, 1, 0, 0, 0}, {2, 1, 0, 0, 0},
    {2, 2, 0, 0, 0},  {23, 3, 0, 0, 0}, {2, 3, 0, 0, 0},
};
// {A22301C2-D649-4EE4-9E30-6CB2E0FFF73D}
const CGuid kTag = CGuid::FromFields(0xA22301C2, 0xD649, 0x4EE4, {0x9E, 0x30, 0x6C, 0xB2, 0xE0, 0xFF, 0xF7, 0x3D});

bool IsKnownKind(int32_t kind) { return kind >= CStudyPP::kYearly && kind <= CStudyPP::kDaily; }

// Rejects a time with any wildcard part. Hour, minute and second may be 0, while year, month and
// day must be at least 1.
bool FullyKnown(const CTimeKey& key) {
  return key.GetYear() > 0 && key.GetMonth() >= 1 && key.GetDay() >= 1 && key.GetHour() >= 0 && key.GetMinute() >= 0 &&
         key.GetSecond() >= 0 && key.PartsInRange();
}

}  // namespace

// The weak reference is taken from the token the study holds now. When CancelRequests replaces
// that token, this reference expires although the study itself lives on.
void CPPWatcher::SetStudy(CStudyPP* study) {
  m_pStudy = study;
  m_alive = study ? study->GetLifeToken() : std::weak_ptr<const int>();
}

int CPPWatcher::OnHistoryData(CPriceSeries* series) {
  if (CStudyPP* study = GetStudy()) study->OnHistory(series);
  return 0;
}

CStudyPP::CStudyPP() { Init(); }

CStudyPP::CStudyPP(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int32_t periodKind, int32_t notRescaled,
                   int32_t limit, int32_t limitCount, int32_t showR3S3, int32_t showLabel)
    : CStudy(chart, series, seriesIndex) {
  Init();
  SetParameters(periodKind, notRescaled, limit, limitCount, showR3S3, showLabel);
}

// A reply may still be out when the study goes away, and its watcher holds a plain pointer to the
// study.
CStudyPP::~CStudyPP() { CancelRequests(); }

void CStudyPP::Init() {
  m_type = kType;
  m_lineCount = 0;
  // A value of 0 stands for a level not yet computed; drawing and scaling skip the study while the
  // shown levels add up to nothing. The stored default styles are loaded afterwards, so they
  // replace the built-in ones.
  for (int n = 0; n < kLevels; ++n) m_levels[static_cast<size_t>(n)] = {0.0, kInitialStyles[n]};
  LoadDefaultStyles();
}

// Only stores the values; the levels change with the next SetStudyData. The period kind is kept as
// given, so code that uses it as an index or in a request checks it first.
void CStudyPP::SetParameters(int32_t periodKind, int32_t notRescaled, int32_t limit, int32_t limitCount,
                             int32_t showR3S3, int32_t showLabel) {
  m_periodKind = periodKind;
  m_notRescaled = notRescaled != 0 ? 1 : 0;
  m_limit = limit != 0 ? 1 : 0;
  m_limitCount = CStdPivotalPointParaData::NormaliseCount(limitCount);
  m_showR3S3 = showR3S3 != 0 ? 1 : 0;
  m_showLabel = showLabel != 0 ? 1 : 0;
}

uint16_t CStudyPP::GetPeriod(int index) const {
  int32_t value = 0;
  switch (index) {
    case 1: value = m_periodKind; break;
    case 2: value = m_notRescaled; break;
    case 3: value = m_limit; break;
    case 4: value = m_limitCount; break;
    case 5: value = m_showR3S3; break;
    case 6: value = m_showLabel; break;
    default: break;
  }
  return static_cast<uint16_t>(value);
}

// With high 110, low 100 and close 105 the pivot is 105 and the range 10, which gives R2 115, R1
// 110, PP 105, S1 100, S2 95, R3 125 and S3 85.
std::array<double, CStudyPP::kLevels> CStudyPP::ComputeLevels(double high, double low, double close) {
  const double p = (high + low + close) / 3;
  const double range = high - low;
  return {p + range, 2 * p - low, p, 2 * p - high, p - range, p + 2 * range, p - 2 * range};
}

// The three prices are kept beside the levels so that RefreshLevels can work the levels out again
// without the bars.
void CStudyPP::StoreLevels(double high, double low, double close) {
  m_prevHigh = high;
  m_prevLow = low;
  m_prevClose = close;
  const auto values = ComputeLevels(high, low, close);
  for (int n = 0; n < kLevels; ++n) m_levels[static_cast<size_t>(n)].value = values[static_cast<size_t>(n)];
}

double CStudyPP::ShownSum() const {
  double sum = 0.0;
  for (int n = 0; n < GetShownLevels(); ++n) sum += m_levels[static_cast<size_t>(n)].value;
  return sum;
}

void CStudyPP::CancelRequests() {
  // Watchers of the requests that stay out (a manager that is gone, or a
  // cancel that missed) are silenced with the old token.
  m_lifeToken = std::make_shared<const int>(0);
  // The token above is replaced even when no request is marked as out. OnHistory does not clear
  // this mark, so a request already answered is cancelled here too.
  if (!m_requestOut) return;
  m_requestOut = false;
  // A manager made since (a new connection) never held these requests.
  CHistoryManager* manager = GetHistoryManager();
  if (manager && manager == m_pRequestManager) manager->CancelClient(m_clientId);
  m_pRequestManager = nullptr;
}

// ---- computation ----

void CStudyPP::SetStudyData() {
  ClearValues();
  if (!m_pSeries) return;
  if (m_periodKind == kDaily && m_pSeries->GetPeriod().GetType() == kDaily) {
    // A reply still out for another kind or symbol would overwrite these.
    CancelRequests();
    const int32_t count = m_pSeries->GetBarCount();
    // The last bar is the day still running, so the one before it supplies the prices. With fewer
    // than two bars the levels stay as they were.
    const CPriceBar* previous = count >= 2 ? m_pSeries->PeekBar(count - 2) : nullptr;
    if (!previous) return;
    SetNeedRecalc(false);
    StoreLevels(previous->GetHigh(), previous->GetLow(), previous->GetClose());
    return;
  }
  // A kind above the range is requested as daily. A negative one is left alone and
  // BuildRequestKeys refuses it.
  if (m_periodKind > kDaily) m_periodKind = kDaily;
  // The request is this recompute: the reply's CalcMinMax must not send
  // another one.
  SetNeedRecalc(false);
  // A reply to an earlier request would bring the period of the old symbol
  // or kind: only the newest request counts.
  CancelRequests();
  // The new id is taken after the cancel, which still needs the old one to name the earlier
  // request.
  if (CQuoteItemTable* table = GetQuoteItemTable()) m_clientId = table->NextClientId();
  RequestHistory(m_pSeries->GetSymbol());
}

// The limit of 32 counts bytes, not characters, so a name in two-byte text reaches it after 16.
bool CStudyPP::IsRequestableSymbol(const std::string& symbol) {
  if (symbol.empty() || symbol.size() > 32) return false;
  for (const char ch : symbol) {
    // Where char is signed, bytes from 0x80 up are negative and would be refused as control bytes
    // without this cast.
    const auto byte = static_cast<unsigned char>(ch);
    // Bytes of Big5 text are allowed; control bytes, spaces and the
    // request's separators are not.
    if (byte <= 0x20 || byte == 0x7F || ch == ',' || ch == '#' || ch == '|' || ch == ';') return false;
  }
  return true;
}

bool CStudyPP::BuildRequestKeys(int32_t periodKind, const CTimeKey& now, CTimeKey& start, CTimeKey& end,
                                int32_t& count) {
  if (!IsKnownKind(periodKind) || !FullyKnown(now)) return false;
  const int32_t y = now.GetYear();
  const int32_t month = now.GetMonth();
  switch (periodKind) {
    case kYearly:
      start = CTimeKey(y - 1, 1, 1, 0, 0, 0);
      end = CTimeKey(y - 1, 12, 31, 0, 0, 0);
      count = 12;
      return true;
    case kQuarterly: {
      int32_t year = y - 1;
      int32_t last = 12;
      // Finds the last month of the previous quarter: November gives (11 - 1) / 3 * 3 = 9,
      // September. January to March keep December of the year before.
      if (month >= 4 && month <= 12) {
        year = y;
        last = (month - 1) / 3 * 3;
      }
      start = CTimeKey(year, last - 3, 1, 0, 0, 0);
      end = CTimeKey(year, last, 1, 0, 0, 0);
      count = 3;
      return true;
    }
    // Month, week and day ask for two bars up to now. OnHistory uses the first bar of the reply,
    // which is the period before the running one.
    default:
      start = CTimeKey(y - 2, month, now.GetDay());
      end = now;
      count = 2;
      return true;
  }
}

void CStudyPP::RequestHistory(const std::string& symbol) {
  // Leaving here does not touch m_waitingForTime, so a request that was waiting is tried again at
  // the next live step.
  if (!AreDataManagersReady() || !IsRequestableSymbol(symbol)) return;
  CTimeKey start;
  CTimeKey end;
  int32_t count = 0;
  // Until the first server time message every part is a wildcard: rather
  // than ask for a period made of wildcards, the request waits for the time
  // (the live steps send it once the time is known).
  m_waitingForTime = false;
  if (!BuildRequestKeys(m_periodKind, GetServerClock().userTime, start, end, count)) {
    // Only a known kind waits. An unknown one fails even with the time known, and would otherwise
    // be tried again at every live step.
    m_waitingForTime = IsKnownKind(m_periodKind);
    return;
  }
  CHistoryManager* manager = GetHistoryManager();
  if (!manager) return;
  auto watcher = std::make_unique<CPPWatcher>(m_clientId);
  watcher->SetStudy(this);
  CHistoryQuery query;
  query.symbol = symbol;
  query.period = CBarPeriod(m_periodKind);
  query.start = start;
  query.end = end;
  query.count = count;
  query.fieldSet = "OHLC";
  query.owner = std::move(watcher);
  query.requestFlag = 0;
  // The watcher goes to the manager with the query, so the study keeps only this mark, the manager
  // and the client id as its means to cancel.
  m_requestOut = true;
  m_pRequestManager = manager;
  manager->Request(std::move(query));
}

void CStudyPP::OnHistory(CPriceSeries* series) {
  if (!series || series->GetBarCount() <= 0) return;
  const CPriceBar* first = series->PeekBar(0);
  if (!first) return;
  double high = first->GetHigh();
  double low = first->GetLow();
  double close = first->GetClose();
  // Year and quarter replies hold several bars that are folded into one: the highest high, the
  // lowest low and the last close. Bars of 10/8/9, 12/9/11 and 11/7/10 (high/low/close) give 12, 7
  // and 10. The other kinds use the first bar alone.
  if (m_periodKind == kYearly || m_periodKind == kQuarterly) {
    const std::span<const double> highs = series->GetColumn(kColumnHigh);
    const std::span<const double> lows = series->GetColumn(kColumnLow);
    const size_t count = highs.size();
    for (size_t n = 1; n < count; ++n) {
      if (highs[n] > high) high = highs[n];
      if (lows[n] < low) low = lows[n];
    }
    close = series->GetColumn(kColumnClose)[count - 1];
  } else if (!IsKnownKind(m_periodKind)) {
    return;
  }
  StoreLevels(high, low, close);
  // The range is updated before the redraw, so the new levels are drawn on a scale that already
  // takes them in.
  CalcMinMax();
  if (IChartStudyView* view = GetView()) view->Redraw(1);
}

bool CStudyPP::RefreshLevels() {
  // Levels read from an archive come without these three prices. Until a recompute or a reply
  // supplies them, the levels stay as they are.
  if (!(m_prevHigh > kEpsilon && m_prevLow > kEpsilon && m_prevClose > kEpsilon)) return false;
  const auto values = ComputeLevels(m_prevHigh, m_prevLow, m_prevClose);
  bool moved = false;
  for (int n = 0; n < kLevels; ++n) {
    double& level = m_levels[static_cast<size_t>(n)].value;
    if (std::fabs(level - values[static_cast<size_t>(n)]) > kEpsilon) {
      level = values[static_cast<size_t>(n)];
      moved = true;
    }
  }
  return moved;
}

// RequestHistory clears the waiting mark once the keys can be built, so a waiting request goes out
// once and later live steps return at the first test.
void CStudyPP::SendWaitingRequest() {
  if (!m_waitingForTime || !m_pSeries || !FullyKnown(GetServerClock().userTime)) return;
  RequestHistory(m_pSeries->GetSymbol());
}

void CStudyPP::AddBar(const CPriceBar& /*bar*/, int32_t /*position*/) {
  SendWaitingRequest();
  // On a daily chart of the daily kind the series' newest bar becomes the
  // previous day once the new bar is appended, as a recompute would take it.
  bool moved = false;
  if (m_pSeries && m_periodKind == kDaily && m_pSeries->GetPeriod().GetType() == kDaily &&
      m_pSeries->GetBarCount() >= 1) {
    const CPriceBar* newest = m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1);
    // The old levels are kept for comparison so that the chart is redrawn only when a value really
    // changed.
    const auto before = m_levels;
    StoreLevels(newest->GetHigh(), newest->GetLow(), newest->GetClose());
    for (int n = 0; n < kLevels; ++n)
      if (before[static_cast<size_t>(n)].value != m_levels[static_cast<size_t>(n)].value) moved = true;
  } else {
    moved = RefreshLevels();
  }
  if (moved)
    if (IChartStudyView* view = GetView()) view->Redraw(0);
  CheckMinder();
}

// The levels rest on a finished period, so a change of the newest bar does not enter them.
void CStudyPP::UpdateLastBar() {
  SendWaitingRequest();
  if (RefreshLevels())
    if (IChartStudyView* view = GetView()) view->Redraw(0);
}

// ---- scale ----

void CStudyPP::CalcMinMax() {
  // The levels leave the scale alone in this mode, but the study's data is still brought up to
  // date.
  if (m_notRescaled) {
    EnsureStudyData();
    return;
  }
  if (ShownSum() < kEpsilon || !m_pSeries) return;
  EnsureStudyData();
  // The seeds give way to real levels: a sum above zero means at least one level is positive, so
  // with a positive multiplier the maximum does not stay at 0.
  double maxValue = 0.0;
  double minValue = 1e20;
  for (int n = 0; n < GetShownLevels(); ++n) {
    const double v = m_levels[static_cast<size_t>(n)].value * m_multiplier;
    maxValue = std::max(maxValue, v);
    minValue = std::min(minValue, v);
  }
  pivot_levels::MergeRange(*this, maxValue, minValue);
}

// ---- drawing ----

int32_t CStudyPP::FindLevelStartX(int32_t count, CTimeKey serverTime, int32_t periodKind) const {
  // Returns the x where the lines begin. 0 means the full width, also used when the start can't be
  // determined, and kHiddenStartX means the lines are not shown.
  if (count <= 0) return 0;
  // Periods are counted in rough calendar days plus one period for the running one: a limit of 2
  // months goes back (2 + 1) * 30 = 90 days.
  int32_t days = 0;
  switch (periodKind) {
    case kYearly: days = (count + 1) * 365; break;
    case kQuarterly: days = (count + 1) * 90; break;
    case kMonthly: days = (count + 1) * 30; break;
    case kWeekly: days = (count + 1) * 7; break;
    case kDaily: days = count + 1; break;
    default: return 0;
  }
  CTimeKey startTime = serverTime;
  if (!FullyKnown(serverTime) || !startTime.SubtractDays(days)) return 0;
  const IChartStudyView* view = GetView();
  if (!view || !m_pChart) return 0;
  CTimeKey lastAxis;
  // A start later than the axis is pulled back to its last time.
  if (view->GetLastAxisTime(lastAxis) && startTime > lastAxis) startTime = lastAxis;
  const int32_t first = view->GetFirstVisibleBar();
  const int32_t last = view->GetLastVisibleBar();
  if (last < first) return 0;
  if (startTime > view->GetBarTime(last)) return kHiddenStartX;
  if (!(startTime > view->GetBarTime(first))) return 0;
  // Walks back from the newest visible bar to the first one not later than the start. If only the
  // leftmost bar qualifies, the result is the full width.
  for (int32_t position = last; position > first; --position) {
    const CTimeKey time = view->GetBarTime(position);
    if (time < startTime || time.Matches(startTime)) return m_pChart->BarToX(position);
  }
  return 0;
}

void CStudyPP::DrawLevelLabel(CChartDC& dc, double value, int index) {
  if (!m_showLabel || index < 0 || index >= GetShownLevels() || !m_pChart) return;
  if (!IsKnownKind(m_periodKind)) return;
  char text[8];
  std::snprintf(text, sizeof text, "%c%s", kPeriodLetters[m_periodKind], kLabels[index]);
  // The text ends 2 units inside the right edge of the plot and stands on its line: a right edge
  // of 500 and a width of 20 put it at x 478.
  const CChartSize size = dc.GetTextExtent(text);
  const int32_t y = m_pChart->ValueToY(value, ValueSide());
  dc.TextOut(m_pChart->GetPlotRect().right - 2 - size.cx, y - size.cy, text);
}

void CStudyPP::Draw(CChartDC& dc) {
  if (!m_pChart) return;
  double low = 0.0;
  double high = 0.0;
  const bool bounded = pivot_levels::SingleSideBounds(*this, low, high);
  if (!(ShownSum() > kEpsilon)) return;
  const IChartStudyView* view = GetView();
  if (view && view->GetSelectedObject() == this) DrawSelectionHandles(dc, 0);
  // Kept in a member because HitTest must accept clicks only where the lines were last drawn.
  m_startX = m_limit ? FindLevelStartX(m_limitCount, GetServerClock().userTime, m_periodKind) : 0;
  if (m_startX < 0) return;
  for (int n = 0; n < GetShownLevels(); ++n) {
    CPivotLevel& level = m_levels[static_cast<size_t>(n)];
    // The comparison is strict, so a level exactly on the edge of the scale is skipped too.
    // Without a single side there are no bounds to compare with and every shown level is drawn.
    if (bounded && !(low < level.value && level.value < high)) continue;
    dc.Save();
    pivot_levels::SelectLevelPen(dc, level);
    DrawLevelLabel(dc, level.value, n);
    if (m_startX == 0)
      m_pChart->DrawValueLine(dc, level.value, m_scaleSide);
    else
      m_pChart->DrawValueLineFrom(dc, level.value, m_startX, m_scaleSide);
    dc.Restore();
  }
}

bool CStudyPP::HitTest(CChartPoint point, int32_t /*bar*/) {
  if (!m_pChart || m_startX < 0) return false;
  for (int n = 0; n < GetShownLevels(); ++n) {
    const int32_t y = m_pChart->ValueToY(m_levels[static_cast<size_t>(n)].value, ValueSide());
    // Within 2 units counts as a hit, and the first level in array order wins. A match to the left
    // of the start does not return, so the fields set here are cleared again after the loop.
    if (std::abs(point.y - y) < 3) {
      // A hit test comes from a press of the left button: the grabbed
      // level is where the selection handle goes.
      m_dragLevel = n;
      m_dragPoint = point;
      if (point.x > m_startX) return true;
    }
  }
  m_dragLevel = -1;
  m_dragPoint = {-1, -1};
  return false;
}

void CStudyPP::DrawSelectionHandles(CChartDC& dc, int /*flag*/) {
  if (!m_pChart || m_dragPoint.x < 0 || m_dragPoint.y < 0) return;
  // The handle keeps the x of the click, but its y is taken from the level again, so it stays on
  // the line after the scale or the level changes.
  if (m_dragLevel >= 0 && m_dragLevel < GetShownLevels())
    m_dragPoint.y = m_pChart->ValueToY(m_levels[static_cast<size_t>(m_dragLevel)].value, ValueSide());
  DrawSelectHandle(dc, m_dragPoint.x, m_dragPoint.y);
}

// x is moved past each level, so the caller gets back the place after the last value; the period
// word drawn there does not advance it.
void CStudyPP::DrawLegend(CChartDC& dc, int32_t /*bar*/, bool /*useBar*/, int32_t& x, int32_t y) {
  for (int n = 0; n < GetShownLevels(); ++n) {
    CPivotLevel& level = m_levels[static_cast<size_t>(n)];
    char text[96];
    std::snprintf(text, sizeof text, "%s %.*f  ", kLabels[n], pivot_levels::LegendDecimals(level.value), level.value);
    dc.Save();
    pivot_levels::SelectLevelPen(dc, level);
    dc.TextOut(x, y, text);
    dc.Restore();
    x += dc.GetTextExtent(text).cx;
  }
  if (IsKnownKind(m_periodKind)) dc.TextOut(x, y, kPeriodWords[m_periodKind]);
}

// ---- styles, properties, file ----

void CStudyPP::SetLevelStyles(const CStudyLineStyle* styles, int count) {
  if (!styles) return;
  for (int n = 0; n < std::min(count, static_cast<int>(kLevels)); ++n)
    m_levels[static_cast<size_t>(n)].style = styles[n];
}

void CStudyPP::LoadDefaultStyles() { pivot_levels::LoadStyles(kType, m_levels.data(), kLevels); }

void CStudyPP::SaveDefaultStyles() { pivot_levels::SaveStyles(kType, m_levels.data(), kLevels); }

std::unique_ptr<CStudyParamData> CStudyPP::CreateParamData() {
  // The page edits 16-bit values through pointers, so they live in a member that outlasts this
  // call. The clamp comes before the cast because a kind of -1 would turn into 65535.
  m_pageValues = {static_cast<uint16_t>(std::clamp(m_periodKind, 0, 4)),
                  static_cast<uint16_t>(m_notRescaled),
                  static_cast<uint16_t>(m_limit),
                  static_cast<uint16_t>(m_limitCount),
                  static_cast<uint16_t>(m_showR3S3),
                  static_cast<uint16_t>(m_showLabel)};
  auto data = std::make_unique<CStdPivotalPointParaData>(this, GetNameId());
  data->SetParameters(&m_pageValues[0], &m_pageValues[1], &m_pageValues[2], &m_pageValues[3], &m_pageValues[4],
                      &m_pageValues[5]);
  return data;
}

bool CStudyPP::Properties() {
  // The colour page edits the study's line styles: lend it the levels'.
  for (int n = 0; n < kLevels; ++n) m_lineStyles[static_cast<size_t>(n)] = m_levels[static_cast<size_t>(n)].style;
  // When the dialog is refused, the levels keep their styles and the parameters stay unchanged.
  if (!CStudy::Properties()) return false;
  for (int n = 0; n < kLevels; ++n) m_levels[static_cast<size_t>(n)].style = m_lineStyles[static_cast<size_t>(n)];
  // Going through SetParameters turns the flags into 0 or 1 and normalises the count before they
  // are used.
  SetParameters(m_pageValues[0], m_pageValues[1], m_pageValues[2], m_pageValues[3], m_pageValues[4], m_pageValues[5]);
  SaveStyleSettings();
  return true;
}

void CStudyPP::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    // R3 and S3 are not written, since the reading side can derive them from the other levels.
    for (int n = 0; n < kShownWithoutR3S3; ++n) ar.WriteDouble(m_levels[static_cast<size_t>(n)].value);
    ar.WriteGuid(kTag);
    ar.WriteInt(m_periodKind);
    ar.WriteInt(m_notRescaled);
    // Two 16-bit halves in each word: the flag low, the count or second flag high.
    const auto pack = [](int32_t low, int32_t high) {
      // The masks keep the sign bits of a negative value out of the other half. A limit flag of 1
      // with a count of 5 is stored as 0x00050001.
      return (static_cast<uint32_t>(low) & 0xFFFFu) | ((static_cast<uint32_t>(high) & 0xFFFFu) << 16);
    };
    ar.WriteDword(pack(m_limit, m_limitCount));
    ar.WriteDword(pack(m_showR3S3, m_showLabel));
    ar.WriteInt(0);
    return;
  }
  for (int n = 0; n < kShownWithoutR3S3; ++n) {
    const double value = ar.ReadDouble();
    // A value that is not finite becomes 0, the mark of a missing level, so it can't spread into
    // the sums and the scale.
    m_levels[static_cast<size_t>(n)].value = std::isfinite(value) ? value : 0.0;
  }
  // R2 lies one range above the pivot and S2 one below, so R2 - S2 is twice the range. R2 115, PP
  // 105 and S2 95 give R3 125 and S3 85.
  const double r2 = m_levels[kR2].value;
  const double pp = m_levels[kPP].value;
  const double s2 = m_levels[kS2].value;
  m_levels[kR3].value = pp - s2 + r2;
  m_levels[kS3].value = pp + s2 - r2;
  // Without the tag the block ends here and the parameters keep their present values.
  if (!ar.ReadGuidTag(kTag)) return;
  const int32_t kind = ar.ReadInt();
  const int32_t notRescaled = ar.ReadInt();
  // Unsigned words make the shift by 16 below bring in zeros, so a high half with its top bit set
  // does not turn negative.
  const auto limitWord = static_cast<uint32_t>(ar.ReadInt());
  const auto flagWord = static_cast<uint32_t>(ar.ReadInt());
  // Takes the extra integer written at the end of the block, so that the next reader starts in the
  // right place.
  ar.ReadInt();
  m_periodKind = kind;
  m_notRescaled = notRescaled != 0 ? 1 : 0;
  m_limit = (limitWord & 0xFFFF) != 0 ? 1 : 0;
  m_limitCount = CStdPivotalPointParaData::NormaliseCount(static_cast<int32_t>(limitWord >> 16));
  m_showR3S3 = (flagWord & 0xFFFF) != 0 ? 1 : 0;
  m_showLabel = (flagWord >> 16) != 0 ? 1 : 0;
}
