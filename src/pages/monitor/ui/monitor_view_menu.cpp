// The monitor page's right-button menu and the commands that work on the
// whole page: rows and columns, sorting, charts, copies, the linked chart
// and spreadsheet links.
#include <QtWidgets/QMenu>
#include <algorithm>
#include <filesystem>

#include "link/client/data_managers.h"
#include "pages/monitor/monitor_columns.h"
#include "pages/monitor/ui/common_input_dlg.h"
#include "pages/monitor/ui/monitor_chooser.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "platform/format.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/ui/bars/command_ui.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/view_host.h"

namespace {

void Tell(QWidget* parent, const std::string& text) {
  GetPromptService().ShowMessage(parent, UiText(text), EPromptIcon::kWarning);
}

}  // namespace

CCorvantiViewMonitor::IHost& CCorvantiViewMonitor::GetHost() const {
  // The fallback host is one static object shared by every page made without a host. It keeps no
  // state, so sharing is harmless and callers never have to test for null.
  static CNullHost null;
  return m_host ? *m_host : null;
}

// ---- the menu ----

std::vector<CMonitorMenuEntry> CCorvantiViewMonitor::BuildPageMenu(int row) const {
  CMonitorMenuContext context;
  context.language = AppSettings().m_nLanguage;
  context.warrantPage = m_page->IsWarrantPage();
  context.clickedRow = row;
  context.connected = m_source.IsOnline();
  context.accessFlags = GetLoginAccessFlags();
  return BuildMonitorMenu(context);
}

// Takes a fresh snapshot of grid, page, login and disk on each call. IsPageCommandEnabled calls it
// for every served command, so an open menu builds it once per such item and this has to stay
// cheap.
CMonitorCommandState CCorvantiViewMonitor::CommandState() const {
  CMonitorCommandState s;
  s.warrantPage = m_page->IsWarrantPage();
  s.connected = m_source.IsOnline();
  s.accessFlags = GetLoginAccessFlags();
  s.hasCurrentCell = m_grid->GetCurrentCell(s.currentRow, s.currentCol);
  s.rowCount = m_page->GetRowCount();
  s.colCount = m_page->GetColumnCount();
  // Row 0 is the header and rows past the count hold no symbol, so only a data row is looked up.
  // Otherwise currentSymbolEmpty keeps its default.
  if (s.hasCurrentCell && s.currentRow >= 1 && s.currentRow <= s.rowCount)
    s.currentSymbolEmpty = Trim(m_grid->GetValue(s.currentRow, 0)).empty();
  s.linkedView = !m_linkedChart.isNull();
  // The overload with an error code does not throw: a path that cannot be examined simply counts
  // as no template.
  std::error_code error;
  s.templateExists = std::filesystem::exists(ColumnTemplatePath(), error);
  s.exportOn = m_page->IsExportOn();
  return s;
}

// A command is served if it is in the fixed list, if the host offers its window, if it is a
// warrant filter, or if it is one of the main frame's split commands. A new command needs an entry
// here, or its item stays grey and OnPageCommand turns it away.
bool CCorvantiViewMonitor::IsPageCommandServed(int command) const {
  switch (command) {
    case kMonCmdDeleteSelectedRows:
    case kMonCmdAddColumn:
    case kMonCmdAddRow:
    case kMonCmdDeleteRow:
    case kMonCmdMoveDown:
    case kMonCmdMoveUp:
    case kMonCmdZoomIn:
    case kMonCmdZoomOut:
    case kMonCmdDeleteColumn:
    case kMonCmdExportData:
    case kMonCmdChangeColumns:
    case kMonCmdAddRows:
    case kMonCmdSortAscending:
    case kMonCmdSortDescending:
    case kMonCmdProperty:
    case kMonCmdCopyToNewTab:
    case kMonCmdSaveTemplate:
    case kMonCmdApplyTemplate:
    case kMonCmdAddToFavourites:
    case kMonCmdCompanyBackground:
    case kMonCmdViewChart:
    case kMonCmdSymbolLock:
    case kMonCmdGetDdeLink:
    case kMonCmdFilePrint:
    case kMonCmdFilePrintPreview:
    case kMonCmdGotoRelatedChart:
    case kMonCmdEventTracker: return true;
    case kMonCmdCopyToFloatWindow: return GetHost().OffersFloatWindow();
    case kMonCmdIntradayData: return GetHost().OffersIntradayData();
    default: break;
  }
  // The range is half open: with a count of 5, the first id plus 0 to 4 pass and plus 5 does not.
  if (command >= kFirstWarrantFilterCommand && command < kFirstWarrantFilterCommand + kWarrantFilterCount) return true;
  const std::vector<int>& split = MonitorSplitCommands();
  return std::find(split.begin(), split.end(), command) != split.end();
}

