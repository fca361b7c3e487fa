/*
 * Runs the intraday page from a symbol to its transactions, shown as a tick list, an order queue,
 * volume by time, volume at price or a market profile. Request clears the old data, and
 * RequestData starts once the symbol's record is complete. The ticks then come as daily batches to
 * OnSymbolNotice or as history pages to LoadHistoryTicks, and live trades of both kinds meet in
 * ShowLiveTick. The source list in m_download and the store are shared by the displays, with
 * m_nDisplayMode telling which to refresh. Requests of the old symbol must be released before its
 * members are overwritten.
 */
#include "pages/intraday/ui/intraday_view.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "history/managers/history_manager.h"
#include "history/managers/item_recorder.h"
#include "history/series/price_series.h"
#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_page_file.h"
#include "pages/intraday/intraday_texts.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "pages/intraday/ui/intraday_bar.h"
#include "pages/intraday/ui/market_profile_wnd.h"
#include "pages/intraday/ui/price_volume_wnd.h"
#include "platform/archive.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/color_picker.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/app.h"
#include "shell/ui/main_frame.h"
#include "store/common/exchange_clock.h"
#include "store/reference/timetable.h"
#include "store/symbols/symbol_record.h"

namespace {

// Null when there is no application, no frame host, or a host window of another type, so callers
// test the result.
CMainFrame* MainFrame() {
  CCorvantiApp* app = CCorvantiApp::Instance();
  CMainFrameHost* host = app ? app->GetMainFrame() : nullptr;
  return host ? qobject_cast<CMainFrame*>(host->Window()) : nullptr;
}

std::time_t ServerNow() { return ExchangeNowTime(); }

// Reads no more columns than the list has, so the result can be shorter than count.
std::vector<int> ColumnWidths(const QTreeWidget* list, int count) {
  std::vector<int> widths;
  for (int c = 0; c < count && c < list->columnCount(); ++c) widths.push_back(list->columnWidth(c));
  return widths;
}

// Columns beyond the stored widths keep the width they have, so an empty array changes nothing.
void SetColumnWidths(QTreeWidget* list, const std::vector<uint16_t>& widths) {
  for (int c = 0; c < list->columnCount() && c < static_cast<int>(widths.size()); ++c)
    list->setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

std::tm LocalParts(std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

}  // namespace

// Until a request sets a range, start and end are both today's 23:59. The child windows are made
// last, when the dates and the timer are ready.
CCorvantiViewIntraDay::CCorvantiViewIntraDay(QWidget* parent) : CCorvantiView(parent) {
  SetPageKind(kPageKind);
  m_end = IntraDayAt(ServerNow(), 23, 59, 0);
  m_start = m_end;
  m_symbolTimer.setSingleShot(true);
  m_symbolTimer.setInterval(kSymbolTimeoutMs);
  // Without an answer the page only stops receiving; the status line keeps
  // saying that the symbol is being asked for.
  connect(&m_symbolTimer, &QTimer::timeout, this, [this] { EndReceiving(); });
  CreateChildWindows();
}

CCorvantiViewIntraDay::~CCorvantiViewIntraDay() {
  // A text still offered on the clipboard is rendered while the page can.
  if (m_bar) m_bar->KeepClipboardText();
  EndReceiving();
  // Requests and subscriptions are ended before the source and the store they fill are released.
  DropHistory();
  if (AreDataManagersReady()) UnsubscribeAll();
  m_download.Release();
  m_store.Release();
}

// Runs from the constructor and again when a page file is loaded; the test of m_bar makes the
// second call do nothing.
void CCorvantiViewIntraDay::CreateChildWindows() {
  if (m_bar) return;
  m_bar = new CIntraDayBar(this, this);
  // The volume-at-price list over its bar chart, a splitter between them.
  m_priceSplitter = new QSplitter(Qt::Vertical, this);
  m_priceSplitter->setObjectName(QStringLiteral("IntraPriceSplitter"));
  m_priceSplitter->setHandleWidth(5);
  m_priceSplitter->setChildrenCollapsible(false);
  m_priceList = new CLSListCtrl(m_priceSplitter);
  m_priceList->setObjectName(QStringLiteral("IntraPriceList"));
  m_priceList->setColumnCount(CTransactionList::kColumns);
  m_priceBars = new CPriceVolumeWnd(m_priceSplitter);
  m_priceSplitter->addWidget(m_priceList);
  m_priceSplitter->addWidget(m_priceBars);
  m_priceSplitter->setStretchFactor(0, 2);
  m_priceSplitter->setStretchFactor(1, 1);
  // The row adapter reads from the table, and the list gets a plain pointer to the adapter. The
  // page owns both, so neither may be replaced while the list still uses it.
  m_table = std::make_unique<CTransactionList>(static_cast<ITransactionListOwner*>(this), m_priceBars);
  m_priceRows = std::make_unique<CPriceListData>(*m_table);
  m_priceList->SetOwnerData(m_priceRows.get());
  connect(m_priceList, &CStripedReportList::columnClicked, this, [this](int column) {
    m_table->SortByColumn(column);
    m_priceList->viewport()->update();
  });
  m_priceSplitter->hide();
  m_profileWnd = new CMarketProfileWnd(this);
  m_profileWnd->setObjectName(QStringLiteral("IntraProfile"));
  m_profileWnd->hide();
  // The profile window can change its price step and grouping itself; these two connections keep
  // the bar's step edit and Detail button in line with it.
  connect(m_profileWnd, &CMarketProfileWnd::IntervalChanged, this, [this](double interval) {
    if (m_bar) m_bar->ShowPriceStep(interval);
  });
  connect(m_profileWnd, &CMarketProfileWnd::GroupedChanged, this, [this](int grouped) {
    if (m_bar) m_bar->ShowDetailButton(grouped != 0);
  });
  m_tickList = new CCVListCtrl(this);
  m_tickList->setObjectName(QStringLiteral("IntraTickList"));
  m_tickList->setColumnCount(4);
  m_tickList->SetTradeSideTint(true);
  m_tickList->SetOwnerData(&m_tickRows);
  connect(m_tickList, &CStripedReportList::columnClicked, this, [this](int column) {
    if (m_nDisplayMode == kModeTicks) SortTicks(column);
  });
  m_bucketList = new CCVListCtrl(this);
  m_bucketList->setObjectName(QStringLiteral("IntraBucketList"));
  m_bucketList->setColumnCount(5);
  m_bucketList->SetColorMode(1);
  m_bucketList->SetOwnerData(&m_bucketRows);
  m_bucketList->hide();
  m_queueList = new CCVListCtrl(this);
  m_queueList->setObjectName(QStringLiteral("IntraQueueList"));
  m_queueList->setColumnCount(7);
  m_queueList->hide();
  // The queue's rows are made once, with blank cells; FillQueueList later rewrites the cells in
  // place and adds no rows.
  for (int row = 0; row < CIntraQueue::kRows; ++row)
    m_queueList->AddRow(QStringList(CIntraQueue::kColumns, QStringLiteral("  ")));
  m_status = new CColorStatic(this);
  m_status->setObjectName(QStringLiteral("IntraStatus"));
  m_status->setAlignment(Qt::AlignCenter);
  m_status->setWordWrap(true);
  m_status->SetBkColor(MakeColorRef(240, 233, 159));
  m_status->SetTextColor(MakeColorRef(0, 0, 0));
  QFont font = m_status->font();
  font.setFamily(QStringLiteral("Fixedsys"));
  font.setWeight(QFont::DemiBold);
  m_status->setFont(font);
  // A right click on a list opens the page's menu: Symbol Lock and splitting.
  for (CStripedReportList* list :
       std::initializer_list<CStripedReportList*>{m_tickList, m_bucketList, m_queueList, m_priceList})
    connect(list, &CStripedReportList::rightButtonDown, this,
            [this](QPoint point) { ShowSymbolLockMenu(mapToGlobal(point)); });
  LoadCaptions();
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The page may have no real size yet, so at least 500 pixels are assumed. With a 15-pixel scroll
  // bar the tick list's last column gets 500 - 15 - 322 = 163, where 322 is the other three
  // columns plus 2.
  const int cx = std::max(width(), 500);
  const int widths611[] = {100, 110, 110, std::max(50, cx - scroll - 322)};
  for (int c = 0; c < 4; ++c) m_tickList->setColumnWidth(c, widths611[c]);
  const int widths619[] = {110, 150, 150, 150, std::max(20, cx - scroll - 562)};
  for (int c = 0; c < 5; ++c) m_bucketList->setColumnWidth(c, widths619[c]);
  for (int c = 0; c < 6; ++c) m_queueList->setColumnWidth(c, 70);
  m_queueList->setColumnWidth(6, cx > 0 ? std::max(50, cx - scroll - 422) : 50);
  // The four volume columns share what the 80-pixel price column leaves: (500 - 15 - 82) / 4 gives
  // 100 each.
  const int w = std::max(50, (cx - scroll - 82) / 4);
  m_priceList->setColumnWidth(0, 80);
  for (int c = 1; c < 5; ++c) m_priceList->setColumnWidth(c, w);
  m_nDisplayMode = kModeTicks;
  LayOutChildren();
}

void CCorvantiViewIntraDay::LoadCaptions() {
  const QStringList ticks = {UiText(IntraText(IDS_TIME)), UiText(IntraText(IDS_VOLUME)),
                             UiText(IntraText(IDS_LAST_TRADE)), UiText(IntraText(IDS_BUY_SELL))};
  m_tickList->setHeaderLabels(ticks);
  m_bucketList->setHeaderLabels(
      {UiText(IntraText(IDS_TIME)), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("X"), QString()});
  m_priceList->setHeaderLabels(IntraCaptions(IntraText(IDS_PRICE_LIST_CAPTIONS), 5));
  for (int c = 0; c < m_priceList->columnCount(); ++c) m_priceList->headerItem()->setTextAlignment(c, Qt::AlignHCenter);
  // The text gives six captions for seven columns; the seventh is the blank column that fills the
  // rest of the width.
  QStringList queue = IntraCaptions(IntraText(IDS_QUEUE_CAPTIONS), 6);
  while (queue.size() < 7) queue << QString();
  m_queueList->setHeaderLabels(queue);
  for (CCVListCtrl* list : {m_tickList, m_bucketList, m_queueList})
    for (int c = 0; c < list->columnCount(); ++c) list->headerItem()->setTextAlignment(c, Qt::AlignHCenter);
}

// The bar and the column captions change at once, while the status line keeps its text until it is
// next set.
void CCorvantiViewIntraDay::ApplyLanguage() {
  if (m_bar) m_bar->UpdateTexts();
  if (m_tickList) LoadCaptions();
}

void CCorvantiViewIntraDay::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  LayOutChildren();
}

// Stacks the bar, the body and the status line. The lists, the splitter and the profile window all
// get the same body rectangle, so changing the display is a matter of showing one and hiding the
// others.
void CCorvantiViewIntraDay::LayOutChildren() {
  if (!m_bar || !m_tickList || !m_queueList) return;
  const int cx = width();
  const int cy = height();
  // The status line grows to hold its text on as many lines as it needs.
  int s = 20;
  const QString text = m_status->text();
  if (!text.isEmpty()) {
    const QFontMetrics metrics(m_status->font());
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    if (cx > 0 && cx < tw) {
      // For a 700-pixel text 16 high in a 300-pixel page, n is 2 with a remainder, so s = 4 * 16 +
      // 2 + 4 = 70. A text of exactly 600 gives 3 * 17 + 2 = 53.
      const int n = tw / cx;
      s = tw % cx != 0 ? (n + 2) * th + n + 4 : (n + 1) * (th + 1) + 2;
    } else {
      s = th + 2;
    }
    // A page too low for the whole text falls back to one 20-pixel line.
    if (cy < s) s = 20;
  }
  m_nStatusHeight = s;
  m_bar->setGeometry(0, 0, cx, CIntraDayBar::kHeight);
  const int body = std::max(0, cy - s - CIntraDayBar::kHeight);
  for (QWidget* w :
       {static_cast<QWidget*>(m_tickList), static_cast<QWidget*>(m_queueList), static_cast<QWidget*>(m_bucketList)})
    w->setGeometry(0, CIntraDayBar::kHeight, cx, body);
  m_priceSplitter->setGeometry(0, CIntraDayBar::kHeight, cx, body);
  m_profileWnd->setGeometry(0, CIntraDayBar::kHeight, cx, body);
  m_status->setGeometry(0, cy - s, cx, s);
  // A hidden profile window is skipped here; ShowMarketProfile brings its scroll bars and drawing
  // up to date when it is shown.
  if (m_profileWnd->isVisible()) {
    m_profileWnd->UpdateScrollBars();
    m_profileWnd->AttachDrawing();
  }
  // The last column of each list takes the width the others leave.
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (CStripedReportList* list :
       std::initializer_list<CStripedReportList*>{m_tickList, m_queueList, m_bucketList, m_priceList}) {
    const int last = list->columnCount() - 1;
    int others = 0;
    for (int c = 0; c < last; ++c) others += list->columnWidth(c);
    // At a page width of 800, a 15-pixel scroll bar and 320 for the other columns, the last one
    // gets 463. Below 30 it keeps its width.
    const int rest = cx - scroll - others - 2;
    if (rest >= 30) list->setColumnWidth(last, rest);
  }
}

QString CCorvantiViewIntraDay::StatusText() const { return m_status ? m_status->text() : QString(); }

// The height of the status line depends on its text, so each new text lays the page out again.
void CCorvantiViewIntraDay::SetStatus(const std::string& text) {
  if (!m_status) return;
  m_status->setText(UiText(text));
  LayOutChildren();
}

void CCorvantiViewIntraDay::UpdateStatusLine() { SetStatus(m_store.BuildSummaryText()); }

// ---- the main frame's receiving display ----

void CCorvantiViewIntraDay::BeginReceiving() {
  m_bReceiving = true;
  if (CMainFrame* frame = MainFrame()) frame->BeginReceiving(this);
}

// Runs on each way a request can end: data complete, nothing found, symbol refused, timeout or the
// page closing. It may therefore be called when nothing was being received.
void CCorvantiViewIntraDay::EndReceiving() {
  m_bReceiving = false;
  if (CMainFrame* frame = MainFrame()) frame->EndReceiving(this);
}

void CCorvantiViewIntraDay::StepProgress() {
  if (CMainFrame* frame = MainFrame()) frame->StepProgress();
}

// ---- connection ----

void CCorvantiViewIntraDay::OnAfterOnline() {
  if (m_bActivated) return;
  m_bActivated = 1;
  OnOnline();
}

// Makes the first request of a connection. m_bRequested stops a second one, and OnOffline clears
// both flags so that the next connection asks again.
void CCorvantiViewIntraDay::OnOnline() {
  if (!m_bActivated) return;
  if (!HasDataClientId()) TakeDataClientId();
  if (m_bRequested) return;
  m_bRequested = 1;
  // With a bar the request runs as its own command, after the page's symbol has been put into the
  // edit.
  if (m_bar) {
    m_bar->SetSymbol(m_strSymbol);
    m_bar->OnRequest();
  } else {
    RequestSymbolData(m_strSymbol);
  }
}

// The subscriptions end here, but the transactions already loaded stay on display.
void CCorvantiViewIntraDay::OnOffline() {
  m_bActivated = 0;
  m_bRequested = 0;
  UnsubscribeAll();
}

// Asks for the same symbol again from the start; OnItemUpdate uses it when the first trade of an
// empty day arrives.
void CCorvantiViewIntraDay::ResetDisplay() { Request(m_strSymbol); }

// Sets the window title and returns nothing. Symbol "abc  " gives "\Intraday ABC"; a blank symbol
// leaves the bare word.
void CCorvantiViewIntraDay::GetCaption() {
  std::string title = "\\Intraday ";
  std::string symbol = TrimTrailingBlanks(m_strSymbol);
  TrimUpperString(symbol);
  if (!symbol.empty()) title += symbol;
  setWindowTitle(UiText(title));
}

// ---- requests ----

int CCorvantiViewIntraDay::Request(const std::string& symbol) {
  // An empty symbol changes nothing and returns 0. Otherwise the table and the queue are cleared
  // here, and RequestSymbolData releases the store and the source.
  if (symbol.empty()) return 0;
  m_table->Clear();
  m_queue.Clear();
  FillQueueList();
  // Read once per request: RequestData and OnHistoryData both go by this copy, so switching the
  // bar while pages arrive does not change how they are loaded.
  m_bByDays = (m_bar && m_bar->IsByDays()) ? 1 : 0;
  return RequestSymbolData(symbol);
}

void CCorvantiViewIntraDay::SetLinkedSymbol(const std::string& symbol) {
  if (m_bar) Request(symbol);
}

// "ABC" becomes "ABC.I". RequestSymbolData looks for that ending to tell whether the tab title
// follows the symbol.
void CCorvantiViewIntraDay::SetTabCaption(const std::string& code) {
  std::string name = TrimTrailingBlanks(code.empty() ? m_strSymbol : code) + ".I";
  SetTabTitle(name);
}

// Decides the road the data takes. By days, a local symbol gets daily tick batches and a live
// transaction stream; others go through the history pages. In market 3 a code that begins with HS
// or MH counts as not local.
bool CCorvantiViewIntraDay::IsLocalMarket() const {
  const std::string code = TrimTrailingBlanks(m_strSymbol);
  return m_nMarketId == 3 && code.compare(0, 2, "HS") != 0 && code.compare(0, 2, "MH") != 0;
}

// Without a timetable Saturday and Sunday are the closed days, so a holiday on a weekday counts as
// open. The record's code is used for the lookup once it is known.
bool CCorvantiViewIntraDay::IsClosed(std::time_t day) const {
  const CTimetable* table = GetTimetable();
  if (!table) {
    const std::tm parts = LocalParts(day);
    return parts.tm_wday == 0 || parts.tm_wday == 6;
  }
  return table->IsClosedDay(m_strRecordCode.empty() ? m_strSymbol : m_strRecordCode, CTimeKey::FromTime(day)) != 0;
}

// Undoes the subscriptions with the item id, code, market and m_bToday they were made with. It
// must run before a new symbol changes these, m_strSymbol included, because IsLocalMarket reads
// it.
void CCorvantiViewIntraDay::ReleaseRequests() {
  if (!m_bHasRecord) return;
  if (m_bToday && IsLocalMarket()) UnsubscribeItemId(m_nItemId + 25, 0, 1);
  UnsubscribeItem(m_strRecordCode, 133, kFirstTradeTag, kFirstTradeTag);
  for (int field : CIntraQueue::kFields) UnsubscribeItem(m_strRecordCode, field, kQueueTag, kQueueTag);
}

int CCorvantiViewIntraDay::RequestSymbolData(const std::string& symbol) {
  if (!AreDataManagersReady()) return 0;
  if (!HasDataClientId()) TakeDataClientId();
  // The old symbol is let go first: both this call and DropHistory still read m_strSymbol, which
  // is replaced a few lines below.
  if (FindSymbol(m_strSymbol)) ReleaseRequests();
  DropHistory();
  m_download.Release();
  m_store.Release();
  SetItemCounts();
  // The code is put in capitals and padded before it is stored, so the lookups, the tab and the
  // title all start from the same form.
  std::string code = symbol;
  TrimUpperString(code);
  PadSymbolInPlace(code);
  m_strSymbol = code;
  m_bHasRecord = false;
  if (IsSinglePane()) {
    const std::string tab = TrimTrailingBlanks(GetTabTitle());
    // A tab title that does not end in ".I" is left as it is.
    if (tab.size() >= 2 && tab.compare(tab.size() - 2, 2, ".I") == 0) SetTabCaption(m_strSymbol);
  }
  GetCaption();
  // A complete record starts the data request at once. Otherwise the symbol is asked for with a
  // last argument of 1, and the data request waits for OnItemRecord to get tag2 1.
  if (CSymbolRecord* record = FindSymbol(m_strSymbol); record && record->IsComplete()) {
    RequestData(*record);
  } else if (!TrimTrailingBlanks(m_strSymbol).empty()) {
    RequestSymbol(TrimTrailingBlanks(m_strSymbol), 0, 1);
    SetStatus(IntraText(IDS_REQUESTING_SYMBOL));
    BeginReceiving();
    m_symbolTimer.start();
  }
  // Made whether or not the record was already known. OnItemRecord answers a tag2 other than 1 by
  // subscribing the order queue's fields.
  if (!TrimTrailingBlanks(m_strSymbol).empty()) RequestSymbol(TrimTrailingBlanks(m_strSymbol), 0, 0);
  return 1;
}

void CCorvantiViewIntraDay::ShowNoData() {
  SetStatus(IntraText(IDS_NO_DATA));
  EndReceiving();
}

// Keeps the record's market, item id and code for the later release, then picks the road: a date
// range, history by days, or daily tick batches for a local symbol.
void CCorvantiViewIntraDay::RequestData(const CSymbolRecord& record) {
  if (!m_bar) return;
  m_nMarketId = record.GetMarketId();
  m_nItemId = record.GetItemId();
  m_strRecordCode = record.GetCode();
  m_bHasRecord = true;
  m_store.Summary().SetTexts(record.GetFurtherCode().substr(0, 10), m_strSymbol.substr(0, 20));
  if (!m_bByDays) {
    RequestDateRange(record);
    return;
  }
  m_nDayCount = m_bar->GetDayCount();
  const auto closed = [this](std::time_t day) { return IsClosed(day); };
  std::time_t d = IntraDayAt(m_bar->GetDate(), 23, 59, 0);
  if (IsLocalMarket()) d = StepBackWhileClosed(d, closed);
  m_end = d;
  m_start = StartOfOpenDays(d, m_nDayCount, closed);
  SetTimeKey(CTimeKey::FromTime(m_end));
  // Compares the midnights of both dates. Asked on a Sunday, a local symbol's day has already been
  // stepped back to an open one, so it is not today and no live stream is subscribed.
  m_bToday = IntraDayAt(d, 0, 0, 0) == IntraDayAt(ServerNow(), 0, 0, 0) ? 1 : 0;
  m_bar->SetRequestInfo(m_strSymbol, d);
  if (!IsLocalMarket()) {
    // The session of the day, stepped back over the open days asked for.
    // Without a timetable the whole days are asked for.
    CTimeKey start = CTimeKey::FromTime(d);
    CTimeKey end = start;
    if (const CTimetable* table = GetTimetable();
        table && table->GetSessionBounds(m_nMarketId, m_strRecordCode, &start, &end) > 0) {
      const std::time_t open = start.GetTime(0);
      const std::tm parts = LocalParts(open);
      // The days are counted back from the opening, and the opening's time of day is then put
      // back: a session that opens at 21:30 starts at 21:30 on the first day as well.
      m_start = IntraDayAt(StartOfOpenDays(open, m_nDayCount, closed), parts.tm_hour, parts.tm_min, parts.tm_sec);
      m_end = end.GetTime(0);
    }
    SetTimeKey(CTimeKey::FromTime(m_end));
    RequestHistoryRange(record, m_bToday != 0);
    return;
  }
  m_download.Begin(m_nDayCount, d);
  // This item brings the live transactions to OnItemUpdate under tag2 1. ReleaseRequests must name
  // the same item and tags to end it.
  if (m_bToday) SubscribeItemId(m_nItemId + 25, 0, 1);
  m_profileWnd->ClearPrices();
  m_profileWnd->Init(m_strRecordCode, m_nDayCount, m_start, IntraDayAt(d, 23, 59, 0));
  if (m_nDisplayMode == kModeProfile) m_profileWnd->Repaint(true);
  RequestTicks(&record, d);
  BeginReceiving();
  StepProgress();
}

void CCorvantiViewIntraDay::OnItemRecord(uint16_t /*tag1*/, uint16_t tag2, CSymbolRecord* record) {
  // An answer of either kind ends the wait, also one without a record.
  m_symbolTimer.stop();
  if (!record) return;
  if (HasCompleteSymbol(record->GetCode())) {
    if (tag2 == 1) {
      // The record is looked up again, so the request works from the symbol store's record and not
      // from the one passed in.
      RequestData(*FindSymbol(record->GetCode()));
    } else {
      for (int field : CIntraQueue::kFields) SubscribeItem(record->GetCode(), field, kQueueTag, kQueueTag);
    }
    return;
  }
  EndReceiving();
  // An incomplete record with reason 1 is a refusal; everything else that gets here is reported as
  // unknown.
  const bool refused = record->IsComplete() == 0 && record->GetErrorReason() == 1;
  const std::string format = IntraText(refused ? IDS_ITEM_REFUSED : IDS_ITEM_UNKNOWN);
  std::string message;
  const size_t at = format.find("%s");
  // The symbol is put in place of "%s" by hand, so "%s unknown" with ABC gives "ABC unknown". A
  // text without the mark is shown unchanged.
  message =
      at == std::string::npos ? format : format.substr(0, at) + TrimTrailingBlanks(m_strSymbol) + format.substr(at + 2);
  PostMarqueeNews(69, message, refused ? 2 : 0);
  SetStatusText(message);
  SetStatus(message);
}

// ---- data ----

void CCorvantiViewIntraDay::OnSymbolNotice(CTickList* ticks) {
  const auto closed = [this](std::time_t day) { return IsClosed(day); };
  // The batch goes into the store here, and the step returned says what follows: ask for an
  // earlier day, finish, or wait for more.
  const CIntraDownload::CStep step = m_download.OnBatch(ticks, m_store, closed);
  if (step.step == CIntraDownload::EStep::kPreviousDay) {
    if (CSymbolRecord* record = FindSymbol(m_strSymbol)) RequestTicks(record, step.previousDay);
  } else if (step.step == CIntraDownload::EStep::kComplete) {
    UpdateStatusLine();
    SetItemCounts();
    // Just the display on screen is built. The table and the profile are filled when chosen if
    // they are still empty, and the tick list needs no more than its new row count.
    if (m_nDisplayMode == kModeVolumeAtPrice)
      m_table->Build(m_download.Source());
    else if (m_nDisplayMode == kModeProfile)
      m_profileWnd->AddTicks(m_download.Source(), 0);
    else if (m_nDisplayMode == kModeVolumeByTime)
      ShowVolumeByTime();
    EndReceiving();
  }
  StepProgress();
}

// The tags tell the subscriptions apart: the first trade of the day, the live transactions (tag2
// 1) and the order queue.
void CCorvantiViewIntraDay::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& /*key*/, uint16_t fieldId,
                                         int kind, const std::string& value) {
  if (tag1 == kFirstTradeTag && tag2 == kFirstTradeTag) {
    if (!value.empty() && kind == 2) {
      // Unsubscribed before the reset, so that one first trade leads to one new request.
      UnsubscribeItem(m_strRecordCode, 133, kFirstTradeTag, kFirstTradeTag);
      ResetDisplay();
    }
    return;
  }
  if (tag2 == 1) {
    if (m_download.Source() && !value.empty() && kind != 0) OnLiveLine(value);
    return;
  }
  if (tag1 == kQueueTag && tag2 == kQueueTag && !value.empty()) UpdateQueue(value, fieldId);
}

