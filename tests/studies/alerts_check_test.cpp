// Alert items of a study checked against the two newest completed values
// of its lines: when they fire, what the alert centre receives, and the
// notice and sound that follow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/elem_fixture.h"
#include "platform/strings.h"
#include "shell/alerts/alert_sink.h"
#include "studies/framework/study.h"

namespace CV_TEST_NS {

// One AddAlert call, kept as copies so that a test can look at it after the check has returned.
struct SinkEntry {
  std::string symbol;
  std::string description;
  std::string content;
  uint64_t viewId = 0;
};

// Stands in for the alert centre. Entries pile up over several checks, so tests that loop over
// cases clear them before each one.
class FakeSink : public CAlertSink {
 public:
  std::vector<SinkEntry> entries;
  bool AddAlert(const std::string& symbol, const std::string& description, const std::string& content,
                uint64_t viewId) override {
    entries.push_back({symbol, description, content, viewId});
    return true;
  }
};

// Replaces the study's windows: the property sheet is never run, sounds are only counted, and the
// notice is a real CMinderNoticeDlg whose ownership passes to the caller, so its state and text
// can be tested.
class FakeWindows : public CStudyWindows {
 public:
  int sounds = 0;
  bool RunStudySheet(CStudy&, CStudyParamData*) override { return false; }
  std::unique_ptr<CMinderNoticeDlg> MakeNoticeDlg() override { return std::make_unique<CMinderNoticeDlg>(); }
  void PlayMinderSound() override { ++sounds; }
};

// An RSI-like study: line 0 "RSI", line 1 "MA"; 2 names, so other line 2
// is the current price.
class AlertStudy : public CStudy {
 public:
  // The recalculation flag is cleared because the line values are written by hand through SetLine
  // and are not computed from the series.
  AlertStudy(CChart* chart, CPriceSeries* series) : CStudy(chart, series, 0) {
    m_type = 504;
    m_lineCount = 2;
    m_needRecalc = 0;
  }
  std::string GetTitle() const override { return "RSI"; }
  // Replaces the whole line, giving each value its position as bar index. An empty vector leaves
  // the line without points.
  void SetLine(int line, const std::vector<double>& values) {
    CStudyValueArray& out = Values(line);
    out.clear();
    for (size_t i = 0; i < values.size(); ++i) out.push_back({static_cast<int32_t>(i), values[i]});
  }
};

// Builds an item that compares a line with a fixed value; condition 0 is upwards and 2 downwards.
// With both band ends left at 0 the item has no band.
std::unique_ptr<CStudyMinderItem> ValueItem(int line, int condition, double value, double from = 0, double to = 0) {
  auto item = std::make_unique<CStudyMinderItem>();
  item->SetValueCross(line, condition, value, from, to);
  return item;
}

std::unique_ptr<CStudyMinderItem> LineItem(int line, int condition, int other, double from = 0, double to = 0) {
  auto item = std::make_unique<CStudyMinderItem>();
  item->SetLineCross(line, condition, other, from, to);
  return item;
}

// Closes 100..119 in series 0 ("00005", "HSBC HOLDINGS"), one study in pane 0.
struct AlertCheck : elemtest::ElementFixture {
  FakeSink sink;
  FakeWindows windows;
  std::unique_ptr<AlertStudy> study;

  // The series has to exist before the study is made, because the study is given its pointer. The
  // two blanks after the series name are there on purpose: they must not show up in the symbol
  // text of an entry.
  void SetUp() override {
    ElementFixture::SetUp();
    SetAlertSink(&sink);
    SetStudyWindows(&windows);
    view.SetSeriesSymbol(0, "00005", true);
    view.SetSeriesName(0, 1, "HSBC HOLDINGS  ");
    AddSeries(0, 20);
    MakeChart(kPaneKindStudies);
    study = std::make_unique<AlertStudy>(chart, view.GetSeries(0));
  }
  // The study goes first, while its chart and the fake windows still exist. The two global
  // pointers are then cleared, since they refer to members of this fixture and would dangle in the
  // next test.
  void TearDown() override {
    study.reset();
    SetStudyWindows(nullptr);
    SetAlertSink(nullptr);
  }

  // The contents in the order they arrived, so one comparison checks which items fired and in what
  // sequence.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const SinkEntry& e : sink.entries) out.push_back(e.content);
    return out;
  }
};

