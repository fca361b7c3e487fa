/*
 * Turns ticks into the rows, texts and clipboard copy of the intraday detail sheet, and keeps the
 * rules of its request controls. Both tick views handle decimals alike: a longer price text raises
 * a common count and sets a realign flag, and a later pass pads the stored texts and clears the
 * flag. The distribution also remembers the address of its source list, so that live ticks of
 * another list are left out. The controls hold a pending date and spin position apart from the
 * ones in force, and a request moves both over together.
 */
#include "pages/intraday/intra_sheet_data.h"

#include <algorithm>
#include <cmath>

#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_page_file.h"
#include "pages/intraday/intraday_texts.h"
#include "platform/format.h"
#include "platform/trim.h"

namespace {

// Two prices of one distribution row.
constexpr double kSamePrice = 0.000001;

std::string Trimmed(const std::string& text) { return std::string(Trim(text)); }

}  // namespace

int PriceTextDecimals(const std::string& text) {
  const size_t dot = text.find('.');
  // Counts characters, not digits, so callers trim first: "12.5 " with its blank would give 2.
  return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

std::string PadPriceText(const std::string& text, int decimals) {
  std::string out = Trimmed(text);
  const int have = PriceTextDecimals(out);
  if (have >= decimals) return out;
  // A whole number needs its point before the zeros. With `decimals` 0 the line above has already
  // returned, so no bare point is left behind.
  if (out.find('.') == std::string::npos) out += '.';
  out.append(static_cast<size_t>(decimals - have), '0');
  return out;
}

// ---- the transactions ----

void CIntraDetailList::SetItemCode(const std::string& code) {
  m_code = std::string(TrimRight(code));
  m_store.Summary().SetTexts(std::string(), m_code);
}

void CIntraDetailList::Clear() {
  m_store.Release();
  m_store.Summary().SetTexts(std::string(), m_code);
}

void CIntraDetailList::NoteDecimals(const CTickRecord& tick) {
  const int decimals = PriceTextDecimals(Trimmed(tick.GetPriceText()));
  if (decimals > m_common) {
    m_common = decimals;
    m_realign = true;
  } else if (decimals < m_common) {
    // A shorter text leaves the common count alone, but the entry itself still needs padding.
    m_realign = true;
  }
}

bool CIntraDetailList::LoadNewestFirst(const CTickList& list) {
  if (list.GetCount() == 0) return false;
  // The decimals of the whole list are noted before the merge, so one Realign pads old and new
  // entries to the final count.
  for (int32_t i = 0; i < list.GetCount(); ++i) NoteDecimals(*list.PeekTick(i));
  m_store.MergeTicks(list);
  Realign();
  return true;
}

void CIntraDetailList::AddTick(const CTickRecord& tick, bool atFront) {
  // Padding is left to the caller: until Realign runs, the new entry may show a different number
  // of decimals from the rest.
  NoteDecimals(tick);
  m_store.AddTickEntry(tick, atFront ? 1 : 0);
}

void CIntraDetailList::Realign() {
  // Without entries the flag stays set, so the padding is still due once there are some.
  if (!m_realign || m_store.EntryCount() == 0) return;
  m_store.PadPriceTexts(m_common);
  m_realign = false;
}

void CIntraDetailList::SortLatestFirst() {
  // The flag is shared and sorting toggles the direction, so it is set to a known value first;
  // otherwise the result would depend on the last sort of another list.
  CIntraTickStore::SetSortFlag(false);
  m_store.SortTicks(0);
}

std::string CIntraDetailList::SummaryText() const {
  if (m_store.EntryCount() == 0) return IntraText(IDS_SHEET_NO_DATA);
  return m_store.BuildSummaryText();
}

std::string CIntraDetailList::CopyText() const {
  const int n = m_store.EntryCount();
  if (n == 0) return std::string();
  constexpr size_t kWidth = 50;
  std::string text = LayLine(kWidth, {{0, IntraText(IDS_SHEET_TICK_HEADER)}});
  // Taking a line as 52 characters, the header, two blank lines and the summary need 52 + 104 + 83
  // = 239 beyond the rows. The figure affects speed alone, as the string can still grow.
  text.reserve(static_cast<size_t>(n) * (kWidth + 2) + 240);
  for (int row = 0; row < n; ++row)
    text += LayLine(kWidth, {{0, m_store.TickText(row, 0)},
                             {15, m_store.TickText(row, 1)},
                             {30, m_store.TickText(row, 2)},
                             {45, m_store.TickText(row, 3)}});
  text += LayLine(kWidth, {});
  text += LayLine(kWidth, {});
  // Cut and then padded, so the summary takes exactly 83 characters whether it was longer or
  // shorter.
  std::string summary = SummaryText().substr(0, 83);
  summary.resize(83, ' ');
  return text + summary;
}

// ---- the distribution ----

std::string CIntraVolDist::FormatVolume(double volume) {
  // 2500000 gives "2.50M ", 12340 gives "12.34K " and 9999 gives "9999 ". The unit is chosen
  // before rounding, so 999999 reads "1000.00K ".
  if (volume >= 1000000) return FormatC("%.2fM ", volume * 0.000001);
  if (volume >= 10000) return FormatC("%.2fK ", volume * 0.001);
  return FormatC("%.0f ", volume);
}

void CIntraVolDist::Clear() {
  m_rows.clear();
  m_source = nullptr;
}

void CIntraVolDist::SetTickSource(const CTickList* ticks) {
  // The same list again keeps its rows. This class compares the pointer but does not follow it.
  if (!ticks || ticks == m_source) return;
  // Clear also forgets the source, so the new one must be stored after it.
  Clear();
  m_source = ticks;
  m_built = false;
}

void CIntraVolDist::Add(const CTickRecord& tick, bool pad) {
  if (IsUncountedTick(tick)) return;
  std::string price = Trimmed(tick.GetPriceText());
  if (pad) {
    const int decimals = PriceTextDecimals(price);
    if (decimals > m_common) {
      // The rows already present are now too short; AlignPriceDecimals pads them afterwards.
      m_common = decimals;
      m_realign = true;
    } else {
      price = PadPriceText(price, m_common);
    }
  }
  const double value = AtofC(price);
  // Rows are matched by value, not by text, so "12.5" and "12.50" add to one row.
  auto row = std::find_if(m_rows.begin(), m_rows.end(),
                          [&](const CVolDistRow& r) { return std::fabs(AtofC(r.priceText) - value) < kSamePrice; });
  if (row == m_rows.end()) {
    // Highest price first, as the list keeps its rows.
    row = std::find_if(m_rows.begin(), m_rows.end(), [&](const CVolDistRow& r) { return AtofC(r.priceText) < value; });
    // The search stopped at the first lower price, or at the end, and inserting there keeps the
    // order: 12.5 goes between 13 and 12.
    row = m_rows.insert(row, CVolDistRow{price, 0, 0, 0});
  }
  // Types other than 'B' and 'A' are counted in the X volume.
  const char type = tick.GetType();
  (type == 'B' ? row->volumeB : type == 'A' ? row->volumeA : row->volumeX) += tick.GetVolume();
  m_largest = std::max(m_largest, row->Total());
}

void CIntraVolDist::BuildFromTicks(const CTickList& ticks) {
  m_largest = 0;
  if (&ticks != m_source) {
    Clear();
    m_source = &ticks;
  }
  // An empty list does not set the built flag.
  if (ticks.GetCount() > 0) {
    m_built = true;
    for (int32_t i = 0; i < ticks.GetCount(); ++i) Add(*ticks.PeekTick(i), false);
  }
  // Add ran without padding, so the rows may differ in decimals; the longest text, or the earlier
  // count if higher, decides for them all.
  for (const CVolDistRow& row : m_rows) m_common = std::max(m_common, PriceTextDecimals(row.priceText));
  m_realign = true;
  AlignPriceDecimals();
}

void CIntraVolDist::AddTick(const CTickRecord& tick) { Add(tick, true); }

void CIntraVolDist::OnNewTick(const CTickList& ticks, const CTickRecord& tick) {
  if (&ticks == m_source) AddTick(tick);
  // Adding a tick may have raised the common decimals, which leaves the older rows to be padded
  // here.
  AlignPriceDecimals();
}

void CIntraVolDist::AlignPriceDecimals() {
  if (!m_realign || m_rows.empty()) return;
  for (CVolDistRow& row : m_rows) row.priceText = PadPriceText(row.priceText, m_common);
  m_realign = false;
}

std::string CIntraVolDist::CellText(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return std::string();
  const CVolDistRow& r = m_rows[static_cast<size_t>(row)];
  switch (column) {
    case 0: return r.priceText;
    case 1: return FormatVolume(r.Total());
    case 2: return FormatVolume(r.volumeB);
    case 3: return FormatVolume(r.volumeA);
    case 4: return FormatVolume(r.volumeX);
    default: return std::string();
  }
}

std::string CIntraVolDist::CopyText() const {
  if (m_rows.empty()) return std::string();
  constexpr size_t kWidth = 60;
  // The B and A columns keep the names other programs read them by.
  std::string text = LayLine(kWidth, {{0, "Price       Volume      Ask Volume  Bid Volume  X Volume    "}});
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row)
    text += LayLine(kWidth, {{0, CellText(row, 0)},
                             {12, CellText(row, 1)},
                             {24, CellText(row, 2)},
                             {36, CellText(row, 3)},
                             {48, CellText(row, 4)}});
  return text;
}