void CCorvantiViewIntraDay::OnLiveLine(const std::string& value) {
  // The line carries a time of day: its date is the server's.
  CTickRecord tick(value, ServerNow());
  // A trade the download does not pass on is not shown from here.
  if (!m_download.OnLiveTick(tick)) return;
  ShowLiveTick(tick, LiveDateTimeText(tick));
}

// The common end of both live roads, the transaction stream and the history's live bars. The table
// and the tick list each apply their own block filter; the profile gets the trade whatever the
// filters say.
void CCorvantiViewIntraDay::ShowLiveTick(const CTickRecord& tick, const std::string& shownTime) {
  const std::string timeText = shownTime.empty() ? tick.GetDateTimeText() : shownTime;
  // An empty table is left alone, since ShowVolumeAtPrice builds it from the source. With a
  // minimum of 1000 a trade of 1000 passes and one of 999 does not.
  if (m_table->HasRows() && (!m_tableFilter.enabled || tick.GetVolume() >= m_tableFilter.minimum))
    m_table->AddTick(&tick);
  if (!m_tickFilter.enabled || tick.GetVolume() >= m_tickFilter.minimum) {
    // Both rows are read before the insertion, because the new transaction goes in at the top and
    // moves the others down: top row 5 becomes 6. A list that stands at row 0 stays there and
    // shows the new trade.
    const int top = m_tickList->GetTopRow();
    const int selected = m_tickList->GetSelectedRow();
    m_store.AddTickEntry(tick, 1, timeText);
    UpdateStatusLine();
    SetItemCounts();
    // The same transactions stay in view and selected.
    if (top > 0) m_tickList->SetTopRow(top + 1);
    if (selected >= 0 && selected + 1 < m_store.EntryCount()) m_tickList->SetSelectedRow(selected + 1);
  }
  m_profileWnd->AddLiveTick(tick.GetPrice(), tick.GetVolume(), tick.GetTime(), timeText);
}

