/*
 * Shows the rates between the page's currencies in a grid and ties that grid to the data feed, the
 * commands, the page file and the printer. CForexGrid holds the currencies and their dollar rates,
 * and this view is its host for requests and subscriptions. RequestAllSymbols asks for the
 * records, OnItemRecord subscribes to bid and ask for each complete one, and OnItemUpdate passes
 * the prices to the grid. Commands act on the cell in m_row and m_col, where 0 means a header.
 * m_activated and m_initialRequest decide when the records are requested.
 */
#include "pages/forex/ui/forex_view.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <algorithm>

#include "pages/forex/forex_page_file.h"
#include "pages/forex/forex_texts.h"
#include "pages/forex/ui/currency_dlg.h"
#include "pages/forex/ui/flag_list.h"
#include "platform/archive.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "settings/ui/mon_page.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/view/print_job.h"
#include "shell/ui/view/view_host.h"
#include "store/symbols/symbol_record.h"

namespace {

// Page-file colours: grid-style values 0, 2, 3 and 5.
constexpr int kStoredColors[] = {0, 2, 3, 5};

}  // namespace

CCorvantiViewForex::CCorvantiViewForex(QWidget* parent) : CCorvantiView(parent) {
  RegisterForexStrings();
  SetPageKind(kPageKind);
  m_nFontSize = 12;
  m_colors = ForexDefaultColors();
  m_gridWnd = new CGridWidget(this);
  m_gridWnd->setObjectName(QStringLiteral("forexGrid"));
  // The cell menu is opened from the mouse press in eventFilter, so the grid's own context menu
  // handling is off.
  m_gridWnd->setContextMenuPolicy(Qt::NoContextMenu);
  m_gridWnd->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid = std::make_unique<CForexGrid>(m_gridWnd->Core(), static_cast<IForexGridHost&>(*this));
  m_grid->SetupHeaders(m_colors);
  // Mouse events go to the viewports, and each header has its own, so all three need the filter.
  for (QWidget* w :
       {static_cast<QWidget*>(m_gridWnd->viewport()), static_cast<QWidget*>(m_gridWnd->ColumnHeader().viewport()),
        static_cast<QWidget*>(m_gridWnd->RowHeader().viewport())})
    w->installEventFilter(this);
  // A new page: the default currencies, then the fixed cell size.
  m_nViewMode = 0;
  SetViewMode(1);
  LayoutGrid();
  if (IsConnected()) {
    RequestAllSymbols();
    // Tells OnOnline that the records are already on order, so the first showing of the page does
    // not request them a second time.
    m_initialRequest = true;
  }
}

CCorvantiViewForex::~CCorvantiViewForex() {
  // The grid is a child widget and is deleted only in the base destructor, after this class's
  // members. Without this step its viewports would still send events through a view that is partly
  // destroyed.
  for (QWidget* w :
       {static_cast<QWidget*>(m_gridWnd->viewport()), static_cast<QWidget*>(m_gridWnd->ColumnHeader().viewport()),
        static_cast<QWidget*>(m_gridWnd->RowHeader().viewport())})
    w->removeEventFilter(this);
  if (m_list) m_list->close();
  CloseData();
}

// ---------------------------------------------------------------- grid host

bool CCorvantiViewForex::IsConnected() const { return ViewHost().IsConnected(); }

void CCorvantiViewForex::SubscribeRate(const std::string& symbol, int fieldId, int tag1) {
  SubscribeItem(symbol, fieldId, static_cast<uint16_t>(tag1), 0);
}

void CCorvantiViewForex::UnsubscribeRate(const std::string& symbol, int fieldId, int tag1) {
  UnsubscribeItem(symbol, fieldId, static_cast<uint16_t>(tag1), 0);
}

void CCorvantiViewForex::RequestSymbolRecord(const std::string& code, int tag1) {
  // A request needs a client id, and this one can come before OnOnline has taken it.
  if (!HasDataClientId()) TakeDataClientId();
  RequestSymbol(code, static_cast<uint16_t>(tag1), 0);
}

