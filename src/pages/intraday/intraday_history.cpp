/*
 * Builds transactions from three sources that report cumulative volume: pages of history bars,
 * live bar changes and recorded quote samples. Begin resets a download; LoadPage then takes the
 * replies from newest to oldest, merges their transactions into the caller's source list and says
 * whether and what to ask for next. A page's oldest bar has no older neighbour to measure against,
 * so in day mode it is stored until the next page, or until TakeStoredBar at the finish. Live bars
 * are measured from the last cumulative volume, which the first page of a symbol sets.
 */
#include "pages/intraday/intraday_history.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "history/managers/item_recorder.h"
#include "history/series/price_series.h"
#include "store/fields/field_ids.h"

namespace {

std::string TrimmedOfSpaces(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  // Equal lengths are required first, which also keeps the index into `b` in range.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::time_t TimeOf(const CPriceBar& bar) { return bar.GetTime().GetTime(0); }

CTickRecord TickOf(const CPriceBar& bar, double volume) {
  return CTickRecord(bar.GetClose(), volume, TimeOf(bar), ' ', bar.GetFlag());
}

// The leading number of a sample's value (a price may end in its type
// letter); 0 when there is none or it is not finite.
double LeadingNumber(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && *begin == ' ') ++begin;
  if (begin < end && *begin == '+') ++begin;
  double value = 0;
  // from_chars accepts neither leading blanks nor a plus sign, hence the skipping above. It stops
  // at the first character that does not fit, so "12.5B" gives 12.5.
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop == begin || !std::isfinite(value)) return 0;
  return value;
}

// Widened before the multiplication, because seconds since 1970 times 1000 do not fit in 32 bits.
int64_t SampleMs(const CSampleTime& t) { return static_cast<int64_t>(t.ToKey().GetTime(0)) * 1000 + t.milliseconds; }

}  // namespace

CIntraHistoryLoader::CIntraHistoryLoader() = default;

// Defined here because the header only declares CPriceSeries, and destroying the unique_ptr needs
// the full type.
CIntraHistoryLoader::~CIntraHistoryLoader() = default;

// The last cumulative volume is not reset here; the first page of a symbol replaces it.
void CIntraHistoryLoader::Begin() {
  m_series.reset();
  m_bStored = false;
  m_stored = CPriceBar();
  m_nDays = 0;
  m_nRequests = 0;
  m_previousOldest = CTimeKey();
  m_bLiveStarted = false;
  m_bReplayed = false;
  m_bSeriesReady = false;
}

std::unique_ptr<CPriceSeries> CIntraHistoryLoader::ReleaseSeries() {
  m_bLiveStarted = false;
  // The next page must fill and set up a new series, as the old one now belongs to the caller.
  m_bSeriesReady = false;
  return std::move(m_series);
}

bool CIntraHistoryLoader::TakeLiveStart() {
  if (m_bLiveStarted || !m_series || m_series->GetBarCount() < 1) return false;
  m_bLiveStarted = true;
  return true;
}

bool CIntraHistoryLoader::TakeReplay() {
  if (m_bReplayed) return false;
  m_bReplayed = true;
  return true;
}

bool CIntraHistoryLoader::TakeStoredBar(CTickRecord& out) {
  if (!m_bStored) return false;
  // No older bar is known, so the whole cumulative volume counts as this transaction's volume.
  out = TickOf(m_stored, m_stored.GetCumVolume());
  m_bStored = false;
  m_stored = CPriceBar();
  return true;
}