// ---- the history road ----

void CCorvantiViewIntraDay::RequestDateRange(const CSymbolRecord& record) {
  m_start = m_bar->GetStartDateTime();
  m_end = m_bar->GetEndDateTime();
  SetTimeKey(CTimeKey::FromTime(m_end));
  // Counts calendar days, both ends included: Monday to Wednesday is 48 hours, so 2 + 1 = 3.
  // Measuring from noon to noon and adding half a day keeps the result right when a clock change
  // makes it 47 or 49 hours.
  m_nDayCount = static_cast<int>((IntraDayAt(m_end, 12, 0, 0) - IntraDayAt(m_start, 12, 0, 0) + kSecondsPerDay / 2) /
                                 kSecondsPerDay) +
                1;
  m_bar->SetRequestInfo(m_strSymbol, m_end);
  // A range that reaches the server's present follows the symbol live.
  const CTimeKey endKey = CTimeKey::FromTime(m_end);
  const CTimeKey now = CTimeKey::FromTime(ServerNow());
  m_bToday = CompareTimeKeys(&endKey, &now, true) ? 1 : 0;
  if (IsLocalMarket()) {
    m_download.Release();
    if (m_bToday) SubscribeItemId(m_nItemId + 25, 0, 1);
  }
  RequestHistoryRange(record, m_bToday != 0);
}

