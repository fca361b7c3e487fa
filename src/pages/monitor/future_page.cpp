/*
 * Fills the futures page by a chain of requests, one contract month per row. EnterCode or OnOnline
 * asks for the cash instrument under row 0 and the front contract under row 1. Each complete
 * record that OnItemRecord receives subscribes its row's fields and asks for the following month
 * in the next row, until the rows run out or EndChain stops it. Live values then pass through
 * OnItemUpdate, to the summary for row 0 and to the monitor page for the others, where volume and
 * open interest are also totalled.
 */
#include "pages/monitor/future_page.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "platform/strings.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "shell/doc/workspace_format.h"
#include "shell/view/view_client.h"
#include "store/fields/field_set.h"

namespace {

// One table for every market whose futures differ from the rule.
constexpr CFutureMarket kMarkets[] = {
    {"KPO", nullptr},  // no cash instrument of its own
    {"KLI", "KCOM"},   // its index is served under another code
};

constexpr std::array<int, CFuturePage::kColumnCount> kColumnPositions = {9, 7,  6,  5,  1,  15, 16,
                                                                         2, 13, 18, 10, 11, 24, 19};
// This table and the next run in parallel: entry n - 1 of both belongs to summary cell n, so field
// 154 and position 18 describe cell 1.
constexpr std::array<uint16_t, CFuturePage::kSummaryCells> kSummaryFields = {154, 144, 145, 133, 147, 153, 140, 139};
constexpr std::array<int, CFuturePage::kSummaryCells> kSummaryPositions = {18, 10, 11, 5, 13, 17, 7, 6};

void RegisterFutureStrings() {
  // The static's initializer registers the texts at the first page's construction; later pages
  // find it done.
  static const bool done = [] {
    static const CResString texts[] = {
        {CFuturePage::kIdsNotPermitted, "Item %s is not available to you.",
         "\xB1\x7A\xA8\x53\xA6\xB3\xC5\x76\xAD\xAD\xA8\xCF\xA5\xCE %s",
         "\xC4\xFA\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xCA\xB9\xD3\xC3 %s"},
        {CFuturePage::kIdsNotFound, "Item %s is not found.", "\xA7\xE4\xA4\xA3\xA8\xEC\xA5\x4E\xB8\xB9 '%s'.",
         "\xD5\xD2\xB2\xBB\xB5\xBD\xB4\xFA\xBA\xC5 '%s'\xA1\xA3"},
        {CFuturePage::kIdsNotAvailable, "Item %s is not available.", "\xA5\x4E\xB8\xB9 %s \xA4\xA3\xA6\x73\xA6\x62.",
         "\xB4\xFA\xBA\xC5 %s \xB2\xBB\xB4\xE6\xD4\xDA."},
        {CFuturePage::kIdsFutureLabel, "Future", "\xB4\xC1\xB3\x66", "\xC6\xDA\xBB\xF5"},
        {CFuturePage::kIdsCashLabel, "Cash", "\xB2\x7B\xB3\x66", "\xCF\xD6\xBB\xF5"},
        {CFuturePage::kIdsTotalVolume, "Total Vol", "\xC1\x60\xA6\xA8\xA5\xE6\xB6\x71",
         "\xD7\xDC\xB3\xC9\xBD\xBB\xC1\xBF"},
        {CFuturePage::kIdsTotalOpenInterest, "Total O.Int", "\xC1\x60\xA5\xBC\xA5\xAD\xAD\xDC",
         "\xD7\xDC\xCE\xB4\xC6\xBD\xB2\xD6"},
    };
    // Texts another page registered in English only get their Chinese twins.
    RegisterStrings(texts);
    return true;
  }();
  (void)done;
}

// The leading whole number of a grid text, commas removed; 0 when it has none.
uint64_t CellNumber(std::string text) {
  // Works on its own copy, which must outlive the view that Trim returns. "1,234" gives 1234 and
  // "12.5" gives 12; a blank, a leading minus or a number too large for 64 bits gives 0.
  RemoveCommas(text);
  const std::string_view digits = Trim(text);
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

}  // namespace

const CFutureMarket* FindFutureMarket(std::string_view product) {
  const std::string_view code = Trim(product);
  for (const CFutureMarket& market : kMarkets)
    if (EqualNoCase(code, market.product)) return &market;
  return nullptr;
}

std::string FutureCashCode(const std::string& product) {
  const CFutureMarket* market = FindFutureMarket(product);
  // An unlisted product is its own cash instrument. For listed ones, "KLI" gives "KCOM" and "KPO"
  // gives an empty string, which makes RequestCash ask for nothing.
  if (!market) return CViewDataClient::TrimUpperCopy(product);
  return market->cashCode ? std::string(market->cashCode) : std::string();
}

CFuturePage::CFuturePage(CMonitorPage& page, IMonitorGrid& grid, IMonitorItemSource& source, IMonitorPageHost& host,
                         ServerMonthFn serverMonth)
    : m_page(page), m_grid(grid), m_source(source), m_host(host), m_serverMonth(std::move(serverMonth)) {
  RegisterFutureStrings();
}

std::string CFuturePage::NextContractCode(const std::string& code, int year, int month) {
  std::string out = TrimTrailingBlanks(code);
  if (out.empty()) return out;
  const size_t n = out.size();
  const char* letters = kFuturesMonthLetters;
  // strchr also finds the terminating zero, so a zero character is excluded first; it would
  // otherwise count as a month at index 12.
  const char* at = n > 2 && out[n - 2] != '\0' ? std::strchr(letters, out[n - 2]) : nullptr;
  const char digit = out[n - 1];
  if (at && digit >= '0' && digit <= '9') {
    const auto index = at - letters;
    // Index 11 is the last month: the letter returns to the first and the year digit goes up by
    // one, 9 wrapping to 0.
    if (index == 11) {
      out[n - 2] = letters[0];
      out[n - 1] = static_cast<char>('0' + (digit - '0' + 1) % 10);
    } else {
      out[n - 2] = letters[index + 1];
    }
    return out;
  }
  month = std::clamp(month, 1, 12);
  out += letters[month - 1];
  // Adding 10 before the second remainder keeps the result a digit even for a negative year: 2026
  // gives '6' and -3 gives '7'.
  out += static_cast<char>('0' + ((year % 10) + 10) % 10);
  return out;
}

std::string CFuturePage::NextContractCode(const std::string& code) const {
  int year = 0, month = 0;
  if (!m_serverMonth || !m_serverMonth(year, month)) return {};
  return NextContractCode(code, year, month);
}

const std::array<int, CFuturePage::kColumnCount>& CFuturePage::ColumnPositions() { return kColumnPositions; }
const std::array<uint16_t, CFuturePage::kSummaryCells>& CFuturePage::SummaryFields() { return kSummaryFields; }
const std::array<int, CFuturePage::kSummaryCells>& CFuturePage::SummaryPositions() { return kSummaryPositions; }

void CFuturePage::LoadColumns() {
  std::vector<uint16_t> fields;
  // The catalogue position is offset by 128 before mapping, so position 9 is passed to MapCode as
  // 137.
  for (int position : kColumnPositions) fields.push_back(m_page.MapCode(static_cast<uint16_t>(128 + position)));
  m_page.SetColumnFields(std::move(fields));
}

int CFuturePage::RowCountFor(int gridHeight) {
  return std::max((gridHeight - CMonitorPage::kHeaderRowHeight) / kRowHeight, kMinRows);
}

const std::string& CFuturePage::GetSummaryValue(int n) const {
  // Gives the returned reference something lasting to point to when n is out of range.
  static const std::string none;
  return n >= 1 && n <= kSummaryCells ? m_summary[static_cast<size_t>(n)] : none;
}

void CFuturePage::ResetContractRows() {
  m_page.ResetRowLists(Rows());
  m_productNames = {};
  m_totalVolume = 0;
  m_totalOpenInterest = 0;
}

void CFuturePage::RequestCash() {
  const std::string cash = FutureCashCode(m_productCode);
  if (!cash.empty()) m_source.RequestSymbol(CMonitorPage::GetSymbolKey(cash), 0, 0);
}

void CFuturePage::RequestFrontContract() {
  m_frontPending = false;
  if (m_productCode.empty()) return;
  const std::string first = CViewDataClient::TrimUpperCopy(NextContractCode(m_productCode));
  // A page not yet set up has no row for it either.
  if (first.empty() || Rows() < 1) {
    // The server's date is unknown or the page has no rows yet. The flag lets OnTimer try again,
    // and it was cleared on entry so that a successful attempt ends the waiting.
    m_frontPending = true;
    return;
  }
  m_retryCount = 0;
  // The row must know its code before the request goes out, because OnItemRecord drops an answer
  // that does not match it.
  m_page.SetRowSymbol(1, first);
  m_source.RequestSymbol(CMonitorPage::GetSymbolKey(first), 1, 0);
}

bool CFuturePage::EnterCode(const std::string& text, std::string& cleaned) {
  cleaned = CViewDataClient::TrimUpperCopy(text);
  // `cleaned` is already set here, so the box gets its tidy text even when the code is refused as
  // empty, unchanged or entered offline.
  if (cleaned.empty() || !m_source.IsOnline() || cleaned == m_productCode) return false;
  m_productCode = cleaned;
  m_page.UnsubscribeAll();
  for (std::string& value : m_summary) value.clear();
  ResetContractRows();
  // Keeps a later OnOnline from starting the same chain a second time.
  m_started = true;
  RequestCash();
  // The old contracts' texts, including the code in column 0, are blanked before the new chain
  // writes its first row.
  for (int row = 1; row <= Rows(); ++row)
    for (int col = 0; col <= m_grid.GetColCount(); ++col) m_grid.SetValue(row, col, std::string());
  RequestFrontContract();
  return true;
}

void CFuturePage::OnOnline() {
  if (m_started || !m_source.IsOnline()) return;
  m_started = true;
  m_productCode = CViewDataClient::TrimUpperCopy(m_productCode);
  if (m_productCode.empty()) return;
  RequestCash();
  RequestFrontContract();
}

void CFuturePage::OnTimer() {
  if (m_frontPending && m_source.IsOnline()) RequestFrontContract();
}

void CFuturePage::EndChain(int row, int textId, const std::string& code) {
  std::string text = LoadResString(textId, AppSettings().m_nLanguage);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, code);
  m_host.PostNotice(text);
  // With its code emptied the row waits for nothing, so a late answer for it is ignored by
  // OnItemRecord.
  m_page.SetRowSymbol(row, std::string());
  m_grid.SetValue(row, 0, std::string());
  m_retryCount = 0;
}

