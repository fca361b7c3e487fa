/*
 * Edits the ticker's symbols in a grid of three columns and its four display switches in check
 * boxes. The constructor fills both from the settings, Add and Delete change just the grid's rows,
 * and accept writes everything back, so Cancel leaves the settings as they were. Grid text still
 * being typed has to be committed before rows move or cells are read.
 */
#include "pages/marquee/ui/marquee_symbol_dlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "settings/app_settings.h"
#include "shell/grid/grid_core.h"
#include "shell/ui/grid/grid_widget.h"

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 280;
constexpr int kRowHeight = 20;

CGridStyle FontStyle(double points, int weight, EGridControl control) {
  CGridStyle style;
  CGridFont font;
  font.pointSize = points;
  font.weight = weight;
  style.font = font;
  style.control = control;
  return style;
}

// Trims blanks and tabs at both ends and turns the rest to upper case; a cell of nothing but
// blanks gives an empty string. Inner blanks stay: " a b " becomes "A B".
std::string Cleaned(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::string out = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

}  // namespace

// Rounds up to whole rows of three, with at least one row: 7 symbols give (7 + 2) / 3 = 3. One
// empty symbol at the end is not counted, so 4 with the last one empty need one row.
int CMarqueeSymbolDlg::RowsFor(const std::vector<std::string>& symbols) {
  size_t count = symbols.size();
  if (count > 0 && symbols.back().empty()) --count;
  return std::max(1, static_cast<int>((count + 2) / 3));
}

CMarqueeSymbolDlg::CMarqueeSymbolDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dialog%1").arg(kIdd));
  setWindowTitle(QStringLiteral("Ticker Symbols"));
  setFixedSize(kWidth, kHeight);
  const std::vector<std::string>& symbols = AppSettings().m_strTickerSymbols;
  // A longer list than the dialog adds to is shown whole, so OK keeps it.
  const int rows = RowsFor(symbols);

  m_pGrid = new CGridWidget(this, rows, 3);
  m_pGrid->setObjectName(QStringLiteral("tickerGrid"));
  m_pGrid->SetScrollBarMode(Qt::Vertical, EGridScrollBar::AlwaysOn);
  m_pGrid->SetScrollBarMode(Qt::Horizontal, EGridScrollBar::AlwaysOff);
  m_pGrid->setGeometry(10, 10, kWidth - 100 - 10, kHeight - 20);
  CGridCore& core = m_pGrid->Core();
  core.BeginUpdate();
  const int gridWidth = kWidth - 100 - 10;
  core.SetColWidth(0, 25);
  // The grid is 330 wide, so each symbol column gets (330 - 40) / 3 = 96. With the 25 of the row
  // numbers that makes 313 and leaves 17 for the vertical scroll bar.
  for (int c = 1; c <= 3; ++c) core.SetColWidth(c, (gridWidth - 40) / 3);
  core.SetRowHeight(0, 24);
  // The symbol cells take typing; the title and the row numbers do not.
  core.SetColumnHeaderStyle(FontStyle(12, 700, EGridControl::Static));
  core.SetRowHeaderStyle(FontStyle(10, 400, EGridControl::Static));
  core.SetStandardStyle(FontStyle(10, 400, EGridControl::Edit));
  core.SetValue(0, 1, "Symbols");
  core.SetCovered({0, 1, 0, 3});
  for (int r = 1; r <= rows; ++r) core.SetRowHeight(r, kRowHeight);
  for (size_t i = 0; i < symbols.size(); ++i) {
    const int row = static_cast<int>(i / 3) + 1;
    // Reached when the uncounted empty last symbol would begin a new row, such as the fourth
    // symbol in a grid of one row.
    if (row > rows) break;
    core.SetValue(row, static_cast<int>(i % 3) + 1, symbols[i]);
  }
  core.EndUpdate();
  WriteRowNumbers();

  const int x = kWidth - 90;
  auto button = [&](const QString& text, int id, int y) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setGeometry(x, y, 80, 26);
    return b;
  };
  QPushButton* ok = button(QStringLiteral("OK"), 1, 10);
  ok->setDefault(true);
  QPushButton* cancel = button(QStringLiteral("Cancel"), 2, 42);
  m_pAdd = button(QStringLiteral("&Add"), kIdAdd, 84);
  m_pDelete = button(QStringLiteral("&Delete"), kIdDelete, 116);
  m_pAdd->setEnabled(rows < kMaxRows);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_pAdd, &QPushButton::clicked, this, &CMarqueeSymbolDlg::OnAdd);
  connect(m_pDelete, &QPushButton::clicked, this, &CMarqueeSymbolDlg::OnDelete);

  auto* type = new QGroupBox(QStringLiteral("Type"), this);
  type->setGeometry(x - 5, 150, 95, 120);
  auto* layout = new QVBoxLayout(type);
  const CAppSettings& s = AppSettings();
  const std::array<std::pair<const char*, int>, 4> boxes = {
      {{"Bid/Ask", kIdBidAsk}, {"L.Trade", kIdLastTrade}, {"+/- %", kIdChangePct}, {"+/- $", kIdChange}}};
  // The order matches the boxes above and the indexes accept reads from m_boxes.
  const std::array<int32_t, 4> values = {s.m_bTickerBidAsk, s.m_bTickerLastTrade, s.m_bTickerChangePct,
                                         s.m_bTickerChange};
  for (size_t k = 0; k < boxes.size(); ++k) {
    m_boxes[k] = new QCheckBox(QString::fromLatin1(boxes[k].first), type);
    m_boxes[k]->setObjectName(QStringLiteral("check%1").arg(boxes[k].second));
    m_boxes[k]->setChecked(values[k] != 0);
    layout->addWidget(m_boxes[k]);
  }
}

