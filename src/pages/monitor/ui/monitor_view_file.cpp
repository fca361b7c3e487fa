// CCorvantiViewMonitor's page record and its event tracker.
#include "pages/monitor/monitor_page_file.h"
#include "pages/monitor/ui/event_tracker_dlg.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_host.h"

void CCorvantiViewMonitor::Serialize(CArchive& ar) {
  CCorvantiView::Serialize(ar);
  CMonitorPageRecord record;
  if (ar.IsStoring()) {
    m_page->StoreRecord(record);
    record.scaleX = m_scaleX;
    record.scaleY = m_scaleY;
    record.symbolText = m_strTextSymbol;
    record.fontSize = static_cast<uint16_t>(m_nFontSize);
    if (m_linkedChart && !m_linkedChart->GetViewKey().empty()) {
      record.hasLinkedView = true;
      record.linkedViewKey = m_linkedChart->GetViewKey();
    }
    if (m_pEventTracker) {
      record.hasTracker = true;
      record.trackerPopup = m_pEventTracker->Tracker().IsPopup();
      record.events = m_pEventTracker->Events();
    }
    WriteMonitorPageRecord(ar, record);
    return;
  }

  // The whole record is read before the page changes: a refused record
  // leaves the page as it was made.
  record.colors = m_page->Colors();
  if (!ReadMonitorPageRecord(ar, record)) return;
  m_page->LoadRecord(record);
  m_loadedFromFile = true;
  m_scaleX = record.scaleX;
  m_scaleY = record.scaleY;
  m_strTextSymbol = record.symbolText;
  m_nFontSize = static_cast<int16_t>(record.fontSize);
  if (record.hasLinkedView && !record.linkedViewKey.empty() && GetDocument()) {
    CCorvantiView* linked = GetDocument()->FindViewByKey(record.linkedViewKey);
    if (linked && linked != this) {
      m_linkedChart = linked;
      CCorvantiFrame::PageHostOf(this).PageViews().LinkChartWithOwner(linked, this);
    }
  }
  if (record.hasTracker) {
    CEventTrackerDlg* tracker = MakeEventTracker();
    tracker->SetPopup(record.trackerPopup);
    tracker->Events() = record.events;
  }
  // The grid is set up from the record when the page is first shown (a
  // page read only to be checked or kept in a hidden tab subscribes nothing).
}

CEventTrackerDlg* CCorvantiViewMonitor::MakeEventTracker() {
  if (!m_pEventTracker) {
    m_pEventTracker = new CEventTrackerDlg(this);
    m_pEventTracker->hide();
  }
  return m_pEventTracker;
}

void CCorvantiViewMonitor::OnEventTracker() {
  CEventTrackerDlg* tracker = MakeEventTracker();
  tracker->SetShowAllowed(true);
  tracker->Show(true);
}

void CCorvantiViewMonitor::TrackRowValue(int row, uint16_t field, double value) {
  if (m_pEventTracker) m_pEventTracker->OnFieldValue(row, field, value);
}

void CCorvantiViewMonitor::GoToSymbol(const std::string& symbol) {
  const int row = m_page->ShowSymbolRow(symbol);
  if (row < 1) return;
  m_grid->clearSelection();
  m_grid->selectRow(row - 1);
}