// An upward crossing needs the older value strictly below the limit and the newer one at or above
// it. For {9.8, 10.1, 3} and limit 10 the pair is 9.8 and 10.1, so it fires, and the 3 of the bar
// in progress plays no part. {10, 10.5, 0} does not fire because 10 is not below 10. Downwards is
// the mirror image: -1 is above -1.5 and the next value reaches it.
TEST_F(AlertCheck, ValueCrossingsUseTheTwoNewestCompletedValues) {
  const struct {
    const char* name;
    std::vector<double> line;  // ..., count-3, count-2, bar in progress
    int condition;
    double value;
    const char* message;  // null: does not fire
  } cases[] = {
      {"in progress crossing is not seen", {9.8, 9.9, 10.1}, 0, 10, nullptr},
      {"completed crossing fires", {9.8, 10.1, 3}, 0, 10, "RSI crossed 10 upwards"},
      {"whatever the newest value", {9.8, 10.1, 50}, 0, 10, "RSI crossed 10 upwards"},
      {"reaching the value counts", {9.5, 10, 0}, 0, 10, "RSI crossed 10 upwards"},
      {"starting at the value does not", {10, 10.5, 0}, 0, 10, nullptr},
      {"older values are not looked at", {1, 20, 20, 20}, 0, 10, nullptr},
      {"downwards", {-1, -1.5, 0}, 2, -1.5, "RSI crossed -1.5 downwards"},
      {"downwards, starting at the value", {-1.5, -2, 0}, 2, -1.5, nullptr},
      {"downwards the wrong way", {-2, -1, 0}, 2, -1.5, nullptr},
      {"condition outside 0-3", {9.8, 10.1, 3}, 4, 10, nullptr},
  };
  for (const auto& c : cases) {
    sink.entries.clear();
    study->SetLine(0, c.line);
    CStudyMinderList list;
    list.push_back(ValueItem(0, 0, c.value));
    // Set directly on the item so that the out-of-range condition 4 reaches CheckMinder as it
    // stands.
    list.back()->m_condition = c.condition;
    study->SetMinderList(std::move(list));
    study->CheckMinder();
    if (c.message) {
      ASSERT_EQ(sink.entries.size(), 1u) << c.name;
      EXPECT_EQ(sink.entries[0].content, c.message) << c.name;
    } else {
      EXPECT_TRUE(sink.entries.empty()) << c.name;
    }
  }
}

// Each line crosses 15 upwards, so the band alone decides. It is tested against the newer
// completed value, not the older one or the limit: with the band 16-20 and the values 14 and 16,
// both 14 and 15 lie outside, yet the item fires because 16 is on the edge. The ends may come in
// either order. A band counts as absent only when both ends are practically 0, so 0 to 0.5 is a
// real band and 22 falls outside it.
TEST_F(AlertCheck, BandsLimitWhereTheLineMayCross) {
  const struct {
    const char* name;
    double from, to;
    std::vector<double> line;
    bool fires;
  } cases[] = {
      {"inside", 10, 20, {14, 16, 0}, true},
      {"reversed band is the same band", 20, 10, {14, 16, 0}, true},
      {"outside", 10, 20, {14, 22, 0}, false},
      {"reversed, outside", 20, 10, {14, 22, 0}, false},
      {"ends included", 20, 16, {14, 16, 0}, true},
      {"a band of almost nothing is no band", 0.000001, -0.000001, {14, 22, 0}, true},
      {"one end away from 0 makes a band", 0, 0.5, {14, 22, 0}, false},
  };
  for (const auto& c : cases) {
    sink.entries.clear();
    study->SetLine(0, c.line);
    CStudyMinderList list;
    list.push_back(ValueItem(0, 0, 15, c.from, c.to));
    study->SetMinderList(std::move(list));
    study->CheckMinder();
    EXPECT_EQ(sink.entries.size(), c.fires ? 1u : 0u) << c.name;
  }
}

// Both lines are read at the same two completed positions. RSI 5 then 12 against MA 10 then 11
// fires upwards, since 5 is below 10 and 12 is at least 11; starting level at 10 does not. The
// direction belongs to the item's own line, so MA falling through RSI is no downward crossing of
// RSI. Against the price, the completed pair of the line meets the two newest closes: 117 is below
// 118 and 120 is above 119.
TEST_F(AlertCheck, LineAndPriceCrossings) {
  const struct {
    const char* name;
    std::vector<double> line0, line1;
    int condition;
    int other;
    const char* message;
  } cases[] = {
      {"crosses the other line upwards", {5, 12, 0}, {10, 11, 0}, 1, 1, "RSI crossed MA upwards"},
      {"meets it", {5, 11, 0}, {10, 11, 0}, 1, 1, "RSI crossed MA upwards"},
      {"was level with it before", {10, 12, 0}, {10, 11, 0}, 1, 1, nullptr},
      {"crosses it downwards", {15, 9, 0}, {10, 11, 0}, 3, 1, "RSI crossed MA downwards"},
      {"MA crosses RSI", {10, 11, 0}, {15, 9, 0}, 3, 1, nullptr},
      // Closes end ...118, 119: the newest bar's close and the one before.
      {"crosses the price", {117, 120, 0}, {}, 1, 2, "RSI crossed Current Price upwards"},
      {"stays below the price", {117, 118.5, 0}, {}, 1, 2, nullptr},
      {"drops through the price", {121, 118, 0}, {}, 3, 2, "RSI crossed Current Price downwards"},
  };
  for (const auto& c : cases) {
    sink.entries.clear();
    study->SetLine(0, c.line0);
    study->SetLine(1, c.line1);
    CStudyMinderList list;
    list.push_back(LineItem(0, c.condition, c.other));
    study->SetMinderList(std::move(list));
    study->CheckMinder();
    if (c.message) {
      ASSERT_EQ(sink.entries.size(), 1u) << c.name;
      EXPECT_EQ(sink.entries[0].content, c.message) << c.name;
    } else {
      EXPECT_TRUE(sink.entries.empty()) << c.name;
    }
  }
}