// The first selected row, or row 1 without a selection, held within the grid. The clamp needs at
// least one row, which RowsFor and OnDelete ensure.
int CMarqueeSymbolDlg::CurrentRow() const {
  const std::vector<int> rows = m_pGrid->SelectedRows();
  const int row = rows.empty() ? 1 : rows.front();
  return std::clamp(row, 1, m_pGrid->Core().RowCount());
}

// The numbers are plain cell values that move with their rows, so they are written again after
// each insertion or removal.
void CMarqueeSymbolDlg::WriteRowNumbers() {
  CGridCore& core = m_pGrid->Core();
  for (int r = 1; r <= core.RowCount(); ++r) core.SetValue(r, 0, std::to_string(r));
}

void CMarqueeSymbolDlg::OnAdd() {
  m_pGrid->CommitEdit();
  CGridCore& core = m_pGrid->Core();
  const int before = core.RowCount();
  // Delete enables the Add button whatever the row count, and a long list may be loaded with more
  // than kMaxRows rows, so the limit is checked here as well.
  if (before >= kMaxRows) return;
  const int at = CurrentRow() + 1;
  core.InsertRows(at);
  core.SetRowHeight(at, kRowHeight);
  WriteRowNumbers();
  if (before >= kMaxRows - 1) m_pAdd->setEnabled(false);
}

void CMarqueeSymbolDlg::OnDelete() {
  m_pGrid->CommitEdit();
  CGridCore& core = m_pGrid->Core();
  if (core.RowCount() <= 1) {
    // The last row is emptied instead of removed, which leaves a place to type in.
    for (int c = 1; c <= 3; ++c) core.SetValue(1, c, {});
  } else {
    const int row = CurrentRow();
    core.RemoveRows(row, row);
  }
  WriteRowNumbers();
  m_pAdd->setEnabled(true);
}

// Reads the cells row by row from left to right and leaves out empty ones, so gaps close up. The
// order matters: a symbol's position in this list is its item number on the ticker.
std::vector<std::string> CMarqueeSymbolDlg::Symbols() const {
  std::vector<std::string> out;
  const CGridCore& core = m_pGrid->Core();
  for (int r = 1; r <= core.RowCount(); ++r) {
    for (int c = 1; c <= 3; ++c) {
      std::string text = Cleaned(core.Value(r, c));
      if (!text.empty()) out.push_back(std::move(text));
    }
  }
  return out;
}

void CMarqueeSymbolDlg::accept() {
  // Must come before Symbols(), so that a cell still being edited is part of the list.
  m_pGrid->CommitEdit();
  CAppSettings& s = AppSettings();
  s.m_strTickerSymbols = Symbols();
  s.m_bTickerBidAsk = m_boxes[0]->isChecked() ? 1 : 0;
  s.m_bTickerLastTrade = m_boxes[1]->isChecked() ? 1 : 0;
  s.m_bTickerChangePct = m_boxes[2]->isChecked() ? 1 : 0;
  s.m_bTickerChange = m_boxes[3]->isChecked() ? 1 : 0;
  QDialog::accept();
}
