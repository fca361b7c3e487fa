/*
 * Turns a symbol's transactions into a price profile by trading day, each cell adding up the
 * volume traded at a price and the letters of the time brackets in which it traded. Init sizes the
 * day slots; AddTicks then sorts a download into them and into the price list all days share, and
 * Regroup derives the price rows and each day's row cells from both. RebuildDetail fills the
 * alternative view with one cell per traded price, and AddLiveTick patches existing cells,
 * regrouping when a price falls outside the rows. Cell lists stay ordered by price because
 * look-ups and insertions use binary search.
 */
#include "pages/intraday/market_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "history/core/timekey.h"
#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_parts_strings.h"
#include "platform/format.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "shell/text_helpers.h"
#include "store/reference/timetable.h"
#include "store/symbols/symbol_record.h"

namespace {

constexpr double kTiny = CMarketProfile::kTiny;
constexpr std::time_t kDay = 86400;
// A timetable that closes every day must not hold the walk forever.
constexpr int kMaxClosedDays = 366;

bool Near(double a, double b) { return std::fabs(a - b) <= kTiny; }

// A transaction counts only when its time text ends in a digit.
bool Accepted(std::string_view text) {
  // Trailing blanks would hide the last digit, so they go first; "10:15:00D" and an empty text are
  // both refused.
  text = TrimRight(text);
  return !text.empty() && text.back() >= '0' && text.back() <= '9';
}

// The local calendar day as yyyymmdd, so 15 March 2024 gives 20240315. Such a key is not 0, which
// leaves 0 free to mark an unused day slot.
uint32_t DateKey(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return static_cast<uint32_t>((tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday);
}

// Markets whose trading day can differ from the calendar day; for the others TradingDayKey does
// not consult the timetable.
bool ShiftedMarket(uint32_t market) {
  static constexpr uint32_t kMarkets[] = {1, 4, 6, 14, 15, 17, 18, 28, 37, 40, 45, 46, 57, 60, 64, 65, 84, 88};
  return std::find(std::begin(kMarkets), std::end(kMarkets), market) != std::end(kMarkets);
}

// Treats the zero-terminated field as a set of letters in order of arrival. A letter already
// present is ignored, and so is a new one when just the terminator's place is left.
void AppendOnce(std::array<char, CProfileCell::kLetterField>& field, char letter) {
  const size_t n = strnlen(field.data(), field.size());
  if (n + 1 >= field.size() || std::memchr(field.data(), letter, n)) return;
  field[n] = letter;
  field[n + 1] = '\0';
}

// Index of the cell within kTiny of `price` in cells ordered by price; -1.
int FindCell(const std::vector<CProfileCell>& cells, double price) {
  // Searching from kTiny below the price finds a cell that lies a hair under it as well; Near then
  // rejects a neighbour that is too far above.
  auto it = std::lower_bound(cells.begin(), cells.end(), price - kTiny,
                             [](const CProfileCell& c, double p) { return c.price < p; });
  return it != cells.end() && Near(it->price, price) ? static_cast<int>(it - cells.begin()) : -1;
}

// Adds a price-only cell for every price without one, keeping the order.
void MergeDayPrices(std::vector<CProfileCell>& cells, const std::vector<double>& sortedPrices) {
  // The prices must come in ascending order: a repeat is recognised by comparing with the last
  // added cell alone, and the merge below needs both lists sorted.
  std::vector<CProfileCell> added;
  for (double p : sortedPrices) {
    if (FindCell(cells, p) >= 0 || (!added.empty() && Near(added.back().price, p))) continue;
    CProfileCell cell;
    cell.price = p;
    added.push_back(cell);
  }
  if (added.empty()) return;
  std::vector<CProfileCell> merged;
  merged.reserve(cells.size() + added.size());
  std::merge(cells.begin(), cells.end(), added.begin(), added.end(), std::back_inserter(merged),
             [](const CProfileCell& a, const CProfileCell& b) { return a.price < b.price; });
  cells.swap(merged);
}

struct KeyedTick {
  CProfileTick tick;
  uint32_t key;
};

}  // namespace

// The asterisks keep the text non-empty even for a cell without letters, so MergeCell can use an
// empty text to mean something else.
std::string CProfileCell::MarkedText() const {
  return "*" + std::string(letters.data()) + std::string(lateLetters.data()) + "*";
}

// Bracket numbers 0 to 51 fill the first field as A-Z then a-z, and 52 to 103 fill the second the
// same way: 27 gives 'b', 53 gives 'B' in lateLetters. Other numbers, including the -1 of Bracket,
// add nothing. Brackets of 14 minutes or more stay in range, as minute 1439 / 14 is 102.
void AddLetter(CProfileCell& cell, int k) {
  if (k >= 0 && k <= 25) {
    AppendOnce(cell.letters, static_cast<char>('A' + k));
  } else if (k >= 26 && k <= 51) {
    AppendOnce(cell.letters, static_cast<char>('a' + (k - 26)));
  } else if (k >= 52 && k <= 77) {
    AppendOnce(cell.lateLetters, static_cast<char>('A' + (k - 52)));
  } else if (k >= 78 && k <= 103) {
    AppendOnce(cell.lateLetters, static_cast<char>('a' + (k - 78)));
  }
}

// Adds a single tick's cell to the cell of the same price and returns that cell's new text for
// measuring. An empty result means that no cell matched and this one was inserted.
std::string MergeCell(std::vector<CProfileCell>& cells, const CProfileCell& cell) {
  for (CProfileCell& c : cells) {
    if (!Near(c.price, cell.price)) continue;
    c.volume += cell.volume;
    c.flags |= CProfileCell::kClose;
    // The incoming cell stands for one tick and carries at most one letter, so the first character
    // of each field is enough.
    if (cell.letters[0]) AppendOnce(c.letters, cell.letters[0]);
    if (cell.lateLetters[0]) AppendOnce(c.lateLetters, cell.lateLetters[0]);
    return c.MarkedText();
  }
  // Inserting at the upper bound keeps the ascending price order that FindCell relies on.
  auto at = std::upper_bound(cells.begin(), cells.end(), cell.price,
                             [](double p, const CProfileCell& c) { return p < c.price; });
  cells.insert(at, cell);
  return {};
}

CMarketProfile::CMarketProfile(IMarketProfileView* view) : m_pView(view) {}

// Refuses a day count outside 1 to kMaxDays before anything is changed. Otherwise it drops ticks,
// prices, rows and the user's interval, which was fitted to the old price range.
bool CMarketProfile::Init(const std::string& symbol, int dayCount, std::time_t start, std::time_t end) {
  CScopedLock lock(&m_lock);
  if (dayCount < 1 || dayCount > kMaxDays) return false;
  m_dUserInterval = 0;
  m_nDecimals = 0;
  m_nContentWidth = 0;
  m_nDetailHeight = 0;
  m_nDayCount = dayCount;
  m_strSymbol = symbol;
  m_bGrouped = 0;
  m_requestStart = start;
  m_requestEnd = end;
  m_rows.clear();
  m_prices.clear();
  if (m_pView) m_pView->PostGroupedNotice(0);
  // Assigning replaces the old slots together with their ticks and cells; AddTicks claims slots
  // whose key is 0.
  m_days.assign(static_cast<size_t>(dayCount), CProfileDay());
  return true;
}

// Gives the day a tick is booked on when the session runs over midnight. With a shift of 0 or
// more, a tick before the opening time belongs to the previous day: opening at 1700, 02:00 on the
// 6th counts for the 5th. With a negative shift, a tick after the opening belongs to the next day:
// opening at 1800, 19:00 on the 5th counts for the 6th.
uint32_t CMarketProfile::TradingDayKey(const std::string& symbol, std::time_t t, uint32_t marketId) {
  const CTimetable* timetable = GetTimetable();
  if (!ShiftedMarket(marketId) || !timetable) return DateKey(t);
  uint16_t start = 0, end = 0;
  int32_t shift = 0;
  timetable->GetOpenTime(marketId, symbol, start);
  timetable->GetCloseTime(marketId, symbol, end);
  timetable->GetDayStartOffset(marketId, symbol, shift);
  // An opening before the close on the clock means the session stays within one calendar day, so
  // no shifting is needed.
  if (start < end) return DateKey(t);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Times are held as hhmm, so 1730 splits into hour 17 and minute 30.
  tm.tm_hour = start / 100;
  tm.tm_min = start % 100;
  tm.tm_sec = 0;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::time_t dayStart = mktime(&tm);
  const std::time_t step = shift >= 0 ? -kDay : kDay;
  if (shift >= 0 ? t < dayStart : t > dayStart) t += step;
  // Closed days are passed over in the direction of the shift, so a tick booked on a closed day
  // lands on the next open day that way.
  for (int n = 0; n < kMaxClosedDays && timetable->IsClosedDay(symbol, CTimeKey::FromTime(t)); ++n) t += step;
  return DateKey(t);
}

// Besides finding a day, a search for key 0 returns the first slot not yet claimed.
CProfileDay* CMarketProfile::FindDaySlot(uint32_t key) {
  for (CProfileDay& day : m_days)
    if (day.key == key) return &day;
  return nullptr;
}

// Merges a download into what is already held; the list need not be in time order. Slots are
// claimed before the ticks are distributed, and Regroup comes last because it reads the finished
// ticks and prices.
void CMarketProfile::AddTicks(CTickList* ticks, int reset) {
  CScopedLock lock(&m_lock);
  // Init takes the same lock again while it is held here, so the lock must allow re-entry by its
  // own thread.
  if (reset) Init(m_strSymbol, m_nDayCount, m_requestStart, m_requestEnd);
  if (!ticks || ticks->GetCount() == 0 || m_days.empty()) return;

  uint32_t market = 0;
  if (const CSymbolDirectory* directory = GetSymbolDirectory()) {
    if (const CSymbolRecord* record = directory->Find(m_strSymbol)) market = record->GetMarketId();
  }
  const bool shifted = ShiftedMarket(market);

  // Accepted ticks with their trading days; the local day of the last one
  // is kept so that a day's ticks need one calendar look-up.
  std::vector<KeyedTick> fresh;
  fresh.reserve(static_cast<size_t>(ticks->GetCount()));
  std::vector<uint32_t> keys;
  // An empty span, from after to, makes the first tick miss the cache and compute its day.
  std::time_t cachedFrom = 1, cachedTo = 0;
  uint32_t cachedKey = 0;
  for (int32_t i = 0; i < ticks->GetCount(); ++i) {
    const CTickRecord* t = ticks->PeekTick(i);
    if (!t) continue;
    if (!Accepted(t->GetDateTimeText().empty() ? t->GetTimeText() : t->GetDateTimeText())) continue;
    const std::time_t when = t->GetTime();
    uint32_t key;
    if (shifted) {
      key = TradingDayKey(m_strSymbol, when, market);
    } else if (when >= cachedFrom && when < cachedTo) {
      key = cachedKey;
    } else {
      std::tm tm{};
      localtime_r(&when, &tm);
      key = cachedKey = DateKey(when);
      tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
      tm.tm_isdst = -1;
      cachedFrom = mktime(&tm);
      // mktime normalises a day past the month's end, and going by calendar day finds the next
      // local midnight even when the day has 23 or 25 hours.
      tm.tm_mday += 1;
      tm.tm_isdst = -1;
      cachedTo = mktime(&tm);
    }
    // A key is noted when the day changes from the tick before, so it can occur twice in an
    // unordered list; the claim loop below skips days that already have a slot.
    if (fresh.empty() || fresh.back().key != key) keys.push_back(key);
    fresh.push_back({{t->GetPrice(), t->GetVolume(), when}, key});
  }

  // Slots go to days in the order the list presents them. Once none is free, further days get no
  // slot.
  for (uint32_t key : keys) {
    if (FindDaySlot(key)) continue;
    if (CProfileDay* free = FindDaySlot(0)) free->key = key;
  }

  // Stability keeps trades of the same second in list order, which decides the tick that counts as
  // the day's last. The merge into a slot also needs this time order.
  std::stable_sort(fresh.begin(), fresh.end(),
                   [](const KeyedTick& a, const KeyedTick& b) { return a.tick.time < b.tick.time; });
  std::vector<double> prices;
  prices.reserve(fresh.size());
  for (const KeyedTick& k : fresh) prices.push_back(k.tick.price);
  std::sort(prices.begin(), prices.end());
  // Only exactly equal prices collapse here, whereas cells match within kTiny.
  prices.erase(std::unique(prices.begin(), prices.end()), prices.end());
  if (m_prices.empty()) {
    m_prices = prices;
  } else {
    std::vector<double> merged;
    merged.reserve(m_prices.size() + prices.size());
    std::merge(m_prices.begin(), m_prices.end(), prices.begin(), prices.end(), std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    m_prices.swap(merged);
  }

  // Runs of one trading day (the whole list for a single day) into their slots.
  auto mergeRun = [&](CProfileDay& day, size_t from, size_t to) {
    std::vector<CProfileTick> run;
    run.reserve(to - from);
    std::vector<double> runPrices;
    runPrices.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
      run.push_back(fresh[i].tick);
      runPrices.push_back(fresh[i].tick.price);
    }
    std::vector<CProfileTick> merged;
    merged.reserve(day.ticks.size() + run.size());
    // On equal times std::merge takes from the first range, so ticks already held stay ahead of
    // the new ones.
    std::merge(day.ticks.begin(), day.ticks.end(), run.begin(), run.end(), std::back_inserter(merged),
               [](const CProfileTick& a, const CProfileTick& b) { return a.time < b.time; });
    day.ticks.swap(merged);
    std::sort(runPrices.begin(), runPrices.end());
    MergeDayPrices(day.priceCells, runPrices);
  };
  // With a single day slot, all accepted ticks go into it, whatever their own day keys.
  if (m_nDayCount == 1) {
    if (!fresh.empty()) mergeRun(m_days[0], 0, fresh.size());
  } else {
    for (size_t from = 0; from < fresh.size();) {
      size_t to = from + 1;
      while (to < fresh.size() && fresh[to].key == fresh[from].key) ++to;
      // Ticks of a day that got no slot are left out.
      if (CProfileDay* day = FindDaySlot(fresh[from].key)) mergeRun(*day, from, to);
      from = to;
    }
  }

  Regroup();
  if (m_pView) {
    m_pView->UpdateScrollBars();
    m_pView->Repaint(true);
  }
}

// Counts the decimals a value needs, at most five. The fraction is printed with five digits and
// read from the right, ignoring zeros until another digit appears: 12.05 becomes "0.05000" and
// gives 2. The upper limit of 5 also keeps the result a valid index into Regroup's counts.
int CMarketProfile::CountDecimals(double x) {
  char text[64];
  double whole;
  std::snprintf(text, sizeof text, "%.*f", 5, std::modf(std::fabs(x), &whole));
  int count = 0;
  for (size_t i = std::strlen(text); i-- > 0;) {
    const char c = text[i];
    if (c == '.') break;
    if (c >= '1' && c <= '9') {
      ++count;
    } else if (c == '0' && count > 0) {
      ++count;
    }
  }
  return std::min(count, 5);
}

// Picks a round interval that splits the range into about 25 steps. The ideal step is scaled by
// powers of ten to between 1 and 11, matched to the nearest round figure and scaled back: range
// 7.3 gives 0.292, scaled to 2.92, nearest 2.5, so 0.25.
double CMarketProfile::AutomaticInterval(double range, int decimals) {
  const double step = range * 0.04;
  double m = step;
  int e = 0;
  if (step < 1) {
    // The limit on e ends the loop for a step of 0, which no multiplication brings up to 1.
    while (std::trunc(m) < 1 && e < 400) {
      m *= 10;
      ++e;
    }
  } else if (step >= 10 && std::trunc(step) > 10) {
    while (std::trunc(m) > 10) {
      m *= 0.1;
      --e;
    }
  }
  double nice = 1.25;
  // Multiplying by 0.8 is dividing by 1.25, so this is the same relative error the loop computes
  // for the other candidates.
  double error = std::fabs(m * 0.8 - 1);
  for (double c : {2.0, 2.5, 4.0, 5.0, 6.25, 8.0}) {
    const double err = std::fabs(m / c - 1);
    if (err < error) {
      error = err;
      nice = c;
    }
  }
  double interval = nice * std::pow(10.0, -e);
  if (interval < 1 && decimals > 0 && CountDecimals(interval) > decimals) {
    const double unit = std::pow(10.0, decimals);
    // An interval finer than the prices themselves is raised to the next whole price unit: 0.25
    // with one decimal becomes trunc(0.35 * 10) / 10, which is 0.3.
    interval = std::trunc((std::pow(10.0, -decimals) + interval) * unit) / unit;
  }
  return interval;
}

// Fills m_rows in ascending order, each row taking the prices above the row below it up to its
// own. With prices 9.3 to 10.6 and interval 0.25, the top becomes 10.75 and the rows run from 9.5.
// Needs a non-empty price list and a positive interval.
void CMarketProfile::BuildRows(double interval) {
  const double lowest = m_prices.front(), highest = m_prices.back();
  // A price on a multiple of the interval is on a row, although the
  // division may land a hair below the whole number.
  constexpr double kSlack = 1e-9;
  double top = std::trunc(highest / interval + kSlack) * interval;
  if (top < highest - kTiny) top += interval;
  const double low = std::trunc(lowest / interval + kSlack) * interval;
  double k = std::round((top - low) / interval);
  // A lowest price above the multiple beneath it belongs to the next row up, so a row at that
  // multiple would stay empty.
  if (low < lowest - kTiny) k -= 1;
  m_rows.clear();
  for (int i = static_cast<int>(k); i >= 0; --i) m_rows.push_back(top - i * interval);
}

// Returns the first row at or above the price, or -1 outside the rows. The lowest row also stands
// for prices just beneath it, yet those give -1 here: BuildDayRows clamps them itself and
// AddLiveTick regroups.
int CMarketProfile::FindRow(double price) const {
  if (m_rows.empty() || price < m_rows.front() - kTiny || price > m_rows.back() + kTiny) return -1;
  auto it = std::lower_bound(m_rows.begin(), m_rows.end(), price - kTiny);
  if (it == m_rows.end()) return -1;
  return static_cast<int>(it - m_rows.begin());
}

// Brackets count from the day's first tick, not from midnight: with 30 minutes and a first tick at
// 09:30, 10:45 is 75 minutes in and falls in bracket 2, letter C. A negative remainder or an unset
// bracket length gives -1.
int CMarketProfile::Bracket(std::time_t first, std::time_t t) const {
  const long long minutes = static_cast<long long>(t - first) / 60 % 1440;
  if (minutes < 0 || m_nBracketMinutes <= 0) return -1;
  return static_cast<int>(minutes / m_nBracketMinutes);
}

// Expects rowCells to be empty, as Regroup leaves it; otherwise the indexes kept per row would mix
// with old cells.
void CMarketProfile::BuildDayRows(CProfileDay& day) const {
  if (day.ticks.empty() || m_rows.empty()) return;
  const double lo = m_rows.front(), hi = m_rows.back();
  const std::time_t first = day.ticks.front().time;
  const size_t last = day.ticks.size() - 1;
  // Each row holds at most one cell; cells are made in the order met.
  std::vector<int> cellOfRow(m_rows.size(), -1);
  for (size_t i = 0; i < day.ticks.size(); ++i) {
    const CProfileTick& t = day.ticks[i];
    if (std::fabs(t.price) <= kTiny || t.volume <= kTiny) continue;
    // Prices at or beyond the outer rows are clamped to them, which brings in those just under the
    // lowest row.
    const int row = t.price <= lo ? 0 : t.price >= hi ? static_cast<int>(m_rows.size()) - 1 : FindRow(t.price);
    if (row < 0) continue;
    int& at = cellOfRow[static_cast<size_t>(row)];
    if (at < 0) {
      at = static_cast<int>(day.rowCells.size());
      CProfileCell cell;
      cell.price = m_rows[static_cast<size_t>(row)];
      day.rowCells.push_back(cell);
    }
    CProfileCell& cell = day.rowCells[static_cast<size_t>(at)];
    cell.volume += t.volume;
    // The opening is tested first, so a day's sole tick marks its cell as open and not as close.
    cell.flags |= i == 0 ? CProfileCell::kOpen : i == last ? CProfileCell::kClose : 0;
    AddLetter(cell, Bracket(first, t.time));
  }
  // Cells were added in the order of trading; sorting has to wait until here because cellOfRow
  // holds positions in the unsorted list.
  std::sort(day.rowCells.begin(), day.rowCells.end(),
            [](const CProfileCell& a, const CProfileCell& b) { return a.price < b.price; });
}

void CMarketProfile::BuildDayPriceCells(CProfileDay& day) const {
  // Everything but the price is reset, so a repeated call does not count volumes twice.
  for (CProfileCell& c : day.priceCells) {
    const double price = c.price;
    c = CProfileCell();
    c.price = price;
  }
  if (day.ticks.empty()) return;
  // The earliest is the first tick of the earliest time; the latest the last
  // tick when it has the latest time, else the first of the latest time.
  size_t earliest = 0, latest = 0;
  for (size_t i = 1; i < day.ticks.size(); ++i) {
    if (day.ticks[i].time < day.ticks[earliest].time) earliest = i;
    if (day.ticks[i].time > day.ticks[latest].time) latest = i;
  }
  if (day.ticks.back().time == day.ticks[latest].time) latest = day.ticks.size() - 1;
  const std::time_t first = day.ticks.front().time;
  for (size_t i = 0; i < day.ticks.size(); ++i) {
    const CProfileTick& t = day.ticks[i];
    if (std::fabs(t.price) <= kTiny || t.volume <= kTiny) continue;
    const int at = FindCell(day.priceCells, t.price);
    if (at < 0) continue;
    CProfileCell& cell = day.priceCells[static_cast<size_t>(at)];
    cell.volume += t.volume;
    AddLetter(cell, Bracket(first, t.time));
    cell.flags |= i == earliest ? CProfileCell::kOpen : i == latest ? CProfileCell::kClose : 0;
  }
}

int CMarketProfile::MarkedWidth(const CProfileCell& cell) const {
  return m_pView ? m_pView->TextWidth(cell.MarkedText()) : 0;
}

// Chooses the rows in three steps: the user's interval if it still fits the range, else one row
// per price when there are fewer than 25 prices, else an automatic interval. It then rebuilds each
// day's row cells, widths and scale from the ticks.
void CMarketProfile::Regroup() {
  m_rows.clear();
  // An empty profile has no rows and tells nobody.
  if (m_prices.empty()) {
    for (CProfileDay& day : m_days) day.rowCells.clear();
    return;
  }
  const double range = m_prices.back() - m_prices.front();
  // The interval must cut the range into 4 to 100 steps: for a range of 5, 0.25 gives 20 and is
  // kept, while 2 gives 2 and is forgotten.
  if (m_dUserInterval > kTiny && std::trunc(range / m_dUserInterval) >= 4 &&
      std::trunc(range / m_dUserInterval) <= 100) {
    BuildRows(m_dUserInterval);
    if (m_pView) m_pView->PostIntervalNotice(m_dUserInterval);
  } else {
    m_dUserInterval = 0;
  }

  // The prevailing number of decimals; a tie goes to more decimals.
  int counts[6] = {};
  int most = 0;
  for (double p : m_prices) {
    const int d = CountDecimals(p);
    ++counts[d];
    most = std::max(most, d);
  }
  m_nDecimals = 0;
  for (int d = 1; d <= 5; ++d)
    if (counts[d] >= counts[m_nDecimals]) m_nDecimals = d;

  if (m_rows.empty() && m_prices.size() < 25) {
    m_rows = m_prices;
    // Each row shows a real price here, so the largest number of decimals is used and none is cut
    // short.
    m_nDecimals = most;
    if (m_pView) m_pView->PostIntervalNotice(0);
  }
  if (m_rows.empty()) {
    const double interval = AutomaticInterval(range, m_nDecimals);
    BuildRows(interval);
    if (m_pView) m_pView->PostIntervalNotice(interval);
  }

  for (CProfileDay& day : m_days) {
    day.rowCells.clear();
    BuildDayRows(day);
    day.scale = 1.0;
    day.briefWidth = 0;
    day.volume = 0;
    double largest = 0;
    for (const CProfileCell& c : day.rowCells) {
      day.volume += c.volume;
      largest = std::max(largest, c.volume);
      day.briefWidth = std::max(day.briefWidth, MarkedWidth(c));
    }
    const double ratio = day.volume > 0 ? largest / day.volume : 0;
    // Raises the share of the largest cell to 0.8: 200 out of 1000 is 0.2 and gives a scale of 4.
    // Shares of 0.8 or more keep scale 1.
    if (ratio > 0 && ratio < 0.8) day.scale = 0.8 / ratio;
  }

  m_nContentWidth = m_metrics.priceWidth + 9;
  for (const CProfileDay& day : m_days) m_nContentWidth += std::max(m_metrics.minColumnWidth, day.briefWidth) + 9;
  m_nDetailHeight = static_cast<int>(m_prices.size() + 1) * m_metrics.rowHeight;
  if (m_pView) {
    m_pView->ResetVerticalScroll();
    m_pView->PostGroupedNotice(1);
  }
  // Regrouping a non-empty profile switches to the grouped view whoever asked for it;
  // SetBracketMinutes and AddLiveTick go by this flag.
  m_bGrouped = 1;
}

void CMarketProfile::SetUserInterval(double interval) {
  // Nothing to group: the interval has no range to fit.
  if (m_prices.empty()) return;
  const double range = m_prices.back() - m_prices.front();
  // The same limits as in Regroup, shown to the user as 1% to 25% of the range: a range of 8
  // allows 0.08 to 2. A refused interval leaves the earlier one in place.
  if (interval > kTiny && std::trunc(range / interval) >= 4 && std::trunc(range / interval) <= 100) {
    m_dUserInterval = interval;
  } else if (m_pView) {
    RegisterIntradayPartsStrings();
    std::string low = FormatC("%.6f", range * 0.01), high = FormatC("%.6f", range * 0.25);
    TrimTrailingZeros(low);
    TrimTrailingZeros(high);
    // The table's text names the two bounds with %s; they are put in here
    // rather than by a format call.
    std::string text = LoadResString(IDS_PRICE_STEP_RANGE);
    // Each pass replaces the first "%s" left, so the lower bound must come first; a text lacking a
    // placeholder is shown without that bound.
    for (const std::string* bound : {&low, &high}) {
      const size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, *bound);
    }
    m_pView->ShowMessage(text);
  }
  Regroup();
  if (m_pView) {
    m_pView->UpdateScrollBars();
    m_pView->Repaint(true);
  }
}

