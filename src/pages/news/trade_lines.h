// The trade list page's rules without a window: a trade message (a news
// record of group 15) as the page's five columns, the symbol filter, the
// symbol a user types into the bar, and the page file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/news/news_record.h"

class CArchive;

struct CTradeRow {
  std::string time;  // "%m-%d %H:%M" at exchange time
  std::string symbol;
  std::string trade;
  std::string broker;
  std::string brokerName;
};

// Columns 1-4 of a trade line: past the date and the time (the text from
// the second blank on, or all of it when there is none), the symbol is the
// leading run of letters, the trade runs to the next letter, the broker to
// the next blank and the broker's full name is the rest.
CTradeRow ParseTradeLine(std::string_view headline);
// The time column of a record published at `time` (a C time value).
std::string TradeTimeText(int32_t time);
CTradeRow MakeTradeRow(const CNewsRecord& record);

// Whether a record passes the symbol filter: the filter starts its related
// codes, or else its source text; an empty filter passes everything.
bool PassesTradeFilter(const CNewsRecord& record, std::string_view filter);
// A typed symbol may be asked for: 1 to 20 bytes, none a blank or a control
// character.
bool IsValidTypedSymbol(std::string_view text);
// The symbol filter asks for the two metal records "LM." and "LF." when it
// has 1 to 3 characters; each code is blank-padded to 10 characters.
bool IsQuotedFilter(std::string_view filter);
std::string MetalCode(std::string_view prefix, std::string_view filter);

struct CTradePageFile {
  static constexpr int32_t kPageKind = 1669;
  std::string filter;
  std::vector<std::unique_ptr<CNewsRecord>> records;
};
// Writes kind, version, filter, count and records. Reading throws
// CArchiveException on another kind (after `onWrongKind`) and on truncated
// data; the record count is bounded by the bytes left.
void WriteTradePage(CArchive& ar, std::string_view filter, const std::vector<const CNewsRecord*>& records);
CTradePageFile ReadTradePage(CArchive& ar, void (*onWrongKind)(void*), void* context);
