// History, tick and news replies: cut into records and handed to the
// manager that owns the request.
#include "link/client/news_replies.h"

#include <cstdio>
#include <memory>

#include "history/cache/history_cache.h"
#include "history/core/timekey.h"
#include "history/managers/history_manager.h"
#include "history/managers/history_reply.h"
#include "history/news/news_cache.h"
#include "history/ticks/tick_request_manager.h"
#include "link/client/data_managers.h"
#include "link/client/news_batches.h"
#include "link/client/quote_client.h"
#include "settings/app_settings.h"

namespace {

constexpr uint16_t kFirstTickRequest = 80;
constexpr uint16_t kLastTickRequest = 99;
constexpr uint16_t kDatedGroup = 15;

// Reads two digits at `at`; `out` is written only on success, so callers may leave it
// uninitialised as long as they test the result.
bool TwoDigits(std::string_view s, size_t at, int32_t& out) {
  if (at + 2 > s.size()) return false;
  const char a = s[at], b = s[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  out = (a - '0') * 10 + (b - '0');
  return true;
}

// Exchange time to the user's clock, on wall-clock parts.
CTimeKey ToUserClock(const CTimeKey& exchange, int32_t gmtMinutes) {
  CTimeKey k = exchange;
  // A fixed 8 hours comes off together with the setting: 09:30 becomes 01:30 with a setting of 0
  // and stays 09:30 with -480.
  k.AddSeconds(-60LL * gmtMinutes - 8LL * 3600);
  return k;
}

std::string FormatDateTime(const CTimeKey& k) {
  char buf[32];
  // Adding 100 before the second remainder keeps a negative year from printing a minus sign: -1
  // gives 99, 2024 gives 24.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d", ((k.year % 100) + 100) % 100, k.month, k.day, k.hour,
                k.minute);
  return buf;
}

// The batches of the connection, made with the first news reply that needs
// them; null without data services (or when they cannot be made).
CPendingNewsBatches* PendingNewsBatches() {
  CDataServices* services = GetDataServices();
  if (!services) return nullptr;
  return services->Managers().pendingNews.MakeIfEmpty([] { return std::make_unique<CPendingNewsBatches>(); });
}

}  // namespace

std::string ConvertHeadline(std::string_view headline, uint8_t messageClass, uint16_t group, int64_t recordTime,
                            int32_t gmtMinutes) {
  while (!headline.empty() &&
         (headline.front() == ' ' || headline.front() == '\t' || headline.front() == '\r' || headline.front() == '\n'))
    headline.remove_prefix(1);
  // A headline of this group returns from inside the block in either case, so one with a bad date
  // is never tried as "hh:mm".
  if (group == kDatedGroup && messageClass != kClassDQRE) {
    int32_t y, mo, d, h, mi;
    // The bytes at 2, 5, 8 and 11 are skipped unchecked, which is why any separator works. With a
    // setting of 0, "24-03-05 09:30 Text" becomes "24/03/05 01:30 Text".
    if (headline.size() > 14 && TwoDigits(headline, 0, y) && TwoDigits(headline, 3, mo) && TwoDigits(headline, 6, d) &&
        TwoDigits(headline, 9, h) && TwoDigits(headline, 12, mi)) {
      const CTimeKey user = ToUserClock(CTimeKey(2000 + y, mo, d, h, mi, 0), gmtMinutes);
      return FormatDateTime(user) + std::string(headline.substr(14));
    }
    return std::string(headline);
  }
  int32_t h, mi;
  // The length test stands first, and the digit tests stop at the first failure, so `h` and `mi`
  // are both set once this line is passed.
  if (headline.size() <= 5 || !TwoDigits(headline, 0, h) || !TwoDigits(headline, 3, mi)) return std::string(headline);
  if (messageClass == kClassDQRE) {
    // The headline has no date of its own, so the record time supplies the day. The shift can then
    // change it: 05:00 on 2 March with a setting of 0 is shown as 21:00 on 1 March.
    CTimeKey day = CTimeKey::FromTime(static_cast<std::time_t>(recordTime));
    const CTimeKey user = ToUserClock(CTimeKey(day.year, day.month, day.day, h, mi, 0), gmtMinutes);
    return FormatDateTime(user) + std::string(headline.substr(5));
  }
  // Only the time of day is shown: any day serves as the base.
  const CTimeKey user = ToUserClock(CTimeKey(2000, 1, 2, h, mi, 0), gmtMinutes);
  char buf[16];
  // The format brings its own blank and byte 5 of the headline follows unchanged, so "09:30 Text"
  // with a setting of 0 becomes "01:30  Text", with two blanks.
  std::snprintf(buf, sizeof buf, "%02d:%02d ", user.hour, user.minute);
  return buf + std::string(headline.substr(5));
}

// Fields are read strictly in wire order. Class DUPN has a single byte where the others carry
// request id and last flag; from the language on, the layout is shared. The group has to be in the
// record before the headline is converted, because it selects the time format.
std::unique_ptr<CNewsRecord> ReadNewsRecord(const CQuoteMessage& message, uint16_t& requestId, char& last) {
  CPayloadReader r(message);
  if (message.nClass == kClassDUPN) {
    r.U8();
    requestId = 0;
    last = 0;
  } else {
    requestId = r.U16();
    last = r.Char();
  }
  auto record = std::make_unique<CNewsRecord>();
  record->m_cLanguage = r.Char();
  const int32_t time = r.I32();
  record->m_nGroup = r.U16();
  record->SetSourceText(r.Chars(6));
  record->m_cFlag = r.Char();
  record->SetRelatedCodes(r.Field(100));
  record->m_nTime = time;
  // The detour through uint32_t keeps a time with its top bit set positive when it widens to 64
  // bits.
  record->m_strHeadline =
      ConvertHeadline(r.Text(), message.nClass, record->m_nGroup, static_cast<uint32_t>(time), AppSettings().m_nGMT);
  return record;
}

