/*
 * Watches symbols for price alerts: alert items are drawn in a grid, their symbols are asked for
 * at the data feed, and incoming values are tested against the items' limits. Control runs from
 * RequestRowSymbol to the record answering it in SetRowSymbol, which subscribes the value fields,
 * then to CheckAlerts and, on a match, RaiseHit. The items in m_items are the shared state:
 * editing finds them by row, feed replies by tag. A row must be unsubscribed before its symbol or
 * tag changes, because both name the subscription. CMinderHitModel keeps the alert lines and hands
 * them to the list in batches.
 */
#include "pages/minder/ui/minder_view.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "pages/forex/ui/currency_dlg.h"
#include "pages/minder/minder_hit_list.h"
#include "pages/minder/minder_page_file.h"
#include "pages/minder/minder_rules.h"
#include "pages/minder/minder_sort.h"
#include "pages/minder/minder_texts.h"
#include "pages/minder/ui/mind_grid.h"
#include "pages/minder/ui/minder_edit_dlg.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/icon_button.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/doc/minder_item.h"
#include "shell/ui/app.h"
#include "shell/ui/split/splitter_bar.h"
#include "shell/ui/view/print_job.h"
#include "shell/ui/view/view_host.h"
#include "store/common/exchange_clock.h"
#include "store/symbols/symbol_record.h"
#include "studies/framework/ui/minder_notice_wnd.h"

using namespace minder;

namespace {

// Icons of the two buttons.
constexpr int kIconDelete = 516;
constexpr int kIconSave = 515;
// Strip under the splitter bar holding the boxes and buttons.
constexpr int kStripHeight = 30;
constexpr int kSplitterHeight = 5;

// A 32-bit item tag travels as the view watcher's two 16-bit tags, so a
// watcher is told apart from another of the same page by its row's tag.
uint16_t TagHigh(int32_t tag) { return static_cast<uint16_t>(static_cast<uint32_t>(tag) >> 16); }
uint16_t TagLow(int32_t tag) { return static_cast<uint16_t>(static_cast<uint32_t>(tag) & 0xFFFFu); }
// Inverse of TagHigh and TagLow: tag 65541 travels as 1 and 5 and comes back as 1 * 65536 + 5. The
// shift is done unsigned, so a high half of 0x8000 or more does not shift into a sign bit.
int32_t JoinTag(uint16_t high, uint16_t low) { return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | low); }

std::string TrimUpper(std::string_view text) {
  std::string out(Trim(text));
  // The cast to unsigned char is required: toupper is undefined for negative values, which bytes
  // above 127 have where char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool SameSymbol(const std::string& a, const std::string& b) {
  // The size test comes first because std::equal reads as many characters from b as a has. Only
  // case is ignored, not blanks, so callers pass trimmed text.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A limit as its cell and the edit dialog show it: every digit kept (a
// short "%g" form would round 1234567 to 1.23457e+06 and lose it on OK).
std::string LimitText(double limit) { return limit < 0 ? std::string() : FormatLimit(limit); }

}  // namespace

// ---------------------------------------------------------------- hit list

CMinderHitModel::CMinderHitModel(QObject* parent) : QAbstractListModel(parent), m_timer(new QTimer(this)) {
  // Single shot: one timer run covers one batch, and AddNewest starts the next run when another
  // line arrives.
  m_timer->setSingleShot(true);
  m_timer->setInterval(kBatchMs);
  connect(m_timer, &QTimer::timeout, this, &CMinderHitModel::Flush);
}

int CMinderHitModel::rowCount(const QModelIndex& parent) const {
  // The view is told only of lines already announced to it. With 10 lines of which 3 wait, the
  // count is 7 until Flush. A valid parent has no children, as the list is flat.
  return parent.isValid() ? 0 : static_cast<int>(m_lines.size() - m_waiting);
}

QVariant CMinderHitModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // Waiting lines sit at the front of the deque, so view rows start behind them: with 3 waiting,
  // row 0 reads m_lines[3]. That is the same line the view had at row 0 before the 3 arrived.
  return UiText(m_lines[m_waiting + static_cast<size_t>(index.row())]);
}

void CMinderHitModel::AddNewest(std::string line) {
  m_lines.push_front(std::move(line));
  ++m_waiting;
  // A running timer is left alone. Restarting it for each line would push the batch back again and
  // again under a steady stream of alerts.
  if (!m_timer->isActive()) m_timer->start();
}

void CMinderHitModel::Flush() {
  m_timer->stop();
  if (m_waiting == 0) return;
  // m_waiting must drop to 0 between the begin and end calls: Qt expects rowCount to give the old
  // count before the insertion and the new one after it. Three waiting lines are announced as rows
  // 0 to 2.
  beginInsertRows(QModelIndex(), 0, static_cast<int>(m_waiting) - 1);
  m_waiting = 0;
  endInsertRows();
}

void CMinderHitModel::Remove(std::vector<int> rows) {
  Flush();
  // Sorted from the highest row down, so erasing one line does not shift the rows still to be
  // erased. Duplicates become neighbours and are dropped next: 2, 5, 2 turns into 5, 2.
  std::sort(rows.rbegin(), rows.rend());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int row : rows) {
    if (row < 0 || row >= rowCount()) continue;
    beginRemoveRows(QModelIndex(), row, row);
    m_lines.erase(m_lines.begin() + row);
    endRemoveRows();
  }
}

// ---------------------------------------------------------------- page

