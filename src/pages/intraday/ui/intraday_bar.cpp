/*
 * Builds a fixed-height row of controls that choose the symbol, dates and view of an intraday
 * page, plus the small dialog that asks for a block volume. Edits go through change handlers that
 * compare the controls with the last request and enable the request button when something differs.
 * OnRequest then checks the input, hands the symbol to the page and remembers the range as the new
 * basis for those comparisons. Choosing a view rearranges the row and tells the page what to show;
 * the market profile has a layout of its own, and its controls act directly on the profile window.
 */
#include "pages/intraday/ui/intraday_bar.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>

#include "pages/intraday/intraday_page.h"
#include "pages/intraday/intraday_texts.h"
#include "pages/intraday/ui/delayed_clipboard.h"
#include "pages/intraday/ui/intraday_view.h"
#include "pages/intraday/ui/market_profile_wnd.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/color_picker.h"
#include "shell/controls/ui/icon_button.h"
#include "shell/controls/ui/shade_button.h"
#include "store/common/exchange_clock.h"

namespace {

QString Text(int id) { return UiText(IntraText(id)); }

// Strips blanks only, not tabs. The early return covers an empty or all-blank string, where there
// is no last character to measure from. For "  AB " the first non-blank is at 2 and the last at 3,
// so two characters are kept.
std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Today on the exchange clock.
QDate ServerDate() {
  const CTimeKey now = ExchangeNow();
  return QDate(now.GetYear(), now.GetMonth(), now.GetDay());
}

// The order must match kModes: GetViewMode uses the combo's index to look up the mode there.
const int kViewTexts[] = {IDS_VIEW_LIST, IDS_VIEW_DIST, IDS_VIEW_PROFILE, IDS_VIEW_QUEUE, IDS_VIEW_PERIOD};

}  // namespace

// ---- block volume dialog ----

CBlockVolumeDlg::CBlockVolumeDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this)) {
  setWindowTitle(Text(IDS_BLOCK));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(Text(IDS_BLOCK_CONDITION), this), 0, 0, 1, 2);
  grid->addWidget(new QLabel(Text(IDS_BLOCK_VOLUME), this), 1, 0);
  grid->addWidget(m_edit, 1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 2, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  m_edit->setFocus();
}

// Returns the text as typed, unchecked; OnBlock passes it through ParseBlockVolume.
std::string CBlockVolumeDlg::VolumeText() const { return UiBytes(m_edit->text()); }

void CBlockVolumeDlg::SetVolumeText(const std::string& text) { m_edit->setText(UiText(text)); }

// ---- the bar ----

