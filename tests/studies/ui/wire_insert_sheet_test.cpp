// The insert-study sheet with its parameter page: the page follows the
// placement page, OK writes the typed values into the variables the
// command keeps and saves them as the study's default string, and Cancel
// keeps neither.
#include <gtest/gtest.h>

#include <QtWidgets/QTabWidget>

#include "chart/chart_view.h"
#include "charttools/ui/chart_placement_page.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/framework/ui/param_std_page.h"
#include "studies/framework/ui/study_param_page.h"
#include "studies/framework/ui/study_sheet.h"
#include "support/settings_home.h"
#include "support/study_sheet_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// Follows one study's default string on its whole way: from the settings into the parameter page,
// through a typed change, and on OK into the command's inputs, the settings and the stored file. A
// scripted runModal plays the user, and the same steps run with Cancel to show that nothing moves.
// The fixture gives the shared settings its own store and reads the file back through a second
// settings object.
struct WireInsertSheetTest : ::testing::Test, testsupport::SettingsHome {
  WireInsertSheetTest() {
    SetUiLanguage(1);
    AppSettings().SetRegistryStore(store.get());
    sheets.parentWindow = [] { return nullptr; };
  }
  ~WireInsertSheetTest() override { AppSettings().SetRegistryStore(nullptr); }
  // The "Chart" section as the next start reads it.
  std::string StoredMomentum() const {
    // A new store reads the file from disk, so a value held only in memory would not pass.
    CRegistryStore fresh(home.Path() / "settings.reg");
    fresh.Load();
    CAppSettings other;
    other.SetRegistryStore(&fresh);
    other.LoadChart();
    // Lets go of the local store before both objects end.
    other.SetRegistryStore(nullptr);
    return *FindStudyParamString(other, "MOM");
  }
  testsupport::StudySheetHostFake sheets;
};

TEST_F(WireInsertSheetTest, MomentumSheetShowsParametersAfterPlacementAndOkKeepsThem) {
  // Cancel goes first, and the string is set again in each pass, so neither pass depends on the
  // other.
  for (bool ok : {false, true}) {
    *FindStudyParamString(AppSettings(), "MOM") = "9,6,1";
    CCorvantiViewChart view;
    view.CreatePaneChart(0, kPaneCandle);
    CStudyInsertInputs inputs;
    PrepareStudyInputs(AppSettings(), 10838, inputs);
    QStringList captions;
    QString shownPeriod;
    sheets.runModal = [&](CSettingsSheet& sheet) {
      for (int i = 0; i < sheet.PageCount(); ++i) captions << sheet.Page(i)->Caption();
      // The page count is checked first, so that Page(1) is not asked for in a sheet with a single
      // page.
      if (sheet.PageCount() < 2 || !dynamic_cast<CChartPlacementPage*>(sheet.Page(0))) return -1;
      auto* page = dynamic_cast<CStdParaPage*>(sheet.Page(1));
      if (!page) return -1;
      sheet.Tabs()->setCurrentIndex(1);
      sheet.show();
      // The field is looked up by its Qt object name, so renaming it in the page would break this
      // lookup.
      auto* period = page->findChild<CParamSpinEdit*>(QStringLiteral("c998"));
      if (!period) return -1;
      // Has to be read before the next line types over it.
      shownPeriod = period->Text();
      period->SetText(QStringLiteral("25"));
      GrabToPng(sheet, ok ? "wire_insert_sheet_momentum" : "wire_insert_sheet_momentum_cancel");
      if (ok)
        sheet.Ok();
      else
        sheet.reject();
      return sheet.result();
    };
    EXPECT_EQ(RunInsertStudySheet(sheets, view.StudyTarget(), inputs), ok);
    ASSERT_GE(captions.size(), 2) << ok;
    EXPECT_EQ(captions[0], QStringLiteral("Placement"));
    EXPECT_EQ(captions[1], QStringLiteral("Parameters"));
    EXPECT_EQ(shownPeriod, QStringLiteral("9")) << "the page starts from the default string";
    if (!ok) {
      // After Cancel the inputs hold no parameter values at all, and the typed 25 is gone.
      EXPECT_EQ(inputs.params, nullptr);
      EXPECT_EQ(*FindStudyParamString(AppSettings(), "MOM"), "9,6,1");
      continue;
    }
    ASSERT_NE(inputs.params, nullptr);
    const CNewStudyParamVars* vars = GetNewStudyParamVars(*inputs.params);
    ASSERT_NE(vars, nullptr);
    // "9,6,1" with 25 typed over the 9 becomes 25, 6, 1: the first two values land in the 16-bit
    // variables and the third in a 32-bit one.
    EXPECT_EQ(vars->u16[0], 25);
    EXPECT_EQ(vars->u16[1], 6);
    EXPECT_EQ(vars->i32[0], 1);
    EXPECT_EQ(*FindStudyParamString(AppSettings(), "MOM"), "25,6,1");
    EXPECT_EQ(StoredMomentum(), "25,6,1");
  }
}

// A study without parameters gets no parameter page in its insert sheet.
TEST_F(WireInsertSheetTest, OnBalanceVolumeSheetHasNoParameterPage) {
  CCorvantiViewChart view;
  view.CreatePaneChart(0, kPaneCandle);
  CStudyInsertInputs inputs;
  PrepareStudyInputs(AppSettings(), 10848, inputs);
  QStringList captions;
  sheets.runModal = [&](CSettingsSheet& sheet) {
    for (int i = 0; i < sheet.PageCount(); ++i) captions << sheet.Page(i)->Caption();
    sheet.Ok();
    return sheet.result();
  };
  // OK is pressed here, so the null params below come from the study having none and not from a
  // cancelled sheet.
  EXPECT_TRUE(RunInsertStudySheet(sheets, view.StudyTarget(), inputs));
  EXPECT_FALSE(captions.contains(QStringLiteral("Parameters")));
  EXPECT_EQ(inputs.params, nullptr);
}

}  // namespace CV_TEST_NS