// The request number inside the text, not the 16-bit field in front of it, decides who gets the
// reply. History numbers are tested first, then tick numbers 80 to 99; a number in neither range
// is dropped.
void CQuoteClient::OnHistoryReply(const CQuoteMessage& m) {
  CPayloadReader r(m);
  r.U16();
  const std::string_view text = r.Text();
  CHistoryReplyHeader h;
  if (!ParseHistoryReplyHeader(text, h)) return;
  const int n = h.requestNumber;
  if (n >= kFirstHistoryRequestId && n <= kLastHistoryRequestId) {
    CHistoryDataCache* cache = GetHistoryDataCache();
    // With caching on, the cache takes the reply and the history manager is not called from here;
    // the manager is the fallback when caching is off or there is no cache.
    if (IsCacheEnabled() && cache) {
      RouteHistoryReplyToCache(*cache, text);
    } else if (CHistoryManager* history = GetHistoryManager()) {
      RouteHistoryReply(*history, text);
    }
    return;
  }
  if (n < kFirstTickRequest || n > kLastTickRequest) return;
  // Each request number collects its own ticks in the manager, so replies to
  // two tick requests that arrive interleaved stay apart.
  CTickRequestManager* ticks = GetTickRequestManager();
  if (!ticks) return;
  const uint16_t id = static_cast<uint16_t>(n);
  // For data, the plus mark means more content to add, and its absence ends the reply without
  // passing on a body. For a status it is the reverse in effect: with the mark nothing happens,
  // without it the request is cancelled.
  switch (h.kind) {
    case EHistoryReplyKind::kStatus:
      if (!h.plus) ticks->CancelRequest(id, 2);
      break;
    case EHistoryReplyKind::kData:
      if (h.plus)
        ticks->AddReplyData(id, h.body);
      else
        ticks->EndReply(id);
      break;
    case EHistoryReplyKind::kUnknownRequest: ticks->CancelRequest(id, 3); break;
    case EHistoryReplyKind::kOther: break;
  }
}

// Both reply handlers end here. The list is owned by this call, so without a cache it is freed
// along with its records.
void CQuoteClient::HandOverNewsBatch(uint8_t messageClass, uint16_t requestId, std::unique_ptr<CNewsList> batch,
                                     char last) {
  CHistNewsCache* cache = GetHistNewsCache();
  if (!cache || !batch) return;
  if (messageClass == kClassDQRR)
    cache->OnPageReply(std::move(batch), last, requestId);
  else
    cache->OnSearchReply(std::move(batch), last, requestId);
}

void CQuoteClient::OnDQRR(const CQuoteMessage& m) {
  uint16_t id = 0;
  char last = 0;
  std::unique_ptr<CNewsRecord> record = ReadNewsRecord(m, id, last);
  CPendingNewsBatches* batches = PendingNewsBatches();
  if (!batches) return;
  // Add runs the lambda before it returns, if at all, so capturing `this` does not outlive the
  // handler.
  batches->Add(kClassDQRR, id, std::move(record), last,
               [this](uint8_t c, uint16_t i, std::unique_ptr<CNewsList> b, char l) {
                 HandOverNewsBatch(c, i, std::move(b), l);
               });
}

void CQuoteClient::OnDQRE(const CQuoteMessage& m) {
  uint16_t id = 0;
  char last = 0;
  // Read before the group is tested, since a dated record still supplies the request id and last
  // flag needed to close the reply.
  std::unique_ptr<CNewsRecord> record = ReadNewsRecord(m, id, last);
  CPendingNewsBatches* batches = PendingNewsBatches();
  if (!batches) return;
  auto handOver = [this](uint8_t c, uint16_t i, std::unique_ptr<CNewsList> b, char l) {
    HandOverNewsBatch(c, i, std::move(b), l);
  };
  // Such a record is freed on return and does not count towards a full batch. If it is the last
  // one, Close still sends out the records gathered earlier.
  if (record->m_nGroup == kDatedGroup) {
    // Dated records are not search results; a last one still ends the reply.
    if (last == 'Y') batches->Close(kClassDQRE, id, last, handOver);
    return;
  }
  batches->Add(kClassDQRE, id, std::move(record), last, handOver);
}

// Live news goes to the watch manager one record at a time, without batching; `id` and `last` are
// there only to satisfy ReadNewsRecord.
void CQuoteClient::OnDUPN(const CQuoteMessage& m) {
  CNewsWatchManager* manager = GetNewsWatchManager();
  if (!manager) return;
  uint16_t id = 0;
  char last = 0;
  manager->NotifyNewRecord(ReadNewsRecord(m, id, last));
}

void CQuoteClient::OnDQRM(const CQuoteMessage& m) {
  CHistNewsCache* cache = GetHistNewsCache();
  if (!cache) return;
  CPayloadReader r(m);
  const uint16_t id = r.U16();
  const char keyChar = r.Char();
  const int32_t recordNumber = r.I32();
  const uint16_t keyNumber = r.U16();
  const std::string_view source = r.Chars(6);
  const std::string body(r.Text());
  // The key puts the key number before the record number, although they arrive the other way
  // round: 15, 1200, 'A' and source "ABC" give "151200AABC".
  std::string key = std::to_string(keyNumber) + std::to_string(recordNumber);
  if (keyChar != '\0') key.push_back(keyChar);
  // The source is cut at its first zero byte; when all 6 bytes are used, find returns npos and
  // substr takes the whole field.
  key.append(source.substr(0, source.find('\0')));
  cache->OnStoryReply(key, body, id);
}
