/*
 * Shows one owner view's transactions in a tool window with three tabs: the list of transactions,
 * their distribution over prices with a bar chart, and a queue table. Each page pairs a data
 * object with widgets; the data is changed first and the widgets are refreshed from it afterwards.
 * The sheet holds the shared controls, passes date and day changes through m_rules and asks m_ops
 * for reloads and filters. The two later pages borrow their status text from the transaction page.
 * Copying and printing both work on the page noted in m_copyPage.
 */
#include "pages/intraday/ui/intra_sheet.h"

#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_page_file.h"
#include "pages/intraday/intraday_texts.h"
#include "pages/intraday/ui/delayed_clipboard.h"
#include "pages/intraday/ui/intraday_bar.h"
#include "platform/format.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/window_place.h"
#include "shell/view/view_client.h"
#include "store/common/exchange_clock.h"

namespace {

// The host's timers that stop its item recorders once the sheet is closed.
constexpr int kCloseTimerMs = 50;

QLabel* MakeStatus(QWidget* parent) {
  auto* status = new QLabel(parent);
  status->setObjectName(QStringLiteral("IntraSheetStatus"));
  status->setAlignment(Qt::AlignCenter);
  status->setFrameShape(QFrame::Box);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(14);
  status->setFont(font);
  // Two lines: the summary wraps rather than being cut at the sheet's edge.
  status->setWordWrap(true);
  // The height is fixed at two text lines plus 2 pixels, so a longer or empty summary does not
  // resize the list above it.
  status->setFixedHeight(2 * QFontMetrics(font).height() + 2);
  return status;
}

CCVListCtrl* MakeList(QWidget* parent, const QStringList& captions, std::initializer_list<int> widths) {
  auto* list = new CCVListCtrl(parent);
  list->setColumnCount(static_cast<int>(captions.size()));
  list->setHeaderLabels(captions);
  int c = 0;
  for (int w : widths) {
    // IntraCaptions may return fewer captions than there are widths; the surplus widths are
    // dropped instead of touching columns that do not exist.
    if (c >= list->columnCount()) break;
    list->setColumnWidth(c, w);
    list->headerItem()->setTextAlignment(c++, Qt::AlignHCenter);
  }
  return list;
}

QVBoxLayout* PageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QToolButton* MakeIconButton(QWidget* parent, QStyle::StandardPixmap icon, int tip, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setIcon(parent->style()->standardIcon(icon));
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(25, 22);
  button->setAutoRaise(true);
  button->setToolTip(UiText(IntraText(tip)));
  return button;
}

}  // namespace

// A caption counts only when a comma follows it: with limit 4, "A,B,C" gives A and B. The text
// must therefore end in a comma for its last caption to appear, and callers must cope with fewer
// entries than the limit.
QStringList IntraCaptions(const std::string& text, int limit) {
  QStringList out;
  size_t start = 0;
  while (out.size() < limit) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) break;
    out << UiText(text.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// ---- the transaction page ----

CIntraDataProperty::CIntraDataProperty(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("IntraDataProperty"));
  QVBoxLayout* layout = PageLayout(this);
  m_list = MakeList(this, IntraCaptions(IntraText(IDS_TODAY_TRADES_COLUMNS), 4), {95, 75, 75, 55});
  m_list->setObjectName(QStringLiteral("IntraSheetTicks"));
  m_list->SetTradeSideTint(true);
  m_list->SetOwnerData(&m_rows);
  connect(m_list, &CStripedReportList::columnClicked, this, [this](int column) { SortTicks(column); });
  m_status = MakeStatus(this);
  layout->addWidget(m_list, 1);
  layout->addWidget(m_status);
  // Every page of the sheet, and the sheet, start latest first.
  CIntraTickStore::SetSortFlag(true);
}

// Changes the data only; the list shows it after RefreshList and the status line after
// UpdateSummary.
void CIntraDataProperty::AddTick(const CTickRecord& tick, int atFront) { m_data.AddTick(tick, atFront != 0); }

