/*
 * Draws and runs a monitor page for one futures product, with the strip above the grid painted by
 * hand and its code box and summary grid laid over it. State lives in m_future: events reaching
 * the view are passed to it first, and the widgets are then refreshed from its getters. Entering a
 * code or coming online starts the product, fills the summary row, starts the data timer and
 * repaints. The strip's height is shared by the layout margin, the grid's size and the partial
 * repaints, so these must change together.
 */
#include "pages/monitor/ui/future_view.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>

#include "pages/monitor/monitor_columns.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/ui/app.h"
#include "shell/ui/grid/grid_widget.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

constexpr QColor kStripColor(193, 193, 255);
constexpr QColor kEvenRowColor(230, 234, 249);
constexpr QColor kHeaderColor(0, 128, 192);
constexpr QColor kHeaderFontColor(255, 255, 255);
// A QRect made from two corner points includes both of them, so this box is 84 pixels wide (60 to
// 143) and 20 high (8 to 27).
constexpr QRect kSymbolEditRect(QPoint(60, 8), QPoint(143, 27));
constexpr QRect kNameRect(QPoint(60, 32), QPoint(199, 57));
constexpr QPoint kSummaryAt(170, 6);
// Wide enough for the row header and all eight cells (a 522-pixel grid
// hid the last one, the change in percent).
constexpr QSize kSummarySize(587, 42);
// The row header and the eight cells take 9 * 65 = 585 of the 587 pixels in kSummarySize; a wider
// cell needs a wider grid.
constexpr int kSummaryCellWidth = 65;
constexpr int kSummaryRowHeight = 20;
constexpr QPoint kLabelAt(15, 13);
constexpr int kTotalsLabelX = 765;
constexpr QRect kVolumeRect(QPoint(835, 10), QPoint(904, 27));
constexpr QRect kOpenInterestRect(QPoint(835, 30), QPoint(904, 47));
constexpr int kEditLimit = 12;

uint32_t RefOf(QColor c) {
  return MonitorRgb(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}
CGridColor GridOf(QColor c) {
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

}  // namespace

CCorvantiViewFuture::CCorvantiViewFuture(QWidget* parent, IHost* host) : CCorvantiViewMonitor(parent, host) {
  // The futures page's own colours; the others stay the monitor's.
  GridColorSet& colors = Page().Colors();
  colors.values[0] = RefOf(kStripColor);
  colors.values[1] = RefOf(kEvenRowColor);
  colors.values[2] = RefOf(kHeaderColor);
  colors.values[4] = RefOf(kHeaderFontColor);
  // The margin keeps the strip free of whatever the layout manages. The code box and the summary
  // grid are placed by setGeometry instead.
  if (layout()) layout()->setContentsMargins(0, CFuturePage::kStripHeight, 0, 0);

  // The callback supplies the current year and month. When it returns false it has left both
  // arguments untouched, so the page has no date to work with yet.
  m_future = std::make_unique<CFuturePage>(Page(), Grid(), ItemSource(), PageHost(), [](int& year, int& month) {
    // The clock runs on the computer's time until the first server time
    // message of the run arrives.
    const CServerClock& clock = GetServerClock();
    const CTimeKey& now = clock.userTime;
    if (clock.localReceipt == 0 || now.GetYear() <= 0) return false;
    year = now.GetYear();
    month = now.GetMonth();
    return true;
  });
  connect(&DataTimer(), &QTimer::timeout, this, [this] { m_future->OnTimer(); });

  m_symbolEdit = new QLineEdit(this);
  m_symbolEdit->setObjectName(QStringLiteral("futureSymbolEdit"));
  m_symbolEdit->setProperty("controlId", kSymbolEditId);
  m_symbolEdit->setGeometry(kSymbolEditRect);
  m_symbolEdit->setMaxLength(kEditLimit);
  // Codes are typed in capitals.
  connect(m_symbolEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The handler hangs on textEdited, which setText does not emit, so writing the capitals back
    // does not call it again.
    const QString upper = text.toUpper();
    if (upper == text) return;
    // setText moves the cursor to the end, so its place is kept and restored. Typing s between H
    // and F gives HsF with the cursor at 2; without this it would jump to 3.
    const int at = m_symbolEdit->cursorPosition();
    m_symbolEdit->setText(upper);
    m_symbolEdit->setCursorPosition(at);
  });
  connect(m_symbolEdit, &QLineEdit::returnPressed, this, &CCorvantiViewFuture::OnCodeEntered);

  // One data row; row 0 holds the captions and column 0 the row's label.
  m_pSummaryGrid = new CGridWidget(this, 1, CFuturePage::kSummaryCells);
  m_pSummaryGrid->setObjectName(QStringLiteral("futureSummaryGrid"));
  m_pSummaryGrid->setProperty("controlId", kSummaryGridId);
  m_pSummaryGrid->setGeometry(QRect(kSummaryAt, kSummarySize));
  SetUpSummaryGrid();
}

