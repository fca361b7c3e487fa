/*
 * Runs one page for several kinds of study: a period, plus an optional second value with a
 * reversal box, a use box or a multiplier caption. The constructor makes and binds the controls of
 * all variants and hides the optional ones; ShowVariant then reveals those the study needs. The
 * enabled state of the second value follows m_use and is refreshed at setup, on a click and on
 * Defaults.
 */
#include "studies/framework/ui/param_std_page.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include "settings/app_settings.h"

CStdParaPage::CStdParaPage(CStdParaData& data, QWidget* parent) : CStdParaPage(data, AppSettings(), parent) {}

CStdParaPage::CStdParaPage(CStdParaData& data, CAppSettings& settings, QWidget* parent)
    : CStudyParamPage(data, settings, parent), m_values(data) {
  m_pPeriodLabel = MakeLabel(1399);
  m_pPeriod = MakeSpinEdit(998, CStdParaData::kPeriodLow, CStdParaData::kPeriodHigh);
  m_pReversal = MakeCheck(1588, 0);
  m_pSecondLabel = MakeLabel(1489);
  m_pSecond = MakeSpinEdit(1465, 0, CStdParaData::kPeriodHigh);
  m_pUse = MakeCheck(1651, 0);
  AddRow(m_pPeriodLabel, m_pPeriod);
  AddRow(nullptr, m_pReversal);
  AddRow(m_pUse, nullptr);
  AddRow(m_pSecondLabel, m_pSecond);
  // The casts give the list one element type, which the loop needs to deduce it.
  for (QWidget* variant : {static_cast<QWidget*>(m_pReversal), static_cast<QWidget*>(m_pSecondLabel),
                           static_cast<QWidget*>(m_pSecond), static_cast<QWidget*>(m_pUse)})
    variant->hide();
  MakeDefaultsButton();

  BindEdit(m_pPeriod, &m_values.m_period, SignedCheck16(true, CStdParaData::kPeriodLow, CStdParaData::kPeriodHigh));
  BindCheck(m_pReversal, &m_values.m_reversal);
  BindEdit(m_pSecond, &m_values.m_second, SignedCheck16());
  BindCheck(m_pUse, &m_values.m_use);
  MarkModifiedOn({m_pPeriod});
  connect(m_pUse, &QCheckBox::clicked, this, [this] { OnUseCheck(); });
  InitDialog();
}

// The first matching case wins: a study with a reversal never reaches the use or multiplier case.
// If none matches, only the period is visible.
void CStdParaPage::ShowVariant() {
  SetCaption(m_pPeriodLabel, 11250);
  if (m_values.HasReversal()) {
    SetCaption(m_pReversal, 7302);
    m_pReversal->show();
    SetCaption(m_pSecondLabel, 11270);
    m_pSecondLabel->show();
    m_pSecond->show();
  } else if (m_values.HasUse()) {
    SetCaption(m_pSecondLabel, 11270);
    SetCaption(m_pUse, 16650);
    m_pUse->show();
    m_pSecondLabel->show();
    m_pSecond->show();
    EnableSecond(m_values.m_use != 0);
  } else if (m_values.IsMultiplier()) {
    m_pSecondLabel->setText(QStringLiteral("Multiplier"));
    m_pSecondLabel->show();
    m_pSecond->show();
    m_pUse->hide();
  }
}

void CStdParaPage::EnableSecond(bool enable) {
  m_pSecondLabel->setEnabled(enable);
  m_pSecond->setEnabled(enable);
}

// The exchange comes first because the enabled state is taken from m_use, which is out of date
// until the box has been read.
void CStdParaPage::OnUseCheck() {
  ExchangeFromControls();
  EnableSecond(m_values.m_use != 0);
}

void CStdParaPage::OnDefaults() {
  m_values.FillFromStudy();
  // Filling the box from the data emits no click, so the second value has to be enabled or
  // disabled here.
  if (m_values.HasUse()) EnableSecond(m_values.m_use != 0);
  SetModified(true);
  ExchangeToControls();
}
