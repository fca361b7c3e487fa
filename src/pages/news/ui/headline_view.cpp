/*
 * Puts the rules of a CHeadlinePage on the screen: the widget makes the page with itself as host,
 * and the page calls back for requests, rows, bar buttons and windows, while user actions and
 * service replies go into the page. The row texts stay in the page; the list model reads them by
 * reference and keeps only a row count, so resets and inserts must be reported to it. Requests and
 * live watching rest on one data client id, taken when first needed. The page starts by itself
 * only when it is visible and online, whichever comes last.
 */
#include "pages/news/ui/headline_view.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPagedPaintDevice>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <ctime>

#include "history/news/news_cache.h"
#include "pages/news/news_record_source.h"
#include "pages/news/ui/headline_bar.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/rich_text_box.h"
#include "shell/text_helpers.h"
#include "shell/ui/app.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/view_host.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"

namespace {

// News language 1 is replaced by the UI language; another value is used as it is. With UI language
// 3, news language 1 gives 3 and news language 2 gives 2.
int DisplayLanguage() {
  const int l = CurrentNewsLanguage();
  return l == 1 ? GetUiLanguage() : l;
}

}  // namespace

// ---------------------------------------------------------------- the model

int CHeadlineListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

// Printing goes through here as well, so paper and list show the same text. "R&&D" becomes "R&D".
QString CHeadlineListModel::DisplayText(const std::string& itemText) {
  QString text = UiText(itemText, DisplayLanguage());
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

// The bound is the count last announced to the view, not the page's current one, so a row that is
// not yet reported by Reset or Inserted stays out of reach.
QVariant CHeadlineListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_nRows) return {};
  if (role == Qt::DisplayRole) return DisplayText(m_page.GetRowText(index.row()));
  // The row height is the page's font size plus two: size 14 gives 16. The list uses uniform item
  // sizes, so one row's answer stands for the others.
  if (role == Qt::SizeHintRole) return QSize(-1, m_page.GetFontSize() + 2);
  return {};
}

// The count is reread between the begin and end calls, as Qt requires for a model reset. The view
// loses its current row and asks for the row height again, which is why the font commands end here
// too.
void CHeadlineListModel::Reset() {
  beginResetModel();
  m_nRows = m_page.GetRowCount();
  endResetModel();
}

// The page must already hold the new row when this is called, because the count is reread and not
// raised by one. Qt expects the count to grow by just the announced row, so each insert needs its
// own call, made before the next row is added.
void CHeadlineListModel::Inserted(int row) {
  beginInsertRows(QModelIndex(), row, row);
  m_nRows = m_page.GetRowCount();
  endInsertRows();
}

// ---------------------------------------------------------------- the page

CCorvantiViewHeadLine::CCorvantiViewHeadLine(QWidget* parent) : CCorvantiView(parent) {
  // The host interface is a private base, so the conversion must be made here, inside a member;
  // make_unique has no access to it.
  IHeadlineHost& host = *this;
  m_page = std::make_unique<CHeadlinePage>(host);
  SetPageKind(kViewKind);
  m_nFontSize = CHeadlinePage::kDefaultFontSize;
  // The model keeps a reference to the page, so the page has to exist first.
  m_model = new CHeadlineListModel(*m_page, this);
  m_list = new QListView(this);
  m_list->setObjectName(QStringLiteral("headlineList"));
  m_list->setModel(m_model);
  m_list->setUniformItemSizes(true);
  m_list->setAlternatingRowColors(true);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The right button's press opens the page's menu (as in every page).
  m_list->setContextMenuPolicy(Qt::NoContextMenu);
  // Keys arrive at the list but mouse presses at its viewport, so the filter sits on both.
  m_list->installEventFilter(this);
  m_rowsViewport = m_list->viewport();
  m_rowsViewport->installEventFilter(this);
  connect(m_list, &QListView::doubleClicked, this, [this] { OpenCurrentStory(); });
  m_bar = new CHeadLineBar(this);
  m_story = new CNewsStoryWnd(this, window());
  m_story->hide();
  m_searchDlg = new CNewsSearchDlg(this, this);
  ApplyListFont();
  // The no-match line stands until the display list fills the list.
  m_page->FillList();
  LayoutChildren();
}

