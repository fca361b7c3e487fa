/*
 * Shows buy and sell rates in a grid and lets the user add a typed difference to each. FillRates
 * keeps the rates and builds the rows, and WriteRates puts rate plus stored difference into the
 * cells. ToggleDifferences opens two edit columns and on closing saves their texts in the
 * workspace data, from which WriteRates reads them back. Layout divides the dialog among the
 * columns and rows after each of these changes and on every resize.
 */
#include "pages/forex/ui/currency_dlg.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

#include "pages/forex/forex_grid.h"
#include "platform/ui/ui_text.h"
#include "shell/doc/app_workspace_data.h"
#include "shell/ui/grid/grid_widget.h"

namespace {

// The QPointer turns null when the dialog is deleted, for example along with its parent, and Open
// then makes a new one.
QPointer<CCurrencyDlg>& Board() {
  static QPointer<CCurrencyDlg> board;
  return board;
}

constexpr CGridColor kHeaderBack{150, 100, 80};
constexpr CGridColor kOddBack{215, 115, 80};
constexpr CGridColor kEvenBack{179, 225, 150};
constexpr double kDefaultPoints = 10;

}  // namespace

CCurrencyDlg* CCurrencyDlg::Current() { return Board(); }

CCurrencyDlg* CCurrencyDlg::Open(const std::string& baseCode, QWidget* parent) {
  // An existing board is reused, so `baseCode` and `parent` count only when it is made; later the
  // base code changes through FillRates.
  if (!Board()) Board() = new CCurrencyDlg(baseCode, parent);
  CCurrencyDlg* board = Board();
  board->show();
  // geometry() is in screen coordinates only for a top-level widget, so `parent` should be a
  // window.
  if (parent) board->move(parent->geometry().center() - board->rect().center());
  board->raise();
  return board;
}

CCurrencyDlg::CCurrencyDlg(const std::string& baseCode, QWidget* parent) : QDialog(parent), m_baseCode(baseCode) {
  setObjectName(QStringLiteral("currencyBoard"));
  setWindowTitle(QStringLiteral("Currency"));
  setModal(false);
  // Closing only hides the dialog, so the next Open shows the same board with its rows.
  setAttribute(Qt::WA_DeleteOnClose, false);
  m_grid = new CGridWidget(this, 0, 3);
  m_grid->setObjectName(QStringLiteral("currencyGrid"));
  m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
  m_grid->viewport()->installEventFilter(this);
  m_grid->ColumnHeader().viewport()->installEventFilter(this);
  resize(400, 75);
}

void CCurrencyDlg::FillRates(const std::string& baseCode, const std::vector<std::string>& codes,
                             const std::vector<std::string>& labels, const std::vector<double>& buys,
                             const std::vector<double>& sells) {
  m_baseCode = baseCode;
  // Open difference columns close without storing: the typed texts belong
  // to the rows being replaced.
  m_rows.clear();
  if (m_differencesShown) ToggleDifferences();
  m_codes = codes;
  m_buys = buys;
  m_sells = sells;
  CGridCore& core = m_grid->Core();
  core.SetColCount(3);
  core.SetRowCount(0);
  core.SetValue(0, 0, "CURRENCY");
  core.SetValue(0, 2, "BUY");
  core.SetValue(0, 3, "SELL");
  CGridStyle header;
  header.interior = kHeaderBack;
  header.textColor = CGridColor{255, 255, 255};
  for (int c = 0; c <= 3; ++c) core.SetCellStyle(0, c, header);
  m_rows = BoardRows(baseCode, codes);
  core.SetRowCount(static_cast<int>(m_rows.size()));
  for (size_t j = 0; j < m_rows.size(); ++j) {
    const int row = static_cast<int>(j) + 1;
    CGridStyle flag;
    flag.control = EGridControl::Picture;
    flag.picture = m_rows[j].flag;
    flag.font = CGridFont{"Arial", 15, 400, false};
    core.SetCellStyle(row, 0, flag);
    core.SetValue(row, 0, m_rows[j].code);
    // `source` is the row's index in the vectors passed in, as the rows come from BoardRows and
    // not straight from `codes`. An index past the end of `labels` gives an empty label.
    const size_t source = static_cast<size_t>(m_rows[j].source);
    core.SetValue(row, 1, source < labels.size() ? labels[source] : std::string());
    CGridStyle back;
    back.interior = row % 2 ? kOddBack : kEvenBack;
    core.SetRangeStyle({row, 1, row, 3}, back);
  }
  WriteRates();
  ApplyFont();
  resize(width(), 70 * core.RowCount() + 75);
  // A resize to the size the dialog already has sends no resize event, so the new rows need this
  // direct call.
  Layout();
}

