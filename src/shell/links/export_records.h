// The records the export window exchanges with a companion program on the
// same desktop. Every message is a 32-bit code and a block of bytes; all
// integers are little-endian and texts are the network's bytes, NUL-ended.
// Readers never run past the bytes received.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"

class CPriceBar;

namespace export_records {

enum : uint32_t {
  kHandshake = 111,
  kSubscribe = 222,
  kUnsubscribe = 333,
  kHistoryByCount = 444,
  kHistoryByRange = 555,
  kText = 666,
  kItemUpdate = 777,
  kHistoryReply = 888,
};

constexpr size_t kItemRequestSize = 32;
constexpr size_t kHistoryRequestSize = 68;
constexpr size_t kSymbolFieldSize = 20;
constexpr size_t kItemUpdateHeader = 36;
constexpr size_t kHistoryReplyHeader = 36;
constexpr size_t kBarRecordSize = 72;
constexpr int32_t kMaxSymbols = 100;
constexpr int32_t kMaxBars = 500;
// The range code of a history request by start and end time.
constexpr int32_t kRangeCount = -11;

}  // namespace export_records

// Requests 222 and 333.
struct ExportItemRequest {
  uint32_t clientWindow = 0;
  uint32_t tag = 0;
  int32_t itemType = 0;
  std::string symbol;  // as sent, up to 20 bytes, without the padding

  // Exactly 32 bytes, else false.
  static bool Parse(std::string_view data, ExportItemRequest& out);
};

// Requests 444 and 555.
struct ExportHistoryRequest {
  uint32_t clientWindow = 0;
  uint32_t tag = 0;
  char period = 0;
  int32_t count = 0;
  CTimeKey start;
  CTimeKey end;
  std::string symbol;

  // Exactly 68 bytes, else false.
  static bool Parse(std::string_view data, ExportHistoryRequest& out);
};

// The item type's quote field id and caption; 0 and null outside 0-6.
uint16_t ExportItemFieldId(int32_t itemType);
const char* ExportItemCaption(int32_t itemType);

// The period type and kind of a letter of "WDHQVM"; false for any other.
bool ExportPeriodType(char letter, int32_t& periodType, int32_t& kind);
// The period type whose bar times the reply adjusts to (D 4, H 12, M 19, Q 16,
// V 17, W 3, any other 21).
int32_t ExportReplyPeriodType(char letter);

// Answer 666: the text and its NUL.
std::string EncodeExportText(std::string_view text);
// Answer 777.
std::string EncodeExportItemUpdate(uint32_t tag, int32_t updateKind, int32_t itemType, std::string_view itemKey,
                                   std::string_view value);
// One 72-byte bar record; the time is taken as given.
void AppendExportBar(std::string& out, const CPriceBar& bar, const CTimeKey& time);
// Answer 888 with n bar records already encoded (72 bytes each).
std::string EncodeExportHistoryReply(uint32_t tag, char period, std::string_view symbolAsSent, const std::string& bars);
