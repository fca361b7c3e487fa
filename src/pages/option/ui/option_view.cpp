/*
 * Runs the option chain page: it turns an option code into data requests, sends the answers to the
 * chain object, and lays out and paints the window around the two grids. A new code passes through
 * SetUnderlying, which requests its record; OnItemRecord checks the answer and subscribes to the
 * values, and OnItemUpdate sends each value on to a cell. The two tags given with a request come
 * back with its answer and alone decide where a value goes. Requests wait until the page is both
 * online and activated, which two flags record.
 */
#include "pages/option/ui/option_view.h"

#include <QtGui/QClipboard>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <cstdio>
#include <cstdlib>

#include "history/managers/manager_common.h"
#include "link/client/data_managers.h"
#include "pages/option/option_codes.h"
#include "pages/option/option_page_file.h"
#include "pages/option/option_texts.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/trim.h"
#include "platform/ui/memory_dc.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/print_job.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

constexpr int kTimerId = 301;
// The band and the totals bar together take 64 + 26 = 90 pixels, the number resizeEvent subtracts
// from the page height for the chain grid. Change these heights and that number together.
constexpr int kBandHeight = 64;
constexpr int kTotalsHeight = 26;
const QColor kBandColour(253, 244, 229);
const QColor kArrowOn(0, 200, 0);
const QColor kArrowOff(100, 145, 110);

// One source shared by all pages, made on first use and empty until a test sets it.
std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

// The source is looked up at each call, so a replaced one also takes effect for throttles that
// already exist.
uint32_t NowMs() {
  if (TickSource()) return TickSource()();
  return ManagerTickMs();
}

// A Traditional Chinese (Big5) text as the windows show it: made GB on a
// GB desktop, read in the code page it then has.
QString TraditionalText(std::string big5) {
  // The parameter is a copy because the conversion rewrites it in place. The number given to
  // UiText must name the code page the bytes have afterwards: 3 for desktop kind 2, else 2.
  const int kind = GetSystemCodePageKind();
  AdaptTextToCodePage(big5, 2, kind);
  return UiText(big5, kind == 2 ? 3 : 2);
}

}  // namespace

// ---- the chain grid ----

COptionGrid::COptionGrid(QWidget* parent) : CGridWidget(parent) {}

// Row and column count from 1. The stored code is cleared first, so that a refused cell cannot
// leave the series of an earlier click for the menu commands. A strike text that atoi reads as 0,
// such as a blank one, is refused.
bool COptionGrid::PickSeries(int row, int column) {
  m_strSeriesCode.clear();
  if (row <= 1 || row > Core().RowCount() || column == COptionChain::kStrikeColumn || column < 1) return false;
  const std::string strike = Core().Value(row, COptionChain::kStrikeColumn);
  if (std::atoi(strike.c_str()) <= 0 || m_strCode.empty()) return false;
  // The strike column has been ruled out above, so a column over 8 is on the put side and 1 to 8
  // are calls.
  m_strSeriesCode = SeriesCode(m_strCode, strike, column > 8);
  return !m_strSeriesCode.empty();
}

std::unique_ptr<QMenu> COptionGrid::BuildMenu() {
  auto menu = std::make_unique<QMenu>(this);
  // Every entry leads to RunCommand with its id, so a new entry also needs a case there.
  auto add = [&](const char* text, int id) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setData(id);
    QObject::connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    return action;
  };
  add("View &Chart", kCmdViewChart);
  add("Add to &Monitor", kCmdAddToMonitor);
  const int language = AppSettings().m_nLanguage;
  QAction* exportAction = add("", kCmdExportData);
  const std::string exportText = ExportDataMenuText(language);
  // Set apart from add(), which reads its text as UTF-8, while this one is in the code page of its
  // language.
  exportAction->setText(language == 1 ? UiText(exportText, 1) : TraditionalText(exportText));
  const std::string flags = GetLoginAccessFlags();
  // The fourth character of the access flags must be '1' to allow the export; a string shorter
  // than four leaves the entry disabled.
  exportAction->setEnabled(flags.size() >= 4 && flags[3] == '1');
  add("Copy", kCmdCopy);
  return menu;
}

