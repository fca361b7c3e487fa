// The chart's type and insert-study commands without windows: the command
// tables, the inputs a new study's sheet starts from, and what OK, Cancel
// and a study type without a class do to the chart.
#include <gtest/gtest.h>

#include <set>

#include "chart/chart_element.h"
#include "chart/chart_pnf.h"
#include "chart/chart_price.h"
#include "chart/chart_view.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "studies/framework/study_commands.h"
#include "support/chart_host_fake.h"
#include "support/settings_home.h"
#include "support/study_host_fakes.h"

namespace CV_TEST_NS {

// Runs the chart-type and insert-study commands against a real chart view, with the sheet, the
// redraws and the study factory replaced by callbacks. The plain tests check the command tables
// and the inputs prepared for a sheet. The fixture tests go through RunStudyCommand: the scripted
// sheet edits the inputs and answers OK or Cancel, the factory returns a MadeStudy or null, and
// the test reads the panes, the study and the call counters afterwards. The callbacks read ok,
// factoryMakes, pane and side when they run, so a test sets these before it issues the command.
class MadeStudy : public CStudy {
 public:
  // The type is not an argument of the base constructor, so it is written into the 16-bit member
  // afterwards; GetType() then returns what the factory was asked for.
  MadeStudy(int type, CChart* chart, CPriceSeries* series) : CStudy(chart, series, 0) {
    m_type = static_cast<uint16_t>(type);
    m_lineCount = 2;
  }
};

// In the study rows the name id is the command plus 731, as 10830 gives 11561. The last four
// commands are no studies and must all come back as type 500 with name id 10607. 10865 to 10867
// share type 535 and differ in kind alone.
TEST(SheetCommands, StudyTypesAndCaptions) {
  const struct {
    int command;
    int type;
    int kind;
    int nameId;
  } cases[] = {
      {10830, 501, 0, 11561}, {10834, 506, 0, 11565}, {10835, 505, 0, 11566}, {10864, 553, 0, 11595},
      {10865, 535, 0, 11596}, {10866, 535, 1, 11597}, {10867, 535, 2, 11598}, {10868, 536, 0, 11599},
      {10914, 584, 0, 11645}, {10927, 513, 0, 11658}, {10829, 500, 0, 10607}, {10928, 500, 0, 10607},
      {10811, 500, 0, 10607}, {-1, 500, 0, 10607},
  };
  for (const auto& c : cases) {
    // No case expects -7, so a lookup that leaves kind unwritten fails even in the rows that
    // expect 0.
    int kind = -7;
    EXPECT_EQ(GetStudyType(c.command, &kind), c.type) << c.command;
    EXPECT_EQ(kind, c.kind) << c.command;
    EXPECT_EQ(GetStudyNameId(c.command), c.nameId) << c.command;
  }
}

TEST(SheetCommands, EveryStudyCommandHasATypeAndAnAlertSlotOfItsOwn) {
  // A set drops repeats, so its size reaches the number of commands only if no two commands share
  // a slot.
  std::set<int> slots;
  for (int command = kFirstStudyCommand; command <= kLastStudyCommand; ++command) {
    CStudyInsertInputs inputs;
    PrepareStudyInputs(AppSettings(), command, inputs);
    EXPECT_NE(inputs.type, kUnknownStudyType) << command;
    EXPECT_GE(inputs.alertSlot, 0) << command;
    slots.insert(inputs.alertSlot);
  }
  // 10855 and 10856 are two types (527, 528); every command is a type.
  EXPECT_EQ(slots.size(), static_cast<size_t>(kLastStudyCommand - kFirstStudyCommand + 1));
  const struct {
    int command;
    int slot;
  } known[] = {{10865, 34}, {10866, 35}, {10867, 36}, {10868, 37}, {10864, 48}, {10830, 0}, {10862, 33}};
  // Slots do not follow the command numbers: 10864 has slot 48, while its neighbour 10865 has 34.
  for (const auto& k : known) {
    CStudyInsertInputs inputs;
    PrepareStudyInputs(AppSettings(), k.command, inputs);
    EXPECT_EQ(inputs.alertSlot, k.slot) << k.command;
  }
}

TEST(SheetCommands, NewStudyInputsNameTheirLines) {
  // One inputs object serves all three calls, so each call has to replace the names of the one
  // before. Appending would leave seven names after the second call instead of two.
  CStudyInsertInputs inputs;
  PrepareStudyInputs(AppSettings(), 10830, inputs);
  EXPECT_EQ(inputs.lineNames, (std::vector<std::string>{"SMA(9)", "SMA(18)", "SMA(27)", "SMA(50)", "SMA(100)"}));
  PrepareStudyInputs(AppSettings(), 10895, inputs);
  EXPECT_EQ(inputs.lineNames, (std::vector<std::string>{"Short-Term", "Long-Term"}));
  PrepareStudyInputs(AppSettings(), 10885, inputs);
  ASSERT_EQ(inputs.lineNames.size(), 3u);
  // Only the ending is compared, which leaves the text before it free. The size check above must
  // stop the test first, because index 2 would otherwise be read past the end.
  EXPECT_EQ(inputs.lineNames[2].substr(inputs.lineNames[2].size() - 4), "---3");
  // Lines past the type's own keep the neutral style.
  EXPECT_EQ(inputs.styles[11].color, 2);
  EXPECT_EQ(inputs.styles[11].width, 1);
  EXPECT_EQ(inputs.styles[11].barFlags, 0u);
}

// All commands run on one view, so each starts from the pane the previous one left. That is how
// replacement is tested, and not just creation in an empty pane.
TEST(SheetCommands, ChartTypeCommandsReplaceTheMainPane) {
  CCorvantiViewChart view;
  int redraws = 0;
  testsupport::ChartHostFake hosts(view);
  hosts.redraw = [&](int) { ++redraws; };
  ASSERT_TRUE(RunChartTypeCommand(view.StudyTarget(), 10812));
  EXPECT_EQ(view.GetPaneKind(0), kPaneRelative);
  // The pane's kind and its element are stored apart, so both are checked. The cast also yields
  // null when the pane has no element at all.
  EXPECT_NE(dynamic_cast<CChartRelative*>(view.GetPaneChart(0)), nullptr);
  EXPECT_EQ(redraws, 1);
  ASSERT_TRUE(RunChartTypeCommand(view.StudyTarget(), 10817));
  EXPECT_EQ(view.GetPaneKind(0), kPaneHeikinAshi);
  // Point and figure and renko get their elements too; a study command is
  // no chart type.
  ASSERT_TRUE(RunChartTypeCommand(view.StudyTarget(), 10815));
  EXPECT_EQ(view.GetPaneKind(0), kPanePointFigure);
  EXPECT_NE(dynamic_cast<CChartPointFigure*>(view.GetPaneChart(0)), nullptr);
  ASSERT_TRUE(RunChartTypeCommand(view.StudyTarget(), 10816));
  EXPECT_EQ(view.GetPaneKind(0), kPaneRenko);
  EXPECT_NE(dynamic_cast<CChartRenco*>(view.GetPaneChart(0)), nullptr);
  EXPECT_FALSE(RunChartTypeCommand(view.StudyTarget(), 10830));
  EXPECT_EQ(view.GetPaneKind(0), kPaneRenko);
  // The volume family goes to the lower pane and leaves pane 0 alone.
  ASSERT_TRUE(RunChartTypeCommand(view.StudyTarget(), 10819));
  EXPECT_EQ(view.GetPaneKind(0), kPaneRenko);
  EXPECT_EQ(view.GetPaneKind(1), 48);
  ASSERT_TRUE(RunChartTypeCommand(view.StudyTarget(), 10822));
  // The second volume command takes over pane 1 from the first, whose kind was 48.
  EXPECT_EQ(view.GetPaneKind(1), kPaneInterest);
}

// A chart view, a scripted sheet and a study factory that records its calls.
struct StudyCommandTest : ::testing::Test, testsupport::SettingsHome {
  StudyCommandTest() {
    // AppSettings() is shared by the whole test program. It gets the temporary store here because
    // a finished command also stores the chosen styles as defaults.
    AppSettings().SetRegistryStore(store.get());
    hosts.Attach(view);
    hosts.redraw = [this](int) { ++redraws; };
    hosts.makeStudy = [this](int type, int kind, CChart* chart, CPriceSeries* series,
                             bool) -> std::unique_ptr<CChartStudy> {
      // Counted before factoryMakes is looked at, so a call that returns null is still seen as a
      // call.
      ++made;
      madeKind = kind;
      madeChart = chart;
      if (!factoryMakes) return nullptr;
      return std::make_unique<MadeStudy>(type, chart, series);
    };
    commands.runSheet = [this](IChartStudyTarget&, CStudyInsertInputs& inputs) {
      ++sheets;
      // The command and slot are noted before the answer is given, so they show what the sheet was
      // opened with, even on Cancel.
      seen = inputs.command;
      seenSlot = inputs.alertSlot;
      // Cancel returns before anything is written, so the inputs stay as they were prepared.
      if (!ok) return false;
      inputs.pane = pane;
      inputs.scaleSide = side;
      // Colour 17 is the mark that tests look for later, on the new study and in the stored
      // defaults.
      inputs.styles[0].color = 17;
      inputs.horizonLines = {CHorizonLine{50.0, 3, 1, 0}};
      auto item = std::make_unique<CStudyMinderItem>();
      item->SetValueCross(0, 0, 70.0, 0.0, 0.0);
      inputs.minderItems.push_back(std::move(item));
      inputs.soundAlarm = false;
      return true;
    };
  }
  // This body runs before the SettingsHome base is destroyed, so the shared settings let go of the
  // store while it still exists.
  ~StudyCommandTest() override { AppSettings().SetRegistryStore(nullptr); }
  size_t StudyCount() const {
    size_t n = 0;
    // The cast is needed because this method is const and GetPaneStudies is called on a non-const
    // view; only the sizes are read.
    for (int p = 0; p < kChartPanes; ++p) n += const_cast<CCorvantiViewChart&>(view).GetPaneStudies(p).size();
    return n;
  }