bool CCorvantiViewForex::HasCompleteSymbol(const std::string& code) const {
  // The qualified name reaches the base method; without it this method would call itself without
  // end.
  return CViewDataClient::HasCompleteSymbol(code);
}

// ---------------------------------------------------------------- connection

void CCorvantiViewForex::RequestAllSymbols() {
  // Entry 0 is skipped because row and column 0 are the headers. The index goes out as tag1 and is
  // handed on by OnItemRecord, so OnItemUpdate can tell the grid which currency a price belongs
  // to. USD is not requested, as the rates are held against the dollar.
  const auto& list = m_grid->Currencies();
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i] != "USD") RequestSymbolRecord(list[i], static_cast<int>(i));
}

void CCorvantiViewForex::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // A page shown while connected starts its data here. m_activated stays set until OnOffline, so
  // hiding and showing the page again requests nothing new.
  if (IsConnected() && !m_activated) OnAfterOnline();
}

void CCorvantiViewForex::OnAfterOnline() {
  if (m_activated) return;
  m_activated = true;
  OnOnline();
}

void CCorvantiViewForex::OnOnline() {
  if (!m_activated) return;
  if (!HasDataClientId()) TakeDataClientId();
  // The flag is not cleared here: going offline, loading a page file or copying a page clears it
  // and so allows a new round of requests.
  if (m_initialRequest) return;
  RequestAllSymbols();
}

void CCorvantiViewForex::OnOffline() {
  // Both flags are reset so that the next connection requests every record again.
  m_activated = false;
  m_initialRequest = false;
  UnsubscribeAll();
  m_gridWnd->viewport()->update();
}

void CCorvantiViewForex::OnItemRecord(uint16_t tag1, uint16_t /*tag2*/, CSymbolRecord* record) {
  if (!record) return;
  const std::string& code = record->GetCode();
  // A complete record leads to two subscriptions under the same tag, one for the bid and one for
  // the ask. Any other record falls through to the message below.
  if (CViewDataClient::HasCompleteSymbol(code)) {
    SubscribeItem(code, CForexGrid::kBidField, tag1, 0);
    SubscribeItem(code, CForexGrid::kAskField, tag1, 0);
    return;
  }
  // An incomplete record with error reason 1 is reported as not available to this user; every
  // other failure as an item that is not available at all.
  const bool refused = record->IsComplete() == 0 && record->GetErrorReason() == 1;
  const std::string text = ForexText(refused ? kIdsItemRefused : kIdsItemUnavailable, std::string(TrimRight(code)));
  PostMarqueeNews(69, text, refused ? 2 : 0);
  SetStatusText(text);
}

void CCorvantiViewForex::OnItemUpdate(uint16_t tag1, uint16_t /*tag2*/, const std::string& symbol, uint16_t fieldId,
                                      int kind, const std::string& value) {
  // Blanks are trimmed first because the code comparisons below need the bare code. For LIR a
  // value of "1,234.5" reaches the grid as "1234.5".
  std::string text(Trim(value));
  const std::string code(TrimRight(symbol));
  // These are quoted with thousands separators.
  if (code == "LIR" || code == "IND" || code == "KOR")
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  if (code != "USD") m_grid->OnRateUpdate(tag1, fieldId, text);
  // The sound is kept to pages in the active tab or in a floating window, so pages in the
  // background stay silent.
  if (kind != 0 && (IsInActiveTab() || IsInFloatWnd())) PlayAlertSound(1);
}

// ---------------------------------------------------------------- colours and sizes