CIntraDayBar::CIntraDayBar(CCorvantiViewIntraDay* page, QWidget* parent) : QWidget(parent), m_page(page) {
  setObjectName(QStringLiteral("IntraDayBar"));
  setAutoFillBackground(true);
  setFixedHeight(kHeight);
  const COLORREF labelColour = 0x6E9164;
  m_symbolLabel = new CColorStatic(this);
  m_symbolLabel->setAlignment(Qt::AlignCenter);
  m_symbolLabel->SetTextColor(labelColour);
  m_symbolEdit = new QLineEdit(this);
  m_symbolEdit->setObjectName(QStringLiteral("IntraSymbolEdit"));
  m_symbolEdit->setMaxLength(20);
  m_byDays = new CShadeButton(this, CShadeButton::kCheckBox, true);
  m_byDays->setCheckable(true);
  m_byDays->setChecked(true);
  const QDate today = ServerDate();
  // Even pickers show a date and odd ones a time; 0 and 1 form the start, 2 and 3 the end. By
  // default they span the whole exchange day.
  for (int i = 0; i < 4; ++i) {
    m_pickers[i] = new QDateTimeEdit(this);
    m_pickers[i]->setDisplayFormat(i % 2 == 0 ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("HH:mm:ss"));
    m_pickers[i]->setDateTime(QDateTime(today, i < 2 ? QTime(0, 0, 0) : QTime(23, 59, 59)));
  }
  m_days = new QComboBox(this);
  for (int i = 1; i <= 5; ++i) m_days->addItem(QString::number(i));
  m_request = new CShadeButton(this);
  m_request->setEnabled(false);
  m_copy = new CIconButton(this);
  m_copy->setObjectName(QStringLiteral("IntraCopyButton"));
  m_copy->SetFlat(true);
  // The desktop theme's copy picture, or a letter where the theme has none.
  if (const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-copy")); !icon.isNull())
    m_copy->SetIcon(icon, QSize(20, 20));
  else
    m_copy->setText(QStringLiteral("C"));
  m_typeLabel = new CColorStatic(this);
  m_typeLabel->setAlignment(Qt::AlignCenter);
  m_typeLabel->SetTextColor(labelColour);
  m_view = new QComboBox(this);
  m_block = new CShadeButton(this, CShadeButton::kCheckBox, true);
  m_block->setCheckable(true);
  m_periodLabel = new CColorStatic(this);
  m_periodLabel->SetTextColor(labelColour);
  m_bracket = new QComboBox(this);
  m_commentLabel = new CColorStatic(this);
  m_commentLabel->SetTextColor(labelColour);
  m_format = new QComboBox(this);
  m_stepLabel = new CColorStatic(this);
  m_stepLabel->SetTextColor(labelColour);
  m_stepEdit = new QLineEdit(this);
  m_set = new CShadeButton(this);
  m_reset = new CShadeButton(this);
  m_detail = new CShadeButton(this);
  // Fills the combo boxes, so it must run before the current indexes are set below.
  UpdateTexts();
  m_bracket->setCurrentIndex(0);
  m_format->setCurrentIndex(2);
  ShowProfileControls(false);
  // The remembered request starts out matching nothing.
  m_requestStart = FromQt(QDateTime(QDate(1971, 1, 1), QTime(0, 0)));
  m_requestEnd = m_requestStart + 86400;

  // The signals are connected only after the defaults are in place. Otherwise setting the pickers
  // would run OnDateTimeChange and mark the date as chosen by the user.
  connect(m_symbolEdit, &QLineEdit::textEdited, this, [this] { OnSymbolChange(); });
  connect(m_symbolEdit, &QLineEdit::returnPressed, this, [this] {
    OnSymbolKillFocus();
    OnRequest();
  });
  connect(m_symbolEdit, &QLineEdit::editingFinished, this, [this] { OnSymbolKillFocus(); });
  connect(m_byDays, &QAbstractButton::clicked, this, [this] { OnByDays(); });
  for (QDateTimeEdit* picker : m_pickers)
    connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { OnDateTimeChange(); });
  connect(m_days, QOverload<int>::of(&QComboBox::activated), this, [this] { OnDaysChange(); });
  connect(m_request, &QAbstractButton::clicked, this, [this] { OnRequest(); });
  connect(m_view, QOverload<int>::of(&QComboBox::activated), this, [this] { OnViewModeChange(); });
  // Listens to clicked, not toggled, so the setChecked calls in OnBlock and OnViewModeChange don't
  // run OnBlock again.
  connect(m_block, &QAbstractButton::clicked, this, [this] { OnBlock(); });
  connect(m_copy, &QAbstractButton::clicked, this, [this] { OnCopy(); });
  connect(m_bracket, QOverload<int>::of(&QComboBox::activated), this, [this] { OnBracketChange(); });
  connect(m_format, QOverload<int>::of(&QComboBox::activated), this, [this] { OnFormatChange(); });
  connect(m_set, &QAbstractButton::clicked, this, [this] { OnSetStep(); });
  connect(m_reset, &QAbstractButton::clicked, this, [this] { OnResetStep(); });
  connect(m_detail, &QAbstractButton::clicked, this, [this] { OnDetail(); });
  SetByDaysMode(true);
}

// Counts in local time, as FromQt does for the date and time taken from the pickers, so the two
// conversions undo each other.
QDateTime CIntraDayBar::ToQt(std::time_t t) { return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t)); }

std::time_t CIntraDayBar::FromQt(const QDateTime& t) { return static_cast<std::time_t>(t.toSecsSinceEpoch()); }

