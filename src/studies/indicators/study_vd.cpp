/*
 * Sums the volume of the bars between the view's first and last visible key into a map from
 * rounded close to volume, and draws each entry as a horizontal bar scaled against the largest
 * one. New data, a new bar and a changed last bar all end in Compute, which rebuilds the whole
 * map. Draw turns the map into rectangles in m_bars; hit testing and tip text read those, so they
 * answer for the last drawing, not for a table rebuilt since.
 */
#include "studies/indicators/study_vd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/chart_element.h"
#include "chart/chart_format.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"

namespace {

constexpr int kLevelDigits = 6;
constexpr int kTipDigits = 5;
// 4096 remembered levels.
constexpr int kMemoBits = 12;

}  // namespace

CStudyVD::CStudyVD() { Init(); }

CStudyVD::CStudyVD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int16_t placement)
    : CStudy(chart, series, seriesIndex) {
  SetPlacement(placement);
  Init();
}

CStudyVD::~CStudyVD() = default;

void CStudyVD::Init() {
  m_lineCount = 1;
  m_type = 564;
  LoadDefaultStyles();
}

void CStudyVD::SetPlacement(int16_t placement) {
  m_placement = placement == kPlacementRight ? kPlacementRight : kPlacementLeft;
}

// ---- computation ----

double& CStudyVD::VolumeOf(double close) {
  uint64_t bits = 0;
  std::memcpy(&bits, &close, sizeof bits);
  // The shift and the multiplication spread the close's bits upwards, because the slot is taken
  // from the top 12 bits, giving 0 to 4095. Compute must have sized m_levelMemo before this runs.
  bits ^= bits >> 29;
  bits *= 0x9E3779B97F4A7C15ull;
  CLevelMemo& memo = m_levelMemo[static_cast<size_t>(bits >> (64 - kMemoBits))];
  // Compared by bits, so that 0.0 and -0.0 (and NaNs) keep their own
  // entries.
  if (!memo.used || std::memcmp(&memo.close, &close, sizeof close) != 0) {
    memo.close = close;
    memo.level = RoundSignificant(close, kLevelDigits);
    memo.used = true;
    // The slot's pointer belonged to another close; clearing it forces the lookup below even
    // within the same build.
    memo.volume = nullptr;
  }
  if (!memo.volume || memo.build != m_build) {
    // Inserts the level at 0.0 when it is new. The pointer outlasts later insertions, since
    // std::map does not move its nodes, and goes stale only when Compute clears the map and
    // advances m_build.
    memo.volume = &m_table[memo.level];
    memo.build = m_build;
  }
  return *memo.volume;
}

void CStudyVD::AddToTable(const CPriceBar& bar) {
  double& volume = VolumeOf(bar.GetClose());
  volume += bar.GetVolume();
  if (volume >= m_largest) m_largest = volume;
}

void CStudyVD::Compute(const CPriceBar* pending) {
  ClearValues();
  m_table.clear();
  // After the count has gone all the way round no remembered entry may
  // pass for the new table's.
  if (++m_build == 0) {
    for (CLevelMemo& memo : m_levelMemo) memo.volume = nullptr;
    m_build = 1;
  }
  m_largest = 0.0;
  const IChartStudyView* view = GetView();
  if (!m_pSeries || !view) return;
  // Sized once and kept over rebuilds: a returning close reuses its rounded level and only looks
  // up its entry again.
  if (m_levelMemo.empty()) m_levelMemo.resize(size_t{1} << kMemoBits);
  const CTimeKey first = view->GetFirstVisibleKey();
  const CTimeKey last = view->GetLastVisibleKey();
  const int32_t count = m_pSeries->GetBarCount();
  for (int32_t i = 0; i < count; ++i) {
    const CPriceBar& bar = *m_pSeries->PeekBar(i);
    if (bar.GetTime() < first) continue;
    // Relies on bars in ascending time: the first one past the visible range ends the scan, and
    // the pending bar, later still, is left out too.
    if (bar.GetTime() > last) return;
    AddToTable(bar);
  }
  if (pending && !(pending->GetTime() < first) && !(pending->GetTime() > last)) AddToTable(*pending);
}

void CStudyVD::SetStudyData() { Compute(nullptr); }

// The bar is not in the series yet: it is counted with the visible bars
// here, as the next full computation will count it.
void CStudyVD::AddBar(const CPriceBar& bar, int32_t /*position*/) {
  Compute(&bar);
  CheckMinder();
}

// Rebuilt whole because the last bar's close may have moved to another level, and its earlier
// share of the table is not remembered.
void CStudyVD::UpdateLastBar() { Compute(nullptr); }

// ---- placing ----