// Top row, selection and old count are read before SetItemCount, because growth can only be seen
// against the old count. With row 3 selected and 10 entries growing to 11, row 4 is selected;
// without growth the selection is not touched here.
void CIntraDataProperty::RefreshList() {
  const int top = m_list->GetTopRow();
  const int selected = m_list->GetSelectedRow();
  const int before = m_list->GetItemCount();
  m_data.Realign();
  m_list->SetItemCount(m_data.Count());
  // An entry added at the front moves the selected one a row down.
  if (selected >= 0 && m_data.Count() > before && selected + 1 < m_data.Count()) m_list->SetSelectedRow(selected + 1);
  if (top > 0) m_list->SetTopRow(top);
  m_list->viewport()->update();
}

void CIntraDataProperty::UpdateSummary() { m_status->setText(UiText(m_data.SummaryText())); }

void CIntraDataProperty::ClearTicks() {
  m_data.Clear();
  m_list->SetItemCount(0);
  m_status->clear();
}

void CIntraDataProperty::LoadTicksNewestFirst(const CTickList& list) {
  if (!m_data.LoadNewestFirst(list)) return;
  RefreshList();
  UpdateSummary();
}

void CIntraDataProperty::SortTicks() {
  m_data.SortLatestFirst();
  m_list->viewport()->update();
}

void CIntraDataProperty::SortTicks(int column) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  m_data.Sort(column);
  QGuiApplication::restoreOverrideCursor();
  m_list->viewport()->update();
}

CIntraPrintText CIntraDataProperty::PrintText() const {
  CIntraPrintText text;
  text.captions = {"Time", "      Volume", "Price", "Type"};
  for (int row = 0; row < m_data.Count(); ++row) {
    std::vector<std::string> cells;
    for (int c = 0; c < 4; ++c) cells.push_back(m_data.Store().TickText(row, c));
    text.rows.push_back(std::move(cells));
  }
  // An empty list gets no closing line; PrintTo takes an empty text as none.
  if (m_data.Count() > 0) text.lastLine = m_data.SummaryText();
  return text;
}

// ---- the distribution page ----

class CIntraVolDistProperty::RowData : public IReportListData {
 public:
  // Keeps a reference, not a copy, so the list reads the page's current rows; the data must
  // outlive this object.
  explicit RowData(const CIntraVolDist& data) : m_data(data) {}
  QString CellText(int row, int column) const override { return UiText(m_data.CellText(row, column)); }

 private:
  const CIntraVolDist& m_data;
};

CIntraBarView::CIntraBarView(const CIntraVolDist& data, QWidget* parent) : QWidget(parent), m_data(data) {
  setObjectName(QStringLiteral("IntraBarView"));
  // paintEvent draws no background and returns early without data, so the white has to come from
  // the automatic fill.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  QFont font(QStringLiteral("Courier New"));
  font.setPointSize(9);
  setFont(font);
}

int CIntraBarView::RowHeight() const { return std::max(1, QFontMetrics(font()).height()); }

// Legend line, axis label line and 15 pixels of gaps. With a text height of 14 this is 43: the
// legend takes 5 to 19, the labels 24 to 38, and the vertical grid lines start at 38.
int CIntraBarView::HeaderHeight() const { return QFontMetrics(font()).height() + RowHeight() + 15; }

void CIntraBarView::Changed() {
  const int rows = static_cast<int>(m_data.Rows().size());
  // The scroll area resizes this widget to its viewport, and this minimum height is what makes it
  // scroll. It allows one row beyond the data.
  setMinimumHeight(RowHeight() * (rows + 1) + HeaderHeight());
  update();
}