CIntraHistoryLoader::CPage CIntraHistoryLoader::LoadPage(CPriceSeries& reply, const CIntraHistoryContext& context,
                                                         CTickList& source) {
  CPage page;
  page.ticks = std::make_unique<CTickList>(reply.GetSymbol());
  const int32_t n = reply.GetBarCount();
  if (n == 0) {
    page.next = ENext::kEmpty;
    return page;
  }
  bool made = false;
  if (!m_series) m_series = std::make_unique<CPriceSeries>();
  // Page symbols are padded, so codes are compared without blanks and without regard to case. A
  // reply that matches neither code is ignored and not counted as a request.
  const std::string replySymbol = TrimmedOfSpaces(reply.GetSymbol());
  if (context.symbolKnown && !EqualNoCase(TrimmedOfSpaces(context.alternateCode), replySymbol) &&
      !EqualNoCase(TrimmedOfSpaces(context.recordCode), replySymbol))
    return page;  // kIgnored
  ++m_nRequests;
  // A new symbol (or the first page of a request) starts everything over.
  if (source.GetSymbol() != reply.GetSymbol()) {
    page.startedOver = true;
    m_bSeriesReady = false;
    m_series->RemoveAllBars();
    source.RemoveAll();
    source.SetSymbol(reply.GetSymbol());
    // Bars run from oldest to newest, so this is the newest volume, from which live bars go on
    // counting.
    m_lastCum = reply.PeekBar(n - 1)->GetCumVolume();
    m_bStored = false;
    m_nDays = 0;
  }
  // Shifts the keys in place, before they are compared with the start key or the stored bar. A
  // reply must therefore pass through here just once.
  for (int32_t i = 0; i < n; ++i) reply.PeekBar(i)->GetTime().AdjustForPeriod(kTickBarPeriodType);

  int32_t newest = n - 1;
  if (context.byDays && m_bStored) {
    // Pages may overlap by the bar at their seam: the stored bar already
    // is this page's newest, measured against its own neighbour below.
    const CPriceBar& top = *reply.PeekBar(newest);
    if (top.GetTime().Compare(m_stored.GetTime()) == 0 && top.GetCumVolume() == m_stored.GetCumVolume()) {
      // The same bar came again, so the loop below makes its transaction; keeping the stored copy
      // would count it twice.
      m_bStored = false;
    } else {
      const bool sameDay = context.sameTradingDay && context.sameTradingDay(m_stored.GetTime(), top.GetTime());
      // Within one day the volume is the growth: 5000 stored and 4700 here give 300. Across days
      // the count began again, so all 5000 belong to the stored bar.
      const double volume = sameDay ? m_stored.GetCumVolume() - top.GetCumVolume() : m_stored.GetCumVolume();
      page.ticks->AddTail(std::make_unique<CTickRecord>(TickOf(m_stored, volume)));
      m_bStored = false;
    }
  }
  // Until the series is set up it takes the bars of its first page.
  const bool copyBars = !m_bSeriesReady;
  std::vector<const CPriceBar*> copied;
  bool daysDone = false;
  const bool unbounded = context.startKey.IsEmpty();
  for (int32_t i = newest; i >= 0; --i) {
    const CPriceBar& b = *reply.PeekBar(i);
    if (!unbounded && b.GetTime() < context.startKey) break;
    if (copyBars) copied.push_back(&b);
    if (i == 0) {
      if (context.byDays) {
        // There is no older neighbour in this page, so the bar waits for the next one.
        m_stored = b;
        m_bStored = true;
      }
      break;
    }
    const CPriceBar& c = *reply.PeekBar(i - 1);
    if (!context.sameTradingDay || context.sameTradingDay(b.GetTime(), c.GetTime())) {
      page.ticks->AddTail(std::make_unique<CTickRecord>(TickOf(b, b.GetCumVolume() - c.GetCumVolume())));
    } else {
      // The older bar lies in another day, so this is the first transaction of its day and takes
      // its full cumulative volume.
      page.ticks->AddTail(std::make_unique<CTickRecord>(TickOf(b, b.GetCumVolume())));
      // Each crossing into an older day completes one day. The count goes up before the page size
      // is tested, so pages of other sizes count too. Leaving here stores no bar, since the older
      // one is outside the wanted days.
      if (context.byDays && ++m_nDays == context.dayCount && n == 100) {
        daysDone = true;
        break;
      }
    }
  }
  // The bars were gathered newest first and the series wants them oldest first.
  for (auto it = copied.rbegin(); it != copied.rend(); ++it) m_series->AddBar(std::make_unique<CPriceBar>(**it));
  // If the whole page lies before the start, its newest bar stands in. The set-up below reads the
  // first and last bar, and LiveBarTick recognises this single older bar when a new day begins.
  if (m_series->GetBarCount() == 0) m_series->AddBar(std::make_unique<CPriceBar>(*reply.PeekBar(n - 1)));
  if (!m_bSeriesReady) {
    m_bSeriesReady = true;
    m_series->SetSymbol(reply.GetSymbol());
    m_series->SetSymbolFlags(reply.HasVolume(), reply.HasTurnover(), reply.HasInterest());
    m_series->SetStartKey(m_series->PeekBar(0)->GetTime());
    m_series->SetEndKey(m_series->PeekBar(m_series->GetBarCount() - 1)->GetTime());
    m_series->SetCode(context.pageSymbol);
    m_series->SetDecimals(reply.GetDecimals());
    m_series->SetTickSize(reply.GetTickSizeText());
    m_series->SetPeriod(reply.GetPeriod());
    m_series->SetRequestFlag(1);
    made = true;
  }
  page.seriesMade = made;
  if (page.ticks->GetCount() > 0) source.MergeListReverse(*page.ticks);

  // Continue or finish. A page that brings nothing older than the one
  // before, or a download that asked too often, ends here.
  const CTimeKey oldest = reply.PeekBar(0)->GetTime();
  // The oldest time must move strictly back from page to page; a repeated page would otherwise be
  // asked for without end.
  const bool progressed = m_previousOldest.IsEmpty() || oldest < m_previousOldest;
  m_previousOldest = oldest;
  const bool fullPage = n == 100 || n == 10000;
  page.next = ENext::kFinish;
  page.moreStart = context.startKey;
  // The next request ends where this page began, which may bring the seam bar again.
  page.moreEnd = oldest;
  if (unbounded) {
    if (source.GetCount() < kStartOverCount) {
      page.next = ENext::kMore;
      page.moreCount = -11;
    }
  } else if (!(oldest < context.startKey) && !daysDone) {
    if (fullPage) {
      page.next = ENext::kMore;
      page.moreCount = -12;
    } else if (!context.byDays) {
      // The bars just before the range close its first transaction.
      page.next = ENext::kMore;
      page.moreCount = 10;
      // The extra request covers the day before the start. A reply reaching back past the start
      // then fails the range test above and ends the download.
      page.moreStart = context.startKey;
      page.moreStart.SubtractDays(1);
      page.moreEnd = context.startKey;
    }
  }
  // Applied last, so it overrides any of the reasons to go on.
  if (page.next == ENext::kMore && (!progressed || m_nRequests >= kMaxRequests)) {
    page.next = ENext::kFinish;
    page.stoppedEarly = true;
  }
  return page;
}

