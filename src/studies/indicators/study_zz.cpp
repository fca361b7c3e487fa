/*
 * Draws straight legs between turning points, where a turn counts once the price has come back
 * from its extreme by a set distance or percentage. FindPivot searches for the next turn,
 * ComputeTail chains the searches and draws the legs, and Compute first picks the starting price.
 * Confirmed pivots are kept with the bar that confirmed them, so LiveStep can return to the last
 * one still valid and redo just the bars after it. The line must reach m_pivot's bar before
 * ComputeTail runs.
 */
#include "studies/indicators/study_zz.h"

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"

namespace {

constexpr int32_t kFieldHighLow = 4;
constexpr uint16_t kBlockWord = 8888;

const CGuid& AmountTag() {
  static const CGuid tag =
      CGuid::FromFields(0x06604011, 0x5DD5, 0x436F, {0xA9, 0x30, 0x61, 0xCC, 0x8B, 0xBD, 0xB6, 0x84});
  return tag;
}

}  // namespace

CStudyZZ::CStudyZZ() {
  m_lineCount = 1;
  m_type = 559;
  m_lineStyles[0].color = 23;
  LoadDefaultStyles();
}

CStudyZZ::CStudyZZ(CChart* chart, CPriceSeries* series, int16_t seriesIndex, double amount, int32_t mode)
    : CStudySMA(chart, series, seriesIndex, static_cast<uint16_t>(mode), kLineMaskGroup), m_mode(mode) {
  SetAmount(amount);
  m_lineCount = 1;
  m_type = 559;
  m_lineStyles[0].color = 2;
  LoadDefaultStyles();
}

void CStudyZZ::SetAmount(double amount) {
  // NaN and infinity become the default; a finite amount outside the range goes to the nearer
  // bound.
  m_amount = std::isfinite(amount) ? std::fmin(std::fmax(amount, kMinAmount), kMaxAmount) : kDefaultAmount;
}

uint16_t CStudyZZ::GetPeriod2(int) const { return static_cast<uint16_t>(m_mode & 0xFFFF); }

double CStudyZZ::GetDoubleParam(int) const { return m_amount; }

// ---- the search ----

void CStudyZZ::ReadColumns(const CPriceBar* extra, Bars& bars) const {
  const int32_t held = m_pSeries->GetBarCount();
  bars.first = 0;
  bars.count = held + (extra ? 1 : 0);
  bars.open = bars.high = bars.low = bars.close = nullptr;
  switch (m_priceField) {
    case 0: bars.open = SeriesColumn(*m_pSeries, extra, kColumnOpen, bars.ownOpen).data(); break;
    case 1: bars.high = SeriesColumn(*m_pSeries, extra, kColumnHigh, bars.ownHigh).data(); break;
    case 2: bars.low = SeriesColumn(*m_pSeries, extra, kColumnLow, bars.ownLow).data(); break;
    case 3: bars.close = SeriesColumn(*m_pSeries, extra, kColumnClose, bars.ownClose).data(); break;
    case kFieldHighLow:
      bars.high = SeriesColumn(*m_pSeries, extra, kColumnHigh, bars.ownHigh).data();
      bars.low = SeriesColumn(*m_pSeries, extra, kColumnLow, bars.ownLow).data();
      break;
    default: break;
  }
  if (bars.count == 0) return;
  bars.firstPrice = GetPrice(held > 0 ? *m_pSeries->PeekBar(0) : *extra);
  bars.lastPrice = GetPrice(extra ? *extra : *m_pSeries->PeekBar(held - 1));
}