  // Declared before hosts, which is attached to it, so the view is destroyed after hosts.
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  testsupport::StudyCommandHostFake commands;
  bool ok = true;
  bool factoryMakes = true;
  // Pane 2 is empty in a new view, so a default run also covers giving an empty pane its element.
  int pane = 2;
  int16_t side = 10;
  // seenSlot and madeKind start at -1 because 0 is a valid slot and a valid kind.
  int sheets = 0, made = 0, redraws = 0, seen = 0, seenSlot = -1, madeKind = -1;
  CChart* madeChart = nullptr;
};

// The three BIAS commands share one type: the factory is told which kind.
TEST_F(StudyCommandTest, TheFactoryIsGivenTheBiasKind) {
  const struct {
    int command;
    int type;
    int kind;
  } cases[] = {{10865, kStudyTypeBIAS, 0}, {10866, kStudyTypeBIAS, 1}, {10867, kStudyTypeBIAS, 2}, {10830, 501, 0}};
  for (const auto& c : cases) {
    // Cleared for each case, so that a kind left from the previous command cannot pass for this
    // one.
    madeKind = -1;
    CStudy* study = RunStudyCommand(commands, view.StudyTarget(), c.command);
    ASSERT_NE(study, nullptr) << c.command;
    EXPECT_EQ(study->GetType(), c.type) << c.command;
    EXPECT_EQ(madeKind, c.kind) << c.command;
  }
}

// The sheet's parameter values reach the study made after it, and only
// when there are some.
TEST_F(StudyCommandTest, TheSheetsParametersAreHandedToTheNewStudy) {
  // The smallest page data that can be built. Its overrides do nothing because the test compares
  // addresses, not values.
  struct Params : CStudyParamData {
    Params() : CStudyParamData(nullptr, 10838, true) {}
    const char* GetPageClassName() const override { return "CTestParaPage"; }
    void LoadValues(const CAppSettings&) override {}
    void ApplyValues(CAppSettings&) override {}
  };
  const CStudyParamData* handed = nullptr;
  CStudy* handedTo = nullptr;
  int calls = 0;
  commands.applyParams = [&](CStudy& study, const CStudyParamData& params) {
    ++calls;
    handedTo = &study;
    handed = &params;
  };
  // The fixture's callback is copied before it is replaced. A wrapper that called
  // commands.runSheet itself would call itself without end.
  auto run = commands.runSheet;
  const CStudyParamData* given = nullptr;
  bool withParams = true;
  commands.runSheet = [&](IChartStudyTarget& v, CStudyInsertInputs& inputs) {
    if (withParams) {
      inputs.params = std::make_unique<Params>();
      // The inputs own the object, so a plain pointer is kept for the comparison below and is
      // never read through.
      given = inputs.params.get();
    }
    return run(v, inputs);
  };
  CStudy* study = RunStudyCommand(commands, view.StudyTarget(), 10838);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(handed, given);
  EXPECT_EQ(handedTo, study);
  // The wrapper holds this flag by reference, so the next run has no parameters and calls must
  // stay at 1.
  withParams = false;
  ASSERT_NE(RunStudyCommand(commands, view.StudyTarget(), 10838), nullptr);
  EXPECT_EQ(calls, 1);
}

TEST_F(StudyCommandTest, OkAttachesTheStudyToTheChosenPaneAndSide) {
  view.CreatePaneChart(0, kPaneCandle);
  view.CreatePaneChart(1, kPanePlain);
  CStudy* study = RunStudyCommand(commands, view.StudyTarget(), 10866);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(seen, 10866);
  EXPECT_EQ(seenSlot, 35);
  // The empty pane was given a plain element first.
  ASSERT_NE(view.GetPaneChart(2), nullptr);
  EXPECT_EQ(view.GetPaneKind(2), kPanePlain);
  // The factory received pane 2's own element, so that element was in place before the study was
  // made.
  EXPECT_EQ(madeChart, view.GetPaneChart(2));
  ASSERT_EQ(view.GetPaneStudies(2).size(), 1u);
  // The pane's list owns the study; the pointer returned by the command is only a view of it.
  EXPECT_EQ(view.GetPaneStudies(2)[0].get(), study);
  EXPECT_EQ(study->GetType(), kStudyTypeBIAS);
  EXPECT_EQ(study->GetScaleSide(), 10);
  EXPECT_EQ(study->GetCommandId(), 10866);
  EXPECT_EQ(study->GetStyle(0).color, 17);
  ASSERT_EQ(study->GetHorizonLines().size(), 1u);
  EXPECT_DOUBLE_EQ(study->GetHorizonLines()[0].value, 50.0);
  EXPECT_EQ(study->GetMinderItems().size(), 1u);
  EXPECT_FALSE(study->GetSoundAlarm());
  // The sheet turned off the sound alarm alone, so the popup notice keeps its starting value.
  EXPECT_TRUE(study->GetPopupNotice());
  EXPECT_GE(redraws, 1);
  // The chosen styles are the type's defaults for the next study.
  StudyLineStyles styles{};
  std::vector<CHorizonLine> lines;
  int count = 0;
  // The last argument is the BIAS kind. 10866 is kind 1, and each kind has a style entry of its
  // own, so asking for kind 0 would read other defaults.
  GetStudyDefaultStyles(AppSettings(), kStudyTypeBIAS, styles, lines, count, 1);
  EXPECT_EQ(styles[0].color, 17);
}

TEST_F(StudyCommandTest, CancelLeavesTheChartAsItWas) {
  ok = false;
  EXPECT_EQ(RunStudyCommand(commands, view.StudyTarget(), 10830), nullptr);
  EXPECT_EQ(sheets, 1);
  // A refused sheet ends the run before the factory is asked, and pane 2 gets no plain element.
  EXPECT_EQ(made, 0);
  EXPECT_EQ(StudyCount(), 0u);
  EXPECT_EQ(view.GetPaneChart(2), nullptr);
  EXPECT_EQ(view.GetPaneKind(2), kPaneEmpty);
}

TEST_F(StudyCommandTest, ATypeWithoutAClassAttachesNothingAndLeavesNoEmptyPane) {
  factoryMakes = false;
  EXPECT_EQ(RunStudyCommand(commands, view.StudyTarget(), 10833), nullptr);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(StudyCount(), 0u);
  // The element given to pane 2 for the study must be gone again once the factory has returned
  // null.
  EXPECT_EQ(view.GetPaneChart(2), nullptr);
  EXPECT_EQ(view.GetPaneKind(2), kPaneEmpty);
  EXPECT_EQ(redraws, 1);
}

TEST_F(StudyCommandTest, WithoutAFactoryOrASheetNothingIsMade) {
  // The sheet is still there at this point and only the maker is gone. The second half removes the
  // sheet as well, and both must return null.
  view.SetStudyMaker(nullptr);
  EXPECT_EQ(RunStudyCommand(commands, view.StudyTarget(), 10833), nullptr);
  EXPECT_EQ(StudyCount(), 0u);
  commands.runSheet = nullptr;
  EXPECT_EQ(RunStudyCommand(commands, view.StudyTarget(), 10833), nullptr);
  EXPECT_EQ(StudyCount(), 0u);
}

TEST_F(StudyCommandTest, UnknownCommandShowsNoSheet) {
  EXPECT_EQ(RunStudyCommand(commands, view.StudyTarget(), 10700), nullptr);
  // The command is turned down before a sheet is opened, not after the user has filled one in.
  EXPECT_EQ(sheets, 0);
  EXPECT_EQ(StudyCount(), 0u);
}

TEST_F(StudyCommandTest, PaneOutOfRangeGoesToTheMainPane) {
  view.CreatePaneChart(0, kPaneCandle);
  // The two values are corrected differently: pane 9 falls back to pane 0 and not to the last
  // pane, while side 40 ends as 11.
  pane = 9;
  side = 40;
  CStudy* study = RunStudyCommand(commands, view.StudyTarget(), 10830);
  ASSERT_NE(study, nullptr);
  ASSERT_EQ(view.GetPaneStudies(0).size(), 1u);
  EXPECT_EQ(study->GetScaleSide(), 11);
  EXPECT_NE(dynamic_cast<CChartCandle*>(view.GetPaneChart(0)), nullptr) << "the price pane keeps its element";
}

}  // namespace CV_TEST_NS
