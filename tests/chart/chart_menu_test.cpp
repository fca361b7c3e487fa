// The chart view's right button without a window: which menu comes for
// what lies under the point and how it is adapted (titles, removed items,
// access flags, the Custom Study pop-up, the paste item, served commands,
// the Chinese layout), and the study commands behind the menus: placement,
// formula edits and deleting a trade signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_context_menu.h"
#include "chart/chart_drawing.h"
#include "chart/chart_element.h"
#include "chart/chart_signal.h"
#include "chart/chart_study.h"
#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "chart_test_util.h"
#include "elem_fixture.h"
#include "fake_tool_clipboard.h"
#include "panes_test_util.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "recording_dc.h"
#include "settings/app_settings.h"
#include "stub_tool.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using charttest::RecordingDC;

// A pane element that reports a trade signal or itself where the test says.
class HitChart : public elemtest::RangeChart {
 public:
  using RangeChart::RangeChart;
  // Both areas are in picture coordinates. A test places them with Around() at spots that no study
  // legend or drawing tool covers.
  CChartRect signalArea;
  CChartRect elementArea;
  // Asks the pane's studies first, so a legend wins over a signal or the element at the same
  // point. Only then do the two areas count, the signal before the element.
  int HitTest(CChartPoint point, int32_t bar, CChartHit& hit) override {
    if (const int study = HitTestStudies(point, bar, hit)) return study;
    // The count is checked because GetSignal(0) needs an attached signal. Once the signal is
    // deleted the area is still set, but the point falls through to elementArea.
    if (signalArea.Contains(point) && GetSignalCount() > 0) {
      hit.signal = GetSignal(0);
      return kHitSignal;
    }
    return elementArea.Contains(point) ? kHitElement : kHitNothing;
  }
};

// A trade signal with a fixed title, which the menu must show in its first item. Its destructor
// counts up through the optional pointer, so a test can see that a delete really destroyed the
// object; the int must live longer than the signal.
class TitledSignal : public CTradeSignal {
 public:
  explicit TitledSignal(int* deleted = nullptr) : m_deleted(deleted) {}
  ~TitledSignal() override {
    if (m_deleted) ++*m_deleted;
  }
  std::string GetTitle() const override { return "Swing Trader System"; }

 private:
  int* m_deleted;
};

// A study with a legend where the test puts it; a user formula when it has
// a formula.
class LegendStudy : public CChartStudy {
 public:
  // A plain study needs only the string id of its name. A user formula passes
  // kStudyNameUserFormula with its own title and technique. The technique is just a pointer to the
  // study: it is not freed here.
  LegendStudy(int nameId, std::string title = {}, CTechnique* technique = nullptr)
      : m_nameId(nameId), m_title(std::move(title)), m_technique(technique) {}
  int GetNameId() const override { return m_nameId; }
  std::string GetTitle() const override { return m_title; }
  CTechnique* GetTechnique() const override { return m_technique; }
  // A formula edit rebinds the study through this setter; GetTechnique() then shows which
  // technique it ended up with.
  void SetTechnique(CTechnique* technique) override { m_technique = technique; }

 private:
  int m_nameId;
  std::string m_title;
  CTechnique* m_technique;
};

// A drawing tool of any family and kind that is hit inside its area.
using AreaTool = charttest::StubTool;

