// The interactive objects of a full page in the running program: a chart
// view object follows the symbol typed into the page, a button shows and
// hides the objects it names, and the edit bar's View, Button and List
// tools make those objects.
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <fstream>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_series.h"
#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/view_objects.h"
#include "platform/trim.h"
#include "road_fixture.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "support/fullpage_points.h"
#include "support/fullpage_sample.h"

namespace CV_TEST_NS {
namespace road_objects_cases {

// The helpers go from page bytes to a running page: OpenPage writes the file, starts the server
// and the program, and waits until the page is the active view. Mouse and key events are then sent
// straight to a widget, so their handlers have run by the time a helper returns. What depends on
// the server or on the window's layout is polled with Until instead.
class FullPageObjectsRoadTest : public roadtest::ProgramTest {
 protected:
  // Null while another kind of view is in front, which lets Until poll it.
  CCorvantiViewFullpage* ActivePage() { return dynamic_cast<CCorvantiViewFullpage*>(ActiveView()); }

  // The file has to be in the home folder before OpenPageFile looks it up by its bare name. A null
  // result means that going online, opening the file or the wait for the view failed, so each test
  // asserts the pointer first.
  CCorvantiViewFullpage* OpenPage(const std::string& name, const std::string& bytes) {
    std::ofstream(home->Path() / name, std::ios::binary) << bytes;
    StartServer();
    Start(true);
    if (!WaitOnline()) return nullptr;
    if (!Child()->OpenPageFile(name, "")) return nullptr;
    CCorvantiViewFullpage* page = nullptr;
    Until([&] { return (page = ActivePage()) != nullptr; });
    return page;
  }

