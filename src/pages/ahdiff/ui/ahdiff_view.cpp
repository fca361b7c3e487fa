/*
 * Shows the A/H pairs in a grid, first with the configured figures and then with live values. Once
 * online, OnOnline() requests the symbols of each pair, OnItemRecord() subscribes to their fields,
 * and OnItemUpdate() writes each value to its cell and refreshes the difference after a price. The
 * tags carry the place: tag1 is the row less one, and tag2 is 0 for A or 1 for H in a request but
 * the target column in a subscription. A sort moves rows, so the subscriptions are then made anew.
 */
#include "pages/ahdiff/ui/ahdiff_view.h"

#include <QtGui/QMouseEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QMenu>
#include <algorithm>

#include "pages/ahdiff/ah_texts.h"
#include "platform/log.h"
#include "platform/trim.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/view_host.h"
#include "store/symbols/symbol_record.h"

namespace {

const CGridColor kHeaderText{0, 64, 128};
const CGridColor kCellBack{253, 244, 229};

enum : int { kLastField = 133, kChangeField = 139, kNameField = 142 };

}  // namespace

// ---------------------------------------------------------------- grid

CAHDiffGrid::CAHDiffGrid(CCorvantiViewAHDiff& view, QWidget* parent) : CGridWidget(parent, 0, 12), m_view(view) {
  // The right press shows the page's menu; no second menu from the event that follows.
  setContextMenuPolicy(Qt::PreventContextMenu);
  viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
  connect(this, &CGridWidget::columnHeaderClicked, this, [this](int column) { OnHeaderClick(column); });
}

void CAHDiffGrid::OnHeaderClick(int column) { m_view.SortByColumn(column); }

void CAHDiffGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The page's menu: its split entries.
    QMenu menu(this);
    QMenu* split = CCorvantiView::AddSplitWindowMenu(menu);
    split->addAction(QStringLiteral("Zoom Splitter Window"))->setData(int{CCorvantiView::kCmdZoomPane});
    // The menu is on the stack, so RunViewMenu() must be finished with it when it returns.
    m_view.RunViewMenu(menu, event->globalPosition().toPoint());
    event->accept();
    return;
  }
  CGridWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------- view

CCorvantiViewAHDiff::CCorvantiViewAHDiff(QWidget* parent) : CCorvantiView(parent) {
  RegisterAHStrings();
  // Must precede BuildGrid(), which takes its row count from the configuration. After a failed
  // read the count is still 0 and the page opens with no pairs.
  if (!LoadConfig()) WriteLog("A/H page: AH.conf could not be read");
  BuildGrid();
}

CCorvantiViewAHDiff::~CCorvantiViewAHDiff() { CloseData(); }

bool CCorvantiViewAHDiff::LoadConfig() { return LoadAHConfig(m_config); }

void CCorvantiViewAHDiff::BuildGrid() {
  m_grid = new CAHDiffGrid(*this, this);
  m_grid->setObjectName(QStringLiteral("ahDiffGrid"));
  CGridCore& core = m_grid->Core();
  CGridUpdateLock lock(core);
  core.SetRowCount(m_config.count);
  core.SetRowHeight(0, 22);
  core.SetDefaultColWidth(110);
  core.SetDefaultRowHeight(20);
  CGridStyle standard;
  standard.control = EGridControl::Static;
  standard.readOnly = true;
  standard.font = CGridFont{"Arial", 10, 700, false};
  standard.interior = kCellBack;
  standard.textColor = CGridColor{0, 0, 0};
  standard.hAlign = EGridHAlign::Centre;
  core.SetStandardStyle(standard);
  CGridStyle rowHeader;
  rowHeader.font = CGridFont{"Arial", 9, 700, false};
  rowHeader.textColor = kHeaderText;
  core.SetRowHeaderStyle(rowHeader);
  CGridStyle colHeader = rowHeader;
  colHeader.hAlign = EGridHAlign::Centre;
  core.SetColumnHeaderStyle(colHeader);
  CGridStyle name;
  name.font = CGridFont{"Arial", 9, 700, false};
  core.SetColumnStyle(1, name);
  SetCaptions();
  for (int i = 0; i < m_config.count; ++i) {
    const size_t n = static_cast<size_t>(i);
    const int row = i + 1;
    core.SetValue(row, 0, AHRowHeader(m_config.hCodes[n], m_config.aCodes[n]));
    core.SetValue(row, 2, AHFixed(m_config.aCloses[n], 2));
    core.SetValue(row, 4, AHFixed(m_config.hCloses[n], 2));
    const auto a = AHNumber(m_config.aCloses[n]);
    const auto h = AHNumber(m_config.hCloses[n]);
    // Gives a difference from the two closes before live prices come; if either is not a number,
    // columns 6 and 7 stay blank.
    if (a && h) ShowDifference(row, *a, *h);
    const std::vector<std::string>* figures[] = {&m_config.highs, &m_config.lows, &m_config.sma10, &m_config.sma50,
                                                 &m_config.sma250};
    // The order of figures must match the captions of columns 8 to 12.
    for (int k = 0; k < 5; ++k) core.SetValue(row, 8 + k, AHFixed((*figures[k])[n], 3));
  }
}