void CMarketProfile::ResetInterval() {
  m_dUserInterval = 0;
  Regroup();
  if (m_pView) {
    m_pView->UpdateScrollBars();
    m_pView->Repaint(true);
  }
}

// The counterpart of Regroup's cell and width work for the view by single prices; it sets the
// content width from the detail columns instead of the row columns.
void CMarketProfile::RebuildDetail() {
  m_nContentWidth = m_metrics.priceWidth + 9;
  for (CProfileDay& day : m_days) {
    BuildDayPriceCells(day);
    day.detailWidth = 0;
    for (const CProfileCell& c : day.priceCells) day.detailWidth = std::max(day.detailWidth, MarkedWidth(c));
    m_nContentWidth += std::max(m_metrics.minColumnWidth, day.detailWidth) + 9;
  }
}

// Letters depend on the bracket length, so the cells of the current view are rebuilt from the
// ticks. Returns 1 on a change, 0 for an invalid or unchanged length.
int CMarketProfile::SetBracketMinutes(int minutes) {
  if (minutes <= 0 || minutes == m_nBracketMinutes) return 0;
  m_nBracketMinutes = minutes;
  if (m_bGrouped) {
    Regroup();
  } else {
    RebuildDetail();
  }
  if (m_pView) {
    m_pView->UpdateScrollBars();
    m_pView->Repaint(false);
  }
  return 1;
}

