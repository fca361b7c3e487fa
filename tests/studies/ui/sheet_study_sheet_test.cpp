// The study property sheets: the pages and their order for a study with
// and without parameters and for the insert-study commands, OK writing the
// pages into the study and Cancel leaving it alone, and an insert command
// run through the chart window reaching the chosen pane and side.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabWidget>

#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/ui/chart_placement_page.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/style_combos.h"
#include "studies/framework/ui/study_sheet.h"
#include "studies/framework/ui/style_pages.h"
#include "support/chart_host_fake.h"
#include "support/settings_home.h"
#include "support/study_sheet_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

class SheetStudy : public CStudy {
 public:
  // The type number decides which pages and which alert slot a study gets, so a test picks a kind
  // of study by number alone.
  SheetStudy(int type, int lines) {
    m_type = static_cast<uint16_t>(type);
    m_lineCount = static_cast<uint16_t>(lines);
  }
  void SaveDefaultStyles() override { ++saved; }
  int saved = 0;
};

// A volume-average study: its colour page edits its down colour and period.
class VolumeAverageStudy : public SheetStudy {
 public:
  VolumeAverageStudy() : SheetStudy(548, 2) {}
  // Both parameters are references to pointers, so the caller ends up with the addresses of this
  // object's own members. The page then edits the study in place, and the study must outlive its
  // sheet.
  bool GetVolumeAverageFields(int32_t*& down, uint16_t*& avgPeriod) override {
    down = &downColor;
    avgPeriod = &period;
    return true;
  }
  int32_t downColor = 7;
  uint16_t period = 25;
};

class FakeParams : public CStudyParamData {
 public:
  FakeParams() : CStudyParamData(nullptr, 10833, true) {}
  const char* GetPageClassName() const override { return "CTestParaPage"; }
  void LoadValues(const CAppSettings&) override { ++loaded; }
  void ApplyValues(CAppSettings&) override { ++applied; }
  int loaded = 0;
  int applied = 0;
};

// Stands in for the parameter and alert pages built elsewhere.
class StandInPage : public CSettingsPage {
 public:
  // Only the pointer is kept, so the caption must outlive the page; the string literals used here
  // do.
  StandInPage(const char* caption, QWidget* parent) : CSettingsPage(parent), m_caption(caption) {}
  QString Caption() const override { return QString::fromLatin1(m_caption); }
  bool Apply() override {
    ++applied;
    return true;
  }
  int applied = 0;

 private:
  const char* m_caption;
};

// The arguments of the latest alert page request. A null study alone does not mean that no request
// came, since insert sheets pass null as well; there defaultsMode turning true is the sign of a
// call.
struct MinderCall {
  CStudy* study = nullptr;
  int slot = -2;
  CStudyMinderList* target = nullptr;
  bool defaultsMode = false;
  std::vector<std::string> names;
};

// Keeps the page order, so one comparison checks both which pages exist and where they stand.
QStringList Captions(const CSettingsSheet& sheet) {
  QStringList captions;
  for (int i = 0; i < sheet.PageCount(); ++i) captions << sheet.Page(i)->Caption();
  return captions;
}

struct StudySheetTest : ::testing::Test, testsupport::SettingsHome {
  StudySheetTest() {
    AppSettings().SetRegistryStore(store.get());
    // The lambda holds this fixture's address, which is sound because the host is a member and
    // goes away with it. The new page is given a parent, and Qt deletes a child widget with its
    // parent.
    sheets.makeMinderPage = [this](CStudy* study, int slot, CStudyMinderList* target, bool defaultsMode,
                                   const std::vector<std::string>& names, QWidget* parent) -> CSettingsPage* {
      minder = MinderCall{study, slot, target, defaultsMode, names};
      return new StandInPage("Alert", parent);
    };
    sheets.makeParamPage = [](CStudyParamData&, QWidget* parent) -> CSettingsPage* {
      return new StandInPage("Parameters", parent);
    };
    sheets.parentWindow = [] { return nullptr; };
  }
  ~StudySheetTest() override { AppSettings().SetRegistryStore(nullptr); }
  testsupport::StudySheetHostFake sheets;
  MinderCall minder;
};

TEST_F(StudySheetTest, PagesInOrderWithAndWithoutParameters) {
  SheetStudy study(553, 2);
  std::unique_ptr<CSettingsSheet> plain = BuildStudySheet(sheets, study, nullptr);
  EXPECT_EQ(Captions(*plain), (QStringList{"Color/Style", "Horizontal Lines", "Alert"}));
  EXPECT_EQ(minder.study, &study);
  EXPECT_EQ(minder.slot, 48);
  // The alert page gets the study's own list, not a copy.
  EXPECT_EQ(minder.target, &study.MinderItems());
  EXPECT_FALSE(minder.defaultsMode);
  EXPECT_EQ(minder.names.size(), 2u);
  GrabToPng(*plain, "sheet_study_sheet");

  FakeParams params;
  // The same study with parameter values gains one page at the front, and the others move back by
  // one.
  std::unique_ptr<CSettingsSheet> full = BuildStudySheet(sheets, study, &params);
  EXPECT_EQ(Captions(*full), (QStringList{"Parameters", "Color/Style", "Horizontal Lines", "Alert"}));
}

