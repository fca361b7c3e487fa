/*
 * Keeps the page's transaction entries, a running summary of them and their volume per quarter of
 * an hour. A transaction enters through AddTickEntry or InsertRun, which feed all three. The
 * merges look only at the times at both ends to choose between back, front and middle, so they
 * count on entries that stand newest first. The block filter and its undoing rebuild entries and
 * summary but leave the buckets as they were. Texts for the lists and the summary line are made on
 * request from this state.
 */
#include "pages/intraday/intraday_store.h"

#include <utility>
#include <vector>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "history/ticks/tick_list.h"
#include "pages/intraday/intra_sheet_data.h"
#include "platform/format.h"
#include "platform/trim.h"
#include "shell/deferred_delete.h"
#include "shell/view/quantity_text.h"

// Shared by all stores: a sort in one changes the direction of the next sort in another.
bool CIntraTickStore::s_bSortFlag = false;

namespace {

// A volume up to this counts as none, both for a side's transaction count and for a bucket's
// percentages.
constexpr double kSideEpsilon = 0.0001;

// A transaction whose time text ends in 'D' is shown but not counted.
bool IsUncounted(const std::string& timeText) {
  // Blanks after the mark do not matter: "09:30:01D  " is uncounted too.
  const std::string t = TrimTrailingBlanks(timeText);
  return !t.empty() && t.back() == 'D';
}

const std::string& ShownTime(const CTickRecord& tick) {
  return tick.GetDateTimeText().empty() ? tick.GetTimeText() : tick.GetDateTimeText();
}

// Whether bucket a's interval ends later than b's.
bool Later(const CIntraVolumeBucket& a, const CIntraVolumeBucket& b) {
  return a.DateKey() != b.DateKey() ? a.DateKey() > b.DateKey() : a.TimeKey() > b.TimeKey();
}
bool SameInterval(const CIntraVolumeBucket& a, const CIntraVolumeBucket& b) {
  return a.DateKey() == b.DateKey() && a.TimeKey() == b.TimeKey();
}

// Types other than 'A' and 'B' go into the totals alone; BuildSummaryText gets their share by
// subtracting both sides.
void Count(CIntraSummary& s, char type, double price, double volume) {
  if (type == 'A') {
    ++s.countA;
    s.volumeA += volume;
  } else if (type == 'B') {
    ++s.countB;
    s.volumeB += volume;
  }
  ++s.transactions;
  s.volume += volume;
  s.turnover += price * volume;
}

}  // namespace

CIntraTickEntry::CIntraTickEntry(const CTickRecord& tick)
    : timeText(ShownTime(tick)),
      priceText(tick.GetPriceText()),
      volumeText(tick.GetVolumeText()),
      type(tick.GetType()),
      time(tick.GetTime()) {}

// Counts rise by one per side whatever counts `r` carries, so `r` has to stand for a single
// transaction, as MakeBucketRecord builds it.
void CIntraVolumeBucket::Add(const CIntraVolumeBucket& r) {
  volumeB += r.volumeB;
  volumeA += r.volumeA;
  volumeX += r.volumeX;
  if (r.volumeA > kSideEpsilon) ++countA;
  if (r.volumeB > kSideEpsilon) ++countB;
  if (r.volumeX > kSideEpsilon) ++countX;
}

