/*
 * Ties a monitor page's rules to its grid widget, its data source and the rest of the program. The
 * constructor makes the grid, then the page that works on it, then the connections between them;
 * the column setup waits in EnsureGrid for the first show or the first outside call that fills the
 * page. From then on the user's edits, drags and scrolling go from the grid into the page, while
 * incoming data goes to the page or, by its tag, to the detail. Several operations return early
 * until the grid is ready.
 */
#include "pages/monitor/ui/monitor_view.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>
#include <cstdio>

#include "history/managers/manager_common.h"
#include "link/client/quote_client.h"
#include "pages/monitor/monitor_columns.h"
#include "pages/monitor/ui/common_input_dlg.h"
#include "pages/monitor/ui/event_tracker_dlg.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_host.h"
#include "pages/monitor/ui/server_data_edit.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "settings/ui/connect_prompt_dialog.h"
#include "settings/ui/mon_page.h"
#include "shell/export/export_link.h"
#include "shell/ui/app.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_host.h"
#include "shell/ui/view/view_host.h"
#include "store/symbols/symbol_record.h"

namespace {

// The view key: the class name and the six parts of the server's date and time.
std::string MakeViewKey() {
  // The parts are joined without padding: 12 January 2024, 3:04:05 gives 2024112345 after the
  // class name.
  const CTimeKey now = EstimateUserNow();
  char parts[32];
  std::snprintf(parts, sizeof parts, "%d%d%d%d%d%d", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                now.GetMinute(), now.GetSecond());
  return std::string(CCorvantiViewMonitor::kClassName) + parts;
}

}  // namespace

CCorvantiViewMonitor::CCorvantiViewMonitor(QWidget* parent, IHost* host)
    : CCorvantiView(parent), m_host(host), m_source(*this) {
  // Small screens get the smaller font.
  const QScreen* screen = QGuiApplication::primaryScreen();
  m_nFontSize = screen && screen->geometry().width() <= 800 ? 8 : 10;
  m_nPageKind = kPageKind;
  m_viewKey = MakeViewKey();

  // The grid is a child widget, so Qt deletes it in the base destructor, after the page that
  // refers to it has gone.
  m_grid = new CMonitorGrid(this, static_cast<IMonitorGridActions&>(*this));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_grid);
  CCorvantiApp* app = CCorvantiApp::Instance();
  m_page =
      std::make_unique<CMonitorPage>(*m_grid, m_source, static_cast<IMonitorPageHost&>(*this),
                                     app ? app->GetFieldTable() : nullptr, GridColorSetFromSettings(AppSettings()));
  m_page->SetFontSize(m_nFontSize);
  m_grid->SetPage(m_page.get());
  WireGrid();

  m_dataTimer.setInterval(kDataTimerMs);
  connect(&m_dataTimer, &QTimer::timeout, this, [this] { m_page->OnTimer(); });
  m_exportTimer.setInterval(kExportTimerMs);
  connect(&m_exportTimer, &QTimer::timeout, this, &CCorvantiViewMonitor::OnExportTimer);
}

CCorvantiViewMonitor::~CCorvantiViewMonitor() {
  // The detail's series goes with the page: its live bars stop while the
  // page can still say so.
  m_detail.StopLiveBars();
  m_detail.SetHost(nullptr);
  m_dataTimer.stop();
  m_exportTimer.stop();
  // Every subscription goes before the page and its grid.
  CloseData();
  // The grid outlives the page for a moment, so its plain pointer is cleared before the page is
  // destroyed.
  m_grid->SetPage(nullptr);
  m_page.reset();
}

bool CCorvantiViewMonitor::ServerEdit(int row, int col) {
  EditServerData(row, col);
  return true;
}

// On a symbol-locked view a click just puts the row's symbol into the quick bar; otherwise it goes
// on to OpenRowSymbol, which decides where the symbol is shown.
void CCorvantiViewMonitor::RowClicked(int row) {
  if (IsSymbolLocked()) {
    const std::string symbol(Trim(m_grid->GetValue(row, 0)));
    if (!symbol.empty()) ViewHost().SetQuickBarSymbol(symbol);
    return;
  }
  OpenRowSymbol(row);
}