void CCorvantiViewForex::ApplyGridStyle() {
  CGridCore& core = m_gridWnd->Core();
  CGridUpdateLock lock(core);
  m_grid->SetColors(m_colors);
  CGridStyle corner;
  corner.interior = ForexGridColor(m_colors.values[2]);
  core.SetCellStyle(0, 0, corner);
  CGridStyle text;
  text.textColor = ForexGridColor(m_colors.values[3]);
  // The text colour starts at cell 0,0 and so covers the headers too, while the background below
  // starts at 1,1 and leaves the header colour alone.
  core.SetRangeStyle({0, 0, core.RowCount(), core.ColCount()}, text);
  if (core.RowCount() > 0 && core.ColCount() > 0) {
    CGridStyle back;
    back.interior = ForexGridColor(m_colors.values[0]);
    core.SetRangeStyle({1, 1, core.RowCount(), core.ColCount()}, back);
  }
}

void CCorvantiViewForex::LayoutGrid() {
  // A hosted page gives the grid its whole area; otherwise the frame border is left free on all
  // four sides.
  const int border = IsHosted() ? 0 : GetFrameBorder();
  m_gridWnd->setGeometry(rect().adjusted(border, border, -border, -border));
  ZoomToFit();
}

// Sets the default cell size and a zoom to match. Whatever changes the window size, the number of
// currencies or the view mode has to call this again, because in mode 0 the cell size depends on
// all three.
void CCorvantiViewForex::ZoomToFit() {
  CGridCore& core = m_gridWnd->Core();
  int height = m_rowHeight, width = m_colWidth;
  if (GetViewMode() == 0) {
    // Full mode: rows and columns share the window.
    const int n = core.RowCount() + 1;
    // The row count serves both directions because each currency has one row and one column, and
    // the 1 added to it stands for the header. With 4 currencies n is 5, so a grid 500 wide and
    // 300 high gets cells of 100 by 60.
    height = std::max(1, m_gridWnd->height() / n);
    width = std::max(1, m_gridWnd->width() / n);
  }
  core.SetDefaultRowHeight(height);
  core.SetDefaultColWidth(width);
  m_gridWnd->SetZoom(std::clamp(CForexGrid::ZoomFor(width, height), 10, 400));
}

void CCorvantiViewForex::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  LayoutGrid();
}

// Cells have a fixed size in this mode and may not fit the window, so scroll bars appear when
// needed.
void CCorvantiViewForex::SetViewModeDefault() {
  m_gridWnd->SetScrollBarMode(Qt::Horizontal, EGridScrollBar::Auto);
  m_gridWnd->SetScrollBarMode(Qt::Vertical, EGridScrollBar::Auto);
  ZoomToFit();
}

// The cells are divided to fit the window in this mode, so scroll bars are kept off; shown, they
// would take space from the area being shared.
void CCorvantiViewForex::SetViewModeFull() {
  m_gridWnd->SetScrollBarMode(Qt::Horizontal, EGridScrollBar::AlwaysOff);
  m_gridWnd->SetScrollBarMode(Qt::Vertical, EGridScrollBar::AlwaysOff);
  ZoomToFit();
}

// Enlarges the cells, from which ZoomToFit derives the zoom. m_nFontSize is not the size drawn
// here: it becomes 15 after a step and 23 once a step is refused. The limit is tested before
// stepping, so a height of 56 still grows to 66 and the next call changes nothing.
void CCorvantiViewForex::IncreaseFont() {
  if (m_rowHeight > 56) {
    m_nFontSize = 23;
    return;
  }
  m_rowHeight += 10;
  m_colWidth += 20;
  ZoomToFit();
  m_nFontSize = 15;
}

// Mirrors IncreaseFont: a height of 20 still shrinks to 10, and the next call is refused and sets
// m_nFontSize to 5.
void CCorvantiViewForex::DecreaseFont() {
  if (m_rowHeight < 20) {
    m_nFontSize = 5;
    return;
  }
  m_rowHeight -= 10;
  m_colWidth -= 20;
  ZoomToFit();
  m_nFontSize = 15;
}

// ---------------------------------------------------------------- commands

void CCorvantiViewForex::SetCurrentCell(int row, int col) {
  m_row = row;
  m_col = col;
}