struct CCorvantiViewMinder::CPrintState {
  std::vector<CPrintPage> pages;
  // Pointers into m_items, not owned: they hold only as long as those items exist, so the state is
  // dropped when the job ends.
  std::vector<const CMinderItem*> items;
  // A copy of the lines, so alerts raised after the print plan was made cannot shift the line
  // numbers that the plan refers to.
  std::vector<std::string> hits;
};

CCorvantiViewMinder::CCorvantiViewMinder(QWidget* parent) : CCorvantiView(parent) {
  RegisterMinderStrings();
  setObjectName(QStringLiteral("minderView"));
  m_grid = new CMindGrid(this, this);
  CGridCore& core = m_grid->Core();
  core.SetRowCount(kGridRows);
  core.SetColCount(kLastColumn);
  CGridStyle header;
  header.control = EGridControl::Static;
  header.readOnly = true;
  header.interior = CGridColor{192, 192, 192};
  header.frame = EGridFrame::Raised;
  header.font = CGridFont{"Arial", 9, 200, false};
  core.SetColumnHeaderStyle(header);
  CGridStyle symbols;
  symbols.control = EGridControl::Edit;
  symbols.readOnly = false;
  symbols.interior = CGridColor{192, 192, 192};
  symbols.frame = EGridFrame::Raised;
  symbols.font = CGridFont{"Arial", 10, 700, false};
  // Column 0 is the grid's row header, yet it is editable: typing a symbol there creates, changes
  // or removes the row's item through OnCellEdited.
  core.SetRowHeaderStyle(symbols);
  CGridStyle cells;
  cells.control = EGridControl::Static;
  cells.readOnly = true;
  cells.interior = CGridColor{246, 242, 238};
  cells.font = CGridFont{"Arial", 9, 500, false};
  core.SetStandardStyle(cells);
  // The limits are typed into their cells; the remark goes through the dialog.
  CGridStyle limits;
  limits.control = EGridControl::Edit;
  limits.readOnly = false;
  limits.interior = CGridColor{244, 232, 223};
  // Laid over the standard style, which is read only, so among the ordinary cells just the limit
  // columns can be typed into.
  core.SetRangeStyle({1, kFirstLimitColumn, kGridRows, kLastLimitColumn}, limits);
  core.SetRowHeight(0, 22);
  core.SetDefaultRowHeight(20);
  core.SetColWidth(0, 80);
  m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  // Sets the column captions only, as the two boxes do not exist yet; SetCaptions tests them for
  // null. The second call further down gives the boxes their text.
  SetCaptions();
  // Both grid signals are queued, so the slots run from the event loop once the grid has finished
  // its own handling. They redraw the whole grid or open a modal dialog, which should not happen
  // inside the grid's emit.
  connect(m_grid, &CMindGrid::minderCellEdited, this, &CCorvantiViewMinder::OnCellEdited, Qt::QueuedConnection);
  connect(m_grid, &CMindGrid::minderCellRClick, this, &CCorvantiViewMinder::OnCellRightClick, Qt::QueuedConnection);

  m_splitter = new CSplitterBar(this);
  m_splitter->Create(0, QRect(0, 0, 100, kSplitterHeight), this, kIdSplitter);
  connect(m_splitter, &CSplitterBar::Notify, this, [this](CSplitterBar*, int, int code, int delta) {
    if (code == CSplitterBar::kBarMoved) OnSplitterMoved(delta);
  });

  m_hits = new CMinderHitModel(this);
  m_hitList = new CStripedModelListBox(this);
  m_hitList->setObjectName(QStringLiteral("minderHitList"));
  m_hitList->setModel(m_hits);
  m_hitList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const QFont fixed = CCorvantiApp::GetFixedFont(-2);
  m_hitList->setFont(fixed);

  m_soundBox = new QCheckBox(this);
  m_soundBox->setObjectName(QStringLiteral("check1272"));
  m_soundBox->setFont(fixed);
  m_popupBox = new QCheckBox(this);
  m_popupBox->setObjectName(QStringLiteral("check1333"));
  m_popupBox->setFont(fixed);
  // Connected to clicked, not toggled: clicked fires for the user's action only, so setChecked
  // from SetSoundFlag or SetPopupFlag does not come back here.
  connect(m_soundBox, &QCheckBox::clicked, this, [this](bool on) { m_soundFlag = on ? 1 : 0; });
  connect(m_popupBox, &QCheckBox::clicked, this, [this](bool on) {
    m_popupFlag = on ? 1 : 0;
    // m_notice is created further down in this constructor. The handler needs it only on a click,
    // which cannot arrive before the constructor returns.
    m_notice->SetShowOnNext(on);
  });
  m_deleteButton = new CIconButton(this);
  m_deleteButton->setObjectName(QStringLiteral("button1701"));
  m_deleteButton->SetIconById(kIconDelete);
  m_deleteButton->SetTipText(MinderUiText(kIdsDeleteTip));
  m_saveButton = new CIconButton(this);
  m_saveButton->setObjectName(QStringLiteral("button1700"));
  m_saveButton->SetIconById(kIconSave);
  m_saveButton->SetTipText(MinderUiText(kIdsSaveToFileTip));
  connect(m_deleteButton, &QPushButton::clicked, this, &CCorvantiViewMinder::DeleteSelectedHits);
  connect(m_saveButton, &QPushButton::clicked, this, &CCorvantiViewMinder::SaveHitListToFile);

  // The notice tells the page when its user unticks "Show on Next": no
  // more notices from this page until the page's box is ticked again.
  m_notice = std::make_unique<CMinderNoticeWnd>();
  // The handler below closes the circle between box and notice: ticking the box informs the
  // notice, and a change in the notice goes to SetPopupFlag, which sets the box without a clicked
  // signal, so the two do not call each other endlessly.
  m_notice->SetOwner(this, 0);
  m_notice->SetShowOnNextHandler([this](bool on) { SetPopupFlag(on); });

  for (QWidget* w :
       {static_cast<QWidget*>(m_hitList->viewport()), static_cast<QWidget*>(m_grid->ColumnHeader().viewport()),
        static_cast<QWidget*>(m_grid->viewport()), static_cast<QWidget*>(m_grid->RowHeader().viewport()),
        static_cast<QWidget*>(m_soundBox), static_cast<QWidget*>(m_popupBox)})
    w->installEventFilter(this);
  SetCaptions();
  Layout(width(), height(), static_cast<int>(height() * 0.6));
  RefreshGrid();
}

