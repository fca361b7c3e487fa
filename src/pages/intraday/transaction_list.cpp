/*
 * Accumulates transactions into one row per price and keeps those rows in the order of the chosen
 * sort column. A full build and a single live transaction both go through AddOne, which puts the
 * volume under B, A or X, and InsertRow, which merges the row or finds its place. That place comes
 * from a binary search, so the rows must already follow the current column and direction whenever
 * one is inserted. After a build or a live transaction the bars receive the rows again and the
 * page is told the row count.
 */
#include "pages/intraday/transaction_list.h"

#include <strings.h>
#include <algorithm>
#include <cmath>

#include "history/ticks/tick_list.h"
#include "history/ticks/tick_record.h"
#include "pages/intraday/intraday_store.h"
#include "platform/format.h"
#include "platform/trim.h"

namespace {

// Prices this close are one row.
constexpr double kSamePrice = 0.0001;

bool SamePrice(double a, double b) { return std::fabs(a - b) < kSamePrice; }

double SortKey(const CPriceVolumeRow& row, int column) {
  switch (column) {
    case 1: return row.Total();
    case 2: return row.volumeB;
    case 3: return row.volumeA;
    case 4: return row.volumeX;
    default: return row.price;
  }
}

// Digits after the point, trailing zeros included: "23.50" gives 2, and "23" or "23." gives 0.
int PriceDecimals(const std::string& priceText) {
  const std::string_view t = Trim(priceText);
  const size_t dot = t.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(t.size() - dot - 1);
}

void AddVolumes(CPriceVolumeRow& into, const CPriceVolumeRow& from) {
  into.volumeB += from.volumeB;
  into.volumeA += from.volumeA;
  into.volumeX += from.volumeX;
}

}  // namespace

CTransactionList::CTransactionList(ITransactionListOwner* owner, IPriceVolumeBars* bars)
    : m_pOwner(owner), m_pBars(bars) {}

int CTransactionList::Build(CTickList* ticks) { return BuildFrom(ticks, 0); }

int CTransactionList::BuildFiltered(CTickList* ticks, unsigned minVolume) {
  return BuildFrom(ticks, static_cast<double>(minVolume));
}

int CTransactionList::BuildFrom(CTickList* ticks, double minVolume) {
  if (!ticks || ticks->GetCount() == 0) return 0;
  // A rebuild replaces the rows; building twice must not count twice.
  m_rows.clear();
  m_dLargestTotal = 0;
  m_strSymbol = std::string(Trim(ticks->GetSymbol()));
  for (int32_t i = 0; i < ticks->GetCount(); ++i) {
    const CTickRecord* tick = ticks->PeekTick(i);
    if (tick && tick->GetVolume() >= minVolume) AddOne(*tick);
  }
  if (m_pBars) {
    m_pBars->SetAxisMaximum(m_dLargestTotal);
    m_pBars->ClearRows();
    m_pBars->AppendRows(&m_rows, m_nDecimals);
    m_pBars->UpdateScrollBar();
    m_pBars->RepaintNow();
  }
  TellPage();
  return 1;
}

void CTransactionList::OnSymbolTick(const std::string& symbol, const CTickRecord* tick) {
  const std::string_view s = Trim(symbol);
  // The trimmed text need not end in NUL, so the compare is bounded by its length; equal lengths
  // are checked first, or a mere prefix would match.
  if (!tick || s.size() != m_strSymbol.size() || strncasecmp(s.data(), m_strSymbol.data(), s.size()) != 0) return;
  AddTick(tick);
}

void CTransactionList::AddTick(const CTickRecord* tick) {
  if (!tick) return;
  const bool grew = AddOne(*tick);
  if (m_pBars) {
    // The axis needs a new end only when a row outgrew the old maximum; the rows are handed over
    // anew either way.
    if (grew) m_pBars->SetAxisMaximum(m_dLargestTotal);
    // The bars follow the live rows, not only the last full build.
    m_pBars->ClearRows();
    m_pBars->AppendRows(&m_rows, m_nDecimals);
    m_pBars->UpdateScrollBar();
    m_pBars->RepaintNow();
  }
  TellPage();
}

bool CTransactionList::AddOne(const CTickRecord& tick) {
  if (IsUncountedTick(tick)) return false;
  // Only ever rises, so that all prices are shown with the longest fraction met.
  m_nDecimals = std::max(m_nDecimals, PriceDecimals(tick.GetPriceText()));
  CPriceVolumeRow row;
  row.price = tick.GetPrice();
  switch (tick.GetType()) {
    case 'B': row.volumeB = tick.GetVolume(); break;
    case 'A': row.volumeA = tick.GetVolume(); break;
    default: row.volumeX = tick.GetVolume(); break;
  }
  const double before = m_dLargestTotal;
  InsertRow(row);
  return m_dLargestTotal > before;
}