// Every button-up ends the wait of a chart for a symbol; on a row it opens
// that row's symbol in the chart.
bool CCorvantiViewMonitor::ButtonReleased(int row) {
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  CCorvantiView* owner = frame ? frame->GetStatusBarOwner() : nullptr;
  // The waiting view was read first, because the wait is cleared here even when the tests below
  // find nothing to do.
  if (frame) frame->SetStatusBarOwner(nullptr);
  if (!owner || owner == this || std::string_view(owner->GetRunTimeClassName()) != "CCorvantiViewChart") return false;
  if (row >= 1 && row <= m_page->GetRowCount()) {
    m_grid->clearSelection();
    // Row 0 of the grid is the header, while the table counts data rows from 0: row 3 here is row
    // 2 there.
    m_grid->selectRow(row - 1);
    OpenRowSymbol(row, owner);
  }
  // True is returned even when the button came up off the rows, since the release was used to end
  // a chart's wait.
  return true;
}

bool CCorvantiViewMonitor::RightPressed(int row, const QPoint& globalPos) {
  ShowPageMenu(row, globalPos);
  return true;
}

void CCorvantiViewMonitor::WireGrid() {
  // Header edits are ignored here. For the symbol column the typing flag goes up before the page
  // hears of the change, so it already holds while OnRowCellChanged runs.
  connect(m_grid, &CGridWidget::cellEdited, this, [this](int row, int col) {
    if (row < 1) return;
    if (col == 0) m_page->SetTypingFlag(true);
    m_page->OnRowCellChanged(row, col);
  });
  // The index of the choice is not used: the page gets the text that the header cell holds at this
  // moment.
  connect(m_grid, &CGridWidget::fieldChosen, this,
          [this](int col, int /*choice*/) { m_page->ChangeColumnField(col, m_grid->GetValue(0, col)); });
  // A drag of rows is the page's block move (subscriptions move with the
  // rows); the widget's own move is not made.
  m_grid->allowRowMove = [this](int first, int last, int dest) {
    // False is returned in both cases, but on a warrant page the rows stay where they are, as the
    // page is not asked to move them.
    if (m_page->IsWarrantPage()) return false;
    m_page->MoveRowBlock(first, last, dest);
    return false;
  };
  connect(m_grid, &CGridWidget::sectionSizeStored, this, [this](Qt::Orientation orientation, int index, int px) {
    // Sizes beyond the saved range are not kept. The index is tested before the cast, since -1
    // would turn into a huge unsigned index.
    if (orientation == Qt::Vertical && index >= 0 && index < CMonitorPage::kSavedRows)
      m_page->SavedRowHeights()[static_cast<size_t>(index)] = px;
    if (orientation == Qt::Horizontal && index >= 0 && index < CMonitorPage::kSavedColumns)
      m_page->SavedColumnWidths()[static_cast<size_t>(index)] = px;
  });
  // A header click sorts a warrant page, each click the other way round.
  connect(m_grid, &CGridWidget::columnHeaderClicked, this, [this](int col) {
    // Column 0 holds the symbols and does not sort. The upper bound keeps the lookup of the sort
    // direction inside its array.
    if (!m_page->IsWarrantPage() || col < 1 || col >= CMonitorPage::kSavedColumns) return;
    SortByColumn(col, m_page->ColumnSortDirections()[static_cast<size_t>(col)]);
  });
  connect(m_grid, &CGridWidget::topRowChanged, this, [this](int) {
    int first = 0, last = 0;
    if (m_grid->GetVisibleRows(first, last)) m_page->UpdateSubscriptionWindow(first, last);
  });
}

void CCorvantiViewMonitor::EnsureGrid() {
  // The setup below runs while the grid is not ready, so callers may call this freely. Its order
  // matters: the view mode and the column template are set before InitGrid, and sizes loaded from
  // a file are applied after it. A page loaded from a file skips the template, so its columns are
  // not replaced.
  if (m_page->IsGridReady()) return;
  // A page filled before it is first shown (a symbol list into a new tab)
  // takes the size of the nearest shown window around it.
  const QWidget* sized = this;
  while (sized && (!sized->isVisible() || sized->width() < kMinSetUpWidth)) sized = sized->parentWidget();
  // If no window up the parent chain is both visible and wide enough, 800 by 400 is used.
  const QSize size = sized ? sized->size() : QSize(800, 400);
  m_page->SetDefaultViewMode(GetViewMode() == 1);
  if (!m_loadedFromFile) LoadColumnTemplate();
  InitGrid(size);
  if (m_loadedFromFile) m_page->ApplySavedSizes();
  m_page->ApplyLanguage();
  if (GetViewMode() == 1)
    SetViewModeDefault();
  else
    SetViewModeFull();
  ApplyColors();
  m_exportTimer.start();
  // An online notice that came before the grid was ready was dropped by OnOnline, so the start is
  // made up for here.
  if (m_source.IsOnline()) OnOnline();
}