// Finds the cell a command applies to. A stored header cell is kept, because the grid's current
// index cannot name a header. For a data cell the grid's current index wins, since it may have
// moved after the click; index row 2, column 0 becomes cell 3, 1.
std::pair<int, int> CCorvantiViewForex::CommandCell() const {
  const QModelIndex current = m_gridWnd->currentIndex();
  if (m_row == 0 || m_col == 0 || !current.isValid()) return {m_row, m_col};
  return {current.row() + 1, current.column() + 1};
}

void CCorvantiViewForex::ReadCurrentCell() {
  const std::pair<int, int> cell = CommandCell();
  SetCurrentCell(cell.first, cell.second);
}

bool CCorvantiViewForex::IsViewCommandEnabled(int id) const {
  const std::pair<int, int> cell = CommandCell();
  return IsCellCommandEnabled(id, cell.first, cell.second);
}

// Column commands need a column header cell and row commands a row header cell. Adding stops at
// kMaxRows, and deleting needs more than two currencies, so at least two remain. At the corner
// cell 0, 0 all five of the listed commands are off.
bool CCorvantiViewForex::IsCellCommandEnabled(int id, int row, int col) const {
  const int rows = m_grid->RowCount();
  switch (id) {
    case kCmdAddColumn: return rows < CForexGrid::kMaxRows && row == 0 && col != 0;
    case kCmdAddRow: return rows < CForexGrid::kMaxRows && col == 0 && row != 0;
    case kCmdDeleteRow: return rows > 2 && col == 0 && row != 0;
    case kCmdDeleteColumn: return rows > 2 && row == 0 && col != 0;
    case kCmdDashBoard: return row != 0;
    default: return true;
  }
}

bool CCorvantiViewForex::OnForexCommand(int id) {
  switch (id) {
    case kCmdAddColumn:
    case kCmdAddRow:
    case kCmdDeleteRow:
    case kCmdDeleteColumn: {
      ReadCurrentCell();
      // A command that is not allowed still counts as handled, so the caller does not look for
      // another handler.
      if (!IsForexCommandEnabled(id)) return true;
      // A currency is a row and a column at once, so the row and column commands make the same
      // call and differ only in which index they use.
      if (id == kCmdAddColumn) m_grid->InsertCurrency(m_col);
      if (id == kCmdAddRow) m_grid->InsertCurrency(m_row);
      if (id == kCmdDeleteRow) m_grid->RemoveCurrency(m_row);
      if (id == kCmdDeleteColumn) m_grid->RemoveCurrency(m_col);
      ZoomToFit();
      // After an insertion or removal the old index may mean another currency or none, so the next
      // row or column command needs a newly chosen header.
      SetCurrentCell(0, 0);
      return true;
    }
    case kCmdProperty: OpenProperty(); return true;
    case kCmdCopyToNewTab: CopyToNewTab(); return true;
    case kCmdDashBoard: OpenDashBoard(); return true;
    default: return false;
  }
}

bool CCorvantiViewForex::OnViewCommand(int commandId) {
  if (commandId == kCmdFilePrint) {
    OnFilePrint();
    return true;
  }
  return OnForexCommand(commandId);
}

void CCorvantiViewForex::OpenProperty() {
  // The sheet is a local object, so either way of running it below must last until the dialog has
  // closed.
  CMonitorPropertySheet sheet(EGridPageKind::kForex, m_colors, this, AppSettings(), this);
  sheet.setWindowTitle(UiText(ForexText(kIdsForexProperty)));
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  if (frame)
    frame->Ui().RunDialog(sheet);
  else
    sheet.exec();
}