// A check needs three points in a line: two completed ones and the bar in progress. Items that
// touch the two-point line are passed over without ending the loop, so the later ones still get
// their turn. The last item fires because 5 is below 12 and the newer value reaches 12 exactly.
TEST_F(AlertCheck, AShortLineSkipsOnlyItsOwnItems) {
  study->SetLine(0, {5, 12, 0});
  study->SetLine(1, {11, 0});  // two points: no completed pair yet
  CStudyMinderList list;
  list.push_back(ValueItem(1, 0, 10));  // watches the short line
  list.push_back(LineItem(0, 1, 1));    // compares with the short line
  list.push_back(ValueItem(0, 0, 10));  // still checked
  list.push_back(ValueItem(0, 2, 10));  // does not fire
  list.push_back(LineItem(0, 1, 2));    // RSI 5 -> 12 against closes 118 -> 119: no
  list.push_back(ValueItem(0, 0, 12));  // fires too
  study->SetMinderList(std::move(list));
  study->CheckMinder();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"RSI crossed 10 upwards", "RSI crossed 12 upwards"}));
}

// A watched line must be 0 or 1, and the other line may also be 2 for the price, so 3 is the first
// one out of range. Negative and huge numbers must be turned down before they are used as an
// index.
TEST_F(AlertCheck, ItemsNamingLinesTheStudyDoesNotHaveAreSkipped) {
  study->SetLine(0, {5, 12, 0});
  study->SetLine(1, {10, 11, 0});
  // Out of range lines, as a damaged or foreign chart file may carry.
  CStudyMinderList list;
  list.push_back(ValueItem(-1, 0, 10));
  list.push_back(ValueItem(2, 0, 10));
  list.push_back(ValueItem(1000, 0, 10));
  list.push_back(LineItem(0, 1, -7));
  list.push_back(LineItem(0, 1, 3));
  list.push_back(LineItem(0, 1, 1 << 30));
  // An empty pointer in the list is passed over like the bad line numbers.
  list.push_back(nullptr);
  // The valid item comes last, so its message proves that the loop got past the bad ones before
  // it.
  list.push_back(LineItem(0, 1, 1));
  study->SetMinderList(std::move(list));
  study->CheckMinder();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"RSI crossed MA upwards"}));
}

TEST_F(AlertCheck, TheEntryNamesTheChartAndItsNewestBar) {
  study->SetLine(0, {9, 11, 0});
  CStudyMinderList list;
  list.push_back(ValueItem(0, 0, 10));
  study->SetMinderList(std::move(list));
  study->CheckMinder();
  // Nothing has changed since the first check, yet the item fires again: a check keeps no memory
  // of crossings it has already reported.
  study->CheckMinder();
  ASSERT_EQ(sink.entries.size(), 2u);
  const SinkEntry& e = sink.entries[0];
  // Built from the series name without its trailing blanks, followed by the symbol in brackets.
  EXPECT_EQ(e.symbol, "HSBC HOLDINGS(00005)");
  EXPECT_FALSE(e.description.empty());
  EXPECT_EQ(e.description, view.GetLastBarDateText());
  // The view keeps one id for all its alerts.
  EXPECT_NE(e.viewId, 0u);
  EXPECT_EQ(sink.entries[1].viewId, e.viewId);
  EXPECT_EQ(view.GetAlertViewId(), e.viewId);

  // An id the window gave the view is the one used.
  view.SetAlertViewId(4242);
  // The id is looked up again at each check, so a change takes effect with the next entry.
  study->CheckMinder();
  EXPECT_EQ(sink.entries.back().viewId, 4242u);
}

