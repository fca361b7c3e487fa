// The base of the study parameter pages (the first page of a study's
// property sheet, and of the insert-study sheet) and the table that makes a
// page by its class name for a values object.
#pragma once

#include <functional>

#include "settings/ui/settings_sheet.h"
#include "studies/framework/study_params.h"

class CStudyParamPage : public CSettingsPage {
  Q_OBJECT

 public:
  // The page shows and edits `data`, which outlives it.
  explicit CStudyParamPage(CStudyParamData& data, QWidget* parent = nullptr);

  // "Parameters".
  QString Caption() const override;
  // Controls into the values, range checks (a refused value keeps the
  // sheet on the page with the prompt), then the values to the caller and
  // the default string, and the settings' "Chart" section is saved.
  bool Apply() override;

  CStudyParamData& Data() const { return m_data; }

 protected:
  // The values into the controls, and back.
  virtual void ExchangeToControls() = 0;
  virtual void ExchangeFromControls() = 0;
  // False (after telling the user) when a control holds a value out of range.
  virtual bool ValidateControls() { return true; }
  // Defaults button: the study's built-in values into the page.
  void OnDefaults();
  // An edit: the sheet's Apply button comes on.
  void OnValueChange() { SetModified(true); }

 private:
  CStudyParamData& m_data;
};

using CStudyParamPageFactory = std::function<CStudyParamPage*(CStudyParamData& data, QWidget* parent)>;
// The page for `data` by its class name; null for a name not known.
CStudyParamPage* CreateStudyParamPage(CStudyParamData& data, QWidget* parent = nullptr);
