// The option road: a pane's New Option opens the chain page on the HSI
// options of the server's month; the strikes, both sides' quotes and the
// analysis fields fill from the server, the month arrows step the code and
// empty the chain, and the way back fills it again.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "pages/option/ui/option_view.h"
#include "road_fixture.h"
#include "shell/ui/frame/frame_page_hooks.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

class OptionRoadTest : public roadtest::ProgramTest {
 protected:
  static void Click(QWidget* target, const QPoint& at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
  }
};

TEST_F(OptionRoadTest, NewOptionFillsTheChainLiveAndStepsTheMonth) {
  StartServer("2025-12-10T10:30:00");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Until([] { return GetServerClock().userTime.GetYear() == 2025; }));
  ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("New Option")));
  ASSERT_TRUE(Until([&] { return qobject_cast<CCorvantiViewOption*>(ActiveView()) != nullptr; }));
  auto* page = qobject_cast<CCorvantiViewOption*>(ActiveView());
  page->resize(900, 500);
  EXPECT_EQ(page->CodeBox()->text(), QStringLiteral("HSIOZ5"));
  EXPECT_EQ(page->GetFuturesCode(), "HSIZ5 ");

  CGridCore& chain = page->Grid()->Core();
  ASSERT_TRUE(Until([&] { return chain.Value(2, 9) == "17400" && chain.Value(3, 9) == "17800"; }, 15000))
      << "the strikes never came";
  EXPECT_EQ(page->GetItemCount(), 4);
  EXPECT_EQ(chain.RowCount(), 3);
  // Both sides of both strikes: volumes, open interest and the high/low pair.
  ASSERT_TRUE(Until(
      [&] {
        return !chain.Value(2, 3).empty() && !chain.Value(2, 15).empty() && !chain.Value(3, 1).empty() &&
               chain.Value(3, 10).find('/') != std::string::npos;
      },
      15000));
  ASSERT_TRUE(Until([&] { return page->Chain().CallTotal() > 0 && page->Chain().PutTotal() > 0; }));
  // The futures row of the table follows the futures code.
  ASSERT_TRUE(Until([&] { return !page->Table()->Core().Value(2, 6).empty(); }, 15000));

  // Analysis: the five fields of each series in the outer columns.
  page->ModeBox()->setCurrentIndex(1);
  ASSERT_TRUE(Until([&] { return !chain.Value(2, 1).empty() && !chain.Value(2, 17).empty(); }, 15000));
  EXPECT_TRUE(chain.IsColHidden(8));
  page->ModeBox()->setCurrentIndex(0);
  EXPECT_FALSE(chain.IsColHidden(8));

  // The down arrow steps to January of the next year: no such chain here.
  Click(page, QPoint(175, 25));
  EXPECT_EQ(page->CodeBox()->text(), QStringLiteral("HSIOF6"));
  EXPECT_EQ(chain.Value(2, 9), "");
  // The up arrow brings December back, and its chain.
  Click(page, QPoint(175, 15));
  EXPECT_EQ(page->CodeBox()->text(), QStringLiteral("HSIOZ5"));
  ASSERT_TRUE(Until([&] { return chain.Value(2, 9) == "17400"; }, 15000));

  // The frame's route for a symbol reaches the same page.
  auto& hook = GetFramePageHooks().optionSetUnderlying;
  ASSERT_TRUE(hook);
  hook(page, "HSIOF6");
  EXPECT_EQ(page->CodeBox()->text(), QStringLiteral("HSIOF6"));
}

}  // namespace CV_TEST_NS
