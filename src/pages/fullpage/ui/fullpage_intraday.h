// The full page's intraday sheet: the data symbol's transactions and its
// queue, asked for by Intraday Data and fed by the page's own tags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CCorvantiView;
class CCorvantiViewFullpage;
class CMonitorDetailTicks;
class IFullPageHost;

class CFullPageIntraday {
 public:
  // The page's own tags: the data symbol's transactions and its queue.
  static constexpr uint16_t kIntradayTag = 9876;
  static constexpr uint16_t kQueueTag = 48879;
  // The data symbol's record comes back under this second tag.
  static constexpr uint16_t kDataSymbolTag2 = 1;

  // `view` subscribes and says what is missing; `face` is the page the
  // program's `host` wires the sheet to (the same window); the symbols are
  // the view's, read and set at each use.
  CFullPageIntraday(CCorvantiView& view, CCorvantiViewFullpage& face, IFullPageHost& host,
                    const std::string& pageSymbol, std::string& dataSymbol);
  ~CFullPageIntraday();
  CFullPageIntraday(const CFullPageIntraday&) = delete;
  CFullPageIntraday& operator=(const CFullPageIntraday&) = delete;

  // The sheet (made at the first use).
  CMonitorDetailTicks& Sheet();
  // Intraday Data: the data symbol's transactions in the sheet.
  void ShowDataSymbol();
  // The sheet's own values (transactions, queue); false for others.
  bool RouteValue(uint16_t tag1, uint16_t tag2, uint16_t fieldId, int kind, const std::string& value);

 private:
  CCorvantiView& m_view;
  CCorvantiViewFullpage& m_face;
  IFullPageHost& m_host;
  const std::string& m_pageSymbol;
  std::string& m_dataSymbol;
  std::unique_ptr<CMonitorDetailTicks> m_sheet;
};