void CIntraDayBar::UpdateTexts() {
  m_symbolLabel->setText(Text(IDS_SYMBOL_LABEL));
  m_byDays->setText(Text(IDS_BY_DAYS));
  m_byDays->SetTipText(Text(IDS_BY_DAYS), QString());
  m_request->setText(Text(IDS_REQUEST));
  m_request->SetTipText(Text(IDS_REQUEST_TIP), QString());
  m_copy->SetTipText(Text(IDS_COPY));
  m_typeLabel->setText(Text(IDS_TYPE_LABEL));
  m_block->setText(Text(IDS_BLOCK));
  m_block->SetTipText(Text(IDS_BLOCK), QString());
  // Clearing a combo box loses its choice, so the index is saved first and put back after the
  // refill. On the first call the index is -1 and the first entry is taken. The refill runs no
  // handler, because activated is emitted only for a choice by the user.
  const int current = std::max(0, m_view->currentIndex());
  m_view->clear();
  for (int id : kViewTexts) m_view->addItem(Text(id));
  m_view->setCurrentIndex(current);
  m_periodLabel->setText(Text(IDS_PERIOD_LABEL));
  m_commentLabel->setText(Text(IDS_COMMENT_LABEL));
  m_stepLabel->setText(Text(IDS_PRICE_STEP));
  m_set->setText(Text(IDS_SET));
  m_set->SetTipText(Text(IDS_SET_TIP), QString());
  m_reset->setText(Text(IDS_RESET));
  m_reset->SetTipText(Text(IDS_RESET_TIP), QString());
  // The caption names what the next click will do, not the present state: the brief text while
  // details are shown.
  m_detail->setText(Text(m_bDetailFlag ? IDS_BRIEF : IDS_DETAIL));
  const int bracket = std::max(0, m_bracket->currentIndex());
  m_bracket->clear();
  const struct {
    const char* lead;
    int unit;
    int minutes;
  } brackets[] = {{"15 ", IDS_MINS, 15}, {"30 ", IDS_MINS, 30}, {"1 ", IDS_HOURS, 60}, {"2 ", IDS_HOURS, 120}};
  // The minutes travel as item data, so OnBracketChange needs no table of its own.
  for (const auto& b : brackets) m_bracket->addItem(QString::fromLatin1(b.lead) + Text(b.unit), b.minutes);
  m_bracket->setCurrentIndex(bracket);
  // Without a choice the format falls back to the third entry, not the first as in the other
  // lists.
  const int format = m_format->currentIndex() < 0 ? 2 : m_format->currentIndex();
  m_format->clear();
  for (int id : {IDS_FORMAT_VOL, IDS_FORMAT_CHAR, IDS_FORMAT_BOTH}) m_format->addItem(Text(id));
  m_format->setCurrentIndex(format);
}

void CIntraDayBar::ShowProfileControls(bool show) {
  for (QWidget* w : std::initializer_list<QWidget*>{m_periodLabel, m_bracket, m_commentLabel, m_format, m_stepLabel,
                                                    m_stepEdit, m_set, m_reset})
    w->setVisible(show);
  // Even in the profile layout the detail button stays hidden until ShowDetailButton has asked for
  // it.
  m_detail->setVisible(show && m_bDetailPending);
}

// Switches between a number of days up to an end date and a full start and end range. It also
// brings back the by-days box, which LayoutMarketProfile hides, so it serves as the way out of the
// profile layout.
void CIntraDayBar::SetByDaysMode(bool byDays) {
  m_bByDaysLayout = byDays;
  m_byDays->setEnabled(true);
  m_byDays->show();
  // Picker 2, the end date, is left out because both modes use it.
  for (int i : {0, 1, 3}) {
    m_pickers[i]->setVisible(!byDays);
    m_pickers[i]->setEnabled(!byDays);
  }
  m_days->setVisible(byDays);
  m_days->setEnabled(byDays);
  LayOut();
}

