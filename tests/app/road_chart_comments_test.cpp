// Comments and marks on a loopback chart: a comment typed from the chart
// tool bar, a numbered comment and an up mark, each staying on its bar
// across a retransmission and a Daily - Weekly - Daily round trip from the
// chart menu; and the comment's property sheet from a double click.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include "chart/chart_view.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_comment_edit_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "charttools/ui/chart_object_pages.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "settings/ui/settings_sheet.h"
#include "shell/controls/ui/unicode_edit.h"

namespace CV_TEST_NS {

// Drives a chart fed by a local server through tool bar commands, mouse events and the chart menu,
// and checks that its comments and marks keep their times. OpenLoadedChart gives each test its
// chart. After every change of period or retransmission, LoadedAs has to return before bars are
// looked at again, because an object's bar index belongs to the loaded series while its time is
// what it remembers. OnTheirBars then compares the two.
class ChartCommentsRoadTest : public roadtest::ProgramTest {
 protected:
  CChartViewWnd* OpenLoadedChart() {
    StartServer();
    Start(true);
    if (!WaitOnline()) return nullptr;
    CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 20);
    if (!wnd) return nullptr;
    wnd->EnsurePicture();
    return wnd;
  }

  // The period test rejects a series left from the period before. A retransmission keeps the
  // period, so there the pending requests must be looked at as well. On a timeout the picture is
  // still drawn and false comes back.
  bool LoadedAs(CCorvantiViewChart& chart, int periodType) {
    const bool ok = Until(
        [&] {
          const CPriceSeries* s = chart.GetSeries(0);
          return s && s->GetPeriod().GetType() == periodType && s->GetBarCount() > 20 && !chart.HasPendingRequests();
        },
        20000);
    // The picture is drawn with the new bars, as a user would see them.
    if (CChartViewWnd* wnd = qobject_cast<CChartViewWnd*>(ActiveView())) wnd->EnsurePicture();
    return ok;
  }

