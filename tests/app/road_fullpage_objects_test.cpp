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
#include "support/fullpage_sample.h"

namespace CV_TEST_NS {
namespace road_objects_cases {

class FullPageObjectsRoadTest : public roadtest::ProgramTest {
 protected:
  CCorvantiViewFullpage* ActivePage() { return dynamic_cast<CCorvantiViewFullpage*>(ActiveView()); }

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
  void TypeIntoPage(QWidget* page, const std::string& text) {
    for (char c : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
      QCoreApplication::sendEvent(page, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &enter);
  }
  static CChartViewWnd* HostedChart(CCorvantiViewFullpage& page) {
    for (auto* chart : page.findChildren<CChartViewWnd*>()) return chart;
    return nullptr;
  }
};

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
    chart->m_controlSymbol = "Entry";
    chart->m_switchButton.clear();
    list.push_back(std::move(chart));
    auto hint = std::make_unique<CGadgetStaticObj>(CGadgetRect{420, 40, 560, 70});
    hint->m_name = "Hint";
    hint->m_label = "Shown";
    hint->SetHidden(true);
    list.push_back(std::move(hint));
    auto button = std::make_unique<CGadgetButtonObj>(CGadgetRect{420, 90, 560, 120});
    button->m_name = "Toggle";
    button->m_upCaption = "Show";
    button->m_caption = "Hide";
    button->m_downList = {"Hint"};
    list.push_back(std::move(button));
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
  EXPECT_EQ(chart->geometry(), QRect(8, 40, 400, 260));
  ASSERT_TRUE(Until([&] { return Trim(chart->GetChart().GetSymbol()) == "00005"; }, 10000))
      << chart->GetChart().GetSymbol();

  // A code typed into the page: the chart follows it.
  TypeIntoPage(page, "00700");
  ASSERT_TRUE(Until([&] { return Trim(chart->GetChart().GetSymbol()) == "00700"; }, 10000))
      << chart->GetChart().GetSymbol();
  // Its bars arrive and are drawn.
  EXPECT_TRUE(Until(
      [&] {
        const CPriceSeries* series = chart->GetChart().GetSeries(0);
        return series != nullptr && series->GetBarCount() > 0 && !chart->GetChart().HasPendingRequests();
      },
      10000));
  EXPECT_EQ(chart->GetChart().GetPaneSeries(0), std::vector<int>{0}) << "the price pane shows the main series";
  EXPECT_EQ(chart->GetChart().GetPaneSeries(1), std::vector<int>{0}) << "and so does its volume pane";
  testsupport::GrabToPng(*page, "road_fullpage_objects_chart");

  // The button shows the hidden caption, and hides it again.
  auto& objects = page->Page().objects[page->CurrentLayout()];
  const CGadgetObj* hint = objects[2].get();
  const auto* button = dynamic_cast<const CGadgetButtonObj*>(objects[3].get());
  ASSERT_TRUE(hint->IsHidden());
  ASSERT_NE(button, nullptr);
  Click(page, {480, 100});
  EXPECT_FALSE(hint->IsHidden());
  EXPECT_EQ(button->m_state, 1);
  testsupport::GrabToPng(*page, "road_fullpage_objects_button_down");
  Click(page, {480, 100});
  EXPECT_TRUE(hint->IsHidden());
  EXPECT_EQ(button->m_state, 0);
}

TEST_F(FullPageObjectsRoadTest, TheEditBarsViewButtonAndListToolsMakeThoseObjects) {
  CCorvantiViewFullpage* page = OpenPage("layout.fpg", testsupport::SamplePageFile(4, "Layout"));
  ASSERT_NE(page, nullptr);
  bool pressed = false;
  for (QShortcut* shortcut : Child()->findChildren<QShortcut*>())
    if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)) {
      emit shortcut->activated();
      pressed = true;
      break;
    }
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(page->IsPageEditMode());
  const auto& objects = page->Page().objects[page->CurrentLayout()];
  const size_t count = objects.size();
  QAction* draw = Child()->EditBar()->FindCommand(kCmdEditSelectDrawTool);
  ASSERT_NE(draw, nullptr);
  draw->trigger();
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
    Drag(page, tool.from, tool.to);
    ASSERT_EQ(objects.size(), count + 1 + static_cast<size_t>(&tool - tools)) << tool.command;
    EXPECT_EQ(objects.back()->GetKind(), tool.kind);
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
  page->RenderPage();
  EXPECT_NE(HostedChart(*page), nullptr);
}

}  // namespace road_objects_cases
}  // namespace CV_TEST_NS