CCorvantiViewMinder::~CCorvantiViewMinder() {
  // Unsubscribing needs the symbol and tag of each item, so it comes before the items are
  // destroyed and before CloseData.
  if (IsLoggedIn())
    for (const auto& item : m_items) UnsubscribeRow(*item);
  m_items.clear();
  CloseData();
}

bool CCorvantiViewMinder::IsLoggedIn() const { return ViewHost().IsConnected(); }

void CCorvantiViewMinder::SetCaptions() {
  CGridCore& core = m_grid->Core();
  for (int col = 1; col <= kLastColumn; ++col) core.SetValue(0, col, MinderText(ColumnCaptionId(col)));
  if (m_soundBox) m_soundBox->setText(MinderUiText(kIdsSoundAlarm));
  if (m_popupBox) m_popupBox->setText(MinderUiText(kIdsPopupMinder));
}

// ---------------------------------------------------------------- layout

void CCorvantiViewMinder::Layout(int cx, int cy, int gridHeight) {
  // The grid gets at least 20 pixels and otherwise leaves room for the bar and the strip. The
  // inner max keeps the upper bound from falling below 20 in a very low window, since std::clamp
  // is undefined when its bounds cross. At height 400 the bound is 400 - 5 - 30 = 365.
  const int a = std::clamp(gridHeight, 20, std::max(20, cy - kSplitterHeight - kStripHeight));
  m_gridHeight = a;
  m_grid->setGeometry(0, 0, cx, a);
  CGridCore& core = m_grid->Core();
  // The 80 is the width given to the symbol column in the constructor. Integer division shares out
  // the rest; in a narrow window the columns stop shrinking at 20 pixels.
  const int width = std::max(20, (cx - 80 - 16) / kLastColumn);
  for (int col = 1; col <= kLastColumn; ++col) core.SetColWidth(col, width);
  m_splitter->setGeometry(0, a, cx, kSplitterHeight);
  // The travel left to the bar on each side: upwards until the grid is 20 pixels high, downwards
  // until 20 pixels of hit list remain. At height 400 with a grid of 240 that is 220 and 105.
  m_splitter->MoveBar(std::max(0, a - 20), std::max(0, cy - a - kSplitterHeight - kStripHeight - 20));
  m_strip = QRect(0, a + kSplitterHeight, cx, kStripHeight);
  const int y = m_strip.top() + 3;
  m_soundBox->setGeometry(20, y, 150, 22);
  m_popupBox->setGeometry(160, y, 260, 22);
  m_deleteButton->setGeometry(440, y, 20, 22);
  m_saveButton->setGeometry(480, y, 20, 22);
  // QRect::bottom is the last row inside the rectangle, hence the 1. With the strip at 245 to 274
  // the list starts at 275 and, in a page of height 400, is 125 high.
  m_hitList->setGeometry(0, m_strip.bottom() + 1, cx, std::max(0, cy - m_strip.bottom() - 1));
  update();
}

void CCorvantiViewMinder::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  // Each resize sets the split from the height alone: a page 500 high gets a grid of 300, whatever
  // position the bar was dragged to.
  Layout(width(), height(), static_cast<int>(height() * 0.6));
}

// The delta is relative to the current grid height, so m_gridHeight must hold the clamped height
// that Layout really used, not the one it was asked for.
void CCorvantiViewMinder::OnSplitterMoved(int delta) { Layout(width(), height(), m_gridHeight + delta); }

void CCorvantiViewMinder::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(m_strip, palette().button());
}

void CCorvantiViewMinder::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // Covers a page first shown when the connection is already up. m_started keeps later show events
  // from subscribing again.
  if (IsLoggedIn() && !m_started) OnAfterOnline();
}

// ---------------------------------------------------------------- menu

void CCorvantiViewMinder::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // Reached for presses on the page's own ground, such as the strip. Presses on the watched
    // child widgets arrive through eventFilter.
    ShowMinderMenu(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  CCorvantiView::mousePressEvent(event);
}

bool CCorvantiViewMinder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      // In the grid's cells and symbol column the menu comes first; the
      // press then goes on to the grid, which opens the row's edit dialog.
      const bool gridCell = watched == m_grid->viewport() || watched == m_grid->RowHeader().viewport();
      // A menu command can end with the watched widget deleted. The pointer then turns null, and
      // returning true keeps Qt from delivering the press to it. For the same reason gridCell is
      // worked out before the menu opens.
      QPointer<QObject> alive(watched);
      ShowMinderMenu(mouse->globalPosition().toPoint());
      return !gridCell || !alive;
    }
  }
  return CCorvantiView::eventFilter(watched, event);
}