// The same message goes to two places and is trimmed for only one of them. The alert centre gets
// it without the three trailing blanks, while the notice shows it as the text table gives it.
TEST_F(AlertCheck, TrailingBlanksOfTheMessageStayOutOfTheEntryOnly) {
  const CResString padded{7315, "%s crossed %s upwards   ", nullptr, nullptr};
  study->SetLine(0, {9, 11, 0});
  study->SetPopupNotice(true);
  CStudyMinderList list;
  list.push_back(ValueItem(0, 0, 10));
  study->SetMinderList(std::move(list));
  study->CheckMinder();  // the seed texts are in place from here on
  // Overrides text 7315 for one check. It has to come after the first check, because the seed
  // texts put in place there could otherwise replace it.
  RegisterStrings(&padded, 1);
  study->CheckMinder();
  const CResString back{7315, "%s crossed %s upwards", nullptr, nullptr};
  // The text table is shared with other tests, so the plain text is put back before the ASSERT
  // below, which would leave the test early on failure.
  RegisterStrings(&back, 1);
  ASSERT_EQ(sink.entries.size(), 2u);
  EXPECT_EQ(sink.entries[1].content, "RSI crossed 10 upwards");
  EXPECT_EQ(study->GetNoticeDlg()->GetMessage(), view.GetTitleText() + "\r\nRSI crossed 10 upwards   ");
}

TEST_F(AlertCheck, NoticeAndSoundFollowTheStudysSwitches) {
  study->SetLine(0, {9, 11, 0});
  CStudyMinderList list;
  list.push_back(ValueItem(0, 0, 10));
  study->SetMinderList(std::move(list));

  // Popup off, sound on: the entry and the sound only.
  study->SetPopupNotice(false);
  study->SetSoundAlarm(true);
  study->CheckMinder();
  EXPECT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(windows.sounds, 1);
  // The notice object exists even with the popup switched off, but it has no window and no text
  // yet. The ASSERT guards the two calls through the pointer.
  ASSERT_NE(study->GetNoticeDlg(), nullptr);
  EXPECT_FALSE(study->GetNoticeDlg()->IsCreated());
  EXPECT_EQ(study->GetNoticeDlg()->GetMessage(), "");

  // Popup on, sound off: the notice opens with the chart's title first.
  study->SetPopupNotice(true);
  // With the sound off the counter must stay at 1 from the check before, while the entries go on
  // to 2.
  study->SetSoundAlarm(false);
  study->CheckMinder();
  EXPECT_EQ(sink.entries.size(), 2u);
  EXPECT_EQ(windows.sounds, 1);
  const CMinderNoticeDlg& dlg = *study->GetNoticeDlg();
  EXPECT_TRUE(dlg.IsCreated());
  EXPECT_TRUE(dlg.IsVisible());
  EXPECT_TRUE(dlg.GetShowOnNext());
  EXPECT_FALSE(view.GetTitleText().empty());
  EXPECT_EQ(dlg.GetMessage(), view.GetTitleText() + "\r\nRSI crossed 10 upwards");

  // Without an alert centre the notice and the sound still come.
  SetAlertSink(nullptr);
  study->SetSoundAlarm(true);
  // The line now falls from 11 to 9, and the item watches for the downward crossing. The new
  // direction in the notice shows that its text was replaced and not left over or added to.
  study->SetLine(0, {11, 9, 0});
  CStudyMinderList down;
  down.push_back(ValueItem(0, 2, 10));
  study->SetMinderList(std::move(down));
  study->CheckMinder();
  // Still the two entries from before, because no alert centre is set.
  EXPECT_EQ(sink.entries.size(), 2u);
  EXPECT_EQ(windows.sounds, 2);
  EXPECT_EQ(study->GetNoticeDlg()->GetMessage(), view.GetTitleText() + "\r\nRSI crossed 10 downwards");
}

TEST_F(AlertCheck, AStudyWithoutItemsOrWithoutAChartStaysQuiet) {
  study->SetLine(0, {9, 11, 0});
  study->SetSoundAlarm(true);
  // The values do cross 10, but the study has no items, so there is neither an entry nor a sound.
  study->CheckMinder();
  EXPECT_TRUE(sink.entries.empty());
  EXPECT_EQ(windows.sounds, 0);

  // Detached from its chart the study still alerts, naming no chart.
  AlertStudy loose(nullptr, nullptr);
  loose.SetLine(0, {9, 11, 0});
  CStudyMinderList list;
  list.push_back(ValueItem(0, 0, 10));
  list.push_back(LineItem(0, 1, 2));  // the price: no series, skipped
  loose.SetMinderList(std::move(list));
  loose.CheckMinder();
  ASSERT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(sink.entries[0].symbol, "");
  EXPECT_EQ(sink.entries[0].viewId, 0u);
}

}  // namespace CV_TEST_NS
