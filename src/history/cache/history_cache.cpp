/*
 * Answers history queries from stretches of bars held in memory and in one file per series, and
 * asks the server for what they lack. A query becomes a request that is first served from a
 * stretch holding its wanted end, then sent out in chunks going back in time. A finished reply is
 * merged into the stretches, delivered, and followed by the next chunk; a null series tells the
 * requester that it is over. A request whose key (symbol plus period letter) is already out waits
 * in a queue, and the end of a request starts the next one waiting. Requesters may call back in
 * while being served, so their watchers are parked and destroyed after the outermost callback
 * returns.
 */
#include "history/cache/history_cache.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "history/cache/cache_file.h"
#include "history/core/floor_div.h"
#include "history/managers/history_reply.h"
#include "history/managers/history_request_sender.h"
#include "history/managers/live_bars.h"
#include "history/managers/manager_common.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/trim.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

// Not owned: SetHistoryDataCache stores the pointer and nothing here deletes it.
CHistoryDataCache* g_pHistoryDataCache = nullptr;

// Passed in place of a record when a data reply ends; AddReplyLine tests for it before it tries to
// read a bar.
constexpr std::string_view kFinish = "FINISH";

// The current time on the user's clock: the server time moved by the
// time-zone setting, or the exchange clock before the first server time.
CTimeKey CacheNow() {
  const CTimeKey& user = GetServerClock().userTime;
  if (user.year > 0) return user;
  return ExchangeNow();
}

// Comparisons in which an unset part of the reference matches anything.
bool LaterThan(const CTimeKey& t, const CTimeKey& ref) { return t > ref && !t.Matches(ref); }
// With a reference of 2024-03-05 and no time, a bar of that day at 14:30 is neither later nor
// earlier, so the whole day passes both tests.
bool EarlierThan(const CTimeKey& t, const CTimeKey& ref) { return t < ref && !t.Matches(ref); }

// These two counts mark a query bounded by its start time instead of by a number of bars. They are
// not amounts: they go into the request unchanged and must stay out of the arithmetic on
// `remaining`.
bool IsRangeMode(const CHistoryCacheQuery& q) { return q.count == -12 || q.count == -11; }

// Whether a stretch holds the wanted end: its texts compared as bytes. A
// wanted end with unset parts (a date without a time, say) is compared only
// as far as its parts are set, so a daily stretch holds its whole day.
bool StretchHolds(const std::string& first, const std::string& last, const CTimeKey& wanted) {
  // n is how much of "YYYYMMDD-HHMM" is compared. A wanted 2024-03-05 without a time gives n = 8,
  // so a stretch from "20240304-0930" to "20240305-1600" holds it: "20240304" <= "20240305" and
  // "20240305" >= "20240305".
  size_t n = kCacheTimeTextSize;
  if (wanted.year < 0) {
    // Nothing is compared, so the first stretch looked at matches; in a sorted set that is the
    // newest.
    n = 0;
  } else if (wanted.month < 0) {
    n = 4;
  } else if (wanted.day < 0) {
    n = 6;
  } else if (wanted.hour < 0) {
    n = 8;
  } else if (wanted.minute < 0) {
    n = 11;
  }
  // Unset parts are negative and would print a minus sign, but they lie beyond the n characters
  // kept.
  const std::string t = FormatCacheTimeKey(wanted).substr(0, n);
  return first.compare(0, n, t) <= 0 && last.compare(0, n, t) >= 0;
}

// Refuses an empty code and control characters. The bytes are read as unsigned char because bytes
// from 0x80 up, taken as signed, would be negative and fail the test for below 0x20.
bool UsableCode(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// A price as the file keeps it: x 10000 in 32 bits. Rounded to the nearest
// unit: truncating would store 10.10 (10.0999...) as 10.0999.
bool ToFixed(double v, int32_t& out) {
  const double x = std::round(v * 10000.0);
  // Must come before the cast, which is undefined for a NaN or a value outside 32 bits. The
  // highest price that fits is 214748.3647; on false `out` is left as it was.
  if (!std::isfinite(x) || x > 2147483647.0 || x < -2147483648.0) return false;
  out = static_cast<int32_t>(x);
  return true;
}

// Seconds since 1970 to the computer's local date and time, as
// CTimeKey::FromTime gives them, without asking the C library for every bar:
// within one hour whose both ends have the same UTC offset the offset holds
// for every second of it (a cache file holds bars minutes apart).
class CLocalTimeConverter {
 public:
  CTimeKey Convert(int64_t t) {
    // Rounding down keeps times before 1970 in the right hour: -1 belongs to block -1, which
    // covers -3600 to -1, where plain division would give block 0.
    const int64_t block = civil::FloorDiv(t, 3600);
    if (block != m_block) {
      m_block = block;
      m_valid = false;
      long a, b;
      // The first and last second of the hour are compared. If the clock changes within it the two
      // offsets differ, m_valid stays false, and times of that hour are converted one by one.
      if (Offset(block * 3600, a) && Offset(block * 3600 + 3599, b) && a == b) {
        m_offset = a;
        m_valid = true;
      }
    }
    if (!m_valid) return CTimeKey::FromTime(static_cast<std::time_t>(t));
    // Bars of one day share their date: only the time of day is worked out
    // for each.
    const int64_t civil = t + m_offset;
    // m_dayStart begins at INT64_MAX, so the first call stops at the left test and never evaluates
    // a subtraction that could overflow.
    if (civil < m_dayStart || civil - m_dayStart >= kDay) {
      const CTimeKey key = CTimeKey::FromCivilSeconds(civil);
      // A key without a year is handed back without being cached, so the stored date and day start
      // keep belonging together.
      if (key.year < 0) return key;
      m_date = key;
      m_dayStart = civil::FloorDiv(civil, kDay) * kDay;
    }
    // Seconds into the day: 52245 gives hour 14, minute 870 % 60 = 30 and second 45.
    const int64_t rest = civil - m_dayStart;
    const int32_t hour = static_cast<int32_t>(rest / 3600);
    const int32_t minute = static_cast<int32_t>(rest / 60 % 60);
    const int32_t second = static_cast<int32_t>(rest % 60);
    return CTimeKey(m_date.year, m_date.month, m_date.day, hour, minute, second);
  }

 private:
  // tm_gmtoff is seconds east of UTC, 3600 for one hour ahead, so adding it to a UTC time gives
  // local civil seconds.
  static bool Offset(int64_t t, long& out) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm)) return false;
    out = tm.tm_gmtoff;
    return true;
  }
  static constexpr int64_t kDay = 86400;
  // No time divided by 3600 gives this value, so the first call always works out an offset.
  int64_t m_block = INT64_MIN;
  long m_offset = 0;
  bool m_valid = false;
  int64_t m_dayStart = INT64_MAX;  // civil second the cached date begins at
  CTimeKey m_date;
};

}  // namespace

