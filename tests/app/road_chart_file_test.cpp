// A chart kept in the workspace: a loopback chart with a study, a Gann line,
// a comment and a mark is saved with File > Save Current WorkSpace; the
// program composed again offline shows it with its stored bars, and composed
// online it loads again and follows live updates. From the chart menu: the
// chart copied to a new tab and to at most five floating windows, and a
// template saved from one chart and applied to another.
#include <gtest/gtest.h>

#include <QtWidgets/QPlainTextEdit>
#include <algorithm>
#include <filesystem>

#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_comment_edit_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "chart/ui/float_chart_wnd.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "shell/controls/ui/unicode_edit.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "studies/framework/study.h"
#include "studies/framework/study_commands.h"

namespace CV_TEST_NS {

// Builds a chart with a Gann line and a moving average, then checks what survives when it is
// saved, copied or turned into a template. OpenChartWithObjects is the common start of three
// tests; the last one needs only a plain chart. The tests that restart the program copy what they
// need into plain values, call Close and then Start, and look the chart up again with FindChart,
// because the windows of the earlier run are gone. The home folder carries the workspace file from
// one run to the next.
class ChartFileRoadTest : public roadtest::ProgramTest {
 protected:
  // The button picks the tool and the click uses it, so the order matters. True only means that
  // the button was there; callers check the chart's lists to see whether an object was placed.
  bool Click(int command, CChartViewWnd& wnd, const QPoint& point) {
    QAction* button = ToolBarButton(command);
    if (!button) return false;
    button->trigger();
    chartwnd::MouseClick(wnd, point);
    return true;
  }

  // Summed over all panes, so the count does not depend on which pane a study is put in.
  static size_t StudyCount(CCorvantiViewChart& chart) {
    size_t count = 0;
    for (int pane = 0; pane < kChartPanes; ++pane) count += chart.GetPaneStudies(pane).size();
    return count;
  }

  // A loaded chart of 00005 with a moving average from the chart menu and
  // a Gann line from the drawing bar.
  CChartViewWnd* OpenChartWithObjects() {
    // Floating copies need their right (access flag 7).
    StartServerWithAccess("00000001");
    Start(true);
    if (!WaitOnline()) return Failed("not online");
    CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("00005"));
    if (!wnd) return Failed("no chart from File > New Chart, or it did not load");
    CCorvantiViewChart& chart = wnd->GetChart();
    wnd->EnsurePicture();
    const CChartRect pane = chart.GetPaneRect(0);
    // Far enough left for the line's box to fit in the pane.
    const int32_t last = chart.GetLastVisibleBar();
    // Multiplied before dividing, to keep the integer result exact enough. With bars 100 to 160
    // shown, 28 * 60 / 30 is 56, so the line starts at bar 104, close to the left edge.
    const int32_t bar = last - 28 * (last - chart.GetFirstVisibleBar()) / 30;
    // Four fifths down the pane: in a pane 300 high, 240 below its top.
    const QPoint at = chartwnd::BarPoint(chart, bar, pane.top + pane.Height() * 4 / 5);
    if (!Click(10993, *wnd, at)) return Failed("no Gann Line button");
    if (chart.GetDrawingTools().cvLines[0].size() != 1) return Failed("the Gann line was not placed");
    AcceptDialogs ok;
    const auto studies = GetStudyMenuCommands();
    // Found by its command number, and the menu text is then taken from the same entry, so a
    // renamed study does not break the test.
    const auto ma = std::find_if(studies.begin(), studies.end(), [](const auto& s) { return s.first == 10830; });
    // The chart may already hold studies, so success is one more than before and not a fixed
    // number.
    const size_t before = StudyCount(chart);
    if (ma == studies.end() || !ChooseFromContextMenu(wnd, QString::fromStdString(ma->second)))
      return Failed("no moving average in the chart menu");
    if (!Until([&] { return StudyCount(chart) == before + 1; })) return Failed("the moving average did not come");
    return wnd;
  }

  // The ASSERT macros work only in functions returning void. This records the failure without
  // leaving, and the null pointer makes the caller's own ASSERT_NE stop the test.
  static CChartViewWnd* Failed(const char* why) {
    ADD_FAILURE() << why;
    return nullptr;
  }