  // Qt wants the button that caused the event and the buttons held after it. A press has left for
  // both, a release has left and none, and a move has none and left, so a move made here is a drag
  // and not a hover.
  void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
  }
  void Click(QWidget* w, QPoint at) {
    Mouse(w, QEvent::MouseButtonPress, at);
    Mouse(w, QEvent::MouseButtonRelease, at);
  }
  void Drag(QWidget* w, QPoint from, QPoint to) {
    Mouse(w, QEvent::MouseButtonPress, from);
    Mouse(w, QEvent::MouseMove, to);
    Mouse(w, QEvent::MouseButtonRelease, to);
  }
  // Each character travels as the event's text with key code 0, so the page has to read the text
  // and not the key. Return then ends the entry.
  void TypeIntoPage(QWidget* page, const std::string& text) {
    for (char c : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
      QCoreApplication::sendEvent(page, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
  }
  // The first chart window found under the page, or null when there is none. The page keeps
  // ownership.
  static CChartViewWnd* HostedChart(CCorvantiViewFullpage& page) {
    for (auto* chart : page.findChildren<CChartViewWnd*>()) return chart;
    return nullptr;
  }
};

// A hidden caption and the button that shows it.
void AddHintAndToggle(CGadgetObjList& list, const CGadgetRect& hintRect, const CGadgetRect& buttonRect) {
  auto hint = std::make_unique<CGadgetStaticObj>(hintRect);
  hint->m_name = "Hint";
  hint->m_label = "Shown";
  hint->SetHidden(true);
  list.push_back(std::move(hint));
  auto button = std::make_unique<CGadgetButtonObj>(buttonRect);
  button->m_name = "Toggle";
  button->m_upCaption = "Show";
  button->m_caption = "Hide";
  // The button finds its target by name, so this text must equal the caption's m_name.
  button->m_downList = {"Hint"};
  list.push_back(std::move(button));
}

// A symbol entry, a chart that follows it, a hidden caption and the button
// that shows it.
std::string ObjectsPageBytes() {
  return testsupport::ObjectPageFile("Objects", [](CGadgetObjList& list) {
    auto entry = std::make_unique<CGadgetSymbolObj>(CGadgetRect{8, 8, 150, 28});
    entry->m_name = "Entry";
    entry->m_actionSymbol = "00005";
    entry->SetText("00005");
    entry->m_autoRun = 1;
    list.push_back(std::move(entry));
    auto chart = std::make_unique<CGadgetViewObj>(CGadgetRect{8, 40, 408, 300}, CGadgetViewObj::kTypeChart);
    chart->m_name = "Chart";
    // The chart is tied to the symbol entry by the entry's m_name, "Entry". With another name here
    // it would have no entry to follow.
    chart->m_controlSymbol = "Entry";
    chart->m_switchButton.clear();
    list.push_back(std::move(chart));
    AddHintAndToggle(list, {420, 40, 560, 70}, {420, 90, 560, 120});
  });
}

TEST_F(FullPageObjectsRoadTest, AChartViewFollowsTheTypedSymbolAndAButtonShowsAndHides) {
  CCorvantiViewFullpage* page = OpenPage("objects.fpg", ObjectsPageBytes());
  ASSERT_NE(page, nullptr);
  CChartViewWnd* chart = nullptr;
  ASSERT_TRUE(Until([&] { return (chart = HostedChart(*page)) != nullptr && chart->isVisible(); }));
  EXPECT_FALSE(chart->isEnabled()) << "the embedded chart takes no input";
  EXPECT_TRUE(chart->GetChart().IsHostedInGadget());
  EXPECT_TRUE(chart->GetChart().IsAutoUpdate()) << "the page's chart follows live trades";
  // The wait's result is dropped on purpose: if the layout does not settle in 3 seconds, the
  // comparison below fails and prints both rectangles.
  Until([&] { return chart->geometry() == testsupport::PageRectToWindow(*page, {8, 40, 408, 300}); }, 3000);
  EXPECT_EQ(chart->geometry(), testsupport::PageRectToWindow(*page, {8, 40, 408, 300}));
  ASSERT_TRUE(Until([&] { return Trim(chart->GetChart().GetSymbol()) == "00005"; }, 10000))
      << chart->GetChart().GetSymbol();

  // A code typed into the page: the chart follows it.
  TypeIntoPage(page, "00700");
  ASSERT_TRUE(Until([&] { return Trim(chart->GetChart().GetSymbol()) == "00700"; }, 10000))
      << chart->GetChart().GetSymbol();
  // Its bars arrive and are drawn.
  EXPECT_TRUE(Until(
      [&] {
        // The series is fetched again on each poll and not kept across them, and a null one counts
        // as not arrived yet. Bars alone are not enough: the chart must also have no request
        // outstanding, so the picture is not taken halfway through loading.
        const CPriceSeries* series = chart->GetChart().GetSeries(0);
        return series != nullptr && series->GetBarCount() > 0 && !chart->GetChart().HasPendingRequests();
      },
      10000));
  EXPECT_EQ(chart->GetChart().GetPaneSeries(0), std::vector<int>{0}) << "the price pane shows the main series";
  EXPECT_EQ(chart->GetChart().GetPaneSeries(1), std::vector<int>{0}) << "and so does its volume pane";
  testsupport::GrabToPng(*page, "road_fullpage_objects_chart");

  // The button shows the hidden caption, and hides it again.
  auto& objects = page->Page().objects[page->GadgetSite().CurrentLayout()];
  const CGadgetObj* hint = objects[2].get();
  const auto* button = dynamic_cast<const CGadgetButtonObj*>(objects[3].get());
  ASSERT_TRUE(hint->IsHidden());
  ASSERT_NE(button, nullptr);
  // The click is handled before Click returns, so the caption and the button's state can be
  // checked at once without polling.
  Click(page, testsupport::CentreOnWindow(*page, button->GetRect()));
  EXPECT_FALSE(hint->IsHidden());
  EXPECT_EQ(button->m_state, 1);
  testsupport::GrabToPng(*page, "road_fullpage_objects_button_down");
  Click(page, testsupport::CentreOnWindow(*page, button->GetRect()));
  EXPECT_TRUE(hint->IsHidden());
  EXPECT_EQ(button->m_state, 0);
}

// A red block, a hidden caption and the button that shows it, on the
// default 1016 x 602 page.
std::string FitPageBytes() {
  return testsupport::ObjectPageFile("Fit", [](CGadgetObjList& list) {
    auto block = std::make_unique<CGadgetStaticObj>(CGadgetRect{100, 200, 300, 300});
    block->m_name = "Block";
    // The colour is written with blue in the high byte and red in the low one, so 0x0000FF is the
    // red that the test looks for as 0xFFFF0000 in the image. Without a border the whole 200 x 100
    // block has that colour and can be measured by counting pixels.
    block->m_clrBackground = 0x0000FF;
    block->m_borderWidth = 0;
    list.push_back(std::move(block));
    AddHintAndToggle(list, {440, 120, 560, 160}, {300, 120, 420, 160});
  });
}

// Only exact matches count. A pixel blended at the block's edge is left out, which is why the
// callers allow a difference of 2.
int CountRow(const QImage& image, int y, QRgb colour) {
  int count = 0;
  for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
  return count;
}

TEST_F(FullPageObjectsRoadTest, AFittedPageStretchesToItsWindowAndClicksFollowTheZoom) {
  CCorvantiViewFullpage* page = OpenPage("fit.fpg", FitPageBytes());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->GadgetSite().IsFitted());
  // A window larger than the page on both axes, by different shares.
  Frame().resize(1700, 1100);
  ASSERT_TRUE(Until([&] { return page->width() > 1200 && page->height() > 700; })) << page->width();
  const CGadgetSize size = page->GadgetSite().GetPageSize();
  ASSERT_EQ(size, (CGadgetSize{1016, 602}));
  // The two axes have their own factors, since a fitted page does not keep its proportions. The
  // 1.0 keeps the division from being done in integers.
  const double sx = 1.0 * page->width() / size.cx, sy = 1.0 * page->height() / size.cy;

  // The picture is stretched: the red block is as wide and tall as the
  // window's share of it, and the page reaches the window's corner.
  const QImage shot(QString::fromStdString(testsupport::GrabToPng(*page, "road_fullpage_fitted")));
  // One image pixel must equal one window pixel, or the counts and positions below would be off.
  ASSERT_EQ(shot.size(), page->size());
  const QRect block = testsupport::PageRectToWindow(*page, {100, 200, 300, 300});
  const QRgb red = 0xFFFF0000;
  // With a page 1524 pixels wide, sx is 1524 / 1016 = 1.5 and the block's 200 units should count
  // about 300 red pixels.
  EXPECT_NEAR(CountRow(shot, block.center().y(), red), 200 * sx, 2);
  int tall = 0;
  for (int y = 0; y < shot.height(); ++y) tall += shot.pixel(block.center().x(), y) == red ? 1 : 0;
  EXPECT_NEAR(tall, 100 * sy, 2);
  EXPECT_EQ(shot.pixel(page->width() - 6, page->height() - 6), 0xFFFFFFFFu) << "no silver beside a fitted page";

  auto& objects = page->Page().objects[page->GadgetSite().CurrentLayout()];
  const CGadgetObj* hint = objects[1].get();
  const auto* button = dynamic_cast<const CGadgetButtonObj*>(objects[2].get());
  ASSERT_NE(button, nullptr);
  // The button's centre in page units lies off the stretched button: a
  // click there finds nothing.
  const QPoint unmapped(360, 140);
  // Guards the choice of point. At a factor of 1.5 the button spans x 450 to 630, well clear of
  // 360, but in a window barely larger than the page the point would still be on the button and
  // the click would prove nothing.
  ASSERT_FALSE(testsupport::PageRectToWindow(*page, button->GetRect()).contains(unmapped));
  Click(page, unmapped);
  EXPECT_TRUE(hint->IsHidden());
  // At its stretched centre the click hits it.
  Click(page, testsupport::CentreOnWindow(*page, button->GetRect()));
  EXPECT_FALSE(hint->IsHidden());
  EXPECT_EQ(button->m_state, 1);

  // The View bar's zoom buttons: each click lands on the button as shown.
  QAction* zoomIn = ToolBarButton(CCorvantiView::kCmdZoomIn);
  QAction* zoomOut = ToolBarButton(CCorvantiView::kCmdZoomOut);
  QAction* fit = ToolBarButton(CCorvantiView::kCmdTabZoom);
  ASSERT_TRUE(zoomIn && zoomOut && fit);
  // The first zoom click also leaves the fitted display. A smaller percentage means a larger
  // picture: two steps in give 80.
  zoomIn->trigger();
  zoomIn->trigger();
  ASSERT_FALSE(page->GadgetSite().IsFitted());
  EXPECT_EQ(page->Page().zoomPercent, 80);
  const QRect zoomed = testsupport::PageRectToWindow(*page, button->GetRect());
  // 80 x 96 / 100 is 76.8, cut to 76, so the button's 120 units are drawn about 120 x 96 / 76 =
  // 152 pixels wide.
  EXPECT_NEAR(zoomed.width(), 120 * 96 / 76.0, 2) << "drawn at 96 / (80 x 96 / 100)";
  testsupport::GrabToPng(*page, "road_fullpage_fitted_zoomed_in");
  // Each click flips the caption, so the expected states alternate from here to the end of the
  // test. A click that misses also upsets the checks after it.
  Click(page, testsupport::CentreOnWindow(*page, button->GetRect()));
  EXPECT_TRUE(hint->IsHidden());
  // Four steps of ten from 80 to 120, past 100 to the other side.
  for (int i = 0; i < 4; ++i) zoomOut->trigger();
  EXPECT_EQ(page->Page().zoomPercent, 120);
  Click(page, testsupport::CentreOnWindow(*page, button->GetRect()));
  EXPECT_FALSE(hint->IsHidden());

  // Back to the fitted display: stretched again, and clicks still hit.
  fit->trigger();
  ASSERT_TRUE(page->GadgetSite().IsFitted());
  // Fitted means that the page's full rectangle maps exactly onto the window, with no margin and
  // no scrolled origin.
  EXPECT_EQ(testsupport::PageRectToWindow(*page, {0, 0, 1016, 602}), QRect(QPoint(0, 0), page->size()));
  Click(page, testsupport::CentreOnWindow(*page, button->GetRect()));
  EXPECT_TRUE(hint->IsHidden());
  EXPECT_EQ(button->m_state, 0);
  testsupport::GrabToPng(*page, "road_fullpage_fitted_again");
}

TEST_F(FullPageObjectsRoadTest, TheEditBarsViewButtonAndListToolsMakeThoseObjects) {
  CCorvantiViewFullpage* page = OpenPage("layout.fpg", testsupport::SamplePageFile(4, "Layout"));
  ASSERT_NE(page, nullptr);
  bool pressed = false;
  // The shortcut's signal is emitted directly, so the test does not depend on which window has the
  // keyboard focus. The loop stops at the first match because a second activation would leave edit
  // mode again.
  for (QShortcut* shortcut : Child()->findChildren<QShortcut*>())
    if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)) {
      emit shortcut->activated();
      pressed = true;
      break;
    }
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(page->IsPageEditMode());
  // A reference to the page's own list, so its size grows as the tools add objects, while count
  // keeps the size from before.
  const auto& objects = page->Page().objects[page->GadgetSite().CurrentLayout()];
  const size_t count = objects.size();
  QAction* draw = Child()->EditBar()->FindCommand(kCmdEditSelectDrawTool);
  ASSERT_NE(draw, nullptr);
  // The drawing tool is switched on before the loop, which then requires the command of each
  // object kind to be enabled.
  draw->trigger();
  // Corners are in page units, and the three rectangles lie side by side without touching, so no
  // drag starts on an object made by an earlier one.
  struct Tool {
    int command;
    int kind;
    QPoint from, to;
  } tools[] = {{kCmdEditView, kGadgetKindView, {300, 200}, {500, 320}},
               {kCmdEditButton, kGadgetKindButton, {520, 200}, {600, 230}},
               {kCmdEditList, kGadgetKindList, {620, 200}, {760, 320}}};
  for (const Tool& tool : tools) {
    QAction* action = Child()->EditBar()->FindCommand(tool.command);
    ASSERT_NE(action, nullptr) << tool.command;
    ASSERT_TRUE(action->isEnabled()) << tool.command;
    action->trigger();
    EXPECT_TRUE(action->isChecked()) << tool.command;
    Drag(page, testsupport::PageToWindow(*page, tool.from.x(), tool.from.y()),
         testsupport::PageToWindow(*page, tool.to.x(), tool.to.y()));
    // The pointer difference is the tool's index, 0 to 2, so the list must hold count + 1, + 2 and
    // + 3 objects in turn. It works because tool is a reference into the array; a copy would break
    // it.
    ASSERT_EQ(objects.size(), count + 1 + static_cast<size_t>(&tool - tools)) << tool.command;
    EXPECT_EQ(objects.back()->GetKind(), tool.kind);
    // The drag was made in window pixels, yet the new object must hold the same page units it
    // started from, so the mapping there and back may not lose a unit.
    EXPECT_EQ(objects.back()->GetRect(), (CGadgetRect{tool.from.x(), tool.from.y(), tool.to.x(), tool.to.y()}));
  }
  testsupport::GrabToPng(*Child(), "road_fullpage_objects_tools");
  // Back in run mode the new view object hosts a chart.
  for (QShortcut* shortcut : Child()->findChildren<QShortcut*>())
    if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)) {
      emit shortcut->activated();
      break;
    }
  ASSERT_FALSE(page->IsPageEditMode());
  // The page is rendered by a direct call because the hosted chart is looked up right after it,
  // without polling.
  page->RenderPage();
  EXPECT_NE(HostedChart(*page), nullptr);
}

}  // namespace road_objects_cases
}  // namespace CV_TEST_NS