void CCorvantiViewMinder::ShowMinderMenu(const QPoint& globalPos) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("minderMenu"));
  menu.addAction(MinderUiText(kIdsDelete))->setData(int{kCmdRemoveMinder});
  menu.addSeparator();
  QMenu* split = AddSplitWindowMenu(menu);
  split->addAction(QStringLiteral("Zoom Splitter Window"))->setData(int{kCmdZoomPane});
  menu.addAction(QStringLiteral("DashBoard"))->setData(int{kCmdDashBoard});
  RunViewMenu(menu, globalPos);
}

// ---------------------------------------------------------------- commands

bool CCorvantiViewMinder::IsViewCommandEnabled(int commandId) const {
  switch (commandId) {
    case kCmdDeleteRow:
    case kCmdRemoveMinder: {
      // The view counts its rows and columns from 0, while items and grid cells count from 1
      // because 0 is the header. Hence the + 1 here and wherever the current index is used: view
      // row 0 is item row 1.
      const QModelIndex current = m_grid->currentIndex();
      return current.isValid() && ItemByRow(current.row() + 1) != nullptr;
    }
    case kCmdAscending:
    case kCmdDescending: return m_items.size() > 1;
    default: return true;
  }
}

bool CCorvantiViewMinder::OnViewCommand(int commandId) {
  switch (commandId) {
    case kCmdDeleteRow:
    case kCmdRemoveMinder: DeleteCurrentRow(); return true;
    case kCmdAddMinder:
      if (!m_items.empty()) OnCellRightClick(static_cast<int>(m_items.size()), 0);
      return true;
    case kCmdModifyMinder: {
      const QModelIndex current = m_grid->currentIndex();
      if (current.isValid()) OnCellRightClick(current.row() + 1, current.column() + 1);
      return true;
    }
    case kCmdAscending:
    case kCmdDescending: {
      const QModelIndex current = m_grid->currentIndex();
      // Without a current cell the symbol column is sorted. The command fixes the direction,
      // unlike SortByColumn, which follows the column's flag.
      SortColumn(current.isValid() ? current.column() + 1 : 0, commandId == kCmdAscending ? 0 : 1);
      return true;
    }
    case kCmdDashBoard: OpenDashBoard(); return true;
    case kCmdFilePrint: {
      QPrinter printer(QPrinter::HighResolution);
      printer.setPageOrientation(QPageLayout::Landscape);
      if (ChoosePrinter(*this, printer)) {
        // Set once more after the user's choice, so the page prints in landscape whatever
        // orientation the selection left in the printer.
        printer.setPageOrientation(QPageLayout::Landscape);
        PrintPages(printer);
      }
      return true;
    }
    default: return false;
  }
}

void CCorvantiViewMinder::SetCurrentCell(int row, int col) {
  // Column 0 belongs to the row header, not to the cells that can be current, so the row's first
  // ordinary cell stands in for it.
  if (col == 0) {
    m_grid->setCurrentIndex(m_grid->IndexOf(row, 1));
    return;
  }
  m_grid->setCurrentIndex(m_grid->IndexOf(row, col));
}

void CCorvantiViewMinder::SetSoundFlag(bool on) {
  m_soundFlag = on ? 1 : 0;
  m_soundBox->setChecked(on);
}

void CCorvantiViewMinder::SetPopupFlag(bool on) {
  m_popupFlag = on ? 1 : 0;
  m_popupBox->setChecked(on);
}

// ---------------------------------------------------------------- items

CMinderItem* CCorvantiViewMinder::ItemByTag(int32_t tag) const {
  // 0 means that no tag was given. Without this test a reply carrying 0 could match an item that
  // has not been given a tag.
  if (tag == 0) return nullptr;
  for (const auto& item : m_items)
    if (item->m_nTag == tag) return item.get();
  return nullptr;
}

CMinderItem* CCorvantiViewMinder::ItemByRow(int row) const {
  // An item's place in m_items says nothing about its grid row; only m_nRow does. Rows may have
  // gaps, so the vector must not be indexed by row.
  for (const auto& item : m_items)
    if (item->m_nRow == row) return item.get();
  return nullptr;
}

void CCorvantiViewMinder::RemoveItemOfRow(int row) {
  // The other items keep their row numbers, leaving an empty row in the grid. Callers unsubscribe
  // first, as the tag goes with the item, and redraw afterwards.
  const auto it = std::find_if(m_items.begin(), m_items.end(), [row](const auto& item) { return item->m_nRow == row; });
  if (it != m_items.end()) m_items.erase(it);
}

void CCorvantiViewMinder::WriteItemCell(const CMinderItem& item, int column) {
  const int row = item.m_nRow;
  // An item whose row lies outside the grid stays in m_items but has no cell to write to.
  if (row < 1 || row > kGridRows) return;
  CGridCore& core = m_grid->Core();
  if (column == 0) {
    core.SetValue(row, 0, item.m_strSymbol);
  } else if (const std::string* text = DisplayText(item, column)) {
    core.SetValue(row, column, *text);
  } else if (column >= kFirstLimitColumn && column <= kLastLimitColumn) {
    // A limit of 0 is set but shown empty.
    const double limit = *LimitOfColumn(const_cast<CMinderItem&>(item), column);
    // LimitText blanks only negative limits, so zero is caught here. The edit dialog calls
    // LimitText directly and does not have this extra test.
    core.SetValue(row, column, limit > 0 ? LimitText(limit) : std::string());
  } else if (column == kRemarkColumn) {
    core.SetValue(row, column, item.m_strRemark);
  }
}