  // What the saved chart held.
  struct Saved {
    // Held by value, since these are compared after the chart they came from has been closed.
    std::string symbol;
    int32_t bars = 0;
    // The bar count and the newest time are compared offline only. Online the series may have
    // grown since the save, so ExpectLikeSaved leaves both out.
    CTimeKey newest;
    size_t studies = 0;
    std::string comment;
    CTimeKey markTime;
  };

  // The size assertions guard the indexing after them. A failed one leaves only this helper: the
  // failure is recorded, but the calling test goes on.
  static void ExpectLikeSaved(CCorvantiViewChart& chart, const Saved& saved) {
    EXPECT_EQ(chart.GetSymbol(), saved.symbol);
    EXPECT_EQ(StudyCount(chart), saved.studies);
    ASSERT_EQ(chart.GetDrawingTools().cvLines[0].size(), 1u);
    EXPECT_EQ(chart.GetDrawingTools().cvLines[0][0]->GetKind(), 1);
    ASSERT_EQ(chart.GetComments().size(), 1u);
    EXPECT_EQ(chart.GetComments()[0].text, saved.comment);
    ASSERT_EQ(chart.GetMarks().size(), 1u);
    EXPECT_EQ(chart.GetMarks()[0].time, saved.markTime);
  }
};

// Three runs of the program in one test: online to build and save, offline to see the stored bars,
// and online again to load over them.
TEST_F(ChartFileRoadTest, AChartSavedInTheWorkspaceComesBackOfflineAndLoadsAgainOnline) {
  CChartViewWnd* wnd = OpenChartWithObjects();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const int32_t last = chart.GetLastVisibleBar();
  const int32_t top = chart.GetPaneRect(0).top + 25;
  auto at = [&](int32_t bar, int32_t y) {
    int32_t x = 0;
    chart.BarToX(0, bar, x);
    return QPoint(x, y);
  };
  // A comment typed in place and an up mark, from the tool bars.
  ASSERT_TRUE(Click(10978, *wnd, at(last - 12, top)));
  QPlainTextEdit* editor = wnd->CommentEditor().Edit().Window();
  ASSERT_TRUE(editor->isVisible());
  for (QChar ch : QStringLiteral("Kept")) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(editor, &key);
  }
  // Clicking elsewhere ends the typing, which must be done before the mark tool is picked.
  chartwnd::MouseClick(*wnd, at(last - 2, top + 150));
  ASSERT_TRUE(Click(33879, *wnd, at(last - 9, top + 60)));
  ASSERT_EQ(chart.GetDrawingTools().cvLines[0].size(), 1u);
  ASSERT_EQ(chart.GetComments().size(), 1u);
  ASSERT_EQ(chart.GetMarks().size(), 1u);

  Saved saved;
  saved.symbol = chart.GetSymbol();
  saved.bars = chart.GetSeries(0)->GetBarCount();
  // Bars count from 0 with the newest last: of 120 bars it is number 119.
  saved.newest = chart.GetSeries(0)->PeekBar(saved.bars - 1)->GetTime();
  saved.studies = StudyCount(chart);
  saved.comment = chart.GetComments()[0].text;
  saved.markTime = chart.GetMarks()[0].time;

  // Forgets earlier messages, so that the empty list below speaks for the save alone.
  ResetPrompts();
  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  ASSERT_TRUE(std::filesystem::exists(home->Path() / "corvanti.wsp"));
  EXPECT_TRUE(Prompts().messages.empty()) << "the chart was saved with the workspace, nothing to tell";
  // `chart` and `wnd` must not be used from here on; only `saved` carries over.
  Close();

  // Offline: the stored bars show at once.
  ASSERT_NO_FATAL_FAILURE(Start(false));
  CChartViewWnd* offline = FindChart();
  ASSERT_NE(offline, nullptr) << "the chart pane did not come back";
  {
    // The block keeps this reference from reaching past the next Close.
    CCorvantiViewChart& again = offline->GetChart();
    ExpectLikeSaved(again, saved);
    ASSERT_NE(again.GetSeries(0), nullptr);
    // With no connection nothing can add bars, so the count must match exactly.
    EXPECT_EQ(again.GetSeries(0)->GetBarCount(), saved.bars);
    EXPECT_EQ(again.GetSeries(0)->PeekBar(saved.bars - 1)->GetTime(), saved.newest);
    offline->EnsurePicture();
    EXPECT_GT(offline->GetPictureRenderCount(), 0);
    testsupport::GrabToPng(Frame(), "road_chart_file_offline");
  }
  Close();

  // Online: the chart loads from the server again and follows live updates.
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* online = FindChart();
  ASSERT_NE(online, nullptr);
  CCorvantiViewChart& live = online->GetChart();
  // The stored bars can already be there before the server answers, so having a series is not
  // enough. It must also no longer be stale, with no request open.
  ASSERT_TRUE(Until([&] { return live.GetSeries(0) && !live.IsSeriesStale(0) && !live.HasPendingRequests(); }, 20000));
  ExpectLikeSaved(live, saved);
  EXPECT_TRUE(WaitForLiveUpdate(live)) << "no live update reached the reloaded chart";
  online->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_file_online");
}

