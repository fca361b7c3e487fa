// The trade-signal handoff of the pane element, as the view moves signals
// from an old price element to its replacement. The element's own file
// gives the full definitions; these weak ones keep the view linkable until
// then and give way to them when both are present.
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_signal.h"

__attribute__((weak)) void CChart::DetachSignals(std::vector<CTradeSignal*>& out) {
  out.insert(out.end(), m_signals.begin(), m_signals.end());
  m_signals.clear();
}

__attribute__((weak)) void CChart::TakeSignals(std::vector<CTradeSignal*>& in) {
  for (CTradeSignal* signal : in) {
    if (!signal) continue;
    signal->Attach(GetSeries(0), m_pView);
    m_signals.push_back(signal);
  }
  in.clear();
}

__attribute__((weak)) void CChart::RefreshSignals(int32_t bar, const CPriceBar* priceBar, const std::string* symbol) {
  for (CTradeSignal* signal : m_signals) {
    if (!signal) continue;
    if (symbol) {
      signal->Refresh(bar, priceBar, *symbol);
    } else {
      signal->Compute();
    }
  }
}
