/*
 * Shows a list of holdings as an editable grid with live prices, profit figures and a totals line.
 * Grid row n shows entry n - 1 of m_holdings; trades, sorting and loading change that list and
 * then repaint from it. Once the page is online, each symbol is requested, the reply binds the
 * holding to an item code and a price field, and the price is watched unless another row already
 * supplies it. Incoming values are matched by that code and field, recalculated and written to the
 * rows, while the totals follow through a short timer.
 */
#include "pages/portfolio/ui/portfolio_view.h"

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QMenu>
#include <algorithm>

#include "link/client/client_shell.h"
#include "pages/portfolio/portfolio_file.h"
#include "pages/portfolio/portfolio_texts.h"
#include "pages/portfolio/ui/profit_loss_dlg.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/view_host.h"
#include "shell/view/page_file.h"
#include "store/fields/field_set.h"
#include "store/symbols/symbol_record.h"

namespace {

const CGridColor kHeaderBack{192, 192, 192};
const CGridColor kCellBack{16, 250, 116};
const CGridColor kBlue{0, 0, 255};
const CGridColor kRed{255, 0, 0};
const CGridColor kBlack{0, 0, 0};

std::string SubscriptionKey(const std::string& symbol, uint16_t field) { return symbol + "_" + std::to_string(field); }

}  // namespace

// ---------------------------------------------------------------- grid

CPortfolioGrid::CPortfolioGrid(CCorvantiViewPortfolio& view, QWidget* parent)
    : CGridWidget(parent, 0, 12), m_view(view) {
  // The first click on a caption therefore sorts descending; OnHeaderClick flips the column's flag
  // after each sort.
  m_sortDescending.fill(true);
  // The right press shows the page's menu; no second menu from the event that follows.
  setContextMenuPolicy(Qt::PreventContextMenu);
  viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
  connect(this, &CGridWidget::columnHeaderClicked, this, [this](int column) { OnHeaderClick(column); });
  connect(this, &CGridWidget::cellEdited, this, [this](int row, int column) { m_view.OnCellEdited(row, column); });
  // A press on a row's symbol marks it.
  connect(&RowHeader(), &QHeaderView::sectionPressed, this, [this](int section) { MarkRow(section + 1); });
}

// Keeps at most one symbol cell red: the old mark goes back to black before the new one is set.
// Row 0, or a row outside the grid, only clears the mark.
void CPortfolioGrid::MarkRow(int row) {
  CGridCore& core = Core();
  // The marked row may be gone by now if the grid has shrunk since, so it is checked against the
  // present row count.
  if (m_nMarkedRow != 0 && m_nMarkedRow <= core.RowCount()) {
    CGridStyle black;
    black.textColor = kBlack;
    core.SetCellStyle(m_nMarkedRow, 0, black);
  }
  m_nMarkedRow = 0;
  if (row < 1 || row > core.RowCount()) return;
  m_nMarkedRow = static_cast<uint16_t>(row);
  CGridStyle red;
  red.textColor = kRed;
  core.SetCellStyle(row, 0, red);
}

void CPortfolioGrid::OnHeaderClick(int column) {
  if (column < 0 || column >= static_cast<int>(m_sortDescending.size())) return;
  const bool descending = m_sortDescending[static_cast<size_t>(column)];
  m_view.SortByColumn(column, descending);
  m_sortDescending[static_cast<size_t>(column)] = !descending;
}

// Model indexes count from 0 without the header, grid rows from 1, hence the + 1. The result 0
// means that no cell is current, and callers test for it.
int CPortfolioGrid::CurrentRow() const {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.row() + 1 : 0;
}

int CPortfolioGrid::CurrentCol() const {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.column() + 1 : 0;
}

void CPortfolioGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex hit = indexAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    // The cell under the pointer becomes current before the menu opens, since the Modify and
    // Remove commands take their row from CurrentRow.
    if (hit.isValid()) setCurrentIndex(hit);
    m_view.ShowPortfolioMenu(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  CGridWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    const int row = hit.isValid() ? hit.row() + 1 : 0;
    // Only a press on the remark, column 12, marks its row; a press on another cell or on empty
    // space clears the mark.
    MarkRow(hit.isValid() && hit.column() + 1 == 12 ? row : 0);
  }
}

void CPortfolioGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex hit = indexAt(event->position().toPoint());
  // The remark is edited in place; any other cell of a holding changes the trade.
  if (hit.isValid() && hit.column() + 1 != 12 && hit.row() + 1 <= Core().RowCount()) {
    m_view.ModifyHolding(hit.row() + 1);
    event->accept();
    return;
  }
  CGridWidget::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------- view