void CCorvantiViewMonitor::LoadColumnTemplate() { m_page->LoadColumnTemplate(ColumnTemplatePath(), IsSinglePane()); }

void CCorvantiViewMonitor::InitGrid(const QSize& size) { m_page->InitGrid(size.width(), size.height()); }

void CCorvantiViewMonitor::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // Show events can come many times; after the first setup this call returns at once.
  EnsureGrid();
}

void CCorvantiViewMonitor::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  if (!m_page->IsGridReady()) return;
  // View mode 1 keeps its default sizes when the window changes; in other modes the columns and
  // rows are fitted again.
  if (GetViewMode() != 1) SetViewModeFull();
  m_page->OnGridResized();
}

// ---- other parts of the program ----

size_t CCorvantiViewMonitor::LoadSymbolList(const std::vector<std::string>& symbols, size_t first) {
  EnsureGrid();
  std::deque<std::string> queue;
  // If first is at or past the end, the queue stays empty and 0 is returned.
  for (size_t i = first; i < symbols.size(); ++i) queue.push_back(symbols[i]);
  const size_t offered = queue.size();
  int used = 0;
  // The last filled row is looked up before the page takes the new symbols, as they would change
  // the answer. Empty rows above it do not count as room.
  for (int row = m_page->GetRowCount(); row >= 1; --row)
    if (!m_page->GetRowSymbol(row).empty()) {
      used = row;
      break;
    }
  m_page->LoadSymbolList(queue);
  // What did not fit the row limit stays for another page.
  const size_t room = static_cast<size_t>(CMonitorPage::kMaxRows - used);
  // The result tells the caller where to go on. If the limit were 100 rows, with row 90 the last
  // in use and 25 symbols offered, 10 is returned and the next page starts at first + 10.
  return std::min(offered, room);
}

void CCorvantiViewMonitor::SetCurrentRowSymbol(const std::string& symbol) {
  EnsureGrid();
  m_page->SetCurrentRowSymbol(symbol);
}

// This is more than a query: for methods other than TCP it also updates the page's flag, which
// goes off when the link is closed or there is no program object.
bool CCorvantiViewMonitor::IsExportOn() {
  if (!m_page->IsExportOn()) return false;
  CCorvantiApp* app = CCorvantiApp::Instance();
  CExportLink* link = app ? app->GetExportLink() : nullptr;
  const uint32_t method = CExportSettings::FromAppSettings().method;
  // A TCP link keeps the flag while it reconnects; the others follow the link.
  if (method != CExportLink::kMethodTcp)
    m_page->SetExportOn(method <= CExportLink::kMethodFile && link && link->IsExportOpen());
  return m_page->IsExportOn();
}

void CCorvantiViewMonitor::ToggleExport() {
  if (m_page->IsExportOn()) {
    // Switching off clears the page's flag and leaves the link itself as it is.
    m_page->SetExportOn(false);
    return;
  }
  const uint32_t method = CExportSettings::FromAppSettings().method;
  if (method > CExportLink::kMethodFile) {
    // No spreadsheet program takes links on this system: the feed stays off.
    GetPromptService().ShowMessage(this, UiText(kSpreadsheetUnavailable), EPromptIcon::kInformation);
    return;
  }
  CCorvantiApp* app = CCorvantiApp::Instance();
  CExportLink* link = app ? app->GetExportLink() : nullptr;
  if (!link) return;
  link->OpenExportLink();
  // A link still being opened counts as on. In that case the full page is not sent below.
  m_page->SetExportOn(link->IsExportOpen() || link->IsConnecting());
  if (!link->IsExportOpen()) return;
  // The whole page goes out once; updates follow.
  const int rows = m_page->GetRowCount(), cols = m_page->GetColumnCount();
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= cols; ++col) {
      const std::string text = m_grid->GetValue(row, col);
      // Rows and columns start at 1, so headers are not sent and the symbol goes along as the key.
      // The last argument is 0 for this first round and 2 for later updates in ExportItem.
      if (!text.empty()) link->ExportItem(m_page->GetRowSymbol(row), m_page->GetColumnField(col), text, 0);
    }
}

void CCorvantiViewMonitor::OnExportTimer() {
  // The timer runs from the grid's setup on whether or not export is on, so this test does the
  // gating.
  if (!m_page->IsExportOn() || CExportSettings::FromAppSettings().method != CExportLink::kMethodTcp) return;
  CCorvantiApp* app = CCorvantiApp::Instance();
  CExportLink* link = app ? app->GetExportLink() : nullptr;
  // An attempt under way is left alone; without that test a tick could start a second one.
  if (link && !link->IsExportOpen() && !link->IsConnecting()) link->OpenExportLink();
}