// Starts the history road for a date range, and for days of a symbol that is not local. The
// answers come to OnHistoryData, which asks for further pages itself.
void CCorvantiViewIntraDay::RequestHistoryRange(const CSymbolRecord& record, bool recordLive) {
  m_history.Begin();
  // The returned list is not needed yet; the call is for the source itself, which the live
  // handlers require before they accept a trade.
  m_download.HistorySource();
  m_profileWnd->ClearPrices();
  m_profileWnd->Init(m_strRecordCode, m_nDayCount, IntraDayAt(m_start, 0, 0, 0), IntraDayAt(m_end, 23, 59, 0));
  if (m_nDisplayMode == kModeProfile) m_profileWnd->Repaint(true);
  // With recordLive set, trades are recorded while the pages are on their way, and
  // ReplayRecordedTicks adds them afterwards.
  RequestHistoryAndRecord(record.GetCode(), CTimeKey::FromTime(m_start), CTimeKey::FromTime(m_end), recordLive ? 1 : 0,
                          0);
  BeginReceiving();
  StepProgress();
}

// Ends what the history road has open: pending pages, the recorder, the live bars and the series.
// The recorder is stopped by m_strSymbol, so this has to come before the symbol changes.
void CCorvantiViewIntraDay::DropHistory() {
  if (CHistoryManager* history = GetHistoryManager(); history && HasDataClientId()) {
    // Pages still on their way would land in the next request's display.
    const CCorvantiViewWatcher probe(GetDataClientId(), this, 0, 1);
    // Repeats until nothing is left to cancel, with the loader's own request limit as a bound so
    // that it must end.
    for (int guard = 0; guard < CIntraHistoryLoader::kMaxRequests && history->CancelRequests(probe); ++guard) {
    }
  }
  if (AreDataManagersReady() && !TrimTrailingBlanks(m_strSymbol).empty()) StopItemRecorder(0, 1, m_strSymbol);
  // The series now belongs to this local pointer and is destroyed on return, so the live bars and
  // the history manager have to let go of it first.
  std::unique_ptr<CPriceSeries> series = m_history.ReleaseSeries();
  if (!series) return;
  StopLiveBars(series.get(), 0, 1, series->GetDisplayCode());
  if (CHistoryManager* history = GetHistoryManager()) history->RemoveSeries(series.get());
}