// Parts are zero-padded to a fixed width, as in "20240305-0930", so comparing texts as bytes
// orders them by time; the code relies on this when it sorts stretches and tests for overlaps.
// Seconds are dropped: two bars within one minute have the same text.
std::string FormatCacheTimeKey(const CTimeKey& k) {
  return FormatC("%4d%.2d%.2d-%.2d%.2d", static_cast<int>(k.year), static_cast<int>(k.month), static_cast<int>(k.day),
                 static_cast<int>(k.hour), static_cast<int>(k.minute));
}

// ---------------------------------------------------------------------------
// CHistoryCacheEngine

CHistoryCacheEngine::CHistoryCacheEngine(std::filesystem::path folder) : m_folder(std::move(folder)) {}

CHistoryCacheEngine::~CHistoryCacheEngine() {
  // Nothing is written here: the owner calls Shutdown. What is left goes
  // without telling anyone.
  for (auto& [key, set] : m_series)
    for (auto& e : set) DropLive(*e);
}

void CHistoryCacheEngine::SortEntries(EntrySet& set) {
  // Newest stretch first. FindServingEntry, AttachLiveToNewest and ClearSymbol rely on the front
  // being the newest, and WritesKey writes the blocks in this order.
  std::stable_sort(set.begin(), set.end(), [](const auto& a, const auto& b) { return a->last > b->last; });
}

void CHistoryCacheEngine::SortCollectedEntries(EntrySet& set) {
  // Stable: of the stretches sharing a last-bar text the first in file
  // order comes first, and stays.
  SortEntries(set);
  // std::unique drops equal neighbours only, so it needs the sort before it.
  set.erase(std::unique(set.begin(), set.end(), [](const auto& a, const auto& b) { return a->last == b->last; }),
            set.end());
}

void CHistoryCacheEngine::AddStretch(EntrySet& set, std::unique_ptr<CPriceSeries> series, const std::string& code) {
  auto entry = std::make_unique<CHistoryCacheEntry>();
  entry->series = std::move(series);
  entry->code = code;
  SetTexts(*entry);
  for (auto& e : set) {
    if (e->last == entry->last) {
      // One stretch per last-bar text: the one there takes the bars.
      ExtendOlder(*e->series, *entry->series);
      // The bars taken in are older ones, so the last-bar text and the order of the set stay as
      // they are and no sort is needed.
      SetTexts(*e);
      return;
    }
  }
  set.push_back(std::move(entry));
  SortEntries(set);
}

// Searches and overlap tests read these texts and not the bars, so they have to follow a change at
// either end of the series. A series without bars keeps its previous texts.
void CHistoryCacheEngine::SetTexts(CHistoryCacheEntry& entry) {
  const CPriceSeries& s = *entry.series;
  if (s.GetBarCount() == 0) return;
  entry.first = FormatCacheTimeKey(s.PeekBar(0)->GetTime());
  entry.last = FormatCacheTimeKey(s.PeekBar(s.GetBarCount() - 1)->GetTime());
}

std::unique_ptr<CPriceSeries> CHistoryCacheEngine::MakeSeries(const CHistoryCacheQuery& q) const {
  auto s = std::make_unique<CPriceSeries>(q.symbol, q.period, CTimeKey(), CTimeKey(), 0, nullptr);
  s->SetCode(q.code);
  return s;
}

// Looks in memory only and reads no file, so null can also mean that the series has not been
// loaded yet. The pointer belongs to the engine and ends with the set, for instance in Shutdown.
const std::vector<std::unique_ptr<CHistoryCacheEntry>>* CHistoryCacheEngine::FindEntries(const std::string& key) const {
  auto it = m_series.find(key);
  return it == m_series.end() ? nullptr : &it->second;
}

std::optional<std::filesystem::path> CHistoryCacheEngine::GetFileName(std::string_view code, char letter) const {
  const std::string name = CacheFileName(code, letter);
  if (name.empty()) return std::nullopt;
  return ResolveBareName(m_folder, name);
}

// A watcher may be cancelled from within its own OnHistoryData. Destroying it there would free the
// object whose method is still running, so it is kept until no delivery is under way.
void CHistoryCacheEngine::BuryWatcher(std::unique_ptr<CWatcher> watcher) {
  if (watcher) m_graveyard.push_back(std::move(watcher));
}

// Calls the requester, with null meaning the end. A cancelled request has already given up its
// owner and is skipped, so callers may deliver without checking.
void CHistoryCacheEngine::Deliver(CHistoryCacheRequest& r, CPriceSeries* series) {
  if (r.cancelled || !r.query.owner) return;
  // Counted, not flagged: the requester may make a new request from its callback, which can
  // deliver again. Only the return to depth 0 may empty the graveyard.
  ++m_callDepth;
  try {
    r.query.owner->OnHistoryData(series);
  } catch (...) {
    // A requester's failure must not take the reply road down with it.
  }
  if (--m_callDepth == 0) m_graveyard.clear();
}

int CHistoryCacheEngine::NewId() const {
  // An id is never shared with a request still out, here or at the history
  // manager: its replies would reach the wrong requester.
  const CHistoryManager* manager = GetHistoryManager();
  // As many tries as the range has ids, so the search ends with -1 instead of looping when they
  // are all taken.
  for (int tries = 0; tries <= kLastHistoryRequestId - kFirstHistoryRequestId; ++tries) {
    const int id = NewHistoryRequestId();
    if (!IsPending(id) && !(manager && manager->IsPending(id))) return id;
  }
  return -1;
}

void CHistoryCacheEngine::SendRequest(uint16_t id, const std::string& fieldSet, const std::string& requestText) {
  if (CHistoryRequestSender* sender = GetHistoryRequestSender())
    sender->SendRQRH(id, BuildHistoryRequestText(id, requestText, fieldSet));
}

