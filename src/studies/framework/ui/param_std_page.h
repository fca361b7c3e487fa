// The generic parameter page: a period, and for some studies a second
// value (Momentum's moving average switched by "Use", Williams's %R and
// V3GoI with "Reversal", Super Trend's multiplier).
#pragma once

#include "studies/framework/param_std.h"
#include "studies/framework/ui/study_param_page.h"

class CStdParaPage : public CStudyParamPage {
  Q_OBJECT

 public:
  explicit CStdParaPage(CStdParaData& data, QWidget* parent = nullptr);
  CStdParaPage(CStdParaData& data, CAppSettings& settings, QWidget* parent = nullptr);

  // "Use" clicked: the second value follows the box; the page is not
  // marked modified by it.
  void OnUseCheck();

 protected:
  void ExchangeToControls() override { ExchangeBound(true); }
  void ExchangeFromControls() override { ExchangeBound(false); }
  void ShowVariant() override;
  void OnDefaults() override;

 private:
  void EnableSecond(bool enable);

  CStdParaData& m_values;
  QLabel* m_pPeriodLabel = nullptr;
  CParamSpinEdit* m_pPeriod = nullptr;
  QCheckBox* m_pReversal = nullptr;
  QLabel* m_pSecondLabel = nullptr;
  CParamSpinEdit* m_pSecond = nullptr;
  QCheckBox* m_pUse = nullptr;
};