void CMarketProfile::SetDisplayMode(int mode) {
  // In unsigned arithmetic 0 and negative modes wrap to huge values, so one comparison admits just
  // 1 to 3.
  if (static_cast<unsigned>(mode) - 1u > 2u || mode == m_nDisplayMode) return;
  m_nDisplayMode = mode;
  if (m_pView) m_pView->Repaint(true);
}

void CMarketProfile::SetGrouped(int flag) {
  if (!m_pView || !m_pView->HasWindow()) return;
  if (flag) {
    Regroup();
    m_pView->UpdateScrollBars();
    m_pView->Repaint(true);
  } else if (m_bGrouped) {
    m_bGrouped = 0;
    // The price cells carry only prices after a download: fill them now.
    RebuildDetail();
    m_pView->Repaint(true);
    m_pView->UpdateScrollBars();
  }
}

// Adds one trade without rebuilding the profile where possible. It needs a loaded profile, since
// it extends existing slots and prices; the negated price test also turns away NaN.
void CMarketProfile::AddLiveTick(double price, double volume, std::time_t time, const std::string& text) {
  if (m_days.empty() || m_prices.empty() || m_nDayCount < 1 || !(price >= kTiny) || !Accepted(text)) return;
  if (!(volume > 0)) volume = 1;
  CProfileDay* day = FindDaySlot(DateKey(time));
  // A day without a slot of its own is counted in the last one.
  if (!day) day = &m_days.back();
  day->ticks.push_back({price, volume, time});

  bool pricesGrew = false;
  auto at = std::lower_bound(m_prices.begin(), m_prices.end(), price);
  if (at == m_prices.end() || *at != price) {
    m_prices.insert(at, price);
    pricesGrew = true;
  }

  CProfileCell cell;
  cell.price = price;
  cell.volume = volume;
  cell.flags = CProfileCell::kClose;
  // The tick is already in the day's list, so front() exists even for a day that was empty; such a
  // tick falls in bracket 0.
  AddLetter(cell, Bracket(day->ticks.front().time, time));

  bool scroll = false;
  auto merge = [&](std::vector<CProfileCell>& cells, int& width) {
    // The close mark moves to the newest trade, so it is taken off all cells before MergeCell sets
    // it again.
    for (CProfileCell& c : cells) c.flags &= ~CProfileCell::kClose;
    const std::string marked = MergeCell(cells, cell);
    if (marked.empty()) return;
    const int w = m_pView ? m_pView->TextWidth(marked) : 0;
    if (w > width) {
      m_nContentWidth += w - width;
      width = w;
      scroll = true;
    }
  };
  if (!m_bGrouped) merge(day->priceCells, day->detailWidth);
  day->volume += volume;
  if (pricesGrew) {
    m_nDetailHeight = static_cast<int>(m_prices.size() + 1) * m_metrics.rowHeight;
    scroll = true;
  }
  if (!m_rows.empty()) {
    const int row = FindRow(price);
    if (row >= 0) {
      // Row cells carry their row's price, so the cell takes it over; with the traded price
      // MergeCell could miss the row and insert a second cell.
      cell.price = m_rows[static_cast<size_t>(row)];
      merge(day->rowCells, day->briefWidth);
    } else {
      // Regroup recounts from the day's ticks, which include this one, so the cell is not merged
      // as well; the day's volume is recomputed too and not doubled.
      Regroup();
      scroll = true;
    }
  } else if (m_prices.size() > 25) {
    Regroup();
    scroll = true;
  }

  double largest = 0;
  // The trade changed the day's total and perhaps its largest cell, so the share is taken anew
  // from the cells of the view in use.
  for (const CProfileCell& c : m_bGrouped ? day->rowCells : day->priceCells) largest = std::max(largest, c.volume);
  const double ratio = day->volume > 0 ? largest / day->volume : 0;
  if (ratio > 0 && ratio < 0.8) day->scale = 0.8 / ratio;

  if (m_pView) {
    if (scroll) m_pView->UpdateScrollBars();
    m_pView->Repaint(true);
  }
}