int32_t CStudyVD::VolumeToX(double volume) const {
  const IChartStudyView* view = GetView();
  if (!m_pChart || !view) return 0;
  const CChartRect pane = view->GetPaneRect(0);
  const int32_t quarter = (pane.right - pane.left) / 4;
  // Every level at zero volume (or a volume that is not a number) has no
  // length.
  double fraction = m_largest > 0.0 ? volume / m_largest : 0.0;
  // Converting a NaN or an infinity to an integer is undefined, so it must be caught before the
  // cast below.
  if (!std::isfinite(fraction)) fraction = 0.0;
  // The largest level spans a quarter of the pane: in a pane 800 wide, half the largest volume
  // gives 100.
  const int32_t length = static_cast<int32_t>(fraction * quarter);
  if (m_placement == kPlacementRight) return m_pChart->GetPlotRect().right - length;
  return m_pChart->GetFirstBarX() + length;
}

int32_t CStudyVD::PriceToY(double price) const {
  const IChartStudyView* view = GetView();
  if (!m_pChart || !view) return 0;
  const int side = view->GetSeriesScaleSide(0) == 11 ? 1 : 0;
  return m_pChart->ValueToY(price * m_multiplier, side);
}

// ---- drawing and hit testing ----

void CStudyVD::Draw(CChartDC& dc) {
  // Emptied before the early return, so that no rectangle of an earlier drawing can still be hit.
  m_bars.clear();
  const IChartStudyView* view = GetView();
  if (m_table.empty() || !m_pChart || !view) return;
  m_bars.reserve(m_table.size());
  for (const auto& [level, volume] : m_table) m_bars.push_back({{}, level, volume});

  const int16_t side = view->GetScaleSide();
  const CChartRect pane = view->GetPaneRect(0);
  const CChartRect plot = m_pChart->GetPlotRect();
  const bool right = m_placement == kPlacementRight;
  int32_t edge = 0;
  if (right)
    edge = side == 10 ? pane.right + 2 : plot.right;
  else
    edge = side == 11 ? pane.left - 2 : plot.left + 1;
  const int32_t barWidth = std::max<int32_t>(1, m_pChart->GetTickWidth());
  // At least 2 either side of the level, so a tick width of 1 still gives a bar 4 high; a width of
  // 6 gives 8.
  const int32_t half = std::max(barWidth / 2 + 1, 2);

  const ChartColor colour = GetLineColor(0);
  dc.Save();
  for (CVDBar& bar : m_bars) {
    const int32_t x = VolumeToX(bar.volume);
    const int32_t y = PriceToY(bar.price);
    bar.rect = right ? CChartRect{x, y - half, edge, y + half} : CChartRect{edge, y - half, x, y + half};
    dc.FillRect(bar.rect, colour);
  }
  dc.Restore();
}

bool CStudyVD::HitTest(CChartPoint point, int32_t /*bar*/) {
  return std::any_of(m_bars.begin(), m_bars.end(), [point](const CVDBar& b) { return b.rect.Contains(point); });
}

std::string CStudyVD::GetTipText(CChartPoint point) const {
  // Bars follow the map's ascending order, so where rectangles overlap the lowest price is the one
  // told.
  for (const CVDBar& b : m_bars)
    if (b.rect.Contains(point))
      return "Price:" + FormatSignificant(b.price, kTipDigits) + "\nVolume:" + FormatSignificant(b.volume, kTipDigits);
  return std::string();
}

void CStudyVD::DrawSelectionHandles(CChartDC& dc, int /*flag*/) {
  if (m_table.empty() || !m_pChart) return;
  const size_t count = m_table.size();
  const CChartRect plot = m_pChart->GetPlotRect();
  size_t index = 0;
  for (const auto& [level, volume] : m_table) {
    // Handles go to the first, middle and last level: 0, 2 and 4 of five. With one or two levels
    // the positions coincide, and the single test keeps a handle from being drawn twice.
    if (index == 0 || index == count - 1 || index == count / 2) {
      const int32_t y = PriceToY(level);
      if (y >= plot.top && y <= plot.bottom) DrawSelectHandle(dc, VolumeToX(volume), y);
    }
    ++index;
  }
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyVD::CreateParamData() {
  auto page = std::make_unique<CStdVDParaData>(this, GetNameId(), false);
  page->SetParameters(&m_placement);
  return page;
}

void CStudyVD::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(static_cast<uint16_t>(m_placement));
    return;
  }
  // Read back through SetPlacement, so an unknown stored value becomes the left edge. The word
  // follows the base class's data in both directions.
  SetPlacement(static_cast<int16_t>(ar.ReadWord()));
}