// Looks at requests sent out, not at those waiting in the queue.
bool CHistoryCacheEngine::IsKeyPending(const std::string& key) const {
  for (const auto& [id, r] : m_pending)
    if (r->key == key) return true;
  return false;
}

void CHistoryCacheEngine::QueueRequest(std::unique_ptr<CHistoryCacheRequest> request) {
  m_waiting.push_back(std::move(request));
}

// Prefers the longest-waiting request of the given key, as its stretches have just been brought up
// to date, and otherwise takes the front of the queue. An empty key equals no request's key and so
// simply means the front.
std::unique_ptr<CHistoryCacheRequest> CHistoryCacheEngine::TakeWaitingRequest(const std::string& key) {
  if (m_waiting.empty()) return nullptr;
  auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const auto& r) { return r->key == key; });
  if (it == m_waiting.end()) it = m_waiting.begin();
  std::unique_ptr<CHistoryCacheRequest> r = std::move(*it);
  m_waiting.erase(it);
  return r;
}

void CHistoryCacheEngine::StartNextWaiting(const std::string& key) {
  while (std::unique_ptr<CHistoryCacheRequest> r = TakeWaitingRequest(key)) {
    if (r->cancelled) {
      BuryWatcher(std::move(r->query.owner));
      continue;
    }
    // When none of the given key waits, the request taken may have a key that is still out;
    // ProcessRequest then puts it back at the end of the queue. One request is tried per call, so
    // this cannot go round forever.
    ProcessRequest(std::move(r));
    break;
  }
  if (m_callDepth == 0) m_graveyard.clear();
}

// Destroys the request: references to it held by the caller are dead on return. The owner is moved
// out first because it may have to outlive the request.
void CHistoryCacheEngine::RemoveRequest(uint16_t id) {
  auto it = m_pending.find(id);
  if (it == m_pending.end()) return;
  std::unique_ptr<CHistoryCacheRequest> r = std::move(it->second);
  m_pending.erase(it);
  BuryWatcher(std::move(r->query.owner));
  if (m_callDepth == 0) m_graveyard.clear();
}

void CHistoryCacheEngine::EndRequest(uint16_t id, bool tellEnd) {
  auto it = m_pending.find(id);
  if (it == m_pending.end()) return;
  CHistoryCacheRequest& r = *it->second;
  // Copied because RemoveRequest destroys the request and the key is needed after that.
  const std::string key = r.key;
  if (tellEnd) Deliver(r, nullptr);
  r.series->RemoveAllBars();
  // Must come before StartNextWaiting: while the request is in m_pending its key counts as out,
  // and a waiting request of the same key would only be queued again.
  RemoveRequest(id);
  StartNextWaiting(key);
}

void CHistoryCacheEngine::Request(CHistoryCacheQuery query) {
  auto r = std::make_unique<CHistoryCacheRequest>();
  r->query = std::move(query);
  CHistoryCacheQuery& q = r->query;
  // Bars still to be asked for; it goes down as chunks are sent and as cached bars fill in for
  // them.
  r->remaining = q.count;
  r->key = q.symbol + q.period.GetCode();
  r->series =
      std::make_unique<CPriceSeries>(q.symbol, q.period, ToWireKey(q.start), q.end, q.requestFlag, q.ownerValue);
  // A count must be positive unless it is one of the two range values. A refused query still gets
  // its null series, from inside this call, so the requester does not wait for an answer.
  if (!UsableCode(q.symbol) || (q.count <= 0 && !IsRangeMode(q))) {
    WriteLog("history cache: request refused (unusable symbol or count)");
    Deliver(*r, nullptr);
    BuryWatcher(std::move(q.owner));
    if (m_callDepth == 0) m_graveyard.clear();
    return;
  }
  if (CSymbolDirectory* dir = GetSymbolDirectory()) {
    if (CSymbolRecord* rec = dir->FindHistoryRecord(q.symbol)) r->series->SetTickSize(rec->GetFurtherCode());
  }
  ProcessRequest(std::move(r));
}

void CHistoryCacheEngine::ProcessRequest(std::unique_ptr<CHistoryCacheRequest> r) {
  // Waiting lets the request find the bars that the one now out is about to merge, instead of
  // fetching them twice.
  if (IsKeyPending(r->key)) {
    QueueRequest(std::move(r));
    return;
  }
  CTimeKey end = r->query.end;
  bool fromCache = false;
  if (EntrySet* set = FindOrLoadEntries(*r)) {
    if (CHistoryCacheEntry* entry = FindServingEntry(*set, r->query)) {
      // False means that the request has already been ended or was cancelled, so nothing may be
      // sent for it and `r` may be empty. Otherwise `end` and `fromCache` now say where the server
      // has to go on.
      if (!ServeFromEntry(r, *entry, end, fromCache)) return;
    }
  }
  SendFirstChunk(std::move(r), end, fromCache);
}

// Reads the file the first time a key is needed. A failed load leaves no set behind, so a later
// request tries again until a file loads or a reply creates the set.
CHistoryCacheEngine::EntrySet* CHistoryCacheEngine::FindOrLoadEntries(const CHistoryCacheRequest& r) {
  auto it = m_series.find(r.key);
  if (it == m_series.end()) {
    LoadFile(r.query);
    it = m_series.find(r.key);
  }
  return it == m_series.end() ? nullptr : &it->second;
}

// Takes the first match in newest-first order. With useLiveEntry a live stretch is taken even if
// it does not hold the wanted end.
CHistoryCacheEntry* CHistoryCacheEngine::FindServingEntry(EntrySet& set, const CHistoryCacheQuery& q) {
  for (auto& e : set)
    if ((q.useLiveEntry && e->live) || StretchHolds(e->first, e->last, q.wantedEnd)) return e.get();
  return nullptr;
}

