#include "studies/indicators/study_volume.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_format.h"
#include "chart/chart_price.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "settings/study_styles.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/study_params.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_sma.h"

namespace {

// The six type numbers must stay consecutive and in this order: CalcMinMax hands m_type -
// kTypeVolume to the series as the quantity's index, so turnover is 549 - 547 = 2.
constexpr int kTypeVolume = 547;
constexpr int kTypeVolumeInterval = 548;
constexpr int kTypeTurnover = 549;
constexpr int kTypeTurnoverInterval = 550;
constexpr int kTypeInterest = 551;
constexpr int kTypeInterestInterval = 552;

// Line types of the bar form.
constexpr int kTypeHidden = 5;
// These three forms have shapes of their own in drawing, erasing and hit testing. Any other line
// type falls to the default branches and is treated as a line joining the bars' points.
constexpr int kTypeHistogram = 6;
constexpr int kTypeDots = 7;
constexpr int kTypeBars = 8;

constexpr int32_t kPaletteSize = 28;
// Both the settings text and the archive are held to this limit, which also fits the 16-bit word
// Serialize writes.
constexpr int kMaxAveragePeriod = 30000;
// The average period's default text ("VALA Parameters" in older files; the
// settings read either key).
constexpr const char* kAverageStem = "VOLA";

bool IsPaletteIndex(int32_t index) { return index >= 0 && index < kPaletteSize; }

// An index outside 0 to 27 falls back to colour 23, the one InitVolume gives the bars, so a bad
// stored index still yields a colour.
ChartColor Palette(int32_t index) {
  int i = IsPaletteIndex(index) ? index : 23;
  return static_cast<ChartColor>(ColorFromIndex(i));
}

// The two dash-dot styles share one pen, and a style without a case of its own is drawn solid.
EChartPenStyle PenStyleOfType(int type) {
  switch (LineStyleFromIndex(type)) {
    case kPenDash: return EChartPenStyle::kDash;
    case kPenDot: return EChartPenStyle::kDot;
    case kPenDashDot:
    case kPenDashDotDot: return EChartPenStyle::kDashDot;
    case kPenNull: return EChartPenStyle::kNone;
    default: return EChartPenStyle::kSolid;
  }
}

// The name text of an id, or its English text where the string tables
// have none.
std::string NameText(int id) {
  std::string text = LoadResString(id);
  if (!text.empty()) return text;
  switch (id) {
    case 11610: return "Volume(Total)";
    case 11611: return "Volume(Interval)";
    case 11612: return "Turnover(Total)";
    case 11613: return "Turnover(Interval)";
    case 11614: return "Open Interest(Total)";
    case 11615: return "Open Interest(Interval)";
    default: return {};
  }
}

// Both edges count as inside, so a point exactly on the plot's border is still drawn.
bool Within(int32_t y, const CChartRect& plot) { return y >= plot.top && y <= plot.bottom; }

// The column of a study's quantity: the bars' own amounts have one; the
// running totals of the day have none (false).
bool VolumeAmountColumn(int type, PriceColumn& column) {
  // On false the column argument is left as it was, so callers have to test the result before they
  // use it.
  switch (type) {
    case kTypeVolumeInterval: column = kColumnVolume; return true;
    case kTypeTurnoverInterval: column = kColumnTurnover; return true;
    case kTypeInterestInterval: column = kColumnInterest; return true;
    default: return false;
  }
}

}  // namespace

// ---- construction ----

CStudyVolume::CStudyVolume() { InitVolume(); }