CCorvantiViewPortfolio::CCorvantiViewPortfolio(QWidget* parent) : CCorvantiView(parent) {
  // The strings are registered before CreateGrid, which asks for the captions through
  // ApplyLanguage.
  RegisterPortfolioStrings();
  SetPageKind(kPageKind);
  const QScreen* screen = QGuiApplication::primaryScreen();
  m_nFontSize = (screen != nullptr && screen->geometry().width() > 800) ? 10 : 8;
  CreateGrid();
  RefreshGrid();
  // Price updates start this timer instead of adding up the holdings each time, so a burst of
  // quotes costs one summing of the totals.
  m_totalsTimer.setSingleShot(true);
  m_totalsTimer.setInterval(kTotalsDelayMs);
  connect(&m_totalsTimer, &QTimer::timeout, this, [this] {
    ShowTotalProfit(SumHoldings(m_holdings).profit);
    UpdateTotalsLine();
  });
}

CCorvantiViewPortfolio::~CCorvantiViewPortfolio() {
  // Every watcher and symbol request of this page goes with it.
  CloseData();
  m_subscriptions.clear();
  // Undoes the AttachView of showEvent, so that the frame's table does not go on holding a view
  // that is being destroyed.
  if (m_pHoldingTable != nullptr) m_pHoldingTable->DetachView(this);
}

// One runner shared by all portfolio views. While it is empty, RunTradeDialog executes the dialog
// itself; once set, the function stands in for exec and its result must be QDialog::Accepted for
// the trade to count.
std::function<int(CProfitLossDlg&)>& CCorvantiViewPortfolio::TradeDialogRunner() {
  static std::function<int(CProfitLossDlg&)> runner;
  return runner;
}

bool CCorvantiViewPortfolio::IsLoggedIn() const { return ViewHost().IsConnected() && GetItemTable() != nullptr; }

// Translates a grid row to its holding: row 1 is entry 0. The header row and rows past the end
// give null. The list keeps ownership, so the pointer must not be used after the entry is erased.
CPortfolioHolding* CCorvantiViewPortfolio::HoldingAtRow(int row) const {
  if (row < 1 || row > static_cast<int>(m_holdings.size())) return nullptr;
  return m_holdings[static_cast<size_t>(row - 1)].get();
}

void CCorvantiViewPortfolio::CreateGrid() {
  if (m_grid != nullptr) return;
  m_grid = new CPortfolioGrid(*this, this);
  m_grid->setObjectName(QStringLiteral("portfolioGrid"));
  CGridCore& core = m_grid->Core();
  core.SetDefaultRowHeight(22);
  core.SetRowHeight(0, 22);
  m_totals = new QLabel(this);
  m_totals->setAlignment(Qt::AlignCenter);
  m_totals->setAutoFillBackground(true);
  QPalette palette = m_totals->palette();
  palette.setColor(QPalette::Window, QColor(240, 233, 159));
  palette.setColor(QPalette::WindowText, Qt::black);
  m_totals->setPalette(palette);
  // Both calls reach through m_grid, so they can only come after the grid has been made.
  ApplyFont();
  ApplyLanguage();
}

// Applies m_nFontSize to the standard, column header and row header styles. It is run again
// whenever the size changes, and the lock holds the three style changes together.
void CCorvantiViewPortfolio::ApplyFont() {
  CGridCore& core = m_grid->Core();
  CGridUpdateLock lock(core);
  CGridStyle standard;
  standard.control = EGridControl::Static;
  standard.interior = kCellBack;
  standard.font = CGridFont{"Arial", static_cast<double>(m_nFontSize), 400, false};
  standard.hAlign = EGridHAlign::Centre;
  standard.readOnly = true;
  core.SetStandardStyle(standard);
  CGridStyle header;
  header.interior = kHeaderBack;
  header.font = CGridFont{"Arial", static_cast<double>(m_nFontSize), 700, false};
  core.SetColumnHeaderStyle(header);
  core.SetRowHeaderStyle(header);
}

void CCorvantiViewPortfolio::ApplyLanguage() {
  const auto captions = PortfolioCaptions();
  CGridCore& core = m_grid->Core();
  for (int c = 0; c < kPortfolioColumns; ++c) core.SetValue(0, c, captions[static_cast<size_t>(c)]);
}

// Gives each column a share of the width less 20 pixels, cut to whole pixels, and leaves the rest
// to the remark. At a width of 1030, w is 1010: column 1 gets 111, columns 2 and 3 get 50 each,
// columns 4 to 11 get 78 each and column 0 gets 60. That is 895 in all, so column 12 takes 115.
void CCorvantiViewPortfolio::LayoutColumns(int width) {
  const double w = width - 20;
  CGridCore& core = m_grid->Core();
  int used = 0;
  auto set = [&](int col, double share) {
    const int px = static_cast<int>(w * share);
    core.SetColWidth(col, px);
    used += px;
  };
  set(1, 0.11);
  set(2, 0.05);
  set(3, 0.05);
  for (int c = 4; c <= 11; ++c) set(c, 0.078);
  const int first = static_cast<int>(w * 0.06);
  core.SetColWidth(0, first);
  used += first;
  // In a very narrow window the rest can be zero or negative; the column then keeps 1 pixel.
  core.SetColWidth(12, std::max(1, static_cast<int>(w) - used));
}

