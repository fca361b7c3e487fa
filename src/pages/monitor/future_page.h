// The futures page's data and rules, without a window: a monitor page of
// fourteen fixed columns whose rows are one futures product's contracts,
// month after month, with the product's cash instrument in a one-row
// summary and the totals of volume and open interest over the contracts.
//
// The page's view (CCorvantiViewFuture) owns one CFuturePage beside the
// monitor page's CMonitorPage, hands it the same grid, subscriptions and
// user, and forwards the code entry, its data notifications and its page
// file. Row r's contract record is asked for under tags (r, 0); the cash
// instrument under (0, 0) and its summary fields under (0, n), n = 1..8.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/monitor/monitor_page.h"
#include "pages/monitor/monitor_page_file.h"

// A market whose futures product does not show the cash instrument of its
// own code: either it has none, or its cash instrument has another code.
struct CFutureMarket {
  const char* product;
  const char* cashCode;  // null: no cash instrument
};
// The markets that differ from the rule (case-insensitive); null for the
// others, whose cash instrument has the product's code.
const CFutureMarket* FindFutureMarket(std::string_view product);
// The code of the product's cash instrument, "" when it has none.
std::string FutureCashCode(const std::string& product);

class CFuturePage {
 public:
  static constexpr int kColumnCount = 14;
  static constexpr int kSummaryCells = 8;
  // Unknown months skipped for one row before the chain ends.
  static constexpr int kMaxRetries = 5;
  static constexpr int kStripHeight = 60;
  static constexpr int kMinRows = 22;
  static constexpr int kRowHeight = CMonitorPage::kDefaultRowHeight - 1;
  static constexpr uint16_t kFieldVolume = 147;
  static constexpr uint16_t kFieldOpenInterest = 155;
  // String ids of the page's messages and labels.
  enum : int {
    kIdsNotPermitted = 10360,
    kIdsNotFound = 10361,
    kIdsNotAvailable = 10362,
    kIdsFutureLabel = 13911,
    kIdsCashLabel = 13912,
    kIdsTotalVolume = 13940,
    kIdsTotalOpenInterest = 13941,
  };

  // The server's current year and month (1..12); false while the server
  // has not told its date yet.
  using ServerMonthFn = std::function<bool(int& year, int& month)>;

  CFuturePage(CMonitorPage& page, IMonitorGrid& grid, IMonitorItemSource& source, IMonitorPageHost& host,
              ServerMonthFn serverMonth);

  // The contract after `code` (trailing blanks cut): a code longer than two
  // characters ending in a month letter and a digit moves to the next month
  // (December to January of the next year digit); any other code is a
  // product and gets the current month's letter and year digit. "" for an
  // empty code.
  static std::string NextContractCode(const std::string& code, int year, int month);
  // "" while the server's date is not known.
  std::string NextContractCode(const std::string& code) const;

  // The catalogue positions of the fourteen columns, in order.
  static const std::array<int, kColumnCount>& ColumnPositions();
  // The summary fields of cells 1..8 and their catalogue positions.
  static const std::array<uint16_t, kSummaryCells>& SummaryFields();
  static const std::array<int, kSummaryCells>& SummaryPositions();
  // The page's columns (a futures page reads no column template).
  void LoadColumns();
  // Rows that fit a grid `gridHeight` pixels high, at least 22.
  static int RowCountFor(int gridHeight);

  // Every contract row empty and without limits, names and totals cleared.
  void ResetContractRows();

  // Enter was pressed in the code box holding `text`. `cleaned` gets the
  // text for the box (trimmed, upper-cased). True when the chain started
  // again from the new code.
  bool EnterCode(const std::string& text, std::string& cleaned);

  // Going online: the cash instrument and the front contract of the code
  // kept, once until the page goes offline.
  void OnOnline();
  void OnOffline() {
    m_started = false;
    m_frontPending = false;
  }
  bool IsStarted() const { return m_started; }
  // Timer 1: a front contract that waited for the server's date is asked for.
  void OnTimer();
  bool IsFrontContractPending() const { return m_frontPending; }

  void OnItemRecord(uint16_t tag1, uint16_t tag2, const MonitorSymbolInfo* record);
  // True when a total changed (the strip is repainted).
  bool OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value);

  const std::string& GetProductCode() const { return m_productCode; }
  void SetProductCode(const std::string& code) { m_productCode = code; }
  // The cash instrument's name shown: English for language 1, else the
  // traditional-Chinese one (the caller converts it for a Simplified system).
  const std::string& GetProductName(int language) const { return m_productNames[language == 1 ? 0 : 1]; }
  uint64_t GetTotalVolume() const { return m_totalVolume; }
  uint64_t GetTotalOpenInterest() const { return m_totalOpenInterest; }
  int GetRetryCount() const { return m_retryCount; }
  // Summary cell n (1..8), as the server sent it.
  const std::string& GetSummaryValue(int n) const;

 private:
  int Rows() const { return m_page.IsGridReady() ? m_page.GetRowCount() : -1; }
  void RequestCash();
  void RequestFrontContract();
  void EndChain(int row, int textId, const std::string& code);
  uint64_t ColumnTotal(int col) const;

  CMonitorPage& m_page;
  IMonitorGrid& m_grid;
  IMonitorItemSource& m_source;
  IMonitorPageHost& m_host;
  ServerMonthFn m_serverMonth;

  std::string m_productCode;
  std::array<std::string, 2> m_productNames;
  // Sums of 32-bit cells: wider, so many large rows cannot wrap round.
  uint64_t m_totalVolume = 0;
  uint64_t m_totalOpenInterest = 0;
  int m_retryCount = 0;
  bool m_started = false;
  // The product's months are counted from the server's date, not the
  // computer's: the chain waits until the server has told it.
  bool m_frontPending = false;
  std::array<std::string, kSummaryCells + 1> m_summary;
};

// The futures page's file is the monitor page's record with the product
// code after it, as an archive text.
void WriteFutureProductCode(CArchive& ar, const std::string& productCode);
// Trimmed and upper-cased; throws CArchiveException on a truncated text or
// one longer than any text of the record.
std::string ReadFutureProductCode(CArchive& ar);
