/*
 * Builds the modal parameter dialogs of the breakout and swing systems and writes their values
 * back. RunTradeSignalDialog picks the dialog by the system's dynamic type, the constructor copies
 * the system's fields into controls, and accept() copies the controls back and ends with
 * ClampParams. Until accept() gets that far the system is untouched, so Cancel needs no undo. Each
 * dialog keeps a reference to the system, which must outlive it. Captions come from kTexts by id,
 * while the controls' object names are separate numbers.
 */
#include "charttools/ui/trade_signal_dlgs.h"

#include <QtCore/QLocale>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "charttools/f1_trader_system.h"
#include "charttools/swing_trader_system.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/style_combos.h"

namespace {

// Keys into kTexts, not ids of controls. An id added here needs a row there too, or its caption
// comes out blank.
enum : int {
  kIdsOk = 130,
  kIdsCancel = 131,
  kIdsBuy = 3002,
  kIdsSell = 3003,
  kIdsPriceList = 10491,
  kIdsPopup = 11015,
  kIdsSound = 11016,
  kIdsShowNext = 11017,
  kIdsColorBars = 11018,
  kIdsShowPrice = 11024,
  kIdsTime = 11250,
  kIdsPrice = 11257,
  kIdsMethod = 11262,
  kIdsShift = 11275,
  kIdsPeriod = 14545,
  kIdsSimple = 16589,
  kIdsWeighted = 16590,
  kIdsExponential = 16591,
  kIdsColour = 33396,
  kIdsAbove = 34400,
  kIdsBelow = 34401,
  kIdsEqual = 34402,
};

// The dialogs are English only: their texts are their own, so an id that
// another window's table uses for something else cannot change them.
const CResString kTexts[] = {
    {kIdsOk, "OK", nullptr, nullptr},
    {kIdsCancel, "Cancel", nullptr, nullptr},
    {kIdsBuy, "Buy", nullptr, nullptr},
    {kIdsSell, "Sell", nullptr, nullptr},
    {kIdsPriceList, "Open,High,Low,Close,Median Price,Typical Price,", nullptr, nullptr},
    {kIdsPopup, "Popup Window Minder", nullptr, nullptr},
    {kIdsSound, "Sound Alarm", nullptr, nullptr},
    {kIdsShowNext, "Show on the next interval", nullptr, nullptr},
    {kIdsColorBars, "Change the chart colors", nullptr, nullptr},
    {kIdsShowPrice, "Show price under Arrow", nullptr, nullptr},
    {kIdsTime, "Time", nullptr, nullptr},
    {kIdsPrice, "Price", nullptr, nullptr},
    {kIdsMethod, "Method", nullptr, nullptr},
    {kIdsShift, "Hori Shift", nullptr, nullptr},
    {kIdsPeriod, "Period", nullptr, nullptr},
    {kIdsSimple, "SIMPLE", nullptr, nullptr},
    {kIdsWeighted, "WEIGHTED", nullptr, nullptr},
    {kIdsExponential, "EXPONENTIAL", nullptr, nullptr},
    {kIdsColour, "&Color", nullptr, nullptr},
    {kIdsAbove, "Above Color", nullptr, nullptr},
    {kIdsBelow, "Below Color", nullptr, nullptr},
    {kIdsEqual, "Equal Color", nullptr, nullptr},
};

// A linear search in which the first row with the id wins; the table is short and read only while
// a dialog is being built.
QString Text(int id) {
  for (const CResString& text : kTexts)
    if (text.id == id) return UiText(text.english);
  return {};
}

// A whole number typed into an edit, blanks around it allowed; false when
// it is none or lies outside [low, high].
bool ParseWhole(const QString& typed, int low, int high, int& value) {
  // from_chars takes a minus sign but no plus, and must use up the whole text: " 12 " gives 12,
  // while "12x" stops at the x and is refused, as is "+5". A number too big for int fails through
  // ec. The caller's value is written only on success.
  const std::string text = UiBytes(typed.trimmed());
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || v < low || v > high) return false;
  value = v;
  return true;
}

// Any non-zero value shows as checked, but accept() stores only 1 or 0, so a stored 2 becomes 1
// after OK.
QCheckBox* AddCheck(QWidget* parent, QLayout* layout, int controlId, int textId, int32_t value) {
  auto* box = new QCheckBox(Text(textId), parent);
  box->setObjectName(QString::number(controlId));
  box->setChecked(value != 0);
  layout->addWidget(box);
  return box;
}

CColorComboBox* MakeColour(QWidget* parent, int controlId, int32_t index) {
  auto* combo = new CColorComboBox(parent);
  combo->setObjectName(QString::number(controlId));
  // An index outside the list selects nothing rather than a wrong colour. If the user leaves it
  // so, accept() reads back -1 and ClampParams has to settle it.
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  return combo;
}