// An unserved command is off whatever the page's state. For a served one, the keep flag set by
// IsMonitorCommandEnabled overrides a false result, so the item stays enabled.
bool CCorvantiViewMonitor::IsPageCommandEnabled(int command) const {
  if (!IsPageCommandServed(command)) return false;
  bool keep = false;
  const bool enabled = IsMonitorCommandEnabled(command, CommandState(), &keep);
  return keep || enabled;
}

void CCorvantiViewMonitor::ShowPageMenu(int row, const QPoint& globalPos) {
  // The clicked row's symbol becomes the view's text symbol before the menu is built and run, so
  // it is already set when a chosen command executes. Row -1, a click on no row, leaves the old
  // symbol.
  if (row >= 0 && row <= m_page->GetRowCount())
    SetTextSymbol(PadSymbol(std::string(Trim(m_grid->GetValue(row, 0))), false));
  const std::vector<CMonitorMenuEntry> entries = BuildPageMenu(row);
  QMenu menu(this);
  // A lambda held in an auto variable cannot name itself, so it receives itself as the first
  // argument to recurse into nested popups.
  const auto fill = [this](const auto& self, QMenu& into, const std::vector<CMonitorMenuEntry>& items) -> void {
    for (const CMonitorMenuEntry& entry : items) {
      switch (entry.kind) {
        case CMonitorMenuEntry::kSeparator: into.addSeparator(); break;
        case CMonitorMenuEntry::kPopup: self(self, *into.addMenu(UiText(entry.text)), entry.items); break;
        case CMonitorMenuEntry::kSplitPopup: {
          QMenu* split = into.addMenu(UiText(entry.text));
          // The actions start with no text, only a command id as data. ApplyMenuDataTexts below
          // needs those ids, so they must be set before it runs.
          for (const CMonitorMenuEntry& item : entry.items) split->addAction(QString())->setData(item.command);
          // The main frame's split commands, in their own words.
          ApplyMenuDataTexts(*split);
          break;
        }
        case CMonitorMenuEntry::kCommand: {
          QAction* action = into.addAction(UiText(entry.text));
          action->setData(entry.command);
          action->setEnabled(IsPageCommandEnabled(entry.command));
          const bool filter = entry.command >= kFirstWarrantFilterCommand &&
                              entry.command < kFirstWarrantFilterCommand + kWarrantFilterCount;
          // The stored filter is an index counted from the first filter command: filter 2 ticks
          // the item whose id is the first id plus 2.
          const bool checked = (filter && m_page->GetWarrantFilter() == entry.command - kFirstWarrantFilterCommand) ||
                               (entry.command == kMonCmdSymbolLock && IsSymbolLocked()) ||
                               (entry.command == kMonCmdExportData && m_page->IsExportOn());
          // Checkable has to be set before checked, because Qt ignores setChecked on an action
          // that is not checkable. Items that are off are left as plain items without a check box.
          action->setCheckable(checked);
          action->setChecked(checked);
          break;
        }
      }
    }
  };
  fill(fill, menu, entries);
  IViewHost& host = ViewHost();
  QAction* chosen = host.ExecMenu(menu, globalPos);
  // A dismissed menu returns null, and an action without data carries no command id. Both end
  // here, before toInt could turn missing data into command 0.
  if (chosen == nullptr || !chosen->data().isValid()) return;
  const int id = chosen->data().toInt();
  // The view gets the command first; the frame runs only what the view did not take.
  if (!OnCommand(id)) host.RunFrameCommand(id);
}

// ---- commands ----

bool CCorvantiViewMonitor::OnPageCommand(int command) {
  // False means the command was not taken here, so the caller can pass it on. True means it is
  // dealt with, even if nothing happened.
  if (!IsPageCommandServed(command)) return false;
  // A command that is not enabled now is taken and does nothing, as its
  // greyed item would.
  if (!IsPageCommandEnabled(command)) return true;
  switch (command) {
    case kMonCmdDeleteSelectedRows: OnDeleteSelectedRows(); return true;
    case kMonCmdSortAscending:
    case kMonCmdSortDescending: OnSortCommand(command); return true;
    case kMonCmdViewChart: OnViewChart(); return true;
    case kMonCmdEventTracker: OnEventTracker(); return true;
    case kMonCmdCopyToNewTab: OnCopyToNewTab(); return true;
    case kMonCmdCopyToFloatWindow:
      if (GetHost().OffersFloatWindow()) GetHost().CopyToFloatWindow(*this);
      return true;
    case kMonCmdIntradayData:
      if (GetHost().OffersIntradayData()) GetHost().OpenIntradayData(*this);
      return true;
    case kMonCmdGotoRelatedChart: OnGotoRelatedChart(); return true;
    case kMonCmdGetDdeLink: OnGetDdeLink(); return true;
    case kMonCmdFilePrint: OnFilePrint(); return true;
    case kMonCmdFilePrintPreview: OnFilePrintPreview(); return true;
    case kMonCmdSaveTemplate: {
      std::string error;
      if (!m_page->SaveColumnTemplate(ColumnTemplatePath(), &error)) Tell(this, error);
      return true;
    }
    case kMonCmdApplyTemplate:
      // A failed apply is only reported; the colours are applied again after either outcome.
      if (!m_page->ApplyColumnTemplate(ColumnTemplatePath()))
        Tell(this, "The column template \"" + std::string(kColumnTemplateFileName) + "\" holds no columns.");
      ApplyColors();
      return true;
    default: break;
  }
  if (command >= kFirstWarrantFilterCommand && command < kFirstWarrantFilterCommand + kWarrantFilterCount) {
    m_page->OnWarrantFilterCommand(command);
    return true;
  }
  // This test relies on the numeric order of the ids: whatever lies from kMonCmdAddColumn to
  // kMonCmdAddRows counts as taken, even an id for which OnRowColumnCommand has no case.
  if (command >= kMonCmdAddColumn && command <= kMonCmdAddRows) {
    OnRowColumnCommand(command);
    return true;
  }
  return false;
}