double RoundBarScale(double scale) {
  // A multiple of 4 keeps the quarters whole: 4321 becomes 4324, with quarters of 1081. Above
  // that, 12345 becomes 13000 and 1234567 becomes 2000000.
  if (scale < 10000) return std::ceil(scale / 4) * 4;
  const double unit = scale < 1000000 ? 1000 : 1000000;
  return std::ceil(scale / unit) * unit;
}

std::string BarScaleLabel(double rounded) {
  if (rounded < 10000) return FormatC("%.0f", rounded);
  if (rounded < 1000000) return FormatC("%dK", static_cast<int>(rounded / 1000));
  // The limit keeps the value inside the range of int, since converting a larger double is
  // undefined.
  return FormatC("%dM", static_cast<int>(std::min(rounded / 1000000, 2.0e9)));
}

std::string BarQuarterLabel(double value) {
  // The unit follows the quarter's own size, not the full scale: on a scale of 20000 the first
  // quarter reads "5000.0" and the half "10.0K".
  if (value < 10000) return FormatC("%.01f", value);
  if (value < 1000000) return FormatC("%.01fK", value * 0.001);
  return FormatC("%.01fM", value * 0.000001);
}

// ---- the queue ----

std::string BuildQueueCopyText(const CIntraQueue& queue) {
  constexpr size_t kWidth = 50;
  std::string text = LayLine(kWidth, {{0, IntraText(IDS_SHEET_QUEUE_HEADER)}});
  for (int row = 0; row < CIntraQueue::kRows; ++row)
    text += LayLine(
        kWidth,
        {{0, queue.Cell(row, 0)}, {11, queue.Cell(row, 1)}, {22, queue.Cell(row, 4)}, {33, queue.Cell(row, 5)}});
  text += LayLine(kWidth, {});
  text += LayLine(kWidth, {});
  return text + std::string(15, ' ');
}