// Starts from the rates kept in m_buys and m_sells, not from the cell texts, so repeated calls do
// not add a difference twice. A buy rate of 1.5 with a difference of 0.02 is shown as 1.52; a rate
// missing from the vectors counts as 0.
void CCurrencyDlg::WriteRates() {
  CGridCore& core = m_grid->Core();
  const auto& stored = GetAppWorkspaceData().currencyDifferences;
  for (size_t j = 0; j < m_rows.size(); ++j) {
    const size_t i = static_cast<size_t>(m_rows[j].source);
    const CBoardDifference d = BoardDifferenceOf(stored, m_rows[j].code);
    const double buy = i < m_buys.size() ? m_buys[i] : 0, sell = i < m_sells.size() ? m_sells[i] : 0;
    core.SetValue(static_cast<int>(j) + 1, 2, FormatRate(buy + d.buy));
    core.SetValue(static_cast<int>(j) + 1, 3, FormatRate(sell + d.sell));
  }
}

void CCurrencyDlg::ApplyFont() {
  CGridCore& core = m_grid->Core();
  CGridStyle standard;
  standard.control = EGridControl::Static;
  standard.hAlign = EGridHAlign::Centre;
  standard.vAlign = EGridVAlign::Centre;
  standard.font = CGridFont{"Arial", BoardFontCounter().PointSize(kDefaultPoints), 700, false};
  core.SetStandardStyle(standard);
  if (core.RowCount() > 0) {
    CGridStyle font;
    font.font = standard.font;
    // The range starts at column 1, so the flag column keeps the font FillRates gave it.
    core.SetRangeStyle({1, 1, core.RowCount(), 3}, font);
  }
}

void CCurrencyDlg::ToggleDifferences() {
  CGridCore& core = m_grid->Core();
  auto& stored = GetAppWorkspaceData().currencyDifferences;
  m_differencesShown = !m_differencesShown;
  // Read before the column count changes, so that closing undoes opening. At width 400 each of
  // three columns is (400 - 124) / 3 = 92 wide, so opening adds 184. At 584 each of five columns
  // is again 92, and closing returns to 400.
  const int extra = 2 * core.ColWidth(3);
  if (m_differencesShown) {
    resize(width() + extra, height());
    core.SetColCount(5);
    core.SetValue(0, 4, "Buy Diff");
    core.SetValue(0, 5, "Sell Diff");
    if (core.RowCount() > 0) {
      CGridStyle edit;
      edit.control = EGridControl::Edit;
      edit.readOnly = false;
      core.SetRangeStyle({1, 4, core.RowCount(), 5}, edit);
    }
    for (size_t j = 0; j < m_rows.size(); ++j) {
      const auto [buy, sell] = BoardDifferenceTexts(stored, m_rows[j].code);
      core.SetValue(static_cast<int>(j) + 1, 4, buy);
      core.SetValue(static_cast<int>(j) + 1, 5, sell);
    }
  } else {
    // The texts must be read while columns 4 and 5 still exist, and stored before WriteRates,
    // which takes the differences from the same workspace data.
    for (size_t j = 0; j < m_rows.size(); ++j) {
      const int row = static_cast<int>(j) + 1;
      stored[m_rows[j].code] = JoinBoardDifference(core.Value(row, 4), core.Value(row, 5));
    }
    WriteRates();
    core.SetColCount(3);
    resize(std::max(200, width() - extra), height());
  }
  Layout();
}

void CCurrencyDlg::OnFontCommand(int id) {
  if (id == kCmdIncreaseFont) BoardFontCounter().Increase();
  if (id == kCmdDecreaseFont) BoardFontCounter().Decrease();
  ApplyFont();
  // The window grows or shrinks with the font, and its resize event lays the grid out again.
  // Fractions are cut off, so a width of 400 goes up to 412 and back down to 399.
  const double w = id == kCmdIncreaseFont ? 1.03 : 0.97, h = id == kCmdIncreaseFont ? 1.01 : 0.99;
  resize(static_cast<int>(width() * w), static_cast<int>(height() * h));
}

void CCurrencyDlg::Layout() {
  m_grid->setGeometry(rect());
  CGridCore& core = m_grid->Core();
  const int cols = core.ColCount();
  core.SetColWidth(0, 120);
  // Four pixels are held back and the rest is shared equally; the lower limit of 1 covers a dialog
  // narrower than the flag column.
  if (cols > 0)
    for (int c = 1; c <= cols; ++c) core.SetColWidth(c, std::max(1, (width() - 120 - 4) / cols));
  core.SetRowHeight(0, 50);
  // With no data row there is nothing to share the height among.
  const int rowHeight = BoardRowHeight(height() - 4, core.RowCount());
  for (int r = 1; r <= core.RowCount(); ++r) core.SetRowHeight(r, std::max(1, rowHeight));
}

void CCurrencyDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (width() > 0) Layout();
}

bool CCurrencyDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    // Model indexes leave out the headers and start at 0, so index column 3 is grid column 4, the
    // first difference column.
    const QModelIndex index = m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // A double click on a difference cell edits it; elsewhere it flips the columns.
    if (!(m_differencesShown && index.isValid() && index.column() + 1 >= 4)) {
      ToggleDifferences();
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("currencyBoardMenu"));
    menu.addAction(QStringLiteral("Increase Font Size"))->setData(kCmdIncreaseFont);
    menu.addAction(QStringLiteral("Decrease Font Size"))->setData(kCmdDecreaseFont);
    if (QAction* chosen = menu.exec(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()))
      OnFontCommand(chosen->data().toInt());
    // The press is consumed even when the menu is dismissed, so the grid does not act on it as
    // well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
