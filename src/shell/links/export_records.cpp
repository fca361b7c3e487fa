/*
 * Translates between the byte blocks of the export messages and plain structs. The Parse functions
 * accept a block only at its exact size and then read it at fixed offsets. The longer answers
 * start as a zero-filled buffer that is written at fixed offsets, so the gaps stay NUL. A history
 * reply takes two steps: AppendExportBar adds one record per call to a string, which
 * EncodeExportHistoryReply then puts behind its header.
 */
#include "shell/links/export_records.h"

#include <algorithm>
#include <cstring>

#include "history/series/price_bar.h"
#include "platform/little_endian.h"

namespace {

// A NUL-padded field: the bytes before the first NUL, never past the field.
std::string ReadPadded(std::string_view d, size_t at, size_t size) {
  // substr throws when the start lies past the end of the data, so the callers test the size
  // first. A field with no NUL is taken whole.
  const std::string_view field = d.substr(at, size);
  return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
}
void PutDouble(std::string& out, size_t at, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}
// A SYSTEMTIME: year, month, day of week, day, hour, minute, second, ms.
CTimeKey ReadSystemTime(std::string_view d, size_t at) {
  return CTimeKey(Le16(d, at), Le16(d, at + 2), Le16(d, at + 6), Le16(d, at + 8), Le16(d, at + 10), Le16(d, at + 12));
}

struct ItemType {
  uint16_t fieldId;
  const char* caption;
};
// The index is the item type sent by the client, so the order is part of the protocol: type 1 is
// field 133. The bound of 6 in the two lookups below must follow the length.
constexpr ItemType kItemTypes[] = {{161, "Time"}, {133, "L.Trade"}, {154, "O.Price"}, {144, "High"},
                                   {145, "Low"},  {147, "Volume"},  {148, "T'over"}};

}  // namespace

bool ExportItemRequest::Parse(std::string_view data, ExportItemRequest& out) {
  if (data.size() != export_records::kItemRequestSize) return false;
  out.clientWindow = Le32(data, 0);
  out.tag = Le32(data, 4);
  out.itemType = static_cast<int32_t>(Le32(data, 8));
  out.symbol = ReadPadded(data, 12, export_records::kSymbolFieldSize);
  return true;
}

bool ExportHistoryRequest::Parse(std::string_view data, ExportHistoryRequest& out) {
  if (data.size() != export_records::kHistoryRequestSize) return false;
  out.clientWindow = Le32(data, 0);
  out.tag = Le32(data, 4);
  out.period = data[8];
  out.count = static_cast<int32_t>(Le32(data, 12));
  out.start = ReadSystemTime(data, 16);
  out.end = ReadSystemTime(data, 32);
  out.symbol = ReadPadded(data, 48, export_records::kSymbolFieldSize);
  return true;
}

uint16_t ExportItemFieldId(int32_t itemType) {
  return itemType >= 0 && itemType <= 6 ? kItemTypes[itemType].fieldId : 0;
}

const char* ExportItemCaption(int32_t itemType) {
  return itemType >= 0 && itemType <= 6 ? kItemTypes[itemType].caption : nullptr;
}

bool ExportPeriodType(char letter, int32_t& periodType, int32_t& kind) {
  switch (letter) {
    case 'W': periodType = 3, kind = 1; return true;
    case 'D': periodType = 4, kind = 2; return true;
    case 'H': periodType = 12, kind = 9; return true;
    case 'Q': periodType = 16, kind = 13; return true;
    case 'V': periodType = 17, kind = 14; return true;
    case 'M': periodType = 19, kind = 16; return true;
    default: return false;
  }
}

int32_t ExportReplyPeriodType(char letter) {
  // An unknown letter leaves both variables untouched, so 21 is what remains.
  int32_t type = 21;
  int32_t kind = 0;
  ExportPeriodType(letter, type, kind);
  return type;
}

std::string EncodeExportText(std::string_view text) {
  std::string out(text);
  out.push_back('\0');
  return out;
}

std::string EncodeExportItemUpdate(uint32_t tag, int32_t updateKind, int32_t itemType, std::string_view itemKey,
                                   std::string_view value) {
  std::string out(export_records::kItemUpdateHeader + value.size(), '\0');
  PutLe32(out, 0, tag);
  PutLe32(out, 4, static_cast<uint32_t>(updateKind));
  PutLe32(out, 8, static_cast<uint32_t>(itemType));
  // The key fills at most bytes 12 to 31, which keeps byte 32 as its NUL. The value starts at 33,
  // three bytes before the header size, so three NULs close the message: "12.5" gives 40 bytes
  // with the text in 33 to 36.
  const std::string_view key = itemKey.substr(0, export_records::kSymbolFieldSize);
  std::copy(key.begin(), key.end(), out.begin() + 12);
  std::copy(value.begin(), value.end(), out.begin() + 33);
  return out;
}

void AppendExportBar(std::string& out, const CPriceBar& bar, const CTimeKey& time) {
  const size_t at = out.size();
  out.resize(at + export_records::kBarRecordSize, '\0');
  const int32_t parts[] = {time.year, time.month, time.day, time.hour, time.minute, time.second};
  // A negative part is written as 0, since the cast alone would turn -1 into 65535.
  for (size_t i = 0; i < 6; ++i) PutLe16(out, at + 2 * i, static_cast<uint16_t>(std::max(parts[i], 0)));
  const double values[] = {bar.GetOpen(),      bar.GetHigh(),        bar.GetLow(),        bar.GetClose(),
                           bar.GetCumVolume(), bar.GetCumTurnover(), bar.GetCumInterest()};
  // Bytes 12 to 15 stay zero, and the seven doubles fill 16 to 71, the end of the 72-byte record.
  for (size_t i = 0; i < 7; ++i) PutDouble(out, at + 16 + 8 * i, values[i]);
}

std::string EncodeExportHistoryReply(uint32_t tag, char period, std::string_view symbolAsSent,
                                     const std::string& bars) {
  std::string out(export_records::kHistoryReplyHeader, '\0');
  PutLe32(out, 0, tag);
  PutLe32(out, 4, static_cast<uint32_t>(export_records::kBarRecordSize));
  out[8] = period;
  const std::string_view symbol = symbolAsSent.substr(0, export_records::kSymbolFieldSize);
  std::copy(symbol.begin(), symbol.end(), out.begin() + 9);
  // The count is worked out from the size, so bars must hold whole records: 144 bytes are 2.
  PutLe32(out, 32, static_cast<uint32_t>(bars.size() / export_records::kBarRecordSize));
  out += bars;
  return out;
}