void CCorvantiViewMonitor::OnRowColumnCommand(int command) {
  switch (command) {
    case kMonCmdAddColumn:
      m_page->AddColumn();
      ApplyColors();
      break;
    case kMonCmdAddRow:
      // The row limit is tested before the page is touched, so a full page gets the message and
      // stays unchanged.
      if (!m_page->CanAddRows(1)) {
        ShowError(CMonitorPage::RowLimitMessage());
        break;
      }
      m_page->AddRow();
      ApplyColors();
      break;
    case kMonCmdDeleteRow: m_page->DeleteRows(); break;
    case kMonCmdMoveDown: m_page->MoveRow(false); break;
    // The two flags read differently: true moves the row up in MoveRow, but true is the zoom-out
    // direction in ScaleRowHeight.
    case kMonCmdMoveUp: m_page->MoveRow(true); break;
    case kMonCmdZoomIn: m_page->ScaleRowHeight(false); break;
    case kMonCmdZoomOut: m_page->ScaleRowHeight(true); break;
    case kMonCmdDeleteColumn: m_page->DeleteCurrentColumn(); break;
    case kMonCmdExportData: ToggleExport(); break;
    case kMonCmdChangeColumns: ChangeColumns(); break;
    case kMonCmdAddRows: OnAddRows(); break;
    default: break;
  }
}