void CCorvantiViewPortfolio::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  const int cx = width();
  const int cy = height();
  // The bottom 20 pixels belong to the totals label, and the grid's height stops at 0 when the
  // window is lower than that.
  m_grid->setGeometry(0, 0, cx, std::max(0, cy - 20));
  m_totals->setGeometry(0, std::max(0, cy - 20), cx, 20);
  // The columns share the width; a window first placed small (before the
  // frame lays it out) gets them again at its real width.
  if (cx > 0 && cx != m_nLaidOutWidth) {
    // Remembering the width means that a change of height alone leaves the column widths as they
    // are.
    m_nLaidOutWidth = cx;
    LayoutColumns(cx);
  }
  if (cx > 0) RefreshGrid();
}

void CCorvantiViewPortfolio::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // The frame's holdings table repaints the portfolio pages it holds.
  if (m_pHoldingTable == nullptr) {
    if (CCorvantiFrame* frame = CCorvantiFrame::Holding(this)) {
      m_pHoldingTable = frame->GetHoldingTable();
      if (m_pHoldingTable != nullptr) m_pHoldingTable->AttachView(this);
    }
  }
  // A page first shown while the connection is already up starts its requests here; m_bActivated
  // keeps later shows from doing it again.
  if (ViewHost().IsConnected() && !m_bActivated) OnAfterOnline();
}

// ---------------------------------------------------------------- rows

void CCorvantiViewPortfolio::FillHoldingRow(int index) {
  // Writes the cells that come from the trade itself. Columns 5 and 6 are also written by
  // UpdateHoldingRow, which handles what moves with the price.
  const CPortfolioHolding& h = *m_holdings[static_cast<size_t>(index)];
  CGridCore& core = m_grid->Core();
  for (int c : {0, 2, 3, 4, 5, 6, 12}) core.SetValue(index + 1, c, PortfolioCellText(h, c));
}

// Writes the cells that follow the price, on every matching quote, without touching the symbol or
// the remark. The index counts from 0, the grid row from 1. A profit of exactly zero is shown in
// blue, like a gain.
void CCorvantiViewPortfolio::UpdateHoldingRow(int index) {
  const CPortfolioHolding& h = *m_holdings[static_cast<size_t>(index)];
  CGridCore& core = m_grid->Core();
  const int row = index + 1;
  for (int c : {1, 5, 6, 7, 8, 9, 10, 11}) core.SetValue(row, c, PortfolioCellText(h, c));
  // Restyled only when the sign changes: a style change repaints the cell.
  const CGridColor wanted = h.m_dProfit >= 0 ? kBlue : kRed;
  if (core.Look(row, 10).textColor != wanted || core.Look(row, 11).textColor != wanted) {
    CGridStyle colour;
    colour.textColor = wanted;
    core.SetCellStyle(row, 10, colour);
    core.SetCellStyle(row, 11, colour);
  }
}

// Brings the whole grid in line with m_holdings: row count first, then the styles, then the cells.
// The inner block ends the update lock before the status text and the totals line are renewed.
void CCorvantiViewPortfolio::RefreshGrid() {
  if (m_grid == nullptr) return;
  CGridCore& core = m_grid->Core();
  {
    CGridUpdateLock lock(core);
    const int n = static_cast<int>(m_holdings.size());
    core.SetRowCount(n);
    // With no holdings the ranges below would run from row 1 to row 0, so they are skipped.
    if (n != 0) {
      CGridStyle edit;
      edit.control = EGridControl::Edit;
      edit.readOnly = false;
      edit.interior = CGridColor{255, 255, 255};
      CGridStyle left;
      left.hAlign = EGridHAlign::Left;
      CGridStyle right;
      right.hAlign = EGridHAlign::Right;
      core.SetRangeStyle(CGridRange{1, 12, n, 12}, edit);
      CGridStyle symbol;
      symbol.control = EGridControl::Edit;
      symbol.readOnly = false;
      // Column 0 and the remark are the editable ones; the standard style makes the others
      // read-only, and there a double click opens the trade dialog.
      core.SetRangeStyle(CGridRange{1, 0, n, 0}, symbol);
      core.SetRangeStyle(CGridRange{1, 1, n, 1}, left);
      core.SetRangeStyle(CGridRange{1, 2, n, 11}, right);
    }
    for (int i = 0; i < n; ++i) {
      FillHoldingRow(i);
      UpdateHoldingRow(i);
    }
  }
  ShowTotalProfit(SumHoldings(m_holdings).profit);
  UpdateTotalsLine();
}

