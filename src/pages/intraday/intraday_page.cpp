/*
 * Works out which local days a request covers, fills the bid/ask queue cells, gathers a download
 * day by day and checks what the request bar was given. Batches collect in a day list; the final
 * batch of a day moves them into both the store and the tick source, and the returned step tells
 * the caller to ask for an earlier day or that the download is over. Live trades that arrive
 * meanwhile wait in a side list and are merged at the end. Begin therefore comes before the
 * batches of a request, and each returned `previousDay` is the next day to ask for.
 */
#include "pages/intraday/intraday_page.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "pages/intraday/intraday_store.h"
#include "shell/deferred_delete.h"

std::time_t IntraDayAt(std::time_t t, int hour, int minute, int second) {
  std::tm parts{};
  localtime_r(&t, &parts);
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // The flag taken from `t` may not hold at the new hour on a day when the clocks change, so
  // mktime is left to work it out.
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

namespace {

std::time_t DayBefore(std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  // Stepping by calendar day instead of 86400 seconds keeps the clock time across a clock change.
  // mktime carries day 0 into the month before, so 1 March becomes the last day of February.
  parts.tm_mday -= 1;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

std::time_t Midnight(std::time_t t) { return IntraDayAt(t, 0, 0, 0); }

}  // namespace

std::time_t StepBackWhileClosed(std::time_t t, const IntraClosedDay& closed) {
  // Without a calendar function `t` comes back unchanged. When the step limit is reached, the day
  // arrived at is returned even if it is closed.
  for (int step = 0; closed && step < kMaxClosedDayWalk && closed(t); ++step) t = DayBefore(t);
  return t;
}

std::time_t StartOfOpenDays(std::time_t end, int days, const IntraClosedDay& closed) {
  std::time_t day = Midnight(end);
  // The end day counts as the first without being tested. With 3 days, a Monday end and a closed
  // weekend, Sunday and Saturday are passed, Friday is 2 and Thursday is 3.
  int counted = 1;
  for (int step = 0; counted < days && step < kMaxClosedDayWalk; ++step) {
    day = DayBefore(day);
    if (!closed || !closed(day)) ++counted;
  }
  return day;
}

std::string LiveDateTimeText(const CTickRecord& tick) {
  std::string text = tick.GetDateTimeText().empty() ? tick.GetTimeText() : tick.GetDateTimeText();
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // The mark begins at the first character that cannot belong to a date or time: "09:30:01 D"
  // gives "D", which is joined on straight after the seconds. A closing 'D' thus stays last, where
  // the store looks for it.
  const size_t lead = text.find_first_not_of(" /0123456789:");
  const std::string suffix = lead == std::string::npos ? std::string() : text.substr(lead);
  const std::time_t t = tick.GetTime();
  std::tm parts{};
  localtime_r(&t, &parts);
  char out[64];
  std::snprintf(out, sizeof out, "%02d/%02d %02d:%02d:%02d", parts.tm_mday, parts.tm_mon + 1, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
  return out + suffix;
}

// ---- queue ----

void CIntraQueue::Clear() {
  for (auto& row : m_cells) row.fill("  ");
}

const std::string& CIntraQueue::Cell(int row, int column) const {
  // Gives calls with a bad row or column something that outlives the call to refer to.
  static const std::string none;
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return none;
  return m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

bool CIntraQueue::Update(const std::string& value, int field) {
  // Unknown fields leave here, so the default case below can meet only 191 to 198.
  if (std::find(kFields.begin(), kFields.end(), field) == kFields.end()) return false;
  std::array<std::string, kRows> parts;
  int count = 0;
  // An empty value still yields one empty part, and whatever follows a fifth slash is dropped.
  for (size_t start = 0; count < kRows;) {
    const size_t slash = value.find('/', start);
    parts[static_cast<size_t>(count++)] =
        value.substr(start, slash == std::string::npos ? std::string::npos : slash - start).substr(0, m_pieceLimit);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  auto set = [&](int row, int column, const std::string& text) {
    m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
  };
  // The whole column is rewritten, so a shorter list leaves no old levels in the lower rows.
  auto levels = [&](int column) {
    for (int row = 0; row < kRows; ++row) set(row, column, row < count ? parts[static_cast<size_t>(row)] : "");
  };
  // A whole price is neither split at '/' nor cut to the piece limit.
  const std::string& price = m_wholePrices ? value : parts[0];
  switch (field) {
    case 129: set(0, 1, price); break;
    case 130: set(0, 4, price); break;
    case 158: levels(0); break;
    case 156: levels(2); break;
    case 157: levels(3); break;
    case 159: levels(5); break;
    // Field 194 gives n = 3: row 1 + 3 / 2 = 2, and the odd n picks the ask column 4.
    default: {
      // 191..198: rows 1-4, bid then ask.
      const int n = field - 191;
      set(1 + n / 2, n % 2 == 0 ? 1 : 4, price);
      break;
    }
  }
  return true;
}

// ---- download ----

CIntraDownload::CIntraDownload() = default;

CIntraDownload::~CIntraDownload() = default;

void CIntraDownload::Release() {
  // Once the queue has taken the lists both pointers are null, so the resets below delete
  // something only when there is no queue.
  if (CDeferredDeleteQueue* queue = CDeferredDeleteQueue::GetInstance()) {
    queue->Add(m_source.release());
    queue->Add(m_dayBatch.release());
  }
  m_source.reset();
  m_dayBatch.reset();
  m_side.RemoveAll();
  m_side.SetSymbol(std::string());
}

void CIntraDownload::Adopt(std::unique_ptr<CTickList> source) {
  Release();
  m_source = std::move(source);
  // No download will end to let held trades out, so OnLiveTick must append to the adopted list
  // directly.
  m_bLiveShown = 1;
}

// A tick source that is already there keeps its transactions; Release is the call that drops them.
void CIntraDownload::Begin(int days, std::time_t firstDay) {
  m_nDayCount = std::max(1, days);
  m_requestedDay = firstDay;
  m_earliest = 0;
  m_bLiveShown = 0;
  m_bCountedThisRequest = 0;
  m_side.RemoveAll();
  m_side.SetSymbol(std::string());
  // The source is there from the start, so live trades that come before
  // the first batch are held too.
  if (!m_source) m_source = std::make_unique<CTickList>();
  if (!m_dayBatch) m_dayBatch = std::make_unique<CTickList>();
}

// Takes at most one day off the count per batch, when its first or last transaction lies on an
// earlier day than any seen so far. With 3 days left, the first batch makes it 2, and more batches
// of that same day leave it at 2.
void CIntraDownload::CountDays(const CTickList& batch) {
  if (batch.GetCount() == 0) return;
  const std::time_t first = Midnight(batch.PeekTick(0)->GetTime());
  const std::time_t last = Midnight(batch.PeekTick(batch.GetCount() - 1)->GetTime());
  bool newDay = false;
  if (m_earliest == 0 || first < m_earliest) {
    m_earliest = first;
    newDay = true;
  }
  bool counted = newDay;
  // m_earliest is by now no later than the first transaction's day, so this holds only for a batch
  // whose last transaction is on an earlier day than its first.
  if (last < m_earliest) {
    m_earliest = last;
    counted = true;
  }
  if (counted) {
    --m_nDayCount;
    m_bCountedThisRequest = 1;
  }
}

// The tick source must exist; OnBatch makes it before it calls here.
void CIntraDownload::ShowHeldLive(CIntraTickStore& store) {
  m_bLiveShown = 1;
  if (m_side.GetCount() > 0) {
    store.MergeTicks(m_side);
    if (m_source->GetSymbol().empty()) m_source->SetSymbol(m_side.GetSymbol());
    m_source->MergeList(m_side);
  }
  // Newest first, whatever order the user had chosen.
  CIntraTickStore::SetSortFlag(false);
  // SortTicks turns the flag over when it is done, so another sort by time would then run oldest
  // first.
  store.SortTicks(0);
  m_side.RemoveAll();
  m_side.SetSymbol(std::string());
}

CIntraDownload::CStep CIntraDownload::OnBatch(const CTickList* batch, CIntraTickStore& store,
                                              const IntraClosedDay& closed) {
  if (!m_source) m_source = std::make_unique<CTickList>();
  if (!m_dayBatch) m_dayBatch = std::make_unique<CTickList>();
  CStep result;
  if (!batch) {
    // Nothing came: what was held is shown all the same.
    ShowHeldLive(store);
    result.step = EStep::kComplete;
    return result;
  }
  CountDays(*batch);
  if (m_dayBatch->GetCount() == 0 && m_dayBatch->GetSymbol().empty()) m_dayBatch->SetSymbol(batch->GetSymbol());
  m_dayBatch->MergeList(*batch);
  // Until the final batch the step stays kWaiting and the store is not touched.
  if (!batch->IsFinalBatch()) return result;

  if (m_dayBatch->GetCount() > 0) {
    store.MergeTicks(*m_dayBatch);
    if (m_side.GetSymbol().empty()) m_side.SetSymbol(batch->GetSymbol());
    if (m_source->GetCount() == 0) m_source->SetSymbol(m_dayBatch->GetSymbol());
    m_source->MergeList(*m_dayBatch);
  }
  m_dayBatch = std::make_unique<CTickList>();
  // A day without transactions still counts, and the next day is taken
  // from the day asked for: otherwise the same day would be asked again.
  std::time_t from = m_earliest;
  if (!m_bCountedThisRequest) {
    --m_nDayCount;
    from = Midnight(m_requestedDay);
  }
  m_bCountedThisRequest = 0;
  if (m_nDayCount > 0 && from != 0) {
    // From a Monday with a closed weekend this tries Sunday and Saturday and ends at Friday
    // 23:59:00.
    const std::time_t previous = StepBackWhileClosed(IntraDayAt(DayBefore(from), 23, 59, 0), closed);
    // Remembered so that an answer without transactions can still be counted and stepped back
    // from.
    m_requestedDay = previous;
    result.step = EStep::kPreviousDay;
    result.previousDay = previous;
    return result;
  }
  ShowHeldLive(store);
  result.step = EStep::kComplete;
  return result;
}

CTickList& CIntraDownload::HistorySource() {
  if (!m_source) m_source = std::make_unique<CTickList>();
  m_bLiveShown = 1;
  return *m_source;
}

bool CIntraDownload::OnLiveTick(const CTickRecord& tick) {
  // A trade that comes while there is no source, as after Release, is not kept.
  if (!m_source) return false;
  if (!m_bLiveShown) {
    m_side.AddCopy(&tick, 1);
    return false;
  }
  m_source->AddCopy(&tick, 1);
  return true;
}

// ---- request bar ----

bool IsRequestableSymbol(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(" \t\r\n");
  if (last - first + 1 > 20) return false;
  for (size_t i = first; i <= last; ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below without
    // this cast.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// " 1.5k " is trimmed to "1.5k", the last letter sets the scale to 1000 and 1.5 is read, giving
// 1500.
int32_t ParseBlockVolume(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return 0;
  std::string body = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  double scale = 1;
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(body.back())));
  if (last == 'K' || last == 'M') {
    scale = last == 'K' ? 1000.0 : 1000000.0;
    body.pop_back();
  }
  float value = 0;
  const char* begin = body.data();
  // from_chars accepts a leading minus but no plus.
  if (!body.empty() && body.front() == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, body.data() + body.size(), value);
  // A lone "K" has nothing left to read and gives 0, as does a number too large for a float. Text
  // after the number is ignored.
  if (error != std::errc() || end == begin) return 0;
  const double total = static_cast<double>(value) * scale;
  // from_chars also reads "nan", which would pass both range tests below and make the cast
  // undefined.
  if (std::isnan(total)) return 0;
  if (total >= 2147483647.0) return INT32_MAX;
  if (total <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(total);
}

int CheckRequestRange(std::time_t start, std::time_t end) {
  if (start >= end) return 1;
  // The division drops part hours, so 120 hours 59 minutes still passes and 121 hours does not.
  if ((end - start) / 3600 > 120) return 2;
  return 0;
}