// Shows a row's symbol in the first place that applies: on a warrant page the linked full page,
// then the given target, then the linked chart if the setting allows, then a view the frame can
// activate, and last a new chart. Offline, or on an empty row, nothing happens.
void CCorvantiViewMonitor::OpenRowSymbol(int row, CCorvantiView* target) {
  if (row < 1 || row > m_page->GetRowCount() || !m_source.IsOnline()) return;
  const std::string symbol(Trim(m_grid->GetValue(row, 0)));
  if (symbol.empty()) return;
  IPageViewOps& views = CCorvantiFrame::PageHostOf(this).PageViews();
  if (m_page->IsWarrantPage()) {
    // A warrant page ends here even without a linked full page, so a given target is not used.
    if (GetLinkedViews().fullPage) views.FullPageEnterSymbol(GetLinkedViews().fullPage, symbol);
    return;
  }
  m_page->SetLinkRow(row);
  if (target) {
    // The target is remembered, so later clicks can reuse this chart through the branch below.
    m_linkedChart = target;
    views.LinkChartWithOwner(target, this);
    views.ChartLinkSymbol(target, symbol);
    return;
  }
  if (AppSettings().m_bOpenRelatedChart && m_linkedChart) {
    views.ChartLinkSymbol(m_linkedChart, symbol);
    ViewHost().ActivateView(*m_linkedChart);
    return;
  }
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  // ActivateViewFor is tried first; a chart is opened when it reports false.
  if (frame && !frame->ActivateViewFor(symbol, this)) frame->OpenChart(symbol, this, true);
}

void CCorvantiViewMonitor::OnProperty() {
  CMonitorPropertySheet sheet(EGridPageKind::kMonitor, m_page->Colors(), this, AppSettings(), this);
  sheet.exec();
}

// The leading :: is needed: without it the name would be looked up as this two-argument method and
// the call would not compile.
void CCorvantiViewMonitor::EditServerData(int row, int col) { ::EditServerData(this, *m_page, *m_grid, row, col); }

// ---- view operations ----

const CLinkedViews* CCorvantiViewMonitor::SetLinkedViews(const CLinkedViews& views) {
  const CLinkedViews* result = CCorvantiView::SetLinkedViews(views);
  m_page->SetFilterSettings();
  return result;
}

void CCorvantiViewMonitor::ApplyLanguage() {
  if (m_page->IsGridReady()) m_page->ApplyLanguage();
  if (m_pEventTracker) m_pEventTracker->ApplyLanguage();
}

void CCorvantiViewMonitor::SetViewModeDefault() {
  if (!m_page->IsGridReady()) return;
  m_page->ShowDefaultSizes();
  // The default sizes are unscaled, so the scales left by an earlier fit are put back to 1.
  m_scaleX = m_scaleY = 1.0f;
}

void CCorvantiViewMonitor::SetViewModeFull() {
  if (!m_page->IsGridReady()) return;
  const QSize area = ViewModeArea();
  m_page->FitToArea(area.width(), area.height(), m_scaleX, m_scaleY);
}

void CCorvantiViewMonitor::ApplyFontToCells() {
  // The page is told the size as well as the cells, so the two agree.
  m_page->SetFontSize(m_nFontSize);
  CGridStyle style;
  style.font = CGridFont{"Arial", static_cast<double>(m_nFontSize), 700, false};
  // The range starts at row 0 and column 0, so the headers change along with the data cells.
  m_grid->SetRangeStyle({0, 0, m_grid->GetRowCount(), m_grid->GetColCount()}, style);
}

void CCorvantiViewMonitor::IncreaseFont() {
  // At the limit the cells are not restyled either. DecreaseFont does the same at the lower end.
  if (m_nFontSize >= kMaxFontSize) return;
  ++m_nFontSize;
  ApplyFontToCells();
}

void CCorvantiViewMonitor::DecreaseFont() {
  if (m_nFontSize <= kMinFontSize) return;
  --m_nFontSize;
  ApplyFontToCells();
}

void CCorvantiViewMonitor::ApplyColors() {
  if (m_page->IsGridReady()) m_page->ApplyColors();
}