// Repaints one holding and the totals. The index counts from 0, so callers holding a grid row pass
// row - 1; an index outside the list is ignored.
void CCorvantiViewPortfolio::RefreshRow(int index) {
  if (index < 0 || index >= static_cast<int>(m_holdings.size())) return;
  FillHoldingRow(index);
  UpdateHoldingRow(index);
  ShowTotalProfit(SumHoldings(m_holdings).profit);
  UpdateTotalsLine();
}

void CCorvantiViewPortfolio::ShowTotalProfit(double total) { SetStatusText(PortfolioStatusText(total)); }

void CCorvantiViewPortfolio::UpdateTotalsLine() {
  if (m_totals != nullptr) m_totals->setText(UiText(PortfolioTotalsLine(SumHoldings(m_holdings))));
}

// ---------------------------------------------------------------- live prices

void CCorvantiViewPortfolio::OnAfterOnline() {
  if (m_bActivated) return;
  m_bActivated = true;
  OnOnline();
}

// Requests every holding's symbol once per connection. Without a data client id it leaves
// m_bSubscribed false, so a later call can try again; after success further calls return at once
// until OnOffline or Serialize resets the flag.
void CCorvantiViewPortfolio::OnOnline() {
  if (!m_bActivated) return;
  if (!HasDataClientId()) TakeDataClientId();
  if (m_bSubscribed || !HasDataClientId()) return;
  m_bSubscribed = true;
  m_subscriptions.clear();
  m_requestCodes.clear();
  for (const auto& h : m_holdings)
    if (!h->m_strSymbol.empty()) RequestHoldingSymbol(h->m_strSymbol);
}

void CCorvantiViewPortfolio::OnOffline() {
  m_bActivated = false;
  m_bSubscribed = false;
  UnsubscribeAll();
  m_subscriptions.clear();
  m_requestCodes.clear();
  // The item codes must go as well, because OnSymbolRecord binds only holdings whose code is
  // empty. Otherwise the rows would not be bound or watched again on the next connection.
  for (auto& h : m_holdings) h->m_strItemCode.clear();
}

void CCorvantiViewPortfolio::RequestHoldingSymbol(const std::string& symbol) {
  const std::string code = NormalizeHoldingSymbol(symbol);
  if (code.empty()) return;
  // The reply is matched with the code as the holding has it (the record's
  // own code may be written otherwise, "00005" for "5").
  const uint16_t serial = m_nNextRequest++;
  // The code is stored under its serial before the request goes out, so that it is already there
  // for any reply; a result of 0 takes the entry back out.
  m_requestCodes[serial] = code;
  if (RequestSymbol(code, kRecordTag, serial) == 0) m_requestCodes.erase(serial);
}

void CCorvantiViewPortfolio::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  if (tag1 != kRecordTag) return;
  std::string code;
  if (auto it = m_requestCodes.find(tag2); it != m_requestCodes.end()) {
    code = it->second;
    // Each serial is used up by its first reply. A reply with an unknown serial falls back to the
    // record's own code.
    m_requestCodes.erase(it);
  } else if (record != nullptr) {
    code = NormalizeHoldingSymbol(record->GetCode());
  }
  OnSymbolRecord(record, code);
}

// Returns the position of a code in m_watchCodes, adding it when it is new. The position travels
// as the second tag of a subscription and comes back in OnItemUpdate, so entries must keep their
// places: removing or reordering them would send quotes to the wrong code.
uint16_t CCorvantiViewPortfolio::WatchIndex(const std::string& itemCode) {
  const auto it = std::find(m_watchCodes.begin(), m_watchCodes.end(), itemCode);
  if (it != m_watchCodes.end()) return static_cast<uint16_t>(it - m_watchCodes.begin());
  m_watchCodes.push_back(itemCode);
  return static_cast<uint16_t>(m_watchCodes.size() - 1);
}