void CIntraBarView::paintEvent(QPaintEvent* /*event*/) {
  const std::vector<CVolDistRow>& rows = m_data.Rows();
  const double scale = m_data.LargestTotal();
  if (scale == 0 || rows.empty()) return;
  QPainter p(this);
  const QFontMetrics fm(font());
  const int h = RowHeight();
  const int m = fm.horizontalAdvance(QStringLiteral(" 23.758")) + 10;
  const int top = HeaderHeight();
  const int w = std::max(4, width() - m - 30);
  const int n = static_cast<int>(rows.size());
  const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

  // Legend: the last three captions, each with its colour.
  const QStringList captions = IntraCaptions(IntraText(IDS_SHEET_DIST_CAPTIONS), 5);
  // The size test guards captions[2 + i] when the caption text yields fewer than five.
  for (int i = 0; i < 3 && captions.size() == 5; ++i) {
    const int x = m + i * w / 3;
    const QString caption = captions[2 + i];
    p.setPen(Qt::black);
    p.drawText(x, 5 + fm.ascent(), caption);
    const int side = fm.height();
    p.fillRect(x + fm.horizontalAdvance(caption) + 5, 5, side, side, colours[i]);
  }
  // Grid.
  p.setPen(QPen(QColor(244, 232, 223), 1));
  for (int k = 0; k <= n; ++k) p.drawLine(m, top + k * h, m + w, top + k * h);
  for (int k = 0; k <= 4; ++k) p.drawLine(m + k * w / 4, top - 5, m + k * w / 4, top + n * h);
  // Axis labels.
  p.setPen(Qt::black);
  // Labels and bars share the rounded scale, so the right edge stands for this value and not for
  // the largest total itself.
  const double rounded = RoundBarScale(scale);
  p.drawText(m, fm.height() + 10 + fm.ascent(), QStringLiteral("0"));
  for (int k = 1; k <= 4; ++k) {
    const QString label = UiText(k == 4 ? BarScaleLabel(rounded) : BarQuarterLabel(rounded * k / 4));
    p.drawText(m + k * w / 4 - fm.horizontalAdvance(label) / 2, h + 10 + fm.ascent(), label);
  }
  // Prices and bars, highest first.
  for (int i = 0; i < n; ++i) {
    const CVolDistRow& row = rows[static_cast<size_t>(i)];
    p.setPen(Qt::black);
    p.drawText(2, top + i * h + fm.ascent(), UiText(row.priceText));
    int x = m;
    const double parts[3] = {row.volumeB, row.volumeA, row.volumeX};
    for (int k = 0; k < 3; ++k) {
      if (parts[k] <= 0) continue;
      // With w 400 and a rounded scale of 1000, a volume of 250 is 100 pixels wide. A positive
      // volume too small for a pixel still gets one, and x moves on by the drawn width so that the
      // parts stand end to end.
      const int width = std::max(1, static_cast<int>(w * parts[k] / rounded));
      p.fillRect(x, top + i * h + 3 * h / 8, width, std::max(1, h / 2), colours[k]);
      x += width;
    }
  }
}

CIntraVolDistProperty::CIntraVolDistProperty(QWidget* parent)
    : QWidget(parent), m_rows(std::make_unique<RowData>(m_data)) {
  setObjectName(QStringLiteral("IntraVolDistProperty"));
  QVBoxLayout* layout = PageLayout(this);
  m_frame = new CVolDistFrame(this);
  CVolDistFrame* splitter = m_frame;
  m_list = MakeList(splitter, IntraCaptions(IntraText(IDS_SHEET_DIST_CAPTIONS), 5), {58, 60, 60, 60, 60});
  m_list->setObjectName(QStringLiteral("IntraSheetDist"));
  m_list->SetOwnerData(m_rows.get());
  auto* scroll = new QScrollArea(splitter);
  m_bars = new CIntraBarView(m_data, scroll);
  scroll->setWidget(m_bars);
  scroll->setWidgetResizable(true);
  splitter->addWidget(m_list);
  splitter->addWidget(scroll);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 1);
  m_status = MakeStatus(this);
  layout->addWidget(splitter, 1);
  layout->addWidget(m_status);
}

// Defined here because unique_ptr needs the complete RowData to delete it, and RowData is
// completed only in this source file.
CIntraVolDistProperty::~CIntraVolDistProperty() = default;