// Places the controls from left to right, each starting 2 pixels after the one before. With no
// text wider than its step, the label takes 2 to 52 and the symbol field starts at 54. Controls
// hidden by the current mode must be skipped here too, or they leave a gap; the profile controls
// can be placed while hidden because they come last.
void CIntraDayBar::LayOut() {
  int x = 2;
  // The desktop's fonts may be wider than the steps allow for: a control
  // never gets less than its text needs.
  auto place = [&](QWidget* w, int width, int top, int bottom) {
    width = std::max(width, w->sizeHint().width());
    w->setGeometry(x, top, width, bottom - top);
    x += width + 2;
  };
  place(m_symbolLabel, 50, 9, 25);
  place(m_symbolEdit, 118, 5, 25);
  if (!m_bProfileLayout) place(m_byDays, 70, 5, 25);
  if (!m_bByDaysLayout && !m_bProfileLayout) {
    place(m_pickers[0], 87, 5, 25);
    place(m_pickers[1], 78, 5, 25);
  }
  place(m_pickers[2], 87, 5, 25);
  // The profile layout shows the day count even when the by-days box is off, so both flags are
  // tested.
  if (m_bByDaysLayout || m_bProfileLayout)
    place(m_days, 47, 3, 27);
  else
    place(m_pickers[3], 78, 5, 25);
  place(m_request, 62, 5, 25);
  place(m_copy, 22, 5, 25);
  place(m_typeLabel, 48, 9, 27);
  place(m_view, 87, 3, 27);
  place(m_block, 60, 5, 25);
  place(m_periodLabel, 48, 7, 27);
  place(m_bracket, 80, 3, 27);
  place(m_commentLabel, 50, 7, 27);
  place(m_format, 60, 3, 27);
  place(m_stepLabel, 64, 7, 27);
  place(m_stepEdit, 52, 5, 25);
  place(m_set, 44, 5, 25);
  place(m_reset, 48, 5, 25);
  place(m_detail, 50, 5, 25);
}

// Shows the end date and the day count whatever the by-days box says. m_bByDaysLayout is left
// alone, so m_bProfileLayout must already be set for LayOut to skip the hidden controls.
void CIntraDayBar::LayoutMarketProfile() {
  m_byDays->setEnabled(false);
  m_byDays->hide();
  for (int i : {0, 1, 3}) {
    m_pickers[i]->setEnabled(false);
    m_pickers[i]->hide();
  }
  m_days->setEnabled(true);
  m_days->show();
  LayOut();
  update();
}

void CIntraDayBar::OnBracketChange() {
  if (CMarketProfileWnd* profile = m_page ? m_page->ProfileWindow() : nullptr)
    profile->SetBracketMinutes(m_bracket->currentData().toInt());
}

void CIntraDayBar::OnFormatChange() {
  // Display modes count from 1: the third entry, index 2, sends 3.
  if (CMarketProfileWnd* profile = m_page ? m_page->ProfileWindow() : nullptr)
    profile->SetDisplayMode(m_format->currentIndex() + 1);
}

void CIntraDayBar::OnSetStep() {
  CMarketProfileWnd* profile = m_page ? m_page->ProfileWindow() : nullptr;
  if (!profile) return;
  const std::string text = UiBytes(m_stepEdit->text());
  // Stays 0 when the text holds no number, because from_chars leaves the value untouched on
  // failure; 0 is then what the profile receives.
  double step = 0;
  const char* begin = text.data();
  while (begin < text.data() + text.size() && *begin == ' ') ++begin;
  // from_chars doesn't skip leading blanks, hence the loop above. It stops at the first character
  // that doesn't fit, so "0.5x" gives 0.5.
  std::from_chars(begin, text.data() + text.size(), step);
  profile->SetUserInterval(step);
}

void CIntraDayBar::OnResetStep() {
  if (CMarketProfileWnd* profile = m_page ? m_page->ProfileWindow() : nullptr) profile->ResetInterval();
}

void CIntraDayBar::OnDetail() {
  CMarketProfileWnd* profile = m_page ? m_page->ProfileWindow() : nullptr;
  if (!profile) return;
  // A set flag means details are shown, so this click groups them again; the caption, the profile
  // and the flag must change together.
  if (m_bDetailFlag) {
    m_detail->setText(Text(IDS_DETAIL));
    profile->SetGrouped(1);
    m_bDetailFlag = 0;
  } else {
    m_detail->setText(Text(IDS_BRIEF));
    profile->SetGrouped(0);
    m_bDetailFlag = 1;
  }
}