// Handles the answer to a symbol request. A complete symbol binds one holding and gets it a price;
// any other reply is reported and clears the figures of a row with that code. A null record
// changes nothing.
void CCorvantiViewPortfolio::OnSymbolRecord(CSymbolRecord* record, const std::string& code) {
  if (record == nullptr) return;
  if (HasCompleteSymbol(record->GetCode())) {
    size_t index = m_holdings.size();
    for (size_t i = 0; i < m_holdings.size(); ++i)
      if (m_holdings[i]->m_strSymbol == code && m_holdings[i]->m_strItemCode.empty()) {
        // The first row not yet bound is taken. When two rows hold the same symbol, each has its
        // own request, so the first reply binds the upper row and the second reply the lower one.
        index = i;
        break;
      }
    if (index == m_holdings.size()) return;
    CPortfolioHolding& h = *m_holdings[index];
    // Bound to the item under the record's own code, the one the quote
    // tables know it by.
    h.m_strItemCode = NormalizeHoldingSymbol(record->GetCode());
    // Instruments without a last price are valued at the side they close on.
    if (CSymbolFieldSet::FromRecord(record).HasFieldId(kPortfolioLastField))
      h.m_nPriceField = kPortfolioLastField;
    else
      h.m_nPriceField = h.m_nSide == 1 ? kPortfolioAskField : kPortfolioBidField;
    h.m_strName = record->GetNameByLanguage(GetUiLanguage());
    double price = 0.0;
    // Another row with the same item code and price field may already have the price. It is then
    // copied and no second subscription is made; h itself is left out of the search. A price that
    // is not positive counts as 0.
    if (FindPriceSource(m_holdings, h.m_strItemCode, h.m_nPriceField, price, &h)) {
      h.m_dCurrentPrice = price > 0 ? price : 0.0;
      RecalcHolding(&h);
      RefreshRow(static_cast<int>(index));
    } else {
      RecalcHolding(&h);
      RefreshRow(static_cast<int>(index));
      SubscribeHolding(h.m_strSymbol, h.m_nPriceField);
    }
    return;
  }
  const std::string text = PortfolioItemFailureText(record->GetErrorReason(), code);
  PostMarqueeNews(69, text, 2);
  // A symbol that is missing (not merely refused) is also written to a fresh
  // connection log, which replaces any log shown before.
  if (record->GetErrorReason() != 1) GetLinkShell().ShowConnectionLogLine(text);
  SetStatusText(text);
  for (auto& h : m_holdings) {
    if (h->m_strSymbol != code) continue;
    h->m_strName = "N/A";
    h->m_strItemCode.clear();
    // Zeroed so that the failed holding adds nothing from earlier prices to the totals that
    // RefreshGrid is about to sum.
    h->m_dCurrentPrice = h->m_dCost = h->m_dMarketValue = h->m_dProfit = h->m_dProfitPercent = 0.0;
    break;
  }
  RefreshGrid();
}

// Subscribes under the record's own code, but files the subscription under the symbol as the
// holding has it together with the field. If the symbol has no record, nothing is subscribed.
void CCorvantiViewPortfolio::SubscribeHolding(const std::string& symbol, uint16_t priceField) {
  const CSymbolRecord* record = FindSymbol(symbol);
  if (record == nullptr) return;
  const std::string code = NormalizeHoldingSymbol(record->GetCode());
  SubscribeItem(code, priceField, kPriceTag, WatchIndex(code));
  m_subscriptions[SubscriptionKey(symbol, priceField)] = priceField;
}

void CCorvantiViewPortfolio::UnsubscribeHolding(const std::string& symbol, uint16_t priceField) {
  const CSymbolRecord* record = FindSymbol(symbol);
  if (record == nullptr) return;
  const std::string code = NormalizeHoldingSymbol(record->GetCode());
  // Code, field, tag and watch index are formed just as in SubscribeHolding, so that the call
  // names the same watcher.
  UnsubscribeItem(code, priceField, kPriceTag, WatchIndex(code));
  m_subscriptions.erase(SubscriptionKey(symbol, priceField));
}

// Rows with the same code and field share one subscription, so it ends only when no other row
// needs it. The caller passes the old symbol, code and field, and excludes the row being changed;
// after a removal the list no longer has the row and nothing is excluded.
void CCorvantiViewPortfolio::DropSubscriptionIfUnused(const std::string& symbol, const std::string& itemCode,
                                                      uint16_t priceField, const CPortfolioHolding* excluded) {
  if (itemCode.empty()) return;
  double price = 0.0;
  if (!FindPriceSource(m_holdings, itemCode, priceField, price, excluded)) UnsubscribeHolding(symbol, priceField);
}

void CCorvantiViewPortfolio::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& code, uint16_t fieldId,
                                          int kind, const std::string& value) {
  // The second tag is the position that WatchIndex gave out; the code of the update itself serves
  // only when that position is out of range.
  if (tag1 != kPriceTag) return;
  // The watcher's own code, as the page subscribed it.
  const std::string itemCode = tag2 < m_watchCodes.size() ? m_watchCodes[tag2] : NormalizeHoldingSymbol(code);
  OnFieldValue(itemCode, fieldId, kind, value);
}

// Applies one quote to every row bound to this code and field, so two trades in the same item move
// together. Only the rows are written at once; the totals wait for the timer.
void CCorvantiViewPortfolio::OnFieldValue(const std::string& code, uint16_t fieldId, int, const std::string& value) {
  const double v = LeadingNumber(value);
  bool matched = false;
  // The rows' cells go out as one block each.
  CGridUpdateLock lock(m_grid->Core());
  for (size_t i = 0; i < m_holdings.size(); ++i) {
    CPortfolioHolding& h = *m_holdings[i];
    if (h.m_nPriceField != fieldId || h.m_strItemCode != code) continue;
    h.m_dCurrentPrice = v;
    RecalcHolding(&h);
    UpdateHoldingRow(static_cast<int>(i));
    matched = true;
  }
  // A running timer is not restarted, since a steady stream of quotes would then keep pushing the
  // totals back.
  if (matched && !m_totalsTimer.isActive()) m_totalsTimer.start();
}

