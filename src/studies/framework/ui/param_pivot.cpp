/*
 * Shows and edits the settings of the pivotal point study. The constructor builds the controls,
 * loads the values into the caller's data and copies them to the controls. On the way back,
 * ValidateControls tests the count and ExchangeFromControls writes the controls into the same
 * data. This page copies its fields by hand, so a new setting has to be added in both exchange
 * methods.
 */
#include "studies/framework/ui/param_pivot.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "platform/format.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "studies/framework/ui/param_field_check.h"

CStdPivotalPointParaPage::CStdPivotalPointParaPage(CStdPivotalPointParaData& data, QWidget* parent)
    : CStudyParamPage(data, parent), m_values(data) {
  m_pInterval = new QComboBox(this);
  // The position in this list is the stored interval: with the built-in text, Yearly is 0 and
  // Daily is 4. Reordering the names would change what saved values mean.
  paramfields::FillListFromString(m_pInterval, 10370, "Yearly,Quarterly,Monthly,Weekly,Daily,",
                                  CStdPivotalPointParaData::kIntervals);
  m_pNotRescaled = new QCheckBox(paramfields::TextOr(34107, "Not Rescaled"), this);
  m_pLimit = new QCheckBox(paramfields::TextOr(34117, "Limit in"), this);
  m_pCount = new QLineEdit(this);
  m_pCount->setMaximumWidth(80);
  m_pR3S3 = new QCheckBox(paramfields::TextOr(34119, "Show R3 S3"), this);
  m_pLabel = new QCheckBox(paramfields::TextOr(34120, "Show Label"), this);

  auto* layout = OwnLayout();
  auto* interval = new QHBoxLayout;
  interval->addWidget(new QLabel(paramfields::TextOr(34106, "Interval:"), this));
  interval->addWidget(m_pInterval, 1);
  layout->addLayout(interval);
  layout->addWidget(m_pNotRescaled);
  auto* limit = new QHBoxLayout;
  limit->addWidget(m_pLimit);
  limit->addWidget(m_pCount);
  limit->addWidget(new QLabel(paramfields::TextOr(34118, "Period(s)"), this));
  limit->addStretch();
  layout->addLayout(limit);
  layout->addWidget(m_pR3S3);
  layout->addWidget(m_pLabel);
  layout->addStretch();
  connect(m_pLimit, &QCheckBox::clicked, this, &CStdPivotalPointParaPage::OnLimitCheck);

  // The values must be loaded before they are copied, or the controls would show what the data
  // held earlier.
  m_values.LoadValues(AppSettings());
  ExchangeToControls();
  // Marks the page as modified even if the user changes nothing.
  SetModified(true);
}

// Runs on user clicks only, as setChecked does not emit clicked; ExchangeToControls therefore sets
// the enabled state itself.
void CStdPivotalPointParaPage::OnLimitCheck() {
  m_pCount->setEnabled(m_pLimit->isChecked());
  SetModified(true);
}

void CStdPivotalPointParaPage::ExchangeToControls() {
  m_pInterval->setCurrentIndex(m_values.m_interval);
  m_pNotRescaled->setChecked(m_values.m_notRescaled != 0);
  m_pLimit->setChecked(m_values.m_limit != 0);
  m_pCount->setText(paramfields::NumberText(static_cast<int64_t>(m_values.m_limitCount)));
  m_pCount->setEnabled(m_values.m_limit != 0);
  m_pR3S3->setChecked(m_values.m_showR3S3 != 0);
  m_pLabel->setChecked(m_values.m_showLabel != 0);
}

// Only tests that the count can be read; the number is dropped and read again in the exchange. The
// test also runs while the limit box is clear.
bool CStdPivotalPointParaPage::ValidateControls() {
  int64_t count = 0;
  return paramfields::ReadInt(this, m_pCount, count);
}

void CStdPivotalPointParaPage::ExchangeFromControls() {
  m_values.m_interval = m_pInterval->currentIndex();
  m_values.m_notRescaled = m_pNotRescaled->isChecked() ? 1 : 0;
  m_values.m_limit = m_pLimit->isChecked() ? 1 : 0;
  // This conversion reports no error, so unreadable text has to be stopped by ValidateControls
  // beforehand.
  m_values.m_limitCount = AtoiC(UiBytes(m_pCount->text()));
  m_values.m_showR3S3 = m_pR3S3->isChecked() ? 1 : 0;
  m_values.m_showLabel = m_pLabel->isChecked() ? 1 : 0;
}

// Returns null if the data is of another type, so the caller must check the result. The new page
// belongs to the parent, or to the caller if the parent is null.
CStudyParamPage* MakeStdPivotalPointParaPage(CStudyParamData& data, QWidget* parent) {
  auto* values = dynamic_cast<CStdPivotalPointParaData*>(&data);
  return values ? new CStdPivotalPointParaPage(*values, parent) : nullptr;
}
