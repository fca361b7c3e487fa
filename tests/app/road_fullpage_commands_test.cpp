// The full page's right-button menu in the running program: View Chart
// opens a chart of the page's symbol and later brings that chart back,
// Stock Filter and the A/H page open from a page, a related page opens in
// the same view, Odd Lots binds its dialog on the exchange summary page, and
// a right click on a text page's gadget offers that gadget's settings.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <fstream>

#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/item_gadget_dlg.h"
#include "pages/fullpage_dlgs/ui/session_dlgs.h"
#include "platform/trim.h"
#include "road_fixture.h"
#include "shell/frame/frame_tabs.h"
#include "shell/ui/frame/frame_page_host.h"
#include "store/symbols/symbol_record.h"
#include "support/fullpage_points.h"
#include "support/fullpage_sample.h"
#include "support/modal_answer.h"

namespace CV_TEST_NS {

class FullPageCommandsRoadTest : public roadtest::ProgramTest {
 protected:
  static std::string PageBytes(const std::string& title, const std::string& symbol) {
    return testsupport::QuotePageBytes(symbol, {"L133"}, title);
  }
  // The program online with the page files written into its folder, the
  // first of them open.
  CCorvantiViewFullpage* OpenPages(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) std::ofstream(home->Path() / name, std::ios::binary) << bytes;
    StartServer();
    Start(true);
    if (!WaitOnline()) return nullptr;
    return OpenPage(files.front().first);
  }
  CCorvantiViewFullpage* OpenPage(const std::string& name) {
    if (!Child()->OpenPageFile(name, "")) return nullptr;
    CCorvantiViewFullpage* page = nullptr;
    Until([&] { return (page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView())) != nullptr; });
    return page;
  }
  int ViewsOfClass(const char* name) {
    int count = 0;
    for (CCorvantiView* view : Frame().findChildren<CCorvantiView*>())
      count += std::string(view->GetRunTimeClassName()) == name ? 1 : 0;
    return count;
  }
  // Below the page's objects.
  static QPoint EmptySpot(const CCorvantiViewFullpage& page) { return testsupport::PageToWindow(page, 600, 300); }
};

TEST_F(FullPageCommandsRoadTest, ViewChartOpensAChartOfThePagesSymbolAndLaterBringsItBack) {
  CCorvantiViewFullpage* page = OpenPages({{"quote.fpg", PageBytes("Quote", "00005")}});
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Until([&] { return Trim(page->GetSymbol()) == "00005"; }, 10000)) << page->GetSymbol();

  // The menu as the user sees it.
  QTimer::singleShot(0, [] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      testsupport::GrabToPng(*menu, "road_fullpage_run_menu");
      menu->close();
    }
  });
  testsupport::SendClick(page, EmptySpot(*page), Qt::RightButton);
  const std::vector<QString> items = ContextMenuItems(page, EmptySpot(*page));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front(), QStringLiteral("View Chart"));
  EXPECT_NE(std::find(items.begin(), items.end(), QStringLiteral("None (off)")), items.end());

  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("View Chart")));
  ASSERT_TRUE(Until([&] { return std::string(ActiveView()->GetRunTimeClassName()) == "CCorvantiViewChart"; }));
  CCorvantiView* chart = ActiveView();
  IPageViewOps& views = Child()->PageHost().PageViews();
  EXPECT_TRUE(Until([&] { return Trim(views.ChartSeriesSymbol(chart)) == "00005"; })) << views.ChartSeriesSymbol(chart);
  EXPECT_EQ(ViewsOfClass("CCorvantiViewChart"), 1);

  // Back on the page, View Chart brings the same chart forward.
  Child()->ActivatePageView(page);
  ASSERT_EQ(ActiveView(), page);
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("View Chart")));
  ASSERT_TRUE(Until([&] { return ActiveView() == chart; }));
  EXPECT_EQ(ViewsOfClass("CCorvantiViewChart"), 1);
}

TEST_F(FullPageCommandsRoadTest, StockFilterAndTheAHPageOpenFromAFullPage) {
  CCorvantiViewFullpage* page = OpenPages({{"quote.fpg", PageBytes("Quote", "00005")}});
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Stock Filter")));
  ASSERT_TRUE(Until([&] { return std::string(ActiveView()->GetRunTimeClassName()) == "CCorvantiViewFilter"; }));

  page = OpenPage("quote.fpg");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("A/H Stock Price Difference")));
  ASSERT_TRUE(Until([&] { return std::string(ActiveView()->GetRunTimeClassName()) == "CCorvantiViewAHDiff"; }));
  EXPECT_EQ(ViewsOfClass("CCorvantiViewAHDiff"), 1);

  // A second time, the A/H page already open is brought forward.
  page = OpenPage("quote.fpg");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("A/H Stock Price Difference")));
  ASSERT_TRUE(Until([&] { return std::string(ActiveView()->GetRunTimeClassName()) == "CCorvantiViewAHDiff"; }));
  EXPECT_EQ(ViewsOfClass("CCorvantiViewAHDiff"), 1);
}