// ---- the controls ----

void CIntraSheetRules::SetDayRange(int maxDays) {
  // The spin takes its range as 16 bits.
  m_spinMax = std::max(1, static_cast<int>(static_cast<int16_t>(maxDays)));
  // Position and day count start equal, so the spin alone gives no reason for a request until it
  // moves.
  m_spin = 1;
  m_dayCount = 1;
}

void CIntraSheetRules::SetDate(const CTimeKey& day) {
  m_date = day;
  m_pending = day;
  m_requestEnabled = false;
}

void CIntraSheetRules::OnDatePicked(int year, int month, int day) {
  // The last minute of the day is used so that the range takes in the picked day itself.
  m_pending = CTimeKey(year, month, day, 23, 59, 0);
  m_requestEnabled = m_pending != m_date;
}

void CIntraSheetRules::OnSpinChanged(int position) {
  m_spin = std::clamp(position, 1, m_spinMax);
  m_requestEnabled = m_spin != m_dayCount;
}

bool CIntraSheetRules::OnRequest() {
  m_requestEnabled = false;
  // Nothing changed means no reload. With day count 1 and the spin at 3, the first call takes 3
  // and returns true; a second call returns false.
  if (m_pending == m_date && m_spin == m_dayCount) return false;
  m_date = m_pending;
  m_dayCount = m_spin;
  return true;
}

CTradeFilter CIntraSheetRules::BlockFilter(bool checked, const std::string& text) {
  // The fields are enabled, minimum and cleared, so unchecking sets the one-time mark that asks
  // for all trades again.
  if (!checked) return CTradeFilter{0, 0, 1};
  return CTradeFilter{1, ParseBlockVolume(text), 0};
}