// Takes the pages that carry tag2 1, the tag LoadHistoryTicks gives its follow-up requests.
void CCorvantiViewIntraDay::OnHistoryData(uint16_t /*tag1*/, uint16_t tag2, CPriceSeries* series) {
  if (tag2 != 1) return;
  if (!series) {
    // The request failed: what arrived so far stays.
    EndReceiving();
    if (m_store.EntryCount() == 0) ShowNoData();
    return;
  }
  if (m_bByDays)
    LoadHistoryTicksByDays(*series);
  else
    LoadHistoryTicksByRange(*series);
}

void CCorvantiViewIntraDay::LoadHistoryTicksByDays(CPriceSeries& series) { LoadHistoryTicks(series, true); }

void CCorvantiViewIntraDay::LoadHistoryTicksByRange(CPriceSeries& series) { LoadHistoryTicks(series, false); }

// Turns one page of history into ticks and decides what comes next. While the loader answers
// kMore, another request is sent and its answer comes back here; otherwise FinishHistory closes
// the load.
void CCorvantiViewIntraDay::LoadHistoryTicks(CPriceSeries& series, bool byDays) {
  CIntraHistoryContext context;
  context.pageSymbol = m_strSymbol;
  if (const CSymbolRecord* record = FindSymbol(m_strSymbol)) {
    context.symbolKnown = true;
    context.alternateCode = record->GetAltCode();
    context.recordCode = record->GetCode();
  }
  context.startKey = CTimeKey::FromTime(m_start);
  context.dayCount = m_nDayCount;
  context.byDays = byDays;
  // Both times belong to one trading day when the timetable counts minutes between them. A
  // negative count, or no timetable, falls back to comparing the calendar dates.
  context.sameTradingDay = [this](const CTimeKey& newer, const CTimeKey& older) {
    if (const CTimetable* table = GetTimetable()) {
      const int minutes = table->GetTradingMinutes(m_nMarketId, &newer, &older, m_strRecordCode);
      if (minutes >= 0) return minutes != 0;
    }
    return newer.year == older.year && newer.month == older.month && newer.day == older.day;
  };
  CTickList& source = m_download.HistorySource();
  CIntraHistoryLoader::CPage page = m_history.LoadPage(series, context, source);
  // An ignored page leaves the store, the displays and the receiving state untouched.
  if (page.next == CIntraHistoryLoader::ENext::kIgnored) return;
  if (page.next == CIntraHistoryLoader::ENext::kEmpty) {
    EndReceiving();
    if (m_store.EntryCount() == 0)
      ShowNoData();
    else
      UpdateStatusLine();
    update();
    // Before the day's first trade: that trade asks again.
    if (m_bToday) SubscribeItem(m_strRecordCode, 133, kFirstTradeTag, kFirstTradeTag);
    return;
  }
  // The loader began again, so what earlier pages put on display is dropped; merging on top of it
  // would count those trades twice.
  if (page.startedOver) {
    m_store.Release();
    m_table->Clear();
    m_profileWnd->ClearPrices();
  }
  m_store.MergeHistoryTicks(*page.ticks);
  SetItemCounts();
  UpdateStatusLine();
  if (page.next == CIntraHistoryLoader::ENext::kMore) {
    RefreshHistoryDisplay(*page.ticks);
    StepProgress();
    // In this case the recorded trades and the live bars do not wait for the older pages.
    // FinishHistory goes through the same steps later, where TakeReplay and TakeLiveStart tell
    // whether they are still due.
    if (byDays && page.seriesMade && page.moreCount == -12) {
      if (m_history.TakeReplay()) ReplayRecordedTicks();
      if (m_bToday) StartHistoryLiveBars();
    }
    CViewHistoryRequest request;
    request.symbol = series.GetSymbol();
    request.value1 = 1;
    request.value2 = 0;
    request.periodType = kTickBarPeriodType;
    request.periodValue = kTickBarPeriodKind;
    request.start = page.moreStart;
    request.end = page.moreEnd;
    request.count = page.moreCount;
    request.extraText = "CVF";
    request.recordFlag = 0;
    request.tag1 = 0;
    // OnHistoryData drops answers with another tag2, which would stop the chain of pages here.
    request.tag2 = 1;
    RequestHistory(std::move(request));
    return;
  }
  FinishHistory(page, byDays);
}