void CCorvantiViewAHDiff::SetCaptions() {
  CGridCore& core = m_grid->Core();
  for (int c = 1; c <= 12; ++c) core.SetValue(0, c, AHCaption(c, m_bAPriceSeen, m_bHPriceSeen));
}

void CCorvantiViewAHDiff::ShowDifference(int row, double a, double h) {
  const CAHDifference d = ComputeAHDifference(a, h, m_config.rate);
  m_grid->Core().SetValue(row, 6, d.diff);
  m_grid->Core().SetValue(row, 7, d.percent);
}

void CCorvantiViewAHDiff::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  m_grid->setGeometry(rect());
  // The columns share the width, laid out again when the width changes.
  if (width() <= 0 || width() == m_nLaidOutWidth) return;
  m_nLaidOutWidth = width();
  // At a width of 1017, w is 1000: column 1 gets 80, columns 2 to 9 get 70 each and 10 to 12 get
  // 90 each, 910 in all. Column 0 takes the other 90, and with them whatever rounding down leaves
  // over.
  const double w = width() - 17;
  CGridCore& core = m_grid->Core();
  int used = 0;
  auto set = [&](int col, double share) {
    const int px = static_cast<int>(w * share);
    core.SetColWidth(col, px);
    used += px;
  };
  set(1, 0.08);
  for (int c = 2; c <= 9; ++c) set(c, 0.07);
  for (int c = 10; c <= 12; ++c) set(c, 0.09);
  // At least one pixel, as w is negative when the page is narrower than 17.
  core.SetColWidth(0, std::max(1, static_cast<int>(w) - used));
}

void CCorvantiViewAHDiff::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  if (ViewHost().IsConnected() && !m_bActivated) OnAfterOnline();
}

void CCorvantiViewAHDiff::OnAfterOnline() {
  if (m_bActivated) return;
  m_bActivated = true;
  OnOnline();
}

void CCorvantiViewAHDiff::OnOnline() {
  if (!m_bActivated) return;
  if (!HasDataClientId()) TakeDataClientId();
  // Without a client id m_bSubscribed stays false, so a later call can try again; once it is set,
  // further calls do not request the symbols twice.
  if (m_bSubscribed || !HasDataClientId()) return;
  m_bSubscribed = true;
  for (int i = 0; i < m_config.count; ++i) {
    const size_t n = static_cast<size_t>(i);
    // The index fits the 16-bit tag, as Parse() allows no more than kMaxPairs = 10000 pairs.
    if (!m_config.aCodes[n].empty()) RequestSymbol(m_config.aCodes[n], static_cast<uint16_t>(i), 0);
    if (!m_config.hCodes[n].empty()) RequestSymbol(HCodeRequestText(m_config.hCodes[n]), static_cast<uint16_t>(i), 1);
  }
}

void CCorvantiViewAHDiff::OnOffline() {
  // Both flags must be cleared, or the next OnAfterOnline() would return without requesting
  // anything.
  m_bActivated = false;
  m_bSubscribed = false;
  UnsubscribeAll();
}

void CCorvantiViewAHDiff::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  if (record == nullptr || tag1 >= m_config.count) return;
  const std::string code(Trim(record->GetCode()));
  if (code.empty() || !HasCompleteSymbol(record->GetCode())) return;
  // tag2 tells which request the record answers: 0 is the A share, feeding columns 2 and 3,
  // otherwise the H share, feeding 4, 5 and the name in 1.
  if (tag2 == 0) {
    SubscribeItem(code, kLastField, tag1, 2);
    SubscribeItem(code, kChangeField, tag1, 3);
  } else {
    SubscribeItem(code, kLastField, tag1, 4);
    SubscribeItem(code, kChangeField, tag1, 5);
    SubscribeItem(code, kNameField, tag1, 1);
  }
}

