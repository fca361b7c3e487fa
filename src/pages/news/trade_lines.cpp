/*
 * Turns trade messages into table rows, tests records and typed symbols against the page's filter
 * rules, and saves and loads the page. MakeTradeRow joins the parsed headline with the record's
 * own time, so the date and time inside the headline are skipped. WriteTradePage and ReadTradePage
 * must keep the same field order, as the fields carry no tags.
 */
#include "pages/news/trade_lines.h"

#include <cctype>
#include <ctime>

#include "platform/archive.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Cuts the line from left to right, each step leaving the remainder in `rest`. "05/06 10:15 ABC
// 100@25 XY Full Name" gives the symbol ABC, the trade 100@25, the broker XY and the name "Full
// Name". If no blank follows the broker part, all of it goes to the name and the broker stays
// empty.
CTradeRow ParseTradeLine(std::string_view text) {
  CTradeRow row;
  const size_t first = text.find(' ');
  // Without a first blank the search is skipped, since npos + 1 wraps to 0 and would search from
  // the start.
  const size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
  std::string_view rest = TrimLeft(second == std::string_view::npos ? text : text.substr(second));
  size_t n = 0;
  while (n < rest.size() && IsLetter(rest[n])) ++n;
  row.symbol = std::string(rest.substr(0, n));
  rest = TrimLeft(rest.substr(n));
  n = 0;
  while (n < rest.size() && !IsLetter(rest[n])) ++n;
  row.trade = std::string(TrimRight(rest.substr(0, n)));
  rest = rest.substr(n);
  const size_t blank = rest.find(' ');
  if (blank != std::string_view::npos) {
    row.broker = std::string(rest.substr(0, blank));
    rest = TrimLeft(rest.substr(blank));
  }
  row.brokerName = std::string(rest);
  return row;
}

std::string TradeTimeText(int32_t time) {
  // The exchange keeps UTC+8 all year.
  const std::time_t t = static_cast<std::time_t>(time) + 8 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d %H:%M", &tm);
  return buf;
}

CTradeRow MakeTradeRow(const CNewsRecord& record) {
  CTradeRow row = ParseTradeLine(record.m_strHeadline);
  row.time = TradeTimeText(record.m_nTime);
  return row;
}

bool PassesTradeFilter(const CNewsRecord& record, std::string_view filter) {
  if (filter.empty()) return true;
  // With start position 0, rfind tests only the beginning of the text.
  if (record.GetRelatedCodes().rfind(filter, 0) == 0) return true;
  return record.GetSourceText().rfind(filter, 0) == 0;
}

bool IsValidTypedSymbol(std::string_view text) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    // A signed char would make bytes from 0x80 up negative, and the test below would refuse them.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

bool IsQuotedFilter(std::string_view filter) { return !filter.empty() && filter.size() <= 3; }

std::string MetalCode(std::string_view prefix, std::string_view filter) {
  std::string code(prefix);
  code += filter;
  // "LM." with "AB" is 5 characters and gets 5 blanks. A longer code is not cut.
  if (code.size() < 10) code.append(10 - code.size(), ' ');
  return code;
}

void WriteTradePage(CArchive& ar, std::string_view filter, const std::vector<const CNewsRecord*>& records) {
  ar.WriteInt(CTradePageFile::kPageKind);
  ar.WriteInt(1);
  ar.WriteString(filter);
  ar.WriteInt(static_cast<int32_t>(records.size()));
  for (const CNewsRecord* r : records) {
    // Serialize is also the reading call, so it runs on a copy and the caller's const record stays
    // untouched.
    CNewsRecord copy(*r);
    copy.Serialize(ar);
  }
}

CTradePageFile ReadTradePage(CArchive& ar, void (*onWrongKind)(void*), void* context) {
  CTradePageFile file;
  if (ar.ReadInt() != CTradePageFile::kPageKind) {
    if (onWrongKind) onWrongKind(context);
    throw CArchiveException(CArchiveException::kBadIndex, "not a trade page");
  }
  ar.ReadInt();  // version: every version reads alike
  file.filter = ar.ReadString();
  const int32_t count = ar.ReadInt();
  // Dividing the bytes left, instead of multiplying the count, cannot overflow.
  if (count < 0 || static_cast<size_t>(count) > ar.GetRemaining() / CNewsRecord::kMinArchiveBytes)
    throw CArchiveException(CArchiveException::kBadCount, "trade count larger than the data left");
  for (int32_t i = 0; i < count; ++i) {
    auto r = std::make_unique<CNewsRecord>();
    r->Serialize(ar);
    file.records.push_back(std::move(r));
  }
  return file;
}