// Showing the button resets its caption and flag to the grouped state, but doesn't tell the
// profile window.
void CIntraDayBar::ShowDetailButton(bool show) {
  if (show) {
    m_detail->setText(Text(IDS_DETAIL));
    m_bDetailFlag = 0;
    m_bDetailPending = 1;
    // In another layout only the pending flag is kept, and ShowProfileControls shows the button
    // when the profile is chosen.
    if (m_bProfileLayout) m_detail->show();
  } else {
    m_detail->hide();
    m_bDetailPending = 0;
  }
}

// Shows at most six decimals without trailing zeros: 0.25 is printed as "0.250000" and shown as
// "0.25", while 5 becomes "5.000000", then "5." and finally "5". Zero or less empties the field.
void CIntraDayBar::ShowPriceStep(double value) {
  if (value <= 0) {
    m_stepEdit->clear();
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string out = text;
  // Zeros are cut only when there is a decimal point, so that the zeros of a whole number such as
  // 100 survive.
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  m_stepEdit->setText(QString::fromLatin1(out.c_str()));
}

// Takes the symbol as already requested: typed and applied text become equal, so OnSymbolChange
// sees no difference until the user edits it. The members keep the blanks that the field doesn't
// show. The text is selected so that typing replaces it.
void CIntraDayBar::SetSymbol(const std::string& symbol) {
  m_strAppliedSymbol = symbol;
  m_strSymbolText = symbol;
  const std::string shown = Trimmed(symbol);
  m_symbolEdit->setText(UiText(shown));
  m_symbolEdit->setSelection(0, std::min<int>(20, static_cast<int>(m_symbolEdit->text().size())));
}

// Takes over a request made elsewhere as the basis for the change checks. The range is read back
// from the pickers, so the end must be set first.
void CIntraDayBar::SetRequestInfo(const std::string& symbol, std::time_t date) {
  SetSymbol(symbol);
  SetEndDateTime(date);
  m_requestStart = GetStartDateTime();
  m_requestEnd = GetEndDateTime();
}

// Signals are blocked so that an end set by code doesn't count in OnDateTimeChange as a date the
// user chose.
void CIntraDayBar::SetEndDateTime(std::time_t t) {
  const QDateTime at = ToQt(t);
  const QSignalBlocker blockDate(m_pickers[2]);
  const QSignalBlocker blockTime(m_pickers[3]);
  m_pickers[2]->setDate(at.date());
  m_pickers[3]->setTime(at.time());
}

// Each picker holds a full date and time, but only the half it displays is used.
std::time_t CIntraDayBar::GetStartDateTime() const {
  return FromQt(QDateTime(m_pickers[0]->date(), m_pickers[1]->time()));
}

std::time_t CIntraDayBar::GetEndDateTime() const {
  return FromQt(QDateTime(m_pickers[2]->date(), m_pickers[3]->time()));
}

// No choice, as OnSymbolKillFocus can leave it, counts as one day.
int CIntraDayBar::GetDayCount() const { return m_days->currentIndex() < 0 ? 1 : m_days->currentIndex() + 1; }

// The market profile works by days whatever the box says. To learn the box's own state,
// m_bProfileLayout must be cleared first, as OnViewModeChange does.
bool CIntraDayBar::IsByDays() const { return m_byDays->isChecked() || m_bProfileLayout; }

int CIntraDayBar::GetViewMode() const {
  const int index = m_view->currentIndex();
  return index >= 0 && index < static_cast<int>(std::size(kModes)) ? kModes[index] : 0;
}

// Only moves the combo box, to the first entry for an unknown mode. The page and the other
// controls follow when OnViewModeChange runs.
void CIntraDayBar::SetViewMode(int mode) {
  const auto* at = std::find(std::begin(kModes), std::end(kModes), mode);
  m_view->setCurrentIndex(at == std::end(kModes) ? 0 : static_cast<int>(at - std::begin(kModes)));
}

// ---- commands ----

void CIntraDayBar::OnCopy() {
  if (!m_page) return;
  m_nCopyKind = GetViewMode() == 0 ? 1 : 0;
  const int kind = m_nCopyKind;
  CCorvantiViewIntraDay* page = m_page;
  // The text is made when it is asked for. The kind is captured by value, so a later change of
  // view doesn't alter this offer; the page is captured as a plain pointer and must still exist at
  // that moment.
  auto* offered = new CDelayedClipboardText([page, kind] { return page->RenderClipboardText(kind); });
  // The clipboard takes ownership of the offered object, so the bar must not delete it.
  QGuiApplication::clipboard()->setMimeData(offered);
  m_offered = offered;
}

// Has the text of a pending offer made now, which must happen while the page still exists because
// the offer calls back into it.
void CIntraDayBar::KeepClipboardText() {
  if (m_offered) m_offered->RenderNow();
  m_offered = nullptr;
}

CIntraDayBar::~CIntraDayBar() = default;

// Validates, adjusts the dates and then sends the request. A refused symbol or range returns early
// and leaves the request button as it was, so the user can correct the input and try again.
void CIntraDayBar::OnRequest() {
  const std::string typed = TrimTrailingBlanks(m_strSymbolText);
  if (m_page && !typed.empty()) {
    if (!IsRequestableSymbol(m_strSymbolText)) {
      GetPromptService().ShowMessage(this, Text(IDS_BAD_SYMBOL), EPromptIcon::kWarning);
      return;
    }
    if (!IsByDays()) {
      // 0 accepts the range, 1 means the start isn't before the end, and other values mean the
      // range is too long. By-days requests skip this check because their start pickers are
      // hidden.
      const int range = CheckRequestRange(GetStartDateTime(), GetEndDateTime());
      if (range != 0) {
        GetPromptService().ShowMessage(this, Text(range == 1 ? IDS_BEGIN_BEFORE_END : IDS_RANGE_TOO_LONG),
                                       EPromptIcon::kWarning);
        return;
      }
    }
    // Until the user picks a date, each request moves the pickers to the current exchange day, so
    // a bar left open overnight doesn't ask for yesterday.
    if (!m_bDateChosen) FollowServerDate();
    m_strAppliedSymbol = m_strSymbolText;
    const QDateTime latest(ServerDate(), QTime(23, 59, 0));
    // The end is capped at 23:59:00 of the exchange day. Today's default of 23:59:59 is therefore
    // pulled back by 59 seconds.
    if (ToQt(GetEndDateTime()) > latest) SetEndDateTime(FromQt(latest));
    if (m_days->currentIndex() < 0) m_days->setCurrentIndex(0);
    m_nDayCount = GetDayCount();
    m_page->Request(m_strAppliedSymbol);
    // Remembered after the cap, so that the change checks compare with the range as the pickers
    // now show it.
    m_requestStart = GetStartDateTime();
    m_requestEnd = GetEndDateTime();
  }
  m_request->setEnabled(false);
}

// A line break in the text acts like the Return key: it is removed and the request is sent. The
// code then goes on to the comparison below, which enables the button again if the request was
// refused.
void CIntraDayBar::OnSymbolChange() {
  std::string text = UiBytes(m_symbolEdit->text());
  if (text.find_first_of("\r\n") != std::string::npos) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    m_symbolEdit->setText(UiText(text));
    m_strSymbolText = text;
    OnSymbolKillFocus();
    OnRequest();
  }
  m_strSymbolText = text;
  m_request->setEnabled(m_strSymbolText != m_strAppliedSymbol);
}