CIntraVolumeBucket MakeBucketRecord(const CTickRecord& tick) {
  CIntraVolumeBucket b;
  std::tm tm{};
  const std::time_t t = tick.GetTime();
  if (localtime_r(&t, &tm)) {
    // Gives the end of the quarter hour: 10:07:20 goes back to 10:00:00 and, with 900 seconds
    // added, becomes 10:15. A trade at exactly 10:15:00 belongs to 10:30, and one at 23:50 to
    // 00:00 of the next day, which is why the date is taken from `end` as well.
    const std::time_t end = t - (tm.tm_min % 15) * 60 - tm.tm_sec + 900;
    std::tm e{};
    if (localtime_r(&end, &e)) {
      b.year = static_cast<uint16_t>(e.tm_year + 1900);
      b.month = static_cast<uint16_t>(e.tm_mon + 1);
      b.day = static_cast<uint16_t>(e.tm_mday);
      b.hour = static_cast<uint16_t>(e.tm_hour);
      b.minute = static_cast<uint16_t>(e.tm_min);
      b.second = 0;
    }
  }
  const double v = tick.GetVolume();
  if (tick.GetType() == 'A')
    b.volumeA = v;
  else if (tick.GetType() == 'B')
    b.volumeB = v;
  else
    b.volumeX = v;
  // The record may itself become a new bucket, so it needs its own counts although Add does not
  // read them.
  b.countA = b.volumeA > kSideEpsilon ? 1 : 0;
  b.countB = b.volumeB > kSideEpsilon ? 1 : 0;
  b.countX = b.volumeX > kSideEpsilon ? 1 : 0;
  return b;
}

void CIntraSummary::SetTexts(const std::string& key, const std::string& symbol) {
  keyText = key.substr(0, 10);
  symbolText = symbol.substr(0, 20);
}

// ---- adding ----

void CIntraTickStore::AddToSummary(const CTickRecord& tick) {
  // Only the summary passes over such a transaction; AddTickEntry still gives it an entry and adds
  // its volume to a bucket.
  if (IsUncounted(ShownTime(tick))) return;
  Count(m_summary, tick.GetType(), tick.GetPrice(), tick.GetVolume());
}

// Keeps one bucket per interval, latest first. Both ends are tried before the walk, so
// transactions that extend the list at either end find their bucket at once.
void CIntraTickStore::AddToTimeBuckets(const CIntraVolumeBucket& record) {
  if (m_buckets.empty()) {
    m_buckets.push_back(record);
    return;
  }
  if (SameInterval(record, m_buckets.front())) {
    m_buckets.front().Add(record);
    return;
  }
  if (Later(record, m_buckets.front())) {
    m_buckets.push_front(record);
    return;
  }
  if (SameInterval(record, m_buckets.back())) {
    m_buckets.back().Add(record);
    return;
  }
  if (Later(m_buckets.back(), record)) {
    m_buckets.push_back(record);
    return;
  }
  // The record now lies strictly between the two end buckets, so the walk is sure to meet either
  // its own interval or the first earlier one, in front of which it goes.
  for (auto it = m_buckets.begin(); it != m_buckets.end(); ++it) {
    if (SameInterval(*it, record)) {
      it->Add(record);
      return;
    }
    if (Later(record, *it)) {
      m_buckets.insert(it, record);
      return;
    }
  }
}

void CIntraTickStore::AddEntry(const CTickRecord& tick, bool atFront) {
  if (atFront)
    m_entries.emplace_front(tick);
  else
    m_entries.emplace_back(tick);
}

void CIntraTickStore::AddTickEntry(const CTickRecord& tick, int atFront) {
  AddToSummary(tick);
  AddEntry(tick, atFront != 0);
  AddToTimeBuckets(MakeBucketRecord(tick));
}

void CIntraTickStore::AddTickEntry(const CTickRecord& tick, int atFront, const std::string& shownTime) {
  AddTickEntry(tick, atFront);
  CIntraTickEntry& entry = atFront ? m_entries.front() : m_entries.back();
  // The summary has already judged the transaction by its own text, but ApplyBlockFilter later
  // judges by this one, so a closing 'D' has to be carried over into `shownTime`.
  entry.timeText = shownTime;
}

template <class Each>
void CIntraTickStore::InsertRun(std::time_t newest, Each each) {
  // Finds the first entry that is not newer than the run. Both merges come here only when the last
  // entry is older than `newest`, so there is always such a place.
  auto at =
      std::find_if(m_entries.begin(), m_entries.end(), [&](const CIntraTickEntry& e) { return e.time <= newest; });
  if (at == m_entries.end()) return;
  // Inserting into a deque invalidates its iterators, so the place is kept as an index.
  size_t pos = static_cast<size_t>(at - m_entries.begin());
  // Oldest first, each before the one inserted last: the order stays newest first.
  each([&](const CTickRecord& tick) {
    AddToSummary(tick);
    m_entries.emplace(m_entries.begin() + static_cast<std::ptrdiff_t>(pos), tick);
    AddToTimeBuckets(MakeBucketRecord(tick));
  });
}