void CCorvantiViewMinder::RefreshGrid() {
  CGridCore& core = m_grid->Core();
  CGridUpdateLock lock(core);
  // Starts at row 1 to spare the captions and at column 0 to take in the symbols. Clearing is
  // needed because only rows with an item are written afterwards; a removed or moved item would
  // leave its old text behind.
  core.ClearValues({1, 0, core.RowCount(), core.ColCount()});
  for (const auto& item : m_items)
    for (int col = 0; col <= kLastColumn; ++col) WriteItemCell(*item, col);
}

// Redraws a single cell, so that a value arriving from the feed does not cost a full RefreshGrid.
void CCorvantiViewMinder::RewriteCell(int32_t tag, int column) {
  const size_t n = std::min<size_t>(m_items.size(), kGridRows);
  for (size_t i = 0; i < n; ++i)
    if (m_items[i]->m_nTag == tag) {
      WriteItemCell(*m_items[i], column);
      return;
    }
}

// ---------------------------------------------------------------- subscriptions

void CCorvantiViewMinder::RequestRowSymbol(const std::string& symbol, int32_t tag) {
  if (symbol.empty() || tag == 0 || !GetSymbolDirectory()) return;
  if (!HasDataClientId()) TakeDataClientId();
  RequestSymbol(symbol, TagHigh(tag), TagLow(tag));
}

void CCorvantiViewMinder::SubscribeField(const std::string& symbol, int fieldId, int32_t tag) {
  const std::string code = TrimUpper(symbol);
  if (code.empty() || tag == 0) return;
  SubscribeItem(code, fieldId, TagHigh(tag), TagLow(tag));
}

void CCorvantiViewMinder::UnsubscribeField(const std::string& symbol, int fieldId, int32_t tag) {
  // Must normalise the symbol just as SubscribeField does, so that both name the same
  // subscription.
  const std::string code = TrimUpper(symbol);
  if (code.empty() || tag == 0) return;
  UnsubscribeItem(code, fieldId, TagHigh(tag), TagLow(tag));
}

void CCorvantiViewMinder::UnsubscribeRow(const CMinderItem& item) {
  if (item.m_strSymbol.empty() || item.m_nTag == 0) return;
  // Uses the symbol and tag the item holds now, so call it before either is overwritten.
  for (int field : kValueFields) UnsubscribeField(item.m_strSymbol, field, item.m_nTag);
}

// The fresh tag cuts the row off from its past: a late reply under the old tag finds no item in
// ItemByTag and is dropped. Old subscriptions are not ended here; a caller that changes a live row
// calls UnsubscribeRow first. The values are emptied so the old symbol's figures do not stand
// beside the new one.
void CCorvantiViewMinder::Resubscribe(CMinderItem& item) {
  item.m_nTag = NextMinderTag();
  for (int col = 1; col <= 9; ++col) StoreValue(item, col, {});
  RequestRowSymbol(item.m_strSymbol, item.m_nTag);
}

void CCorvantiViewMinder::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  SetRowSymbol(JoinTag(tag1, tag2), 0, record);
}

void CCorvantiViewMinder::SetRowSymbol(int32_t tag, int /*column*/, CSymbolRecord* record) {
  if (!record || !GetSymbolDirectory() || !HasCompleteSymbol(record->GetCode())) return;
  const std::string code = TrimUpper(record->GetCode());
  if (code.empty()) return;
  // No item is found when the row was deleted or given a new tag while the request was under way;
  // the record is then ignored.
  CMinderItem* item = ItemByTag(tag);
  if (!item) return;
  // The record's code replaces the typed symbol, because later calls to UnsubscribeRow must name
  // the very code subscribed on the next line.
  item->m_strSymbol = code;
  for (int field : kValueFields) SubscribeField(code, field, tag);
}

void CCorvantiViewMinder::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId,
                                       int kind, const std::string& value) {
  CheckAlerts(JoinTag(tag1, tag2), ColumnOfField(fieldId), symbol, fieldId, kind, value);
}

void CCorvantiViewMinder::OnAfterOnline() {
  if (m_started) return;
  // Set before OnOnline, which returns at once while the flag is off. The flag also makes repeated
  // calls harmless until OnOffline clears it.
  m_started = true;
  OnOnline();
}

void CCorvantiViewMinder::OnOnline() {
  if (!m_started) return;
  if (!HasDataClientId()) TakeDataClientId();
  // Every item gets a new tag and empty values, including items entered or loaded while offline,
  // whose symbols have not been asked for yet.
  for (const auto& item : m_items) Resubscribe(*item);
  RefreshGrid();
}

void CCorvantiViewMinder::OnOffline() {
  m_started = false;
  for (const auto& item : m_items) UnsubscribeRow(*item);
}

// ---------------------------------------------------------------- alerts

void CCorvantiViewMinder::CheckAlerts(int32_t tag, int column, const std::string& /*symbol*/, int fieldId, int kind,
                                      std::string value) {
  // A Simplified Chinese interface shows the names the server sends in Big5 as GB.
  if (fieldId == kFieldName && GetUiLanguage() == 3) value = Big5ToGB(value);
  value = std::string(Trim(value));
  CMinderItem* item = ItemByTag(tag);
  if (!item) return;
  // Columns 1 to 9 hold the live values. A field that maps to a column outside them is not stored
  // or shown but is still tested for an alert below.
  if (column >= 1 && column <= 9) {
    StoreValue(*item, column, value);
    RewriteCell(tag, column);
  }
  // An empty value has already blanked its cell above, but it is no figure to compare with a
  // limit.
  if (value.empty()) return;
  if (const auto hit = TestAlert(*item, fieldId, value))
    RaiseHit(*item, fieldId, kind, value, hit->captionId, hit->limit);
}