void COptionGrid::RunCommand(int id) {
  switch (id) {
    case kCmdViewChart: OnViewChart(); break;
    case kCmdAddToMonitor: OnAddToMonitor(); break;
    case kCmdExportData: OnExportData(); break;
    case kCmdCopy: OnCopy(); break;
    default: break;
  }
}

// The picked code is taken and cleared before the checks, so one right click serves one command at
// most, even when the command then does nothing.
void COptionGrid::OnViewChart() {
  const std::string code = m_strSeriesCode;
  m_strSeriesCode.clear();
  if (!AreDataManagersReady() || code.empty()) return;
  if (CCorvantiFrame* frame = CCorvantiFrame::Holding(this)) frame->OpenChart(code, nullptr, true);
}

void COptionGrid::OnAddToMonitor() {
  const std::string code = m_strSeriesCode;
  m_strSeriesCode.clear();
  if (!AreDataManagersReady() || code.empty()) return;
  if (CCorvantiFrame* frame = CCorvantiFrame::Holding(this)) frame->OpenMonitor({code});
}

bool COptionGrid::OnExportData() {
  CFileQuestion question;
  question.kind = CFileQuestion::kSave;
  question.folder = QString::fromStdString(GetProgramFolder().string());
  // The proposed name is the page's option code; without one it is the pattern "*.csv".
  question.fileName =
      UiText(TrimTrailingBlanks(m_strCode).empty() ? std::string("*.csv") : TrimTrailingBlanks(m_strCode));
  question.filters = {QStringLiteral("CSV Files (*.csv)")};
  question.defaultSuffix = QStringLiteral("csv");
  const QStringList files = GetPromptService().AskFiles(this, question);
  if (files.isEmpty()) return false;
  return ExportTo(files.front().toStdString());
}

// Without a chain this returns false and shows no message; only a failed write is told to the
// user.
bool COptionGrid::ExportTo(const std::string& path) {
  if (!m_chain) return false;
  std::string error;
  if (!AtomicWriteFile(path, m_chain->ExportText(), &error)) {
    GetPromptService().ShowMessage(this, UiText("Cannot write " + path + ": " + error), EPromptIcon::kError);
    return false;
  }
  return true;
}

void COptionGrid::OnCopy() {
  if (!m_chain) return;
  // An empty text returns before the clipboard is touched, so its former content stays.
  const std::string text = m_chain->CopyText(SelectedRows(), SelectedCols());
  if (text.empty()) return;
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(QString::fromLatin1(text));
}

// The model's indexes count from 0 and PickSeries from 1, hence the + 1 on both. The menu runs to
// its end before the base class gets the press, so Copy sees the selection as it was before this
// click.
void COptionGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && PickSeries(index.row() + 1, index.column() + 1)) {
      std::unique_ptr<QMenu> menu = BuildMenu();
      menu->exec(event->globalPosition().toPoint());
    }
  }
  CGridWidget::mousePressEvent(event);
}

// ---- the page ----