TEST_F(StudySheetTest, VolumeStudiesTakeTheirColourPagesAndNoAlertPage) {
  SheetStudy total(547, 2);
  std::unique_ptr<CSettingsSheet> totalSheet = BuildStudySheet(sheets, total, nullptr);
  EXPECT_EQ(Captions(*totalSheet), (QStringList{"Color/Style", "Horizontal Lines"}));
  // The ordinary colour page has the same caption, so only the cast tells the two apart.
  EXPECT_NE(dynamic_cast<CPropColorVolume*>(totalSheet->Page(0)), nullptr);
  EXPECT_EQ(minder.study, nullptr) << "no alert page was made";

  VolumeAverageStudy interval;
  std::unique_ptr<CSettingsSheet> sheet = BuildStudySheet(sheets, interval, nullptr);
  auto* page = dynamic_cast<CPropColorVolumeAverage*>(sheet->Page(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Captions(*sheet), (QStringList{"Parameters", "Horizontal Lines"}));
  // The page shows the study's own period and writes a new one back.
  page->Data().Load(AppSettings());
  EXPECT_EQ(page->Data().m_period, 25);
  page->Data().m_period = 40;
  // The page data holds the address of the study's period, so its own Apply is enough to turn 25
  // into 40 without pressing OK.
  EXPECT_TRUE(page->Data().Apply(AppSettings()));
  EXPECT_EQ(interval.period, 40);
  EXPECT_EQ(minder.study, nullptr);
}

TEST_F(StudySheetTest, AlertSlotsOfTheTypesThatMovedFromTheOldFormula) {
  // A slot of -1 means that no fixed number is expected and GetStudyAlertSlot gives the answer, as
  // for 580. Type 535 depends on the command too: 10865 gives 34 and 10867 gives 36.
  const struct {
    int type;
    int command;
    int slot;
  } cases[] = {{535, 10865, 34}, {535, 10867, 36}, {536, 0, 37}, {553, 0, 48}, {580, 0, -1}};
  for (const auto& c : cases) {
    SheetStudy study(c.type, 1);
    study.SetCommandId(c.command);
    const int expected = c.slot >= 0 ? c.slot : GetStudyAlertSlot(c.type);
    EXPECT_EQ(StudyAlertSlotOf(study), expected) << c.type;
    // For 580 the check above compares two computed values, which could agree on a negative one;
    // this check rules that out.
    EXPECT_GE(StudyAlertSlotOf(study), 0) << c.type;
  }
}

TEST_F(StudySheetTest, OkWritesThePagesIntoTheStudyAndCancelLeavesIt) {
  CStudySheetWindows windows(sheets);
  for (bool ok : {false, true}) {
    // A new study for each pass starts the saved count at 0 and brings back colour 3 and the
    // single line.
    SheetStudy study(501, 2);
    study.Style(0) = CStudyLineStyle{3, 1, 0, 23, 0};
    study.SetHorizonLines({CHorizonLine{50.0, 23, 1, 0}});
    // The flag is captured by value because the script stays in the host after the pass has ended.
    sheets.runModal = [ok](CSettingsSheet& sheet) {
      auto* style = dynamic_cast<CPropColorStyle*>(sheet.Page(0));
      auto* lines = dynamic_cast<CPropHorizonLine*>(sheet.Page(1));
      // -1 is neither accepted nor rejected; with a wrong page order nothing is edited and the OK
      // pass fails below.
      if (!style || !lines) return -1;
      sheet.show();
      style->ColorBox()->setCurrentIndex(12);
      // Clears the page's lines through its data, so OK takes the study from one line to none.
      lines->Data().Defaults();
      if (ok)
        sheet.Ok();
      else
        sheet.reject();
      return sheet.result();
    };
    EXPECT_EQ(windows.RunStudySheet(study, nullptr), ok);
    EXPECT_EQ(study.GetStyle(0).color, ok ? 12 : 3) << ok;
    EXPECT_EQ(study.GetHorizonLines().size(), ok ? 0u : 1u) << ok;
    EXPECT_EQ(study.saved, ok ? 1 : 0) << ok;
  }
}

TEST_F(StudySheetTest, InsertSheetsPlacementFirstAndTheVolumePages) {
  CCorvantiViewChart view;
  // No parameter values are passed for these rows, so the "Parameters" caption of 10880 is that of
  // the volume-average colour page, as in the study sheet above.
  const struct {
    int command;
    QStringList captions;
  } cases[] = {
      {10830, {"Placement", "Color/Style", "Horizontal Lines", "Alert"}},
      {10894, {"Color/Style", "Horizontal Lines", "Alert"}},
      {10879, {"Placement", "Color/Style", "Horizontal Lines", "Alert"}},
      {10880, {"Placement", "Parameters", "Horizontal Lines", "Alert"}},
      {10895, {"Placement", "Color/Style", "Horizontal Lines"}},
  };
  for (const auto& c : cases) {
    CStudyInsertInputs inputs;
    PrepareStudyInputs(AppSettings(), c.command, inputs);
    std::unique_ptr<CSettingsSheet> sheet = BuildInsertStudySheet(sheets, view.StudyTarget(), inputs, nullptr);
    EXPECT_EQ(Captions(*sheet), c.captions) << c.command;
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0) << c.command;
    // This sheet has no alert page, so the record still holds the previous row's call and must not
    // be compared.
    if (c.command == 10895) continue;
    EXPECT_TRUE(minder.defaultsMode) << c.command;
    EXPECT_EQ(minder.study, nullptr) << c.command;
    EXPECT_EQ(minder.slot, inputs.alertSlot) << c.command;
    // No study exists yet, so alerts are collected in the inputs, which therefore have to outlive
    // the sheet.
    EXPECT_EQ(minder.target, &inputs.minderItems) << c.command;
  }
  CStudyInsertInputs total;
  PrepareStudyInputs(AppSettings(), 10879, total);
  // The sheet is a temporary that ends with this statement; the page pointer is only compared with
  // null and not kept. Page 0 is the placement page.
  EXPECT_NE(dynamic_cast<CPropColorVolume*>(BuildInsertStudySheet(sheets, view.StudyTarget(), total, nullptr)->Page(1)),
            nullptr);

  CStudyInsertInputs inputs;
  PrepareStudyInputs(AppSettings(), 10830, inputs);
  FakeParams params;
  std::unique_ptr<CSettingsSheet> sheet = BuildInsertStudySheet(sheets, view.StudyTarget(), inputs, &params);
  EXPECT_EQ(Captions(*sheet), (QStringList{"Placement", "Parameters", "Color/Style", "Horizontal Lines", "Alert"}));
  GrabToPng(*sheet, "sheet_insert_study");
}