// Fits the day list to the symbol: up to 20 days for one starting with K or SI, otherwise 5. An
// all-blank field leaves the list as it is.
void CIntraDayBar::OnSymbolKillFocus() {
  m_strSymbolText = UiBytes(m_symbolEdit->text());
  const size_t first = m_strSymbolText.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::string text = m_strSymbolText.substr(first);
  const bool longer = text[0] == 'K' || (text.size() >= 2 && text.compare(0, 2, "SI") == 0);
  // The item count itself tells which list is in place, so repeated calls for the same kind of
  // symbol change nothing.
  if (longer && m_days->count() == 5) {
    for (int i = 6; i <= 20; ++i) m_days->addItem(QString::number(i));
  } else if (!longer && m_days->count() == 20) {
    // A choice beyond five days is lost: the next request takes one day.
    if (m_days->currentIndex() >= 5) m_days->setCurrentIndex(-1);
    while (m_days->count() > 5) m_days->removeItem(m_days->count() - 1);
  }
}

// Signals are blocked because OnDateTimeChange would otherwise set m_bDateChosen, and later
// requests would stop following the exchange day.
void CIntraDayBar::FollowServerDate() {
  const QDate today = ServerDate();
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker block(m_pickers[i]);
    m_pickers[i]->setDateTime(QDateTime(today, i < 2 ? QTime(0, 0, 0) : QTime(23, 59, 59)));
  }
}