TEST_F(ChartFileRoadTest, TheChartMenuCopiesAChartToANewTabAndToAtMostFiveFloatingWindows) {
  CChartViewWnd* wnd = OpenChartWithObjects();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& source = wnd->GetChart();
  // Taken before copying, as the new tab is recognised by the count going up by one.
  const int tabs = Child()->GetTabCount();
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Copy To New Tab")));
  ASSERT_TRUE(Until([&] { return Child()->GetTabCount() == tabs + 1; }));
  auto* copy = qobject_cast<CChartViewWnd*>(ActiveView());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, wnd);
  CCorvantiViewChart& chart = copy->GetChart();
  EXPECT_EQ(chart.GetSymbol(), source.GetSymbol());
  // No wait for a load here: the copy must already have its bars when its tab appears.
  ASSERT_NE(chart.GetSeries(0), nullptr);
  EXPECT_EQ(StudyCount(chart), StudyCount(source));
  ASSERT_EQ(chart.GetDrawingTools().cvLines[0].size(), 1u);
  // The copy goes its own way: deleting its tool leaves the source's.
  chart.DeleteAllTools();
  // If the copy shared the source's list of tools, this would now be 0.
  EXPECT_EQ(source.GetDrawingTools().cvLines[0].size(), 1u);
  copy->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_copy_tab");

  ResetPrompts();
  // Fills the limit exactly, and the check after the loop shows that none of these copies brought
  // up a message.
  for (int i = 0; i < CFloatChartWnd::kMaxOpen; ++i)
    ASSERT_TRUE(ChooseFromContextMenu(copy, QStringLiteral("Copy To New Float Window")));
  ASSERT_EQ(FloatingCharts().size(), static_cast<size_t>(CFloatChartWnd::kMaxOpen));
  EXPECT_TRUE(Prompts().messages.empty());
  CFloatChartWnd* floating = FloatingCharts().front();
  ASSERT_NE(floating->GetView(), nullptr);
  EXPECT_EQ(floating->GetView()->GetChart().GetSymbol(), source.GetSymbol());
  floating->GetView()->EnsurePicture();
  testsupport::GrabToPng(*floating, "road_chart_copy_float");
  // The sixth is refused and says why.
  ASSERT_TRUE(ChooseFromContextMenu(copy, QStringLiteral("Copy To New Float Window")));
  EXPECT_EQ(FloatingCharts().size(), static_cast<size_t>(CFloatChartWnd::kMaxOpen));
  // The list was empty after the loop, so this one message belongs to the refused copy. Its text
  // spells out the 5, so a change of kMaxOpen has to be followed here.
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_TRUE(Prompts().messages[0].text.contains(QStringLiteral("At most 5 floating chart windows")))
      << Prompts().messages[0].text.toStdString();
  // Closing one makes room again.
  floating->close();
  // Five less the closed one plus this one is five again.
  ASSERT_TRUE(ChooseFromContextMenu(copy, QStringLiteral("Copy To New Float Window")));
  EXPECT_EQ(FloatingCharts().size(), static_cast<size_t>(CFloatChartWnd::kMaxOpen));
  for (CFloatChartWnd* open : FloatingCharts()) open->close();
}