std::string CCorvantiViewMinder::Now() const {
  // A function set in clock replaces the exchange time, which gives hit lines a fixed, testable
  // stamp.
  if (clock) return clock();
  const CTimeKey now = ExchangeNow();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", now.GetYear(), now.GetMonth(), now.GetDay(),
                now.GetHour(), now.GetMinute(), now.GetSecond());
  return buffer;
}

// The hit line and the marquee entry are made for every alert; the two flags govern only the
// notice window and the sound.
void CCorvantiViewMinder::RaiseHit(CMinderItem& item, int fieldId, int kind, const std::string& value, int captionId,
                                   double limit) {
  const std::string caption = MinderText(captionId);
  m_hits->AddNewest(BuildHitLine(item, fieldId, value, caption, limit, Now()));
  const std::string notice = BuildNoticeText(caption, item.m_strSymbol, limit, value);
  PostMarqueeNews(kMarqueeKind, notice, kind);
  if (m_popupFlag) {
    // The window is created at the first alert that needs it and then reused. It is shown again if
    // it was hidden, and the new message is set last.
    if (!m_notice->IsCreated()) m_notice->Create();
    if (!m_notice->IsVisible()) m_notice->Show();
    m_notice->SetShowOnNext(true);
    m_notice->SetMessage(notice);
  }
  if (m_soundFlag) PlayAlertSound(0);
}

// ---------------------------------------------------------------- editing

void CCorvantiViewMinder::OnCellEdited(int row, int col) {
  if (row < 1 || row > kGridRows || col < 0 || col > kLastColumn) return;
  std::string text = m_grid->Core().Value(row, col);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  text = std::string(Trim(text));
  CMinderItem* item = ItemByRow(row);
  const bool online = IsLoggedIn();
  if (col == 0) {
    text = TrimUpper(text);
    if (item) {
      if (SameSymbol(text, item->m_strSymbol)) return;
      // Ends the old symbol's subscriptions while the item still holds it. Both outcomes below,
      // removal and a new symbol, would lose the name needed for this.
      if (online) UnsubscribeRow(*item);
      if (text.empty()) {
        RemoveItemOfRow(row);
        RefreshGrid();
        return;
      }
      item->m_strSymbol = text;
      item->m_nRow = row;
      if (online) {
        Resubscribe(*item);
        RefreshGrid();
      } else {
        WriteItemCell(*item, 0);
      }
      return;
    }
    if (text.empty()) {
      // Nothing was entered, so the redraw wipes blanks typed into a row without an item.
      RefreshGrid();
      return;
    }
    auto fresh = std::make_unique<CMinderItem>();
    fresh->m_strSymbol = text;
    fresh->m_nRow = row;
    fresh->m_nTag = NextMinderTag();
    // The reference stays valid after the move: push_back takes over the pointer, while the item
    // itself remains at its address.
    CMinderItem& added = *fresh;
    m_items.push_back(std::move(fresh));
    if (online) RequestRowSymbol(added.m_strSymbol, added.m_nTag);
    WriteItemCell(added, 0);
    return;
  }
  if (!item) return;
  // LimitOfColumn gives null for a column that holds no limit, which lets the remark column be
  // tested next. The cell is written back from the item, so it shows the value as parsed rather
  // than as typed.
  if (double* limit = LimitOfColumn(*item, col)) {
    *limit = ParseLimitCell(text);
    WriteItemCell(*item, col);
  } else if (col == kRemarkColumn) {
    item->m_strRemark = text;
    WriteItemCell(*item, col);
  }
}

void CCorvantiViewMinder::OnCellRightClick(int row, int col) {
  if (row < 1 || row > kGridRows || col < 0 || col > kLastColumn) return;
  CMinderItem* item = ItemByRow(row);
  std::unique_ptr<CMinderItem> fresh;
  if (!item) {
    // A row without an item is edited on a temporary one. It joins m_items only after OK with a
    // symbol; on any other way out it is destroyed here and the page stays unchanged.
    fresh = std::make_unique<CMinderItem>();
    item = fresh.get();
  }
  CMinderEditDlg dialog(this);
  dialog.m_strSymbol = item->m_strSymbol;
  dialog.m_strLimitHigh = LimitText(item->m_dLimitHigh);
  dialog.m_strLimitLow = LimitText(item->m_dLimitLow);
  dialog.m_strVolumeLimit = LimitText(item->m_dVolumeLimit);
  dialog.m_strMaxBid = LimitText(item->m_dMaxBid);
  dialog.m_strMinBid = LimitText(item->m_dMinBid);
  dialog.m_strMaxAsk = LimitText(item->m_dMaxAsk);
  dialog.m_strMinAsk = LimitText(item->m_dMinAsk);
  dialog.m_strRemark = item->m_strRemark;
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string symbol = TrimUpper(dialog.m_strSymbol);
  const bool online = IsLoggedIn();
  if (symbol.empty()) {
    // An emptied symbol deletes an existing row. For a temporary item there is nothing to
    // unsubscribe or remove.
    if (!fresh) {
      if (online) UnsubscribeRow(*item);
      RemoveItemOfRow(row);
    }
    RefreshGrid();
    return;
  }
  item->m_nRow = row;
  item->m_dLimitHigh = ParseLimitText(dialog.m_strLimitHigh);
  item->m_dLimitLow = ParseLimitText(dialog.m_strLimitLow);
  item->m_dVolumeLimit = ParseLimitText(dialog.m_strVolumeLimit);
  item->m_dMaxBid = ParseLimitText(dialog.m_strMaxBid);
  item->m_dMinBid = ParseLimitText(dialog.m_strMinBid);
  item->m_dMaxAsk = ParseLimitText(dialog.m_strMaxAsk);
  item->m_dMinAsk = ParseLimitText(dialog.m_strMinAsk);
  item->m_strRemark = dialog.m_strRemark;
  if (fresh) {
    item->m_strSymbol = symbol;
    // The item pointer remains usable below, since only ownership moves into the vector. With the
    // symbol unchanged neither branch runs: tag and subscriptions stay, and just the limits and
    // the remark are new.
    m_items.push_back(std::move(fresh));
    if (online) Resubscribe(*item);
  } else if (!SameSymbol(symbol, item->m_strSymbol)) {
    // A new symbol is taken in either state; it is watched once online.
    if (online) UnsubscribeRow(*item);
    item->m_strSymbol = symbol;
    if (online) {
      Resubscribe(*item);
    } else {
      for (int c = 1; c <= 9; ++c) StoreValue(*item, c, {});
    }
  }
  RefreshGrid();
}