bool CHistoryCacheEngine::ServeFromEntry(std::unique_ptr<CHistoryCacheRequest>& r, CHistoryCacheEntry& entry,
                                         CTimeKey& end, bool& fromCache) {
  const CHistoryCacheQuery& q = r->query;
  const bool range = IsRangeMode(q);
  r->series->CopyAttributes(*entry.series);
  const int32_t k = CopyCachedBars(*entry.series, *r->series, q, range ? 0 : q.count);
  // The stretch had no bar to offer, so `end` is left alone and the request goes out as if nothing
  // were cached.
  if (k == 0) return true;
  const bool live = entry.live;  // the requester may clear the entry while it is called
  // During the callback the request is in neither m_pending nor m_waiting; without this list
  // CancelIf could not find it.
  m_processing.push_back(r.get());
  Deliver(*r, r->series.get());
  m_processing.pop_back();
  if (r->cancelled) {
    // The requester went away while it was being served: nothing more goes
    // out for it.
    StartNextWaiting(r->key);
    return false;
  }
  const bool satisfied = !range && k >= q.count;
  // A live stretch is kept up to date by the live bars, so a full answer from it needs no server
  // request.
  if (satisfied && live) {
    EndUnsent(std::move(r), std::string());
    return false;
  }
  if (satisfied) {
    // One bar brings the newest cached bar up to date.
    end = r->series->PeekBar(r->series->GetBarCount() - 1)->GetTime();
    r->remaining = 1;
    // Stops SendLiveRefresh from asking for the newest bar a second time.
    r->refreshed = true;
  } else {
    // The server goes on from the oldest bar already delivered. With 300 bars wanted and 120
    // found, 180 remain.
    end = r->series->PeekBar(0)->GetTime();
    if (!range) r->remaining = q.count - k;
  }
  // These bars have been delivered. They have to go, because FinishReply counts whatever the
  // series holds as received.
  r->series->RemoveAllBars();
  fromCache = true;
  return true;
}

void CHistoryCacheEngine::SendFirstChunk(std::unique_ptr<CHistoryCacheRequest> r, const CTimeKey& end, bool fromCache) {
  const CHistoryCacheQuery& q = r->query;
  int32_t n;
  if (IsRangeMode(q)) {
    n = q.count;
    // A range is fetched with a single request; SendNextChunk never continues it.
    r->remaining = 0;
  } else {
    // Without cached bars the first chunk has a fixed size, so `remaining` can fall below zero
    // when fewer bars were wanted. SendNextChunk and CopyCachedBars both take zero or less as
    // nothing more to get.
    n = fromCache ? std::min(r->remaining, kMaxChunk) : kFirstChunk;
    r->remaining -= n;
  }
  r->series->SetEndKey(ToWireKey(end));
  const int id = NewId();
  if (id < 0) {
    WriteLog("history cache: no free request id; request dropped");
    // EndUnsent destroys the request before it uses the key, so a reference into the request would
    // dangle.
    const std::string key = r->key;
    EndUnsent(std::move(r), key);
    return;
  }
  r->series->SetCode(q.code);
  const std::string text = r->series->FormatRequest(n);
  const std::string fieldSet = q.fieldSet;
  // Registered before it is sent, so that a reply finds its request however soon it comes.
  m_pending[static_cast<uint16_t>(id)] = std::move(r);
  SendRequest(static_cast<uint16_t>(id), fieldSet, text);
}

// Ends a request that never entered m_pending, which is why EndRequest cannot be used for it.
void CHistoryCacheEngine::EndUnsent(std::unique_ptr<CHistoryCacheRequest> r, const std::string& nextKey) {
  Deliver(*r, nullptr);
  BuryWatcher(std::move(r->query.owner));
  r.reset();
  StartNextWaiting(nextKey);
}

// Adds bars of `source` to the old end of `target`, walking from newest to oldest, and returns how
// many were added. If target's oldest bar is 10:00 and source holds 9:58 to 10:01, a limit of 1
// skips 10:01 and 10:00, adds 9:59 and returns 1.
int32_t CHistoryCacheEngine::CopyCachedBars(const CPriceSeries& source, CPriceSeries& target,
                                            const CHistoryCacheQuery& q, int32_t limit) {
  const bool range = IsRangeMode(q);
  const bool hasOldest = target.GetBarCount() > 0;
  const CTimeKey oldest = hasOldest ? target.PeekBar(0)->GetTime() : CTimeKey();
  int32_t taken = 0;
  for (int32_t i = source.GetBarCount() - 1; i >= 0; --i) {
    const CPriceBar& b = *source.PeekBar(i);
    if (hasOldest && !EarlierThan(b.GetTime(), oldest)) continue;
    if (LaterThan(b.GetTime(), q.wantedEnd)) continue;
    if (range) {
      // The remaining bars are older still, so the walk can stop here; the later-than tests above
      // have to continue instead.
      if (EarlierThan(b.GetTime(), q.start)) break;
    } else if (taken >= limit) {
      break;
    }
    target.AddBarAtHead(std::make_unique<CPriceBar>(b));
    ++taken;
  }
  return taken;
}

void CHistoryCacheEngine::ExtendOlder(CPriceSeries& target, const CPriceSeries& source, bool overwriteBoundary) {
  if (source.GetBarCount() == 0) return;
  if (target.GetBarCount() == 0) {
    for (int32_t i = source.GetBarCount() - 1; i >= 0; --i)
      target.AddBarAtHead(std::make_unique<CPriceBar>(*source.PeekBar(i)));
    return;
  }
  CPriceBar* p = target.PeekBar(0);
  // A copy, because CopyFrom below may replace the time of the bar `p` points to while the loop
  // still compares with it.
  const CTimeKey pt = p->GetTime();
  for (int32_t i = source.GetBarCount() - 1; i >= 0; --i) {
    const CPriceBar& b = *source.PeekBar(i);
    if (b.GetTime().Matches(pt)) {
      if (overwriteBoundary) {
        p->CopyFrom(b);
        // The oldest bar changed in place: what is kept of the bars is stale.
        target.MarkBarsChanged();
      }
    } else if (b.GetTime() < pt) {
      // Source bars newer than target's oldest are ignored. With target 10:00 to 10:05 and source
      // 9:58 to 10:02, just 9:59 and 9:58 are added, in that order, so the bars stay sorted.
      target.AddBarAtHead(std::make_unique<CPriceBar>(b));
    }
  }
}

