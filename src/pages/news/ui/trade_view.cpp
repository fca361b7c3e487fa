/*
 * Loads two days of trade messages, one day per request, into m_records and shows those that pass
 * the symbol filter as rows. A load starts on going online, on a new date or on a reset;
 * RequestDay asks for the earlier day, and OnRecordList collects the replies, steps to the
 * selected day and then starts the live watch if that day is today. The records stay complete
 * whatever the filter, so changing the symbol only rebuilds the rows. A filter that has quotes
 * also requests two symbol records, whose name and prices go to the bar. DropPrices works from the
 * current filter, so it has to run before the filter changes.
 */
#include "pages/news/ui/trade_view.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "history/news/news_cache.h"
#include "link/client/client_shell.h"
#include "pages/news/news_record_source.h"
#include "pages/news/trade_lines.h"
#include "pages/news/ui/trade_bar.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/app.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/view/view_host.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

// Compares the calendar date alone, so two keys of the same day with different times are equal.
bool SameDay(const CTimeKey& a, const CTimeKey& b) {
  return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

constexpr int kColumnWidths[5] = {120, 80, 120, 80, 150};
constexpr const char* kLiveTradePage = " 000";
constexpr const char* kTradePage = "015";

// Passed to ReadTradePage as its error callback; the context pointer is not used.
void TellWrongTradeFile(void*) {
  GetPromptService().ShowMessage(nullptr, QStringLiteral("Incorrect trade page file format. Can't Load."),
                                 EPromptIcon::kError);
}

}  // namespace

CCorvantiViewTrade::CCorvantiViewTrade(QWidget* parent) : CCorvantiView(parent) {
  SetPageKind(kViewKind);
  // This may be only a first guess at the date: OnOnline sets it again from the server's day
  // unless the user has picked one by then.
  m_selected = Today();
  m_requestDay = m_selected;
  m_bar = new CTradeBar(this);
  m_bar->SetDate(m_selected);
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("tradeList"));
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setColumnCount(5);
  m_list->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Symbol"), QStringLiteral("Trade"),
                           QStringLiteral("Broker"), QStringLiteral("Broker Full Name")});
  for (int c = 0; c < 5; ++c) {
    m_list->setColumnWidth(c, kColumnWidths[c]);
    m_list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
  }
  // Rows stand newest first by their "%m-%d %H:%M" time.
  m_list->setSortingEnabled(true);
  m_list->sortByColumn(0, Qt::DescendingOrder);
  QFont font(QStringLiteral("Arial"));
  // A cell height of 20 pixels.
  font.setPixelSize(15);
  m_list->setFont(font);
  m_list->setContextMenuPolicy(Qt::NoContextMenu);
  // Mouse presses on a tree widget are delivered to its viewport, so the right-button filter has
  // to sit there and not on the list itself.
  m_list->viewport()->installEventFilter(this);
  m_waitTimer.setSingleShot(false);
  // No reply: another date may be chosen; the load itself stays open.
  connect(&m_waitTimer, &QTimer::timeout, this, [this] { m_bar->EnableDatePicker(true); });
}

CCorvantiViewTrade::~CCorvantiViewTrade() {
  m_waitTimer.stop();
  // Closing the data side withdraws the page's requests, its live watcher
  // and its price subscriptions.
  CloseData();
  // The list is a child widget and is destroyed only after this body has run, so the filter is
  // taken off while the page can still handle events.
  m_list->viewport()->removeEventFilter(this);
}

// ---------------------------------------------------------------- the services

bool CCorvantiViewTrade::IsOnline() const {
  // All three are needed before a request: the data managers, the news cache and a recorded
  // receipt of the server's time.
  return AreDataManagersReady() && GetHistNewsCache() != nullptr && GetServerClock().localReceipt != 0;
}

// The cache's exchange day is preferred. Without a cache the exchange clock is used, rebuilt from
// year, month and day so that no time of day is carried along.
CTimeKey CCorvantiViewTrade::Today() const {
  if (CHistNewsCache* cache = GetHistNewsCache()) return cache->CurrentExchangeDay();
  const CTimeKey now = ExchangeNow();
  return CTimeKey(now.GetYear(), now.GetMonth(), now.GetDay());
}

void CCorvantiViewTrade::StartWaitTimer(int ms) { m_waitTimer.start(ms); }

// Asks for the single day in m_requestDay and marks the page as loading until OnRecordList has
// finished the selected day. The current day is asked for with 0, another day with its own
// argument.
void CCorvantiViewTrade::RequestDay() {
  m_bLoading = true;
  const bool today = SameDay(m_requestDay, Today());
  RequestNewsRecords(kTradePage, 0, 1, today ? 0 : CHistNewsRecordSource::DayArgument(m_requestDay));
}