// Copies the bars from `first` on, so a live step costs the bars since the last pivot and not the
// whole series.
void CStudyZZ::ReadBars(int32_t first, const CPriceBar* extra, Bars& bars) const {
  const int32_t held = m_pSeries ? m_pSeries->GetBarCount() : 0;
  bars.first = first;
  bars.count = held + (extra ? 1 : 0);
  const size_t n = static_cast<size_t>(std::max(0, bars.count - first));
  for (auto* v : {&bars.ownOpen, &bars.ownHigh, &bars.ownLow, &bars.ownClose}) v->resize(n);
  auto put = [&](const CPriceBar& bar, size_t at) {
    bars.ownOpen[at] = bar.GetOpen();
    bars.ownHigh[at] = bar.GetHigh();
    bars.ownLow[at] = bar.GetLow();
    bars.ownClose[at] = bar.GetClose();
  };
  for (int32_t i = first; i < held; ++i) put(*m_pSeries->PeekBar(i), bars.At(i));
  if (extra && n > 0) put(*extra, n - 1);
  bars.open = bars.ownOpen.data();
  bars.high = bars.ownHigh.data();
  bars.low = bars.ownLow.data();
  bars.close = bars.ownClose.data();
  if (n == 0) return;
  bars.firstPrice = GetPrice(first < held ? *m_pSeries->PeekBar(first) : *extra);
  bars.lastPrice = GetPrice(extra ? *extra : *m_pSeries->PeekBar(held - 1));
}

bool CStudyZZ::SearchPrice(const Bars& bars, int32_t i, double r, double& price) const {
  const size_t at = bars.At(i);
  switch (m_priceField) {
    case 0: price = bars.open[at]; return true;
    case 1: price = bars.high[at]; return true;
    case 2: price = bars.low[at]; return true;
    case 3: price = bars.close[at]; return true;
    case kFieldHighLow:
      // The bar counts by whichever end lies farther from the leg's start, the low on a tie: from
      // 100, a bar of 97 to 104 gives 104.
      price = std::fabs(bars.low[at] - r) >= std::fabs(bars.high[at] - r) ? bars.low[at] : bars.high[at];
      return true;
    default: return false;
  }
}

// In mode 0 the amount is a percentage of `base`, else a price distance. With amount 5 and base
// 200, mode 0 needs a move of 10, another mode one of 5.
bool CStudyZZ::Moves(double price, double base) const {
  if (m_mode != 0) return std::fabs(price - base) >= m_amount;
  // A percentage of a base at or below 0 means nothing: no move passes.
  if (!(base > 0)) return false;
  return std::fabs(price - base) / base * 100.0 >= m_amount;
}

// Keeps the farthest price beyond the start as a candidate and confirms it once a later price
// turns back from it far enough. With closes 100, 110, 120, 108 and a distance of 5, first 110 and
// then 120 is the candidate, and 108 confirms 120 at bar 2 with confirmedAt 3. On false, `result`
// may still hold an unconfirmed candidate, which ComputeTail draws. Direction is 1 for up, 0 for
// down and -1 for not yet known.
bool CStudyZZ::FindPivot(const Bars& bars, const Pivot& start, Pivot& result, int32_t& confirmedAt) const {
  result = Pivot{};
  if (start.bar < 0 || start.bar + 1 >= bars.count) return false;
  const double r = start.price;
  double extreme = r;
  int32_t direction = start.direction;
  for (int32_t i = start.bar + 1; i < bars.count; ++i) {
    double p = 0;
    if (!SearchPrice(bars, i, r, p)) return false;
    if (Moves(p, r)) {
      const int32_t g = p - r > 0 ? 1 : 0;
      if (direction == -1) {
        result = {p, i, g};
        direction = g;
        extreme = p;
      } else if (g == direction && ((g == 1 && p >= extreme) || (g == 0 && p <= extreme))) {
        // On an equal extreme the later bar becomes the candidate.
        result = {p, i, g};
        extreme = p;
      }
    }
    const int32_t turn = p - extreme > 0 ? 1 : 0;
    // A candidate must exist and its price be above 0; a turn at or below 0 is not confirmed.
    if (Moves(p, extreme) && turn != direction && result.price > 0 && result.bar > 0) {
      result.direction = turn;
      confirmedAt = i;
      return true;
    }
  }
  return false;
}

// ---- the line ----