// ---------------------------------------------------------------- trades

bool CCorvantiViewPortfolio::RunTradeDialog(CProfitLossDlg& dialog) {
  auto& runner = TradeDialogRunner();
  const int result = runner ? runner(dialog) : dialog.exec();
  return result == QDialog::Accepted;
}

void CCorvantiViewPortfolio::AddHolding() {
  const int count = static_cast<int>(m_holdings.size());
  // The current row number, counted from 1, is also the index just below it: with row 2 current,
  // the trade goes in at index 2 and appears as row 3. With no current cell it goes to the top.
  const int index = std::clamp(m_grid->CurrentRow(), 0, count);
  CProfitLossDlg dialog(this);
  dialog.SetEntry(NewTradeEntry());
  dialog.SetCaption(kIdsAddTrade);
  if (!RunTradeDialog(dialog)) return;
  auto h = std::make_unique<CPortfolioHolding>();
  if (!ApplyTradeEntry(dialog.GetEntry(), *h)) {
    GetPromptService().ShowMessage(this, QStringLiteral("Symbol can't be empty"), EPromptIcon::kWarning);
    return;
  }
  // The target shows at once, not only with the first price.
  RecalcHolding(h.get());
  // Copied now, because h is empty once it has been moved into the list.
  const std::string symbol = h->m_strSymbol;
  m_holdings.insert(m_holdings.begin() + index, std::move(h));
  RefreshGrid();
  // Offline, the request is left out; OnOnline asks for all symbols when the connection comes.
  if (IsLoggedIn() && m_bSubscribed) RequestHoldingSymbol(symbol);
}

// Runs the dialog on a holding and takes over the result. The old symbol, item code and price
// field are kept from before the dialog, since they are needed later to tell what changed and to
// end the old subscription.
void CCorvantiViewPortfolio::ModifyHolding(int row) {
  CPortfolioHolding* h = HoldingAtRow(row);
  if (h == nullptr) return;
  const std::string oldSymbol = h->m_strSymbol;
  const std::string oldItemCode = h->m_strItemCode;
  const uint16_t oldField = h->m_nPriceField;
  CProfitLossDlg dialog(this);
  dialog.SetEntry(TradeEntryOf(*h));
  dialog.SetCaption(kIdsModifyTrade);
  if (!RunTradeDialog(dialog)) return;
  // The dialog may have outlived the row (a refresh from the frame).
  h = HoldingAtRow(row);
  if (h == nullptr) return;
  // The entry is applied to a copy, so a rejected one leaves the holding as it was.
  CPortfolioHolding changed = *h;
  if (!ApplyTradeEntry(dialog.GetEntry(), changed)) {
    GetPromptService().ShowMessage(this, QStringLiteral("Symbol can't be empty"), EPromptIcon::kWarning);
    return;
  }
  changed.m_dProfit = changed.m_dCost = changed.m_dMarketValue = changed.m_dProfitPercent = 0.0;
  changed.m_nReserved = 0;
  *h = changed;
  if (!IsLoggedIn() || !m_bSubscribed) {
    RecalcHolding(h);
    RefreshGrid();
    return;
  }
  // With symbol and price field unchanged, the binding and the subscription still hold, so new
  // figures are enough.
  if (h->m_strSymbol == oldSymbol && h->m_nPriceField == oldField) {
    RecalcHolding(h);
    RefreshRow(row - 1);
    return;
  }
  h->m_dCurrentPrice = 0.0;
  // An empty item code stops quotes for the old item from reaching this row and lets
  // OnSymbolRecord bind it again when the reply to the request below arrives.
  h->m_strItemCode.clear();
  DropSubscriptionIfUnused(oldSymbol, oldItemCode, oldField, h);
  RefreshGrid();
  RequestHoldingSymbol(h->m_strSymbol);
}

void CCorvantiViewPortfolio::ModifyCurrentHolding() {
  const int row = m_grid->CurrentRow();
  if (row != 0) ModifyHolding(row);
}

