#include "studies/framework/ui/study_param_page.h"

#include <cstring>

#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "studies/framework/ui/param_formula.h"
#include "studies/framework/ui/param_ma.h"
#include "studies/framework/ui/param_pivot.h"

namespace {

constexpr int kParametersCaptionId = 33446;

struct PageClass {
  const char* name;
  CStudyParamPageFactory make;
};

// One line per page class; each page's file gives its factory.
const PageClass kPageClasses[] = {
    {"", nullptr},
    {"CStdMAParaPage", MakeStdMAParaPage},
    {"CStdGMMAParaPage", MakeStdGMMAParaPage},
    {"CStdPivotalPointParaPage", MakeStdPivotalPointParaPage},
    {"CStdCustomParaPage", MakeStdCustomParaPage},
};

}  // namespace

CStudyParamPage::CStudyParamPage(CStudyParamData& data, QWidget* parent) : CSettingsPage(parent), m_data(data) {}

QString CStudyParamPage::Caption() const {
  return HasResString(kParametersCaptionId) ? ResText(kParametersCaptionId) : QStringLiteral("Parameters");
}

bool CStudyParamPage::Apply() {
  if (!ValidateControls()) return false;
  ExchangeFromControls();
  CAppSettings& settings = AppSettings();
  m_data.ApplyValues(settings);
  settings.SaveChart();
  SetModified(false);
  return true;
}

void CStudyParamPage::OnDefaults() {
  m_data.FillFromStudy();
  SetModified(true);
  ExchangeToControls();
}

CStudyParamPage* CreateStudyParamPage(CStudyParamData& data, QWidget* parent) {
  const char* name = data.GetPageClassName();
  for (const PageClass& page : kPageClasses)
    if (page.make && std::strcmp(page.name, name) == 0) return page.make(data, parent);
  return nullptr;
}