void CCorvantiViewForex::OpenDashBoard() {
  ReadCurrentCell();
  if (m_row == 0) return;
  const size_t row = static_cast<size_t>(m_row);
  const std::string code = row < m_grid->Currencies().size() ? m_grid->Currencies()[row] : std::string();
  CCurrencyDlg* board = CCurrencyDlg::Open(code, window());
  // The board lists every other currency of the page in the chosen one.
  const auto& codes = m_grid->Currencies();
  const auto& bids = m_grid->DollarBids();
  const auto& asks = m_grid->DollarAsks();
  std::vector<std::string> listed;
  std::vector<double> buys, sells;
  for (size_t i = 1; i < codes.size(); ++i) {
    // BTHB and BRM are listed on the board as THB and RTG. The same list then serves FillRates as
    // both codes and labels.
    listed.push_back(codes[i] == "BTHB" ? "THB" : codes[i] == "BRM" ? "RTG" : codes[i]);
    // The chosen currency's bid is divided by the other's ask, and its ask by the other's bid,
    // which keeps the spread of both. With 1.20 and 1.26 for the chosen one and 1.40 and 1.50 for
    // the other, buy is 1.20 / 1.50 = 0.80 and sell is 1.26 / 1.40 = 0.90. A price that has not
    // arrived gives 0 instead of a division by zero.
    buys.push_back(asks[i] > 0 ? bids[row] / asks[i] : 0.0);
    sells.push_back(bids[i] > 0 ? asks[row] / bids[i] : 0.0);
  }
  board->FillRates(code, listed, listed, buys, sells);
}

void CCorvantiViewForex::CopyToNewTab() {
  CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  CCorvantiView* made = nullptr;
  // Without a frame, or when the view cannot be made, the command ends with no message.
  if (!frame || !frame->CreateView(kClassName, nullptr, &made, true)) return;
  if (auto* page = qobject_cast<CCorvantiViewForex*>(made)) page->CopyPageFrom(*this);
}

void CCorvantiViewForex::CopyPageFrom(CCorvantiViewForex& source) {
  SetCurrentCell(source.m_row, source.m_col);
  m_colors = source.m_colors;
  // The currencies go in before the colours, because ApplyGridStyle colours ranges taken from the
  // grid's row and column counts.
  m_grid->SetCurrencies(source.m_grid->Currencies(), source.m_grid->DollarBids(), source.m_grid->DollarAsks());
  m_grid->SetupHeaders(m_colors);
  ApplyGridStyle();
  ZoomToFit();
  // The new page's constructor may have requested only its default currencies, so the flag is
  // cleared to let OnOnline ask for the copied ones. A page not yet activated asks for them when
  // it is first shown.
  m_initialRequest = false;
  if (IsConnected() && m_activated) OnOnline();
}

QMenu* CCorvantiViewForex::MakeCellMenu(int row, int col, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("forexCellMenu"));
  // A row header gets the long menu at all times, a column header only while connected. Data cells
  // get the short one.
  const bool header = (row == 0 && col >= 1 && IsConnected()) || (col == 0 && row >= 1);
  // The cell must be stored before the entries are added, because add() enables each one according
  // to the current cell.
  SetCurrentCell(row, col);
  const auto add = [&](const char* text, int id) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(id);
    action->setEnabled(IsForexCommandEnabled(id));
    connect(action, &QAction::triggered, this, [this, id] { OnForexCommand(id); });
  };
  if (header) {
    add("Property", kCmdProperty);
    add("Add Row", kCmdAddRow);
    add("Add Column", kCmdAddColumn);
    add("Delete Row", kCmdDeleteRow);
    add("Delete Column", kCmdDeleteColumn);
    add("&Copy To New Tab", kCmdCopyToNewTab);
    add("DashBoard", kCmdDashBoard);
  } else {
    add("Property", kCmdProperty);
    add("&Copy To New Tab", kCmdCopyToNewTab);
  }
  return menu;
}

