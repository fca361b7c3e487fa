/*
 * Builds the headline page's control strip and turns clicks, Enter, date picks and language
 * choices into calls of the page. Clicks and Enter meet in OnSearchCommand, which works by command
 * id. CHeadLineBarSets remembers which news group sits in which slot for each record language, and
 * slot k of either set is shown by the same button k. The current news language decides which set
 * the layout and the group commands use. Symbol and keyword search exclude each other, and while
 * one is on the group buttons are disabled.
 */
#include "pages/news/ui/headline_bar.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "history/news/news_record.h"
#include "pages/news/ui/headline_view.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "store/common/exchange_clock.h"

namespace {

std::string Trimmed(const QString& text) { return UiBytes(text.trimmed()); }

}  // namespace

// ---------------------------------------------------------------- the sets

bool CHeadLineBarSets::Has(uint16_t group, char letter) const { return SlotOf(group, letter) >= 0; }

// Searches only the first `count` slots, because Clear leaves old entries in the arrays beyond it.
int CHeadLineBarSets::SlotOf(uint16_t group, char letter) const {
  const Set& s = m_sets[static_cast<size_t>(SetOf(letter))];
  for (int i = 0; i < s.count; ++i)
    if (s.groups[static_cast<size_t>(i)] == group) return i;
  return -1;
}

// Does not look for the group first, so adding one twice would fill two slots. Callers can ask Has
// beforehand.
int CHeadLineBarSets::Add(char letter, const std::string& caption, const std::string& tooltip, uint16_t group) {
  Set& s = m_sets[static_cast<size_t>(SetOf(letter))];
  if (s.count >= kSlots) return -1;
  const auto k = static_cast<size_t>(s.count);
  s.groups[k] = group;
  s.captions[k] = caption;
  s.tooltips[k] = tooltip;
  return s.count++;
}

void CHeadLineBarSets::Clear() {
  for (Set& s : m_sets) s.count = 0;
}

// ---------------------------------------------------------------- the bar

CHeadLineBar::CHeadLineBar(CCorvantiViewHeadLine* page) : QWidget(page), m_page(page) {
  setAutoFillBackground(true);
  setFixedHeight(kHeight);
  // Both helpers route a click to OnSearchCommand with the button's id. They use `clicked`, which
  // Qt sends for user clicks but not for setChecked, so code can change a toggle without running
  // its command. By the time it arrives, isChecked already gives the new state.
  auto check = [this](int id) {
    auto* b = new QToolButton(this);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setProperty("commandId", id);
    connect(b, &QToolButton::clicked, this, [this, id] { OnSearchCommand(id); });
    return b;
  };
  auto push = [this](int id) {
    auto* b = new QPushButton(this);
    b->setFlat(true);
    b->setProperty("commandId", id);
    connect(b, &QPushButton::clicked, this, [this, id] { OnSearchCommand(id); });
    return b;
  };
  m_symbolCheck = check(kIdSymbolCheck);
  m_symbolEdit = new QLineEdit(this);
  connect(m_symbolEdit, &QLineEdit::returnPressed, this, [this] { OnEditEnter(m_symbolEdit); });
  m_find = push(kIdFind);
  m_find->setToolTip(QStringLiteral("Find Related News by Input Symbol."));
  m_keywordCheck = check(kIdKeywordCheck);
  m_keywordEdit = new QLineEdit(this);
  connect(m_keywordEdit, &QLineEdit::returnPressed, this, [this] { OnEditEnter(m_keywordEdit); });
  m_keywordFind = push(kIdKeywordFind);
  m_keywordFind->setToolTip(QStringLiteral("Find Related News by Input Keyword"));
  m_date_edit = new QDateEdit(this);
  m_date_edit->setCalendarPopup(true);
  m_date_edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  connect(m_date_edit, &QDateEdit::dateChanged, this, [this] { OnDateChange(); });
  m_languageLabel = new QLabel(this);
  m_languageLabel->setAlignment(Qt::AlignCenter);
  m_languageBox = new QComboBox(this);
  // Qt sends `activated` only when the user picks an item, so filling the box or setting its index
  // from code does not reach OnLanguageChange.
  connect(m_languageBox, &QComboBox::activated, this, &CHeadLineBar::OnLanguageChange);
  // All the slot buttons are made once and stay hidden until AddGroupButton gives them a group.
  // Their ids run on from kIdFirstGroup, which lets OnSearchCommand compute the slot from the id.
  for (size_t i = 0; i < m_groups.size(); ++i) {
    auto* b = check(kIdFirstGroup + static_cast<int>(i));
    b->setStyleSheet(QStringLiteral("color: #630000"));
    b->hide();
    m_groups[i] = b;
  }
  m_nLanguage = GetUiLanguage();
  LoadTexts();
  m_symbolCheck->setText(m_symbolCheck->text() + QLatin1Char(':'));
  m_keywordCheck->setText(m_keywordCheck->text() + QLatin1Char(':'));
  FillLanguageBox();
  // Today's date on the exchange clock, shown by the picker.
  const CTimeKey now = ExchangeNow();
  const QDate today(now.GetYear(), now.GetMonth(), now.GetDay());
  // Built from year, month and day alone, like the days in SetDate and OnDateChange, so that
  // comparing them is a comparison of days.
  m_date = CTimeKey(today.year(), today.month(), today.day());
  {
    const QSignalBlocker block(m_date_edit);
    m_date_edit->setDate(today);
  }
  // Both search toggles start unchecked, so their edits and buttons start disabled to match.
  m_symbolEdit->setEnabled(false);
  m_find->setEnabled(false);
  m_keywordEdit->setEnabled(false);
  m_keywordFind->setEnabled(false);
  HideControls();
  LayoutControls();
}