void CIntraVolDistProperty::Refresh() {
  m_list->SetItemCount(static_cast<int>(m_data.Rows().size()));
  m_list->viewport()->update();
  m_bars->Changed();
}

void CIntraVolDistProperty::AddTick(const CTickRecord& tick, int updateTitle) {
  m_data.AddTick(tick);
  Refresh();
  if (updateTitle) UpdateTitle();
}

void CIntraVolDistProperty::OnNewTick(CTickList& list, const CTickRecord& tick) {
  const bool title = &list == m_data.GetTickSource();
  m_data.OnNewTick(list, tick);
  Refresh();
  if (title) UpdateTitle();
}

void CIntraVolDistProperty::AlignPriceDecimals() {
  m_data.AlignPriceDecimals();
  Refresh();
}

void CIntraVolDistProperty::Clear() {
  m_data.Clear();
  Refresh();
}

void CIntraVolDistProperty::BuildFromTicks(const CTickList& list) {
  m_data.BuildFromTicks(list);
  Refresh();
  UpdateTitle();
}

// This method does not ask for a build; OnSetActive does so from the stored source if none has
// been made, so the list must still exist then.
void CIntraVolDistProperty::SetTickSource(CTickList& list) {
  m_data.SetTickSource(&list);
  Refresh();
}

void CIntraVolDistProperty::OnSetActive() {
  if (!m_data.IsBuilt() && m_data.GetTickSource()) BuildFromTicks(*m_data.GetTickSource());
  UpdateTitle();
}

void CIntraVolDistProperty::UpdateTitle() {
  m_status->setText(UiText(m_trades ? m_trades->GetSummaryText() : std::string()));
}

CIntraPrintText CIntraVolDistProperty::PrintText() const {
  CIntraPrintText text;
  text.captions = {"Price", "Volume", "Ask Volume", "Bid Volume", "X Volume"};
  for (int row = 0; row < static_cast<int>(m_data.Rows().size()); ++row) {
    std::vector<std::string> cells;
    for (int c = 0; c < 5; ++c) cells.push_back(m_data.CellText(row, c));
    text.rows.push_back(std::move(cells));
  }
  return text;
}

// ---- the queue page ----

CQueueInfoProperty::CQueueInfoProperty(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("QueueInfoProperty"));
  QVBoxLayout* layout = PageLayout(this);
  m_list = MakeList(this, IntraCaptions(IntraText(IDS_QUEUE_CAPTIONS), 6), {54, 54, 51, 51, 54, 54});
  m_list->setObjectName(QStringLiteral("IntraSheetQueue"));
  // All rows exist from the start, so Fill only replaces texts and never adds or removes rows.
  for (int row = 0; row < CIntraQueue::kRows; ++row) m_list->AddRow(QStringList(6, QStringLiteral("  ")));
  m_status = MakeStatus(this);
  layout->addWidget(m_list, 1);
  layout->addWidget(m_status);
}

void CQueueInfoProperty::Fill() {
  for (int row = 0; row < CIntraQueue::kRows; ++row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item) continue;
    for (int c = 0; c < 6; ++c) item->setText(c, UiText(m_queue.Cell(row, c)));
  }
}

void CQueueInfoProperty::OnFieldUpdate(const std::string& value, int fieldId) {
  // Only the low 16 bits name the field, so 0x10005 is handled as 5. The cells are rewritten only
  // when Update returns true.
  if (m_queue.Update(value, fieldId & 0xFFFF)) Fill();
}

void CQueueInfoProperty::ResetQueue() {
  m_queue.Clear();
  Fill();
}

void CQueueInfoProperty::UpdateTitle() {
  m_status->setText(UiText(m_trades ? m_trades->GetSummaryText() : std::string()));
}