void CIntraDayBar::OnDateTimeChange() {
  m_bDateChosen = true;
  const bool sameSymbol = m_strSymbolText == m_strAppliedSymbol;
  bool unchanged;
  // By days only the end is compared, since the start pickers are hidden and play no part in the
  // choice.
  if (IsByDays())
    unchanged = sameSymbol && FromQt(QDateTime(m_pickers[2]->date(), m_pickers[3]->time())) == m_requestEnd;
  else
    unchanged = sameSymbol && GetStartDateTime() == m_requestStart && GetEndDateTime() == m_requestEnd;
  m_request->setEnabled(!unchanged);
}

void CIntraDayBar::OnDaysChange() {
  const bool unchanged = m_days->currentIndex() + 1 == m_nDayCount &&
                         TrimTrailingBlanks(m_strSymbolText) == m_strAppliedSymbol &&
                         GetStartDateTime() == m_requestStart;
  m_request->setEnabled(!unchanged);
}

// Brings the row and the page in line with the chosen view. OnBlock also calls it to show the
// current view again after a filter change.
void CIntraDayBar::OnViewModeChange() {
  const int mode = GetViewMode();
  if (mode == 2) {
    m_bProfileLayout = 1;
    LayoutMarketProfile();
    ShowProfileControls(true);
    m_block->setEnabled(false);
    // Clears only the tick, not the page's filter; the list and distribution views read it back
    // from the page below.
    m_block->setChecked(false);
    m_copy->setEnabled(false);
    if (m_page) m_page->ShowMarketProfile(1);
    return;
  }
  ShowProfileControls(false);
  // Must be cleared before the SetByDaysMode call at the end: while it is set, IsByDays answers
  // true and LayOut leaves out the by-days box.
  m_bProfileLayout = 0;
  m_block->setEnabled(mode == 0 || mode == 1);
  m_copy->setEnabled(mode == 0 || mode == 1);
  if (m_page) {
    if (mode == 0 || mode == 1) {
      // The page keeps a block filter for each of these two views, so the tick can change when
      // switching between them.
      m_block->setChecked(m_page->GetBlockFilter(mode)->enabled != 0);
      if (mode == 0)
        m_page->ShowTickList();
      else
        m_page->ShowVolumeAtPrice();
    } else if (mode == 3) {
      m_page->ShowOrderQueue();
    } else if (mode == 4) {
      m_page->ShowVolumeByTime();
    }
  }
  SetByDaysMode(IsByDays());
}

void CIntraDayBar::OnByDays() { SetByDaysMode(IsByDays()); }

void CIntraDayBar::OnBlock() {
  if (!m_page) return;
  // The click has already changed the box, so unchecked here means that the user has just switched
  // the filter off.
  if (!m_block->isChecked()) {
    m_page->SetBlockFilter(CBlockFilter{0, 0, 1});
    OnViewModeChange();
    return;
  }
  CBlockVolumeDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) {
    // Takes back the tick set by the click; the page's filter hasn't been touched.
    m_block->setChecked(false);
    return;
  }
  m_page->SetBlockFilter(CBlockFilter{1, ParseBlockVolume(dialog.VolumeText()), 0});
  OnViewModeChange();
}
