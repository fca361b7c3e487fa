/*
 * Builds the trade form and moves a CTradeEntry into its controls and back. SetEntry belongs
 * before the first show, because the first showEvent fills the trade type list and then the
 * controls; a later show leaves the controls as they are. While the dialog is open, m_nTradeType
 * follows the list and focus decides which of target price and target amount can be edited. OK
 * runs accept, which reads the controls into m_entry and closes the dialog only if the number
 * fields parse.
 */
#include "pages/portfolio/ui/profit_loss_dlg.h"

#include <QtCore/QEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <cstdio>

#include "pages/portfolio/portfolio_texts.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/view/quantity_text.h"

namespace {

// Gives at most ten significant digits without trailing zeros, so 12.50 shows as "12.5" and the
// sum 0.1 + 0.2 as "0.3".
QString NumberText(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return QString::fromLatin1(buffer);
}

// The edit is created without a parent; the layout hands it to the widget it manages. The id is
// also kept as a property on the edit itself, while Control maps ids to members in code.
QLineEdit* AddEdit(QFormLayout* form, const char* label, int id) {
  auto* edit = new QLineEdit;
  edit->setProperty("cvControlId", id);
  form->addRow(QString::fromLatin1(label), edit);
  return edit;
}

}  // namespace

CProfitLossDlg::CProfitLossDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Trade Portfolio"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  m_editSymbol = AddEdit(form, "Symbol", kIdSymbol);
  m_comboTradeType = new QComboBox;
  form->addRow(QStringLiteral("Trade Type"), m_comboTradeType);
  m_editOpenPrice = AddEdit(form, "Open Trade", kIdOpenPrice);
  m_editQuantity = AddEdit(form, "Quantity", kIdQuantity);
  m_editTargetPrice = AddEdit(form, "Target Price", kIdTargetPrice);
  m_editTargetAmount = AddEdit(form, "Target($)", kIdTargetAmount);
  m_editExchangeRate = AddEdit(form, "Exchange Rate", kIdExchangeRate);
  m_comboRatio = new QComboBox;
  m_comboRatio->setEditable(true);
  m_comboRatio->addItems({"1", "1/X", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64"});
  form->addRow(QStringLiteral("Ratio"), m_comboRatio);

  auto* commission = new QGroupBox(QStringLiteral("Commission"));
  auto* commissionForm = new QFormLayout(commission);
  m_editChargeRate = AddEdit(commissionForm, "Charge Rate(%)", kIdChargeRate);
  m_editMinCharge = AddEdit(commissionForm, "Min Charge($)", kIdMinCharge);
  m_checkCommodity = new QCheckBox(QStringLiteral("Commodity"));
  commissionForm->addRow(m_checkCommodity);
  layout->addWidget(commission);

  auto* charge = new QGroupBox(QStringLiteral("Charge"));
  auto* chargeForm = new QFormLayout(charge);
  m_editLevy = AddEdit(chargeForm, "Levy(%)", kIdLevy);
  m_editDeposit = AddEdit(chargeForm, "Deposit($)", kIdDeposit);
  m_editStampDuty = AddEdit(chargeForm, "Stamp Duty(%o)", kIdStampDuty);
  layout->addWidget(charge);

  auto* markForm = new QFormLayout;
  m_editRemark = new QPlainTextEdit;
  m_editRemark->setFixedHeight(60);
  markForm->addRow(QStringLiteral("Mark"), m_editRemark);
  layout->addLayout(markForm);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CProfitLossDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CProfitLossDlg::reject);

  // The list is still empty here. Its entries arrive in showEvent, which blocks this signal while
  // it adds them.
  connect(m_comboTradeType, &QComboBox::currentIndexChanged, this, &CProfitLossDlg::OnTradeTypeChange);
  connect(m_checkCommodity, &QCheckBox::clicked, this, &CProfitLossDlg::OnCommodityClick);
  m_editTargetPrice->installEventFilter(this);
  m_editTargetAmount->installEventFilter(this);
}

void CProfitLossDlg::SetCaption(int stringId) { setWindowTitle(UiText(PortfolioText(stringId))); }

// Copies the values without touching the controls; after the first show, DoDataExchange(false) is
// needed to make them visible. The trade type also goes to m_nTradeType, the value written back on
// OK, so a SetTradeType call has to come after this one to have an effect.
void CProfitLossDlg::SetEntry(const CTradeEntry& entry) {
  m_entry = entry;
  m_nTradeType = entry.tradeType;
}

QWidget* CProfitLossDlg::Control(int id) const {
  switch (id) {
    case kIdSymbol: return m_editSymbol;
    case kIdTradeType: return m_comboTradeType;
    case kIdOpenPrice: return m_editOpenPrice;
    case kIdQuantity: return m_editQuantity;
    case kIdTargetPrice: return m_editTargetPrice;
    case kIdTargetAmount: return m_editTargetAmount;
    case kIdExchangeRate: return m_editExchangeRate;
    case kIdRatio: return m_comboRatio;
    case kIdChargeRate: return m_editChargeRate;
    case kIdMinCharge: return m_editMinCharge;
    case kIdCommodity: return m_checkCommodity;
    case kIdLevy: return m_editLevy;
    case kIdDeposit: return m_editDeposit;
    case kIdStampDuty: return m_editStampDuty;
    case kIdRemark: return m_editRemark;
    default: return nullptr;
  }
}