CIntraPrintText CQueueInfoProperty::PrintText() const {
  CIntraPrintText text;
  const QStringList captions = IntraCaptions(IntraText(IDS_QUEUE_CAPTIONS), 6);
  const char* fallback[] = {"B.Qty", "Buy", "#", "#", "Sell", "S.Qty"};
  // The caption text may yield fewer than six entries; the fixed ones fill in by position, keeping
  // captions and cells the same in number.
  for (int c = 0; c < 6; ++c) text.captions.push_back(c < captions.size() ? UiBytes(captions[c]) : fallback[c]);
  for (int row = 0; row < CIntraQueue::kRows; ++row) {
    std::vector<std::string> cells;
    for (int c = 0; c < 6; ++c) cells.push_back(m_queue.Cell(row, c));
    text.rows.push_back(std::move(cells));
  }
  return text;
}

// ---- the sheet ----

std::optional<std::string> CNullIntraSheetHost::AskBlockVolume(QWidget* parent) {
  // nullopt means cancelled, which OnBlockCommand tells apart from an accepted empty text.
  CBlockVolumeDlg dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.VolumeText();
}

bool CNullIntraSheetHost::ChoosePrinter(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  return dialog.exec() == QDialog::Accepted;
}

CNullIntraSheetHost& CNullIntraSheetHost::Instance() {
  static CNullIntraSheetHost host;
  return host;
}

// m_ops is never null: a missing one is replaced by CNullIntraSheetOwner, so calls on it need no
// test. The host is held by reference and must outlive the sheet, which is a Qt child of the owner
// view and is deleted with it.
CIntraSheet::CIntraSheet(CCorvantiView* owner, IIntraSheetHost& host, std::unique_ptr<IIntraSheetOwner> ops)
    : QWidget(owner, Qt::Tool),
      m_owner(owner),
      m_host(host),
      m_ops(ops ? std::move(ops) : std::make_unique<CNullIntraSheetOwner>()) {
  setObjectName(QStringLiteral("IntraSheet"));
  setWindowTitle(UiText(IntraText(IDS_TODAY_TRADES)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(3);
  auto* strip = new QHBoxLayout;
  strip->setSpacing(3);
  m_block = new QPushButton(UiText(IntraText(IDS_BLOCK)), this);
  m_block->setObjectName(QStringLiteral("IntraSheetBlock"));
  m_block->setCheckable(true);
  m_block->setFixedWidth(58);
  m_block->setToolTip(m_block->text());
  m_date = new QDateEdit(this);
  m_date->setObjectName(QStringLiteral("IntraSheetDate"));
  m_date->setCalendarPopup(true);
  m_date->setFixedWidth(110);
  m_days = new QSpinBox(this);
  m_days->setObjectName(QStringLiteral("IntraSheetDays"));
  m_days->setRange(1, CIntraSheetRules::kMaxSpin);
  m_days->setFixedWidth(45);
  m_request = MakeIconButton(this, QStyle::SP_BrowserReload, IDS_REQUEST_TIP, "IntraSheetRequest");
  m_copy = MakeIconButton(this, QStyle::SP_FileDialogDetailedView, IDS_COPY, "IntraSheetCopy");
  m_print = MakeIconButton(this, QStyle::SP_DialogSaveButton, IDS_PRINT_TIP, "IntraSheetPrint");
  m_request->setEnabled(false);
  strip->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{m_block, m_date, m_days, m_request, m_copy, m_print})
    strip->addWidget(w);
  layout->addLayout(strip);

  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("IntraSheetTabs"));
  m_dataPage = new CIntraDataProperty(m_tabs);
  m_distPage = new CIntraVolDistProperty(m_tabs);
  m_queuePage = new CQueueInfoProperty(m_tabs);
  m_distPage->SetSummarySource(m_dataPage);
  m_queuePage->SetSummarySource(m_dataPage);
  m_tabs->addTab(m_dataPage, UiText(IntraText(IDS_TODAY_TRADES)));
  m_tabs->addTab(m_distPage, UiText(IntraText(IDS_SHEET_DIST)));
  m_tabs->addTab(m_queuePage, UiText(IntraText(IDS_SHEET_QUEUE)));
  layout->addWidget(m_tabs, 1);
  resize(380, 420);

  const CTimeKey now = ExchangeNow();
  // The date goes to the field and to the rules separately, because dateChanged is connected only
  // further down; connected earlier, the start date would count as a picked one.
  m_date->setDate(QDate(now.GetYear(), now.GetMonth(), now.GetDay()));
  m_rules.SetDate(CTimeKey(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0));

  // Adding the first tab already emits currentChanged, so connecting after the tabs keeps
  // OnPageActivated from running during construction.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) { OnPageActivated(page); });
  connect(m_date, &QDateEdit::dateChanged, this, [this](QDate d) {
    m_rules.OnDatePicked(d.year(), d.month(), d.day());
    UpdateRequestButton();
  });
  connect(m_days, &QSpinBox::valueChanged, this, [this](int days) {
    m_rules.OnSpinChanged(days);
    UpdateRequestButton();
  });
  connect(m_request, &QToolButton::clicked, this, [this] { OnRequestCommand(); });
  connect(m_copy, &QToolButton::clicked, this, [this] { OnCopyCommand(); });
  connect(m_print, &QToolButton::clicked, this, [this] { OnPrintCommand(); });
  // Unlike toggled, clicked is not emitted by setChecked, so resetting the button from code never
  // opens the volume prompt.
  connect(m_block, &QPushButton::clicked, this, [this](bool checked) { OnBlockCommand(checked); });
  m_timer.setInterval(100);
  connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
  m_timer.start();
}