void CStudyZZ::AppendLeg(double from, int32_t j, double to, int32_t k) {
  CStudyValueArray& line = m_values[0];
  if (k <= j) return;
  // The point at `j` is already there and is not written. From 100 at bar 2 to 110 at bar 4 the
  // step is 5: bar 3 gets 105, bar 4 gets 110.
  const double step = (to - from) / (k - j);
  double value = from;
  // In a gapless run from bar 0 the bar number is the index, so values that already have a place
  // are written straight in.
  if (line.IsRun() && !line.empty() && line.FirstBar() == 0 && static_cast<size_t>(k) < line.size()) {
    double* out = line.ValueData();
    for (int32_t b = j + 1; b <= k; ++b) {
      value += step;
      out[b] = value;
    }
    return;
  }
  for (int32_t b = j + 1; b <= k; ++b) {
    value += step;
    const auto at = static_cast<size_t>(b);
    if (at < line.size())
      line[at] = {b, value};
    else
      line.push_back({b, value});
  }
}

double CStudyZZ::EndValue(const Bars& bars, double from) const {
  const size_t last = bars.At(bars.count - 1);
  if (m_priceField == kFieldHighLow)
    return std::fabs(bars.low[last] - from) >= std::fabs(bars.high[last] - from) ? bars.low[last] : bars.high[last];
  return bars.lastPrice;
}

void CStudyZZ::ComputeTail(const Bars& bars) {
  const int32_t last = bars.count - 1;
  for (;;) {
    Pivot found;
    int32_t confirmedAt = 0;
    if (FindPivot(bars, m_pivot, found, confirmedAt)) {
      // Drawn before m_pivot moves on, since the leg starts from the old pivot. Each found pivot
      // lies past the old one, so the loop ends.
      AppendLeg(m_pivot.price, m_pivot.bar, found.price, found.bar);
      m_pivot = found;
      m_confirmed.push_back({found, confirmedAt});
      continue;
    }
    // Legs to an unconfirmed candidate and on to the last bar are provisional: they stay out of
    // m_confirmed, and the next live step redraws them.
    if (found.bar > 0) {
      AppendLeg(m_pivot.price, m_pivot.bar, found.price, found.bar);
      if (found.bar + 1 < bars.count) AppendLeg(found.price, found.bar, EndValue(bars, found.price), last);
    } else if (m_pivot.bar + 1 < bars.count) {
      AppendLeg(m_pivot.price, m_pivot.bar, EndValue(bars, m_pivot.price), last);
    }
    return;
  }
}

void CStudyZZ::Compute(const Bars& bars) {
  m_values[0].clear();
  m_confirmed.clear();
  m_pivot = Pivot{};
  m_startSettled = true;
  if (bars.count <= 0) return;
  double start = bars.firstPrice;
  if (m_priceField == kFieldHighLow) {
    const double high0 = bars.high[0];
    const double low0 = bars.low[0];
    // The first bar offers two starts, its high and its low. A single confirmed search decides; if
    // both confirm, the earlier pivot wins, and on the same bar the larger move.
    Pivot fromHigh, fromLow;
    int32_t at = 0;
    const bool highFound = FindPivot(bars, {high0, 0, -1}, fromHigh, at);
    const bool lowFound = FindPivot(bars, {low0, 0, -1}, fromLow, at);
    if (highFound && !lowFound) {
      start = high0;
    } else if (lowFound && !highFound) {
      start = low0;
    } else if (highFound && lowFound) {
      const double dh = std::fabs(fromHigh.price - high0);
      const bool lowFirst =
          fromLow.bar < fromHigh.bar || (fromLow.bar == fromHigh.bar && std::fabs(fromLow.price - low0) > dh);
      start = lowFirst ? low0 : high0;
    }
    // Until both searches confirm, a later bar may still change the choice.
    m_startSettled = highFound && lowFound && start > 0;
    if (!(highFound || lowFound) || !(start > 0)) {
      const size_t last = bars.At(bars.count - 1);
      // With no usable start so far, take the end with the wider reach to the last bar. A first
      // bar of 10 to 12 and a last of 11 to 15 compare 5 with 1 and start at 10.
      start = std::fabs(low0 - bars.high[last]) >= std::fabs(high0 - bars.low[last]) ? low0 : high0;
    }
  }
  m_pivot = {start, 0, -1};
  // The start goes in as the first entry and LiveStep does not pop it, so there is a pivot to go
  // on from.
  m_confirmed.push_back({m_pivot, 0});
  // The legs reach the last bar, each on from where the one before ended:
  // every bar gets one point, written in place.
  m_values[0].Run(0, static_cast<size_t>(bars.count))[0] = start;
  ComputeTail(bars);
}

