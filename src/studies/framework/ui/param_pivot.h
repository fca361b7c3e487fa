// The pivotal point page: the interval, the not-rescaled box, the limit box
// with its count of periods, and the R3/S3 and label boxes.
#pragma once

#include "studies/framework/param_pivot.h"
#include "studies/framework/ui/study_param_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CStdPivotalPointParaPage : public CStudyParamPage {
  Q_OBJECT

 public:
  // Reads the values (default string or the study's variables) at once.
  explicit CStdPivotalPointParaPage(CStdPivotalPointParaData& data, QWidget* parent = nullptr);

  // The limit box: the count can be edited while it is ticked.
  void OnLimitCheck();

  QComboBox* IntervalList() const { return m_pInterval; }
  QCheckBox* NotRescaledBox() const { return m_pNotRescaled; }
  QCheckBox* LimitBox() const { return m_pLimit; }
  QLineEdit* CountEdit() const { return m_pCount; }
  QCheckBox* R3S3Box() const { return m_pR3S3; }
  QCheckBox* LabelBox() const { return m_pLabel; }

 protected:
  void ExchangeToControls() override;
  void ExchangeFromControls() override;
  bool ValidateControls() override;

 private:
  CStdPivotalPointParaData& m_values;
  QComboBox* m_pInterval = nullptr;
  QCheckBox* m_pNotRescaled = nullptr;
  QCheckBox* m_pLimit = nullptr;
  QLineEdit* m_pCount = nullptr;
  QCheckBox* m_pR3S3 = nullptr;
  QCheckBox* m_pLabel = nullptr;
};

CStudyParamPage* MakeStdPivotalPointParaPage(CStudyParamData& data, QWidget* parent);
