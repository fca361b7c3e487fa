/*
 * Makes the intraday sheet at its first use and brings it the data symbol's transactions and
 * queue. ShowDataSymbol settles which symbol is meant and asks the sheet for it once the symbol's
 * record is known; values then come in through RouteValue, which tells them apart by their tag
 * pair. Both symbols are references to strings held elsewhere, so their owner must outlive this
 * object.
 */
#include "pages/fullpage/ui/fullpage_intraday.h"

#include "pages/fullpage/ui/fullpage_host.h"
#include "pages/monitor/detail_ticks.h"
#include "platform/trim.h"
#include "shell/text_helpers.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"

CFullPageIntraday::CFullPageIntraday(CCorvantiView& view, CCorvantiViewFullpage& face, IFullPageHost& host,
                                     const std::string& pageSymbol, std::string& dataSymbol)
    : m_view(view), m_face(face), m_host(host), m_pageSymbol(pageSymbol), m_dataSymbol(dataSymbol) {}

CFullPageIntraday::~CFullPageIntraday() = default;

CMonitorDetailTicks& CFullPageIntraday::Sheet() {
  if (!m_sheet) m_sheet = std::make_unique<CMonitorDetailTicks>();
  return *m_sheet;
}

void CFullPageIntraday::ShowDataSymbol() {
  if (!m_view.ViewHost().IsConnected()) {
    m_view.SetStatusText("Intraday Data needs a connection to the quote server.");
    return;
  }
  const std::string shown(Trim(m_pageSymbol));
  // A blank page symbol leaves the earlier data symbol in place, so its sheet can still be asked
  // for.
  if (!shown.empty()) m_dataSymbol = m_pageSymbol;
  const std::string symbol(Trim(m_dataSymbol));
  if (symbol.empty()) {
    m_view.SetStatusText("Enter a symbol in the page before asking for its intraday data.");
    return;
  }
  CMonitorDetailTicks& intraday = Sheet();
  // Asked at each use, because RouteValue may already have made the sheet without wiring it.
  if (!intraday.HasHost()) m_host.WireIntradaySheet(m_face);
  if (!m_view.FindSymbol(PadSymbol(symbol, false))) {
    // The record comes back as the data symbol's answer.
    m_view.RequestSymbol(PadSymbol(symbol, false), 0, kDataSymbolTag2);
    m_view.SetStatusText("The symbol " + symbol + " is being looked up; ask for its intraday data again.");
    return;
  }
  intraday.OnIntradayData(symbol);
}

bool CFullPageIntraday::RouteValue(uint16_t tag1, uint16_t tag2, uint16_t fieldId, int kind, const std::string& value) {
  if (tag1 == kQueueTag && tag2 == kQueueTag) {
    Sheet().OnQueueField(value, fieldId);
    return true;
  }
  if (tag1 == kIntradayTag && tag2 == 0) {
    Sheet().AddDetailTick(value, kind);
    return true;
  }
  return false;
}