CCorvantiViewOption::CCorvantiViewOption(QWidget* parent) : CCorvantiView(parent) {
  SetPageKind(kPageKind);
  // Must come before the first OptionText call below, which the mode box, the label and the
  // chain's texts depend on.
  RegisterOptionStrings();
  m_nLanguageIndex = AppSettings().m_nLanguage - 1;
  m_throttle = std::make_unique<COptionThrottle>([] { return NowMs(); });
  m_codeBox = new QLineEdit(this);
  m_codeBox->setObjectName(QStringLiteral("OptionCode"));
  m_codeBox->setMaxLength(12);
  m_codeBox->setGeometry(52, 10, 108, 20);
  connect(m_codeBox, &QLineEdit::returnPressed, this, [this] {
    std::string text = m_codeBox->text().toStdString();
    TrimUpperString(text);
    if (!text.empty()) SetUnderlying(text);
  });
  m_modeBox = new QComboBox(this);
  m_modeBox->setObjectName(QStringLiteral("OptionMode"));
  // Filled before the chain exists, which is why FillModeBox tests for a null chain, and before
  // the signal is connected, as SetMode needs the chain.
  FillModeBox();
  m_modeBox->setGeometry(190, 10, 80, 22);
  connect(m_modeBox, &QComboBox::currentIndexChanged, this, [this](int index) { SetMode(index); });
  m_label = new QLabel(UiText(OptionText(kIdsOptionLabel)), this);
  m_label->setGeometry(10, 13, 40, 21);
  m_label->setStyleSheet(QStringLiteral("color: rgb(0,100,135); background: rgb(253,244,229);"));

  m_table = new CGridWidget(this);
  m_table->setObjectName(QStringLiteral("OptionTable"));
  // The columns share the table's width less one pixel: no frame, so that
  // they fit, and scroll bars only where a narrowed page hides some.
  m_table->setFrameShape(QFrame::NoFrame);
  m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  m_table->SetScrollBarMode(Qt::Horizontal, EGridScrollBar::Auto);
  m_table->SetScrollBarMode(Qt::Vertical, EGridScrollBar::Auto);
  m_grid = new COptionGrid(this);
  m_grid->setObjectName(QStringLiteral("OptionGrid"));
  // The chain writes straight into the cores of both grids, so they are made first. It reports
  // strikes to this page through the sink; the page owns the chain and the grid only borrows the
  // pointer.
  m_chain = std::make_unique<COptionChain>(m_grid->Core(), m_table->Core(), static_cast<IOptionStrikeSink*>(this));
  m_grid->SetChain(m_chain.get());
  m_chain->Setup(LoadOptionTexts(nullptr), 31);

  m_updateTimer.setInterval(kUpdateTimerMs);
  connect(&m_updateTimer, &QTimer::timeout, this, [this] { ApplyPendingUpdates(); });
  // Made once: the bar is redrawn many times a second while records arrive.
  m_totalsFont.setPixelSize(16);
  m_totalsFont.setBold(true);
  // Each shot repaints the bar once and restarts the clock from which ApplyValue works out the
  // next wait.
  m_totalsTimer.setSingleShot(true);
  connect(&m_totalsTimer, &QTimer::timeout, this, [this] {
    m_sinceTotals.start();
    update(TotalsRect());
  });
  // Without tracking, move events arrive only while a button is held, and the arrows would not
  // light up under the pointer.
  setMouseTracking(true);

  m_strOptionCode = "HSIO";
  // Step 0 completes the month. This must precede the derivation of the cash and futures codes,
  // which reads the completed option code.
  ShiftMonth(m_strOptionCode, 0);
  DeriveUnderlyingCodes(m_strOptionCode, m_strCashCode, m_strFuturesCode);
  m_grid->SetSymbol(m_strOptionCode);
  ShowCode();
  // The activated flag is still 0 here, so this only starts the update timer; the chain is
  // requested once the page is shown or told that it is online.
  if (AreDataManagersReady()) OnOnline();
}

CCorvantiViewOption::~CCorvantiViewOption() {
  m_updateTimer.stop();
  m_totalsTimer.stop();
  if (AreDataManagersReady()) UnsubscribeAll();
}

void CCorvantiViewOption::SetTickSourceForTesting(std::function<uint32_t()> ticks) { TickSource() = std::move(ticks); }

void CCorvantiViewOption::ShiftMonth(std::string& code, int step) {
  // The month is worked out from the exchange's date. The leading :: on the call selects the free
  // function, as the plain name would find this two-parameter member.
  const CTimeKey now = ExchangeNow();
  ::ShiftMonth(code, step, now.GetMonth(), now.GetYear());
}

// These shapes serve the hit tests only. DrawBand paints the arrows line by line and
// mouseMoveEvent repaints a fixed rectangle, so moving an arrow means changing all three places.
QPolygon CCorvantiViewOption::UpArrow() { return QPolygon({QPoint(175, 11), QPoint(167, 20), QPoint(183, 20)}); }
QPolygon CCorvantiViewOption::DownArrow() { return QPolygon({QPoint(167, 22), QPoint(183, 22), QPoint(175, 31)}); }

