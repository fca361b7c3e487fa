// Comments on the chart page, headless: one typed into the in-place editor
// with the real keyboard, numbered comments, the three frame shapes drawn
// over the bars, and a double click in the editor. Each grabs what it shows.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QPlainTextEdit>

#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_comment_edit_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "shell/controls/ui/unicode_edit.h"
#include "support/chart_part_fakes.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using chartwnd::BarPoint;
using chartwnd::MakeChartWindow;
using chartwnd::MouseClick;
using chartwnd::ShowDailySeries;
using chartwnd::VaryingVolume;
using chartwnd::WanderingBars;

// Copies the global settings when made and writes them back when destroyed, also when an ASSERT
// leaves the test early. Each test declares it before the window, so the window is gone before the
// old settings return.
struct SettingsGuard {
  CAppSettings saved = AppSettings();
  ~SettingsGuard() { AppSettings() = saved; }
};

std::unique_ptr<CChartViewWnd> LoadedWindow() {
  auto wnd = MakeChartWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  ShowDailySeries(chart, WanderingBars(60, VaryingVolume));
  chart.CreatePaneChart(0, kPaneCandle);
  // Bars 0 to 59 are the whole series of 60.
  chart.SetVisibleRange(0, 59);
  chart.Scroller().SetBarsOnScreen(62);
  wnd->resize(800, 500);
  wnd->show();
  wnd->EnsurePicture();
  return wnd;
}

// Typed as key presses, a character at a time.
void Type(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    // The key code is 0, so the character reaches the editor only through the event's text. QChar
    // is one UTF-16 unit; a character outside the basic plane would arrive as two presses.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(widget, &press);
  }
}

bool WaitFor(const std::function<bool()>& done) { return testsupport::RunEventsUntil(done, 3000); }

TEST(ChartComments, ACommentTypedInTheEditorIsDrawnWhereItWasTyped) {
  SettingsGuard guard;
  auto wnd = LoadedWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  // The click after this command is what opens the editor, so the two must stay in this order.
  ASSERT_TRUE(wnd->OnViewCommand(10978));
  const QPoint at = BarPoint(chart, 10, chart.GetPaneRect(0).top + 15);
  MouseClick(*wnd, at);
  QPlainTextEdit* editor = wnd->CommentEditor().Edit().Window();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  // Eleven presses: nine ASCII characters and two that take three UTF-8 bytes each, so the
  // comparison below also covers text beyond ASCII.
  Type(editor, QString::fromUtf8("Breakout \xE7\xAA\x81\xE7\xA0\xB4"));
  testsupport::GrabToPng(*wnd, "chart_comment_typing");
  // A click elsewhere on the chart ends typing.
  MouseClick(*wnd, BarPoint(chart, 40, chart.GetPaneRect(0).top + 200));
  // The pointer is read again after typing has ended, so the editor must be hidden here, not
  // deleted.
  EXPECT_FALSE(editor->isVisible());
  // Exactly one: the click that ended the typing must not place a second comment.
  ASSERT_EQ(chart.GetComments().size(), 1u);
  EXPECT_EQ(chart.GetComments()[0].text, "Breakout \xE7\xAA\x81\xE7\xA0\xB4");
  EXPECT_EQ(chart.GetComments()[0].rect.left, at.x());
  wnd->EnsurePicture();
  testsupport::GrabToPng(*wnd, "chart_comment_typed");
  // The box is painted: its frame colour shows at its top edge.
  const CChartComment& c = chart.GetComments()[0];
  int frame = c.frameColorIndex;
  const QRgb expected = chartwnd::ToQRgb(ColorFromIndex(frame));
  const QImage& picture = wnd->GetPicture();
  // The strip is one pixel high, and a single matching pixel is enough.
  EXPECT_GT(chartwnd::CountColour(picture, QRect(c.rect.left, c.rect.top, c.rect.Width(), 1), expected), 0);
}

TEST(ChartComments, TheThreeShapesAndNumberedCommentsAreDrawnOverTheBars) {
  SettingsGuard guard;
  AppSettings().m_bCommentAnchorToData = 1;
  auto wnd = LoadedWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  const int32_t top = chart.GetPaneRect(0).top + 30;
  for (int shape = 0; shape < 3; ++shape) {
    // Shape and fill go into the settings before the command and click, since the new comment is
    // expected to take its shape from them.
    AppSettings().m_nCommentShape = shape;
    AppSettings().m_nCommentFillColor = static_cast<uint32_t>(shape == 1 ? -1 : 10 + shape);
    ASSERT_TRUE(wnd->OnViewCommand(33881));
    // Bars 8, 26 and 44, each 40 pixels lower than the last, keep the boxes apart for the hit test
    // below.
    MouseClick(*wnd, BarPoint(chart, 8 + 18 * shape, top + 40 * shape));
  }
  ASSERT_EQ(chart.GetComments().size(), 3u);
  for (int shape = 0; shape < 3; ++shape) {
    EXPECT_EQ(chart.GetComments()[static_cast<size_t>(shape)].GetShape(), shape);
    // Nothing is typed here: the texts "1", "2" and "3" follow the order of placing.
    EXPECT_EQ(chart.GetComments()[static_cast<size_t>(shape)].text, std::to_string(shape + 1));
  }
  // The up and down marks beside them.
  wnd->OnViewCommand(33879);
  MouseClick(*wnd, BarPoint(chart, 50, top + 60));
  wnd->EnsurePicture();
  testsupport::GrabToPng(*wnd, "chart_comment_shapes");
  // Each comment is hit where it is drawn.
  for (size_t i = 0; i < 3; ++i) {
    const CChartRect& r = chart.GetComments()[i].rect;
    // The middle of each box must give that comment's own index; an overlapping box could answer
    // with another.
    EXPECT_EQ(chart.HitTestComment({r.left + r.Width() / 2, r.top + r.Height() / 2}), static_cast<int>(i));
  }
}

TEST(ChartComments, ADoubleClickInTheEmptyEditorAddsACommentAndOpensItsSheet) {
  SettingsGuard guard;
  auto wnd = LoadedWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  int sheets = 0;
  testsupport::ChartCommandHostFake commands(chart);
  // Stands in for the sheet: it counts the calls and writes a text that can only have come from
  // here.
  commands.editComment = [&](CChartComment& c) {
    ++sheets;
    c.text = "from the sheet";
    return true;
  };
  wnd->OnViewCommand(10978);
  MouseClick(*wnd, BarPoint(chart, 20, chart.GetPaneRect(0).top + 15));
  QPlainTextEdit* editor = wnd->CommentEditor().Edit().Window();
  ASSERT_TRUE(editor->isVisible());
  // A QPlainTextEdit gets its mouse events through its viewport, so the double click goes there.
  chartwnd::SendMouse(*editor->viewport(), QEvent::MouseButtonDblClick, QPoint(5, 5));
  // The sheet may open only after the sent event has returned, so events are run until it has been
  // counted.
  ASSERT_TRUE(WaitFor([&] { return sheets == 1; }));
  ASSERT_EQ(chart.GetComments().size(), 1u);
  EXPECT_EQ(chart.GetComments()[0].text, "from the sheet");
  EXPECT_EQ(chart.GetSelectedComment(), 0);
  wnd->EnsurePicture();
  testsupport::GrabToPng(*wnd, "chart_comment_selected");
}

}  // namespace CV_TEST_NS