CCorvantiViewFuture::~CCorvantiViewFuture() = default;

void CCorvantiViewFuture::SetUpSummaryGrid() {
  CGridWidget& grid = *m_pSummaryGrid;
  grid.SetScrollBarMode(Qt::Horizontal, EGridScrollBar::AlwaysOff);
  grid.SetScrollBarMode(Qt::Vertical, EGridScrollBar::AlwaysOff);
  CGridCore& core = grid.Core();
  const CGridFont font{"Arial", 9, 700, false};
  CGridStyle header;
  header.interior = GridOf(kHeaderColor);
  header.textColor = GridOf(kHeaderFontColor);
  header.frame = EGridFrame::Raised;
  header.font = font;
  header.hAlign = EGridHAlign::Centre;
  header.vAlign = EGridVAlign::Centre;
  core.SetColumnHeaderStyle(header);
  core.SetRowHeaderStyle(header);
  CGridStyle standard;
  standard.control = EGridControl::Static;
  standard.font = font;
  standard.hAlign = EGridHAlign::Right;
  standard.vAlign = EGridVAlign::Centre;
  standard.interior = GridOf(kStripColor);
  standard.readOnly = true;
  core.SetStandardStyle(standard);
  // Starts at 0 so that the row header gets the same width as the cells.
  for (int col = 0; col <= CFuturePage::kSummaryCells; ++col) core.SetColWidth(col, kSummaryCellWidth);
  // The caption row takes what the value row leaves, 42 - 20 = 22 pixels, so the two rows fill the
  // grid's height.
  core.SetRowHeight(0, kSummarySize.height() - kSummaryRowHeight);
  core.SetRowHeight(1, kSummaryRowHeight);
  ShowSummaryCaptions();
}

// Writes the captions and the row label but no values, so a change of language can call it without
// touching the data.
void CCorvantiViewFuture::ShowSummaryCaptions() {
  CGridCore& core = m_pSummaryGrid->Core();
  const int language = CMonitorPage::Language();
  // Grid columns count from 1 because 0 is the header, while the positions array counts from 0,
  // hence n - 1.
  for (int n = 1; n <= CFuturePage::kSummaryCells; ++n)
    core.SetValue(0, n, FixedColumnTitle(CFuturePage::SummaryPositions()[static_cast<size_t>(n - 1)], language));
  core.SetValue(1, 0, LoadResString(CFuturePage::kIdsCashLabel, language));
}

// Copies the whole value row after a start; single changes go through OnItemUpdate, which rewrites
// one cell.
void CCorvantiViewFuture::ShowSummaryValues() {
  CGridCore& core = m_pSummaryGrid->Core();
  for (int n = 1; n <= CFuturePage::kSummaryCells; ++n) core.SetValue(1, n, m_future->GetSummaryValue(n));
}