void CCorvantiViewOption::ShowCode() {
  std::string shown = m_strOptionCode;
  // Blanks are cut from both ends for display only; the member keeps its own form. A code of
  // blanks alone shows as an empty box.
  const size_t first = shown.find_first_not_of(' ');
  shown = first == std::string::npos ? std::string() : TrimTrailingBlanks(shown.substr(first));
  m_codeBox->setText(UiText(shown));
  m_codeBox->setSelection(0, std::min<int>(12, static_cast<int>(shown.size())));
}

void CCorvantiViewOption::FillModeBox() {
  // Clearing and refilling the box would otherwise emit index changes and run SetMode. The chain's
  // own mode is selected again, so a language change keeps it.
  const QSignalBlocker quiet(m_modeBox);
  const int mode = m_chain ? m_chain->Mode() : 0;
  m_modeBox->clear();
  m_modeBox->addItems({UiText(OptionText(kIdsStandardMode)), UiText(OptionText(kIdsAnalysisMode))});
  m_modeBox->setCurrentIndex(mode);
}

void CCorvantiViewOption::ApplyLanguage() {
  m_nLanguageIndex = AppSettings().m_nLanguage - 1;
  m_label->setText(UiText(OptionText(kIdsOptionLabel)));
  FillModeBox();
  m_chain->SetTexts(LoadOptionTexts(nullptr));
  update();
}

QString CCorvantiViewOption::ShownName() const {
  if (AppSettings().m_nLanguage == 1) return UiText(TrimTrailingBlanks(m_strNames[0]), 1);
  return TraditionalText(TrimTrailingBlanks(m_strNames[1]));
}

void CCorvantiViewOption::SetTabCaption(const std::string& text) {
  SetTabTitle(TrimTrailingBlanks(text.empty() ? m_strOptionCode : text) + ".O");
}

// The strike and retry sets must be emptied with the chain, or the next code could be denied
// requests the old one had made. Clearing the throttle keeps held values of the old code out of
// the new chain.
void CCorvantiViewOption::ClearAll() {
  m_chain->ClearChain();
  m_grid->SetSymbol(std::string());
  m_requestedStrikes.clear();
  m_retriedCodes.clear();
  m_throttle->Clear();
}

void CCorvantiViewOption::SetUnderlying(const std::string& code) {
  std::string normal = code;
  NormalizeSymbol(normal);
  if (normal == m_strOptionCode) return;
  // The old subscriptions end before the chain is emptied and the codes change, so that values for
  // the old code do not land in the new layout.
  if (AreDataManagersReady()) UnsubscribeAll();
  ClearAll();
  m_strOptionCode = normal;
  ShiftMonth(m_strOptionCode, 0);
  DeriveUnderlyingCodes(m_strOptionCode, m_strCashCode, m_strFuturesCode);
  m_grid->SetSymbol(m_strOptionCode);
  ShowCode();
  const std::string tab = TrimTrailingBlanks(GetTabTitle());
  // Only a title still ending in ".O" is replaced, so a tab named otherwise keeps its name. The
  // size test keeps tab.size() - 2 from wrapping below zero.
  if (IsSinglePane() && tab.size() > 1 && tab.compare(tab.size() - 2, 2, ".O") == 0) SetTabCaption(m_strOptionCode);
  update();
  if (AreDataManagersReady()) RequestSymbol(m_strOptionCode, 0, 0);
}

// The flag is set first because OnOnline requests nothing while it is clear.
void CCorvantiViewOption::OnAfterOnline() {
  if (m_bActivated) return;
  m_bActivated = 1;
  OnOnline();
}

void CCorvantiViewOption::OnOnline() {
  m_updateTimer.start();
  // Going online may be signalled more than once; the requested flag lets a single request through
  // until OnOffline clears it. With an empty code the flag stays clear, so a later call can still
  // ask.
  if (!m_bActivated || m_bRequested) return;
  if (!HasDataClientId()) TakeDataClientId();
  if (m_strOptionCode.empty()) return;
  m_grid->SetSymbol(m_strOptionCode);
  m_bRequested = 1;
  ShowCode();
  m_nItemCount = 0;
  m_chain->ResetLayout();
  ResetCarriedData();
  RequestSymbol(m_strOptionCode, 0, 0);
}