void CCorvantiViewIntraDay::FinishHistory(CIntraHistoryLoader::CPage& page, bool byDays) {
  CTickRecord oldest;
  // The bar kept back by the loader is the oldest trade. The source runs oldest first, so it goes
  // to the front (0); the page's list runs newest first, so there it goes to the end (1).
  if (byDays && m_history.TakeStoredBar(oldest)) {
    m_store.AddTickEntry(oldest, 0);
    m_download.HistorySource().AddCopy(&oldest, 0);
    page.ticks->AddCopy(&oldest, 1);
    SetItemCounts();
    UpdateStatusLine();
  }
  // The trades of the seconds the request took come before the live bars.
  if (m_history.TakeReplay()) ReplayRecordedTicks();
  EndReceiving();
  RefreshHistoryDisplay(*page.ticks);
  // A local-market symbol follows its live transaction stream instead.
  if (m_bToday && !IsLocalMarket()) StartHistoryLiveBars();
  // Set after the refresh, because ShowTickList writes the summary into the status line and would
  // replace this text.
  if (page.stoppedEarly) {
    const std::string format = IntraText(IDS_HISTORY_STOPPED);
    const size_t at = format.find("%d");
    SetStatus(at == std::string::npos
                  ? format
                  : format.substr(0, at) + std::to_string(m_history.GetRequestCount()) + format.substr(at + 2));
  }
}