CIntraSheet::~CIntraSheet() {
  // A text offered and not pasted yet is made now, while the pages exist.
  if (m_offered) m_offered->RenderNow();
}

void CIntraSheet::UpdateRequestButton() { m_request->setEnabled(m_rules.IsRequestEnabled()); }

void CIntraSheet::SetDayRange(int maxDays) {
  m_rules.SetDayRange(maxDays);
  // Without the blocker, setting the range or the value would reach OnSpinChanged as if the user
  // had chosen a day count. The rules come first because the spin limit is read back from them.
  const QSignalBlocker blocker(m_days);
  m_days->setRange(1, m_rules.GetSpinMax());
  m_days->setValue(1);
}

void CIntraSheet::SetTodayMode(bool today) {
  m_block->setChecked(false);
  m_rules.SetTodayMode(today);
  m_days->setEnabled(!today);
  m_days->setVisible(!today);
  setWindowTitle(UiText(IntraText(IDS_TODAY_TRADES)));
}

void CIntraSheet::SetDate(const CTimeKey& day) {
  m_rules.SetDate(day);
  // The rules already have the day; unblocked, dateChanged would report it again as a user's pick.
  // The button update is therefore called by hand.
  const QSignalBlocker blocker(m_date);
  m_date->setDate(QDate(day.GetYear(), day.GetMonth(), day.GetDay()));
  UpdateRequestButton();
}

void CIntraSheet::SetSymbol(const std::string& code) { m_dataPage->SetItemCode(code); }

void CIntraSheet::ShowOnTop() {
  // m_placed is set only once the owner is visible, so placing is tried again until then, and
  // afterwards the user's position is kept.
  if (!m_placed) PlaceBesideOwner();
  show();
  raise();
}

void CIntraSheet::PlaceBesideOwner() {
  if (!m_owner || !m_owner->isVisible()) return;
  m_placed = true;
  const QRect owner(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size());
  const QRect area = FreeScreenArea(owner.center(), *m_owner);
  const int width = frameGeometry().size().expandedTo(size()).width();
  // Right of the owner, else left of it, else over its right edge.
  int x = owner.right() + 1;
  // On a screen from 0 to 1919, an owner from 600 to 1599 and a width of 400 give 1600 first; 2000
  // passes the edge, so x becomes 200. With an owner from 100 to 1899 the left side would be -300,
  // so the sheet lies over the owner from 1500.
  if (x + width > area.right() + 1) x = owner.left() - width;
  if (x < area.left()) x = owner.right() + 1 - width;
  MoveOnScreen(*this, QPoint(x, owner.top()));
}