void CCorvantiViewPortfolio::RemoveHolding(int row) {
  CPortfolioHolding* h = HoldingAtRow(row);
  if (h == nullptr) return;
  if (!GetPromptService().AskYesNo(this, QString(), UiText(RemoveTradeQuestion(h->m_strSymbol, row)))) return;
  // The holding is taken out of the list before the erase, because its symbol, code and field are
  // still needed to drop the subscription.
  std::unique_ptr<CPortfolioHolding> removed = std::move(m_holdings[static_cast<size_t>(row - 1)]);
  m_holdings.erase(m_holdings.begin() + (row - 1));
  // The mark is tied to a row number, so it would otherwise pass to the holding that moves up into
  // this row.
  m_grid->MarkRow(0);
  DropSubscriptionIfUnused(removed->m_strSymbol, removed->m_strItemCode, removed->m_nPriceField, nullptr);
  RefreshGrid();
}

// Gives a holding a new symbol after an edit in the grid. The old binding is cleared even offline;
// online, the old subscription is dropped if no other row needs it and the new symbol is
// requested.
void CCorvantiViewPortfolio::ChangeHoldingSymbol(int row, const std::string& text) {
  CPortfolioHolding* h = HoldingAtRow(row);
  if (h == nullptr || text == h->m_strSymbol) return;
  const std::string oldSymbol = h->m_strSymbol;
  const std::string oldItemCode = h->m_strItemCode;
  h->m_strSymbol = text;
  h->m_strItemCode.clear();
  if (IsLoggedIn() && m_bSubscribed) {
    DropSubscriptionIfUnused(oldSymbol, oldItemCode, h->m_nPriceField, h);
    RequestHoldingSymbol(text);
  }
}

void CCorvantiViewPortfolio::OnCellEdited(int row, int column) {
  CGridCore& core = m_grid->Core();
  if (column == 0) {
    const std::string text = NormalizeHoldingSymbol(core.Value(row, 0));
    // The normalized form is written back, so that the cell shows the symbol as it is compared and
    // requested. An empty symbol is not taken over into the holding.
    core.SetValue(row, 0, text);
    if (!text.empty()) ChangeHoldingSymbol(row, text);
  } else if (column == 12) {
    if (CPortfolioHolding* h = HoldingAtRow(row)) h->m_strRemark = core.Value(row, 12);
  }
}

// Reorders the list itself, not just the display, so the new order is also the one that is saved.
// Quotes still find their rows, as they are matched by code and field.
void CCorvantiViewPortfolio::SortByColumn(int column, bool descending) {
  SortHoldings(m_holdings, column, descending);
  m_grid->MarkRow(0);
  RefreshGrid();
}

// ---------------------------------------------------------------- commands

void CCorvantiViewPortfolio::ShowPortfolioMenu(const QPoint& globalPos) {
  // Each entry carries its command id as data, the same ids that OnViewCommand switches on. Modify
  // and Remove are greyed while there are no holdings.
  QMenu menu(this);
  const bool rows = !m_holdings.empty();
  menu.addAction(QStringLiteral("&Add Trade"))->setData(int{kCmdAddTrade});
  QAction* modify = menu.addAction(QStringLiteral("&Modify Trade"));
  modify->setData(int{kCmdModifyTrade});
  modify->setEnabled(rows);
  QAction* remove = menu.addAction(QStringLiteral("&Remove Trade"));
  remove->setData(int{kCmdRemoveTrade});
  remove->setEnabled(rows);
  menu.addSeparator();
  menu.addAction(QStringLiteral("&Export Data"))->setData(int{kCmdExportData});
  menu.addSeparator();
  QMenu* split = AddSplitWindowMenu(menu);
  split->addAction(QStringLiteral("Zoom Splitter Window"))->setData(int{kCmdZoomPane});
  RunViewMenu(menu, globalPos);
}

// Returns true for commands that belong to this page, even when there was nothing to act on, and
// false for the rest.
bool CCorvantiViewPortfolio::OnViewCommand(int commandId) {
  switch (commandId) {
    case kCmdAddTrade: AddHolding(); return true;
    case kCmdModifyTrade: ModifyCurrentHolding(); return true;
    case kCmdRemoveTrade: RemoveHolding(m_grid->CurrentRow()); return true;
    case kCmdExportData: ExportCsv(); return true;
    case kCmdSortAscending:
    case kCmdSortDescending: {
      const int column = m_grid->CurrentCol();
      if (column != 0) SortByColumn(column, commandId == kCmdSortDescending);
      return true;
    }
    case kCmdPrint: RunGridPrintCommand(*this, [this](QPrinter& printer) { return PrintPages(printer); }); return true;
    default: return false;
  }
}

bool CCorvantiViewPortfolio::IsViewCommandEnabled(int commandId) const {
  switch (commandId) {
    case kCmdRemoveTrade: return HoldingAtRow(m_grid->CurrentRow()) != nullptr;
    case kCmdSortAscending:
    case kCmdSortDescending: return m_holdings.size() > 1 && m_grid->CurrentCol() != 0;
    default: return true;
  }
}

// Keeps the size between 5 and 23 together with DecreaseFont; Serialize holds a loaded size to the
// same range.
void CCorvantiViewPortfolio::IncreaseFont() {
  if (m_nFontSize >= 23) return;
  ++m_nFontSize;
  ApplyFont();
}

