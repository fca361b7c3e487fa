// The option road: a pane's New Option opens the chain page on the HSI
// options of the server's month; the strikes, both sides' quotes and the
// analysis fields fill from the server, the month arrows step the code and
// empty the chain, and the way back fills it again.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "pages/option/ui/option_view.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "road_fixture.h"
#include "settings/ui/general_page.h"
#include "shell/frame_commands.h"
#include "shell/ui/frame/frame_page_host.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

class OptionRoadTest : public roadtest::ProgramTest {
 protected:
  static void Click(QWidget* target, const QPoint& at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
  }
  // Online against a server in December 2025 (or at `clock`, in `year`),
  // a pane's New Option.
  void OpenOptionPage(CCorvantiViewOption*& page, const std::string& clock = "2025-12-10T10:30:00", int year = 2025) {
    StartServer(clock);
    Start(true);
    ASSERT_TRUE(WaitOnline());
    ASSERT_TRUE(Until([&] { return GetServerClock().userTime.GetYear() == year; }));
    ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("New Option")));
    ASSERT_TRUE(Until([&] { return qobject_cast<CCorvantiViewOption*>(ActiveView()) != nullptr; }));
    page = qobject_cast<CCorvantiViewOption*>(ActiveView());
  }
};

TEST_F(OptionRoadTest, NewOptionFillsTheChainLiveAndStepsTheMonth) {
  CCorvantiViewOption* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOptionPage(page));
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
  Child()->PageHost().PageViews().OptionSetUnderlying(page, "HSIOF6");
  EXPECT_EQ(page->CodeBox()->text(), QStringLiteral("HSIOF6"));
}

// Tools > Connection Setting, the general page's language, OK: the open
// option page follows in its label, mode box, captions of both grids and
// the underlying's name; the tool bar's button brings English back.
TEST_F(OptionRoadTest, TheOpenPageFollowsTheInterfaceLanguage) {
  CCorvantiViewOption* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOptionPage(page));
  CGridCore& chain = page->Grid()->Core();
  CGridCore& table = page->Table()->Core();
  ASSERT_TRUE(Until([&] { return chain.Value(2, 9) == "17400"; }, 15000));
  EXPECT_EQ(page->ShownName(), QStringLiteral("HSI OPTIONS DEC"));
  EXPECT_EQ(page->Label()->text(), QStringLiteral("Option"));
  // The table's columns were sized for the page as it shows in its tab
  // (not for a size before it was laid out): they fill the table.
  int columns = 0;
  for (int c = 0; c <= 10; ++c) columns += table.ColWidth(c);
  EXPECT_EQ(columns, page->width() - 292);
  EXPECT_FALSE(page->Table()->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(page->Table()->verticalScrollBar()->isVisible());
  page->ModeBox()->setCurrentIndex(1);

  // Whatever happens below, the next test starts in English.
  struct English {
    ~English() {
      AppSettings().m_nLanguage = 1;
      SetUiLanguage(1);
    }
  } restore;
  const auto chooseLanguage = [&](int index, QAction* route) {
    AnswerSheets answer([&](CSettingsSheet& sheet) {
      if (auto* general = qobject_cast<CGeneralPage*>(sheet.Page(0))) general->LanguageCombo()->setCurrentIndex(index);
      Press(sheet, QDialogButtonBox::Ok);
    });
    route->trigger();
    return answer.shown;
  };
  QAction* menuRoute = ActionByText(MenuBarMenu(QStringLiteral("Tools")), QStringLiteral("Connection Setting"));
  ASSERT_NE(menuRoute, nullptr);
  ASSERT_EQ(chooseLanguage(1, menuRoute), 1);
  ASSERT_EQ(GetUiLanguage(), 2);

  EXPECT_EQ(page->GetLanguageIndex(), 1);
  EXPECT_EQ(page->Label()->text(), UiText("\xB4\xC1\xC5v", 2));
  EXPECT_EQ(chain.Value(0, 1), "\xBB{\xC1\xCA\xB4\xC1\xC5v") << "Call Option";
  EXPECT_EQ(chain.Value(1, 9), "\xA6\xE6\xA8\xCF\xBB\xF9") << "Strike";
  EXPECT_EQ(chain.Value(1, 6), "(\xB6q) \xB6R\xA4J") << "(V) Bid";
  EXPECT_EQ(table.Value(0, 1), "\xB6}\xA5\xAB\xBB\xF9") << "O.Price";
  EXPECT_EQ(table.Value(1, 0),
            "\xB2{\xB3"
            "f")
      << "Cash";
  // The mode stays Analysis, in the new language's words.
  EXPECT_EQ(page->ModeBox()->currentIndex(), 1);
  EXPECT_EQ(page->ModeBox()->itemText(0), UiText("\xBC\xD0\xB7\xC7", 2));
  EXPECT_TRUE(chain.IsColHidden(8));
  EXPECT_EQ(page->ShownName(), QString::fromUtf8("\xE6\x81\x86\xE6\x8C\x87")) << "the Traditional Chinese name";
  testsupport::GrabToPng(*page, "road_option_traditional");

  QAction* barRoute = ToolBarButton(framecmd::kConnectionSetting);
  ASSERT_NE(barRoute, nullptr);
  ASSERT_EQ(chooseLanguage(0, barRoute), 1);
  EXPECT_EQ(page->Label()->text(), QStringLiteral("Option"));
  EXPECT_EQ(chain.Value(0, 1), "Call Option");
  EXPECT_EQ(table.Value(0, 1), "O.Price");
  EXPECT_EQ(page->ModeBox()->itemText(1), QStringLiteral("Analysis"));
  EXPECT_EQ(page->ShownName(), QStringLiteral("HSI OPTIONS DEC"));
}

// A server on a day after the seed's months (December 2026): New Option
// opens on that month's chain, which the server has, and fills it.
TEST_F(OptionRoadTest, NewOptionOnADayAfterTheSeedsMonthsFindsThatMonthsChain) {
  CCorvantiViewOption* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOptionPage(page, "2026-12-28T10:30:00", 2026));
  page->resize(900, 500);
  EXPECT_EQ(page->CodeBox()->text(), QStringLiteral("HSIOZ6"));
  EXPECT_EQ(page->GetFuturesCode(), "HSIZ6 ");
  CGridCore& chain = page->Grid()->Core();
  ASSERT_TRUE(Until([&] { return chain.Value(2, 9) == "17400" && chain.Value(3, 9) == "17800"; }, 15000))
      << "the strikes never came";
  EXPECT_EQ(page->GetItemCount(), 4);
  ASSERT_TRUE(Until([&] { return !chain.Value(2, 3).empty() && !chain.Value(3, 15).empty(); }, 15000));
  // The futures row of the table follows today's futures.
  ASSERT_TRUE(Until([&] { return !page->Table()->Core().Value(2, 6).empty(); }, 15000));
  testsupport::GrabToPng(*page, "road_option_rolled");
}

}  // namespace CV_TEST_NS