// Catches a page that was already visible before the server's time came: showEvent could not
// activate it then, so this does.
void CCorvantiViewTrade::OnServerTime() {
  if (isVisible() && !m_bActivated && IsOnline()) OnAfterOnline();
}

void CCorvantiViewTrade::OnAfterOnline() {
  if (m_bActivated) return;
  // Set before the call, because OnOnline returns at once on a page that is not activated.
  m_bActivated = true;
  OnOnline();
}

// Starts the first load of a connection. m_bRequested keeps it to one run until OnOffline resets
// it, so repeated online notices do not empty the list again.
void CCorvantiViewTrade::OnOnline() {
  if (!m_bActivated || m_bRequested || !IsOnline()) return;
  if (!HasDataClientId()) TakeDataClientId();
  m_bRequested = true;
  // A page made before the server's date was known starts on that date.
  if (!m_bDatePicked) {
    m_selected = Today();
    m_bar->SetDate(m_selected);
  }
  // OnOffline dropped the subscriptions but kept the filter, so the prices of a quoted symbol are
  // asked for anew.
  if (IsQuotedFilter(m_filter)) AskForPrices();
  m_records.clear();
  m_list->clear();
  // The selected date and the day before it, one whole day at a time.
  m_requestDay = m_selected;
  // With 10 March selected the load begins at 9 March; OnRecordList then adds one day and stops
  // once it reaches the 10th.
  m_requestDay.SubtractDays(1);
  RequestDay();
  StartWaitTimer(kFirstWaitMs);
}

// Clearing the flags lets the next OnOnline load from the start. The records, rows, filter and
// chosen date stay in place while the link is down.
void CCorvantiViewTrade::OnOffline() {
  m_bActivated = false;
  m_bRequested = false;
  m_bLive = false;
  m_bLoading = false;
  m_waitTimer.stop();
  UnsubscribeAll();
  m_bar->EnableDatePicker(true);
}

void CCorvantiViewTrade::RequestSelectedDay() {
  if (!IsOnline() || !HasDataClientId()) return;
  m_records.clear();
  m_list->clear();
  m_requestDay = m_selected;
  m_requestDay.SubtractDays(1);
  RequestDay();
}

void CCorvantiViewTrade::SelectDate(const CTimeKey& day) {
  m_selected = day;
  // From here on OnOnline keeps this date instead of replacing it with the server's.
  m_bDatePicked = true;
  StopLive();
  if (!IsOnline() || !HasDataClientId()) {
    // The bar locked its picker before this call, and with no request sent no reply would come to
    // unlock it.
    m_bar->EnableDatePicker(true);
    return;
  }
  RequestSelectedDay();
}

// Takes one batch of the day in m_requestDay. Batches keep coming until one carries the text
// "FINISH"; a null list also ends the day. The end of the earlier day starts the request for the
// selected one, and the end of the selected day finishes the load.
void CCorvantiViewTrade::OnRecordList(const CNewsList* list, const std::string& text) {
  m_waitTimer.stop();
  if (list) {
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      const CNewsRecord* record = list->GetAt(i);
      if (!record) continue;
      // Each record is kept even when the filter hides it, so that RefillList and FillFiltered can
      // show it later without a request.
      m_records.push_back(std::make_unique<CNewsRecord>(*record));
      if (PassesTradeFilter(*record, m_filter)) AddTradeRow(*record);
    }
    if (text != "FINISH") return;
  }
  if (!SameDay(m_requestDay, m_selected)) {
    m_requestDay.AddDay();
    // Later days get the shorter wait of 6 seconds, against 60 for the first.
    StartWaitTimer(kNextWaitMs);
    RequestDay();
    return;
  }
  m_bLoading = false;
  m_bar->EnableDatePicker(true);
  // Live messages are joined only after both days are in and only while the selected day is today.
  // m_bLive keeps a second watcher from being started.
  if (SameDay(m_selected, Today()) && !m_bLive) {
    if (CNewsWatchManager* live = GetNewsWatchManager(); live && HasDataClientId()) {
      live->StartWatching(MakeWatcher(0, 0), kLiveTradePage);
      m_bLive = true;
    }
  }
}

void CCorvantiViewTrade::OnNewsUpdate(const CNewsRecord* record) {
  // Messages of other groups can arrive here and are left out of both the records and the rows.
  if (!record || record->m_nGroup != CNewsRecord::kTradeGroup) return;
  m_records.push_back(std::make_unique<CNewsRecord>(*record));
  if (PassesTradeFilter(*record, m_filter)) AddTradeRow(*record);
}