int CHeadLineBar::NewsLanguage() const { return CurrentNewsLanguage(); }

void CHeadLineBar::LoadTexts() {
  m_find->setText(QStringLiteral("Find"));
  m_symbolCheck->setText(QStringLiteral("Symbol"));
  m_keywordFind->setText(QStringLiteral("Keyword Find"));
  m_keywordCheck->setText(QStringLiteral("Keyword"));
  m_languageLabel->setText(QStringLiteral("Language"));
}

// An item's index is the value kept in the settings, so both branches must list the languages in
// the same order. A stored value outside 0 to 3 selects the first item.
void CHeadLineBar::FillLanguageBox() {
  const QSignalBlocker block(m_languageBox);
  m_languageBox->clear();
  const int language = GetUiLanguage();
  if (language == 2) {
    m_languageBox->addItems({UiText("\xa6\xdb\xb0\xca", 2), QStringLiteral("English"),
                             UiText("\xc1\x63\xc5\xe9\xa4\xa4\xa4\xe5", 2),
                             UiText("\xc2\xb2\xc5\xe9\xa4\xa4\xa4\xe5", 2)});
  } else {
    m_languageBox->addItems(
        {QStringLiteral("Auto"), QStringLiteral("English"), QStringLiteral("CH-Trad"), QStringLiteral("CH-Simp")});
  }
  const int value = AppSettings().m_nNewsLanguage;
  m_languageBox->setCurrentIndex(value >= 0 && value <= 3 ? value : 0);
}

// A real change empties both sets and hides their buttons, so the groups have to be added again
// through AddGroupButton. Passing the language already in use changes nothing.
void CHeadLineBar::SetLanguage(int language) {
  if (language == m_nLanguage) return;
  m_sets.Clear();
  for (QToolButton* b : m_groups) b->hide();
  LoadTexts();
  FillLanguageBox();
  LayoutControls();
  update();
  m_nLanguage = language;
}

int CHeadLineBar::GroupButtonCount() const {
  return m_sets.Get(CHeadLineBarSets::SetOf(CHeadlinePage::LanguageLetter(NewsLanguage()))).count;
}

// The slot is looked up in the set of the given letter, and a group without a slot is ignored.
void CHeadLineBar::EnableGroupButton(char letter, uint16_t group) {
  const int slot = m_sets.SlotOf(group, letter);
  if (slot >= 0) m_groups[static_cast<size_t>(slot)]->setEnabled(true);
}

// Touches only the buttons in use by the current news language's set; the hidden ones beyond its
// count keep their state.
void CHeadLineBar::SetGroupButtonsEnabled(bool enabled) {
  const int set = CHeadLineBarSets::SetOf(CHeadlinePage::LanguageLetter(NewsLanguage()));
  for (int i = 0; i < m_sets.Get(set).count; ++i) m_groups[static_cast<size_t>(i)]->setEnabled(enabled);
}

void CHeadLineBar::DisableGroupButtons() { SetGroupButtonsEnabled(false); }