void CCorvantiViewOption::OnOffline() {
  m_updateTimer.stop();
  // Both flags go back to 0 so that the next activation requests the chain afresh.
  m_bActivated = 0;
  m_bRequested = 0;
  UnsubscribeAll();
}

void CCorvantiViewOption::LoadChain() {
  CSymbolRecord* record = FindSymbol(m_strOptionCode);
  if (!record) return;
  m_strNames[0] = record->GetEnglishName();
  m_strNames[1] = record->GetTraditionalName();
  m_strNames[2] = record->GetSimplifiedName();
  m_nItemCount = m_chain->LoadLayout(record->GetFieldChars());
  update();
  // The items have consecutive ids, and each item's index becomes its first tag: three items from
  // id 500 are 500, 501 and 502 with tags 0, 1 and 2. The second tag 0 marks a chain record, which
  // keeps items 1 and 2 apart from the cash and futures values.
  for (int i = 0; i < m_nItemCount; ++i) SubscribeItemId(record->GetItemId() + i, static_cast<uint16_t>(i), 0);
}

void CCorvantiViewOption::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  // The first tag tells which request is answered: 0 the option code, 1 cash, 2 futures, and from
  // kAnalysisTag on a single series. A record counts as found only when its symbol is complete.
  const bool found = record && HasCompleteSymbol(record->GetCode());
  if (tag1 == 0) {
    if (!found) {
      if (tag2 == 0) SetStatusText(OptionMessage(kIdsOptionItemNotAvailable, TrimTrailingBlanks(m_strOptionCode)));
      return;
    }
    if (record->GetTypeLetter() != 'O') {
      SetStatusText(OptionMessage(kIdsInvalidOption, TrimTrailingBlanks(m_strOptionCode)));
      return;
    }
    LoadChain();
    RequestSymbol(m_strCashCode, 1, 0);
    RequestSymbol(m_strFuturesCode, 2, 0);
    return;
  }
  if (tag1 == 1 || tag1 == 2) {
    std::string& code = tag1 == 1 ? m_strCashCode : m_strFuturesCode;
    if (found) {
      if (code.empty()) return;
      // The ten fields fill columns 1 to 10 of the underlying table, passed as the second tag; it
      // starts at 1 because 0 means a chain record. The last field is 210 in the English interface
      // and 211 in the others.
      static constexpr int kFields[10] = {154, 144, 145, 129, 130, 133, 147, 153, 140, 210};
      for (int c = 0; c < 10; ++c) {
        const int field = (c == 9 && AppSettings().m_nLanguage != 1) ? 211 : kFields[c];
        SubscribeItem(code, field, tag1, static_cast<uint16_t>(c + 1));
      }
      return;
    }
    const bool refused = record && record->GetErrorReason() == 1;
    if (!refused) {
      // Not found: the W form of the code, once per code change.
      std::string cash, futures;
      if (DeriveWarrantCodes(m_strOptionCode, cash, futures)) {
        const std::string next = tag1 == 1 ? cash : futures;
        // `code` refers to the page's own cash or futures code, so the new form replaces it, and
        // the answer to the repeated request then subscribes under that form.
        if (m_retriedCodes.insert(next).second) {
          code = next;
          RequestSymbol(code, tag1, 0);
        }
      }
      return;
    }
    // Another answer: the chain and both codes again, once per code change.
    if (m_retriedCodes.insert("#" + std::to_string(tag1) + code).second) {
      LoadChain();
      RequestSymbol(m_strCashCode, 1, 0);
      RequestSymbol(m_strFuturesCode, 2, 0);
    }
    return;
  }
  if (tag1 >= kAnalysisTag && found && tag2 <= 1) {
    // The put columns mirror the call columns around the strike: field 272 goes to column 3 for a
    // call and to column 15 for a put. The first tag is passed on unchanged, as it carries the
    // row.
    static constexpr int kCallColumns[5] = {1, 2, 3, 4, 5};
    static constexpr int kPutColumns[5] = {17, 16, 15, 14, 13};
    for (int i = 0; i < 5; ++i)
      SubscribeItem(record->GetCode(), 270 + i, tag1,
                    static_cast<uint16_t>(tag2 == 0 ? kCallColumns[i] : kPutColumns[i]));
  }
}