// Ends the live watch and the price subscriptions. It must run before m_filter is cleared, since
// DropPrices finds the subscribed item through it.
void CCorvantiViewTrade::StopLive() {
  if (!IsOnline()) return;
  if (CNewsWatchManager* live = GetNewsWatchManager(); live && HasDataClientId())
    live->StopWatching(CCorvantiViewWatcher(GetDataClientId(), nullptr, 0, 0));
  m_bLive = false;
  DropPrices();
}

void CCorvantiViewTrade::ResetDisplay() {
  // A reset during a load is refused, as CanRetransmit also reports, because it would empty the
  // records while replies are still arriving.
  if (!IsOnline() || m_bLoading) return;
  StopLive();
  if (CHistNewsCache* cache = GetHistNewsCache()) cache->RefreshTradePages(m_selected);
  RequestSelectedDay();
}

// ---------------------------------------------------------------- rows

void CCorvantiViewTrade::AddTradeRow(const CNewsRecord& record) {
  const CTradeRow row = MakeTradeRow(record);
  auto* item = new QTreeWidgetItem;
  // The order must match the header captions set in the constructor.
  const std::string* texts[5] = {&row.time, &row.symbol, &row.trade, &row.broker, &row.brokerName};
  for (int c = 0; c < 5; ++c) {
    item->setText(c, UiText(*texts[c]));
    item->setTextAlignment(c, Qt::AlignCenter);
  }
  // The tree takes ownership of the item. Sorting is on, so position 0 is only where the row
  // enters; the time column decides where it ends up.
  m_list->insertTopLevelItem(0, item);
}

// Shows every held record without looking at m_filter, so callers clear the filter first.
// FillFiltered is the counterpart that applies it.
void CCorvantiViewTrade::RefillList() {
  m_list->clear();
  for (const auto& record : m_records) AddTradeRow(*record);
}

void CCorvantiViewTrade::FillFiltered() {
  m_list->clear();
  for (const auto& record : m_records)
    if (PassesTradeFilter(*record, m_filter)) AddTradeRow(*record);
}

// ---------------------------------------------------------------- the symbol

void CCorvantiViewTrade::AskForPrices() {
  RequestSymbol(MetalCode("LM.", m_filter), 0, 0);
  RequestSymbol(MetalCode("LF.", m_filter), 1, 0);
}

// Undoes the two subscriptions made in OnItemRecord, so the offsets and tags must stay the same in
// both places: an item id of 500 means 501 with tag 0 and 511 with tag 1.
void CCorvantiViewTrade::DropPrices() {
  if (!IsQuotedFilter(m_filter) || !IsOnline()) return;
  if (CSymbolRecord* futures = FindSymbol(MetalCode("LF.", m_filter))) {
    UnsubscribeItemId(futures->GetItemId() + 1, 0, 0);
    UnsubscribeItemId(futures->GetItemId() + 11, 1, 0);
  }
}

void CCorvantiViewTrade::SetSymbolFilter(const std::string& text) {
  // A typed code goes into a request: one printable word of at most 20
  // bytes, or nothing is asked and the list stays as it is.
  if (!text.empty() && !IsValidTypedSymbol(text)) {
    SetStatusText("Invalid symbol: " + text.substr(0, 20));
    return;
  }
  // Must come before m_filter is changed, or the old symbol's prices would stay subscribed and the
  // new one's would be dropped instead.
  DropPrices();
  // Otherwise a language change before the new name arrives would make ApplyLanguage show the old
  // symbol's name.
  for (std::string& name : m_names) name.clear();
  m_list->clear();
  if (text.empty()) {
    m_filter.clear();
    RefillList();
    return;
  }
  m_filter = text;
  if (IsOnline() && HasDataClientId() && IsQuotedFilter(m_filter)) AskForPrices();
  FillFiltered();
}

void CCorvantiViewTrade::ClearSymbolFilter() {
  // Runs while m_filter still holds the symbol, as DropPrices needs it.
  StopLive();
  m_filter.clear();
}

void CCorvantiViewTrade::OnItemRecord(uint16_t tag1, uint16_t, CSymbolRecord* record) {
  m_waitTimer.stop();
  if (!record) return;
  if (!HasCompleteSymbol(record->GetCode())) {
    TellMissingSymbol(*record);
    return;
  }
  if (tag1 == 0) {
    // All three names are kept, so ApplyLanguage can switch the shown name without a new request.
    // Languages 1 to 3 go to places 0 to 2.
    for (int language = 1; language <= 3; ++language) m_names[language - 1] = record->GetNameByLanguage(language);
    // The clamp keeps the index inside the array: a language of 0 gives place 0 and one above 3
    // gives place 2.
    m_bar->ShowName(m_names[std::clamp(GetUiLanguage(), 1, 3) - 1]);
  } else {
    // The tag comes back with each price: 0 is shown as the cash price and 1 as the three-month
    // price.
    SubscribeItemId(record->GetItemId() + 1, 0, 0);
    SubscribeItemId(record->GetItemId() + 11, 1, 0);
  }
}