// The result tells whether the command was taken; one not known here gets its answer from
// OnPageCommand.
bool CCorvantiViewMonitor::OnViewCommand(int commandId) {
  switch (commandId) {
    case kCmdProperty: OnProperty(); return true;
    case kCmdExportData: ToggleExport(); return true;
    default: return OnPageCommand(commandId);
  }
}

// ---- data ----

void CCorvantiViewMonitor::OnOnline() {
  // Nothing is lost by returning here: EnsureGrid calls this again once the grid is set up, if the
  // source is then online.
  if (!m_page->IsGridReady()) return;
  m_page->OnOnline();
  m_dataTimer.start();
}

void CCorvantiViewMonitor::OnOffline() {
  m_dataTimer.stop();
  m_page->OnOffline();
}

void CCorvantiViewMonitor::OnAfterOnline() {
  // The test keeps a page that has already started from being started twice.
  if (!m_page->IsOnlineStarted()) OnOnline();
}

// The first tag decides who gets the value: the queue and detail tags go to the detail and end
// there, and everything else goes to the page.
void CCorvantiViewMonitor::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId,
                                        int kind, const std::string& value) {
  // The detail sheet's items are its own.
  if (tag1 == CMonitorPage::kQueueTag) return m_detail.OnQueueField(value, fieldId);
  if (tag1 == CMonitorPage::kDetailTag) return m_detail.AddDetailTick(value, kind);
  m_page->OnItemUpdate(tag1, tag2, symbol, fieldId, kind, value);
}

void CCorvantiViewMonitor::OnSymbolNotice(CTickList* list) { m_detail.OnTicksReceived(list); }

void CCorvantiViewMonitor::OnHistoryData(uint16_t /*tag1*/, uint16_t /*tag2*/, CPriceSeries* series) {
  m_detail.OnHistoryData(series);
}

void CCorvantiViewMonitor::OnHistoryBars(uint16_t /*tag1*/, uint16_t /*tag2*/, CPriceBar* bar, int32_t, int32_t) {
  // The detail takes the bar by reference, so a null pointer has to be stopped here.
  if (bar) m_detail.OnHistoryBars(*bar);
}

std::string CCorvantiViewMonitor::CurrentRowSymbol() const {
  int row = 0, col = 0;
  // The current cell may be a header, or lie below the page's last row; both give an empty symbol,
  // as does having no current cell.
  if (!m_grid->GetCurrentCell(row, col) || row < 1 || row > m_page->GetRowCount()) return {};
  return std::string(Trim(m_page->GetRowSymbol(row)));
}

void CCorvantiViewMonitor::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  if (!record) {
    // A missing record is still passed on as null, so the page hears of it.
    m_page->OnItemRecord(tag1, tag2, nullptr);
    return;
  }
  const MonitorSymbolInfo info = MonitorSymbolInfoOf(*record);
  // The page gets a pointer to a local, valid for the length of this call; whatever it wants to
  // keep must be copied.
  m_page->OnItemRecord(tag1, tag2, &info);
}

// ---- the user, as the page's rules reach them ----

void CCorvantiViewMonitor::ShowError(const std::string& text) { ShowMonitorError(this, text); }

bool CCorvantiViewMonitor::OfferConnect(const std::string& /*question*/) {
  // The question's text is not used, because the connect prompt asks its own string.
  return OfferMonitorConnect(this, GetHost());
}

void CCorvantiViewMonitor::PostNotice(const std::string& text) { PostMonitorNotice(*this, text); }

void CCorvantiViewMonitor::PlayAlertSound(bool updateSound) { PlayMonitorSound(*this, updateSound); }

void CCorvantiViewMonitor::SetSymbolText(const std::string& symbol) {
  SetTextSymbol(symbol);
  ViewHost().SetQuickBarSymbol(symbol);
}

void CCorvantiViewMonitor::ExportItem(int /*row*/, uint16_t field, const std::string& value,
                                      const std::string& symbol) {
  CCorvantiApp* app = CCorvantiApp::Instance();
  // Without a program object or a link the update is dropped. The row is not needed, as the symbol
  // identifies the item.
  if (CExportLink* link = app ? app->GetExportLink() : nullptr) link->ExportItem(symbol, field, value, 2);
}

std::string CCorvantiViewMonitor::FormatShortDate(int day, int month, int year) {
  // The arguments come as day, month, year, but QDate takes the year first. A date that does not
  // exist, such as 31 February or all zeros, gives an empty string.
  const QDate date(year, month, day);
  if (!date.isValid()) return {};
  return UiBytes(QLocale::system().toString(date, QLocale::ShortFormat));
}
