/*
 * Packs request numbers and request texts for the history link, and takes replies apart for the
 * manager. RouteHistoryReply is the way in for a reply: it parses the header, turns away numbers
 * outside the history range, then picks the manager call from the kind and the '+' byte. Data
 * replies with '+' bring records and one without it ends the request. Nothing is kept here between
 * replies, so the request number alone ties them together.
 */
#include "history/managers/history_reply.h"

#include <algorithm>

#include "history/managers/history_manager.h"
#include "platform/digits.h"

namespace {
bool IsBase95(unsigned char c) { return c >= 32 && c <= 126; }
bool IsTail(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\0' || c == '\t'; }
}  // namespace

std::string EncodeRequestNumber(int id) {
  // Id 100 splits into 1 and 5, giving bytes 33 and 37, "!%". Ids 100 to 599 have a first byte
  // from 33 to 38, below '0', so DecodeRequestNumber cannot take them for the decimal form.
  if (id < 0 || id >= 95 * 95) return {};
  std::string out(2, ' ');
  out[0] = static_cast<char>(id / 95 + 32);
  out[1] = static_cast<char>(id % 95 + 32);
  return out;
}

int DecodeRequestNumber(std::string_view two) {
  if (two.size() < 2) return -1;
  const unsigned char c1 = static_cast<unsigned char>(two[0]);
  const unsigned char c2 = static_cast<unsigned char>(two[1]);
  // A leading digit settles the form: "42" is 42, not 20 x 95 + 18 = 1918. This form reaches 99 at
  // most, below the history range.
  if (IsDigit(static_cast<char>(c1))) {
    if (!IsDigit(static_cast<char>(c2))) return -1;
    return (c1 - '0') * 10 + (c2 - '0');
  }
  if (!IsBase95(c1) || !IsBase95(c2)) return -1;
  return (c1 - 32) * 95 + (c2 - 32);
}

std::string BuildHistoryRequestText(int id, std::string_view request, std::string_view fieldSet) {
  std::string text = "DR";
  text += EncodeRequestNumber(id);
  text += ' ';
  text += request;
  text += ' ';
  text += fieldSet;
  return text;
}

bool ParseHistoryReplyHeader(std::string_view text, CHistoryReplyHeader& out) {
  // The flag byte may be missing at the very end (a bare "??" reply): it
  // then reads as "not '+'", so such a reply still ends its request.
  if (text.size() < 4) return false;
  const int number = DecodeRequestNumber(text.substr(2, 2));
  if (number < 0) return false;
  const std::string_view kind = text.substr(0, 2);
  out.kind = kind == "DT"   ? EHistoryReplyKind::kData
             : kind == "DS" ? EHistoryReplyKind::kStatus
             : kind == "??" ? EHistoryReplyKind::kUnknownRequest
                            : EHistoryReplyKind::kOther;
  out.requestNumber = number;
  out.plus = text.size() > 4 && text[4] == '+';
  out.body = text.size() > 6 ? text.substr(6) : std::string_view();
  return true;
}

bool ParseStatusCount(std::string_view text, int64_t& out) {
  while (!text.empty() && IsTail(text.back())) text.remove_suffix(1);
  const size_t blank = text.find_last_of(' ');
  std::string_view word = blank == std::string_view::npos ? text : text.substr(blank + 1);
  bool negative = false;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  int64_t v = 0;
  // The sign is already off when the length is checked, and ten digits fit in 64 bits.
  if (word.empty() || word.size() > 10 || !ReadDecimalDigits(word, v)) return false;
  out = negative ? -v : v;
  return true;
}

EHistoryReplyRoute RouteHistoryReply(CHistoryManager& manager, std::string_view text) {
  CHistoryReplyHeader h;
  if (!ParseHistoryReplyHeader(text, h)) return EHistoryReplyRoute::kMalformed;
  const int n = h.requestNumber;
  if (n < kFirstHistoryRequestId || n > kLastHistoryRequestId) return EHistoryReplyRoute::kNotHistory;
  switch (h.kind) {
    case EHistoryReplyKind::kData:
      if (h.plus) {
        // The result of AddReplyLine is dropped, so a refused record does not stop the ones after
        // it.
        ForEachHistoryRecord(h.body, [&](std::string_view record) { manager.AddReplyLine(n, record); });
        return EHistoryReplyRoute::kRecords;
      }
      manager.CompleteRequest(n);
      return EHistoryReplyRoute::kCompleted;
    case EHistoryReplyKind::kStatus: {
      // "DS!%+ 12" leaves request 100 pending for its data; "DS!%+ 0" fails it despite the '+'.
      int64_t count = 0;
      // A malformed count reads as no records: the request failed.
      if (h.plus && ParseStatusCount(text.substr(std::min<size_t>(5, text.size())), count) && count > 0)
        return EHistoryReplyRoute::kStatusIgnored;
      manager.FailRequest(n, 2);
      return EHistoryReplyRoute::kFailed;
    }
    case EHistoryReplyKind::kUnknownRequest: manager.FailRequest(n, 3); return EHistoryReplyRoute::kFailed;
    case EHistoryReplyKind::kOther: break;
  }
  return EHistoryReplyRoute::kOtherKind;
}
