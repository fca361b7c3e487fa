/*
 * Holds the bars of one price series in a deque it owns, oldest first, and turns history reply
 * lines into such bars. AddHistoryReplyLine decodes a line, converts its prices by the tick size
 * and hands the bar to AddBar, so the period and the tick size must be set before replies are
 * read. Calls that change the list stamp a new version number, by which GetColumn knows whether
 * its cached arrays still hold. One cursor serves the walking methods: inserts and removals shift
 * it, and wholesale changes end the walk.
 */
#include "history/series/price_series.h"

#include <atomic>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/digits.h"
#include "platform/format.h"
#include "store/symbols/symbol_record.h"

namespace {

double PowerOf10(int n) {
  double p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The decimal places a tick size calls for: 4 below 0.001, 3 below 0.01,
// 2 below 0.1, 1 below 1, else 0.
int TickDecimals(double tick) {
  // The tests run from the smallest limit up, so the first match decides: 1/32 = 0.03125 gives 2
  // and 1/128 = 0.0078125 gives 3.
  if (tick < 0.001) return 4;
  if (tick < 0.01) return 3;
  if (tick < 0.1) return 2;
  if (tick < 1) return 1;
  return 0;
}

// The value of hexadecimal digits v under a scale character.
double ScaledValue(uint32_t v, char scale) {
  // Digits carry decimals and letters a to i carry the same decimals with a minus sign: 0x4D2 is
  // 1234, so scale '2' gives 12.34 and 'c' gives -12.34. An unlisted character leaves the number
  // as it is.
  const double x = static_cast<double>(v);
  if (scale >= '0' && scale <= '9') return x / PowerOf10(scale - '0');
  if (scale >= 'a' && scale <= 'i') return -(x / PowerOf10(scale - 'a'));
  switch (scale) {
    case 'M': return x * 1000000.0;
    case 'T': return x * 1000.0;
    case 'm': return -x * 1000000.0;
    case 't': return -x * 1000.0;
    default: return x;
  }
}

// Decimals announced by a scale character, or -1.
int ScaleDecimals(char scale) {
  if (scale >= '0' && scale <= '9') return scale - '0';
  if (scale >= 'a' && scale <= 'i') return scale - 'a';
  return -1;
}

}  // namespace

CPriceSeries::CPriceSeries(const std::string& symbol, const CBarPeriod& period, const CTimeKey& start,
                           const CTimeKey& end, int32_t requestFlag, void* owner)
    : m_owner(owner), m_symbol(symbol), m_period(period), m_startKey(start), m_endKey(end), m_requestFlag(requestFlag) {
  // Runs in the body because the lookup needs m_symbol, which the initializer list has set by
  // then.
  LoadSymbolFlags();
}

// Keeps two forms of the code: the padded one, which is also the directory's search key, and one
// without trailing blanks. Only ASCII letters are raised to upper case. Without a directory or a
// record the market id stays as it was.
void CPriceSeries::SetCode(const std::string& code) {
  std::string upper = code;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  m_displayCode = PadSymbolCode(upper);
  if (CSymbolDirectory* dir = GetSymbolDirectory()) {
    if (CSymbolRecord* rec = dir->Find(m_displayCode)) m_marketId = rec->GetMarketId();
  }
  size_t end = upper.find_last_not_of(' ');
  upper.erase(end == std::string::npos ? 0 : end + 1);
  m_code = upper;
}

// Only switches flags on; a flag already set is not cleared here. One character can set two of
// them: N gives volume and turnover, V gives volume and interest. Returns 0, with the flags
// untouched, when there is no directory or no record.
int CPriceSeries::LoadSymbolFlags() {
  CSymbolDirectory* dir = GetSymbolDirectory();
  if (!dir) return 0;
  CSymbolRecord* rec = dir->FindHistoryRecord(m_symbol);
  if (!rec) return 0;
  const std::string& chars = rec->GetFieldChars();
  if (chars.find_first_of("6NV") != std::string::npos) m_hasVolume = 1;
  if (chars.find_first_of("NE") != std::string::npos) m_hasTurnover = 1;
  if (chars.find_first_of("VXI") != std::string::npos) m_hasInterest = 1;
  return 1;
}

// Takes a fraction such as "1/32", giving 0.03125. A text without a slash changes neither the
// stored text nor the size, and a zero denominator gives 0.
void CPriceSeries::SetTickSize(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return;
  m_tickSizeText = text;
  double tick = AtofC(text);
  if (slash + 1 < text.size()) {
    const double den = AtofC(std::string_view(text).substr(slash + 1));
    tick = den != 0 ? AtofC(std::string_view(text).substr(0, slash)) / den : 0;
  }
  // Zero means "no tick size": RoundToTick and SnapToTick then leave prices alone. The finiteness
  // test is needed because a NaN would pass the comparison.
  if (!std::isfinite(tick) || tick < 0.0001) tick = 0;
  m_tickSize = tick;
}

// Copies the description of a series, not its bars, cursor, or start and end keys.
void CPriceSeries::CopyAttributes(const CPriceSeries& o) {
  m_symbol = o.m_symbol;
  m_marketId = o.m_marketId;
  m_hasVolume = o.m_hasVolume;
  m_hasTurnover = o.m_hasTurnover;
  m_hasInterest = o.m_hasInterest;
  m_maxDecimals = o.m_maxDecimals;
  m_period = o.m_period;
  m_code = o.m_code;
  m_displayCode = o.m_displayCode;
  // Worked out again from the text, so that the text and the number change together or, for a text
  // without a slash, not at all.
  SetTickSize(o.m_tickSizeText);
  m_remainingUnits = o.m_remainingUnits;
}

// The count does not go below zero. The completion time is stamped when the last request is
// released, and again by a call with nothing pending.
void CPriceSeries::ReleasePendingRequest() {
  if (m_pending <= 1) {
    m_pending = 0;
    m_completionTime = std::time(nullptr);
  } else {
    --m_pending;
  }
}

// ---- navigation ----

CPriceBar* CPriceSeries::StepCursor(int64_t step) {
  // Returns the bar under the cursor and then moves, so the cursor is one step ahead of the bar
  // last returned; -1 means the walk is over. With three bars, GetFirstBar returns bar 0 and
  // leaves 1, and the call that returns bar 2 leaves -1.
  if (m_cursor < 0 || m_cursor >= static_cast<int64_t>(m_bars.size())) {
    m_cursor = -1;
    return nullptr;
  }
  CPriceBar* bar = m_bars[m_cursor].get();
  m_cursor += step;
  // A cursor left at the list's size would come to life again as soon as a bar was appended.
  // Stepping below 0 gives -1 by itself.
  if (m_cursor >= static_cast<int64_t>(m_bars.size())) m_cursor = -1;
  return bar;
}

CPriceBar* CPriceSeries::GetFirstBar() {
  m_cursor = 0;
  return StepCursor(1);
}

CPriceBar* CPriceSeries::GetNextBar() { return StepCursor(1); }

CPriceBar* CPriceSeries::GetLastBar() {
  m_cursor = static_cast<int64_t>(m_bars.size()) - 1;
  return StepCursor(-1);
}

CPriceBar* CPriceSeries::GetPrevBar() { return StepCursor(-1); }

// The next GetNextBar or GetPrevBar returns bar n itself, not its neighbour. A failed seek also
// ends a walk in progress.
bool CPriceSeries::SeekBar(int32_t n) {
  if (n < 0 || n >= GetBarCount()) {
    m_cursor = -1;
    return false;
  }
  m_cursor = n;
  return true;
}

// Moves the shared cursor to n, so a call in the middle of a walk redirects that walk.
CPriceBar* CPriceSeries::GetBarAt(int32_t n) {
  if (!SeekBar(n)) return nullptr;
  return m_bars[n].get();
}

// Takes the new bar's position. A cursor at or behind it moves up to stay on the same bar: at 3,
// with an insert at 3, it becomes 4. An ended walk (-1) is below any position and stays ended.
void CPriceSeries::FixCursorAfterInsert(int64_t index) {
  if (m_cursor >= index) ++m_cursor;
}

// Takes the position the removed bar had before it went.
void CPriceSeries::FixCursorAfterRemove(int64_t index) {
  if (m_cursor == index) {
    m_cursor = -1;  // the bar it pointed at is gone
  } else if (m_cursor > index) {
    --m_cursor;
  }
}

// ---- adding and removing ----

uint64_t CPriceSeries::NextBarsVersion() {
  // One counter serves all series, so a number is not handed out twice, even between series. It
  // starts at 1 because KeepColumns reads version 0 as a column not made yet. Relaxed order is
  // enough, since only uniqueness matters.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void CPriceSeries::MarkBarsChanged() { m_barsVersion = NextBarsVersion(); }

// Must pick the same fields as the switch in GetColumn: a column is filled there but refreshed and
// extended through this function.
double ColumnValue(const CPriceBar& bar, PriceColumn column) {
  switch (column) {
    case kColumnOpen: return bar.GetOpen();
    case kColumnHigh: return bar.GetHigh();
    case kColumnLow: return bar.GetLow();
    case kColumnVolume: return bar.GetVolume();
    case kColumnTurnover: return bar.GetTurnover();
    case kColumnInterest: return bar.GetInterest();
    default: return bar.GetClose();
  }
}

namespace {

// The field read by a plain loop per column, not a choice per bar.
template <class Read>
void FillColumn(const std::deque<std::unique_ptr<CPriceBar>>& bars, double* out, Read read) {
  // The output must have room for as many values as there are bars, and no entry of the list may
  // be null.
  for (const auto& bar : bars) *out++ = read(*bar);
}

}  // namespace

// The span points into the series' own cache; a later AddBar or GetColumn can reallocate it, so it
// should not be kept across changes. The call writes the cache although it is const, so threads
// sharing a series must take turns.
std::span<const double> CPriceSeries::GetColumn(PriceColumn column) const {
  Column& made = m_columns[static_cast<size_t>(column)];
  // While version and size agree, only the newest value is read again, because the newest bar may
  // change in place. A change to an older bar is seen only after MarkBarsChanged.
  if (made.version != m_barsVersion || made.values.size() != m_bars.size()) {
    made.values.resize(m_bars.size());
    double* out = made.values.data();
    switch (column) {
      case kColumnOpen: FillColumn(m_bars, out, [](const CPriceBar& b) { return b.GetOpen(); }); break;
      case kColumnHigh: FillColumn(m_bars, out, [](const CPriceBar& b) { return b.GetHigh(); }); break;
      case kColumnLow: FillColumn(m_bars, out, [](const CPriceBar& b) { return b.GetLow(); }); break;
      case kColumnVolume: FillColumn(m_bars, out, [](const CPriceBar& b) { return b.GetVolume(); }); break;
      case kColumnTurnover: FillColumn(m_bars, out, [](const CPriceBar& b) { return b.GetTurnover(); }); break;
      case kColumnInterest: FillColumn(m_bars, out, [](const CPriceBar& b) { return b.GetInterest(); }); break;
      default: FillColumn(m_bars, out, [](const CPriceBar& b) { return b.GetClose(); }); break;
    }
    made.version = m_barsVersion;
  } else if (!m_bars.empty()) {
    made.values.back() = ColumnValue(*m_bars.back(), column);
  }
  return made.values;
}

size_t CPriceSeries::GetColumnBytes() const {
  size_t bytes = 0;
  // Capacity rather than size, since a vector keeps its memory when the list shrinks.
  for (const Column& made : m_columns) bytes += made.values.capacity() * sizeof(double);
  return bytes;
}

// Carries columns that were current at version `before` over to the present version, sparing a
// full rebuild for each added bar. Columns that were already stale stay stale.
void CPriceSeries::KeepColumns(uint64_t before, bool appended) {
  for (size_t k = 0; k < m_columns.size(); ++k) {
    Column& made = m_columns[k];
    if (made.version != before || made.version == 0) continue;
    if (appended) {
      // The new bar is already in the list, so a current column is exactly one value short: 500
      // values for 501 bars.
      if (made.values.size() + 1 != m_bars.size()) continue;
      // The bar that was newest may have changed in place since the column
      // last read it (live ticks); it is read again before it stops being
      // the newest, which GetColumn refreshes on every call.
      if (!made.values.empty())
        made.values.back() = ColumnValue(*m_bars[m_bars.size() - 2], static_cast<PriceColumn>(k));
      made.values.push_back(ColumnValue(*m_bars.back(), static_cast<PriceColumn>(k)));
    } else if (made.values.size() != m_bars.size()) {
      continue;
    }
    // Without an append, the last value may still be that of the newest bar before its refresh;
    // GetColumn reads it again before returning the column.
    made.version = m_barsVersion;
  }
}

// Returns 1 only when the list grew; a null bar, an older bar and a refresh of the newest bar give
// 0.
int CPriceSeries::AddBar(std::unique_ptr<CPriceBar> bar) {
  // Must be read before MarkBarsChanged replaces it, or KeepColumns could not tell which columns
  // were current.
  const uint64_t before = m_barsVersion;
  MarkBarsChanged();
  if (!bar) {
    KeepColumns(before, false);
    return 0;
  }
  // Only types 0 to 19 are held to time order with one bar per time. Per change, per tick and tick
  // periods append whatever comes, as several of their bars may share a time.
  if (m_period.GetType() < kPeriodPerChange && !m_bars.empty()) {
    CPriceBar& last = *m_bars.back();
    if (bar->GetTime() < last.GetTime()) {
      KeepColumns(before, false);
      return 0;  // older than the newest: dropped
    }
    if (last.GetTime().Matches(bar->GetTime())) {
      // Writes into the existing object, so pointers to the newest bar remain valid; the bar
      // passed in is freed on return.
      last.CopyFrom(*bar);  // the newest bar refreshed
      KeepColumns(before, false);
      return 0;
    }
  }
  m_bars.push_back(std::move(bar));
  KeepColumns(before, true);
  return 1;
}

// Does not check the time: the caller must pass a bar no later than the present first one. The
// columns are not carried over, because each value moves by one place.
void CPriceSeries::AddBarAtHead(std::unique_ptr<CPriceBar> bar) {
  MarkBarsChanged();
  if (!bar) return;
  m_bars.push_front(std::move(bar));
  FixCursorAfterInsert(0);
}

// The new bar lands at n + 1. As n must name an existing bar, this cannot fill an empty list or
// put a bar before the first. The time order is left to the caller.
bool CPriceSeries::InsertBarAfter(int32_t n, std::unique_ptr<CPriceBar> bar) {
  MarkBarsChanged();
  if (!bar || n < 0 || n >= GetBarCount()) return false;
  m_bars.insert(m_bars.begin() + n + 1, std::move(bar));
  FixCursorAfterInsert(n + 1);
  return true;
}

void CPriceSeries::RemoveFirstBar() {
  MarkBarsChanged();
  if (m_bars.empty()) return;
  m_bars.pop_front();
  FixCursorAfterRemove(0);
}

void CPriceSeries::RemoveLastBar() {
  MarkBarsChanged();
  if (m_bars.empty()) return;
  m_bars.pop_back();
  // After the pop, the size equals the position the removed bar had.
  FixCursorAfterRemove(static_cast<int64_t>(m_bars.size()));
}

void CPriceSeries::RemoveBarAt(int32_t n) {
  MarkBarsChanged();
  if (n < 0 || n >= GetBarCount()) return;
  m_bars.erase(m_bars.begin() + n);
  FixCursorAfterRemove(n);
}

// Bars set aside by HideFlatBars are held in m_hidden and are not touched.
void CPriceSeries::RemoveAllBars(int /*deleteBars*/) {
  MarkBarsChanged();
  m_bars.clear();
  m_cursor = -1;
}

// Ownership passes to the caller and the series is left empty; PutAllBars is the way back.
std::deque<std::unique_ptr<CPriceBar>> CPriceSeries::TakeAllBars() {
  MarkBarsChanged();
  std::deque<std::unique_ptr<CPriceBar>> out;
  out.swap(m_bars);
  m_cursor = -1;
  return out;
}

// The bars held until now end up in the parameter and are freed with it. The new ones bypass
// AddBar's checks, so they must be non-null and already in order.
void CPriceSeries::PutAllBars(std::deque<std::unique_ptr<CPriceBar>> bars) {
  MarkBarsChanged();
  m_bars.swap(bars);
  m_cursor = -1;
}

// ---- extremes ----

bool CPriceSeries::NoRangePrices() const {
  // These are kind codes, not types: as types, 17 would be 5 minutes and 18 X minutes.
  const int32_t kind = m_period.GetKind();
  return kind == 17 || kind == 18;  // per change, per tick: bars carry no range
}

namespace {

// The value `get` gives for bars a..b (a below 0 from the first, b out of
// range to the last) that `better` puts first; `none` when there are none.
template <class Get, class Better>
double ExtremeOf(const std::deque<std::unique_ptr<CPriceBar>>& bars, int32_t a, int32_t b, double none, Get get,
                 Better better) {
  // With 10 bars, a = -1 and b = 20 cover 0 to 9. An empty list, or a start behind the end, skips
  // the loop and returns `none`.
  const int32_t count = static_cast<int32_t>(bars.size());
  if (b < 0 || b >= count) b = count - 1;
  if (a < 0) a = 0;
  double best = none;
  bool any = false;
  for (int32_t i = a; i <= b; ++i) {
    const double v = get(*bars[i]);
    // The first value is taken even if it does not beat `none`: volumes that are all 0 give 0,
    // although DBL_MIN is greater.
    if (!any || better(v, best)) best = v;
    any = true;
  }
  return best;
}

}  // namespace

template <class Get>
double CPriceSeries::Highest(int32_t a, int32_t b, double none, Get get) const {
  return ExtremeOf(m_bars, a, b, none, get, std::greater<>());
}

template <class Get>
double CPriceSeries::Lowest(int32_t a, int32_t b, double none, Get get) const {
  return ExtremeOf(m_bars, a, b, none, get, std::less<>());
}

// Two fallbacks differ here and in the other open, high and low methods: 0 when the period carries
// no range, and plus or minus DBL_MAX when the range holds no bars.
double CPriceSeries::GetHighestOpen(int32_t a, int32_t b) const {
  if (NoRangePrices()) return 0;
  return Highest(a, b, -DBL_MAX, [](const CPriceBar& x) { return x.GetOpen(); });
}
double CPriceSeries::GetHighestHigh(int32_t a, int32_t b) const {
  if (NoRangePrices()) return 0;
  return Highest(a, b, -DBL_MAX, [](const CPriceBar& x) { return x.GetHigh(); });
}
double CPriceSeries::GetHighestLow(int32_t a, int32_t b) const {
  if (NoRangePrices()) return 0;
  return Highest(a, b, -DBL_MAX, [](const CPriceBar& x) { return x.GetLow(); });
}
// Has no NoRangePrices test, because per change and per tick bars do have a close.
double CPriceSeries::GetHighestClose(int32_t a, int32_t b) const {
  return Highest(a, b, -DBL_MAX, [](const CPriceBar& x) { return x.GetClose(); });
}
double CPriceSeries::GetLowestOpen(int32_t a, int32_t b) const {
  if (NoRangePrices()) return 0;
  return Lowest(a, b, DBL_MAX, [](const CPriceBar& x) { return x.GetOpen(); });
}
double CPriceSeries::GetLowestHigh(int32_t a, int32_t b) const {
  if (NoRangePrices()) return 0;
  return Lowest(a, b, DBL_MAX, [](const CPriceBar& x) { return x.GetHigh(); });
}
double CPriceSeries::GetLowestLow(int32_t a, int32_t b) const {
  if (NoRangePrices()) return 0;
  return Lowest(a, b, DBL_MAX, [](const CPriceBar& x) { return x.GetLow(); });
}
double CPriceSeries::GetLowestClose(int32_t a, int32_t b) const {
  return Lowest(a, b, DBL_MAX, [](const CPriceBar& x) { return x.GetClose(); });
}
double CPriceSeries::GetLowestInterest(int32_t a, int32_t b) const {
  return Lowest(a, b, DBL_MAX, [](const CPriceBar& x) { return x.GetInterest(); });
}

// Even kinds read the running totals, odd ones the bar's own amounts. No bars or an unknown kind
// gives DBL_MIN, which is a tiny positive number and not the lowest double.
double CPriceSeries::GetHighestAmount(int32_t a, int32_t b, int kind) const {
  switch (kind) {
    case 0: return Highest(a, b, DBL_MIN, [](const CPriceBar& x) { return x.GetCumVolume(); });
    case 1: return Highest(a, b, DBL_MIN, [](const CPriceBar& x) { return x.GetVolume(); });
    case 2: return Highest(a, b, DBL_MIN, [](const CPriceBar& x) { return x.GetCumTurnover(); });
    case 3: return Highest(a, b, DBL_MIN, [](const CPriceBar& x) { return x.GetTurnover(); });
    case 4: return Highest(a, b, DBL_MIN, [](const CPriceBar& x) { return x.GetCumInterest(); });
    case 5: return Highest(a, b, DBL_MIN, [](const CPriceBar& x) { return x.GetInterest(); });
    default: return DBL_MIN;
  }
}

// ---- copying, merging, hiding ----

int CPriceSeries::CopyBarsInRange(const CPriceSeries& source, const CTimeKey& start, const CTimeKey& end,
                                  const CTimeKey& limit, int whole, int32_t n) {
  // With `whole` set there is no upper bound, neither `end` nor `limit`; `start` still applies.
  CTimeKey last = end;
  if (!whole && limit < last) last = limit;
  // The source may be this series: walk a snapshot of its bars.
  std::vector<const CPriceBar*> src;
  // The pointers survive the inserts below, because the deque holds only owners and the bars
  // themselves do not move.
  src.reserve(source.m_bars.size());
  for (const auto& b : source.m_bars) src.push_back(b.get());
  int copied = 0;
  // Goes from newest to oldest, since each copy is put at the head; that keeps the copies in time
  // order and lets the walk stop at the first bar before `start`.
  for (auto it = src.rbegin(); it != src.rend(); ++it) {
    // The cap counts bars already here: with n = 100 and 80 present, at most 20 are copied.
    if (n > 0 && GetBarCount() >= n) break;
    const CPriceBar& bar = **it;
    if (!whole && bar.GetTime() > last) continue;
    if (bar.GetTime() < start) break;
    AddBarAtHead(std::make_unique<CPriceBar>(bar));
    copied = 1;
  }
  return copied;
}

void CPriceSeries::MergeSeries(const CPriceSeries& other) {
  // References in time order, newest first.
  std::vector<const CPriceBar*> refs;
  refs.reserve(m_bars.size() + other.m_bars.size());
  // Both lists are walked from their newest ends, which relies on each being in ascending time
  // order.
  int64_t i = static_cast<int64_t>(m_bars.size()) - 1;
  int64_t j = static_cast<int64_t>(other.m_bars.size()) - 1;
  while (i >= 0 && j >= 0) {
    const int c = m_bars[i]->GetTime().Compare(other.m_bars[j]->GetTime());
    // At equal times the other series' bar is taken and this one's is passed over, so the time
    // appears once.
    if (c == 0) {
      refs.push_back(other.m_bars[j].get());
      --i;
      --j;
    } else if (c > 0) {
      refs.push_back(m_bars[i--].get());
    } else {
      refs.push_back(other.m_bars[j--].get());
    }
  }
  while (i >= 0) refs.push_back(m_bars[i--].get());
  while (j >= 0) refs.push_back(other.m_bars[j--].get());

  // Copies first: AddBar may change the bars the references point at.
  std::vector<std::unique_ptr<CPriceBar>> copies;
  copies.reserve(refs.size());
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) copies.push_back(std::make_unique<CPriceBar>(**it));
  const size_t merged = copies.size();
  for (auto& c : copies) AddBar(std::move(c));
  while (m_bars.size() > merged) RemoveFirstBar();
}

void CPriceSeries::HideFlatBars(int flag) {
  MarkBarsChanged();
  if (flag) {
    // Hidden positions are counted in the full list: put earlier ones back first.
    if (!m_hidden.empty()) HideFlatBars(0);
    std::deque<std::unique_ptr<CPriceBar>> kept;
    int32_t pos = 0;
    for (auto& bar : m_bars) {
      // Positions count from 1 and include flat bars: if bars 2 and 4 of five are flat, they are
      // stored under 2 and 4, and 1, 3 and 5 stay.
      ++pos;
      if (bar->IsFlat()) {
        m_hidden[pos] = std::move(bar);
        ++m_hiddenCount;
      } else {
        kept.push_back(std::move(bar));
      }
    }
    // The old list now holds only moved-out entries, which go away with `kept`.
    m_bars.swap(kept);
    m_cursor = -1;
    m_flatHidden = 1;
    return;
  }
  if (!m_hidden.empty()) {
    // Each hidden bar goes back to its position, as if inserted one by one in
    // position order; one that no longer fits (the list shrank meanwhile) is
    // put at the end rather than lost.
    const int64_t total = static_cast<int64_t>(m_hiddenCount) + static_cast<int64_t>(m_bars.size());
    std::deque<std::unique_ptr<CPriceBar>> out;
    std::deque<std::unique_ptr<CPriceBar>>& rest = m_bars;
    std::vector<std::unique_ptr<CPriceBar>> leftover;
    for (auto& [pos, bar] : m_hidden) {
      const int64_t want = static_cast<int64_t>(pos) - 1;  // bars before it
      // The last test makes sure the loop below never takes from an empty `rest`. If only one
      // shown bar is left and 2 and 4 are hidden, the total is 3: bar 2 fits, while 4 goes to the
      // leftovers.
      if (pos >= 1 && pos <= total && static_cast<int64_t>(out.size() + rest.size()) >= want) {
        while (static_cast<int64_t>(out.size()) < want) {
          out.push_back(std::move(rest.front()));
          rest.pop_front();
        }
        out.push_back(std::move(bar));
      } else {
        leftover.push_back(std::move(bar));
      }
    }
    for (auto& b : rest) out.push_back(std::move(b));
    for (auto& b : leftover) out.push_back(std::move(b));
    // `rest` is m_bars itself, so it may be replaced only after its remaining bars have been moved
    // out.
    m_bars.swap(out);
    m_cursor = -1;
  }
  m_hidden.clear();
  m_hiddenCount = 0;
  m_flatHidden = 0;
}

// ---- texts ----

std::string CPriceSeries::FormatRequest(int32_t count) const {
  const char p = m_period.GetCode();
  std::string out = m_symbol;
  out += ' ';
  out += p;
  // Both values ask for the span from start key to end key. Any other count is written as a
  // number, followed by the end key alone.
  if (count == -11 || count == -12) {
    out += " @";
    out += m_startKey.Format(p);
    out += ' ';
    out += m_endKey.Format(p);
  } else {
    out += " #";
    out += std::to_string(count);
    out += ' ';
    out += m_endKey.Format(p);
  }
  return out;
}

// Reads the decimals as a count of ticks and makes a true decimal price; nothing is rounded. With
// tick 1/32, 110.16 means 16 ticks: 110 + 0.16 * 0.03125 * 100 = 110.5. Truncation leaves the sign
// on the fraction, so -110.16 becomes -110.5.
void CPriceSeries::RoundToTick(double& price) const {
  const double tick = m_tickSize;
  if (tick == 0 || !std::isfinite(price)) return;
  const int places = TickDecimals(tick);
  if (places == 0) return;  // whole-unit ticks need no notation
  const double k = PowerOf10(places);
  const double i = std::trunc(price);
  double r = price - i;
  const int64_t c = static_cast<int64_t>(1.0 / tick + 0.5);
  int digits = 0;
  for (int64_t x = c; x >= 1; x /= 10) ++digits;
  // For 1/32, c is 32 and d is 100, so a fraction of 0.16 reads as 16. A fraction of 0.99 would
  // read as 99, above 32, and is cut to 0.099, that is 9.9 ticks.
  const double d = PowerOf10(digits);
  // Tick digits beyond what a count up to c needs are read as a shorter count.
  for (int guard = 0; guard < 64 && d * r - static_cast<double>(c) > 1e-8; ++guard) r *= 0.1;
  price = i + r * tick * k;
}

// The reverse of RoundToTick for a positive price: with tick 1/32, 110.5 has 0.5 / 0.03125 = 16
// ticks and becomes 110.16.
void CPriceSeries::SnapToTick(double& price) const {
  const double tick = m_tickSize;
  if (std::fabs(tick) < 0.00001 || !std::isfinite(price)) return;
  // The whole part of the price as it prints with two decimals.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, price, std::chars_format::fixed, 2);
  // A price too long for the buffer is left unchanged, as is one whose whole part does not fit the
  // integer below.
  if (res.ec != std::errc()) return;
  long long whole = 0;
  const char* first = buf;
  if (first < res.ptr && *first == '-') {
    auto r2 = std::from_chars(first + 1, res.ptr, whole);
    if (r2.ec != std::errc()) return;
    whole = -whole;
  } else {
    auto r2 = std::from_chars(first, res.ptr, whole);
    if (r2.ec != std::errc()) return;
  }
  const double i = static_cast<double>(whole);
  const double r = price - i;
  // Printing can round up to the next whole number: 109.999 prints as 110.00, which makes r
  // negative, and the price stays as it is.
  if (r < 0.001) return;
  const double k = 1.0 / PowerOf10(TickDecimals(tick));
  price = i + (r / tick) * k;
}

int AddHistoryReplyLine(CPriceSeries& series, std::string_view rec) {
  while (!rec.empty() && (rec.back() == '\r' || rec.back() == '\n' || rec.back() == '\0')) rec.remove_suffix(1);
  // A malformed line gives -1 and leaves the series untouched; otherwise the result is AddBar's 1
  // or 0.
  if (rec.empty() || rec[0] != 'R') return -1;
  const size_t blank = rec.find(' ', 1);
  if (blank == std::string_view::npos) return -1;
  CTimeKey key;
  if (!CTimeKey::Parse(rec.substr(1, blank - 1), key)) return -1;

  // A field missing from the line stays 0; of a repeated field the last one counts.
  double open = 0, close = 0, high = 0, low = 0, volume = 0, turnover = 0, interest = 0;
  char flag = ' ';
  int decimals = -1;
  size_t pos = blank + 1;
  while (pos < rec.size()) {
    size_t next = rec.find(' ', pos);
    if (next == std::string_view::npos) next = rec.size();
    const std::string_view tok = rec.substr(pos, next - pos);
    pos = next + 1;
    if (tok.empty()) continue;
    const char letter = tok[0];
    const bool priced = letter == 'O' || letter == 'C' || letter == 'H' || letter == 'L' || letter == 'V' ||
                        letter == 'T' || letter == 'I';
    if (tok.size() < 2) {
      if (priced || letter == 'F') return -1;  // a field letter without its value
      continue;
    }
    // The last character is the scale and the hex digits lie between: C4D22 is a close of 0x4D2
    // with scale '2', or 12.34.
    const char scale = tok.back();
    const int n = ScaleDecimals(scale);
    if (n >= 0) {
      // The close sets the decimals. Another token ending in a decimal scale only raises "none" to
      // 0, so an open with 3 and a close with 2 give 2.
      if (letter == 'C') {
        if (n > decimals) decimals = n;
      } else if (decimals < 0) {
        decimals = 0;
      }
    }
    if (letter == 'F') {
      flag = scale;
      continue;
    }
    if (!priced) continue;  // letters this program does not read
    uint32_t raw = 0;
    if (!ReadHexDigits(tok.substr(1, tok.size() - 2), raw)) return -1;  // not hex, or more than 32 bits
    const double v = ScaledValue(raw, scale);
    switch (letter) {
      case 'O': open = v; break;
      case 'C': close = v; break;
      case 'H': high = v; break;
      case 'L': low = v; break;
      case 'V': volume = v; break;
      case 'T': turnover = v; break;
      case 'I': interest = v; break;
      default: break;
    }
  }
  // Decimals are taken only from a record that is read in full.
  if (decimals >= 0) series.SetDecimals(decimals);
  // Only prices use tick notation; volume, turnover and interest are already final.
  series.RoundToTick(open);
  series.RoundToTick(close);
  series.RoundToTick(high);
  series.RoundToTick(low);
  // This constructor also puts volume and turnover into the running totals, and interest into both
  // of its fields.
  auto bar = std::make_unique<CPriceBar>(key, open, close, high, low, volume, turnover, interest);
  bar->SetFlag(flag);
  return series.AddBar(std::move(bar));
}