// Refreshes the display on screen after a page. The profile adds just the ticks of this page,
// while the table is emptied and built again from the whole source; the order queue does not
// depend on history.
void CCorvantiViewIntraDay::RefreshHistoryDisplay(const CTickList& newestFirst) {
  switch (m_nDisplayMode) {
    case kModeProfile: {
      // The page's ticks come newest first and are turned round here, so the profile gets them in
      // the order of the source list it is given elsewhere.
      CTickList oldestFirst(newestFirst.GetSymbol());
      for (int i = newestFirst.GetCount() - 1; i >= 0; --i) oldestFirst.AddCopy(newestFirst.PeekTick(i), 1);
      m_profileWnd->AddTicks(&oldestFirst, 0);
      break;
    }
    case kModeVolumeAtPrice:
      m_table->Clear();
      m_table->Build(m_download.Source());
      break;
    case kModeTicks: ShowTickList(); break;
    case kModeVolumeByTime: ShowVolumeByTime(); break;
    default: break;
  }
}

// TakeLiveStart decides whether the start is due; the tags 0 and 1 are those DropHistory stops the
// live bars with.
void CCorvantiViewIntraDay::StartHistoryLiveBars() {
  if (!m_history.TakeLiveStart()) return;
  CPriceSeries* series = m_history.Series();
  StartLiveBars(series, 0, 1, m_strSymbol);
  if (CHistoryManager* history = GetHistoryManager()) history->RequestSeries(series, 1);
}

// Turns a live bar into a trade and passes it on like one of the transaction stream. A bar that
// yields no tick is dropped.
void CCorvantiViewIntraDay::OnHistoryBars(uint16_t /*tag1*/, uint16_t /*tag2*/, CPriceBar* bar, int32_t /*a*/,
                                          int32_t /*b*/) {
  if (!bar || !m_download.Source()) return;
  CTickRecord tick;
  if (!m_history.LiveBarTick(*bar, CTimeKey::FromTime(m_start), tick)) return;
  if (!m_download.OnLiveTick(tick)) return;
  // The empty text makes ShowLiveTick use the tick's own date and time.
  ShowLiveTick(tick, std::string());
}

// Adds the trades recorded while the history was loading, and returns 1 if it replayed them. The
// recorder is found by the client id, tags and code of this page, and is removed once it has been
// looked at, used or not.
int CCorvantiViewIntraDay::ReplayRecordedTicks() {
  CItemRecorderList* recorders = GetItemRecorderList();
  const CSymbolRecord* record = FindSymbol(m_strSymbol);
  if (!recorders || !record || !HasDataClientId()) return 0;
  const std::string code = record->GetCode();
  const CItemRecorder probe(GetDataClientId(), 0, 1, code, kTickBarPeriodType);
  const CItemSampleArray* samples = recorders->FindSamples(probe);
  CTickList* source = m_download.Source();
  bool anyValue = false;
  for (int32_t i = 0; samples && i < samples->GetSize(); ++i) anyValue = anyValue || samples->GetAt(i)->fieldId != 0;
  // Samples without a field id hold nothing to replay, and without a loaded tick there is no last
  // price to start from.
  if (!anyValue || !source || source->GetCount() == 0) {
    recorders->RemoveRecorder(probe, code);
    return 0;
  }
  // The replay starts from the cumulative volume the history ended with, and the value it reaches
  // is stored again below for the live bars.
  double last = m_history.GetLastCumVolume();
  // The source runs oldest first, so its last entry is the newest trade.
  const double lastPrice = source->PeekTick(source->GetCount() - 1)->GetPrice();
  ReplayRecordedSamples(*samples, lastPrice, last, [&](const CTickRecord& tick) {
    m_store.AddTickEntry(tick, 1);
    source->AddCopy(&tick, 1);
  });
  UpdateStatusLine();
  // The replayed trades are followed by a fresh sort on column 0. The flag is static in the store
  // class, so it has to be set just before the sort that depends on it.
  CIntraTickStore::SetSortFlag(false);
  m_store.SortTicks(0);
  SetItemCounts();
  m_history.SetLastCumVolume(last);
  recorders->RemoveRecorder(probe, code);
  return 1;
}

// The lists hold no rows of their own and paint up to the count given here, so this must follow
// each change in the number of entries; after a release it takes them to 0.
void CCorvantiViewIntraDay::SetItemCounts() {
  if (m_tickList) m_tickList->SetItemCount(m_store.EntryCount());
  if (m_bucketList) m_bucketList->SetItemCount(m_store.BucketCount());
}

void CCorvantiViewIntraDay::UpdateQueue(const std::string& value, int fieldId) {
  if (m_queue.Update(value, fieldId)) FillQueueList();
}

// Rewrites each cell from m_queue, which is also how a cleared queue becomes blank on screen.
void CCorvantiViewIntraDay::FillQueueList() {
  if (!m_queueList) return;
  for (int row = 0; row < CIntraQueue::kRows; ++row) {
    QTreeWidgetItem* item = m_queueList->topLevelItem(row);
    if (!item) continue;
    for (int c = 0; c < CIntraQueue::kColumns; ++c) item->setText(c, UiText(m_queue.Cell(row, c)));
  }
}

// ---- displays ----

void CCorvantiViewIntraDay::ShowTickList() {
  m_profileWnd->hide();
  m_table->ShowControls(false);
  m_tickList->show();
  m_queueList->hide();
  m_bucketList->hide();
  m_nDisplayMode = kModeTicks;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The entries are filtered from the source again each time the list is shown, so a filter set by
  // SetBlockFilter takes effect here.
  m_store.ApplyBlockFilter(m_tickFilter, m_download.Source());
  QApplication::restoreOverrideCursor();
  SetItemCounts();
  UpdateStatusLine();
}

// Nothing is loaded here, because UpdateQueue fills the rows even while the list is hidden.
void CCorvantiViewIntraDay::ShowOrderQueue() {
  m_profileWnd->hide();
  m_table->ShowControls(false);
  m_tickList->hide();
  m_bucketList->hide();
  m_queueList->show();
  m_nDisplayMode = kModeQueue;
}

void CCorvantiViewIntraDay::ShowVolumeByTime() {
  m_profileWnd->hide();
  m_table->ShowControls(false);
  m_tickList->hide();
  m_queueList->hide();
  m_bucketList->SetItemCount(m_store.BucketCount());
  m_bucketList->show();
  m_nDisplayMode = kModeVolumeByTime;
}

// The filter goes to the display on screen, as ticks and volume at price each keep their own; in
// the other modes it is dropped. It is stored here and applied when the display is shown again.
void CCorvantiViewIntraDay::SetBlockFilter(const CBlockFilter& filter) {
  if (m_nDisplayMode == kModeTicks)
    m_tickFilter = filter;
  else if (m_nDisplayMode == kModeVolumeAtPrice)
    m_tableFilter = filter;
}