void CHistoryCacheEngine::AddReplyLine(uint16_t id, std::string_view record) {
  auto it = m_pending.find(id);
  if (it == m_pending.end()) {
    // Requests of the history manager share the id range.
    if (CHistoryManager* manager = GetHistoryManager()) {
      if (record == kFinish) {
        manager->CompleteRequest(id);
      } else {
        manager->AddReplyLine(id, record);
      }
    }
    return;
  }
  CHistoryCacheRequest& r = *it->second;
  if (record == kFinish) {
    FinishReply(id, r);
    return;
  }
  CPriceSeries& s = *r.series;
  if (s.GetBarCount() >= kMaxChunkBars) {
    if (s.GetBarCount() == kMaxChunkBars) WriteLog("history cache: reply longer than any request; rest dropped");
    return;
  }
  // The state before the line is read, compared below to tell a new bar, a rewritten newest bar
  // and a dropped record apart.
  const int32_t before = s.GetBarCount();
  const CPriceBar* newestBefore = before > 0 ? s.PeekBar(before - 1) : nullptr;
  const CTimeKey keyBefore = newestBefore ? newestBefore->GetTime() : CTimeKey();
  if (AddHistoryReplyLine(s, record) < 0 || s.GetBarCount() == 0) return;
  // The reply's key becomes the bar's time; a record that was dropped (older
  // than the newest bar) leaves the newest bar as it was.
  CPriceBar* newest = s.PeekBar(s.GetBarCount() - 1);
  const bool appended = s.GetBarCount() > before;
  // The same bar with another key: the line rewrote it, so it carries the reply's unadjusted time
  // again. A bar whose key did not change is left alone, since its time has been adjusted already.
  const bool refreshed = !appended && newest == newestBefore && newest->GetTime() != keyBefore;
  if (appended || refreshed) newest->GetTime().AdjustForPeriod(r.query.period.GetType());
}

void CHistoryCacheEngine::FinishReply(uint16_t id, CHistoryCacheRequest& r) {
  // Counted before the merge, which may add older cached bars to the same series; SendNextChunk
  // needs the two numbers apart.
  const int32_t received = r.series->GetBarCount();
  if (received == 0) {
    EndRequest(id, true);
    return;
  }
  // Comes before the delivery so that cached bars older than the reply go out with it and need not
  // be requested.
  MergeReplyIntoCache(r);
  Deliver(r, r.series.get());
  if (SendNextChunk(id, r, received)) return;
  if (SendLiveRefresh(id, r)) return;
  // Reached after the last chunk and the refresh, when the newest stretch is complete enough to be
  // kept live.
  if (r.query.requestFlag) AttachLiveToNewest(r.key);
  EndRequest(id, true);
}

void CHistoryCacheEngine::MergeReplyIntoCache(CHistoryCacheRequest& r) {
  const CHistoryCacheQuery& q = r.query;
  const CPriceSeries& received = *r.series;
  EntrySet& set = m_series[r.key];
  const std::string first = FormatCacheTimeKey(received.PeekBar(0)->GetTime());
  const std::string last = FormatCacheTimeKey(received.PeekBar(received.GetBarCount() - 1)->GetTime());
  // Ranges that share a single bar count as overlapping: a cached stretch from 10:00 to 10:30 and
  // a reply from 9:30 to 10:00 are joined. That is why SendNextChunk asks for one bar it already
  // has.
  std::vector<CHistoryCacheEntry*> overlaps;
  for (auto& e : set)
    if (first <= e->last && last >= e->first) overlaps.push_back(e.get());

  // The cache gets a series of its own, as the received one is still to be delivered and is then
  // emptied for the next chunk.
  std::unique_ptr<CPriceSeries> working = MakeSeries(q);
  working->MergeSeries(received);
  working->CopyAttributes(received);
  if (overlaps.empty()) {
    AddStretch(set, std::move(working), q.code);
    return;
  }
  // `merged` refers either to `working` or to a stretch in the set. It has to be used before
  // AddStretch, which may fold `working` into another entry and free it.
  const CPriceSeries& merged = MergeOverlaps(set, overlaps, working);
  // Cached bars older than the received ones count as received.
  if (!IsRangeMode(q)) CopyCachedBars(merged, *r.series, q, r.remaining);
  // `working` is still set when no cached stretch took the bars in; the older stretches it
  // absorbed have left the set by now.
  if (working) AddStretch(set, std::move(working), q.code);
  SortEntries(set);
}

CPriceSeries& CHistoryCacheEngine::MergeOverlaps(EntrySet& set, const std::vector<CHistoryCacheEntry*>& overlaps,
                                                 std::unique_ptr<CPriceSeries>& working) {
  // The series holding what has been merged so far: the received bars at first, later a cached
  // stretch that took them in.
  CPriceSeries* w = working.get();
  std::string last = FormatCacheTimeKey(w->PeekBar(w->GetBarCount() - 1)->GetTime());
  for (CHistoryCacheEntry* e : overlaps) {
    // If the received bars end at 10:30 and the stretch at 11:00, the stretch stays and grows at
    // its old end. A live one stays in any case, because the live bar manager was given the
    // address of its series.
    if (e->last > last || e->live) {
      // The stretch reaches further, or is kept live: it stays and takes
      // the bars.
      ExtendOlder(*e->series, *w);
      SetTexts(*e);
      if (w == working.get()) working.reset();
      w = e->series.get();
    } else {
      // The received bars are newer than the cached ones: the bar both
      // hold keeps the received values.
      ExtendOlder(*w, *e->series, /*overwriteBoundary=*/false);
      // Erasing moves the owning pointers in the set, not the entries themselves, so the other
      // pointers in `overlaps` stay valid; `e` does not.
      auto pos = std::find_if(set.begin(), set.end(), [&](const auto& p) { return p.get() == e; });
      if (pos != set.end()) {
        DropLive(**pos);
        set.erase(pos);
      }
    }
    last = FormatCacheTimeKey(w->PeekBar(w->GetBarCount() - 1)->GetTime());
  }
  return *w;
}

bool CHistoryCacheEngine::SendNextChunk(uint16_t id, CHistoryCacheRequest& r, int32_t received) {
  if (IsRangeMode(r.query)) return false;
  if (received == 1) {
    r.remaining = 0;  // only the overlap bar came back: nothing older exists
  } else {
    // The bars beyond `received` came from the cache. With 500 remaining, 200 received and 320 now
    // in the series, 120 were filled in and 380 remain.
    r.remaining -= r.series->GetBarCount() - received;
  }
  const int32_t n = std::min(r.remaining, kMaxChunk);
  r.remaining -= n;
  if (n <= 0 || r.cancelled || r.series->GetBarCount() == 0) return false;
  // Copied out before the bars are removed; it becomes the end of the next request.
  const CTimeKey oldest = r.series->PeekBar(0)->GetTime();
  r.series->RemoveAllBars();
  r.series->SetEndKey(ToWireKey(oldest));
  // The chunk ends at the oldest bar already held, which comes back once more, so 101 bars are
  // asked for to gain 100.
  SendRequest(id, r.query.fieldSet, r.series->FormatRequest(n + 1));
  return true;
}