void CIntraTickStore::MergeTicks(const CTickList& list) {
  const int n = list.GetCount();
  if (n == 0) return;
  const CTickRecord& oldest = *list.PeekTick(0);
  const CTickRecord& newest = *list.PeekTick(n - 1);
  // A list no newer than the last entry goes on the back, newest first; one no older than the
  // first entry goes on the front, oldest first. With entries from 10:30 down to 10:00, a list of
  // 09:00 to 09:59 is appended starting at 09:59.
  if (m_entries.empty() || m_entries.back().time >= newest.GetTime()) {
    for (int i = n - 1; i >= 0; --i) AddTickEntry(*list.PeekTick(i), 0);
  } else if (oldest.GetTime() >= m_entries.front().time) {
    for (int i = 0; i < n; ++i) AddTickEntry(*list.PeekTick(i), 1);
  } else {
    // The run goes in as one block and is not interleaved with entries of its own time span; a
    // sort by time, as at the end of a download, puts those in order.
    InsertRun(newest.GetTime(), [&](auto add) {
      for (int i = 0; i < n; ++i) add(*list.PeekTick(i));
    });
  }
}

// Takes its list newest first, the reverse of MergeTicks, so the loops run in the other direction.
void CIntraTickStore::MergeHistoryTicks(const CTickList& list) {
  const int n = list.GetCount();
  if (n == 0) return;
  const CTickRecord& newest = *list.PeekTick(0);
  const CTickRecord& oldest = *list.PeekTick(n - 1);
  if (!m_entries.empty()) {
    while (!m_entries.empty() && m_entries.back().time == newest.GetTime()) m_entries.pop_back();
    if (m_entries.empty() || m_entries.back().time >= newest.GetTime()) {
      for (int i = 0; i < n; ++i) AddTickEntry(*list.PeekTick(i), 0);
      return;
    }
    while (!m_entries.empty() && m_entries.front().time == oldest.GetTime()) m_entries.pop_front();
    if (m_entries.empty() || oldest.GetTime() >= m_entries.front().time) {
      for (int i = n - 1; i >= 0; --i) AddTickEntry(*list.PeekTick(i), 1);
      return;
    }
    InsertRun(newest.GetTime(), [&](auto add) {
      for (int i = n - 1; i >= 0; --i) add(*list.PeekTick(i));
    });
    return;
  }
  for (int i = 0; i < n; ++i) AddTickEntry(*list.PeekTick(i), 0);
}

void CIntraTickStore::Release() {
  CDeferredDeleteQueue* queue = CDeferredDeleteQueue::GetInstance();
  if (!m_entries.empty()) queue->Add(&m_entries, CDeferredDeleteQueue::kRecordQueue);
  if (!m_buckets.empty()) queue->Add(&m_buckets, CDeferredDeleteQueue::kSecondRecordQueue);
  // Without a queue (after it stopped) the containers are simply emptied.
  m_entries.clear();
  m_buckets.clear();
  ClearSummary();
}

// ---- filter and sort ----

double EntryVolume(const std::string& volumeText) {
  // A shortened text with a capital K or M goes through ParseQuantity, any other is read as a
  // whole number. The sign is dropped, and a text without a leading number gives 0.
  if (volumeText.find_first_of("KM") != std::string::npos)
    return std::fabs(static_cast<double>(ParseQuantity(volumeText)));
  return std::fabs(static_cast<double>(std::strtoll(volumeText.c_str(), nullptr, 10)));
}

