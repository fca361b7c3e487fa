/*
 * Runs the user's side of a news search and shows stories and headlines in the interface's script.
 * A search passes from OnSearch, which checks the input, through the owner to the server; each
 * reply comes back through OnSearchResult, where CNewsSearchState decides at which rows the
 * headlines go. The result list and that state must keep the same row order, because a double
 * click finds its record by row number. A 500 ms timer drives the status text and ends the
 * waiting. Dates are handled as C times of midnight at UTC+8, whatever zone the computer is set
 * to.
 */
#include "shell/ui/news/news_windows.h"

#include <QtCore/QDate>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "history/core/civil_days.h"
#include "history/managers/manager_common.h"
#include "history/news/news_record.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/rich_text_box.h"
#include "shell/ui/window_place.h"

namespace {

// Seconds by which exchange time is ahead of UTC: 28800. Add it to a C time before splitting off
// the day, subtract it when going from a day back to a C time.
constexpr int64_t kExchangeOffset = 8 * 3600;

// The string table's text, or the English one when the table lacks it.
QString Res(int id, const char* english) { return HasResString(id) ? ResText(id) : QString::fromLatin1(english); }

// Only empty items at the end go, so "10,20,All," gives three entries. An empty item in the middle
// stays, because the entries' indexes are passed on as the search's choices.
QStringList SplitList(const QString& text) {
  QStringList items = text.split(QLatin1Char(','));
  while (!items.isEmpty() && items.back().isEmpty()) items.removeLast();
  return items;
}

// The exchange day a C time falls in. 57600 (16:00 UTC on 1 January 1970) plus 28800 is 86400,
// which is day 1, so the result is 2 January. The sum is made in 64 bits, so times near the top of
// int32_t do not overflow.
QDate DateOf(int32_t time) {
  const int64_t days = civil::FloorDiv(static_cast<int64_t>(time) + kExchangeOffset, 86400);
  int64_t y, m, d;
  civil::CivilFromDays(days, y, m, d);
  return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

int32_t DayStart(const QDate& d) { return ExchangeDayStart(d.year(), d.month(), d.day()); }

// The estimated server time is moved to exchange time before its date is read: at 17:00 UTC the
// exchange is already at 01:00 of the next day, and that day's midnight is the one wanted.
int32_t ServerDayStart() {
  int32_t ms = 0;
  CTimeKey now = EstimateServerNow(ms);
  now.AddSeconds(kExchangeOffset);
  return ExchangeDayStart(now.year, now.month, now.day);
}

// A headline in the interface's script, as Unicode.
QString HeadlineText(const CNewsRecord& r) {
  int conversion = 0;
  const int32_t ui = AppSettings().m_nLanguage;
  const int page = StoryCodePage(r.m_cLanguage, ui, &conversion);
  std::string bytes = r.m_strHeadline;
  if (ui > 1) {
    if (r.m_cLanguage == 'C') {
      bytes = CRichTextBox::Big5ToSimplified(bytes);
      // The bytes are simplified Chinese after the conversion, so they are decoded as code page
      // 936 and not with the page found for the record.
      return CRichTextBox::DecodeCodePage(bytes, 936);
    }
    if (r.m_cLanguage == 'S') bytes = CRichTextBox::GBToTraditional(bytes);
  }
  // A page of 0 means no particular code page; the bytes are then read as the interface's own
  // text.
  return page ? CRichTextBox::DecodeCodePage(bytes, page) : UiText(bytes);
}

}  // namespace

// 2 January 1970 is day 1: 86400 - 28800 = 57600. The result fits int32_t for dates up to 19
// January 2038.
int32_t ExchangeDayStart(int year, int month, int day) {
  return static_cast<int32_t>(civil::DaysFromCivil(year, month, day) * 86400 - kExchangeOffset);
}

// ---------------------------------------------------------------- search

CNewsSearchDlg::CNewsSearchDlg(CNewsSearchOwner* owner, QWidget* parent) : QDialog(parent), m_pOwner(owner) {
  setWindowTitle(QStringLiteral("News Search"));
  m_pKeyword = new QLineEdit(this);
  m_pTarget = new QComboBox(this);
  m_pLogic = new QComboBox(this);
  m_pLimit = new QComboBox(this);
  // The user may type a number that is not in the list, which is why OnSearch passes this box's
  // text where it passes the others' index.
  m_pLimit->setEditable(true);
  m_pFrom = new QDateEdit(this);
  m_pTo = new QDateEdit(this);
  for (QDateEdit* d : {m_pFrom, m_pTo}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  }
  m_pSearch = new QPushButton(QStringLiteral("&Search"), this);
  m_pClose = new QPushButton(QStringLiteral("&Close"), this);
  // Enter is handled by the dialog itself, never by a default button.
  for (QPushButton* b : {m_pSearch, m_pClose}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  m_pList = new QListWidget(this);
  m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_pStatus = new QLabel(QStringLiteral("Ready"), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Keyword:"), this), 0, 0);
  grid->addWidget(m_pKeyword, 0, 1, 1, 3);
  grid->addWidget(m_pSearch, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("Target:"), this), 1, 0);
  grid->addWidget(m_pTarget, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Logic:"), this), 1, 2);
  grid->addWidget(m_pLogic, 1, 3);
  grid->addWidget(m_pClose, 1, 4);
  auto* dates = new QHBoxLayout;
  dates->addWidget(m_pFrom);
  dates->addWidget(new QLabel(QStringLiteral("-"), this));
  dates->addWidget(m_pTo);
  grid->addWidget(new QLabel(QStringLiteral("Time:"), this), 2, 0);
  grid->addLayout(dates, 2, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Max Result:"), this), 3, 0);
  grid->addWidget(m_pLimit, 3, 1);
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid);
  box->addWidget(m_pList, 1);
  box->addWidget(m_pStatus);
  resize(460, 380);

  connect(m_pSearch, &QPushButton::clicked, this, [this] { OnSearch(); });
  // Goes straight to done(), since reject() does nothing in this dialog.
  connect(m_pClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(m_pList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OnResultActivated(m_pList->row(item)); });
  // Only set up here; OnSearch starts it and OnTimerTick stops it once the state is no longer
  // searching.
  m_timer.setInterval(500);
  connect(&m_timer, &QTimer::timeout, this, [this] { OnTimerTick(); });
}

CNewsSearchDlg::~CNewsSearchDlg() = default;

// Only stores the values; they reach the boxes at the next InitDialog. Trailing spaces and tabs of
// the keyword are cut, leading ones stay.
void CNewsSearchDlg::SetSearchDefaults(const std::string& keyword, int targetIndex, int monthsBack, int limitIndex) {
  std::string k = keyword;
  while (!k.empty() && (k.back() == ' ' || k.back() == '\t')) k.pop_back();
  m_defaultKeyword = k;
  m_nDefaultTarget = targetIndex;
  m_nDefaultMonths = monthsBack;
  m_nDefaultLimit = limitIndex;
}

void CNewsSearchDlg::InitDialog() {
  const struct {
    QComboBox* box;
    int id;
    const char* english;
  } lists[] = {{m_pLogic, 4033, "Exact Match,AND,OR,"},
               {m_pTarget, 4032, "Headlines Only,Headlines + Stories,Related Symbols,"},
               {m_pLimit, 4034, "10,20,50,100,200,500,All,"}};
  // Filled again from the string table on each call. The first entry is the choice unless a
  // default below is within the list's range.
  for (const auto& l : lists) {
    l.box->clear();
    l.box->addItems(SplitList(Res(l.id, l.english)));
    l.box->setCurrentIndex(0);
  }
  // A clock set through SetDayClock replaces the server's day. It must return a midnight of the
  // exchange, as both dates are worked out from it.
  const int32_t to = m_dayClock ? m_dayClock() : ServerDayStart();
  int32_t from = to - CNewsSearchState::kMonthSeconds;
  m_pKeyword->setText(UiText(m_defaultKeyword));
  if (m_nDefaultTarget >= 0 && m_nDefaultTarget < m_pTarget->count()) m_pTarget->setCurrentIndex(m_nDefaultTarget);
  // A month is a fixed number of seconds here, not a calendar month. A default of 0 makes both
  // dates the same day; a negative one keeps the single month set above.
  if (m_nDefaultMonths >= 0) from = to - m_nDefaultMonths * CNewsSearchState::kMonthSeconds;  // both at 00:00
  if (m_nDefaultLimit >= 0 && m_nDefaultLimit < m_pLimit->count()) m_pLimit->setCurrentIndex(m_nDefaultLimit);
  m_pTo->setDate(DateOf(to));
  m_pFrom->setDate(DateOf(from));
}

void CNewsSearchDlg::OnSearch() {
  // Enter in the keyword box comes here even while the Search button is disabled, so a running
  // search is guarded here too.
  if (m_state.IsSearching()) return;
  CNewsSearchCriteria c;
  // The to-day is searched whole: up to the end of that day.
  const int32_t from = DayStart(m_pFrom->date());
  const int32_t to = DayStart(m_pTo->date());
  // The dates may be entered in either order. With both on the same day the range is that day's
  // 00:00:00 to 23:59:59, since 86399 is one second short of a day.
  const int32_t later = from > to ? from : to;
  const int32_t earlier = from > to ? to : from;
  // A null owner counts as not connected. The request at the end uses m_pOwner without a check, so
  // MakeCriteria must not return kOk when the first argument is false.
  const auto check = CNewsSearchState::MakeCriteria(m_pOwner && m_pOwner->IsConnected(), UiBytes(m_pKeyword->text()),
                                                    m_pTarget->currentIndex(), m_pLogic->currentIndex(),
                                                    UiBytes(m_pLimit->currentText()), earlier, later + 86399, c);
  switch (check) {
    case CNewsSearchState::ECheck::kOffline:
      GetPromptService().ShowMessage(this, Res(10358, "Please online first ! ! !"), EPromptIcon::kWarning);
      return;
    case CNewsSearchState::ECheck::kNoKeyword:
      GetPromptService().ShowMessage(this, Res(4038, "Please input search keyword!"), EPromptIcon::kWarning);
      return;
    case CNewsSearchState::ECheck::kLimitTooLarge:
      GetPromptService().ShowMessage(this, Res(4039, "The Max Result can't lager than 999!"), EPromptIcon::kWarning);
      return;
    case CNewsSearchState::ECheck::kOk: break;
  }
  if (from > to) {  // show what is searched
    const QDate f = m_pFrom->date();
    m_pFrom->setDate(m_pTo->date());
    m_pTo->setDate(f);
  }
  // The old rows go together with the old state, or row numbers would point to the wrong records.
  // The state and the timer are started before the request goes out, so a reply that arrives
  // during the call already finds a search running.
  m_pList->clear();
  m_state.Begin();
  m_pSearch->setEnabled(false);
  m_timer.start();
  m_pOwner->RequestNewsSearch(c);
}

void CNewsSearchDlg::OnSearchResult(const CNewsList* list, const std::string& status) {
  std::vector<int32_t> rows;
  // The state takes in the reply and gives one target row for each record, in the reply's order.
  m_state.OnSearchResult(list, status, &rows);
  if (list) {
    for (size_t i = 0; i < rows.size(); ++i) {
      const CNewsRecord* r = list->GetAt(static_cast<int32_t>(i));
      if (!r) continue;
      // The rows hold only if the records are inserted one after the other in this order: with
      // rows 0 and 0 the second headline ends up above the first.
      m_pList->insertItem(rows[i], HeadlineText(*r));
    }
  }
  // During a search the timer writes the status. Once the search has ended its final text is shown
  // at once, without waiting for the next tick.
  if (!m_state.IsSearching()) m_pStatus->setText(UiText(m_state.GetStatus()));
}

void CNewsSearchDlg::OnTimerTick() {
  m_pStatus->setText(UiText(m_state.Tick()));
  // Asked after Tick, so the state as that call leaves it decides. The Search button is enabled
  // again only here, up to half a second after the last reply.
  if (!m_state.IsSearching()) {
    m_timer.stop();
    m_pSearch->setEnabled(true);
  }
}

void CNewsSearchDlg::OnResultActivated(int row) {
  // The record comes from the state, which keeps it after the reply's list is gone; the list
  // widget holds only the text.
  const CNewsRecord* r = m_state.GetRecordAtRow(row);
  if (r && m_pOwner) m_pOwner->OpenStory(*r);
}

void CNewsSearchDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: event->accept(); return;  // the dialog stays open
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter acts by focus: it searches from the keyword box and presses whichever button has the
      // focus. Elsewhere it does nothing, and accepting it keeps QDialog from handling it.
      if (focusWidget() == m_pKeyword)
        OnSearch();
      else if (focusWidget() == m_pSearch && m_pSearch->isEnabled())
        m_pSearch->click();
      else if (focusWidget() == m_pClose)
        m_pClose->click();
      event->accept();
      return;
    default: QDialog::keyPressEvent(event);
  }
}

void CNewsSearchDlg::reject() {
  // Escape and the window's close both come here; only Close ends it.
}

// ---------------------------------------------------------------- loading notice

CNewsLoadingDlg::CNewsLoadingDlg(QWidget* parent, const QString& text) : QDialog(parent) {
  setWindowTitle(QStringLiteral("HeadLine"));
  setModal(false);
  // An empty text, which is the constructor's default, gives the standard notice.
  m_pText = new QLabel(text.isEmpty() ? QStringLiteral("Please wait, news is loading...") : text, this);
  m_pText->setAlignment(Qt::AlignCenter);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel->hide();
  auto* box = new QVBoxLayout(this);
  box->addWidget(m_pText, 1);
  box->addWidget(cancel, 0, Qt::AlignCenter);
  resize(260, 90);
}

// ---------------------------------------------------------------- story window

CNewsStoryWnd::CNewsStoryWnd(QWidget* owner, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner) {
  // The owner's show and hide events pass through eventFilter, which makes the story follow its
  // page.
  if (owner) owner->installEventFilter(this);
  m_pText = new CRichTextBox(this);
  m_pText->SetupAppearance();
  m_pText->setReadOnly(true);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(m_pText);
  resize(480, 320);
}

void CNewsStoryWnd::SetStoryText(const std::string& text, char language) {
  const std::string prepared = PrepareStoryText(text);
  int conversion = 0;
  // Gives both the code page and the conversion needed first: 1 is traditional to simplified, 2 is
  // simplified to traditional. The conversions work on bytes, so they must come before decoding.
  const int page = StoryCodePage(language, AppSettings().m_nLanguage, &conversion);
  std::string bytes = prepared;
  if (conversion == 1) bytes = CRichTextBox::Big5ToSimplified(bytes);
  if (conversion == 2) bytes = CRichTextBox::GBToTraditional(bytes);
  // Plain text: links become clickable, nothing of the text is markup.
  QString unicode = page ? CRichTextBox::DecodeCodePage(bytes, page) : UiText(bytes);
  unicode.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_pText->SetLinkedText(unicode);
}

void CNewsStoryWnd::ShowStory() {
  // The window is being shown on request, so an earlier hiding with the owner no longer counts.
  m_hiddenWithOwner = false;
  // m_owner turns null when the page is destroyed; the parent's window then serves for the
  // placing, and with neither the window stays where it is.
  QWidget* over = m_owner ? m_owner->window() : (parentWidget() ? parentWidget()->window() : nullptr);
  // Subtracting the window's own centre gives its top left corner. At 480 x 320 that centre is
  // (239, 159), so over a frame centred at (700, 450) the corner goes to (461, 291).
  if (over && over != this) MoveOnScreen(*this, over->geometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

void CNewsStoryWnd::keyPressEvent(QKeyEvent* event) {
  if (!CloseOnEscape(*this, event)) QWidget::keyPressEvent(event);
}

bool CNewsStoryWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_owner) {
    // Only a story that was on screen is marked. One closed with Escape before the user changes
    // tabs therefore stays closed when the page returns.
    if (event->type() == QEvent::Hide && isVisible()) {
      m_hiddenWithOwner = true;
      hide();
    } else if (event->type() == QEvent::Show && m_hiddenWithOwner) {
      m_hiddenWithOwner = false;
      show();
    }
  }
  // The owner's events are only observed here; they go on to the base class and are not swallowed.
  return QWidget::eventFilter(watched, event);
}