// For a language other than 1 the name is converted from Big5 to GB when the application's code
// page kind is 2. Without an application object it is returned unconverted.
std::string CCorvantiViewFuture::ProductName() const {
  const int language = CMonitorPage::Language();
  const std::string& name = m_future->GetProductName(language);
  CCorvantiApp* app = CCorvantiApp::Instance();
  if (language != 1 && app && app->GetCodePageKind() == 2) return CCorvantiApp::Big5ToGB(name);
  return name;
}

// ---- grid set-up and sizing ----

void CCorvantiViewFuture::LoadColumnTemplate() { m_future->LoadColumns(); }

void CCorvantiViewFuture::InitGrid(const QSize& size) {
  // A view of 400 pixels with a 60-pixel strip leaves 340 for the grid; a view lower than the
  // strip gives 0, not a negative height.
  const int gridHeight = std::max(size.height() - CFuturePage::kStripHeight, 0);
  // A page loaded from a file keeps its own row height and counts; the defaults are for a new page
  // and must be set before Page().InitGrid builds the grid.
  if (!IsLoadedFromFile()) {
    Page().SetRowHeight(CFuturePage::kRowHeight);
    Page().SetInitialCounts(CFuturePage::RowCountFor(gridHeight), CFuturePage::kColumnCount);
  }
  Page().InitGrid(size.width(), gridHeight, true);
  m_future->ResetContractRows();
}

QSize CCorvantiViewFuture::ViewModeArea() const {
  return QSize(width(), std::max(height() - CFuturePage::kStripHeight, 0));
}

void CCorvantiViewFuture::resizeEvent(QResizeEvent* event) {
  CCorvantiViewMonitor::resizeEvent(event);
  // The summary grid does not stretch with the window: it gets the same rectangle after each
  // resize.
  if (width() > 0 || height() > 0) m_pSummaryGrid->setGeometry(QRect(kSummaryAt, kSummarySize));
}

void CCorvantiViewFuture::OnDraw(QPainter& painter) {
  painter.fillRect(rect(), kStripColor);
  painter.save();
  painter.setFont(font());
  const int language = CMonitorPage::Language();
  const QFontMetrics metrics(painter.font());
  // drawText at a point takes the text's baseline, so the ascent is added to turn a top-left
  // corner into one. The calls that take a rectangle need no such shift.
  const auto at = [&](QPoint topLeft) { return QPoint(topLeft.x(), topLeft.y() + metrics.ascent()); };
  painter.drawText(at(kLabelAt), UiText(LoadResString(CFuturePage::kIdsFutureLabel, language)));
  // The blue pen holds for everything drawn after this line, down to the restore; the label above
  // keeps the painter's earlier pen.
  painter.setPen(QColor(0, 0, 255));
  painter.drawText(kNameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, UiText(ProductName()));
  painter.drawText(at(QPoint(kTotalsLabelX, kVolumeRect.top())),
                   UiText(LoadResString(CFuturePage::kIdsTotalVolume, language)));
  painter.drawText(at(QPoint(kTotalsLabelX, kOpenInterestRect.top())),
                   UiText(LoadResString(CFuturePage::kIdsTotalOpenInterest, language)));
  painter.drawText(kVolumeRect, Qt::AlignLeft | Qt::AlignTop, QString::number(m_future->GetTotalVolume()));
  painter.drawText(kOpenInterestRect, Qt::AlignLeft | Qt::AlignTop, QString::number(m_future->GetTotalOpenInterest()));
  painter.restore();
}

// ---- the code ----

void CCorvantiViewFuture::OnCodeEntered() {
  std::string cleaned;
  // Gives two answers: the cleaned code, and whether the product was started. An empty code leaves
  // the box as typed; a code that starts nothing is still shown cleaned, but values and timer are
  // left alone.
  const bool started = m_future->EnterCode(UiBytes(m_symbolEdit->text()), cleaned);
  if (cleaned.empty()) return;
  m_symbolEdit->setText(UiText(cleaned));
  // With the text selected, the next code typed replaces this one.
  m_symbolEdit->selectAll();
  if (!started) return;
  ShowSummaryValues();
  DataTimer().start();
  update();
}