CCorvantiViewHeadLine::~CCorvantiViewHeadLine() {
  // Closing the data side withdraws the page's requests and live watcher;
  // the windows that read the rules go before the rules do.
  CloseData();
  CloseWaitNotice();
  // The filter goes before the widgets do, so that events sent while they are being deleted no
  // longer reach eventFilter.
  m_list->removeEventFilter(this);
  m_rowsViewport->removeEventFilter(this);
  m_rowsViewport = nullptr;
  // Deleted by hand because child widgets left to the base destructor would outlive m_page, to
  // which the model still refers. The list goes before the model it shows.
  delete m_list;
  delete m_bar;
  delete m_model;
}

// ---------------------------------------------------------------- the services

// The day's pages are asked for by the server's date: until its time has
// come once, the page waits.
bool CCorvantiViewHeadLine::IsOnline() const {
  return AreDataManagersReady() && GetHistNewsCache() != nullptr && GetServerClock().localReceipt != 0;
}

// Once the page is activated further calls do nothing. A hidden page is passed over here and
// started by showEvent instead.
void CCorvantiViewHeadLine::OnServerTime() {
  if (isVisible() && !m_page->IsActivated() && IsOnline()) OnAfterOnline();
}

// The cache's exchange day comes first. Without a cache the exchange clock's time is cut down to
// its date, so the time of day plays no part.
CTimeKey CCorvantiViewHeadLine::Today() const {
  if (CHistNewsCache* cache = GetHistNewsCache()) return cache->CurrentExchangeDay();
  const CTimeKey now = ExchangeNow();
  return CTimeKey(now.GetYear(), now.GetMonth(), now.GetDay());
}

void CCorvantiViewHeadLine::RequestAllNews(int32_t languageIndex, const CTimeKey& day) {
  // An id already held is reused, so the page's requests share one.
  if (!HasDataClientId()) TakeDataClientId();
  const CTimeKey today = Today();
  const bool isToday =
      day.GetYear() == today.GetYear() && day.GetMonth() == today.GetMonth() && day.GetDay() == today.GetDay();
  // Today is asked for as 0, another day by its day argument. Only year, month and day were
  // compared, so a time inside `day` does not matter.
  RequestNewsRecords("000", languageIndex, 1, isToday ? 0 : CHistNewsRecordSource::DayArgument(day));
}

void CCorvantiViewHeadLine::RequestSearch(const std::string& text, char scope, char match, char letter,
                                          int32_t fromTime, int32_t toTime, int16_t limit) {
  CHistNewsCache* cache = GetHistNewsCache();
  // Without a cache the search is dropped silently: no message is shown and nothing is called back
  // from here.
  if (!cache) return;
  if (!HasDataClientId()) TakeDataClientId();
  cache->RequestSearch(text, scope, match, letter, MakeWatcher(1, 0), this, fromTime, toTime, limit);
}

// The search window's way into the same RequestSearch that the page uses. The letter comes from
// the news language at the time of the call, without the UI language replacing value 1 as
// DisplayLanguage does.
void CCorvantiViewHeadLine::RequestNewsSearch(const CNewsSearchCriteria& c) {
  RequestSearch(c.keyword, c.target, c.logic, CHeadlinePage::LanguageLetter(CurrentNewsLanguage()), c.fromTime,
                c.toTime, c.limit);
}

void CCorvantiViewHeadLine::RequestStory(const CNewsRecord& record) {
  CHistNewsCache* cache = GetHistNewsCache();
  if (!cache) return;
  if (!HasDataClientId()) TakeDataClientId();
  cache->RequestStory(record, MakeWatcher(0, 0));
}

// Unlike the requests, this takes no client id itself and does nothing without one. OnOnline and
// OnAfterOnline therefore see to the id before they call the page.
void CCorvantiViewHeadLine::StartLive() {
  if (CNewsWatchManager* live = GetNewsWatchManager(); live && HasDataClientId())
    live->StartWatching(MakeWatcher(0, 0), std::string());
}

// The watcher to withdraw is built from the client id, so a stop made after the id is gone has no
// effect.
void CCorvantiViewHeadLine::StopLive() {
  if (CNewsWatchManager* live = GetNewsWatchManager(); live && HasDataClientId())
    live->StopWatching(CCorvantiViewWatcher(GetDataClientId(), nullptr, 0, 0));
}

void CCorvantiViewHeadLine::ForgetPages(const CTimeKey& day) {
  if (CHistNewsCache* cache = GetHistNewsCache()) cache->RefreshNewsPage(day);
}

// ---------------------------------------------------------------- list and bar

void CCorvantiViewHeadLine::RowsReset() { m_model->Reset(); }