CStudyVolume::CStudyVolume(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
    : CStudy(chart, series, seriesIndex) {
  InitVolume();
}

// While this constructor runs, the styles are loaded as for a plain volume study, whatever is
// being built on top. That is why each derived constructor sets its own m_type and line count and
// then loads the styles again.
void CStudyVolume::InitVolume() {
  m_lineCount = 1;
  m_type = kTypeVolume;
  m_lineStyles[0].color = 23;
  m_lineStyles[1].color = 2;
  m_lineStyles[0].lineType = kTypeHistogram;
  LoadDefaultStyles();
  // Gives DrawLastSegments a defined value to work from if it is called before anything has been
  // drawn.
  m_lastDrawn = 0.0;
}

CStudyVolumeInterval::CStudyVolumeInterval() { InitInterval(); }

CStudyVolumeInterval::CStudyVolumeInterval(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
    : CStudyVolume(chart, series, seriesIndex) {
  InitInterval();
}

// Runs after the base constructor has set the object up as a one-line volume total, and replaces
// that set-up with the interval's bars and average.
void CStudyVolumeInterval::InitInterval() {
  m_type = kTypeVolumeInterval;
  m_lineCount = 2;
  m_lineStyles[0].color = 23;
  m_lineStyles[1].color = 5;
  m_lineStyles[0].lineType = kTypeHistogram;
  m_lineStyles[1].lineType = 0;
  m_lineStyles[0].width = 1;
  m_lineStyles[1].width = 1;
  // The period and the falling colour need their defaults before the load below, because
  // LoadDefaultStyles keeps the present value where the settings hold no usable one.
  m_period = kDefaultPeriod;
  m_downColor = kDefaultDownColor;
  LoadDefaultStyles();
  // Set after the load, so a new study starts with its average shown; only Serialize brings back a
  // stored choice.
  m_showAverage = 1;
}

CStudyTurnover::CStudyTurnover() {
  m_type = kTypeTurnover;
  m_lineCount = 1;
  LoadDefaultStyles();
}

CStudyTurnover::CStudyTurnover(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
    : CStudyVolume(chart, series, seriesIndex) {
  m_type = kTypeTurnover;
  m_lineCount = 1;
  LoadDefaultStyles();
}

// The base constructor has already loaded the interval volume's falling colour and average period.
// The load here goes through this class's own LoadDefaultStyles, which does not read those two
// again, so they stay in force.
CStudyTurnoverInterval::CStudyTurnoverInterval() {
  m_type = kTypeTurnoverInterval;
  m_lineCount = 2;
  LoadDefaultStyles();
}

CStudyTurnoverInterval::CStudyTurnoverInterval(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
    : CStudyVolumeInterval(chart, series, seriesIndex) {
  m_type = kTypeTurnoverInterval;
  m_lineCount = 2;
  LoadDefaultStyles();
}

CStudyOpenInterest::CStudyOpenInterest(uint16_t type) { InitInterest(type); }

CStudyOpenInterest::CStudyOpenInterest(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t type)
    : CStudyVolume(chart, series, seriesIndex) {
  InitInterest(type);
}

// Only 552 selects the interval form; any other number, 0 for example, becomes the total, 551.
void CStudyOpenInterest::InitInterest(uint16_t type) {
  m_type = type == kTypeInterestInterval ? kTypeInterestInterval : kTypeInterest;
  m_lineCount = 1;
  LoadDefaultStyles();
  // Changes of the interest can be negative, so the study gets a line at 0. CalcMinMax stretches
  // the scale to the horizon lines, which keeps that 0 within it.
  if (m_type == kTypeInterestInterval) CStudy::SetSingleHorizonLine(m_horizonLines, 0.0);
}

// ---- names ----

int CStudyVolume::GetNameId() const {
  switch (m_type) {
    case kTypeVolumeInterval: return 11611;
    case kTypeTurnover: return 11612;
    case kTypeTurnoverInterval: return 11613;
    case kTypeInterest: return 11614;
    case kTypeInterestInterval: return 11615;
    default: return 11610;
  }
}

std::string CStudyVolume::GetTitle() const { return NameText(GetNameId()); }

// ---- default styles ----

// The turnover interval has its own entry and no down colour or period of
// its own in the settings: the plain entry, not the interval volume's part.
void CStudyTurnoverInterval::LoadDefaultStyles() { CStudyVolume::LoadDefaultStyles(); }

// Adds the two settings the plain styles lack, the falling bars' colour and the average's period.
// Each replaces the member only if it is usable.
void CStudyVolumeInterval::LoadDefaultStyles() {
  CStudyVolume::LoadDefaultStyles();
  const CAppSettings& settings = AppSettings();
  const int32_t down = settings.m_studyStyles[kStyleIntervalVolume].color[kIntervalVolumeDownColor];
  if (IsPaletteIndex(down)) m_downColor = down;
  // A damaged text keeps the period the study has.
  ReadParamInt(ReadDefaultParams(settings, kAverageStem), 0, m_period, 1, kMaxAveragePeriod);
}

// The turnover entry holds the bars' colour, type and width and the
// average's colour; the rest stays as the interval volume's part loaded it.
void CStudyVolumeInterval::SaveDefaultStyles() {
  CAppSettings& settings = AppSettings();
  StoreStudyDefaultStyles(settings, m_type, m_lineStyles);
  // An index outside the palette is not written, so the settings keep the colour they have. The
  // entry is the interval volume's whatever m_type is, the same one LoadDefaultStyles reads.
  if (IsPaletteIndex(m_downColor))
    settings.m_studyStyles[kStyleIntervalVolume].color[kIntervalVolumeDownColor] = m_downColor;
  // The period is kept as parameter text under the same stem that LoadDefaultStyles reads it back
  // from.
  std::string text;
  AppendParamInt(text, m_period);
  StoreDefaultParams(settings, kAverageStem, text);
}

// ---- data ----

bool CStudyVolume::HasData() const {
  if (!m_pSeries) return false;
  switch (m_type) {
    case kTypeVolume:
    case kTypeVolumeInterval: return m_pSeries->HasVolume() != 0;
    case kTypeTurnover:
    case kTypeTurnoverInterval: return m_pSeries->HasTurnover() != 0;
    case kTypeInterest:
    case kTypeInterestInterval:
      // Interest needs more than the series' flag: for period types beyond daily the study counts
      // as having no data, so neither its bars nor its amount in the legend are drawn.
      return m_pSeries->HasInterest() != 0 && m_pSeries->GetPeriod().GetType() <= kPeriodDaily;
    default: return false;
  }
}

// The one place where m_type is turned into a bar's number; storing, drawing, legend and hit test
// go through it and so agree. The GetCum calls give the running totals, the others the bar's own
// amount. A null bar or an unknown type gives 0.
double CStudyVolume::GetBarValue(const CPriceBar* bar) const {
  if (!bar) return 0.0;
  switch (m_type) {
    case kTypeVolume: return bar->GetCumVolume();
    case kTypeVolumeInterval: return bar->GetVolume();
    case kTypeTurnover: return bar->GetCumTurnover();
    case kTypeTurnoverInterval: return bar->GetTurnover();
    case kTypeInterest: return bar->GetCumInterest();
    case kTypeInterestInterval: return bar->GetInterest();
    default: return 0.0;
  }
}

// Where IsIntervalAverage holds, falling bars get their own colour on every period. The other
// studies do so only up to daily bars, and not without a series.
bool CStudyVolume::ColoursByDirection() const {
  return IsIntervalAverage() || (m_pSeries && m_pSeries->GetPeriod().GetType() <= kPeriodDaily);
}

// Cuts the view's range to bars that exist, or takes the whole series where there is no view. A
// view of 90 to 130 over 100 bars gives 90 to 99. An empty series gives 0 to -1 and so false;
// after true there is at least one bar, which Draw relies on when it takes q.back().
bool CStudyVolume::VisibleBars(int32_t& first, int32_t& last) const {
  if (!m_pSeries) return false;
  const int32_t count = m_pSeries->GetBarCount();
  const IChartStudyView* view = GetView();
  first = std::max(view ? view->GetFirstVisibleBar() : 0, 0);
  last = std::min(view ? view->GetLastVisibleBar() : count - 1, count - 1);
  return first <= last;
}

// ---- total studies: one point per bar ----

void CStudyVolume::ComputeTotals() {
  ClearValues();
  if (!m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount();
  double* out = m_values[0].Run(0, static_cast<size_t>(count));
  PriceColumn column = kColumnVolume;
  if (VolumeAmountColumn(m_type, column)) {
    // The column is copied whole into the space for count points, so it must not be longer than
    // the series' bar count.
    const std::span<const double> amounts = m_pSeries->GetColumn(column);
    std::copy(amounts.begin(), amounts.end(), out);
    return;
  }
  ReadRunningTotals(out);
}

// The caller must have checked m_pSeries and must provide room for one double per bar of the
// series.
void CStudyVolume::ReadRunningTotals(double* out) const {
  // No column holds them: they are read from each bar.
  const CPriceSeries& series = *m_pSeries;
  const int32_t count = series.GetBarCount();
  for (int32_t i = 0; i < count; ++i) {
    // Asks for a bar some steps before the loop reaches it; the test keeps the last steps from
    // asking beyond the series' end.
    if (i + kBarFetchAhead < count) FetchBarAhead(series.PeekBar(i + kBarFetchAhead));
    out[i] = GetBarValue(series.PeekBar(i));
  }
}

// The lines always start empty, also over an empty series, so nothing of
// a previous symbol stays. Points are stored also without the quantity's
// flag; the drawing reads the flag.
void CStudyVolume::SetStudyData() { ComputeTotals(); }

// The bar is not in the series yet, so an intact line has exactly GetBarCount() points: with 100
// bars held, 100 points, and the new one becomes the 101st. Any other size means the line is out
// of step, and it is rebuilt before the point is added.
void CStudyVolume::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].size() != static_cast<size_t>(m_pSeries->GetBarCount())) ComputeTotals();
  m_values[0].push_back({position, GetBarValue(&bar)});
}

void CStudyVolume::UpdateLastBar() {
  if (!m_pSeries || m_values[0].empty()) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  // The value is overwritten only if the last point belongs to the newest bar; otherwise an older
  // bar's point would receive the newest amount.
  if (newest >= 0 && m_values[0].back().bar == newest)
    m_values[0].back().value = GetBarValue(m_pSeries->PeekBar(newest));
}

// ---- interval studies: the moving average of the quantity ----

void CStudyVolumeInterval::ComputeAverage(const CPriceBar* next) {
  // With a non-null next, the average is computed as if that bar already stood at the series' end.
  // Too few bars, no data or a period of 0 leave the line empty, which AddBar takes as a sign to
  // compute afresh.
  ClearValues();
  m_sumBeforeNewest = 0.0;
  // A period of 0 has no average.
  if (!m_pSeries || m_period == 0 || !HasData()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  const int32_t n = m_period;
  if (count < n) return;
  const double* p = nullptr;
  PriceColumn column = kColumnVolume;
  if (VolumeAmountColumn(m_type, column)) {
    p = SeriesColumn(*m_pSeries, next, column, m_amountScratch).data();
  } else {
    // ReadRunningTotals fills one entry for each bar the series holds; the additional bar's amount
    // goes behind them at index held.
    m_amountScratch.resize(static_cast<size_t>(count));
    ReadRunningTotals(m_amountScratch.data());
    if (next) m_amountScratch[static_cast<size_t>(held)] = GetBarValue(next);
    p = m_amountScratch.data();
  }
  // The first full window ends at bar n - 1, so there are count - n + 1 points. With n = 3 and
  // amounts 10, 20, 30, 40 the sums are 60 and 90, giving averages 20 and 30 for bars 2 and 3.
  double* out = m_values[1].Run(n - 1, static_cast<size_t>(count - n + 1));
  double before = 0.0;
  for (int32_t i = 0; i < n - 1; ++i) before += p[i];
  double sum = before + p[n - 1];
  out[0] = sum / n;
  // The oldest quantity leaves the sum before the newest enters it.
  for (int32_t j = n; j < count; ++j) {
    before = sum - p[j - n];
    sum = before + p[j];
    out[j - n + 1] = sum / n;
  }
  // Holds the last window without its newest bar, 20 + 30 = 50 in the example above, so that bar's
  // amount can still change without a new pass over the window.
  m_sumBeforeNewest = before;
}

void CStudyVolumeInterval::SetStudyData() { ComputeAverage(nullptr); }

// Moves the average on by one bar in constant time. It needs the line to end at the series'
// present last bar, because m_sumBeforeNewest belongs to that bar's window.
void CStudyVolumeInterval::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || m_period == 0 || !HasData()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const CStudyValueArray& line = m_values[1];
  if (line.empty() || line.back().bar != held - 1) {
    // No average yet (or one out of step with the series): computed afresh
    // with the new bar, as a full computation after it would.
    ComputeAverage(&bar);
    return;
  }
  const int32_t n = m_period;
  // The former newest bar's amount is read again here, since it may have changed after the sum was
  // stored. With period 3, amounts 10, 20, 30, 40 and a stored 50, the sum is 90; taking out bar 4
  // - 3 = 1 leaves 70, and a new amount of 50 gives 120 / 3 = 40.
  const double sum = m_sumBeforeNewest + GetBarValue(m_pSeries->PeekBar(held - 1));
  m_sumBeforeNewest = sum - GetBarValue(m_pSeries->PeekBar(held - n));
  m_values[1].push_back({position, (m_sumBeforeNewest + GetBarValue(&bar)) / n});
}

// The stored sum leaves out the newest bar and is not changed here, so repeated updates of that
// bar do not add up: with 50 stored and period 3, an amount of 46 gives 96 / 3 = 32.
void CStudyVolumeInterval::UpdateLastBar() {
  if (!m_pSeries || m_period == 0 || !HasData()) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  CStudyValueArray& line = m_values[1];
  if (line.empty() || newest < 0 || line.back().bar != newest) return;
  line.back().value = (m_sumBeforeNewest + GetBarValue(m_pSeries->PeekBar(newest))) / m_period;
}

// ---- drawing ----

void CStudyVolume::DrawVolumeBar(CChartDC& dc, int32_t x, int32_t y, int32_t y0, bool falling) const {
  // The brush and pen set here stay selected, so callers wrap the call in Save and Restore.
  const CAppSettings& settings = AppSettings();
  const CStudyLineStyle& style = m_lineStyles[0];
  const ChartColor colour = Palette(falling ? FallingColorIndex() : style.color);
  const bool filled = (falling ? settings.m_bDownVolumeFilled : settings.m_bUpVolumeFilled) != 0;
  const int32_t h = m_pChart->GetTickWidth();
  const int32_t left = x - h;
  const int32_t right = x + h;
  if (filled) {
    dc.SetBrush(colour);
    // A negative amount puts y below y0 on the screen, so the edges are ordered before filling.
    dc.FillRect({left, std::min(y, y0), right, std::max(y, y0)}, colour);
  } else {
    dc.SetNullBrush();
  }
  dc.SetPen(colour, style.width, PenStyleOfType(style.lineType));
  // From the zero end round: left side up, across, right side down, back.
  const CChartPoint outline[5] = {{left, y0}, {left, y}, {right, y}, {right, y0}, {left, y0}};
  dc.Polyline(outline, 5);
}

void CStudyVolume::Draw(CChartDC& dc) {
  if (!m_pChart || !HasData()) return;
  int32_t first = 0;
  int32_t last = -1;
  if (VisibleBars(first, last)) {
    const int side = ValueSide();
    const int32_t y0 = m_pChart->ValueToY(0.0, side);
    const CStudyLineStyle& style = m_lineStyles[0];
    const size_t count = static_cast<size_t>(last - first + 1);
    // Each visible bar's quantity and pixel, read once.
    std::vector<double> q(count);
    std::vector<CChartPoint> points(count);
    for (size_t i = 0; i < count; ++i) {
      const int32_t bar = first + static_cast<int32_t>(i);
      q[i] = GetBarValue(m_pSeries->PeekBar(bar));
      points[i] = {m_pChart->BarToX(bar), m_pChart->ValueToY(q[i], side)};
    }
    dc.Save();
    // Sticks, dots and the joined line use this one pen for every bar; only the bar form picks a
    // colour per bar, in DrawVolumeBar.
    dc.SetPen(Palette(FallingColorIndex()), style.width, PenStyleOfType(style.lineType));
    switch (style.lineType) {
      case kTypeHistogram: {
        std::vector<CChartPoint> sticks;
        sticks.reserve(count * 2);
        for (const CChartPoint& pt : points) {
          sticks.push_back(pt);
          sticks.push_back({pt.x, y0});
        }
        dc.DrawSegments(sticks.data(), sticks.size());
        break;
      }
      case kTypeDots:
        for (const CChartPoint& pt : points) dc.Ellipse({pt.x - 1, pt.y - 1, pt.x + 1, pt.y + 1});
        break;
      case kTypeBars: {
        const bool byDirection = ColoursByDirection();
        for (size_t i = 0; i < count; ++i) {
          const CPriceBar* bar = m_pSeries->PeekBar(first + static_cast<int32_t>(i));
          // A bar that closes at its open is not falling and keeps the normal colour.
          const bool falling = byDirection && bar->GetOpen() > bar->GetClose();
          DrawVolumeBar(dc, points[i].x, points[i].y, y0, falling);
        }
        break;
      }
      default: {
        // Runs of at most 16000 points where the system asks for them; each
        // run starts at the previous run's last point, so the line stays
        // joined.
        if (count <= kChartPolylinePiece || GetChartPolylineSwitch()) {
          dc.Polyline(points.data(), count);
        } else {
          // A run takes one point more than the piece size because the first is shared. With a
          // piece of 4 and 10 points the runs cover 0 to 4, 4 to 8 and 8 to 9; start is then 9 and
          // the loop ends, as a single point makes no line.
          size_t start = 0;
          while (start + 1 < count) {
            const size_t run = std::min(kChartPolylinePiece + 1, count - start);
            dc.Polyline(points.data() + start, run);
            start += run - 1;
          }
        }
        break;
      }
    }
    dc.Restore();
    // Remembers the value the last visible bar was drawn with, so DrawLastSegments can find its
    // old pixel after the bar has changed.
    m_lastDrawn = q.back();
  }
  DrawHorizonLines(dc);
  const IChartStudyView* view = GetView();
  if (view && view->GetSelectedObject() == static_cast<const CChartStudy*>(this)) DrawSelectionHandles(dc, 1);
}

void CStudyVolumeInterval::Draw(CChartDC& dc) {
  if (!m_pChart || !HasData()) return;
  // The bars go first so that the average lies on top of them.
  CStudyVolume::Draw(dc);
  if (m_showAverage) DrawLine(dc, 1);
}

void CStudyVolume::DrawSelectionHandles(CChartDC& dc, int /*flag*/) {
  if (!m_pChart || !m_pSeries) return;
  const IChartStudyView* view = GetView();
  if (!view) return;
  const int32_t last = view->GetLastVisibleBar();
  if (last <= 0) return;
  int32_t b = view->GetFirstVisibleBar() + 1;
  // Spreads the handles over the view. With visible bars 0 to 101, b starts at 1 and the step is
  // 20, so handles come at 21, 41, 61 and 81, and 101 ends the loop. In a narrow view the step is
  // at least 1, so b still advances.
  const int32_t step = std::max(1, (last - b) / 5);
  const int side = ValueSide();
  const CChartRect plot = m_pChart->GetPlotRect();
  for (int k = 0; k < 5; ++k) {
    b += step;
    const CPriceBar* bar = m_pSeries->PeekBar(b);
    if (b >= last || !bar) break;
    const int32_t x = m_pChart->BarToX(b);
    const int32_t y = m_pChart->ValueToY(GetBarValue(bar), side);
    if (x >= 0 && Within(y, plot)) DrawSelectHandle(dc, x, y);
  }
}

// Draws just the last visible bar. True means it is drawn or there was nothing to draw; false
// means it cannot be drawn in place, because its value is outside the scale or the zero line or
// neighbouring point it needs is outside the plot.
bool CStudyVolume::DrawLastPoints(CChartDC& dc) {
  if (!m_pChart || !HasData()) return true;
  int32_t first = 0;
  int32_t last = -1;
  if (!VisibleBars(first, last)) return true;
  const int side = ValueSide();
  const double v = GetBarValue(m_pSeries->PeekBar(last));
  // Stored before the scale test, so the value is kept even when the call returns false.
  m_lastDrawn = v;
  if (v > m_pChart->GetMaxValue(side) || v < m_pChart->GetMinValue(side)) return false;
  const CChartRect plot = m_pChart->GetPlotRect();
  const CStudyLineStyle& style = m_lineStyles[0];
  const int32_t x = m_pChart->BarToX(last);
  const int32_t y = m_pChart->ValueToY(v, side);
  const int32_t y0 = m_pChart->ValueToY(0.0, side);
  bool drawn = true;
  dc.Save();
  dc.SetPen(Palette(FallingColorIndex()), style.width, PenStyleOfType(style.lineType));
  switch (style.lineType) {
    case kTypeHistogram:
      if (Within(y0, plot))
        dc.DrawLine(x, y, x, y0);
      else
        drawn = false;
      break;
    case kTypeDots: dc.Ellipse({x - 1, y - 1, x + 1, y + 1}); break;
    case kTypeBars:
      if (Within(y0, plot)) {
        const CPriceBar* bar = m_pSeries->PeekBar(last);
        DrawVolumeBar(dc, x, y, y0, ColoursByDirection() && bar->GetOpen() > bar->GetClose());
      } else {
        drawn = false;
      }
      break;
    default:
      // The joined line needs a bar before the last one; with a single visible bar nothing is
      // drawn and the result stays true.
      if (last > first) {
        const int32_t yBefore = m_pChart->ValueToY(GetBarValue(m_pSeries->PeekBar(last - 1)), side);
        if (Within(yBefore, plot))
          dc.DrawLine(m_pChart->BarToX(last - 1), yBefore, x, y);
        else
          drawn = false;
      }
      break;
  }
  dc.Restore();
  return drawn;
}

bool CStudyVolumeInterval::DrawLastPoints(CChartDC& dc) {
  // If the bar did not fit, the average's point is not attempted and the false is passed on.
  if (!CStudyVolume::DrawLastPoints(dc)) return false;
  if (!m_pChart || !HasData() || !m_showAverage) return true;
  return DrawLastPoint(dc, 1);
}

// Paints the last bar over in the background colour, at the pixel of m_lastDrawn and not of the
// bar's present amount, which may already be another. The histogram form is left as it is.
void CStudyVolume::DrawLastSegments(CChartDC& dc) {
  const IChartStudyView* view = GetView();
  if (!m_pChart || !view || !HasData()) return;
  int32_t first = 0;
  int32_t last = -1;
  if (!VisibleBars(first, last)) return;
  const CStudyLineStyle& style = m_lineStyles[0];
  if (style.lineType == kTypeHistogram) return;
  const ChartColor back = view->GetBackColor();
  const int side = ValueSide();
  const int32_t x = m_pChart->BarToX(last);
  const int32_t y = m_pChart->ValueToY(m_lastDrawn, side);
  dc.Save();
  dc.SetPen(back, style.width, EChartPenStyle::kSolid);
  switch (style.lineType) {
    case kTypeDots:
      dc.SetBrush(back);
      dc.Ellipse({x - 1, y - 1, x + 1, y + 1});
      break;
    case kTypeBars: {
      const int32_t h = m_pChart->GetTickWidth();
      const int32_t y0 = m_pChart->ValueToY(0.0, side);
      dc.SetBrush(back);
      // Reaches one pixel further right and down than the fill in DrawVolumeBar, to take in the
      // outline drawn along those edges.
      dc.FillRect({x - h, std::min(y, y0), x + h + 1, std::max(y, y0) + 1}, back);
      break;
    }
    default:
      if (last > first) {
        // Only the last bar's amount is taken from memory; the bar before it is read from the
        // series to find the segment's other end.
        const int32_t yBefore = m_pChart->ValueToY(GetBarValue(m_pSeries->PeekBar(last - 1)), side);
        dc.DrawLine(m_pChart->BarToX(last - 1), yBefore, x, y);
      }
      break;
  }
  dc.Restore();
}

void CStudyVolumeInterval::DrawLastSegments(CChartDC& dc) {
  CStudyVolume::DrawLastSegments(dc);
  if (m_pChart && HasData() && m_showAverage) DrawLastSegment(dc, 1);
}

// ---- legend ----

void CStudyVolume::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const CPriceBar* shown = nullptr;
  if (m_pSeries) shown = useBar ? m_pSeries->PeekBar(bar) : m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1);
  const std::string amount = HasData() && shown ? FormatThousands(GetBarValue(shown)) : std::string();
  const std::string text = GetTitle() + "  " + amount + "  ";
  dc.Save();
  dc.SetTextColor(GetLineColor(1));
  dc.TextOut(x, y, text);
  // x is handed back moved on by the text's width, so that whatever is written next on the line
  // starts behind it. The spaces drawn afterwards are not counted.
  x += dc.GetTextExtent(text).cx;
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

void CStudyVolumeInterval::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const CPriceBar* shown = nullptr;
  if (m_pSeries) shown = useBar ? m_pSeries->PeekBar(bar) : m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1);
  const std::string amount = HasData() && shown ? FormatThousands(GetBarValue(shown)) : std::string("0.000000");
  const std::string text = GetTitle() + "  " + amount + "  ";
  dc.Save();
  dc.SetTextColor(Palette(m_downColor));
  dc.TextOut(x, y, text);
  x += dc.GetTextExtent(text).cx;
  if (GetLineType(1) != kTypeHidden && m_showAverage) {
    const CStudyValueArray& average = GetValues(1);
    double value = 0.0;
    // With useBar the average is that of the asked bar, otherwise the newest stored one; a line
    // without points shows 0.
    if (useBar)
      value = GetValueAt(1, bar);
    else if (!average.empty())
      value = average.back().value;
    // Large enough for the widest double printed without decimals.
    char number[400];
    std::snprintf(number, sizeof number, "  %.*f  ", LegendPlacesOverPowers(value, 6), value);
    dc.SetTextColor(GetLineColor(1));
    dc.TextOut(x, y, number);
    x += dc.GetTextExtent(number).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

// ---- scale ----

void CStudyVolume::CalcMinMax() {
  if (!m_pSeries || !m_pChart) return;
  // The stored lines are read below, so they have to be up to date first.
  EnsureStudyData();
  int32_t first = 0;
  int32_t last = -1;
  const bool visible = VisibleBars(first, last);
  // Without a visible bar the high is DBL_MIN, the smallest normal positive double, which keeps it
  // just above the low of 0.
  double high = visible ? m_pSeries->GetHighestAmount(first, last, m_type - kTypeVolume) : DBL_MIN;
  double low = 0.0;
  for (int line = 1; line < kStudyMaxLines; ++line) {
    const CStudyValueArray& values = GetValues(line);
    if (values.empty()) continue;
    const int a = std::max(GetFirstVisibleIndex(line), 0);
    const int b = std::min(GetLastVisibleIndex(line), static_cast<int>(values.size()) - 1);
    for (int i = a; i <= b; ++i) {
      high = std::max(high, values[static_cast<size_t>(i)].value);
      low = std::min(low, values[static_cast<size_t>(i)].value);
    }
  }
  // The interval interest may fall: its scale starts at the lowest change.
  // With no bar in view there is none, and the scale keeps 0.
  if (m_type == kTypeInterestInterval && visible) low = m_pSeries->GetLowestInterest(first, last);
  // Comes after the interest's low is set, so a horizon line can still widen the range: a lowest
  // change of 50 with a line at 0 gives a low of 0, while -300 stays.
  for (const CHorizonLine& h : m_horizonLines) {
    high = std::max(high, h.value);
    low = std::min(low, h.value);
  }

  const auto set = [this, high, low](int side) {
    m_pChart->SetMaxValue(side, high);
    m_pChart->SetMinValue(side, low);
  };
  const int s = m_scaleSide;
  const IChartStudyView* view = GetView();
  if (view && m_pChart->IsPriceChart()) {
    const int c = view->GetSeriesScaleSide(0);
    // Scale codes 10 and 11 stand for sides 0 and 1, and 12 for both. In a price chart a study on
    // both sides takes side 1 if the series uses side 0, and side 0 if the series uses side 1 or
    // both.
    if (s == 12) {
      if (c == 11 || c == 12) {
        set(0);
      } else if (c == 10) {
        set(1);
      } else {
        set(0);
        set(1);
      }
    } else if (s == 10 || s == 11) {
      const int side = s - 10;
      if (s == c) {
        // The study shares this side with the series, so the range is widened, not replaced: a
        // side at 10 to 50 and a study at 0 to 80 give 0 to 80.
        m_pChart->SetMaxValue(side, std::max(m_pChart->GetMaxValue(side), high));
        m_pChart->SetMinValue(side, std::min(m_pChart->GetMinValue(side), low));
      } else {
        set(side);
      }
    }
    return;
  }
  // Without a view the study's own side stands in for the pane's, so both sides are set.
  const int p = view ? view->GetPaneStudyScaleSide(m_pChart->GetPaneIndex()) : s;
  if (s == p || s == 12) {
    set(0);
    set(1);
  } else if (s == 10 || s == 11) {
    set(s - 10);
  }
}

// ---- mouse hits ----

bool CStudyVolume::HitTestBars(CChartPoint point, int32_t bar) const {
  if (!m_pChart || !HasData() || bar < 0) return false;
  const int side = ValueSide();
  const auto pointOf = [this, side](int32_t b, CChartPoint& pt) {
    const CPriceBar* priceBar = m_pSeries->PeekBar(b);
    if (!priceBar) return false;
    pt = {m_pChart->BarToX(b), m_pChart->ValueToY(GetBarValue(priceBar), side)};
    return true;
  };
  const int32_t y0 = m_pChart->ValueToY(0.0, side);
  const int type = m_lineStyles[0].lineType;
  if (type == kTypeHistogram || type == kTypeDots || type == kTypeBars) {
    const int32_t h = m_pChart->GetTickWidth();
    // The neighbours are tried as well, because their shapes can reach under the pointer.
    for (int32_t b = bar - 1; b <= bar + 1; ++b) {
      CChartPoint pt;
      if (!pointOf(b, pt)) continue;
      if (type == kTypeHistogram) {
        const int32_t xs[2] = {pt.x, pt.x};
        const int32_t ys[2] = {pt.y, y0};
        if (CChart::IsPointOnSegment(point, xs, ys)) return true;
      } else if (type == kTypeDots) {
        const double dx = static_cast<double>(point.x) - pt.x;
        const double dy = static_cast<double>(point.y) - pt.y;
        // Hits within a radius of just over two pixels: an offset of 2 and 0 gives 4 and hits, 2
        // and 1 gives 5 and misses.
        if (dx * dx + dy * dy < 5.0) return true;
      } else if (point.x >= pt.x - h && point.x <= pt.x + h && point.y >= std::min(pt.y, y0) &&
                 point.y <= std::max(pt.y, y0)) {
        return true;
      }
    }
    return false;
  }
  // The joined line is hit on the segments to either side of the bar. A single visible bar has no
  // segment, and at the ends of the view the segment leading out of it is not tested.
  int32_t first = 0;
  int32_t last = -1;
  if (!VisibleBars(first, last) || first == last) return false;
  CChartPoint a;
  CChartPoint b;
  if (!pointOf(bar, b)) return false;
  if (bar != first && pointOf(bar - 1, a)) {
    const int32_t xs[2] = {a.x, b.x};
    const int32_t ys[2] = {a.y, b.y};
    if (CChart::IsPointOnSegment(point, xs, ys)) return true;
  }
  if (bar != last && pointOf(bar + 1, a)) {
    const int32_t xs[2] = {b.x, a.x};
    const int32_t ys[2] = {b.y, a.y};
    if (CChart::IsPointOnSegment(point, xs, ys)) return true;
  }
  return false;
}

bool CStudyVolume::HitTest(CChartPoint point, int32_t bar) { return HitTestBars(point, bar); }

bool CStudyVolumeInterval::HitTest(CChartPoint point, int32_t bar) {
  if (HitTestBars(point, bar)) return true;
  // The average can be hit only where it is drawn.
  if (!HasData() || !m_showAverage) return false;
  // The base call needs somewhere to return the study it hit; here only whether there was a hit
  // matters.
  CStudy* out = nullptr;
  return CStudy::HitTest(point, bar, out) != 0;
}

// ---- archive ----

namespace {

// The interval study's field tags, in the order the block writes them.
enum EIntervalTag { kPeriodTag, kShowAverageTag, kDownColorTag };

// The enumerators index the array, so both must keep the same order. The values identify fields in
// saved archives: with a changed one, existing archives would no longer match and their field
// would fall back to its default.
const CGuid& IntervalTag(EIntervalTag which) {
  static const CGuid tags[] = {
      CGuid::FromFields(0x9EE27232, 0x09D4, 0x48E0, {0x85, 0x2A, 0xC2, 0xD5, 0x7E, 0x33, 0xB0, 0xCD}),
      CGuid::FromFields(0xC10D36EE, 0xE8FA, 0x4E00, {0x84, 0x56, 0x6E, 0x41, 0x8A, 0x86, 0xE5, 0xE8}),
      CGuid::FromFields(0x4D91860E, 0x84AD, 0x4711, {0x8B, 0x45, 0xA9, 0x41, 0x51, 0xB4, 0x2B, 0xB4})};
  return tags[which];
}

}  // namespace

void CStudyVolumeInterval::Serialize(CArchive& ar) {
  // The common part comes first in both directions, and the tagged fields follow it in the order
  // they are written.
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteGuid(IntervalTag(kPeriodTag));
    ar.WriteWord(m_period);
    ar.WriteGuid(IntervalTag(kShowAverageTag));
    ar.WriteInt(m_showAverage);
    ar.WriteGuid(IntervalTag(kDownColorTag));
    ar.WriteByte(static_cast<uint8_t>(IsPaletteIndex(m_downColor) ? m_downColor : kDefaultDownColor));
    return;
  }
  // Each field is optional: a missing tag leaves its default and the next
  // tag is tried at the same place.
  uint16_t period = kDefaultPeriod;
  int32_t show = 1;
  // Starts from the colour the study already has, so an archive without this tag leaves it
  // unchanged.
  int32_t down = m_downColor;
  if (ar.ReadGuidTag(IntervalTag(kPeriodTag))) period = ar.ReadWord();
  if (ar.ReadGuidTag(IntervalTag(kShowAverageTag))) show = ar.ReadInt();
  if (ar.ReadGuidTag(IntervalTag(kDownColorTag))) down = ar.ReadByte();
  // A period the page would refuse (0 included) is the built-in one, and a
  // colour outside the palette keeps the constructed one.
  m_period = period >= 1 && period <= kMaxAveragePeriod ? period : kDefaultPeriod;
  // Any nonzero number read becomes 1, so the member holds just 0 or 1 after loading.
  m_showAverage = show != 0 ? 1 : 0;
  if (IsPaletteIndex(down)) m_downColor = down;
}