TEST_F(FullPageCommandsRoadTest, ARelatedPageOpensFromThePopupInTheSameView) {
  CCorvantiViewFullpage* page =
      OpenPages({{"first.fpg", PageBytes("First", "00005")}, {"second.fpg", PageBytes("Second", "00700")}});
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Menu().RelatedPages(), std::vector<std::string>{"Second~second.fpg"});
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Second")));
  EXPECT_EQ(page->GetPageFileName(), "second.fpg");
  EXPECT_EQ(ActiveView(), page);
  EXPECT_EQ(page->Page().texts[kLayoutEnglish].title, "Second");
}

TEST_F(FullPageCommandsRoadTest, OddLotsOnTheExchangeSummaryPageBindsItsDialogToThePageSymbol) {
  CCorvantiViewFullpage* page = OpenPages({{"hkexs.fpg", PageBytes("Summary", "00005")}});
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Until([&] { return Trim(page->GetSymbol()) == "00005"; }, 10000));
  // The page's record has come.
  ASSERT_TRUE(Until(
      [&] {
        CSymbolDirectory* directory = CCorvantiView::GetSymbolDirectory();
        return directory != nullptr && directory->Find("00005") != nullptr;
      },
      10000));
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Odd Lots")));
  ASSERT_NE(page->SessionDialogs().OddLotDialog(), nullptr);
  EXPECT_TRUE(page->SessionDialogs().OddLotDialog()->isVisible());
  EXPECT_TRUE(page->SessionDialogs().OddLotDialog()->IsEnabled());
  EXPECT_EQ(page->SessionDialogs().OddLotSymbol(), "00005");
  EXPECT_EQ(page->SessionDialogs().OddLotDialog()->windowTitle(), QStringLiteral("Odd Lots - 00005"));

  // A pane added beside the page and made active (the frame's next-pane
  // key): the dialog waits while the page, still on screen, is not the
  // active view.
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Add Right")));
  ASSERT_TRUE(Child()->OnCommand(ID_NEXT_PANE));
  ASSERT_TRUE(Until([&] { return ActiveView() != nullptr && ActiveView() != page; }));
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(page->SessionDialogs().OddLotDialog()->isVisible());
  // Back to the page (the frame's previous-pane key): the dialog comes back.
  ASSERT_TRUE(Child()->OnCommand(ID_PREV_PANE));
  ASSERT_TRUE(Until([&] { return ActiveView() == page; }));
  EXPECT_TRUE(page->SessionDialogs().OddLotDialog()->isVisible());
}

TEST_F(FullPageCommandsRoadTest, ARightClickOnATextPagesItemOffersItsSettings) {
  // One layout: a caption, a symbol entry on HSBC and its last price.
  const std::string text =
      "!@#$&*FullPage 8 0 15 0 0 0 0 0 0 0 20 60\r\n"
      "99 x Quotes\r\n"
      "2 2 3 10 0 15 Last price\r\n"
      "0 4 3 6 0 15 0 1 Code * 00005 _ 0 0 0 0\r\n"
      "1 4 12 10 0 15 2 0 133 9 12 Code 0 0 0 0\r\n";
  CCorvantiViewFullpage* page = OpenPages({{"textquotes.fpg", text}});
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->Page().IsObjectPage());
  CGadgetProperties& item = *page->Page().gadgets[0][2];
  ASSERT_TRUE(Until([&] { return item.GetDeviceRect().Width() > 0; }));
  const CGadgetRect r = item.GetDeviceRect().Normalized();
  const QPoint on((r.left + r.right) / 2, (r.top + r.bottom) / 2);

  testsupport::OnNextDialog<CItemGadgetDlg> answer([](CItemGadgetDlg& dialog) { dialog.reject(); });
  ASSERT_TRUE(ChooseFromContextMenuAt(page, on, QStringLiteral("Gadget Settings")));
  EXPECT_TRUE(answer.Answered());
  EXPECT_EQ(page->Menu().GetHitGadget(), &item);
  // Off the gadgets there is nothing to set.
  const std::vector<QString> items = ContextMenuItems(page, {page->width() - 5, page->height() - 5});
  EXPECT_EQ(std::find(items.begin(), items.end(), QStringLiteral("Gadget Settings")), items.end());
}

}  // namespace CV_TEST_NS