void CCorvantiViewOption::RequestSeries(const std::string& strike, int row) {
  // Strikes are remembered by number, so a strike met again sends no second pair of requests. The
  // row travels in the first tag: row 5 becomes 10005, with second tag 0 for the call and 1 for
  // the put.
  const int value = std::atoi(strike.c_str());
  if (!m_requestedStrikes.insert(value).second) return;
  if (!AreDataManagersReady()) return;
  const std::string call = SeriesCode(m_strOptionCode, strike, false);
  const std::string put = SeriesCode(m_strOptionCode, strike, true);
  if (call.empty()) return;
  RequestSymbol(call, static_cast<uint16_t>(kAnalysisTag + row), 0);
  RequestSymbol(put, static_cast<uint16_t>(kAnalysisTag + row), 1);
}

void CCorvantiViewOption::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& code, uint16_t fieldId,
                                       int kind, const std::string& value) {
  if (value.empty()) return;
  // Analysis values skip the throttle; tag 10005 gives row 5 back.
  if (tag1 >= kAnalysisTag) {
    m_chain->UpdateAnalysisCell(tag1 - kAnalysisTag, tag2, value);
    return;
  }
  // Values of kind 2 may be held back by the throttle and then reach ApplyValue from the update
  // timer. The key packs both tags: tags 3 and 0 make 0x30000.
  if (kind == 2 && !m_throttle->Offer((uint32_t{tag1} << 16) | tag2, code, fieldId, kind, value)) return;
  ApplyValue(tag1, tag2, value);
}

void CCorvantiViewOption::ApplyValue(uint16_t tag1, uint16_t tag2, const std::string& value) {
  // A nonzero second tag is a column of the cash or futures row; 0 means a whole chain record,
  // with the first tag as its item index.
  if (tag2 != 0) {
    m_chain->UpdateUnderlyingCell(value, tag1, tag2);
    return;
  }
  m_chain->ParseRowRecord(value, tag1);
  // The totals change with nearly every record: the bar is redrawn at most
  // as often as the chain grid is, the first change after a quiet spell at
  // once.
  if (!m_totalsTimer.isActive())
    m_totalsTimer.start(CGridRepaintThrottle::WaitMs(m_sinceTotals, m_grid->RepaintThrottle().IntervalMs()));
}

QRect CCorvantiViewOption::TotalsRect() const {
  const QRect rect = this->rect();
  // QRect::bottom() is the last row inside, hence the + 1: a page 600 high has its bottom at 599
  // and the bar on rows 574 to 599.
  return QRect(0, rect.bottom() - kTotalsHeight + 1, rect.width(), kTotalsHeight);
}

void CCorvantiViewOption::ApplyPendingUpdates() {
  // The key is split back into its two tags. The values go straight to ApplyValue, since offering
  // them again could hold them once more.
  for (const auto& [key, value] : m_throttle->TakeDue())
    ApplyValue(static_cast<uint16_t>(key >> 16), static_cast<uint16_t>(key & 0xFFFF), value);
}

void CCorvantiViewOption::SetMode(int mode) {
  // Also drops the index -1 that a combo box reports when it has no selection.
  if (mode != 0 && mode != 1) return;
  m_grid->setUpdatesEnabled(false);
  // The widths differ by mode, and SetColumnWidths returns at once while this flag is set.
  // Painting is off meanwhile, so no half-changed grid is seen.
  m_bWidthsSet = 0;
  m_chain->SetMode(mode);
  SetColumnWidths();
  m_grid->setUpdatesEnabled(true);
  m_grid->viewport()->update();
}

void CCorvantiViewOption::GetCaption() {
  std::string title = "\\option ";
  std::string code = TrimTrailingBlanks(m_strOptionCode);
  TrimUpperString(code);
  if (!code.empty()) title += code;
  setWindowTitle(UiText(title));
}