bool CHeadLineBar::AddGroupButton(char letter, const std::string& captionIn, const std::string& tooltipIn,
                                  uint16_t group, bool enabled) {
  std::string caption = captionIn, tooltip = tooltipIn;
  // Under language 3 the incoming Big5 caption and tooltip become GB before they are stored, since
  // UiText is then given that same language.
  if (NewsLanguage() == 3) {
    caption = Big5ToGB(caption);
    tooltip = Big5ToGB(tooltip);
  }
  // A set takes twelve groups. The thirteenth gets no slot, and the caller learns this from the
  // false result with no button changed.
  const int slot = m_sets.Add(letter, caption, tooltip, group);
  if (slot < 0) return false;
  QToolButton* b = m_groups[static_cast<size_t>(slot)];
  const int language = NewsLanguage() == 1 ? 1 : NewsLanguage();
  b->setText(UiText(caption, language));
  b->setToolTip(UiText(tooltip, language));
  // The toggle takes its state from the page, so a group the user has hidden comes back unchecked.
  // This does not call the page, as setChecked sends no click.
  b->setChecked(m_page->Page().IsGroupShown(group));
  b->setEnabled(enabled);
  b->show();
  LayoutControls();
  return true;
}

// The order here is the order on screen. ShowControls and HideControls count to nine, so a control
// added to this list needs their loops and the row in LayoutControls changed too. The index is not
// checked.
QWidget* CHeadLineBar::FixedControl(int i) const {
  QWidget* const controls[] = {m_symbolCheck, m_symbolEdit, m_find,          m_keywordCheck, m_keywordEdit,
                               m_keywordFind, m_date_edit,  m_languageLabel, m_languageBox};
  return controls[i];
}

void CHeadLineBar::ShowControls() {
  for (int i = 0; i < 9; ++i) FixedControl(i)->show();
}

void CHeadLineBar::HideControls() {
  for (int i = 0; i < 9; ++i) FixedControl(i)->hide();
}

// Shows the picker in either case and only switches whether it can be used. This is how it becomes
// usable again after OnDateChange has disabled it.
void CHeadLineBar::EnableDatePicker(bool enable) {
  m_date_edit->show();
  m_date_edit->setEnabled(enable);
}

void CHeadLineBar::SetDate(const CTimeKey& day) {
  const CTimeKey d(day.GetYear(), day.GetMonth(), day.GetDay());
  if (d == m_date) return;
  // Stored before the picker moves and with its signal blocked, so a day set by the page does not
  // come back through OnDateChange as a new request.
  m_date = d;
  const QSignalBlocker block(m_date_edit);
  m_date_edit->setDate(QDate(d.GetYear(), d.GetMonth(), d.GetDay()));
}

void CHeadLineBar::LayoutControls() {
  // Controls are at most 20 pixels high and sit a little above the middle: a bar height of 30
  // gives a top of 10 / 3 + 1 = 4.
  const int h = height() > 20 ? 20 : height();
  const int top = height() > 20 ? (height() - 20) / 3 + 1 : 0;
  const int set = CHeadLineBarSets::SetOf(CHeadlinePage::LanguageLetter(NewsLanguage()));
  const int n = m_sets.Get(set).count + 2;
  // A full-size button takes 60 pixels and a gap of 10, and two more button widths are allowed for
  // beyond the groups. With 5 groups n is 7 and needs 490 pixels; in a bar of 400 the gap drops to
  // 2 and the width to (400 - 14) / 7 = 55, with 20 as the lower limit.
  if (70 * n > width()) {
    m_nGap = 2;
    m_nButtonWidth = std::max(20, (width() - 2 * n) / n);
  } else {
    m_nGap = 10;
    m_nButtonWidth = 60;
  }
  const int w = m_nButtonWidth;
  int x = 2;
  for (int i = 0; i < m_sets.Get(set).count; ++i) {
    m_groups[static_cast<size_t>(i)]->setGeometry(x, top, w, h);
    x += w + m_nGap;
  }
  // The search controls start 10 pixels right of the last group button.
  x = std::max(x, 2) + (m_sets.Get(set).count > 0 ? 10 - m_nGap : 0);
  // Most widths follow the group button width, so these controls shrink together with the group
  // buttons. The keyword find button, the date and the language controls keep fixed widths.
  const struct {
    QWidget* control;
    int width;
  } row[] = {{m_symbolCheck, w + 12},  {m_symbolEdit, w},     {m_find, w},
             {m_keywordCheck, w + 18}, {m_keywordEdit, w},    {m_keywordFind, 90},
             {m_date_edit, 100},       {m_languageLabel, 64}, {m_languageBox, 85}};
  for (const auto& c : row) {
    c.control->setGeometry(x, top, c.width, h);
    x += c.width + 10;
  }
}

void CHeadLineBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