QDialogButtonBox* AddButtons(QDialog* dialog, QVBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(kIdsOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(kIdsCancel));
  layout->addWidget(buttons);
  // QDialog::accept is virtual, so the OK button reaches the override of the dialog at hand, which
  // may refuse to close.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Tells the accepted range and puts the focus back on the edit.
void SayRange(QDialog* dialog, QLineEdit* edit, int low, int high) {
  // The longest text, with two 11-character numbers, takes 60 characters and the terminator, so 96
  // bytes leave room.
  char text[96];
  std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", low, high);
  GetPromptService().ShowMessage(dialog, UiText(text), EPromptIcon::kWarning);
  // Done after the message, so the user returns to the refused number with it selected, and typing
  // replaces it.
  edit->setFocus();
  edit->selectAll();
}

QSpinBox* MakeSpin(QWidget* parent, int controlId, int low, int high, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::number(controlId));
  // Digits as the files write them, whatever the desktop's locale.
  spin->setLocale(QLocale::c());
  // The range must come before the value: a new QSpinBox runs from 0 to 99 and would cut a
  // negative offset to 0. A stored value outside the range shows as the nearest bound, and OK then
  // stores that bound.
  spin->setRange(low, high);
  spin->setValue(std::clamp(value, low, high));
  return spin;
}

}  // namespace

// ---- the breakout system ----