CMonitorCommandState CCorvantiViewFuture::CommandState() const {
  CMonitorCommandState state = CCorvantiViewMonitor::CommandState();
  state.futuresPage = true;
  return state;
}

bool CCorvantiViewFuture::OnViewCommand(int commandId) {
  if (commandId != kMonCmdIntradayData) return CCorvantiViewMonitor::OnViewCommand(commandId);
  m_symbolEdit->setFocus();
  return true;
}

// ---- data ----

void CCorvantiViewFuture::OnOnline() {
  // Needs a ready grid and an online source, and does nothing once the product is started, so it
  // can be called again whenever one of these may have changed.
  if (!Page().IsGridReady() || m_future->IsStarted() || !ItemSource().IsOnline()) return;
  m_future->OnOnline();
  ShowSummaryValues();
  DataTimer().start();
  update();
}

void CCorvantiViewFuture::OnOffline() {
  CCorvantiViewMonitor::OnOffline();
  m_future->OnOffline();
}

void CCorvantiViewFuture::OnServerTime() {
  CCorvantiViewMonitor::OnServerTime();
  // Runs the same step as a tick of the data timer, without waiting for the next one.
  m_future->OnTimer();
}

void CCorvantiViewFuture::OnAfterOnline() {
  // A second chance for a page that could not start when OnOnline first came, for example because
  // its grid was not ready.
  if (!m_future->IsStarted()) OnOnline();
}

void CCorvantiViewFuture::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  if (!record) return;
  // The info lives on this call's stack, so the page may use the pointer only during the call.
  const MonitorSymbolInfo info = MonitorSymbolInfoOf(*record);
  m_future->OnItemRecord(tag1, tag2, &info);
  if (tag1 == 0) update(QRect(0, 0, width(), CFuturePage::kStripHeight));
}

void CCorvantiViewFuture::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId,
                                       int kind, const std::string& value) {
  // The page must take the value first, because the summary cell below is read back from it. With
  // tag1 of 0, tag2 is the summary cell's number, counted from 1.
  const bool totals = m_future->OnItemUpdate(tag1, tag2, symbol, fieldId, kind, value);
  if (tag1 == 0) m_pSummaryGrid->Core().SetValue(1, tag2, m_future->GetSummaryValue(tag2));
  // The totals are painted text, not widgets, so a change shows only after the strip is repainted.
  if (totals) update(QRect(0, 0, width(), CFuturePage::kStripHeight));
}

// ---- language and the page file ----

void CCorvantiViewFuture::ApplyLanguage() {
  CCorvantiViewMonitor::ApplyLanguage();
  ShowSummaryCaptions();
  update();
}

void CCorvantiViewFuture::Serialize(CArchive& ar) {
  // The product code follows the base record, and loading reads them in the same order. The
  // contract rows are reset before the base class writes, so they must not be moved after it.
  if (ar.IsStoring()) {
    // The file keeps the product, not its contracts: they come back online.
    m_future->ResetContractRows();
    CCorvantiViewMonitor::Serialize(ar);
    WriteFutureProductCode(ar, m_future->GetProductCode());
    update();
    return;
  }
  CCorvantiViewMonitor::Serialize(ar);
  // A record of another kind was not taken: nothing of ours follows it.
  if (!IsLoadedFromFile()) return;
  m_future->SetProductCode(ReadFutureProductCode(ar));
  // setText emits neither textEdited nor returnPressed, so filling the box here does not run
  // OnCodeEntered.
  m_symbolEdit->setText(UiText(m_future->GetProductCode()));
  m_symbolEdit->selectAll();
}