// Quantity and target amount are written to the controls here but read back in accept, so a call
// with save set leaves those two entry values unchanged.
bool CProfitLossDlg::DoDataExchange(bool save) {
  struct NumberField {
    QLineEdit* edit;
    double* value;
  };
  const NumberField numbers[] = {
      {m_editOpenPrice, &m_entry.openPrice},   {m_editTargetPrice, &m_entry.targetPrice},
      {m_editChargeRate, &m_entry.chargeRate}, {m_editMinCharge, &m_entry.minCharge},
      {m_editStampDuty, &m_entry.stampDuty},   {m_editLevy, &m_entry.levy},
      {m_editDeposit, &m_entry.deposit},
  };
  if (!save) {
    m_editSymbol->setText(UiText(m_entry.symbol));
    for (const auto& n : numbers) n.edit->setText(NumberText(*n.value));
    m_editQuantity->setText(QString::fromLatin1(FormatQuantity(m_entry.quantity).c_str()));
    m_editTargetAmount->setText(QString::fromLatin1(FormatQuantity(m_entry.targetAmount).c_str()));
    m_editExchangeRate->setText(UiText(m_entry.exchangeRate));
    // The ratio is free text: a value outside the preset list is shown as it is, and currentText
    // reads back whatever stands in the edit part.
    m_comboRatio->setEditText(UiText(m_entry.ratio));
    m_checkCommodity->setChecked(m_entry.commodity);
    m_editRemark->setPlainText(UiText(m_entry.remark));
    // The range check also covers a call before the first show, when the list has no entries and
    // no index is valid.
    if (m_nTradeType >= 0 && m_nTradeType < m_comboTradeType->count()) m_comboTradeType->setCurrentIndex(m_nTradeType);
    return true;
  }
  for (const auto& n : numbers) {
    double v = 0.0;
    // The fields are stored one by one, so those ahead of the failing one are already in m_entry
    // when this returns false.
    if (!ParseFieldNumber(UiBytes(n.edit->text()), v)) {
      GetPromptService().ShowMessage(this, QStringLiteral("Please enter a number."), EPromptIcon::kWarning);
      n.edit->setFocus();
      n.edit->selectAll();
      return false;
    }
    *n.value = v;
  }
  m_entry.symbol = UiBytes(m_editSymbol->text());
  m_entry.exchangeRate = UiBytes(m_editExchangeRate->text());
  m_entry.ratio = UiBytes(m_comboRatio->currentText());
  m_entry.commodity = m_checkCommodity->isChecked();
  m_entry.remark = UiBytes(m_editRemark->toPlainText());
  m_entry.tradeType = m_nTradeType;
  return true;
}

void CProfitLossDlg::showEvent(QShowEvent* event) {
  if (!m_bOpened) {
    m_bOpened = true;
    // clear and the first addItem change the current index, and the signal would set m_nTradeType
    // to 0, losing a Sell (index 1) given through SetEntry. With signals blocked the value
    // survives until DoDataExchange selects it.
    m_comboTradeType->blockSignals(true);
    m_comboTradeType->clear();
    m_comboTradeType->addItem(UiText(PortfolioText(kIdsBuy)));
    m_comboTradeType->addItem(UiText(PortfolioText(kIdsSell)));
    m_comboTradeType->blockSignals(false);
    DoDataExchange(false);
    m_editChargeRate->setEnabled(true);
  }
  QDialog::showEvent(event);
}

// Index -1 means the list has no selection; the last real choice is kept then.
void CProfitLossDlg::OnTradeTypeChange(int index) {
  if (index >= 0) m_nTradeType = index;
}

// Target price and target amount exclude each other: the one that gets the focus becomes editable,
// the other is locked and set to 0. Locking uses read-only rather than disabled, since a disabled
// edit could not take the focus that switches the roles back.
void CProfitLossDlg::OnTargetPriceFocus() {
  m_editTargetPrice->setReadOnly(false);
  m_editTargetAmount->setReadOnly(true);
  m_editTargetAmount->setText(QStringLiteral("0"));
}

void CProfitLossDlg::OnTargetAmountFocus() {
  m_editTargetAmount->setReadOnly(false);
  m_editTargetPrice->setReadOnly(true);
  m_editTargetPrice->setText(QStringLiteral("0"));
}

// Connected to clicked, which setChecked does not emit, so loading an entry does not come through
// here. A disabled charge rate is still read on OK and must still hold a number.
void CProfitLossDlg::OnCommodityClick() { m_editChargeRate->setEnabled(!m_checkCommodity->isChecked()); }

bool CProfitLossDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_editTargetPrice) OnTargetPriceFocus();
    if (watched == m_editTargetAmount) OnTargetAmountFocus();
  }
  // The event is passed on, so the edit still handles its own focus change.
  return QDialog::eventFilter(watched, event);
}

// Returning early keeps the dialog open with the failing field selected. Both quantities are
// parsed only after the number fields have passed.
void CProfitLossDlg::accept() {
  if (!DoDataExchange(true)) return;
  m_entry.quantity = ParseQuantity(UiBytes(m_editQuantity->text()));
  m_entry.targetAmount = ParseQuantity(UiBytes(m_editTargetAmount->text()));
  QDialog::accept();
}
