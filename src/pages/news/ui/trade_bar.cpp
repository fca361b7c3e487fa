/*
 * Lays out the bar's controls at fixed pixel positions and turns what the user does there into
 * calls on the page. Typing a symbol only edits the box; Return or the Find button runs Apply,
 * which passes the trimmed text to the page, and a newly picked date goes out through
 * OnDateChange. The answers come back the other way: the page calls ShowName, ShowPriceValue and
 * EnableDatePicker as replies arrive. The last date is kept so that an unchanged one starts no new
 * load.
 */
#include "pages/news/ui/trade_bar.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "pages/news/ui/trade_view.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/ui_text.h"

namespace {

// The bar's texts: English, Traditional Chinese (Big5), Simplified (GB).
struct CBarText {
  const char* text[3];
};
constexpr CBarText kSymbolText = {{"Symbol:", "\xA5N\xB8\xB9:", "\xB4\xFA\xBA\xC5:"}};
constexpr CBarText kFindText = {{"Find", "\xB7j\xB4M", "\xCB\xD1\xCB\xF7"}};
constexpr CBarText kLabelTexts[3] = {
    {{"Name:", "\xA6W\xBA\xD9:", "\xC3\xFB\xB3\xC6:"}},
    {{"Cash:",
      "\xB2{\xB3"
      "f:",
      "\xCF\xD6\xBB\xF5:"}},
    {{"3 Month:", "\xA4T\xAD\xD3\xA4\xEB:", "\xC8\xFD\xB8\xF6\xD4\xC2:"}},
};

// Language 2 takes the second text, 3 the third and any other value the first. UiText gets the
// same language because the bytes of each text are in that language's own encoding.
QString BarText(const CBarText& t) {
  const int language = GetUiLanguage();
  const int index = language == 2 ? 1 : language == 3 ? 2 : 0;
  return UiText(t.text[index], language);
}

QDate ToQDate(const CTimeKey& day) { return QDate(day.GetYear(), day.GetMonth(), day.GetDay()); }

}  // namespace