void CFuturePage::OnItemRecord(uint16_t tag1, uint16_t tag2, const MonitorSymbolInfo* record) {
  (void)tag2;
  if (!record) return;
  const int row = tag1;
  if (row == 0) {
    // Only the first cash record sets the names; they stay until ResetContractRows clears them.
    if (m_productNames[0].empty()) m_productNames = {record->nameEnglish, record->nameChinese};
    const std::string code = CViewDataClient::TrimUpperCopy(record->code);
    if (code.empty()) return;
    const std::string key = CMonitorPage::GetSymbolKey(code);
    for (int n = 1; n <= kSummaryCells; ++n)
      m_source.SubscribeItem(key, kSummaryFields[static_cast<size_t>(n - 1)], 0, static_cast<uint16_t>(n));
    return;
  }
  // A contract past the page's rows, or the answer for a code the row no
  // longer waits for (a code entered since), is not this chain's.
  if (row > Rows()) return;
  const std::string& waited = m_page.GetRowSymbol(row);
  // A record without a code is taken as the answer to what the row waits for.
  const std::string code = record->code.empty() ? waited : CViewDataClient::TrimUpperCopy(record->code);
  if (waited.empty() || code != CViewDataClient::TrimUpperCopy(waited)) return;

  if (record->complete) {
    // The limit applies to months skipped in a row, so each contract found starts the count
    // afresh.
    m_retryCount = 0;
    const std::string key = CMonitorPage::GetSymbolKey(code);
    const std::vector<uint16_t>& fields = m_page.GetColumnFields();
    for (size_t j = 0; j < fields.size(); ++j)
      if (m_page.IsFieldAvailable(code, fields[j]))
        m_page.SubscribeItem(key, fields[j], static_cast<uint16_t>(row), static_cast<uint16_t>(j));
    m_grid.SetValue(row, 0, code);
    // The chain stops at the page's last row.
    if (row >= Rows()) return;
    const std::string next = CViewDataClient::TrimUpperCopy(NextContractCode(code));
    if (next.empty()) return;
    m_page.SetRowSymbol(row + 1, next);
    m_source.RequestSymbol(CMonitorPage::GetSymbolKey(next), static_cast<uint16_t>(row + 1), 0);
    return;
  }
  // An unknown month is skipped and the next one is tried in the same row, leaving no gap. After
  // the first code and five more have failed, the sixth such answer ends the chain.
  if (record->status == 2 && m_retryCount < kMaxRetries) {
    const std::string next = CViewDataClient::TrimUpperCopy(NextContractCode(code));
    if (next.empty()) return;
    m_page.SetRowSymbol(row, next);
    ++m_retryCount;
    m_source.RequestSymbol(CMonitorPage::GetSymbolKey(next), static_cast<uint16_t>(row), 0);
    return;
  }
  const int textId = record->status == 1 ? kIdsNotPermitted : record->status == 2 ? kIdsNotFound : kIdsNotAvailable;
  EndChain(row, textId, code);
}

