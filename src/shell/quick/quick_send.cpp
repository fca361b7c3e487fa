/*
 * Hands a symbol to the views of the active tab. SendSymbolToView serves either the single pane
 * or, in a split tab, the active view when there is no source, followed by the locked panes that
 * SendSymbolToLinkedViews finds in the splitter tree. Both ways end in SendSymbolToViewOfClass,
 * which picks the call by class name. The flag m_bMonitorServed spans one send and is reset at its
 * start.
 */
#include "shell/quick/quick_send.h"

#include "shell/quick/quick_symbol.h"

namespace {
constexpr const char* kSplitterClass = "CSplitExWnd";
constexpr const char* kEmptyViewClass = "CCorvantiView";
constexpr const char* kChartClass = "CCorvantiViewChart";
}  // namespace

bool CQuickSender::SendSymbolToView(const CQuickActiveTab& tab, const std::string& symbol, CQuickNode* source) {
  if (!m_host.LoggedIn() || tab.tabWindow == nullptr) return false;
  m_bMonitorServed = false;
  CQuickNode* view = tab.activeView;
  if (tab.singlePane) {
    // The host page stands in for the view before the comparison with source, so a page is not
    // sent its own symbol back.
    if (view != nullptr && view->HostPage() != nullptr) view = view->HostPage();
    if (view != nullptr && view != source) {
      SendSymbolToViewOfClass(view, view->ClassName(), symbol, nullptr);
      view->SetSymbolText(symbol);
    }
    // True even when no view was served; for a split tab the result tells whether a locked chart
    // got the symbol.
    return true;
  }
  bool activeChartServed = false;
  CQuickNode* served = nullptr;
  if (source == nullptr && view != nullptr) {
    SendSymbolToViewOfClass(view, view->ClassName(), symbol, nullptr);
    served = view;
    activeChartServed = view->IsSymbolLocked() && view->ClassName() == kChartClass;
  }
  // The active view has had the symbol already: the walk must not give it
  // a second time, even when its lock flag is on.
  const bool linkedChart = SendSymbolToLinkedViews(tab.tabWindow, symbol, source, served);
  return linkedChart || activeChartServed;
}

bool CQuickSender::SendSymbolToLinkedViews(CQuickNode* splitter, const std::string& symbol, CQuickNode* source,
                                           CQuickNode* skip) {
  if (splitter == nullptr) return false;
  bool chartServed = false;
  for (int row = 0; row < splitter->RowCount(); ++row) {
    for (int column = 0; column < splitter->ColumnCount(); ++column) {
      CQuickNode* pane = splitter->Pane(row, column);
      if (pane == nullptr) continue;
      const std::string className = pane->ClassName();
      if (className == kSplitterClass) {
        // The recursive call comes first: joined as "chartServed || call", it would be skipped
        // once a chart was served, and the nested panes would miss the symbol.
        if (SendSymbolToLinkedViews(pane, symbol, source, skip)) chartServed = true;
        continue;
      }
      if (className == kEmptyViewClass || pane == source || pane == skip || !pane->IsSymbolLocked()) continue;
      SendSymbolToViewOfClass(pane, className, symbol, source);
      if (className == kChartClass) chartServed = true;
    }
  }
  return chartServed;
}

// A class not named here is passed over silently.
void CQuickSender::SendSymbolToViewOfClass(CQuickNode* view, const std::string& className, const std::string& symbol,
                                           CQuickNode* source) {
  if (view == nullptr) return;
  if (className == "CCorvantiViewHeadLine") {
    view->SetRelatedSymbol(true, symbol);
  } else if (className == "CCorvantiViewFullpage") {
    view->EnterSymbol(symbol);
  } else if (className == "CCorvantiViewMonitor") {
    // One send fills at most one monitor page, and a monitor that sends
    // its own symbol does not fill another.
    if (source != nullptr && source->IsMonitorPage()) return;
    // A monitor without rows does not use up the one fill, so a later monitor can still take the
    // symbol.
    if (!m_bMonitorServed && view->MonitorRowCount() > 0) {
      m_bMonitorServed = true;
      view->EnterSymbolAtCurrentRow(symbol);
    }
  } else if (className == kChartClass) {
    view->LinkSymbol(0, symbol, 0);
  } else if (className == "CCorvantiViewIntraDay") {
    view->SetLinkedSymbol(symbol);
  } else if (className == "CCorvantiViewOption") {
    view->SetUnderlying(symbol);
  } else if (className == kEmptyViewClass) {
    SendToEmptyView(view, symbol);
  }
}

void CQuickSender::SendToEmptyView(CQuickNode* view, const std::string& symbol) {
  const std::string code = EmptyViewSymbol(symbol, m_host.MarketType());
  if (code.empty()) return;
  // The record is requested only when incomplete, but the full page is asked for in either case.
  if (!m_host.HasCompleteRecord(code)) view->RequestSymbol(code);
  m_host.RequestFullPageOpen(code);
}