void CIntraTickStore::ApplyBlockFilter(CBlockFilter& filter, const CTickList* source) {
  if (filter.enabled) {
    // The summary is to cover just the entries that pass, so it starts again from nothing. The
    // buckets keep the volume of the dropped ones.
    ClearSummary();
    std::deque<CIntraTickEntry> kept;
    for (CIntraTickEntry& e : m_entries) {
      const double volume = EntryVolume(e.volumeText);
      // A volume equal to the minimum stays.
      if (volume < static_cast<double>(filter.minimum)) continue;
      // Entries hold price and volume as texts only, so both are read back from them, no more
      // exactly than they are shown.
      if (!IsUncounted(e.timeText)) Count(m_summary, e.type, AtofC(e.priceText), volume);
      kept.push_back(std::move(e));
    }
    m_entries.swap(kept);
  } else if (filter.restore) {
    // Clearing the request first makes the rebuild happen once; further calls with the filter off
    // change nothing until it is set again. With no source the list stays empty.
    filter.restore = 0;
    m_entries.clear();
    ClearSummary();
    if (source) {
      // Entries and summary again from every transaction; the buckets
      // already hold them all.
      const std::deque<CIntraVolumeBucket> buckets = m_buckets;
      // MergeTicks feeds the buckets as well and would count each volume twice, hence the copy
      // taken before and put back after.
      MergeTicks(*source);
      m_buckets = buckets;
    }
  }
}

void CIntraTickStore::PadPriceTexts(int decimals) {
  for (CIntraTickEntry& e : m_entries) e.priceText = PadPriceText(e.priceText, decimals);
}

void CIntraTickStore::SortTicks(int column) {
  const bool flag = s_bSortFlag;
  // Each key is read once (volumes and prices are texts), the order is
  // found on the keys, and the entries are moved once into it.
  auto sortBy = [&](auto key) {
    const size_t n = m_entries.size();
    std::vector<std::pair<double, uint32_t>> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = {static_cast<double>(key(m_entries[i])), static_cast<uint32_t>(i)};
    // Entries with equal keys keep their present order in both directions, so a sort by time
    // followed by one by price leaves each price in time order.
    std::stable_sort(keys.begin(), keys.end(),
                     [flag](const auto& a, const auto& b) { return flag ? b.first < a.first : a.first < b.first; });
    std::deque<CIntraTickEntry> sorted;
    for (const auto& k : keys) sorted.push_back(std::move(m_entries[k.second]));
    m_entries.swap(sorted);
    // The old shells go the same way as every large container.
    if (CDeferredDeleteQueue* queue = CDeferredDeleteQueue::GetInstance())
      queue->Add(&sorted, CDeferredDeleteQueue::kRecordQueue);
  };
  switch (column) {
    case 0:
      // Clear: newest first.
      std::stable_sort(m_entries.begin(), m_entries.end(), [&](const CIntraTickEntry& a, const CIntraTickEntry& b) {
        return flag ? a.time < b.time : a.time > b.time;
      });
      break;
    case 1: sortBy([](const CIntraTickEntry& e) { return EntryVolume(e.volumeText); }); break;
    case 2: sortBy([](const CIntraTickEntry& e) { return AtofC(e.priceText); }); break;
    case 3: sortBy([](const CIntraTickEntry& e) { return static_cast<unsigned char>(e.type); }); break;
    // An unknown column leaves before the flag is turned, so it does not affect the next sort.
    default: return;
  }
  // Two sorts in a row on one column give opposite orders. The flag does not belong to a column: a
  // rising sort by volume makes a following sort by price run falling.
  s_bSortFlag = !s_bSortFlag;
}

// ---- texts ----

std::string CIntraTickStore::TickText(int row, int column) const {
  if (row < 0 || row >= EntryCount()) return std::string();
  const CIntraTickEntry& e = m_entries[static_cast<size_t>(row)];
  switch (column) {
    case 0: return e.timeText;
    case 1: return e.volumeText;
    case 2: return e.priceText;
    case 3: return std::string(1, e.type);
    default: return std::string();
  }
}

int CIntraTickStore::FindTick(const std::string& text, int start) const {
  const int n = EntryCount();
  if (n == 0) return -1;
  // The search begins below `start`; from the last row, or with a `start` out of range, it begins
  // at row 0.
  int i = start >= 0 && start < n - 1 ? start + 1 : 0;
  for (int k = 0; k < n; ++k, i = (i + 1) % n) {
    // Coming round to the starting row ends the search without testing it: with 5 rows and `start`
    // 3, rows 4, 0, 1 and 2 are compared.
    if (i == start) return -1;
    if (m_entries[static_cast<size_t>(i)].timeText == text) return i;
  }
  return -1;
}