CFlagList* CCorvantiViewForex::OpenFlagList(int row, int col) {
  // Exactly one of the two must be 0: the corner and the data cells have no flag to choose.
  if ((row == 0) == (col == 0)) return nullptr;
  if (m_list) m_list->close();
  SetCurrentCell(row, col);
  const int index = std::max(row, col);
  QPoint at;
  if (row == 0) {
    CGridHeaderView& header = m_gridWnd->ColumnHeader();
    // Header sections count from 0, so column `col` is section col - 1. The list opens at that
    // section's lower left corner.
    at = header.viewport()->mapToGlobal(QPoint(header.sectionViewportPosition(col - 1), header.height()));
  } else {
    CGridHeaderView& header = m_gridWnd->RowHeader();
    at = header.viewport()->mapToGlobal(
        QPoint(0, header.sectionViewportPosition(row - 1) + header.sectionSize(row - 1)));
  }
  m_list = new CFlagList(this);
  // The lambda copies the cell as it was when the list opened, so a later change of m_row and
  // m_col cannot send the choice to another header.
  m_list->onPick = [this, row, col, index](const std::string& code) {
    (void)index;
    m_grid->OnCurrencyChosen(code, row, col);
    m_gridWnd->viewport()->update();
  };
  m_list->CreatePopup(at);
  return m_list;
}

bool CCorvantiViewForex::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    // Stays at -1 when the press hits no section or cell, and the event then goes on unhandled.
    // Otherwise the position becomes a grid cell: the first column header section gives 0, 1 and
    // the first row header section 1, 0.
    int row = -1, col = -1;
    if (watched == m_gridWnd->ColumnHeader().viewport()) {
      const int section = m_gridWnd->ColumnHeader().logicalIndexAt(pos);
      if (section >= 0) row = 0, col = section + 1;
    } else if (watched == m_gridWnd->RowHeader().viewport()) {
      const int section = m_gridWnd->RowHeader().logicalIndexAt(pos);
      if (section >= 0) row = section + 1, col = 0;
    } else if (watched == m_gridWnd->viewport()) {
      const QModelIndex index = m_gridWnd->indexAt(pos);
      if (index.isValid()) row = index.row() + 1, col = index.column() + 1;
    }
    if (row >= 0 && mouse->button() == Qt::RightButton) {
      m_gridWnd->viewport()->update();
      QMenu* menu = MakeCellMenu(row, col, this);
      // popup() returns at once, so the menu cannot be a local object and deletes itself on
      // closing.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(mouse->globalPosition().toPoint());
      return true;
    }
    if (row >= 0 && mouse->button() == Qt::LeftButton) {
      // A left press on a data cell is stored but not consumed, so the grid can still make that
      // cell its current one, which CommandCell reads later. A header press is consumed because it
      // opens the flag list.
      SetCurrentCell(row, col);
      if (row == 0 || col == 0) {
        OpenFlagList(row, col);
        return true;
      }
    }
  }
  return CCorvantiView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- page file

void CCorvantiViewForex::Serialize(CArchive& ar) {
  // The base class's part comes first in the file, so storing and loading must both begin with it.
  CCorvantiView::Serialize(ar);
  CForexPageRecord record;
  if (ar.IsStoring()) {
    record.rows = m_gridWnd->Core().RowCount();
    record.cols = m_gridWnd->Core().ColCount();
    record.codes = m_grid->Currencies();
    record.bids = m_grid->DollarBids();
    record.asks = m_grid->DollarAsks();
    record.background = m_colors.values[0];
    record.headerBackground = m_colors.values[2];
    record.foreground = m_colors.values[3];
    record.highlight = m_colors.values[5];
    WriteForexPageRecord(ar, record);
    return;
  }
  // The record is read into a local first, so on a refused file the message and the exception come
  // before the page's currencies or colours are touched.
  if (!ReadForexPageRecord(ar, record)) {
    GetPromptService().ShowMessage(this, UiText(ForexText(kIdsForexFileRefused)), EPromptIcon::kError);
    throw CArchiveException(CArchiveException::kBadIndex, ForexText(kIdsForexFileRefused));
  }
  m_grid->SetCurrencies(record.codes, record.bids, record.asks);
  // The order must match kStoredColors, which sends these four to colour values 0, 2, 3 and 5, the
  // same ones they are stored from above.
  const uint32_t colors[] = {record.background, record.headerBackground, record.foreground, record.highlight};
  for (int i = 0; i < 4; ++i) m_colors.values[static_cast<size_t>(kStoredColors[i])] = colors[i];
  m_grid->SetupHeaders(m_colors);
  ApplyGridStyle();
  ZoomToFit();
  m_initialRequest = false;
  if (IsConnected() && m_activated) OnOnline();
}