uint64_t CFuturePage::ColumnTotal(int col) const {
  uint64_t total = 0;
  // Adding up the column afresh, instead of adding differences, needs no record of a cell's former
  // value. While the grid is not ready Rows() is -1 and the sum is 0.
  for (int row = 1; row <= Rows(); ++row) total += CellNumber(m_grid.GetValue(row, col));
  return total;
}

bool CFuturePage::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                               const std::string& value) {
  if (tag1 == 0) {
    // Cell numbers start at 1, so m_summary has one spare entry at 0 and an update tagged 0 is
    // ignored.
    if (tag2 >= 1 && tag2 <= kSummaryCells) m_summary[tag2] = value;
    return false;
  }
  // The page must take the value first, since ColumnTotal reads the texts back from the grid.
  m_page.OnItemUpdate(tag1, tag2, symbol, fieldId, kind, value);
  if (fieldId != kFieldVolume && fieldId != kFieldOpenInterest) return false;
  // The column the field shows in (the update's own tag may be another
  // cell's that shares the subscription).
  int col = 0;
  for (int c = 1; c <= m_page.GetColumnCount(); ++c)
    if (m_page.GetColumnField(c) == fieldId) col = c;
  if (col == 0) return false;
  (fieldId == kFieldVolume ? m_totalVolume : m_totalOpenInterest) = ColumnTotal(col);
  return true;
}

void WriteFutureProductCode(CArchive& ar, const std::string& productCode) { ar.WriteString(productCode); }

std::string ReadFutureProductCode(CArchive& ar) {
  // Cleaning the code here gives it the form EnterCode compares with, so entering the same code
  // again does not restart the chain.
  return CViewDataClient::TrimUpperCopy(
      workspace::ReadBoundedString(ar, monitor_file::kMaxText, "futures page: product code"));
}