CF1TraderDlg::CF1TraderDlg(CF1TraderSystem& system, QWidget* parent) : QDialog(parent), m_system(system) {
  setObjectName(QStringLiteral("CF1TraderDlg"));
  setWindowTitle(QStringLiteral("V-1 Edazaz Erirer"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  grid->addWidget(new QLabel(Text(kIdsPeriod), this), 0, 1);
  grid->addWidget(new QLabel(Text(kIdsColour), this), 0, 2);
  grid->addWidget(new QLabel(Text(kIdsBuy), this), 1, 0);
  grid->addWidget(new QLabel(Text(kIdsSell), this), 2, 0);
  // The periods go into plain edits unclamped, so a stored value out of range is shown as it is
  // and refused on OK until corrected.
  m_buyPeriod = new QLineEdit(QString::number(system.m_buyPeriod), this);
  m_buyPeriod->setObjectName(QStringLiteral("1656"));
  m_sellPeriod = new QLineEdit(QString::number(system.m_sellPeriod), this);
  m_sellPeriod->setObjectName(QStringLiteral("991"));
  m_buyColor = MakeColour(this, 1657, system.m_buyColor);
  m_sellColor = MakeColour(this, 439, system.m_sellColor);
  grid->addWidget(m_buyPeriod, 1, 1);
  grid->addWidget(m_buyColor, 1, 2);
  grid->addWidget(m_sellPeriod, 2, 1);
  grid->addWidget(m_sellColor, 2, 2);
  m_popup = AddCheck(this, layout, 1651, kIdsPopup, system.m_popupNotice);
  m_showNext = AddCheck(this, layout, 1652, kIdsShowNext, system.m_showOnNextInterval);
  m_sound = AddCheck(this, layout, 1674, kIdsSound, system.m_soundAlarm);
  m_colorBars = AddCheck(this, layout, 1653, kIdsColorBars, system.m_colorBars);
  m_showPrice = AddCheck(this, layout, 1654, kIdsShowPrice, system.m_showPrice);
  AddButtons(this, layout);
}

void CF1TraderDlg::accept() {
  // Both periods are parsed into locals before any field is written. A bad sell period therefore
  // leaves the buy period of the system unchanged as well, and returning without QDialog::accept
  // keeps the dialog open.
  int buy = 0;
  int sell = 0;
  if (!ParseWhole(m_buyPeriod->text(), 1, CF1TraderSystem::kMaxPeriod, buy)) {
    SayRange(this, m_buyPeriod, 1, CF1TraderSystem::kMaxPeriod);
    return;
  }
  if (!ParseWhole(m_sellPeriod->text(), 1, CF1TraderSystem::kMaxPeriod, sell)) {
    SayRange(this, m_sellPeriod, 1, CF1TraderSystem::kMaxPeriod);
    return;
  }
  m_system.m_buyPeriod = buy;
  m_system.m_sellPeriod = sell;
  m_system.m_buyColor = m_buyColor->currentIndex();
  m_system.m_sellColor = m_sellColor->currentIndex();
  m_system.m_popupNotice = m_popup->isChecked() ? 1 : 0;
  m_system.m_showOnNextInterval = m_showNext->isChecked() ? 1 : 0;
  m_system.m_soundAlarm = m_sound->isChecked() ? 1 : 0;
  m_system.m_colorBars = m_colorBars->isChecked() ? 1 : 0;
  m_system.m_showPrice = m_showPrice->isChecked() ? 1 : 0;
  // A colour box left without a choice gives the fallback colour.
  m_system.ClampParams();
  // Closes the dialog with Accepted, which ends exec(); by then the system holds the clamped
  // values.
  QDialog::accept();
}

// ---- the swing system ----

CSwingTraderDlg::CSwingTraderDlg(CSwingTraderSystem& system, QWidget* parent) : QDialog(parent), m_system(system) {
  setObjectName(QStringLiteral("CSwingTraderDlg"));
  setWindowTitle(QStringLiteral("Swing Trader System"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);

  m_kind = new QComboBox(this);
  m_kind->setObjectName(QStringLiteral("1662"));
  // The position in this list is the value stored in m_maType: 0 SIMPLE, 1 WEIGHTED, 2
  // EXPONENTIAL. Reordering the ids would change what stored values mean.
  for (int id : {kIdsSimple, kIdsWeighted, kIdsExponential}) m_kind->addItem(Text(id));
  m_kind->setCurrentIndex(system.m_maType >= 0 && system.m_maType < m_kind->count() ? system.m_maType : -1);

  m_price = new QComboBox(this);
  m_price->setObjectName(QStringLiteral("1663"));
  // The list text ends with a comma: the empty rest is no item.
  const std::string prices = UiBytes(Text(kIdsPriceList));
  // Each pass takes the text up to the next comma: the first finds it at 4 and adds "Open", the
  // next starts at 5, finds 9 and adds "High". This gives six items, whose index is the value of
  // m_maPrice. A name without a comma after it would be dropped.
  for (size_t start = 0, comma; (comma = prices.find(',', start)) != std::string::npos; start = comma + 1)
    m_price->addItem(UiText(prices.substr(start, comma - start)));
  m_price->setCurrentIndex(system.m_maPrice >= 0 && system.m_maPrice < m_price->count() ? system.m_maPrice : -1);

  m_period = MakeSpin(this, 1665, 1, CSwingTraderSystem::kMaxPeriod, system.m_maPeriod);
  m_offset = MakeSpin(this, 1771, -CSwingTraderSystem::kMaxOffset, CSwingTraderSystem::kMaxOffset, system.m_offset);
  m_above = MakeColour(this, 1772, system.m_aboveColor);
  m_below = MakeColour(this, 1773, system.m_belowColor);
  m_equal = MakeColour(this, 1775, system.m_equalColor);
  // Kept and stored, never drawn with: the box stays out of sight.
  m_equal->setVisible(false);
  m_equal->setEnabled(false);

  // The rows from top to bottom, caption id and control. The equal colour box is left out, so it
  // has no place in the grid.
  const std::pair<int, QWidget*> rows[] = {{kIdsMethod, m_kind},  {kIdsPrice, m_price}, {kIdsTime, m_period},
                                           {kIdsShift, m_offset}, {kIdsAbove, m_above}, {kIdsBelow, m_below}};
  int row = 0;
  for (const auto& [text, control] : rows) {
    grid->addWidget(new QLabel(Text(text), this), row, 0);
    // The row moves on only here, after the caption has used it, so both land on the same line.
    grid->addWidget(control, row++, 1);
  }
  m_sound = AddCheck(this, layout, 1778, kIdsSound, system.m_soundAlarm);
  m_popup = AddCheck(this, layout, 1779, kIdsPopup, system.m_popupNotice);
  AddButtons(this, layout);
}

// Nothing is refused here, unlike in the breakout dialog: the controls cannot hold free text, so
// OK closes the dialog.
void CSwingTraderDlg::accept() {
  // The spin boxes hold their ranges; a box without a choice gives -1,
  // which the system's own check turns into its default.
  m_system.m_maType = m_kind->currentIndex();
  m_system.m_maPrice = m_price->currentIndex();
  m_system.m_maPeriod = m_period->value();
  m_system.m_offset = m_offset->value();
  m_system.m_aboveColor = m_above->currentIndex();
  m_system.m_belowColor = m_below->currentIndex();
  // The hidden box still has the index it was built with, so a valid equal colour passes through
  // OK unchanged.
  m_system.m_equalColor = m_equal->currentIndex();
  m_system.m_soundAlarm = m_sound->isChecked() ? 1 : 0;
  m_system.m_popupNotice = m_popup->isChecked() ? 1 : 0;
  // Must follow the assignments above, since the combo indices are copied raw and may be -1.
  m_system.ClampParams();
  QDialog::accept();
}

// The casts test the real type of the system. One of neither kind opens no dialog and gives false,
// which the caller cannot tell from Cancel.
bool RunTradeSignalDialog(CTradeSignal& system, QWidget* parent) {
  if (auto* f1 = dynamic_cast<CF1TraderSystem*>(&system)) {
    CF1TraderDlg dialog(*f1, parent);
    // exec() blocks until the dialog closes, so the dialog can live on the stack.
    return dialog.exec() == QDialog::Accepted;
  }
  if (auto* swing = dynamic_cast<CSwingTraderSystem*>(&system)) {
    CSwingTraderDlg dialog(*swing, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  return false;
}