bool CHistoryCacheEngine::SendLiveRefresh(uint16_t id, CHistoryCacheRequest& r) {
  // One bar up to the request's end brings the newest bar up to date.
  const CHistoryCacheQuery& q = r.query;
  if (!q.requestFlag || r.refreshed || r.cancelled) return false;
  // Set before sending: when this reply finishes, FinishReply comes here again and must get false
  // so that the request can end.
  r.refreshed = true;
  r.series->RemoveAllBars();
  r.series->SetEndKey(ToWireKey(q.end));
  SendRequest(id, q.fieldSet, r.series->FormatRequest(1));
  return true;
}

void CHistoryCacheEngine::AttachLiveToNewest(const std::string& key) {
  auto it = m_series.find(key);
  if (it != m_series.end() && !it->second.empty()) AttachLiveUpdates(*it->second.front());
}

void CHistoryCacheEngine::CompleteRequest(uint16_t id, int code) {
  if (!IsPending(id)) {
    // Code 2 is passed on as it is and any other code becomes 3.
    if (CHistoryManager* manager = GetHistoryManager()) manager->FailRequest(id, code == 2 ? 2 : 3);
    return;
  }
  CHistoryCacheRequest& r = *m_pending[id];
  Deliver(r, nullptr);
  r.series->RemoveAllBars();
  RemoveRequest(id);
  // An empty key: the front of the queue goes next, whatever its series.
  StartNextWaiting(std::string());
}

template <class Pred>
int CHistoryCacheEngine::CancelIf(Pred pred) {
  // Collect first: the probe may be one of the watchers about to go.
  std::vector<std::unique_ptr<CWatcher>> gone;
  auto cancel = [&](CHistoryCacheRequest& r) {
    if (r.cancelled || !r.query.owner || !pred(*r.query.owner)) return false;
    r.cancelled = true;
    gone.push_back(std::move(r.query.owner));
    return true;
  };
  // Requests already sent are marked, not erased. Their id and key stay taken until the reply
  // ends, and its bars still go into the cache, though nobody is told.
  for (auto& [id, r] : m_pending) cancel(*r);
  for (CHistoryCacheRequest* r : m_processing) cancel(*r);
  // Nothing was sent for a waiting request, so it can be dropped outright.
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if (cancel(**it)) {
      it = m_waiting.erase(it);
    } else {
      ++it;
    }
  }
  const int count = static_cast<int>(gone.size());
  for (auto& w : gone) BuryWatcher(std::move(w));
  if (m_callDepth == 0) m_graveyard.clear();
  return count;
}

int CHistoryCacheEngine::CancelRequests(const CWatcher& probe) {
  return CancelIf([&](const CWatcher& stored) { return stored.Matches(probe); });
}

int CHistoryCacheEngine::CancelClient(int32_t clientId) {
  return CancelIf([&](const CWatcher& stored) { return stored.GetClientId() == clientId; });
}

// Has to run before the series is freed or replaced, because the live bar manager was given a
// plain pointer to it. Does nothing for a stretch that is not live.
void CHistoryCacheEngine::DropLive(CHistoryCacheEntry& entry) {
  if (!entry.live) return;
  entry.live = false;
  if (CLiveBarManager* live = GetLiveBarManager()) {
    // Made with the same id and series as the watcher registered in AttachLiveUpdates, so that the
    // manager can find that one.
    CHistoricalWatcher probe(entry.liveId, entry.series.get());
    live->RemoveSeries(*entry.series, probe);
  }
}

void CHistoryCacheEngine::AttachLiveUpdates(CHistoryCacheEntry& entry) {
  if (entry.live || !entry.series || entry.series->GetBarCount() == 0) return;
  CLiveBarManager* live = GetLiveBarManager();
  if (!live) return;  // nothing keeps it live: it does not count as live
  const int32_t id = live->NextClientId();
  auto watcher = std::make_unique<CHistoricalWatcher>(id, entry.series.get());
  live->AddSeries(entry.series.get(), std::move(watcher), entry.series->GetDisplayCode());
  entry.live = true;
  // Kept for DropLive, which needs it to name this registration.
  entry.liveId = id;
}

void CHistoryCacheEngine::ClearSymbol(const std::string& symbol, char letter) {
  const std::string key = symbol + letter;
  // A request that is out will merge into this set when its reply finishes, so nothing is cleared
  // while one is pending.
  if (IsKeyPending(key)) return;
  auto it = m_series.find(key);
  if (it == m_series.end()) return;
  EntrySet& set = it->second;
  std::string code;
  EntrySet kept;
  for (size_t i = 0; i < set.size(); ++i) {
    CHistoryCacheEntry& e = *set[i];
    // The file is named after the entry's code, which may differ from the symbol. It is read
    // before the entry is moved away.
    code = e.code;
    if (i == 0 && e.live && e.series->GetBarCount() > 0) {
      // The live stretch stays, cut down to its newest bar.
      CPriceBar newest(*e.series->PeekBar(e.series->GetBarCount() - 1));
      // The copy has to be made first, as this discards the original bar. The series object itself
      // stays, because live updates are tied to its address.
      e.series->RemoveAllBars();
      e.series->AddBar(std::make_unique<CPriceBar>(newest));
      SetTexts(e);
      kept.push_back(std::move(set[i]));
      continue;
    }
    DropLive(e);
  }
  set = std::move(kept);
  if (set.empty()) m_series.erase(it);
  // The file goes even when the live bar stays in memory; a failure to remove it is ignored.
  if (auto path = GetFileName(code, letter)) {
    std::error_code ec;
    std::filesystem::remove(*path, ec);
  }
}