CTradeBar::CTradeBar(CCorvantiViewTrade* page) : QWidget(page), m_page(page) {
  setObjectName(QStringLiteral("tradeBar"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  m_symbolCheck = new QToolButton(this);
  m_symbolCheck->setObjectName(QStringLiteral("tradeSymbolCheck"));
  m_symbolCheck->setCheckable(true);
  m_symbolCheck->setAutoRaise(true);
  m_symbolCheck->setStyleSheet(QStringLiteral("color: rgb(0,0,99)"));
  m_symbolCheck->setGeometry(2, 5, 75, 20);
  m_symbolEdit = new QLineEdit(this);
  m_symbolEdit->setObjectName(QStringLiteral("tradeSymbolEdit"));
  m_symbolEdit->setMaxLength(20);
  m_symbolEdit->setGeometry(82, 5, 90, 20);
  // The box and Find start disabled to match the unchecked switch; OnSymbolCheck turns them on and
  // off together.
  m_symbolEdit->setEnabled(false);
  m_find = new QPushButton(this);
  m_find->setObjectName(QStringLiteral("tradeFind"));
  m_find->setFlat(true);
  m_find->setStyleSheet(QStringLiteral("color: rgb(0,99,0)"));
  m_find->setGeometry(182, 5, 50, 20);
  m_find->setEnabled(false);
  m_datePicker = new QDateEdit(this);
  m_datePicker->setObjectName(QStringLiteral("tradeDate"));
  m_datePicker->setCalendarPopup(true);
  m_datePicker->setDisplayFormat(QStringLiteral("yy-MM-dd"));
  m_datePicker->setGeometry(237, 5, 85, 20);
  for (int i = 0; i < 3; ++i) {
    m_labels[i] = new QLabel(this);
    m_labels[i]->setAlignment(Qt::AlignCenter);
    m_labels[i]->setStyleSheet(QStringLiteral("color: rgb(0,99,0)"));
    // Each caption and value pair stands 145 pixels after the one before: captions at 332, 477 and
    // 622, each with its value 55 pixels further right.
    m_labels[i]->setGeometry(332 + i * 145, 7, 50, 23);
    m_labels[i]->hide();
    m_values[i] = new QLabel(this);
    m_values[i]->setAlignment(Qt::AlignCenter);
    m_values[i]->setStyleSheet(QStringLiteral("color: rgb(10,10,10)"));
    m_values[i]->setGeometry(387 + i * 145, 7, 80, 23);
  }
  m_values[0]->setObjectName(QStringLiteral("tradeName"));
  m_values[1]->setObjectName(QStringLiteral("tradeCash"));
  m_values[2]->setObjectName(QStringLiteral("tradeThreeMonth"));
  UpdateLabels();
  // Typed codes are upper case, as the symbol directory keeps them.
  connect(m_symbolEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText puts the cursor at the end, so its place is saved first; otherwise a letter typed in
    // the middle of a code would throw the cursor to the end. setText does not emit textEdited, so
    // this handler does not call itself.
    const int cursor = m_symbolEdit->cursorPosition();
    m_symbolEdit->setText(text.toUpper());
    m_symbolEdit->setCursorPosition(cursor);
  });
  connect(m_symbolEdit, &QLineEdit::returnPressed, this, [this] {
    m_symbolEdit->selectAll();
    Apply();
  });
  connect(m_find, &QPushButton::clicked, this, &CTradeBar::OnFind);
  connect(m_symbolCheck, &QToolButton::toggled, this, &CTradeBar::OnSymbolCheck);
  connect(m_datePicker, &QDateEdit::dateChanged, this, &CTradeBar::OnDateChange);
}

void CTradeBar::UpdateLabels() {
  m_symbolCheck->setText(BarText(kSymbolText));
  m_find->setText(BarText(kFindText));
  for (int i = 0; i < 3; ++i) m_labels[i]->setText(BarText(kLabelTexts[i]));
}

// The name must already be the one for the current interface language, since its bytes are decoded
// as that language.
void CTradeBar::ShowName(const std::string& name) {
  m_labels[0]->show();
  m_values[0]->setText(UiText(name, GetUiLanguage()));
}

void CTradeBar::ShowPriceValue(int tag, const std::string& value) {
  const int i = tag == 0 ? 1 : 2;
  m_values[i]->setText(UiText(value));
  m_labels[i]->show();
}

// Only the captions are hidden; the value labels stay visible but empty, which is why ShowName and
// ShowPriceValue show nothing but the caption again.
void CTradeBar::HideQuoteFields() {
  for (int i = 0; i < 3; ++i) {
    m_labels[i]->hide();
    m_values[i]->clear();
  }
}

void CTradeBar::EnableDatePicker(bool enable) { m_datePicker->setEnabled(enable); }

void CTradeBar::SetDate(const CTimeKey& day) {
  m_lastDate = day;
  // Setting the date from code must not look like a pick by the user: without the blocker
  // dateChanged would run OnDateChange.
  const QSignalBlocker quiet(m_datePicker);
  m_datePicker->setDate(ToQDate(day));
}

// Switching on only opens the box, and the list stays as it is until Find or Return. Switching off
// clears the page's filter before the list is refilled, then removes the old symbol's name and
// prices.
void CTradeBar::OnSymbolCheck(bool checked) {
  m_symbolEdit->setEnabled(checked);
  m_find->setEnabled(checked);
  if (checked) return;
  m_page->ClearSymbolFilter();
  m_page->RefillList();
  HideQuoteFields();
}

void CTradeBar::OnFind() {
  m_symbolEdit->selectAll();
  Apply();
}

// The old symbol's fields go first, since the page may ask for a new name and prices, which fill
// them again later. Empty text is passed on too and makes the page list every message it holds.
void CTradeBar::Apply() {
  HideQuoteFields();
  const std::string typed = UiBytes(m_symbolEdit->text());
  m_applied = std::string(Trim(typed));
  m_page->SetSymbolFilter(m_applied);
}

void CTradeBar::OnDateChange() {
  const QDate picked = m_datePicker->date();
  const CTimeKey day(picked.year(), picked.month(), picked.day());
  if (day.GetYear() == m_lastDate.GetYear() && day.GetMonth() == m_lastDate.GetMonth() &&
      day.GetDay() == m_lastDate.GetDay())
    return;
  // The picker is locked before the page is called, because SelectDate unlocks it at once when it
  // cannot send a request. In the other order the bar would stay locked while offline.
  EnableDatePicker(false);
  m_lastDate = day;
  m_page->SelectDate(day);
}