void CCorvantiViewIntraDay::SortTicks(int column) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_store.SortTicks(column);
  QApplication::restoreOverrideCursor();
  // Sorting leaves the number of rows as it was, so a repaint is enough.
  m_tickList->viewport()->update();
}

void CCorvantiViewIntraDay::ShowVolumeAtPrice() {
  CTickList* source = m_download.Source();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // An enabled filter builds the table anew each time. A filter just switched off asks once,
  // through restore, for the full table; otherwise existing rows are kept.
  if (m_tableFilter.enabled) {
    m_table->Clear();
    // The minimum is held at 0 before the cast, since -1 as an unsigned number would become
    // 4294967295 and shut out practically every trade.
    if (source) m_table->BuildFiltered(source, static_cast<unsigned>(std::max(0, m_tableFilter.minimum)));
    UpdateStatusLine();
  } else if (m_tableFilter.restore) {
    m_tableFilter.restore = 0;
    m_table->Clear();
    if (source) m_table->Build(source);
  } else if (!m_table->HasRows()) {
    m_table->Build(source);
  }
  QApplication::restoreOverrideCursor();
  m_profileWnd->hide();
  m_tickList->hide();
  m_queueList->hide();
  m_bucketList->hide();
  m_table->ShowControls(true);
  m_nDisplayMode = kModeVolumeAtPrice;
}

void CCorvantiViewIntraDay::ShowMarketProfile(int flag) {
  if (!flag) return;
  // Loads the ticks the first time the profile is chosen; later pages and live trades are added to
  // it as they arrive.
  if (AreDataManagersReady() && m_profileWnd->Profile().Prices().empty() && m_download.Source()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_profileWnd->AddTicks(m_download.Source(), 1);
    QApplication::restoreOverrideCursor();
  }
  m_tickList->hide();
  m_queueList->hide();
  m_bucketList->hide();
  m_table->ShowControls(false);
  // The scroll bars and the drawing are updated after show(), because LayOutChildren passes over
  // them while the window is hidden.
  m_profileWnd->setGeometry(0, CIntraDayBar::kHeight, width(), height() - m_nStatusHeight - CIntraDayBar::kHeight);
  m_profileWnd->show();
  m_profileWnd->AttachDrawing();
  m_profileWnd->UpdateScrollBars();
  m_nDisplayMode = kModeProfile;
}

void CCorvantiViewIntraDay::SetPriceListItemCount(int count) {
  if (m_priceList) m_priceList->SetItemCount(count);
}

void CCorvantiViewIntraDay::ShowPriceControls(bool show) {
  if (m_priceSplitter) m_priceSplitter->setVisible(show);
}

// ---- page file and clipboard ----

void CCorvantiViewIntraDay::ApplyColumnWidths() {
  SetColumnWidths(m_tickList, m_widths611);
  SetColumnWidths(m_priceList, m_widths614);
  SetColumnWidths(m_queueList, m_widths616);
  SetColumnWidths(m_bucketList, m_widths619);
}

// Storing takes the widths from the lists as they stand and writes the symbol, the mode and the
// loaded ticks. Loading reads into a separate object first, so the page's own fields are not
// touched by a file that fails.
void CCorvantiViewIntraDay::Serialize(CArchive& ar) {
  CCorvantiView::Serialize(ar);
  if (ar.IsStoring()) {
    PutWidths(m_widths611, ColumnWidths(m_tickList, 4));
    PutWidths(m_widths614, ColumnWidths(m_priceList, 5));
    PutWidths(m_widths616, ColumnWidths(m_queueList, 7));
    PutWidths(m_widths619, ColumnWidths(m_bucketList, 5));
    CIntraPageFile file;
    file.widths611 = m_widths611;
    file.widths614 = m_widths614;
    file.widths616 = m_widths616;
    file.widths619 = m_widths619;
    file.symbol = m_strSymbol;
    file.tickSize = m_strTickSize;
    file.displayMode = m_bar ? m_bar->GetViewMode() : 0;
    file.Write(ar, m_download.Source());
    return;
  }
  CIntraPageFile file;
  if (!file.Read(ar)) {
    GetPromptService().ShowMessage(this, QStringLiteral("Incorrect intraday page file format. Can't Load."),
                                   EPromptIcon::kError);
    // The message alone would let the caller carry on with the archive; the exception ends the
    // load.
    throw CArchiveException(CArchiveException::kBadIndex, "not an intraday page");
  }
  // Everything is read: the page takes it.
  m_widths611 = std::move(file.widths611);
  m_widths614 = std::move(file.widths614);
  m_widths616 = std::move(file.widths616);
  m_widths619 = std::move(file.widths619);
  CreateChildWindows();
  ApplyColumnWidths();
  m_strSymbol = file.symbol;
  if (m_bar) m_bar->SetSymbol(m_strSymbol);
  GetCaption();
  m_strTickSize = file.tickSize;
  // The page opens on today whatever day its saved ticks are from.
  m_end = IntraDayAt(ServerNow(), 23, 59, 0);
  m_start = m_end;
  m_profileWnd->Init(m_strSymbol, 1, m_start, m_start);
  // Saved ticks are put on display without a request: they are moved into a new source, the
  // download takes ownership of it, and the store is filled from there.
  if (!file.ticks.empty()) {
    m_store.Release();
    m_store.Summary().SetTexts(m_strTickSize.substr(0, 10), m_strSymbol.substr(0, 20));
    auto source = std::make_unique<CTickList>(m_strSymbol);
    for (CTickRecord& tick : file.ticks) source->AddTail(std::make_unique<CTickRecord>(std::move(tick)));
    m_download.Adopt(std::move(source));
    if (m_download.Source()->GetCount() > 0) m_store.MergeTicks(*m_download.Source());
    SetItemCounts();
    UpdateStatusLine();
  }
  // The mode is set last, when the source and the store are in place for the display it selects.
  if (file.modeValid && m_bar) {
    m_bar->SetViewMode(file.displayMode);
    m_bar->OnViewModeChange();
  }
}

// A flag other than 0 gives the transactions with their summary, 0 the price table. The text is
// built from the present data, and is empty when there is no source.
std::string CCorvantiViewIntraDay::RenderClipboardText(int flag) const {
  const CTickList* source = m_download.Source();
  if (!source) return std::string();
  if (flag) return BuildTickClipboardText(source, m_store.BuildSummaryText());
  return BuildPriceClipboardText(*m_table);
}

QString CPriceListData::CellText(int row, int column) const { return UiText(m_table.CellText(row, column)); }