// Enables the current set's buttons again and reports each one's state to the page, as if each had
// just been clicked.
void CHeadLineBar::SendGroupStates() {
  const int set = CHeadLineBarSets::SetOf(CHeadlinePage::LanguageLetter(NewsLanguage()));
  const auto& s = m_sets.Get(set);
  for (int i = 0; i < s.count; ++i) {
    QToolButton* b = m_groups[static_cast<size_t>(i)];
    b->setEnabled(true);
    m_page->Page().OnGroupButton(s.groups[static_cast<size_t>(i)], b->isChecked());
  }
}

void CHeadLineBar::OnSearchCommand(int id) {
  // Group ids run from 33406 to 33417, so 33409 is slot 3. The next id, 33418, is the symbol
  // toggle, so more slots would collide with it unless the ids are moved.
  if (id >= kIdFirstGroup && id < kIdFirstGroup + CHeadLineBarSets::kSlots) {
    const int slot = id - kIdFirstGroup;
    const int set = CHeadLineBarSets::SetOf(CHeadlinePage::LanguageLetter(NewsLanguage()));
    if (slot >= m_sets.Get(set).count) return;
    m_page->Page().OnGroupButton(m_sets.Get(set).groups[static_cast<size_t>(slot)],
                                 m_groups[static_cast<size_t>(slot)]->isChecked());
    return;
  }
  if (id == kIdSymbolCheck || id == kIdKeywordCheck) {
    bool s = m_symbolCheck->isChecked();
    bool k = m_keywordCheck->isChecked();
    // Only one search can be on. If keyword search is on when the symbol toggle is clicked, its
    // toggle is cleared and the page leaves filter mode before the controls below are set for
    // symbol search. The next block does the same the other way round.
    if (id == kIdSymbolCheck && k) {
      m_keywordCheck->setChecked(false);
      k = false;
      m_page->Page().LeaveFilterMode();
    }
    if (id == kIdKeywordCheck && s) {
      m_symbolCheck->setChecked(false);
      s = false;
      m_page->Page().LeaveCodeMode();
    }
    m_symbolEdit->setEnabled(s);
    m_find->setEnabled(s);
    m_keywordEdit->setEnabled(k);
    m_keywordFind->setEnabled(k);
    // Reached when the user switches off the active search, and the id tells which mode the page
    // has to leave.
    if (!s && !k) {
      // The group states first, so the page's hidden groups match the buttons.
      SendGroupStates();
      if (id == kIdSymbolCheck)
        m_page->Page().LeaveCodeMode();
      else
        m_page->Page().LeaveFilterMode();
    } else {
      SetGroupButtonsEnabled(false);
    }
    return;
  }
  if (id == kIdFind || id == kIdKeywordFind) {
    const bool symbol = id == kIdFind;
    const std::string text = Trimmed((symbol ? m_symbolEdit : m_keywordEdit)->text());
    // Text of blanks only is ignored, so the page keeps what it shows.
    if (text.empty()) return;
    if (symbol) {
      m_find->setFocus();
      m_page->Page().SearchSymbolFromBar(text);
    } else {
      m_keywordFind->setFocus();
      m_page->Page().ShowHeadlines(text);
    }
  }
}

// Enter does the same as the find button beside the edit, but only while that edit is enabled, so
// a direct call cannot start a search whose toggle is off.
void CHeadLineBar::OnEditEnter(QLineEdit* edit) {
  if (edit == m_symbolEdit && m_symbolEdit->isEnabled())
    OnSearchCommand(kIdFind);
  else if (edit == m_keywordEdit && m_keywordEdit->isEnabled())
    OnSearchCommand(kIdKeywordFind);
}

void CHeadLineBar::OnDateChange() {
  const QDate d = m_date_edit->date();
  const CTimeKey day(d.year(), d.month(), d.day());
  if (day == m_date) return;
  m_date_edit->setEnabled(false);
  // Set before the page is called, so if the page answers with SetDate for the same day, that call
  // returns at once.
  m_date = day;
  // The page enables the picker again when its request completes.
  m_page->Page().SetPageDate(day);
}

void CHeadLineBar::OnLanguageChange(int index) {
  if (index < 0 || index == AppSettings().m_nNewsLanguage) return;
  AppSettings().m_nNewsLanguage = index;
  AppSettings().SaveGeneral();
  // The old groups go before ShowAllNews, so that buttons added during that call are kept. The new
  // setting is stored earlier still, so the page reloads with it in place.
  m_sets.Clear();
  for (QToolButton* b : m_groups) b->hide();
  m_page->Page().ShowAllNews();
  update();
}

// A right press on the bar's own area opens the page's menu at the cursor and ends there, while
// other buttons get the default handling.
void CHeadLineBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    m_page->ShowPageMenu(event->globalPosition().toPoint());
    return;
  }
  QWidget::mousePressEvent(event);
}