void CCorvantiViewHeadLine::RowInserted(int index) { m_model->Inserted(index); }

void CCorvantiViewHeadLine::BarSetDate(const CTimeKey& day) { m_bar->SetDate(day); }
void CCorvantiViewHeadLine::BarEnableDatePicker() { m_bar->EnableDatePicker(true); }
void CCorvantiViewHeadLine::BarShowControls() { m_bar->ShowControls(); }
void CCorvantiViewHeadLine::BarHideControls() { m_bar->HideControls(); }
// The bar follows the UI language, not the news language.
void CCorvantiViewHeadLine::BarSetLanguage() { m_bar->SetLanguage(GetUiLanguage()); }
bool CCorvantiViewHeadLine::BarHasGroupButton(uint16_t group, char letter) const {
  return m_bar->HasGroupButton(group, letter);
}
void CCorvantiViewHeadLine::BarEnableGroupButton(char letter, uint16_t group) {
  m_bar->EnableGroupButton(letter, group);
}
void CCorvantiViewHeadLine::BarDisableGroupButtons() { m_bar->DisableGroupButtons(); }
bool CCorvantiViewHeadLine::BarAddGroupButton(char letter, const std::string& caption, const std::string& tooltip,
                                              uint16_t group, bool enabled) {
  return m_bar->AddGroupButton(letter, caption, tooltip, group, enabled);
}

// Returns null when there is no application object. Otherwise the pointer comes straight from the
// application's group names, so the caller must not delete it.
const std::string* CCorvantiViewHeadLine::GroupName(uint16_t group, bool chinese) const {
  CCorvantiApp* app = CCorvantiApp::Instance();
  return app ? app->GetNewsGroupNames().Find(group, chinese) : nullptr;
}

void CCorvantiViewHeadLine::ShowSearchBar(bool show) {
  // The flag is set first because LayoutChildren reads it back to place the list.
  m_page->SetBarShown(show);
  m_bar->setVisible(show);
  LayoutChildren();
}

void CCorvantiViewHeadLine::LayoutChildren() {
  // A hidden bar gives its strip to the list. On a page 10 pixels lower than a shown bar the list
  // height becomes 0, not -10.
  const int top = m_page->IsBarShown() ? CHeadLineBar::kHeight : 0;
  m_bar->setGeometry(0, 0, width(), CHeadLineBar::kHeight);
  m_bar->setVisible(m_page->IsBarShown());
  m_list->setGeometry(0, top, width(), std::max(0, height() - top));
}

void CCorvantiViewHeadLine::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  LayoutChildren();
}

void CCorvantiViewHeadLine::focusInEvent(QFocusEvent* event) {
  CCorvantiView::focusInEvent(event);
  m_list->setFocus();
}

void CCorvantiViewHeadLine::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // A page opened while online counts as shown in the activated tab.
  if (IsOnline() && !m_page->IsActivated()) OnAfterOnline();
}

void CCorvantiViewHeadLine::ApplyListFont() {
  // UI language 3 takes fixed font 2, the other languages take 1, so this must run again when the
  // UI language changes.
  const CFixedFontSpec fixedFont = GetFixedFontSpec(GetUiLanguage() == 3 ? 2 : 1);
  QFont font(QString::fromStdString(fixedFont.face));
  font.setPixelSize(fixedFont.height);
  m_list->setFont(font);
}

void CCorvantiViewHeadLine::FocusFirstRow() {
  if (m_model->rowCount(QModelIndex()) > 0) m_list->setCurrentIndex(m_model->index(0, 0));
  // A hosted page leaves the keyboard focus where it is, so news arriving in it does not pull the
  // user away from another control.
  if (!IsHosted() && isVisible()) m_list->setFocus();
}

// ---------------------------------------------------------------- the user

void CCorvantiViewHeadLine::ShowWaitNotice() {
  // One notice at a time. The QPointer turns null if the window is destroyed elsewhere, so this
  // test never meets a dangling pointer.
  if (m_wait) return;
  m_wait = new CNewsLoadingDlg(this, QStringLiteral("Please wait, news is loading..."));
  m_wait->setModal(false);
  m_wait->show();
  m_wait->raise();
}

void CCorvantiViewHeadLine::CloseWaitNotice() {
  if (!m_wait) return;
  m_wait->close();
  m_wait->deleteLater();
  // The window itself is deleted later, from the event loop. Clearing the pointer now lets a new
  // notice open before that happens.
  m_wait = nullptr;
}