void CIntraSheet::keyPressEvent(QKeyEvent* event) {
  if (!CloseOnEscape(*this, event)) QWidget::keyPressEvent(event);
}

int CIntraSheet::GetActivePage() const { return m_tabs->currentIndex(); }

void CIntraSheet::SetActivePage(int page) { m_tabs->setCurrentIndex(page); }

void CIntraSheet::ResetQueue() { m_queuePage->ResetQueue(); }

std::string CIntraSheet::GetSummaryText() const { return m_dataPage->GetSummaryText(); }

void CIntraSheet::OnPageActivated(int page) {
  // The block button shows the filter of the page; the queue has none.
  const bool filtered = page == kTransactionPage || page == kVolDistPage;
  // m_blockOn is indexed only when filtered is true, which keeps the queue page and -1, the index
  // without a tab, out of the array.
  m_block->setChecked(filtered && m_blockOn[page] != 0);
  m_block->setEnabled(filtered);
  if (page == kVolDistPage) m_distPage->OnSetActive();
  if (page == kQueuePage) m_queuePage->UpdateTitle();
}

void CIntraSheet::OnRequestCommand() {
  const bool reload = m_rules.OnRequest();
  UpdateRequestButton();
  if (!reload || !m_owner) return;
  if (m_rules.IsTodayMode()) {
    setWindowTitle(UiText(IntraText(IDS_TODAY_TRADES)));
    m_ops->CanReload(m_rules.GetPendingEnd());
  } else {
    m_ops->ReloadData(m_rules.GetPendingEnd());
  }
}

// Runs when a program asks for the text, or when the sheet is destroyed, not when Copy is pressed;
// the text therefore shows the page's content at that moment. An unknown page gives empty text.
std::string CIntraSheet::RenderClipboard() const {
  switch (m_copyPage) {
    case kTransactionPage: return m_dataPage->CopyText();
    case kVolDistPage: return m_distPage->CopyText();
    case kQueuePage: return m_queuePage->CopyText();
    default: return std::string();
  }
}

void CIntraSheet::OnCopyCommand() {
  m_copyPage = m_tabs->currentIndex();
  QPointer<CIntraSheet> self(this);
  // The clipboard takes ownership of the object and may keep it longer than the sheet lives; the
  // QPointer then yields an empty text instead of a call on a deleted sheet.
  auto* offered = new CDelayedClipboardText([self] { return self ? self->RenderClipboard() : std::string(); });
  QGuiApplication::clipboard()->setMimeData(offered);
  m_offered = offered;
}