std::string BucketSideText(uint32_t count, double volume, double share) {
  // For example, 12 transactions with a volume of 1500 and a share of 25 read "12(1.5K)(25.00%)".
  if (volume >= 1000000) return FormatC("%u(%.1fM)(%.2f%%)", count, volume * 0.000001, share);
  if (volume >= 1000) return FormatC("%u(%.1fK)(%.2f%%)", count, volume * 0.001, share);
  return FormatC("%u(%.0f)(%.2f%%)", count, volume, share);
}

std::string CIntraTickStore::BucketText(int row, int column) const {
  if (row < 0 || row >= BucketCount()) return std::string();
  const CIntraVolumeBucket& b = m_buckets[static_cast<size_t>(row)];
  // The time shown is the interval's end: 10:15 stands for trades from 10:00:00 to 10:14:59.
  if (column == 0) return FormatC("%02u-%02u %02u:%02u", b.month, b.day, b.hour, b.minute);
  const double total = b.Total();
  // Keeps the shares below from dividing by zero; in this negated form a NaN total also gives an
  // empty text.
  if (!(total > kSideEpsilon)) return std::string();
  switch (column) {
    case 1: return BucketSideText(b.countB, b.volumeB, b.volumeB / total * 100);
    case 2: return BucketSideText(b.countA, b.volumeA, b.volumeA / total * 100);
    case 3: return BucketSideText(b.countX, b.volumeX, b.volumeX / total * 100);
    default: return std::string();
  }
}

uint32_t CIntraTickStore::BucketColor(int row) const {
  if (row < 0 || row >= BucketCount()) return 0;
  const CIntraVolumeBucket& b = m_buckets[static_cast<size_t>(row)];
  // Sides less than one unit apart count as balanced.
  if (std::fabs(b.volumeB - b.volumeA) < 1) return 0x000000;
  return b.volumeB > b.volumeA ? 0xFF0000 : 0x008000;
}

std::string SummarySideText(double volume, double share) {
  if (volume >= 1000000) return FormatC("(%.2fM)(%.1f%%)", volume * 0.000001, share);
  // Thousands are shortened only from 90000 on: 89999 shows as "(89999)" and 90000 as "(90.00K)".
  if (volume >= 90000) return FormatC("(%.2fK)(%.1f%%)", volume * 0.001, share);
  return FormatC("(%.0f)(%.1f%%)", volume, share);
}

std::string CIntraTickStore::BuildSummaryText() const {
  const CIntraSummary& s = m_summary;
  const double v = s.volume;
  // Volume of the remaining types is not summed anywhere, so it is what both sides leave of the
  // total.
  const double x = v - s.volumeA - s.volumeB;
  // With next to no volume the shares read 0 instead of coming from a division by nearly nothing.
  const bool shares = v > 0.1;
  const std::string a = SummarySideText(s.volumeA, shares ? s.volumeA / v * 100 : 0);
  const std::string b = SummarySideText(s.volumeB, shares ? s.volumeB / v * 100 : 0);
  const std::string xs = SummarySideText(x, shares ? x / v * 100 : 0);
  // The average price weighted by volume: 100 at 10 and 300 at 12 give 4600 / 400 = 11.5. Without
  // any volume the text stays empty.
  const std::string vwap = std::fabs(v) > DBL_MIN ? FormatSignificantDigits(s.turnover / v, 7) : std::string();
  std::string name = s.symbolText;
  if (!s.keyText.empty()) name += "(" + s.keyText + ")";
  return FormatC("%s  B:%d%s  A:%d%s X:%d%s VWAP:%s", name.c_str(), s.countB, b.c_str(), s.countA, a.c_str(),
                 s.transactions - s.countA - s.countB, xs.c_str(), vwap.c_str());
}

// Offers callers the same test on the same text that AddToSummary uses.
bool IsUncountedTick(const CTickRecord& tick) { return IsUncounted(ShownTime(tick)); }
