// The texts of history requests and replies on the quote link.
//
// A reply text (message class 109) reads, by byte position from 0:
//   0-1  the reply kind: "DT" data, "DS" status, "??" unknown request;
//   2-3  the request number: two decimal digits, or two base-95 digits each
//        the byte's code minus 32 (c2 x 95 + c3 - 3072);
//   4    '+' when records follow (data) or the request went well (status);
//   5    a separator;
//   6-   data: records, each beginning with 'R' and ending where a blank is
//        followed by 'R' (the blank stays with the record before);
//        status: ends with a blank and the number of records.
// Everything here reads bytes with bounds checks and never past the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CHistoryManager;

// History request numbers.
inline constexpr int kFirstHistoryRequestId = 100;
inline constexpr int kLastHistoryRequestId = 599;

// The two request-number bytes of a request text: (id / 95) + 32 and
// (id mod 95) + 32. Ids outside 0 to 9024 do not fit and give "".
std::string EncodeRequestNumber(int id);

// A history request text: "DR", the request-number bytes, a blank, the
// series' request, a blank and the field set.
std::string BuildHistoryRequestText(int id, std::string_view request, std::string_view fieldSet);

// Reads the two request-number bytes of a reply: two decimal digits, or two
// base-95 digits (each byte from 32 to 126). -1 for anything else: a text
// shorter than two bytes, a digit followed by a non-digit, a byte outside the
// printable range.
int DecodeRequestNumber(std::string_view twoBytes);

enum class EHistoryReplyKind { kData, kStatus, kUnknownRequest, kOther };

struct CHistoryReplyHeader {
  EHistoryReplyKind kind = EHistoryReplyKind::kOther;
  int requestNumber = -1;
  bool plus = false;      // byte 4 is '+'
  std::string_view body;  // from byte 6 on (empty when the text is shorter)
};

// Reads the kind, the request number and the '+' byte (a text of four bytes
// has none). False when the text is shorter than four bytes or the request
// number is malformed.
bool ParseHistoryReplyHeader(std::string_view text, CHistoryReplyHeader& out);

// Calls `sink(record)` for every record of a data body, in order. Bytes
// before the first 'R' are skipped. Returns the number of records.
template <class Sink>
int ForEachHistoryRecord(std::string_view body, Sink&& sink) {
  size_t start = body.find('R');
  int count = 0;
  while (start != std::string_view::npos && start < body.size()) {
    size_t next = body.find(" R", start + 1);
    const size_t end = next == std::string_view::npos ? body.size() : next + 1;
    sink(body.substr(start, end - start));
    ++count;
    start = next == std::string_view::npos ? std::string_view::npos : next + 1;
  }
  return count;
}

// The last blank-separated word of a status text read as a decimal number
// (trailing blanks, CR, LF and NUL ignored). False when the word is empty,
// longer than 10 bytes or not a number.
bool ParseStatusCount(std::string_view text, int64_t& out);

// What RouteHistoryReply did with a reply.
enum class EHistoryReplyRoute {
  kMalformed,      // too short or a bad request number: ignored
  kNotHistory,     // a number outside 100 to 599: not for the history manager
  kRecords,        // data records handed over
  kCompleted,      // end of data
  kStatusIgnored,  // a good status (data will follow)
  kFailed,         // failed with status 2 or 3
  kOtherKind,      // an unknown reply kind: ignored
};

// The history manager's road of a reply (the one taken while the history data
// cache is off): records to CHistoryManager::AddReplyLine, the end of data to
// CHistoryManager::CompleteRequest, a bad status to CHistoryManager::
// FailRequest with 2, an unknown request with 3.
EHistoryReplyRoute RouteHistoryReply(CHistoryManager& manager, std::string_view text);