TEST_F(ChartFileRoadTest, ATemplateSavedFromTheChartMenuIsAppliedToAnotherChart) {
  CChartViewWnd* wnd = OpenChartWithObjects();
  ASSERT_NE(wnd, nullptr);
  const std::filesystem::path file = home->Path() / "mine.tpl";
  // The answer must be in place before the menu is used, because the file question takes it from
  // here. It also serves the first Apply Template below, as nothing resets it in between.
  Prompts().fileAnswer = {QString::fromStdString(file.string())};
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Save Template...")));
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_FALSE(Prompts().fileQuestions.empty());
  EXPECT_EQ(Prompts().fileQuestions.back().kind, CFileQuestion::kSave);

  // Another symbol on purpose: with the same one, the check that the template leaves the symbol
  // alone would prove nothing.
  CChartViewWnd* other = NewChartFromFileMenu(QStringLiteral("00700"), 20);
  ASSERT_NE(other, nullptr);
  CCorvantiViewChart& chart = other->GetChart();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && !chart.HasPendingRequests(); }, 20000));
  ASSERT_TRUE(ChooseFromContextMenu(other, QStringLiteral("Apply Template...")));
  // The newest question must be one for opening; the one before it was for saving.
  EXPECT_EQ(Prompts().fileQuestions.back().kind, CFileQuestion::kOpen);
  EXPECT_EQ(StudyCount(chart), StudyCount(wnd->GetChart()));
  EXPECT_EQ(chart.GetSymbol(), "00700") << "a template holds no symbol";
  ASSERT_NE(chart.GetSeries(0), nullptr);
  other->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_template_applied");

  // A damaged file is offered for deletion; No keeps it and changes nothing.
  testsupport::Put(file, "broken");
  // Counted again just before the damaged file is tried, so the last check shows that nothing was
  // added or removed.
  const size_t studies = StudyCount(chart);
  ResetPrompts();
  // Set again after ResetPrompts, so that the question has its file.
  Prompts().fileAnswer = {QString::fromStdString(file.string())};
  ASSERT_TRUE(ChooseFromContextMenu(other, QStringLiteral("Apply Template...")));
  ASSERT_EQ(Prompts().questions.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(StudyCount(chart), studies);
}

// Reopened without connecting, a chart shows the range it showed when saved.
TEST_F(ChartFileRoadTest, AnOfflineReopenedChartShowsTheSavedRange) {
  CChartViewWnd* wnd = ConnectedSettledChart(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  wnd->EnsurePicture();
  const int32_t bars = chart.GetSeries(0)->GetBarCount();
  const int32_t first = chart.GetFirstVisibleBar(), last = chart.GetLastVisibleBar();
  // Bar numbers give the width of the range, and the keys tell which times stand at its ends. Both
  // are copied before Close.
  const CTimeKey firstKey = chart.GetFirstVisibleKey(), lastKey = chart.GetLastVisibleKey();
  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  Close();

  ASSERT_NO_FATAL_FAILURE(Start(false));
  CChartViewWnd* offline = FindChart();
  ASSERT_NE(offline, nullptr);
  // Drawn before the range is read, as in the first run, so the two ranges are compared in the
  // same state.
  offline->EnsurePicture();
  CCorvantiViewChart& again = offline->GetChart();
  ASSERT_NE(again.GetSeries(0), nullptr);
  EXPECT_EQ(again.GetSeries(0)->GetBarCount(), bars);
  // Only the width is compared by number, for example 160 - 100 = 60. The two keys below then fix
  // where that range lies.
  EXPECT_EQ(again.GetLastVisibleBar() - again.GetFirstVisibleBar(), last - first);
  EXPECT_EQ(again.GetFirstVisibleKey(), firstKey);
  EXPECT_EQ(again.GetLastVisibleKey(), lastKey);
  testsupport::GrabToPng(Frame(), "road_chart_reopened_offline");
}

}  // namespace CV_TEST_NS