// One story window is reused: a new story replaces the text and title of the one before.
void CCorvantiViewHeadLine::ShowStory(char letter, const std::string& title, const std::string& text) {
  m_story->SetStoryText(text, letter);
  m_story->setWindowTitle(UiText(title, DisplayLanguage()));
  m_story->ShowStory();
}

void CCorvantiViewHeadLine::TellOfflineStory() {
  GetPromptService().ShowMessage(this, QStringLiteral("Please online first ! ! !"), EPromptIcon::kInformation);
}

void CCorvantiViewHeadLine::TellWrongFile() {
  GetPromptService().ShowMessage(this, QStringLiteral("Incorrect headline page file format. Can't Load."),
                                 EPromptIcon::kError);
}

void CCorvantiViewHeadLine::SearchDialogReply(const CNewsList* list, const std::string& text) {
  if (m_searchDlg) m_searchDlg->OnSearchResult(list, text);
}

void CCorvantiViewHeadLine::OpenCurrentStory() {
  const QModelIndex current = m_list->currentIndex();
  // After a model reset or in an empty list there is no current row, and then nothing opens.
  if (current.isValid()) m_page->OpenRowStory(current.row());
}

bool CCorvantiViewHeadLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The key is not used up: it still goes on to the list after the story was asked for.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) OpenCurrentStory();
  }
  if (watched == m_rowsViewport && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      ShowPageMenu(mouse->globalPosition().toPoint());
      // The press ends here, so the list does not change its current row under the menu.
      return true;
    }
  }
  return CCorvantiView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- base view

void CCorvantiViewHeadLine::OnOnline() {
  // A page that never started is left without an id here; OnAfterOnline takes one when it starts.
  if (m_page->IsActivated() && !HasDataClientId()) TakeDataClientId();
  m_page->OnOnline();
}

void CCorvantiViewHeadLine::OnOffline() {
  m_page->OnOffline();
  UnsubscribeAll();
}

void CCorvantiViewHeadLine::OnAfterOnline() {
  // The id must be there before the page's rules run, since StartLive does nothing without it.
  if (!HasDataClientId()) TakeDataClientId();
  m_page->OnAfterOnline();
}

void CCorvantiViewHeadLine::IncreaseFont() {
  // When the page refuses the step, the size is unchanged and the list keeps its place. Otherwise
  // the view's own copy must follow the page's size before the rows are measured anew.
  if (!m_page->IncreaseFont()) return;
  m_nFontSize = m_page->GetFontSize();
  m_model->Reset();
}

void CCorvantiViewHeadLine::DecreaseFont() {
  if (!m_page->DecreaseFont()) return;
  m_nFontSize = m_page->GetFontSize();
  m_model->Reset();
}

void CCorvantiViewHeadLine::ApplyLanguage() {
  ApplyListFont();
  m_page->ApplyLanguage(m_page->IsBarShown());
}

void CCorvantiViewHeadLine::GetCaption() {}

void CCorvantiViewHeadLine::Serialize(CArchive& ar) {
  // The base view's data comes before the page's in both directions. Changing this order would
  // make stored pages unreadable.
  CCorvantiView::Serialize(ar);
  m_page->Serialize(ar);
  // Loading changes the page behind the widget's back, so the font size, the rows and the bar are
  // brought into line with it. Storing leaves the screen alone.
  if (ar.IsLoading()) {
    m_nFontSize = m_page->GetFontSize();
    m_page->FillList();
    ShowSearchBar(m_page->IsBarShown());
  }
}

// True means the command is used up, even where it had no effect; false leaves the id to the
// caller.
bool CCorvantiViewHeadLine::OnViewCommand(int id) {
  switch (id) {
    case kCmdHideToolbar: ShowSearchBar(!m_page->IsBarShown()); return true;
    case kCmdNewsAlarm: m_page->SetAlarm(!m_page->IsAlarmOn()); return true;
    case kCmdRelatedNews:
      // A toggle: filter mode 0 switches the filter on with the page's search text, another mode
      // switches it off. On a page that is not hosted nothing changes.
      if (IsHosted()) m_page->SetRelatedSymbol(m_page->GetFilterMode() == 0, m_page->GetSearchText());
      return true;
    case kCmdNewsSearch: {
      // The menu greys this item during loading, but the command is refused here as well for
      // callers that do not come through the menu.
      if (m_page->IsLoading()) return true;
      m_searchDlg->InitDialog();
      // The child frame's runner: tests replace it so nothing blocks.
      CCorvantiFrame* frame = nullptr;
      for (QWidget* up = parentWidget(); up && !frame; up = up->parentWidget())
        frame = qobject_cast<CCorvantiFrame*>(up);
      // Without a frame above the page the dialog is opened without blocking, so this call returns
      // while it is still on the screen.
      if (frame)
        frame->Ui().RunDialog(*m_searchDlg);
      else
        m_searchDlg->open();
      return true;
    }
    default: return false;
  }
}

