// The parameter page of a user-formula study: one label and one edit per
// input of the study's technique, made when the page opens. It edits a copy
// of the study's input map; the sheet's creator copies it back after OK.
#pragma once

#include <string>
#include <vector>

#include "studies/framework/param_formula.h"
#include "studies/framework/ui/study_param_page.h"

class QLineEdit;

class CStdCustomParaPage : public CStudyParamPage {
  Q_OBJECT

 public:
  explicit CStdCustomParaPage(CStdCustomParaData& data, QWidget* parent = nullptr);

  // The typed texts into the page's map, as typed; the page keeps no
  // default string, so the settings are not saved.
  bool Apply() override;

  int EditCount() const { return static_cast<int>(m_edits.size()); }
  QLineEdit* Edit(int input) const { return m_edits[static_cast<size_t>(input)]; }

 protected:
  void ExchangeToControls() override;
  void ExchangeFromControls() override;

 private:
  CStdCustomParaData& m_values;
  std::vector<std::string> m_inputNames;  // in the order of the edits
  std::vector<QLineEdit*> m_edits;
};

CStudyParamPage* MakeStdCustomParaPage(CStudyParamData& data, QWidget* parent);