void CCorvantiViewOption::SetColumnWidths() {
  if (m_bWidthsSet) return;
  const int w = width();
  // Sized only once shown with a size of its own: a page shown before its
  // tab lays it out has a provisional one (its children's extent) that the
  // widths would keep.
  if (w <= 0 || !isVisible() || !testAttribute(Qt::WA_Resized)) return;
  m_bWidthsSet = 1;
  CGridCore& table = m_table->Core();
  // Columns 0 to 9 take 9% each and the last takes the rest, rounding included: a page 1292 wide
  // gives ten columns of 90 and a last one of 100.
  const int each = static_cast<int>((w - 292) * 0.09f);
  for (int c = 0; c <= 9; ++c) table.SetColWidth(c, std::max(each, 0));
  table.SetColWidth(10, std::max(w - 292 - 10 * each, 0));
  CGridCore& chain = m_grid->Core();
  const float a = static_cast<float>(w - 17);
  int used = 0;
  // Adds up what has been given out, so that the strike column can take what is left.
  auto set = [&](int column, int px) {
    chain.SetColWidth(column, std::max(px, 0));
    used += std::max(px, 0);
  };
  if (m_chain->Mode() == 0) {
    set(1, static_cast<int>(a * 0.05f));
    set(17, static_cast<int>(a * 0.05f));
    set(2, static_cast<int>(a * 0.07f));
    set(16, static_cast<int>(a * 0.07f));
    // The shares of this mode add up to 0.956, so with 1000 pixels to divide about 44 remain for
    // the strike.
    for (int c : {3, 4, 14, 15}) set(c, static_cast<int>(a * 0.035f));
    for (int c : {5, 6, 7, 8, 10, 11, 12, 13}) set(c, static_cast<int>(a * 0.072f));
  } else {
    for (int c : {1, 3, 4, 5, 13, 14, 15, 17}) set(c, static_cast<int>(2 + a * 0.067f));
    for (int c : {2, 16}) set(c, static_cast<int>(4 + a * 0.054f));
    // These four keep the width they have and are only counted.
    for (int c : {6, 7, 11, 12}) used += chain.ColWidth(c);
  }
  // The strike column takes the remainder but never less than 40 pixels, even if the columns then
  // exceed the page.
  chain.SetColWidth(9, std::max(static_cast<int>(a) - used, 40));
}

void CCorvantiViewOption::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  const int cx = width(), cy = height();
  if (cx <= 0 && cy <= 0) return;
  m_grid->setGeometry(0, kBandHeight, cx, std::max(cy - 90, 0));
  m_table->setGeometry(275, 0, std::max(cx - 291, 0), 59);
  // Sets the widths at the first usable size only; later resizes keep them until the flag is
  // cleared, as SetMode does.
  SetColumnWidths();
  m_grid->viewport()->update();
}

void CCorvantiViewOption::paintEvent(QPaintEvent* event) {
  GetCaption();
  QPainter painter(this);
  CMemoryDC dc(painter, event->rect());
  // OnDraw decides by the clip which bars to paint, so the off-screen painter must be given one;
  // without a clip it would take the whole page as due.
  if (dc.IsOffScreen()) dc->setClipRect(dc.Area());
  OnDraw(*dc);
}

void CCorvantiViewOption::OnDraw(QPainter& painter) {
  const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : rect();
  if (clip.top() < kBandHeight) DrawBand(painter);
  // On a page 600 high the bar is painted when the clip reaches row 574, the top of TotalsRect, so
  // the totals timer's repaint leaves the band alone.
  if (clip.bottom() >= height() - kTotalsHeight) DrawTotals(painter);
}

void CCorvantiViewOption::DrawBand(QPainter& painter) {
  painter.fillRect(QRect(0, 0, width(), kBandHeight), kBandColour);
  painter.setPen(QPen(m_bUpHover ? kArrowOn : kArrowOff, 1));
  // Nine lines growing from 2 to 18 pixels form the upward triangle; the loop below draws the same
  // shape upside down.
  for (int j = 0; j <= 8; ++j) painter.drawLine(175 - j, 11 + j, 176 + j, 11 + j);
  painter.setPen(QPen(m_bDownHover ? kArrowOn : kArrowOff, 1));
  for (int j = 0; j <= 8; ++j) painter.drawLine(167 + j, 21 + j, 184 - j, 21 + j);
  painter.setPen(QColor(0, 0, 255));
  // drawText takes the baseline, so the ascent is added to put the top of the text at 38.
  painter.drawText(QPoint(10, 38 + painter.fontMetrics().ascent()), ShownName());
}