void CStudyZZ::SetStudyData() {
  ClearValues();
  m_confirmed.clear();
  m_pivot = Pivot{};
  if (!m_pSeries || !IsPricedSeries() || m_pSeries->GetBarCount() == 0) return;
  ReadColumns(nullptr, m_bars);
  Compute(m_bars);
}

void CStudyZZ::LiveStep(const CPriceBar* extra, int32_t changed) {
  if (!m_startSettled || m_confirmed.empty()) {
    ReadColumns(extra, m_bars);
    Compute(m_bars);
    return;
  }
  // Pivots confirmed by a bar that changed are found again; the ones
  // before stay as they are.
  while (m_confirmed.size() > 1 && m_confirmed.back().confirmedAt >= changed) m_confirmed.pop_back();
  m_pivot = m_confirmed.back().pivot;
  // Keeps bars 0 to the pivot: a pivot at bar 7 leaves 8 points, and ComputeTail then adds from
  // bar 8.
  m_values[0].Truncate(static_cast<size_t>(m_pivot.bar) + 1);
  ReadBars(m_pivot.bar, extra, m_bars);
  ComputeTail(m_bars);
}

void CStudyZZ::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || !IsPricedSeries()) return;
  // The new bar is searched and drawn as the series' next bar, so the line
  // is the one a full computation gives once the series holds it.
  if (m_values[0].empty()) {
    ClearValues();
    ReadColumns(&bar, m_bars);
    Compute(m_bars);
  } else {
    LiveStep(&bar, position);
  }
  CheckMinder();
}

void CStudyZZ::UpdateLastBar() {
  if (!m_pSeries || !IsPricedSeries() || m_values[0].empty() || m_pSeries->GetBarCount() == 0) return;
  LiveStep(nullptr, m_pSeries->GetBarCount() - 1);
}

// ---- parameters ----

void CStudyZZ::FillDefaults() {
  m_amount = kDefaultAmount;
  m_mode = 0;
  SetPriceField(3);
}

void CStudyZZ::FillDefaultParams(CStudyParamData& page) {
  if (auto* zz = dynamic_cast<CStdZzParaData*>(&page)) {
    zz->m_reversalAmount = kDefaultAmount;
    zz->m_method = 0;
    return;
  }
  FillDefaults();
}

std::unique_ptr<CStudyParamData> CStudyZZ::CreateParamData() {
  auto page = std::make_unique<CStdZzParaData>(this, GetNameId(), false);
  // The page gets the amount member itself, while price and mode go through copies; Properties
  // therefore bounds the amount again afterwards.
  page->SetParameters(&m_sheetPrice, &m_amount, &m_sheetMode);
  return page;
}

bool CStudyZZ::Properties() {
  m_sheetMode = static_cast<int16_t>(m_mode);
  m_sheetPrice = m_priceField;
  const bool ok = CStudy::Properties();
  // Whatever closed the sheet; a cancelled one left the copies as they were.
  m_mode = m_sheetMode;
  SetPriceField(m_sheetPrice);
  SetAmount(m_amount);
  return ok;
}

// ---- archive ----

void CStudyZZ::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteInt(m_mode);
    // Fills the place where the older form kept its amount. Reading takes this word in both forms,
    // and the tag after it tells which one it is.
    ar.WriteWord(kBlockWord);
    ar.WriteGuid(AmountTag());
    ar.WriteDouble(m_amount);
    return;
  }
  m_mode = ar.ReadInt();
  const uint16_t word = ar.ReadWord();
  // The older form kept a whole-number amount in the word.
  SetAmount(ar.ReadGuidTag(AmountTag()) ? ar.ReadDouble() : static_cast<double>(word));
}