bool CIntraHistoryLoader::LiveBarTick(const CPriceBar& bar, const CTimeKey& startKey, CTickRecord& out) {
  if (IsLiveNoValue(bar.GetOpen()) || !m_series) return false;
  const double cum = bar.GetCumVolume();
  // A new day seen by a series that only held the day before's last bar.
  if (cum < m_lastCum && m_series->GetBarCount() == 1 && m_series->PeekBar(0)->GetTime() < startKey) m_lastCum = 0;
  double volume = cum - m_lastCum;
  // A change without volume growth still shows as a trade of 1; growth from 1200 to 1250 shows as
  // 50.
  if (volume < 1) volume = 1;
  double price = bar.GetClose();
  m_series->SnapToTick(price);
  // Updated after the volume is taken, and with the true count, so the minimum of 1 does not add
  // up over time.
  m_lastCum = cum;
  out = CTickRecord(price, volume, TimeOf(bar), ' ', bar.GetFlag());
  return true;
}

int ReplayRecordedSamples(const CItemSampleArray& samples, double lastPrice, double& lastCum,
                          const std::function<void(const CTickRecord&)>& emit) {
  constexpr int64_t kPairMs = 200;
  int32_t first = 0;
  while (first < samples.GetSize() && samples.GetAt(first)->fieldId == 0) ++first;
  // With nothing but empty samples, `lastCum` stays as it was.
  if (first >= samples.GetSize()) return 0;
  double p = lastPrice;
  char t = ' ';
  CSampleTime T;
  double u = lastCum;
  double L = lastCum;
  int P = 0;
  int Q = 0;
  int emitted = 0;
  auto isPrice = [](uint16_t f) { return f == kFieldBid || f == kFieldLast; };
  auto takePrice = [&](const std::string& value) {
    p = LeadingNumber(value);
    // A trailing letter is the type, so "12.5B" gives 'B'; without one the type is blank.
    t = !value.empty() && std::isalpha(static_cast<unsigned char>(value.back())) ? value.back() : ' ';
  };
  auto volume = [&] {
    // Without a known cumulative volume the transaction carries 0 rather than the minimum of 1.
    if (u <= 0) return 0.0;
    return std::max(1.0, u - L);
  };
  auto send = [&](char suffix) {
    emit(CTickRecord(p, volume(), T.ToKey().GetTime(0), suffix, t));
    ++emitted;
  };
  for (int32_t i = first; i < samples.GetSize(); ++i) {
    const CItemSample& s = *samples.GetAt(i);
    const bool price = isPrice(s.fieldId);
    const bool cum = s.fieldId == kFieldCumVolume;
    if (i == first) {
      // The first sample only opens a transaction. Its time starts the pairing even if it is
      // neither price nor volume.
      T = s.time;
      if (price) {
        P = 1;
        takePrice(s.value);
      } else if (cum) {
        Q = 1;
        u = LeadingNumber(s.value);
      }
      continue;
    }
    if (!price && !cum) continue;
    // Measured from the last price or volume taken, as other fields are skipped without moving T.
    // A sample that runs backwards in time is not paired.
    const int64_t gap = SampleMs(s.time) - SampleMs(T);
    const bool paired = gap >= 0 && gap <= kPairMs;
    if (price) {
      if (!(P <= 0 && paired)) {
        Q = 0;
        --P;
        send(' ');
        // Must follow the send, which measures u against the old L.
        L = u;
      }
      T = s.time;
      ++P;
      takePrice(s.value);
    } else {
      if (!(Q <= 0 && paired)) {
        P = 0;
        --Q;
        send('#');
        // The type letter belonged to the price just sent and must not pass to the next
        // transaction.
        t = ' ';
        L = u;
      }
      T = s.time;
      ++Q;
      u = LeadingNumber(s.value);
    }
  }
  // The loop sends a transaction when a later sample closes it, so the last one is still open
  // here.
  if (P > 0 || Q > 0) send(' ');
  lastCum = u;
  return emitted;
}