void CCorvantiViewMinder::DeleteCurrentRow() {
  const QModelIndex current = m_grid->currentIndex();
  if (!current.isValid()) return;
  const int row = current.row() + 1;
  if (CMinderItem* item = ItemByRow(row)) {
    // Must precede the removal, which destroys the item with its symbol and tag.
    if (IsLoggedIn()) UnsubscribeRow(*item);
    RemoveItemOfRow(row);
  }
  RefreshGrid();
}

// ---------------------------------------------------------------- sorting

void CCorvantiViewMinder::SortByColumn(int col) {
  if (col < 0 || col > kLastColumn) return;
  SortColumn(col, m_sortFlags[col]);
}

void CCorvantiViewMinder::SortColumn(int col, int direction) {
  if (col < 0 || col > kLastColumn) return;
  std::vector<CMinderItem*> order;
  for (const auto& item : m_items) order.push_back(item.get());
  // SortItems works on plain pointers; ownership is put into the same order afterwards. Entries
  // already moved out of m_items are null, so the search cannot match them a second time.
  if (SortItems(order, col, direction == 1)) {
    std::vector<std::unique_ptr<CMinderItem>> sorted;
    for (CMinderItem* item : order) {
      auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto& p) { return p.get() == item; });
      sorted.push_back(std::move(*it));
    }
    m_items = std::move(sorted);
  }
  // Prepares the next header click: after an ascending sort (0) the flag is 1, so SortByColumn
  // sorts descending next, then ascending again.
  m_sortFlags[col] = direction == 1 ? 0 : 1;
  RefreshGrid();
}

// ---------------------------------------------------------------- hit list

void CCorvantiViewMinder::DeleteSelectedHits() {
  std::vector<int> rows;
  for (const QModelIndex& index : m_hitList->selectionModel()->selectedIndexes()) rows.push_back(index.row());
  m_hits->Remove(std::move(rows));
}

void CCorvantiViewMinder::SaveHitListToFile() {
  CFileQuestion question;
  question.kind = CFileQuestion::kSave;
  question.filters = {QStringLiteral("Text Files (*.TXT)")};
  question.defaultSuffix = QStringLiteral("TXT");
  question.confirmOverwrite = true;
  const QStringList paths = GetPromptService().AskFiles(this, question);
  // An empty list of paths means the user cancelled the question.
  if (paths.isEmpty()) return;
  // Takes all lines, including those still waiting for the next batch, so the file may hold alerts
  // the list does not show yet.
  const std::vector<std::string> lines(m_hits->Lines().begin(), m_hits->Lines().end());
  std::string error;
  if (!minder::SaveHitList(paths.front().toStdString(), lines, &error))
    GetPromptService().ShowMessage(
        this, QStringLiteral("The hit list could not be saved to %1: %2").arg(paths.front(), UiText(error)),
        EPromptIcon::kError);
}

void CCorvantiViewMinder::OpenDashBoard() {
  std::vector<std::string> symbols, names;
  std::vector<double> bids, asks;
  const CGridCore& core = m_grid->Core();
  for (int row = 1; row <= core.RowCount(); ++row) {
    // Reads the grid's text, not the items. Rows without a symbol are skipped for all four lists
    // at once, because the lists are matched by position.
    if (core.Value(row, 0).empty()) continue;
    symbols.push_back(core.Value(row, 0));
    names.push_back(core.Value(row, 1));
    // atof yields 0 for an empty cell, so a symbol with no price yet is passed on with a rate of
    // 0.
    bids.push_back(std::atof(core.Value(row, 4).c_str()));
    asks.push_back(std::atof(core.Value(row, 5).c_str()));
  }
  if (symbols.empty()) return;
  CCurrencyDlg* board = CCurrencyDlg::Open(std::string(), window());
  board->FillRates(std::string(), symbols, names, bids, asks);
  board->move(window()->geometry().center() - board->rect().center());
}

// ---------------------------------------------------------------- language and file

void CCorvantiViewMinder::ApplyLanguage() {
  SetCaptions();
  if (IsLoggedIn() && m_started)
    for (const auto& item : m_items) {
      if (item->m_strSymbol.empty()) continue;
      // Only the name is dropped and subscribed anew. The tag stays the same, so the row's other
      // fields go on without a break.
      UnsubscribeField(item->m_strSymbol, kFieldName, item->m_nTag);
      SubscribeField(item->m_strSymbol, kFieldName, item->m_nTag);
    }
  SetTabTitle(MinderText(kIdsLimitMinder));
}