// The user formulas with an edit's bookkeeping; the techniques are only
// compared, never read.
class FakeFormulas : public CChartFormulaLibrary {
 public:
  // The position in this list decides the menu command, 11300 plus the index, so an empty name
  // still uses up a number.
  std::vector<std::string> names;
  // Maps the technique before an edit to the one after it. Tests fill this and the deleted list
  // before they give the edit command, because RunEditor() changes neither.
  std::map<const CTechnique*, CTechnique*> replaced;
  std::vector<const CTechnique*> deleted;
  // Counts ClearEditRecords() calls, to show that one edit clears its records exactly once.
  int cleared = 0;
  std::vector<std::string> editorRuns;
  std::vector<std::string> GetNames() const override { return names; }
  CTechnique* FindTechnique(const std::string&) const override { return nullptr; }
  // Null means the technique was not replaced, which is different from deleted; IsDeleted()
  // answers that separately.
  CTechnique* GetReplacement(const CTechnique* t) const override {
    auto it = replaced.find(t);
    return it == replaced.end() ? nullptr : it->second;
  }
  bool IsDeleted(const CTechnique* t) const override {
    return std::find(deleted.begin(), deleted.end(), t) != deleted.end();
  }
  // Forgets both kinds of record but keeps names and editorRuns, so a test can still read
  // afterwards which formula was opened.
  void ClearEditRecords() override {
    ++cleared;
    replaced.clear();
    deleted.clear();
  }
  bool HasEditor() const override { return true; }
  // Opens nothing and only notes the name, so the command goes straight on to apply the prepared
  // records.
  void RunEditor(const std::string& name) override { editorRuns.push_back(name); }
  bool CanInsertStudy() const override { return false; }
  void InsertStudy(IChartStudyTarget&, int) override {}
};

// Gives a distinct address for each n from 0 to 7 and the same address for the same n, without
// building a technique. The pointers may be compared but not dereferenced, as only a char lies
// behind them.
CTechnique* Technique(int n) {
  static char slots[8];
  return reinterpret_cast<CTechnique*>(&slots[n]);
}

// Copies the global settings when the fixture is built and writes them back when it is destroyed.
// This also happens after a failed assertion, so no change leaks into the next test.
struct SettingsGuard {
  CAppSettings saved = AppSettings();
  ~SettingsGuard() { AppSettings() = saved; }
};

// Text without its '&' marks.
std::string Plain(std::string text) {
  // Removes every mark, so "Place&ment" becomes "Placement". Tests that care where the access key
  // sits compare the raw text instead.
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}

// A daily candle chart of 40 bars in a 600 x 400 picture with a volume
// pane below.
struct MenuFixture : ::testing::Test {
  // Declared before the view and therefore destroyed after it, since the view is given its address
  // in SetUp().
  panestest::RecordingSource source;
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  RecordingDC dc;
  SettingsGuard guard;
  charttest::MapClipboard clipboard;
  FakeFormulas formulas;
  // The access flags the host reports. The lambda in SetUp() reads this member at each call, so a
  // test can change it between two right clicks.
  std::string flags;
  // The element of pane 0, owned by the view. The pointer is good only while that pane keeps this
  // element.
  HitChart* price = nullptr;
  const CChartRect client{0, 0, 600, 400};

  void SetUp() override {
    // The expected captions are English, and the language is a global that some tests switch, so
    // it is set before anything is loaded.
    SetUiLanguage(1);
    hosts.Attach(view);
    // There is no window to repaint; a test that needs a new layout calls DrawChart() itself.
    hosts.redraw = [](int) {};
    view.SetDataSource(&source);
    view.UpdateChartFont(dc);
    // The series has to be in the view before MakeChart() runs, because that hands GetSeries(0) to
    // the new element.
    view.SetSeries(0, charttest::RisingDailySeries(40));
    view.AddSeriesToTimeAxis(0);
    price = &MakeChart(0, kPaneCandle);
    MakeChart(1, kPaneVolumeBars);
    // Drawing lays out the panes. Inside() reads their plot rectangles, so a pane added later
    // needs another DrawChart() before points in it can be taken.
    ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
    hosts.accessFlags = [this] { return flags; };
    view.Interaction().clipboard = &clipboard;
    view.Interaction().formulas = &formulas;
  }
  // Runs after a failed assertion too, so a test that switched to Chinese does not change the
  // captions of the next one.
  void TearDown() override { SetUiLanguage(1); }