const std::vector<std::unique_ptr<CHistoryCacheEntry>>* CHistoryCacheEngine::LoadFile(const CHistoryCacheQuery& q) {
  const char letter = q.period.GetCode();
  const std::optional<std::filesystem::path> path = GetFileName(q.code, letter);
  if (!path) return nullptr;
  ReadStatus status = ReadStatus::kOk;
  CBoundedFile file;
  if (!file.Open(*path, kMaxFileBytes, &status)) {
    if (status == ReadStatus::kTooLarge)
      WriteLog("history cache file " + path->filename().string() + " too large; ignored");
    if (status == ReadStatus::kError)
      WriteLog("history cache file " + path->filename().string() + " unreadable; ignored");
    return nullptr;
  }
  // The stretches are built as the file is read, collected in file order
  // and sorted once: a file may hold many short stretches.
  class CStretchBuilder : public ICacheBlockSink {
   public:
    CStretchBuilder(const CHistoryCacheEngine& engine, const CHistoryCacheQuery& q, EntrySet& set)
        : m_engine(engine), m_query(q), m_set(set), m_now(CacheNow()) {}
    void BeginBlock(const CCacheBlock&) override { m_bars.clear(); }
    void AddBar(const CCacheBarRecord& rec) override {  // newest first
      const CTimeKey key = m_local.Convert(rec.time);
      // Bars later than now are left out. Each is looked at: local times
      // run back an hour where daylight saving ends.
      if (LaterThan(key, m_now)) return;
      // Records come newest first, so adding at the front leaves the bars oldest first, as the
      // series keeps them. The factor undoes ToFixed: 101000 becomes 10.1.
      m_bars.push_front(m_blocks.Make(key, rec.open * 0.0001, rec.close * 0.0001, rec.high * 0.0001, rec.low * 0.0001,
                                      rec.volume, rec.turnover, rec.interest));
    }
    void EndBlock(size_t) override {
      // Happens when the block was left out or when all its bars are later than now.
      if (m_bars.empty()) return;
      std::unique_ptr<CPriceSeries> series = m_engine.MakeSeries(m_query);
      series->PutAllBars(std::move(m_bars));
      // A moved-from deque has no specified contents; clearing it makes the start of the next
      // block certain.
      m_bars.clear();
      auto entry = std::make_unique<CHistoryCacheEntry>();
      entry->series = std::move(series);
      entry->code = m_query.code;
      // Taken from the bars kept, not from the texts in the block head, because bars later than
      // now may have been left out.
      SetTexts(*entry);
      m_set.push_back(std::move(entry));
    }

   private:
    const CHistoryCacheEngine& m_engine;
    const CHistoryCacheQuery& m_query;
    EntrySet& m_set;
    // Fixed for the whole load, so that all blocks are measured against the same moment.
    const CTimeKey m_now;
    CLocalTimeConverter m_local;
    CPriceBarBlocks m_blocks;                       // a file holds up to millions of bars
    std::deque<std::unique_ptr<CPriceBar>> m_bars;  // of the block being read, oldest first
  };
  // Collected apart from m_series: a file may turn out corrupt after several stretches were handed
  // over, and these then vanish with this local set.
  EntrySet set;
  CStretchBuilder builder(*this, q, set);
  bool readFailed = false;
  const CCacheFileContents contents = ReadCacheFile(file, builder, readFailed);
  file.Close();
  const std::string name = path->filename().string();
  if (readFailed) {
    WriteLog("history cache file " + name + " unreadable; ignored");
    return nullptr;
  }
  switch (contents.status) {
    case ECacheFileStatus::kUnusable: return nullptr;
    case ECacheFileStatus::kCorrupt: {
      const auto aside = MoveAside(*path);
      WriteLog("history cache file " + name + " is corrupt (" + contents.problem + "); " +
               (aside ? "moved aside to " + aside->filename().string() : std::string("left in place, ignored")));
      return nullptr;
    }
    case ECacheFileStatus::kTruncated:
      WriteLog("history cache file " + name + " is truncated (" + contents.problem + "); the bars read are used");
      break;
    case ECacheFileStatus::kOk: break;
  }
  if (contents.letter != static_cast<int16_t>(letter)) {
    WriteLog("history cache file " + name + " holds another period; ignored");
    return nullptr;
  }
  // Done after reading because BeginBlock is not told the decimals; they come with the file's
  // contents.
  for (auto& e : set) e->series->SetDecimals(contents.decimals);
  if (set.empty()) return nullptr;
  SortCollectedEntries(set);
  const std::string key = q.symbol + letter;
  m_series[key] = std::move(set);
  return &m_series[key];
}

// Checks and collects all stretches before anything is written, so a bar that does not fit the
// file refuses the whole series instead of saving part of it. A false return sets `problem`.
bool CHistoryCacheEngine::WritesKey(const std::string& key, const EntrySet& set, std::string& problem) {
  // Named after the code as the chart gave it, as the reader names it: the
  // series' codes are upper-cased and would put "abc" in the file of "ABC".
  const CPriceSeries& head = *set.front()->series;
  const std::string& code = set.front()->code;
  const char letter = head.GetPeriodCode();
  const std::optional<std::filesystem::path> path = GetFileName(code, letter);
  if (!path) {
    problem = "no file name for '" + key + "'";
    return false;
  }
  std::vector<CCacheBlock> blocks;
  for (const auto& e : set) {
    const CPriceSeries& s = *e->series;
    if (s.GetBarCount() == 0) continue;
    CCacheBlock block;
    block.first = FormatCacheTimeKey(s.PeekBar(0)->GetTime());
    block.last = FormatCacheTimeKey(s.PeekBar(s.GetBarCount() - 1)->GetTime());
    if (!IsCacheTimeText(block.first) || !IsCacheTimeText(block.last)) {
      problem = "bar time outside the file's form";
      return false;
    }
    block.bars.reserve(static_cast<size_t>(s.GetBarCount()));
    for (int32_t i = s.GetBarCount() - 1; i >= 0; --i) {
      const CPriceBar& b = *s.PeekBar(i);
      CCacheBarRecord rec;
      int64_t civil;
      // Serves purely as a test that the bar has a date; the seconds it yields are not used.
      if (!b.GetTime().ToCivilSeconds(civil)) {
        problem = "bar without a date";
        return false;
      }
      rec.time = static_cast<int64_t>(b.GetTime().GetTime(0));
      // The file's time field has 32 bits, which end in January 2038.
      if (rec.time < std::numeric_limits<int32_t>::min() || rec.time > std::numeric_limits<int32_t>::max()) {
        problem = "bar time beyond 32 bits";
        return false;
      }
      if (!ToFixed(b.GetOpen(), rec.open) || !ToFixed(b.GetClose(), rec.close) || !ToFixed(b.GetHigh(), rec.high) ||
          !ToFixed(b.GetLow(), rec.low)) {
        problem = "price beyond the file's range";
        return false;
      }
      rec.volume = b.GetCumVolume();
      rec.turnover = b.GetCumTurnover();
      rec.interest = b.GetCumInterest();
      if (!std::isfinite(rec.volume) || !std::isfinite(rec.turnover) || !std::isfinite(rec.interest)) {
        problem = "amount that is not a number";
        return false;
      }
      // Bars are taken newest first, so a time may equal the previous one but not exceed it: 10:01
      // followed by 10:00 passes, the reverse refuses the series.
      if (!block.bars.empty() && rec.time > block.bars.back().time) {
        problem = "bars out of time order";
        return false;
      }
      block.bars.push_back(rec);
    }
    blocks.push_back(std::move(block));
  }
  // Nothing to write counts as success, and a file already there is left as it is.
  if (blocks.empty()) return true;
  std::string bytes;
  if (!BuildCacheFile(letter, head.GetDecimals(), blocks, bytes)) {
    problem = "too many bars or stretches for one file";
    return false;
  }
  std::string error;
  if (!AtomicWriteFile(*path, bytes, &error)) {
    problem = "cannot write " + path->filename().string() + ": " + error;
    return false;
  }
  return true;
}