void CCorvantiViewPortfolio::DecreaseFont() {
  if (m_nFontSize <= 5) return;
  --m_nFontSize;
  ApplyFont();
}

void CCorvantiViewPortfolio::GetCaption() {
  // The document's title names the workspace and the page, as the print
  // header shows it.
  CCorvantiDoc* document = GetDocument();
  const CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  if (document == nullptr || frame == nullptr) return;
  const std::string name = PageFileTitle(GetFilePath());
  document->SetTitle(frame->GetWorkspacePath() + "\\" + (name.empty() ? std::string("Portfolio") : name));
}

bool CCorvantiViewPortfolio::ExportCsv() {
  CFileQuestion question;
  question.kind = CFileQuestion::kSave;
  question.folder = QFile::decodeName(GetProgramFolder().string().c_str());
  question.filters = QStringList{QStringLiteral("CSV Files (*.csv)")};
  question.defaultSuffix = QStringLiteral("csv");
  question.confirmOverwrite = true;
  const QStringList chosen = GetPromptService().AskFiles(this, question);
  // A cancelled dialog also returns false, but without a message.
  if (chosen.isEmpty()) return false;
  return ExportCsvTo(QFile::encodeName(chosen.front()).toStdString());
}

bool CCorvantiViewPortfolio::ExportCsvTo(const std::string& path) {
  if (!IsCsvName(path)) {
    GetPromptService().ShowMessage(
        this, QStringLiteral("The data is exported to CSV files only: choose a name ending in \".csv\"."),
        EPromptIcon::kWarning);
    return false;
  }
  const CGridCore& core = m_grid->Core();
  std::vector<std::vector<std::string>> rows;
  // Row 0 holds the captions, so the file starts with them, and a page without holdings still
  // exports that one row.
  for (int r = 0; r <= core.RowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < kPortfolioColumns; ++c) cells.push_back(core.Value(r, c));
    rows.push_back(std::move(cells));
  }
  std::string error;
  if (!AtomicWriteFile(path, BuildPortfolioCsv(rows), &error)) {
    GetPromptService().ShowMessage(
        this, QFile::decodeName(path.c_str()) + QStringLiteral("\n") + QString::fromStdString(error),
        EPromptIcon::kWarning);
    return false;
  }
  return true;
}

bool CCorvantiViewPortfolio::PrintPages(QPrinter& printer) {
  CGridPrintJob job;
  job.title = QStringLiteral("Portfolio Page");
  // The footer is the label's present text, so the printout carries the same totals as the screen.
  job.footer = m_totals->text();
  return PrintGridPages(printer, *this, m_grid->Core(), job, m_print);
}

// ---------------------------------------------------------------- stored form

void CCorvantiViewPortfolio::Serialize(CArchive& ar) {
  // The page's form stands alone: no base view block in front of it.
  if (ar.IsStoring()) {
    CPortfolioFileView view;
    const CGridCore& core = m_grid->Core();
    view.fontSize = m_nFontSize;
    view.rowCount = core.RowCount();
    view.colCount = core.ColCount();
    // Row 0 and column 0 are included, so each list has one entry more than its count.
    for (int r = 0; r <= view.rowCount; ++r) view.rowHeights.push_back(core.RowHeight(r));
    for (int c = 0; c <= view.colCount; ++c) view.colWidths.push_back(core.ColWidth(c));
    WritePortfolio(ar, m_holdings, view);
    return;
  }
  CPortfolioFileData data = ReadPortfolio(ar);
  // Loaded holdings are added behind those already in the list, which is not cleared here.
  for (auto& h : data.holdings) m_holdings.push_back(std::move(h));
  std::vector<int32_t> heights;
  if (data.view) {
    m_nFontSize = std::clamp<int16_t>(data.view->fontSize, 5, 23);
    heights = data.view->rowHeights;
    ApplyFont();
  }
  // This must come before the heights are applied, since it gives the grid the rows they belong
  // to.
  RefreshGrid();
  CGridCore& core = m_grid->Core();
  // Stops at the shorter of the grid and the stored list, and skips heights outside 1 to 999.
  // Stored column widths are not applied here; LayoutColumns works them out from the window.
  for (int r = 0; r <= core.RowCount() && static_cast<size_t>(r) < heights.size(); ++r)
    if (heights[static_cast<size_t>(r)] > 0 && heights[static_cast<size_t>(r)] < 1000)
      core.SetRowHeight(r, heights[static_cast<size_t>(r)]);
  if (IsLoggedIn() && m_bSubscribed) {
    // OnOnline returns early while this flag is set, so it is reset to have the symbols of the
    // loaded holdings requested too.
    m_bSubscribed = false;
    OnOnline();
  }
}