// The caller sets m_copyPage first; any value other than the transaction and distribution pages
// prints the queue. False is returned after a message when the printer refuses to begin, to start
// a further page or to finish.
bool CIntraSheet::PrintTo(QPrinter& printer) {
  CIntraPrintText text;
  switch (m_copyPage) {
    case kTransactionPage: text = m_dataPage->PrintText(); break;
    case kVolDistPage: text = m_distPage->PrintText(); break;
    default: text = m_queuePage->PrintText(); break;
  }
  if (printer.docName().isEmpty()) printer.setDocName(windowTitle());
  QPainter painter;
  if (!painter.begin(&printer)) {
    GetPromptService().ShowMessage(this, QStringLiteral("The printer could not be used."), EPromptIcon::kWarning);
    return false;
  }
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  // Measured on the printer: screen metrics would be far too small at its resolution.
  const QFontMetrics fm(painter.font(), painter.device());
  const CIntraPrintLayout layout =
      CIntraPrintLayout::Make(page.height(), fm.height() + fm.leading(), static_cast<int>(text.rows.size()));
  const int h = layout.lineHeight;
  // Each caption padded to 15 blanks; the next starts where it ends.
  std::vector<int> xs;
  for (int p = 1; p <= layout.pages; ++p) {
    // begin has already opened page one, so newPage is due only from the second.
    if (p > 1 && !printer.newPage()) {
      painter.end();
      GetPromptService().ShowMessage(this,
                                     QStringLiteral("Printing stopped at page %1: the printer did not take it.").arg(p),
                                     EPromptIcon::kWarning);
      return false;
    }
    int x = 50;
    xs.clear();
    for (const std::string& caption : text.captions) {
      // Pads short captions but cuts none: "Time" gets 11 blanks, and a caption over 15 characters
      // keeps its full width.
      const QString padded = UiText(caption).leftJustified(15, QLatin1Char(' '));
      xs.push_back(x);
      painter.drawText(QPoint(x, h), padded);
      x += fm.horizontalAdvance(padded);
    }
    for (int i = 0; i < layout.linesPerPage; ++i) {
      const int index = layout.ItemIndex(static_cast<int>(text.rows.size()), p, i);
      if (index < 0) continue;
      const std::vector<std::string>& cells = text.rows[static_cast<size_t>(index)];
      // The captions set the column positions, so cells beyond them are not drawn. The captions
      // have their baseline at one line height, the first row at four.
      for (size_t c = 0; c < cells.size() && c < xs.size(); ++c)
        painter.drawText(QPoint(xs[c], (4 + i) * h), UiText(cells[c]));
    }
    // The closing line goes on the last page only. The last row stands at linesPerPage + 3 line
    // heights, so this leaves two blank lines.
    if (p == layout.pages && !text.lastLine.empty())
      painter.drawText(QPoint(50, (layout.linesPerPage + 6) * h), UiText(text.lastLine));
  }
  if (!painter.end()) {
    GetPromptService().ShowMessage(this, QStringLiteral("The page could not be printed."), EPromptIcon::kWarning);
    return false;
  }
  return true;
}

void CIntraSheet::OnPrintCommand() {
  m_copyPage = m_tabs->currentIndex();
  QPrinter printer(QPrinter::HighResolution);
  if (!m_host.ChoosePrinter(this, printer)) return;
  PrintTo(printer);
}

void CIntraSheet::OnBlockCommand(bool checked) {
  if (!m_owner) return;
  std::string volume;
  if (checked) {
    const std::optional<std::string> answer = m_host.AskBlockVolume(this);
    // Qt has already checked the button on the click; a cancelled prompt must undo that, and the
    // filter stays as it was.
    if (!answer) {
      m_block->setChecked(false);
      return;
    }
    volume = *answer;
  }
  const CTradeFilter filter = CIntraSheetRules::BlockFilter(checked, volume);
  const int page = m_tabs->currentIndex();
  // The queue page has no filter.
  if (page != kTransactionPage && page != kVolDistPage) return;
  // Remembered for each page so that OnPageActivated can show the right state when the tabs
  // change.
  m_blockOn[page] = filter.enabled;
  m_ops->SetTradeFilter(page, filter);
}

void CIntraSheet::OnTimer() {
  if (!isVisible()) return;
  // Polled by the 100 ms timer. The sheet hides when another view is active, but stays while
  // ActiveView gives none.
  CCorvantiView* active = m_host.ActiveView();
  if (active && active != m_owner) hide();
}

void CIntraSheet::closeEvent(QCloseEvent* event) {
  // Closing only hides: the host keeps the sheet.
  event->ignore();
  if (!m_owner) return;
  // The view kind decides the timers: a chart starts both, monitor and full page only
  // kRecorderTimer2, other kinds neither.
  const std::string kind = m_owner->GetRunTimeClassName();
  if (kind == "CCorvantiViewChart") {
    m_owner->StartViewTimer(CViewDataClient::kRecorderTimer2, kCloseTimerMs);
    m_owner->StartViewTimer(CViewDataClient::kRecorderTimer, kCloseTimerMs);
  } else if (kind == "CCorvantiViewMonitor" || kind == "CCorvantiViewFullpage") {
    m_owner->StartViewTimer(CViewDataClient::kRecorderTimer2, kCloseTimerMs);
  }
  m_ops->SheetClosed();
  hide();
  m_dataPage->ClearTicks();
}