  // Builds a pane with an element of the fixed range 90 to 150 and gives it to the view. The
  // returned reference stays good as long as the view keeps the element.
  HitChart& MakeChart(int pane, int16_t kind) {
    view.SetPaneKind(pane, kind);
    CPriceSeries* series[3] = {view.GetSeries(0), nullptr, nullptr};
    // The element gets the address of the pane's own study list, so studies that AddStudy()
    // appends later are seen by its hit test.
    auto element = std::make_unique<HitChart>(&view, series, &view.GetPaneStudies(pane));
    element->SetPaneIndex(pane);
    for (int s = 0; s < 2; ++s) {
      element->hasRange[s] = true;
      element->lo[s] = 90;
      element->hi[s] = 150;
    }
    // Taken before the move, which leaves the unique_ptr empty.
    HitChart& raw = *element;
    view.SetPaneChart(pane, std::move(element));
    view.AddPaneSeries(pane, 0);
    return raw;
  }
  // The middle of the pane's plot plus an offset in pixels. A plot from 0 to 500 across and 0 to
  // 300 down gives (250, 150), and (50, 150) with dx = -200.
  CChartPoint Inside(int pane, int dx = 0, int dy = 0) const {
    const CChartRect plot = view.GetPanePlotRect(pane);
    return {(plot.left + plot.right) / 2 + dx, (plot.top + plot.bottom) / 2 + dy};
  }
  // Puts the legend at the given rectangle, ties the study to the pane's element and hands it to
  // the pane's list. The list holds pointers, so the returned reference survives later additions
  // and a move to another pane.
  LegendStudy& AddStudy(int pane, std::unique_ptr<LegendStudy> study, CChartRect legend) {
    study->SetRect(legend.left, legend.top, legend.right, legend.bottom);
    study->SetChart(view.GetPaneChart(pane));
    LegendStudy& raw = *study;
    view.GetPaneStudies(pane).push_back(std::move(study));
    return raw;
  }
  // Appends the tool to the list of its family and pane. The chart index is set to the same pane,
  // so that the tool and the list it is in agree.
  AreaTool& AddTool(int family, int kind, CChartRect area, int pane = 0) {
    auto tool = std::make_unique<AreaTool>(family, kind, area);
    tool->SetChartIndex(static_cast<int16_t>(pane));
    AreaTool& raw = *tool;
    view.GetDrawingTools().ListOf(family, pane).push_back(std::move(tool));
    return raw;
  }
  // A square reaching r pixels to each side, 12 x 12 by default. Objects 30 pixels apart therefore
  // do not overlap.
  static CChartRect Around(CChartPoint p, int r = 6) { return {p.x - r, p.y - r, p.x + r, p.y + r}; }
  // Looks at the top level only and compares without '&' marks. The result points into the menu,
  // so the menu must outlive it; null means there is no such pop-up.
  static const CChartMenuEntry* Popup(const CChartMenu& menu, const std::string& text) {
    for (const CChartMenuEntry& e : menu.items)
      if (e.kind == CChartMenuEntry::kPopup && Plain(e.text) == text) return &e;
    return nullptr;
  }
};