// The whole command through the chart window: the sheet picks the second
// pane and the left scale, and the fake factory's study lands there.
TEST_F(StudySheetTest, InsertCommandThroughTheChartWindowAttachesToTheChosenPane) {
  CStudySheetCommands commands(sheets);
  // This sets a process-wide pointer to the study windows, which the last line of the test has to
  // clear again.
  InstallStudyWindows(sheets);
  std::unique_ptr<IChartWindowCommands> handler = MakeStudyChartCommands(sheets, commands);
  CChartViewWnd wnd;
  // The window gets a bare pointer; the handler is declared first, so it is destroyed after the
  // window.
  wnd.SetCommandHandler(handler.get());
  CCorvantiViewChart& view = wnd.GetChart();
  view.CreatePaneChart(0, kPaneCandle);
  int made = 0;
  testsupport::ChartHostFake hosts(view);
  hosts.makeStudy = [&made](int type, int, CChart*, CPriceSeries*, bool) -> std::unique_ptr<CChartStudy> {
    ++made;
    return std::make_unique<SheetStudy>(type, 1);
  };
  bool cancel = true;
  // The flag is captured by reference, so the same script serves the cancelled run and the
  // accepted one.
  sheets.runModal = [&cancel](CSettingsSheet& sheet) {
    auto* placement = dynamic_cast<CChartPlacementPage*>(sheet.Page(0));
    if (!placement) return -1;
    placement->PaneList()->setCurrentIndex(1);
    placement->AxisList()->setCurrentIndex(0);
    if (cancel)
      sheet.reject();
    else
      sheet.Ok();
    return sheet.result();
  };
  // A cancelled command still counts as handled, but the factory is not called and the second pane
  // stays without a chart.
  EXPECT_TRUE(wnd.OnCommand(10833));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(view.GetPaneChart(1), nullptr);

  cancel = false;
  EXPECT_TRUE(wnd.OnCommand(10833));
  EXPECT_EQ(made, 1);
  ASSERT_EQ(view.GetPaneStudies(1).size(), 1u);
  // The pane had no chart before, so attaching the study also made it a plain pane.
  EXPECT_EQ(view.GetPaneKind(1), kPanePlain);
  auto* study = dynamic_cast<CStudy*>(view.GetPaneStudies(1)[0].get());
  ASSERT_NE(study, nullptr);
  // Side 10 is what the first entry of the axis list, the left scale, turns into.
  EXPECT_EQ(study->GetScaleSide(), 10);
  EXPECT_EQ(study->GetCommandId(), 10833);

  // The chart-type commands take the same road.
  EXPECT_TRUE(wnd.OnCommand(10812));
  EXPECT_EQ(view.GetPaneKind(0), kPaneRelative);
  EXPECT_FALSE(wnd.OnViewCommand(10700));
  // The installed windows work on the fixture's host, so the global pointer must not outlast it.
  SetStudyWindows(nullptr);
}

}  // namespace CV_TEST_NS