void CCorvantiViewAHDiff::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string&, uint16_t, int,
                                       const std::string& value) {
  const std::string text(Trim(value));
  // An empty value leaves the cell as it was; the range tests keep an update from writing outside
  // the grid or over the row header in column 0.
  if (text.empty() || tag1 >= m_grid->Core().RowCount() || tag2 < 1 || tag2 > 12) return;
  CGridCore& core = m_grid->Core();
  const int row = tag1 + 1;
  const int column = tag2;
  // The first live price from any row switches the caption for the whole column.
  if (column == 2 && !m_bAPriceSeen) {
    m_bAPriceSeen = true;
    SetCaptions();
  }
  if (column == 4 && !m_bHPriceSeen) {
    m_bHPriceSeen = true;
    SetCaptions();
  }
  std::string shown = text;
  std::optional<std::pair<double, double>> pair;
  if (column == 2) {
    shown = AHFixed(text, 2);
    // The difference uses the price as shown, so 10.126 counts as 10.13. A text that is no number
    // blanks the cell and leaves the old difference.
    const auto a = AHNumber(shown);
    const auto h = AHNumber(core.Value(row, 4));
    if (a && h) pair = std::make_pair(*a, *h);
  } else if (column == 4) {
    const auto a = AHNumber(core.Value(row, 2));
    const auto h = AHNumber(text);
    if (a && h) pair = std::make_pair(*a, *h);
  } else if (column == 3 || column == 5) {
    shown += "%";
  }
  core.SetValue(row, column, shown);
  if (pair) ShowDifference(row, pair->first, pair->second);
}

// Must use the same fields and columns as OnItemRecord(), as both feed OnItemUpdate(). row counts
// from 1, the tag from 0.
void CCorvantiViewAHDiff::SubscribeRow(int row, const std::string& aCode, const std::string& hCode) {
  const auto tag = static_cast<uint16_t>(row - 1);
  if (!aCode.empty()) {
    SubscribeItem(aCode, kLastField, tag, 2);
    SubscribeItem(aCode, kChangeField, tag, 3);
  }
  if (!hCode.empty()) {
    SubscribeItem(hCode, kLastField, tag, 4);
    SubscribeItem(hCode, kChangeField, tag, 5);
    SubscribeItem(hCode, kNameField, tag, 1);
  }
}

void CCorvantiViewAHDiff::SortByColumn(int column) {
  if (column < 0 || column > 12) return;
  // The old tags name rows from before the sort; left in place, they would send updates to
  // whichever pair moved there.
  UnsubscribeAll();
  int& direction = m_sortDirection[static_cast<size_t>(column)];
  // Each column keeps its own direction: 1 becomes 2 and any other value becomes 1, so repeated
  // clicks alternate.
  direction = direction == 1 ? 2 : 1;
  CGridCore& core = m_grid->Core();
  for (int r = 1; r <= core.RowCount(); ++r) core.SetValue(r, column, AHSortText(column, core.Value(r, column)));
  m_grid->SortByColumn(column, direction == 1, column <= 1 ? EGridSortType::Auto : EGridSortType::Numeric);
  if (!m_bSubscribed) return;
  for (int r = 1; r <= core.RowCount(); ++r) {
    std::string hCode, aCode;
    // The codes come from the row header, which moves with its row, while m_config keeps the order
    // of the file.
    SplitAHRowHeader(core.Value(r, 0), hCode, aCode);
    SubscribeRow(r, aCode, hCode);
  }
}

void CCorvantiViewAHDiff::ApplyLanguage() {
  SetCaptions();
  if (!m_bSubscribed) return;
  CGridCore& core = m_grid->Core();
  for (int r = 1; r <= core.RowCount(); ++r) {
    std::string hCode, aCode;
    SplitAHRowHeader(core.Value(r, 0), hCode, aCode);
    // The name is a field of the H share, so a row without an H code has no subscription to renew.
    if (hCode.empty()) continue;
    const auto tag = static_cast<uint16_t>(r - 1);
    UnsubscribeItem(hCode, kNameField, tag, 1);
    SubscribeItem(hCode, kNameField, tag, 1);
  }
}

bool CCorvantiViewAHDiff::OnViewCommand(int commandId) {
  // Print is the one command handled here; false tells the caller that the command was not taken.
  if (commandId != kCmdPrint) return false;
  RunGridPrintCommand(*this, [this](QPrinter& printer) { return PrintPages(printer); });
  return true;
}

bool CCorvantiViewAHDiff::PrintPages(QPrinter& printer) {
  CGridPrintJob job;
  job.title = QStringLiteral("A/H Stock Price Difference");
  job.widthsFromGrid = true;
  return PrintGridPages(printer, *this, m_grid->Core(), job, m_print);
}