int CHistoryCacheEngine::SaveFiles() {
  std::error_code ec;
  if (!std::filesystem::is_directory(m_folder, ec)) {
    std::filesystem::create_directories(m_folder, ec);
    // The folder itself is tested again instead of the error code, so success depends on its being
    // there.
    if (!std::filesystem::is_directory(m_folder, ec)) {
      WriteLog("history cache: cannot make the data folder; nothing saved");
      return 0;
    }
  }
  // Becomes 0 if any series fails; the others are still written.
  int result = 1;
  for (const auto& [key, set] : m_series) {
    if (set.empty()) continue;
    std::string problem;
    if (!WritesKey(key, set, problem)) {
      // This series stays in memory only; the old file (if any) is kept.
      WriteLog("history cache: " + key + " not saved: " + problem);
      result = 0;
    }
  }
  return result;
}

// Saving comes first, while the bars are still there, and live updates are detached before their
// series are freed. Requesters are not told. Afterwards the engine's destructor finds no stretches
// left.
void CHistoryCacheEngine::Shutdown() {
  SaveFiles();
  for (auto& [id, r] : m_pending) BuryWatcher(std::move(r->query.owner));
  m_pending.clear();
  for (auto& r : m_waiting) BuryWatcher(std::move(r->query.owner));
  m_waiting.clear();
  for (auto& [key, set] : m_series)
    for (auto& e : set) DropLive(*e);
  m_series.clear();
  if (m_callDepth == 0) m_graveyard.clear();
}

// ---------------------------------------------------------------------------
// CHistoryDataCache

CHistoryDataCache::CHistoryDataCache() : m_engine(GetProgramFolder() / "data") {}

CHistoryDataCache::CHistoryDataCache(std::filesystem::path folder) : m_engine(std::move(folder)) {}

CHistoryDataCache::~CHistoryDataCache() { m_engine.Shutdown(); }

void CHistoryDataCache::Request(CHistoryCacheQuery query) {
  // This kind of query bypasses the cache: it goes to the history manager with its keys in wire
  // form, and nothing of it is stored here. Without a manager the requester gets its null series
  // at once.
  if (query.period.GetType() == kPeriodPerTick && query.count == -11) {
    CHistoryManager* manager = GetHistoryManager();
    CHistoryQuery plain;
    plain.symbol = query.symbol;
    plain.period = query.period;
    plain.start = ToWireKey(query.start);
    plain.end = ToWireKey(query.end);
    plain.count = query.count;
    plain.fieldSet = query.fieldSet;
    plain.owner = std::move(query.owner);
    plain.ownerValue = query.ownerValue;
    plain.requestFlag = query.requestFlag;
    if (manager) {
      manager->Request(std::move(plain));
    } else if (plain.owner) {
      plain.owner->OnHistoryData(nullptr);
    }
    return;
  }
  m_engine.Request(std::move(query));
}

void CHistoryDataCache::AddReplyLine(int id, std::string_view record) {
  // The engine's ids have 16 bits. Without this test the cast would turn 65537 into 1 and reach
  // another request.
  if (id < 0 || id > 0xFFFF) return;
  m_engine.AddReplyLine(static_cast<uint16_t>(id), record);
}

void CHistoryDataCache::CompleteRequest(int id, int code) {
  if (id < 0 || id > 0xFFFF) return;
  m_engine.CompleteRequest(static_cast<uint16_t>(id), code);
}

CHistoryDataCache* GetHistoryDataCache() { return g_pHistoryDataCache; }
void SetHistoryDataCache(CHistoryDataCache* cache) {
  g_pHistoryDataCache = cache;
  SetHistoryIdHolder(cache);
}

// Turns one server reply into calls on the cache and returns true when it was used up. False, for
// an unreadable header, an id outside the history range or another kind of reply, leaves the text
// to the caller.
bool RouteHistoryReplyToCache(CHistoryDataCache& cache, std::string_view text) {
  CHistoryReplyHeader h;
  if (!ParseHistoryReplyHeader(text, h)) return false;
  if (h.requestNumber < kFirstHistoryRequestId || h.requestNumber > kLastHistoryRequestId) return false;
  const int id = h.requestNumber;
  switch (h.kind) {
    case EHistoryReplyKind::kData:
      // With the plus mark the body holds records; without it the data is over, which AddReplyLine
      // learns from the finish word.
      if (h.plus) {
        ForEachHistoryRecord(h.body, [&](std::string_view record) { cache.AddReplyLine(id, record); });
      } else {
        cache.AddReplyLine(id, kFinish);
      }
      return true;
    case EHistoryReplyKind::kStatus: {
      int64_t count = 0;
      // A positive count announces bars, so the request stays open. A missing, unreadable or zero
      // count ends it, since no data would come to do so.
      if (h.plus && ParseStatusCount(text, count) && count > 0) return true;  // data will follow
      cache.CompleteRequest(id, 2);
      return true;
    }
    case EHistoryReplyKind::kUnknownRequest: cache.CompleteRequest(id, 3); return true;
    case EHistoryReplyKind::kOther: break;
  }
  return false;
}