void CCorvantiViewOption::DrawTotals(QPainter& painter) {
  const QRect client = rect();
  const int top = client.bottom() - kTotalsHeight + 1;
  painter.fillRect(QRect(0, top, client.width(), kTotalsHeight), QColor(240, 233, 159));
  painter.setFont(m_totalsFont);
  painter.setPen(QColor(0, 100, 135));
  const int w = client.width();
  const int y = client.bottom() - 20;
  const int callTotal = m_chain->CallTotal(), putTotal = m_chain->PutTotal();
  // `x` is a fraction of the width and marks the text's left end, right end or middle, depending
  // on the alignment. At 1000 pixels, 0.99 aligned right makes a box from -10 to 990, so the text
  // ends at 990.
  auto at = [&](double x, const QString& text, Qt::Alignment align) {
    const int px = static_cast<int>(x * w);
    QRect box = align == Qt::AlignLeft    ? QRect(px, y, w, 20)
                : align == Qt::AlignRight ? QRect(px - w, y, w, 20)
                                          : QRect(px - w / 2, y, w, 20);
    painter.drawText(box, static_cast<int>(align | Qt::AlignTop), text);
  };
  at(0.01, UiText(OptionText(kIdsTotalCall)), Qt::AlignLeft);
  at(0.12, QString::number(callTotal), Qt::AlignLeft);
  at(0.99, UiText(OptionText(kIdsTotalPut)), Qt::AlignRight);
  at(0.88, QString::number(putTotal), Qt::AlignRight);
  char ratio[256];
  // A zero divisor shows as 0.000. With 300 calls and 200 puts the ratios are 1.500 and 0.667;
  // text beyond the buffer is cut off.
  std::snprintf(ratio, sizeof ratio, "%s %.3f, %s %.3f", OptionText(kIdsCallPutRatio).c_str(),
                putTotal ? static_cast<double>(callTotal) / putTotal : 0.0, OptionText(kIdsPutCallRatio).c_str(),
                callTotal ? static_cast<double>(putTotal) / callTotal : 0.0);
  at(0.5, UiText(ratio), Qt::AlignHCenter);
}

void CCorvantiViewOption::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint point = event->position().toPoint();
    int step = 0;
    if (UpArrow().containsPoint(point, Qt::OddEvenFill)) step = -1;
    if (DownArrow().containsPoint(point, Qt::OddEvenFill)) step = 1;
    if (step != 0) {
      // A copy is stepped, because SetUnderlying compares it with the current code and ignores an
      // equal one. A click on an arrow ends here and does not reach the base class.
      std::string code = m_strOptionCode;
      ShiftMonth(code, step);
      SetUnderlying(code);
      return;
    }
  }
  CCorvantiView::mousePressEvent(event);
}

void CCorvantiViewOption::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const bool up = UpArrow().containsPoint(point, Qt::OddEvenFill);
  const bool down = DownArrow().containsPoint(point, Qt::OddEvenFill);
  // Repaints only when a hover state changes, not at each move; the rectangle covers both arrows.
  if (up != m_bUpHover || down != m_bDownHover) {
    m_bUpHover = up;
    m_bDownHover = down;
    update(QRect(167, 11, 18, 21));
  }
  CCorvantiView::mouseMoveEvent(event);
}

void CCorvantiViewOption::focusInEvent(QFocusEvent* event) {
  CCorvantiView::focusInEvent(event);
  // Focus given to the page is passed to the code box, so a code can be typed at once.
  m_codeBox->setFocus();
}

void CCorvantiViewOption::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // Resizes while hidden set no widths, so they are tried again here. The activated flag keeps a
  // page shown again from repeating its request.
  SetColumnWidths();
  if (AreDataManagersReady() && !m_bActivated) OnAfterOnline();
}
