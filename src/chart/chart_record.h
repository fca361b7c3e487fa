// The record change requests a chart sends to the quote server: a bar's
// values changed, added or removed in the server's history (RHA with seven
// or eight numbers) and the server's history cache of a symbol cleared
// (RHC). The user types the symbol and the figures, so both are checked
// before anything reaches the wire; the server sends no answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CPriceBar;
class CQuoteSession;

// The record page's fields as the user left them (number texts).
struct CChartRecordValues {
  std::string open;
  std::string high;
  std::string low;
  std::string close;
  std::string totalVolume;
  std::string totalTurnover;
  std::string volume;
  std::string turnover;
  std::string openInterest;
  bool alsoChangeServer = false;
};

// What the record page dialog is given and hands back.
struct CChartRecordPageRequest {
  char action = 'M';  // 'M' change, 'D' remove, 'A' add
  int64_t calendarTime = 0;
  std::string caption;
  std::string symbol;
  CChartRecordValues values;
};

// The data-editing right of the login's access-flag text: a '1' at
// position 4.
bool HasDataEditRight(std::string_view accessFlags);

// An amount as the record page shows it: "%.5f" without trailing zeros or
// a trailing point.
std::string FormatRecordAmount(double value);
// The page's fields filled from a bar; prices with `decimals` decimals.
CChartRecordValues FillRecordValues(const CPriceBar& bar, int decimals);
// The local change of a bar from the page: open, close, high, low, volume,
// turnover and the two running totals (the open interest stays). A field
// that is not a number changes nothing and gives false.
bool ApplyRecordValues(CPriceBar& bar, const CChartRecordValues& page);

// Wider symbols than this cannot be carried by the requests' symbol field.
inline constexpr size_t kRecordSymbolWidth = 10;

// A symbol the requests can carry: 1 to 10 printable characters without
// blanks; trailing blanks of a padded symbol are allowed. Else false with
// the reason in `error`.
bool IsValidRecordSymbol(std::string_view symbol, std::string* error = nullptr);

enum class ERecordSend {
  kSent,
  kNotSent,         // no session or the session refused the record
  kBadSymbol,       // the message holds the reason
  kWeightMismatch,  // the message holds the weight text
};

struct CRecordSendResult {
  ERecordSend status = ERecordSend::kNotSent;
  std::string message;
};

// Sends through a borrowed session with request id 0. Tick-like periods
// (';', 'R', 'T') take the seven-number form, every other the eight-number
// form.
class CChartRecordRequests {
 public:
  explicit CChartRecordRequests(CQuoteSession* session) : m_pSession(session) {}

  static bool IsSevenNumberPeriod(char periodCode);

  // A changed bar: `page` holds the new values, `oldClose`, `oldVolume`
  // and `oldTurnover` the texts shown before the change.
  CRecordSendResult SendChange(char periodCode, std::string_view symbol, int64_t calendarTime,
                               const CChartRecordValues& page, const std::string& oldClose,
                               const std::string& oldVolume, const std::string& oldTurnover);
  // A bar added ('A') or removed ('D').
  CRecordSendResult SendAddOrRemove(char action, char periodCode, std::string_view symbol, int64_t calendarTime,
                                    const CChartRecordValues& page);
  // Clears the server's history cache of the symbol.
  CRecordSendResult SendClearCache(std::string_view symbol);

 private:
  CRecordSendResult SendEight(char action, char periodCode, const std::string& symbol, int64_t calendarTime,
                              const CChartRecordValues& page, bool changeWording);
  CRecordSendResult SendSeven(char action, char periodCode, const std::string& symbol, int64_t calendarTime,
                              const std::string newTexts[3], const std::string oldTexts[3], bool changeWording);

  CQuoteSession* m_pSession;
};
