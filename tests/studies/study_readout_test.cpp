// What the chart data list reads of a study: one row per output line (per
// period in use for the five-period moving averages) with the line's colour
// and name, keyed by the study's instance id, and a line's value at a bar.
#include "studies/framework/study_readout.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_data_wnd.h"
#include "chart/chart_view.h"
#include "shell/grid/grid_core.h"
#include "studies/framework/study.h"

namespace CV_TEST_NS {

// Feeds hand-made studies to the readout that the chart data list uses and checks the rows,
// labels, colours and values it returns. LinesStudy lets a test fix the type, line count, periods,
// title and points without any calculation. The first two tests ask the readout directly, and the
// last goes through a chart view that builds and fills the list window. The readout is
// program-wide, so the fixture installs it before each test and removes it afterwards.
class LinesStudy : public CStudy {
 public:
  LinesStudy(int type, int lines, std::array<uint16_t, 5> periods, std::string title = "MA(5)")
      : m_slots(periods), m_title(std::move(title)) {
    m_type = static_cast<uint16_t>(type);
    m_lineCount = static_cast<uint16_t>(lines);
    // The base class's periods are filled too, so they agree with what the GetPeriod override
    // returns.
    for (size_t i = 0; i < periods.size(); ++i) m_periods[i] = periods[i];
  }
  // An index outside 0 to 4 gives 0, the same answer as a slot that is not in use.
  uint16_t GetPeriod(int index) const override { return index >= 0 && index < 5 ? m_slots[index] : 0; }
  std::string GetTitle() const override { return m_title; }
  // Bars may be skipped, which is how the tests make gaps in a line.
  void Point(int line, int32_t bar, double value) { Values(line).push_back({bar, value}); }
  // The shift runs along the stored points. With 2, the third point's bar shows the first point's
  // value.
  void Displace(int32_t bars) { SetDisplacement(bars, 0.0); }

 private:
  std::array<uint16_t, 5> m_slots;
  std::string m_title;
};

class ReadoutTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallStudyReadout(); }
  // Clears the global pointer so that a later test in the same program does not find this readout.
  void TearDown() override { SetChartStudyReadout(nullptr); }
};

std::vector<int> LineNumbers(const std::vector<IChartStudyReadout::Line>& lines) {
  std::vector<int> out;
  for (const auto& line : lines) out.push_back(line.line);
  return out;
}

std::vector<std::string> LineLabels(const std::vector<IChartStudyReadout::Line>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(line.label);
  return out;
}

TEST_F(ReadoutTest, OneRowPerLineOrPerPeriodInUse) {
  const IChartStudyReadout& readout = ChartStudyReadout();
  LinesStudy average(501, 5, {5, 0, 20, 0, 1}, "MA(5,20,1)");
  const auto averages = readout.Lines(average);
  // Periods of 0 get no row, but the others keep their slot number, so the lines are 0, 2 and 4
  // and not 0, 1 and 2.
  EXPECT_EQ(LineNumbers(averages), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(LineLabels(averages), (std::vector<std::string>{"MA(5)", "MA(20)", "MA(1)"}));
  // This type is no moving average, so each of its three lines gets a row and the periods play no
  // part.
  LinesStudy macd(507, 3, {12, 26, 9, 0, 0}, "MACD(12,26,9)");
  const auto lines = readout.Lines(macd);
  EXPECT_EQ(LineNumbers(lines), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(LineLabels(lines), (std::vector<std::string>{"DIF", "DEA", "MACD"}));
  for (const auto& line : lines) EXPECT_EQ(line.colour, macd.GetLineColor(line.line));
  // A study without line names lists its title.
  LinesStudy plain(520, 1, {}, "OBV");
  EXPECT_EQ(LineLabels(readout.Lines(plain)), (std::vector<std::string>{"OBV"}));
  EXPECT_NE(readout.InstanceId(average), readout.InstanceId(macd));
  EXPECT_EQ(readout.InstanceId(macd), macd.GetInstanceId());
}

TEST_F(ReadoutTest, ValuesOnlyWhereTheLineHasAPoint) {
  const IChartStudyReadout& readout = ChartStudyReadout();
  LinesStudy study(520, 2, {});
  study.Point(0, 3, 30.0);
  study.Point(0, 4, 0.0);
  study.Point(0, 6, 60.0);
  // Starts at a value no point has, so a result left unwritten would be noticed.
  double value = -1;
  EXPECT_TRUE(readout.Value(study, 0, 4, value));
  EXPECT_EQ(value, 0.0);  // a real zero, not a missing value
  EXPECT_TRUE(readout.Value(study, 0, 6, value));
  EXPECT_EQ(value, 60.0);
  EXPECT_FALSE(readout.Value(study, 0, 5, value));
  EXPECT_FALSE(readout.Value(study, 1, 3, value));
  EXPECT_FALSE(readout.Value(study, 12, 3, value));
  EXPECT_FALSE(readout.Value(study, -1, 3, value));
  // Shifted two bars on, the first two bars of the line have no point.
  study.Displace(2);
  EXPECT_FALSE(readout.Value(study, 0, 3, value));
  EXPECT_TRUE(readout.Value(study, 0, 6, value));
  // Bar 6 holds the third point, so a shift of two shows the first point's 30.0. Counting bar
  // numbers instead would give bar 4's 0.0.
  EXPECT_EQ(value, 30.0);
}

TEST_F(ReadoutTest, TheChartDataListListsAndFillsTheStudyRows) {
  CGridCore tableGrid, listGrid;
  CChartDataWnd table(tableGrid);
  CChartDataListWnd list(listGrid);
  SetChartDataWindows(&table, &list);
  {
    // The inner block ends the view while both windows are still registered. They are unregistered
    // after it, before they go out of scope themselves.
    CCorvantiViewChart view;
    auto series = std::make_unique<CPriceSeries>();
    series->SetPeriod(CBarPeriod(kPeriodDaily));
    for (int day = 1; day <= 3; ++day)
      series->AddBar(std::make_unique<CPriceBar>(CTimeKey(2024, 5, day, 0, 0, 0), 1.0, 2.0, 3.0, 0.5, 0, 0, 0));
    view.SetSeries(0, std::move(series));
    view.AddSeriesToTimeAxis(0);
    auto study = std::make_unique<LinesStudy>(502, 5, std::array<uint16_t, 5>{10, 0, 30, 0, 0});
    study->Point(2, 2, 1.23456789);
    // Read before the study is moved into the pane, because the pointer is null afterwards.
    const uint16_t id = study->GetInstanceId();
    view.GetPaneStudies(1).push_back(std::move(study));
    view.BuildDataList();
    // FindRow returns 0 for a key that is not listed, which the next line relies on for the unused
    // period.
    EXPECT_NE(list.FindRow(DataListStudyKey(id, 0)), 0);
    EXPECT_EQ(list.FindRow(DataListStudyKey(id, 1)), 0);
    EXPECT_EQ(list.FindRow(DataListStudyKey(id, 2)), list.FindRow(DataListStudyKey(id, 0)) + 1);
    view.UpdateDataListValues(2, "");
    EXPECT_EQ(list.GetItemText(DataListStudyKey(id, 2)), "1.2346");
    // A line without a point at the bar shows empty text and not a zero.
    EXPECT_EQ(list.GetItemText(DataListStudyKey(id, 0)), "");
  }
  SetChartDataWindows(nullptr, nullptr);
}

}  // namespace CV_TEST_NS