void CCorvantiViewMinder::Serialize(CArchive& ar) {
  CCorvantiView::Serialize(ar);
  if (ar.IsStoring()) {
    std::vector<const CMinderItem*> items;
    for (const auto& item : m_items) items.push_back(item.get());
    WritePageRecord(ar, items, m_soundFlag, m_popupFlag);
    return;
  }
  CPageRecord record;
  // Seeded with the page's current flags, so a flag that reading leaves untouched keeps its
  // setting.
  record.soundFlag = m_soundFlag;
  record.popupFlag = m_popupFlag;
  ReadPageRecord(ar, record);
  if (IsLoggedIn())
    for (const auto& item : m_items) UnsubscribeRow(*item);
  // Destroys the previous items, which is why they are unsubscribed just above. When the page is
  // not started yet, the loaded items are asked for later by OnOnline.
  m_items = std::move(record.items);
  SetSoundFlag(record.soundFlag != 0);
  SetPopupFlag(record.popupFlag != 0);
  if (m_started && IsLoggedIn())
    for (const auto& item : m_items) Resubscribe(*item);
  RefreshGrid();
}

// ---------------------------------------------------------------- printing

std::vector<const CMinderItem*> CCorvantiViewMinder::PrintableItems() const {
  // One slot per grid row puts the items in row order whatever their order in m_items: items of
  // rows 5 and 2 come out as 2, 5. If two items claim a row the first one wins, and unused slots
  // are removed at the end.
  std::vector<const CMinderItem*> rows(kGridRows, nullptr);
  for (const auto& item : m_items)
    if (item->m_nRow >= 1 && item->m_nRow <= kGridRows && !item->m_strSymbol.empty() && !rows[item->m_nRow - 1])
      rows[item->m_nRow - 1] = item.get();
  rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
  return rows;
}

bool CCorvantiViewMinder::PrintPages(QPrinter& printer) {
  CPrintJob job;
  job.begin = [this](QPainter& painter, const QRect& pageRect) {
    const QFontMetrics metrics(painter.font(), painter.device());
    // Measured with the printer's font and kept for OnPrint, so that the page plan and the drawing
    // use the same line height. The max keeps the height from being 0.
    m_lineHeight = std::max(1, metrics.height() + metrics.leading());
    m_linesPerPage = LinesPerPage(pageRect.height(), m_lineHeight);
    m_print = std::make_unique<CPrintState>();
    m_print->items = PrintableItems();
    m_print->hits.assign(m_hits->Lines().begin(), m_hits->Lines().end());
    m_print->pages =
        PlanPrint(static_cast<int>(m_print->items.size()), static_cast<int>(m_print->hits.size()), m_linesPerPage);
    // The number of planned pages; OnPrint then draws one of them per call, counted from 1.
    return static_cast<int>(m_print->pages.size());
  };
  job.print = [this](QPainter& painter, const QRect& pageRect, int page) { OnPrint(painter, pageRect, page); };
  // Frees the copied lines and the item pointers, after which OnPrint draws nothing.
  job.end = [this] { m_print.reset(); };
  return RunPrintJob(this, printer, QStringLiteral("Minder Page"), job);
}

void CCorvantiViewMinder::OnPrint(QPainter& painter, const QRect& pageRect, int page) {
  if (!m_print || page < 1 || page > static_cast<int>(m_print->pages.size())) return;
  QRect rect = pageRect;
  PrintHeader(painter, rect, QStringLiteral("Minder Page"), page);
  const QFontMetrics metrics(painter.font(), painter.device());
  const int h = m_lineHeight;
  // Each column is twelve average characters wide, and its text starts half a column to the left
  // of its multiple. With w = 96 column 1 begins at 48 and column 2 at 144, leaving the symbol the
  // first 48.
  const int w = 12 * metrics.averageCharWidth();
  const int left = rect.left();
  const int top = rect.top();
  for (int col = 1; col <= kLastColumn; ++col)
    painter.drawText(left + col * w - w / 2, top + h, MinderUiText(ColumnCaptionId(col)));
  painter.drawLine(left, top + 3 * h, rect.right(), top + 3 * h);
  int y = top + 4 * h;
  const CPrintPage& plan = m_print->pages[static_cast<size_t>(page - 1)];
  const CGridCore& core = m_grid->Core();
  for (int i = 0; i < plan.gridLines; ++i) {
    const CMinderItem& item = *m_print->items[static_cast<size_t>(plan.firstGridLine + i)];
    painter.drawText(left, y, UiText(item.m_strSymbol));
    for (int col = 1; col <= kLastColumn; ++col)
      painter.drawText(left + col * w - w / 2, y, UiText(core.Value(item.m_nRow, col)));
    y += h;
  }
  // Only the page on which the hit lines begin gets the dividing rule. With h = 20 and y = 200 it
  // is drawn at 190 and the first hit line stands at 220; later pages go on without it.
  if (plan.hitLines > 0 && plan.firstHitLine == 0) {
    painter.drawLine(left, y - h / 2, rect.right(), y - h / 2);
    y += h;
  }
  for (int i = 0; i < plan.hitLines; ++i) {
    painter.drawText(left, y, UiText(m_print->hits[static_cast<size_t>(plan.firstHitLine + i)]));
    y += h;
  }
}