bool CTransactionList::Before(const CPriceVolumeRow& a, const CPriceVolumeRow& b) const {
  // Strict in both directions, as std::sort requires: of two rows with equal keys, neither comes
  // before the other.
  const double ka = SortKey(a, m_nSortColumn), kb = SortKey(b, m_nSortColumn);
  return m_nDirection == 0 ? ka > kb : ka < kb;
}

size_t CTransactionList::FindPosition(const CPriceVolumeRow& row) const {
  // A new row whose key is already present lands in front of its equals.
  return static_cast<size_t>(
      std::partition_point(m_rows.begin(), m_rows.end(), [&](const CPriceVolumeRow& r) { return Before(r, row); }) -
      m_rows.begin());
}

void CTransactionList::InsertRow(CPriceVolumeRow row) {
  if (m_nSortColumn == 0) {
    const size_t pos = FindPosition(row);
    // A price within the tolerance may sort just before or just after.
    for (size_t at : {pos, pos - 1}) {
      // With pos 0, pos - 1 wraps to the largest size_t and the bounds test drops it. Highest
      // first, a stored 23.45001 still sorts before a new 23.45, so it is found at pos - 1.
      if (at < m_rows.size() && SamePrice(m_rows[at].price, row.price)) {
        AddVolumes(m_rows[at], row);
        m_dLargestTotal = std::max(m_dLargestTotal, m_rows[at].Total());
        return;
      }
    }
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(pos), row);
  } else {
    // Under a volume column the price does not tell where a row stands, hence the linear search.
    // The merged total may belong elsewhere, so the old row is taken out and the sum inserted
    // afresh.
    const auto same = std::find_if(m_rows.begin(), m_rows.end(),
                                   [&](const CPriceVolumeRow& r) { return SamePrice(r.price, row.price); });
    if (same != m_rows.end()) {
      // The first price seen stays, so repeated near matches cannot make it drift.
      row.price = same->price;
      AddVolumes(row, *same);
      m_rows.erase(same);
    }
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(FindPosition(row)), row);
  }
  m_dLargestTotal = std::max(m_dLargestTotal, row.Total());
}

void CTransactionList::Clear() {
  m_rows.clear();
  m_dLargestTotal = 0;
  m_nSortColumn = 0;
  m_nDirection = 0;
  std::fill(std::begin(m_columnDirections), std::end(m_columnDirections), 0);
  if (m_pBars) {
    m_pBars->ClearRows();
    m_pBars->RepaintNow();
  }
}

void CTransactionList::SortByColumn(int column) {
  if (m_rows.empty() || column < 0 || column >= kColumns) return;
  m_nSortColumn = column;
  // Each column keeps its own last direction: a return to a column turns round the order it had
  // there, whatever was sorted in between.
  m_nDirection = m_columnDirections[column] ? 0 : 1;
  std::sort(m_rows.begin(), m_rows.end(),
            [&](const CPriceVolumeRow& a, const CPriceVolumeRow& b) { return Before(a, b); });
  m_columnDirections[column] = m_nDirection;
  if (m_pOwner) m_pOwner->SetPriceListItemCount(static_cast<int>(m_rows.size()));
}

void CTransactionList::ShowControls(bool show) {
  if (m_pBars) m_pBars->ShowBars(show);
  if (m_pOwner) m_pOwner->ShowPriceControls(show);
}

void CTransactionList::TellPage() {
  if (!m_pOwner) return;
  m_pOwner->SetPriceListItemCount(static_cast<int>(m_rows.size()));
  m_pOwner->RefreshStatusLine();
}

std::string CTransactionList::FormatVolume(double value) {
  if (value >= 1000000) return FormatC("%.2fM ", value * 0.000001);
  if (value >= 10000) return FormatC("%.2fK ", value * 0.001);
  return FormatC("%.0f ", value);
}

std::string CTransactionList::CellText(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return {};
  const CPriceVolumeRow& r = m_rows[static_cast<size_t>(row)];
  switch (column) {
    case 0: return FormatC("%.*f", m_nDecimals, r.price);
    case 1: return FormatVolume(r.Total());
    case 2: return FormatVolume(r.volumeB);
    case 3: return FormatVolume(r.volumeA);
    case 4: return FormatVolume(r.volumeX);
    default: return {};
  }
}