// Places objects side by side in one price pane, right-clicks each and compares the menu id, the
// first caption and the full command list. All cases run on one view, so a selection left by one
// click must not show in the next menu.
TEST_F(MenuFixture, WhatLiesUnderThePointChoosesTheMenuAndItsItems) {
  // One object of each kind at its own place in the price pane.
  const CChartPoint legendPoint = Inside(0, -200, -60);
  AddStudy(0, std::make_unique<LegendStudy>(10607), Around(legendPoint, 10));
  AddTool(kToolFamilyCVLines, 1, Around(legendPoint, 10));  // under the legend
  // The same name id rule as for any study, but a user formula shows its own title and gets one
  // more command, 33501, for its editor.
  AddStudy(0, std::make_unique<LegendStudy>(kStudyNameUserFormula, "MYRSI", Technique(0)),
           Around(Inside(0, -200, 40), 10));
  // Two kinds of one family share menu 591 but not the items: kind 4 also has 33425, which the fan
  // lacks.
  AddTool(kToolFamilyCVLines, 2, Around(Inside(0, -150, 0)));
  AddTool(kToolFamilyCVLines, 4, Around(Inside(0, -120, 0)));
  AddTool(kToolFamilyFibonacci, 3, Around(Inside(0, -90, 0)));
  AddTool(kToolFamilyFibonacci, 1, Around(Inside(0, -60, 0)));
  AddTool(kToolFamilyLines, 4, Around(Inside(0, -30, 0)));
  AddTool(kToolFamilyLines, 2, Around(Inside(0, 0, 0)));
  // This one signal serves two cases: a hit on the signal itself, and a hit on the element of the
  // pane that carries it.
  price->AttachSignal(std::make_unique<TitledSignal>());
  price->signalArea = Around(Inside(0, 60, 0));
  price->elementArea = Around(Inside(0, 120, 0));
  CChartComment comment;
  comment.rect = Around(Inside(0, 180, 0), 8);
  view.GetComments().push_back(comment);
  // Two pixels inside the pane's right edge lies beyond the plot, on the value scale. Pane 1 is
  // used so that the pane remembered later can be told from pane 0.
  const CChartPoint axis{view.GetPaneRect(1).right - 2, Inside(1).y};

  struct Case {
    const char* name;
    CChartPoint point;
    int menu;
    std::string first;          // the first item's text
    std::vector<int> commands;  // every command, in order
  };
  // Objects with a name show it followed by this text; the comment and the scale menu have
  // captions of their own.
  const std::string suffix = " &Property...";
  const std::vector<Case> cases = {
      {"a study legend over a tool", legendPoint, 541, LoadResString(10607) + suffix, {33447, 33500, 11000}},
      {"a user formula's legend", Inside(0, -200, 40), 541, "MYRSI" + suffix, {33447, 33500, 33501, 11000}},
      {"a value scale", axis, 22004, "Rescale &Y-Axis", {22004}},
      {"a comment", Inside(0, 180, 0), 541, "Comment Property", {33447, 11000}},
      {"a Gann fan", Inside(0, -150, 0), 591, "Gann Fan" + suffix, {33504, 8063, 11000}},
      {"a Raff channel", Inside(0, -120, 0), 591, "Raff Regression Channel" + suffix, {33504, 8063, 11000, 33425}},
      {"Fibonacci time zones", Inside(0, -90, 0), 500, "Fibonacci Time Zones" + suffix, {15200, 8063, 11000}},
      {"Fibonacci retracements",
       Inside(0, -60, 0),
       500,
       "Fibonacci Retracements" + suffix,
       {15200, 8063, 11000, 33485, 33425}},
      {"a horizontal line", Inside(0, -30, 0), 493, "Horizontal Line" + suffix, {33365, 8063, 11000}},
      {"a parallel line", Inside(0, 0, 0), 493, "Parallel Line" + suffix, {33365, 8063, 11000, 33425}},
      {"a trade signal", Inside(0, 60, 0), 541, "Swing Trader System" + suffix, {33447, 11000}},
      {"the element of a pane with a signal", Inside(0, 120, 0), 541, "Swing Trader System" + suffix, {33447, 11000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CChartMenu menu = view.OnRButtonDown(0, c.point);
    ASSERT_EQ(menu.id, c.menu);
    // Checked with ASSERT, since front() on an empty list is undefined.
    ASSERT_FALSE(menu.items.empty());
    EXPECT_EQ(menu.items.front().text, c.first);
    EXPECT_EQ(menu.Commands(), c.commands);
    EXPECT_EQ(view.Interaction().rightClick.x, c.point.x);
    EXPECT_EQ(view.Interaction().rightClick.y, c.point.y);
  }
  // The study's own Delete and Placement texts.
  const CChartMenu study = view.OnRButtonDown(0, legendPoint);
  EXPECT_EQ(study.Find(33500)->text, "Place&ment");
  EXPECT_EQ(study.Find(11000)->text, "&Delete");
  // The tool shares the legend's rectangle, so this shows that the study was selected and not the
  // tool beneath it.
  EXPECT_EQ(view.GetSelectedObject(), view.GetPaneStudies(0).front().get());
  // The scale menu's pane is the pane rescaled.
  view.OnRButtonDown(0, axis);
  EXPECT_EQ(view.Interaction().lastHitPane, 1);
  // Nothing there: the chart menu, nothing selected.
  const CChartMenu chart = view.OnRButtonDown(0, Inside(0, 240, 100));
  // The point is 100 pixels below the row of objects and far right of both legends, so it misses
  // every area placed above.
  EXPECT_EQ(chart.id, 10698);
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
  EXPECT_EQ(chart.Find(10959), nullptr) << "the price pane cannot be deleted from here";
}

// Counted from 0, position 3 of the flags grants the export, 6 the custom studies and 7 the
// floating window. Only '1' grants, as the row of '2' shows, and a missing position counts as
// refused.
TEST_F(MenuFixture, ChartMenuOffersExportFloatAndCustomStudiesByTheAccessFlags) {
  // The empty name in the middle shows that numbering goes by position and does not skip it.
  formulas.names = {"MYRSI", "", "BANDS"};
  struct Case {
    bool online;
    const char* flags;
    bool exportData, floatWindow, custom;
  };
  const Case cases[] = {
      {false, "", false, false, false},
      {false, "11111111", false, false, true},  // rights need the login, formulas only the flag
      {true, "", false, false, false},
      {true, "00010000", true, false, false},
      {true, "00000001", false, true, false},
      {true, "00000010", false, false, true},
      {true, "0001001", true, false, true},  // too short for position 7
      {true, "11111111", true, true, true},
      {true, "22222222", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.online ? "online " : "offline ") + c.flags);
    // Login and flags are both changed between clicks, so the menu has to read them anew each time
    // it is built.
    source.loggedIn = c.online;
    flags = c.flags;
    const CChartMenu menu = view.OnRButtonDown(0, Inside(0));
    ASSERT_EQ(menu.id, 10698);
    EXPECT_EQ(menu.Find(11003) != nullptr, c.exportData);
    EXPECT_EQ(menu.Find(11166) != nullptr, c.floatWindow);
    EXPECT_EQ(menu.Find(11104) != nullptr, c.custom);
    // What the rights do not touch is always there.
    EXPECT_NE(menu.Find(11165), nullptr);
    EXPECT_NE(menu.Find(10823), nullptr);
  }

  // The Custom Study pop-up: fifth in the Study pop-up, the editor, a
  // separator, then one item per formula from 11300 in library order.
  source.loggedIn = true;
  flags = "00000010";
  const CChartMenu menu = view.OnRButtonDown(0, Inside(1));
  // Guards the fixed indexes 2 and 3 that follow.
  ASSERT_GE(menu.items.size(), 4u);
  EXPECT_EQ(menu.items[2].command, 10959) << "a volume pane can be deleted";
  EXPECT_EQ(menu.items[3].kind, CChartMenuEntry::kSeparator);
  const CChartMenuEntry* study = Popup(menu, "Study");
  ASSERT_NE(study, nullptr);
  // The entries are counted from 0, so index 5 needs at least six of them.
  ASSERT_GT(study->items.size(), 5u);
  const CChartMenuEntry& custom = study->items[5];
  EXPECT_EQ(custom.text, "Custom Study");
  // The editor, the separator and three names make five entries; "BANDS", third in the library,
  // gets 11302 although the name before it is empty.
  ASSERT_EQ(custom.items.size(), 5u);
  EXPECT_EQ(custom.items[0].command, 11104);
  EXPECT_EQ(custom.items[1].kind, CChartMenuEntry::kSeparator);
  EXPECT_EQ(custom.items[2].command, 11300);
  EXPECT_EQ(custom.items[2].text, "MYRSI");
  EXPECT_EQ(custom.items[3].command, 11301);
  EXPECT_EQ(custom.items[3].text, "");
  EXPECT_EQ(custom.items[4].command, 11302);
  // The split pop-up closes the menu; no paste without a tool on the clipboard.
  EXPECT_EQ(Plain(menu.items.back().text), "Split Window");
  EXPECT_EQ(menu.Find(8064), nullptr);
  // The key alone is enough for the paste item to appear; the value "x" is no tool's data. The
  // item then comes after the split pop-up.
  clipboard.data["GannLine"] = "x";
  EXPECT_EQ(view.OnRButtonDown(0, Inside(1)).items.back().command, 8064);
}

// The Study pop-up files each offered study: the averages in "Moving
// Average", the classic studies in the pop-up itself after it, the rest in
// "Other" before it; the Custom Study pop-up still goes fifth.
TEST_F(MenuFixture, TheStudyPopUpFilesStudiesUnderOtherMovingAverageOrItself) {
  // The three groups are mixed on purpose: each group must keep the order in which its studies
  // were offered.
  view.Interaction().studyCommands = {{10830, "SMA"}, {10846, "PCI"}, {10833, "RSI"},  {10895, "GMMA"},
                                      {10918, "HMA"}, {10840, "PAR"}, {10902, "VAMA"}, {10888, "INV"},
                                      {10926, "ADR"}, {10927, "WMS"}, {10893, "SPD"}};
  // Takes the commands of one level and skips separators and pop-ups, so a study filed one level
  // too deep would be missed.
  const auto commandsOf = [](const std::vector<CChartMenuEntry>& items) {
    std::vector<int> out;
    for (const CChartMenuEntry& e : items)
      if (e.kind == CChartMenuEntry::kCommand) out.push_back(e.command);
    return out;
  };
  struct Case {
    const char* flags;
    size_t other;  // the position of "Other" in the Study pop-up
  };
  // The Custom Study pop-up takes index 5 when position 6 of the flags is '1', which pushes
  // "Other" and all after it down by one.
  for (const Case& c : {Case{"00000000", 5}, Case{"00000010", 6}}) {
    SCOPED_TRACE(c.flags);
    flags = c.flags;
    const CChartMenu menu = view.OnRButtonDown(0, Inside(0));
    const CChartMenuEntry* study = Popup(menu, "Study");
    ASSERT_NE(study, nullptr);
    ASSERT_GT(study->items.size(), c.other + 6);
    const CChartMenuEntry& other = study->items[c.other];
    EXPECT_EQ(other.text, "Other");
    EXPECT_EQ(commandsOf(other.items), (std::vector<int>{10846, 10918, 10926, 10893}));
    const CChartMenuEntry& averages = study->items[c.other + 1];
    EXPECT_EQ(averages.text, "Moving Average");
    EXPECT_EQ(commandsOf(averages.items), (std::vector<int>{10830, 10895, 10902}));
    // The four entries after "Other" and "Moving Average", from other + 2 up to but not including
    // other + 6. The separator right behind them is checked next.
    const std::vector<CChartMenuEntry> rest(study->items.begin() + static_cast<std::ptrdiff_t>(c.other + 2),
                                            study->items.begin() + static_cast<std::ptrdiff_t>(c.other + 6));
    EXPECT_EQ(commandsOf(rest), (std::vector<int>{10833, 10840, 10888, 10927}));
    EXPECT_EQ(study->items[c.other + 6].kind, CChartMenuEntry::kSeparator);
  }
  // The pop-up's caption in the Chinese menus.
  SetUiLanguage(2);
  const CChartMenu chinese = view.OnRButtonDown(0, Inside(0));
  ASSERT_NE(chinese.Find(10846), nullptr);
  // The caption is compared as raw bytes, two levels deep. It only counts as found when the pop-up
  // holds items.
  bool found = false;
  for (const CChartMenuEntry& e : chinese.items)
    for (const CChartMenuEntry& p : e.items)
      if (p.kind == CChartMenuEntry::kPopup && p.text == "\xA8\xE4\xA5\xA6") found = !p.items.empty();
  EXPECT_TRUE(found);
}

// An item can be grey for two reasons: the host serves no such command, or the view refuses it at
// the moment. Both are covered here, along with items that must stay enabled.
TEST_F(MenuFixture, CommandsWithoutAHandlerAndRefusedCommandsAreDisabled) {
  hosts.isServed = [](int command) { return command != 10823 && command != 33504; };
  const CChartMenu chart = view.OnRButtonDown(0, Inside(0));
  EXPECT_FALSE(chart.Find(10823)->enabled);
  EXPECT_TRUE(chart.Find(10970)->enabled);
  // Nothing selected: Delete is refused by the view.
  EXPECT_FALSE(chart.Find(11000)->enabled);
  // The right click selects this tool, so Delete, refused a moment ago, becomes available in the
  // same view.
  AddTool(kToolFamilyCVLines, 1, Around(Inside(0, 40, 0)));
  const CChartMenu tool = view.OnRButtonDown(0, Inside(0, 40, 0));
  EXPECT_FALSE(tool.Find(33504)->enabled);
  EXPECT_TRUE(tool.Find(11000)->enabled);
  EXPECT_TRUE(tool.Find(8063)->enabled);
}

TEST_F(MenuFixture, ChineseChartMenusHoldZoomAndRecordItemsInTheMenuItself) {
  struct Case {
    int language;
    bool inMenu;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE(c.language);
    // Loads the bare menu without a view, so neither access flags nor the selection play a part.
    const CChartMenu menu = LoadChartMenu(kChartMenuChart, c.language);
    std::vector<int> top;
    for (const CChartMenuEntry& e : menu.items)
      if (e.kind == CChartMenuEntry::kCommand) top.push_back(e.command);
    for (int command : {10656, 10655, 10969, 10973, 10977, 10974, 10975, 10976}) {
      // Compares two booleans: in Chinese the command must stand exactly once at the top level, in
      // English not at all. Find() also looks into pop-ups, so the next check holds for both.
      EXPECT_EQ(std::count(top.begin(), top.end(), command) == 1, c.inMenu) << command;
      EXPECT_NE(menu.Find(command), nullptr) << command;
    }
    // Every language has the same commands.
    std::vector<int> commands = menu.Commands();
    std::vector<int> english = LoadChartMenu(kChartMenuChart, 1).Commands();
    std::sort(commands.begin(), commands.end());
    std::sort(english.begin(), english.end());
    EXPECT_EQ(commands, english);
  }
  // The Chinese captions are their own code pages' bytes.
  EXPECT_EQ(LoadChartMenu(kChartMenuObject, 2).Find(11000)->text, "\xA7R\xB0\xA3(&D)");
  EXPECT_EQ(LoadChartMenu(kChartMenuObject, 3).Find(11000)->text, "\xC9\xBE\xB3\xFD(&D)");
}

TEST_F(MenuFixture, PlacementMovesAStudyAndAnEmptiedStudyPaneGoes) {
  // A study alone in a studies-only pane 2.
  MakeChart(2, kPanePlain);
  // Pane 2 is new and has no rectangle until the chart is drawn again; Inside(2) depends on it.
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  LegendStudy& study = AddStudy(2, std::make_unique<LegendStudy>(10607), Around(Inside(2, -200, 0), 10));
  int askedPane = -1;
  // The sheet receives the study's present pane by reference and writes the chosen pane and side
  // back. The incoming pane is noted before it is overwritten.
  hosts.runPlacementSheet = [&](int& pane, int16_t& side) {
    askedPane = pane;
    pane = 0;
    side = 10;
    return true;
  };
  // The right click selects the study that the Placement command then works on.
  ASSERT_EQ(view.OnRButtonDown(0, Inside(2, -200, 0)).id, 541);
  ASSERT_TRUE(view.OnChartCommand(33500));
  EXPECT_EQ(askedPane, 2);
  ASSERT_EQ(view.GetPaneStudies(0).size(), 1u);
  // The same object has to arrive in pane 0, not a copy, and its side and chart must follow it.
  EXPECT_EQ(view.GetPaneStudies(0).front().get(), &study);
  EXPECT_EQ(study.GetScaleSide(), 10);
  EXPECT_EQ(study.GetChart(), view.GetPaneChart(0));
  EXPECT_EQ(view.GetPaneChart(2), nullptr) << "the emptied study pane went";

  // Cancelled: nothing moves.
  hosts.runPlacementSheet = [](int& pane, int16_t&) {
    pane = 3;
    return false;
  };
  view.OnRButtonDown(0, Inside(0, -200, 0));
  view.OnChartCommand(33500);
  EXPECT_EQ(view.GetPaneStudies(0).size(), 1u);
  EXPECT_EQ(view.GetPaneChart(3), nullptr);
}

TEST_F(MenuFixture, FormulaEditsRebindReplacedStudiesAndDropDeletedOnes) {
  MakeChart(2, kPanePlain);
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  // Three studies for three outcomes: this formula is replaced, the one alone in pane 2 is
  // deleted, and the plain study has no technique and must be left alone.
  LegendStudy& kept = AddStudy(0, std::make_unique<LegendStudy>(kStudyNameUserFormula, "A", Technique(0)),
                               Around(Inside(0, -200, 0), 10));
  AddStudy(2, std::make_unique<LegendStudy>(kStudyNameUserFormula, "B", Technique(1)), Around(Inside(2, -200, 0), 10));
  LegendStudy& other = AddStudy(0, std::make_unique<LegendStudy>(10607), Around(Inside(0, -200, 40), 10));
  // Stands for what the user does in the editor: technique 0 becomes 2, technique 1 is deleted.
  formulas.replaced[Technique(0)] = Technique(2);
  formulas.deleted = {Technique(1)};
  // Cleared first, so that the flag seen later can only come from the rebinding.
  kept.SetNeedRecalc(false);

  ASSERT_EQ(view.OnRButtonDown(0, Inside(0, -200, 0)).Find(33501) != nullptr, true);
  ASSERT_TRUE(view.OnChartCommand(33501));
  EXPECT_EQ(formulas.editorRuns, std::vector<std::string>{"A"});
  EXPECT_EQ(kept.GetTechnique(), Technique(2));
  EXPECT_TRUE(kept.NeedsRecalc());
  EXPECT_EQ(other.GetTechnique(), nullptr);
  EXPECT_EQ(view.GetPaneStudies(0).size(), 2u);
  EXPECT_EQ(view.GetPaneChart(2), nullptr) << "the deleted formula's pane went with it";
  // The records are cleared after use; otherwise the next edit would apply them again.
  EXPECT_EQ(formulas.cleared, 1);

  // Not a user formula: the editor is not opened.
  view.OnRButtonDown(0, Inside(0, -200, 40));
  view.OnChartCommand(33501);
  EXPECT_EQ(formulas.editorRuns.size(), 1u);
}

// The signal belongs to the price element, so Delete has to go through it: the count drops to 0,
// the destructor runs exactly once, and the selection is dropped because it would point to a
// destroyed object.
TEST_F(MenuFixture, DeleteOnATradeSignalDestroysIt) {
  int deleted = 0;
  price->AttachSignal(std::make_unique<TitledSignal>(&deleted));
  price->signalArea = Around(Inside(0, 60, 0));
  ASSERT_EQ(view.OnRButtonDown(0, Inside(0, 60, 0)).id, 541);
  ASSERT_TRUE(view.OnChartCommand(11000));
  EXPECT_EQ(price->GetSignalCount(), 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
}

}  // namespace CV_TEST_NS