  // Every comment and mark shows the bar of the time it remembers.
  static ::testing::AssertionResult OnTheirBars(CCorvantiViewChart& chart, const std::vector<CTimeKey>& times) {
    // Collected with comments first and marks after them, so the caller must build `times` in that
    // order. Comparing whole vectors also catches an object that was lost or added.
    std::vector<CTimeKey> now;
    for (const CChartComment& c : chart.GetComments()) {
      if (chart.GetBarTime(c.bar) != c.time) return ::testing::AssertionFailure() << "comment off its bar " << c.bar;
      now.push_back(c.time);
    }
    for (const CChartMark& m : chart.GetMarks()) {
      if (chart.GetBarTime(m.bar) != m.time) return ::testing::AssertionFailure() << "mark off its bar " << m.bar;
      now.push_back(m.time);
    }
    if (now != times) return ::testing::AssertionFailure() << "the remembered days changed";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(ChartCommentsRoadTest, CommentsAndMarksStayOnTheirBarsAcrossRetransmissionAndAPeriodRoundTrip) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  // Daily is chosen outright, so that the round trip below ends on the period it began with.
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QString::fromStdString(PeriodChartName(kPeriodDaily, 1))));
  ASSERT_TRUE(LoadedAs(chart, kPeriodDaily));
  const int32_t last = chart.GetLastVisibleBar();
  const int32_t top = chart.GetPaneRect(0).top + 25;
  auto at = [&](int32_t bar, int32_t y) {
    int32_t x = 0;
    chart.BarToX(0, bar, x);
    return QPoint(x, y);
  };

  // The comment tool of the chart bar, a click, the text typed, a click away.
  QAction* comment = ToolBarButton(10978);
  ASSERT_NE(comment, nullptr);
  comment->trigger();
  chartwnd::MouseClick(*wnd, at(last - 12, top));
  QPlainTextEdit* editor = wnd->CommentEditor().Edit().Window();
  ASSERT_TRUE(editor->isVisible());
  for (QChar ch : QStringLiteral("Top")) {
    // The key code is 0 and only the text is set, since the editor inserts an event's text. "Top"
    // takes three events.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(editor, &key);
  }
  // This click ends the edit and keeps the text. It must not place a second comment, hence the
  // count of one below.
  chartwnd::MouseClick(*wnd, at(last - 2, top + 150));
  ASSERT_EQ(chart.GetComments().size(), 1u);
  EXPECT_EQ(chart.GetComments()[0].text, "Top");

  QAction* number = ToolBarButton(33881);
  ASSERT_NE(number, nullptr);
  number->trigger();
  chartwnd::MouseClick(*wnd, at(last - 6, top + 40));
  QAction* up = ToolBarButton(33879);
  ASSERT_NE(up, nullptr);
  up->trigger();
  chartwnd::MouseClick(*wnd, at(last - 9, top + 60));
  // The numbered one counts as a comment, giving two; the up mark goes to the separate list of
  // marks.
  ASSERT_EQ(chart.GetComments().size(), 2u);
  ASSERT_EQ(chart.GetMarks().size(), 1u);
  std::vector<CTimeKey> times;
  for (const CChartComment& c : chart.GetComments()) times.push_back(c.time);
  times.push_back(chart.GetMarks()[0].time);
  // Checked once before any reload, so that a later failure points to the reload and not to the
  // placing.
  ASSERT_TRUE(OnTheirBars(chart, times));
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_comments");

  QAction* retransmit = ToolBarButton(10660);
  ASSERT_NE(retransmit, nullptr);
  retransmit->trigger();
  ASSERT_TRUE(LoadedAs(chart, kPeriodDaily));
  EXPECT_TRUE(OnTheirBars(chart, times)) << "after the retransmission";

  // The weekly chart is only a stop on the way: the objects are not compared there, only once the
  // daily bars are back.
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QString::fromStdString(PeriodChartName(kPeriodWeekly, 1))));
  ASSERT_TRUE(LoadedAs(chart, kPeriodWeekly));
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QString::fromStdString(PeriodChartName(kPeriodDaily, 1))));
  ASSERT_TRUE(LoadedAs(chart, kPeriodDaily));
  EXPECT_TRUE(OnTheirBars(chart, times)) << "after Daily - Weekly - Daily";
  for (const CChartComment& c : chart.GetComments()) EXPECT_GE(c.bar, 0);
  EXPECT_GE(chart.GetMarks()[0].bar, 0);
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_comments_after_round_trip");
}

TEST_F(ChartCommentsRoadTest, ADoubleClickOnACommentOpensItsSheetAndOkTakesTheFrame) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  // A numbered comment needs no typing, so it exists right after the click.
  ToolBarButton(33881)->trigger();
  int32_t x = 0;
  chart.BarToX(0, chart.GetLastVisibleBar() - 10, x);
  chartwnd::MouseClick(*wnd, QPoint(x, chart.GetPaneRect(0).top + 30));
  ASSERT_EQ(chart.GetComments().size(), 1u);
  const CChartRect r = chart.GetComments()[0].rect;
  // The sheet: the ellipse chosen on the frame page, then OK.
  int sheets = 0;
  QTimer answer;
  // The sheet is modal and holds up the double click until it closes, so the answer has to come
  // from a timer already running. Ticks that find no sheet, or another dialog, do nothing.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget());
    if (!sheet || sheet->objectName() != QStringLiteral("CommentPropertySheet")) return;
    ++sheets;
    testsupport::GrabToPng(*sheet, "road_comment_property_sheet");
    auto* frame = qobject_cast<CCommentFramePropertyPage*>(sheet->Page(1));
    if (frame) {
      sheet->Tabs()->setCurrentIndex(1);
      if (auto* ellipse = frame->findChild<QRadioButton*>(QStringLiteral("1411"))) ellipse->setChecked(true);
    }
    // OK is pressed even if the page or the radio button is not found. The test then fails on the
    // shape instead of hanging in the sheet.
    sheet->Ok();
  });
  answer.start(20);
  chartwnd::MouseDoubleClick(*wnd, QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2));
  answer.stop();
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(chart.GetComments()[0].GetShape(), kCommentEllipse);
  // OK takes over the sheet as a whole, so a change of frame must leave the numbering alone.
  EXPECT_TRUE(chart.GetComments()[0].IsNumbered()) << "still numbered";
}

}  // namespace CV_TEST_NS