void CCorvantiViewHeadLine::ShowPageMenu(const QPoint& globalPos) {
  QMenu menu(this);
  if (IsHosted()) {
    // The text names what the click will do, not the present state.
    menu.addAction(m_page->GetFilterMode() ? QStringLiteral("All News") : QStringLiteral("Related News"))
        ->setData(int{kCmdRelatedNews});
  } else {
    QAction* hide = menu.addAction(QStringLiteral("Hide Toolbar"));
    hide->setData(int{kCmdHideToolbar});
    hide->setCheckable(true);
    // The tick means hidden, so it is the reverse of the page's flag.
    hide->setChecked(!m_page->IsBarShown());
    QAction* alarm = menu.addAction(QStringLiteral("News Alarm"));
    alarm->setData(int{kCmdNewsAlarm});
    alarm->setCheckable(true);
    alarm->setChecked(m_page->IsAlarmOn());
    QAction* search = menu.addAction(QStringLiteral("News Search"));
    search->setData(int{kCmdNewsSearch});
    search->setEnabled(!m_page->IsLoading());
    QAction* lock = menu.addAction(QStringLiteral("Symbol Lock"));
    // OnViewCommand has no case for this id and returns false for it.
    lock->setData(int{kCmdLockSymbolInput});
    lock->setCheckable(true);
    lock->setChecked(CCorvantiView::IsSymbolLocked());
    menu.addSeparator();
    AddSplitWindowMenu(menu);
  }
  RunViewMenu(menu, globalPos);
}

// ---------------------------------------------------------------- printing

std::vector<std::string> CCorvantiViewHeadLine::BuildPrintLines(int widthChars) const {
  std::vector<std::string> lines;
  // An open story is printed in place of the list.
  if (m_story->isVisible()) {
    // Qt's plain text ends lines with a bare line feed; the splitter is given carriage return and
    // line feed pairs.
    lines = SplitStoryLines(UiBytes(m_story->TextBox()->toPlainText().replace(QLatin1Char('\n'), "\r\n")));
  } else {
    for (const std::string& text : m_page->GetRowTexts())
      lines.push_back(UiBytes(CHeadlineListModel::DisplayText(text)));
  }
  return CutPrintLines(lines, widthChars);
}

void CCorvantiViewHeadLine::OnPrint(QPainter& painter, const QRect& pageRect, int page) {
  const QFontMetrics metrics(painter.font());
  const int lineHeight = std::max(1, metrics.height() + metrics.leading());
  // Six lines are kept free. With height 1000 and line height 20 that leaves 50 - 6 = 44 lines:
  // the first baseline lies at 80 and the last at 940. The lower bounds of 1 prevent division by
  // zero and empty pages.
  const int linesPerPage = std::max(1, pageRect.height() / lineHeight - 6);
  // 30 units stay free on either side: a width of 660 with characters 6 wide gives 600 / 6 = 100
  // characters.
  const int width = std::max(2, (pageRect.width() - 60) / std::max(1, metrics.averageCharWidth()));
  const std::vector<std::string> lines = BuildPrintLines(width);
  const int count = static_cast<int>(lines.size());
  // Asked for the first page of a paged device, the page prints them all.
  auto* paged = dynamic_cast<QPagedPaintDevice*>(painter.device());
  // For a later page, or a device that is not paged, only the page asked for is drawn.
  const int last = page == 1 && paged ? PrintPageCount(count, linesPerPage) : page;
  for (int p = page; p <= last; ++p) {
    // The device already has its first page, so a new one is begun only between pages. The loop
    // gets past `page` only when `paged` is set, so the pointer is not null here.
    if (p > page) paged->newPage();
    // `end` is exclusive, so equal values draw nothing.
    int first = 0, end = 0;
    PrintPageRange(count, linesPerPage, p, first, end);
    for (int i = first; i < end; ++i)
      painter.drawText(pageRect.left() + 30, pageRect.top() + (i - first + 4) * lineHeight,
                       UiText(lines[static_cast<size_t>(i)], DisplayLanguage()));
  }
}