void CCorvantiViewTrade::TellMissingSymbol(const CSymbolRecord& record) {
  char text[96];
  // Only an incomplete record with error reason 1 counts as refused; it changes the wording and
  // the marquee argument and keeps the connection log closed.
  const bool refused = record.IsComplete() == 0 && record.GetErrorReason() == 1;
  std::snprintf(text, sizeof text, refused ? "Item %s is not available to you." : "Item %s is not available.",
                m_filter.c_str());
  // The page stops waiting for this symbol: the status bar's receiving
  // display no longer counts it.
  CCorvantiApp* app = CCorvantiApp::Instance();
  if (CMainFrameHost* host = app ? app->GetMainFrame() : nullptr)
    if (auto* frame = qobject_cast<CMainFrame*>(host->Window())) frame->EndReceiving(this);
  PostMarqueeNews(69, text, refused ? 2 : 0);
  // A symbol that is missing (not merely refused) is also written to a fresh
  // connection log, which replaces any log shown before.
  if (!refused) GetLinkShell().ShowConnectionLogLine(text);
  SetStatusText(text);
}

void CCorvantiViewTrade::OnItemUpdate(uint16_t tag1, uint16_t, const std::string&, uint16_t, int,
                                      const std::string& value) {
  // An update without a value leaves the price already shown in place.
  if (value.empty()) return;
  m_bar->ShowPriceValue(tag1, value);
}

// ---------------------------------------------------------------- the window

void CCorvantiViewTrade::ApplyLanguage() {
  m_bar->UpdateLabels();
  // An empty first name means that no name has been received for the current symbol, so the bar's
  // field is left alone.
  if (!m_names[0].empty()) m_bar->ShowName(m_names[std::clamp(GetUiLanguage(), 1, 3) - 1]);
}

void CCorvantiViewTrade::LayoutChildren() {
  m_bar->setGeometry(0, 0, width(), CTradeBar::kHeight);
  // A page lower than the bar gives the list a height of 0 instead of a negative one.
  m_list->setGeometry(0, CTradeBar::kHeight, width(), std::max(0, height() - CTradeBar::kHeight));
  // The broker's full name reaches the right edge whenever it would fall
  // short of it.
  int sum = 0;
  for (int c = 0; c < 4; ++c) sum += m_list->columnWidth(c);
  // With the starting widths the first four columns take 400 pixels. On a page 700 wide, 400 + 150
  // falls short, so the last column becomes 298 and ends 2 pixels before the edge.
  if (sum + m_list->columnWidth(4) < width() || width() - sum < 30) m_list->setColumnWidth(4, width() - sum - 2);
}

void CCorvantiViewTrade::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  LayoutChildren();
}

void CCorvantiViewTrade::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // A page opened while online counts as shown in the activated tab.
  if (IsOnline() && !m_bActivated) OnAfterOnline();
}

bool CCorvantiViewTrade::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      ShowPageMenu(mouse->globalPosition().toPoint());
      // Consuming the press keeps the list from handling it as well, so opening the menu does not
      // change the selection.
      return true;
    }
  }
  return CCorvantiView::eventFilter(watched, event);
}

void CCorvantiViewTrade::ShowPageMenu(const QPoint& globalPos) {
  QMenu menu(this);
  AddSplitWindowMenu(menu)->addAction(QStringLiteral("Zoom Splitter Window"))->setData(int{kCmdZoomPane});
  RunViewMenu(menu, globalPos);
}

// ---------------------------------------------------------------- page file

void CCorvantiViewTrade::Serialize(CArchive& ar) {
  // The base part comes first when storing and when loading, so both directions agree on the order
  // in the file.
  CCorvantiView::Serialize(ar);
  if (ar.IsStoring()) {
    std::vector<const CNewsRecord*> records;
    records.reserve(m_records.size());
    // These are borrowed pointers; m_records keeps ownership and is not changed while the page is
    // written.
    for (const auto& record : m_records) records.push_back(record.get());
    WriteTradePage(ar, m_filter, records);
    return;
  }
  CTradePageFile file = ReadTradePage(ar, &TellWrongTradeFile, nullptr);
  // A loaded page starts unfiltered; a file without records keeps the
  // page's own.
  m_filter.clear();
  if (!file.records.empty()) m_records = std::move(file.records);
  RefillList();
}