void CCorvantiViewMonitor::OnAddRows() {
  // Kept outside the loop so that a refused entry is shown again for correction instead of
  // starting over at 0.
  std::string last = "0";
  for (;;) {
    CCommonInputDlg dialog("Add Rows", "Enter the number of rows to add:", last, this);
    if (dialog.DoModal() != CCommonInputDlg::kIdOk) return;
    last = dialog.Value();
    const std::string text(Trim(last));
    // The count stays -1 unless the trimmed text is one to three digits. So " 12 " gives 12, while
    // "", "-5", "12a" and "1000" fall into the error below. The length limit also keeps std::stoi
    // from overflowing and throwing.
    int count = -1;
    if (!text.empty() && text.size() <= 3 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      count = std::stoi(text);
    if (count < 0 || count > CMonitorPage::kMaxAddRows) {
      ShowError("Please enter an integer between 0 and " + std::to_string(CMonitorPage::kMaxAddRows) + ".");
      continue;
    }
    if (m_page->CanAddRows(count)) {
      m_page->AddRows(count);
      ApplyColors();
      return;
    }
    // Retry shows the dialog again with the number entered.
    if (!GetPromptService().AskYesNo(this, QStringLiteral("Add Rows"),
                                     UiText(CMonitorPage::RowLimitMessage()) + QStringLiteral("\n\nTry again?")))
      return;
  }
}

void CCorvantiViewMonitor::OnDeleteSelectedRows() {
  std::vector<int> rows;
  // The grid's model counts data rows from 0, the page from 1 because its row 0 is the header.
  // Only rows selected across all columns are returned.
  for (const QModelIndex& index : m_grid->selectionModel()->selectedRows()) rows.push_back(index.row() + 1);
  if (rows.empty()) {
    SetStatusText("Select the rows to delete by their row headers.");
    return;
  }
  // The shift by i below is right only in ascending order, and the selection comes in no promised
  // order. For rows 2, 4 and 5 the calls remove 2, 3 and 3.
  std::sort(rows.begin(), rows.end());
  // Each deletion moves the rows below it up by one.
  for (size_t i = 0; i < rows.size(); ++i) m_page->RemoveRow(rows[i] - static_cast<int>(i));
  int first = 0, last = 0;
  // If the visible range is not available, the rows count as fitting. With 40 rows left and rows 1
  // to 30 visible, last is below 40 and the second mode becomes 1.
  const bool allFit = !m_grid->GetVisibleRows(first, last) || (first <= 1 && last >= m_page->GetRowCount());
  m_grid->SetScrollBarModes(-1, allFit ? 0 : 1);
  m_grid->Redraw();
  m_page->RecordDefaultSizes();
}

void CCorvantiViewMonitor::OnSortCommand(int command) {
  int row = 0, col = 0;
  // Column 0 holds the symbols and is not accepted as a sort column here.
  if (!m_grid->GetCurrentCell(row, col) || col == 0) {
    SetStatusText("Click a cell of the column to sort by first.");
    return;
  }
  // The difference is the sort order: 0 is ascending, and SortByColumn reports any other value as
  // descending.
  SortByColumn(col, command - kMonCmdSortAscending);
}

void CCorvantiViewMonitor::SortByColumn(int col, int order) {
  if (!m_source.IsOnline()) {
    SetStatusText("Sorting needs the connection: connect first.");
    return;
  }
  m_page->SortByColumn(col, order);
  // Rows already in that order do not move: the status bar says the sort ran.
  const std::string header(Trim(m_grid->GetValue(0, col)));
  SetStatusText("Sorted by " + (header.empty() ? "column " + std::to_string(col) : header) +
                (order == 0 ? ", ascending" : ", descending"));
}

void CCorvantiViewMonitor::OnViewChart() {
  int row = 0, col = 0;
  if (!m_grid->GetCurrentCell(row, col)) return;
  std::string symbol = m_grid->GetValue(row, 0);
  TrimUpperString(symbol);
  // The symbol is read only to skip an empty row; OpenRowSymbol is given the row, not this text.
  if (!symbol.empty()) OpenRowSymbol(row);
}

void CCorvantiViewMonitor::OnCopyToNewTab() {
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  CCorvantiView* view = nullptr;
  // The new tab is created by class name as an ordinary page and filled afterwards, so both a
  // refused tab and a missing view end in the message.
  if (!frame || !frame->AddViewTab(kClassName, CViewCreateContext{}, nullptr, &view, true) || !view) {
    Tell(this, "The page could not be copied to a new tab.");
    return;
  }
  if (auto* copy = qobject_cast<CCorvantiViewMonitor*>(view)) copy->CopyFrom(*this);
}

// The order matters: the grid must exist, the old subscriptions must end while the page still has
// its own rows, and the new ones start only after the copied rows, colours and view mode are in
// place.
void CCorvantiViewMonitor::CopyFrom(CCorvantiViewMonitor& source) {
  EnsureGrid();
  // Whatever the new page subscribed for its own rows goes first.
  OnOffline();
  m_nFontSize = source.m_nFontSize;
  m_nViewMode = source.m_nViewMode;
  m_scaleX = source.m_scaleX;
  m_scaleY = source.m_scaleY;
  m_page->CopyFrom(*source.m_page);
  ApplyColors();
  if (GetViewMode() == 1)
    SetViewModeDefault();
  else
    SetViewModeFull();
  if (m_source.IsOnline()) OnOnline();
}

void CCorvantiViewMonitor::OnGotoRelatedChart() {
  // The QPointer turns null when the chart is destroyed. A chart that still exists but sits in no
  // frame gets the same message.
  CCorvantiView* chart = m_linkedChart.data();
  CCorvantiFrame* frame = chart ? CCorvantiFrame::Holding(chart) : nullptr;
  if (!frame) {
    SetStatusText("The page's chart is no longer open.");
    return;
  }
  frame->ActivatePageView(chart);
}

void CCorvantiViewMonitor::OnGetDdeLink() {
  int row = 0, col = 0;
  if (!m_grid->GetCurrentCell(row, col) || row < 1 || col < 1) {
    SetStatusText("Click the cell whose link you want first.");
    return;
  }
  const std::string symbol(Trim(m_grid->GetValue(row, 0)));
  // The link item is the letter L and the column's field number, so field 129 gives "L129". An
  // empty symbol stops before the copy is tried.
  if (symbol.empty() || !CopyDdeLink(symbol, FormatC("L%d", m_page->GetColumnField(col)), row, col))
    SetStatusText("This cell has no link to copy.");
}

void CCorvantiViewMonitor::ChangeColumns() {
  EnsureGrid();
  CMonitorColumnDlg dialog(0, *m_page, this);
  dialog.Columns() = m_page->GetColumnFields();
  // The page takes the columns only after the dialog is confirmed. The view mode is then applied
  // again, since the new columns have to be fitted, and the colours last.
  if (!dialog.DoModal()) return;
  m_page->ChangeColumns(dialog.Columns());
  if (GetViewMode() == 1)
    SetViewModeDefault();
  else
    SetViewModeFull();
  ApplyColors();
}