// ---------------------------------------------------------------- printing

int CCorvantiViewForex::OnBeginPrinting(QPainter& painter, const QRect& pageRect) {
  const QFontMetrics metrics(painter.font(), painter.device());
  const CGridCore& core = m_gridWnd->Core();
  // The rows go above the header's lines at the foot of the page.
  const int line = std::max(1, metrics.height() + metrics.leading());
  // OnPrint draws from the m_print made here, so this has to run before the first page. With a
  // line height of 20, a page 1000 high leaves 920 for the layout.
  m_print = CForexPrintLayout::Make(pageRect.height() - 4 * line, pageRect.width(), line, metrics.averageCharWidth(),
                                    core.RowCount(), core.ColCount());
  m_lastPrint = m_print;
  return m_print.pages;
}

void CCorvantiViewForex::OnPrint(QPainter& painter, const QRect& pageRect, int page) {
  QRect rect = pageRect;
  PrintHeader(painter, rect, QStringLiteral("Forex Page"), page);
  // A sixth of an inch at any resolution: 100 pixels at 600 dpi, 50 at 300.
  const int margin = std::max(1, 100 * painter.device()->logicalDpiY() / 600);
  painter.translate(rect.left(), rect.top() + margin);
  const CGridCore& core = m_gridWnd->Core();
  const auto& codes = m_grid->Currencies();
  const int line = m_print.lineHeight;
  const int width = m_print.colWidth;
  const CForexPrintLayout::CPage part = m_print.Page(page, core.RowCount(), core.ColCount());
  const auto text = [&](int x, int y, const std::string& value) {
    // The rectangle is far wider than a column, so a long text runs on instead of being cut at the
    // column edge.
    painter.drawText(QRect(x, y, 1 << 16, line), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, UiText(value));
  };
  const auto code = [&](int index) {
    return index >= 0 && index < static_cast<int>(codes.size()) ? codes[static_cast<size_t>(index)] : std::string();
  };
  // Positions count from the first row and column of this page, so each page starts at the same
  // place. With a width of 80 the first column is at 40, leaving room for the row codes, and the
  // second at 120.
  const auto x = [&](int col) { return (col - part.firstCol + 1) * width - width / 2; };
  const auto y = [&](int row) { return (3 * (row - part.firstRow + 1) + 2) * line; };
  for (int row = part.firstRow; row <= part.lastRow; ++row) text(0, y(row), code(row));
  for (int col = part.firstCol; col <= part.lastCol; ++col) text(x(col), line, code(col));
  painter.drawLine(0, 3 * line, rect.width(), 3 * line);
  for (int row = part.firstRow; row <= part.lastRow; ++row) {
    for (int col = part.firstCol; col <= part.lastCol; ++col) {
      const std::string& value = core.Value(row, col);
      const size_t lf = value.find('\n');
      // A cell with a rate holds two texts separated by a line feed, printed one under the other;
      // a cell without one is left blank.
      if (lf == std::string::npos) continue;
      text(x(col), y(row), value.substr(0, lf));
      text(x(col), y(row) + line, std::string(TrimLeft(value.substr(lf + 1))));
    }
  }
}

// Passes the printing steps to RunPrintJob as callbacks. They share m_print, so the begin step has
// to come before any page is printed.
bool CCorvantiViewForex::PrintPages(QPrinter& printer) {
  CPrintJob job;
  job.begin = [this](QPainter& painter, const QRect& page) { return OnBeginPrinting(painter, page); };
  job.print = [this](QPainter& painter, const QRect& page, int p) { OnPrint(painter, page, p); };
  job.end = [this] { OnEndPrinting(); };
  return RunPrintJob(this, printer, QStringLiteral("Forex Page"), job);
}

void CCorvantiViewForex::OnFilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  // If no printer is chosen the command ends here and nothing is printed.
  if (!ChoosePrinter(*this, printer)) return;
  PrintPages(printer);
}
