// The option page's output roads: File > Print prints the chain to a PDF,
// and a saved workspace brings the page back on its option code, which
// then fills from the server again.
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <filesystem>
#include <string>

#include "pages/option/ui/option_view.h"
#include "road_fixture.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

class OptionFileRoadTest : public roadtest::ProgramTest {
 protected:
  // A pane's New Option, filled with both strikes of the server's chain.
  CCorvantiViewOption* OpenFilledPage() {
    StartServer("2025-12-10T10:30:00");
    Start(true);
    if (!WaitOnline()) return nullptr;
    if (!Until([] { return GetServerClock().userTime.GetYear() == 2025; })) return nullptr;
    if (!ChooseFromContextMenu(ActiveView(), QStringLiteral("New Option"))) return nullptr;
    CCorvantiViewOption* page = nullptr;
    if (!Until([&] { return (page = qobject_cast<CCorvantiViewOption*>(ActiveView())) != nullptr; })) return nullptr;
    page->resize(900, 500);
    CGridCore& chain = page->Grid()->Core();
    if (!Until([&] { return chain.Value(3, 9) == "17800" && !chain.Value(3, 3).empty(); }, 15000)) return nullptr;
    return page;
  }
};

TEST_F(OptionFileRoadTest, FilePrintWritesTheChainPages) {
  CCorvantiViewOption* page = OpenFilledPage();
  ASSERT_NE(page, nullptr);
  const std::filesystem::path pdf = home->Path() / "option.pdf";
  PrintToPdf(pdf.string());
  QAction* print = ToolBarButton(CCorvantiViewOption::kCmdFilePrint);
  ASSERT_NE(print, nullptr);
  print->trigger();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(Prompts().messages.empty());
  EXPECT_EQ(page->GetPrintLayout().lastRow, 3);
  EXPECT_EQ(testsupport::PdfPageCount(pdf.string()), page->GetPrintLayout().pages);
}

TEST_F(OptionFileRoadTest, ASavedWorkspaceBringsThePageBackOnItsCode) {
  CCorvantiViewOption* page = OpenFilledPage();
  ASSERT_NE(page, nullptr);
  const auto layout = page->Chain().Layout();
  ASSERT_FALSE(layout.empty());
  ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(true));
  ASSERT_TRUE(WaitOnline());
  CCorvantiViewOption* again = nullptr;
  ASSERT_TRUE(Until([&] { return (again = qobject_cast<CCorvantiViewOption*>(ActiveView())) != nullptr; }));
  EXPECT_EQ(again->CodeBox()->text(), QStringLiteral("HSIOZ5"));
  EXPECT_EQ(again->GetFuturesCode(), "HSIZ5 ");
  // Shown while online, it asks for its chain again.
  ASSERT_TRUE(Until([&] { return again->Grid()->Core().Value(3, 9) == "17800"; }, 15000));
  EXPECT_EQ(again->Chain().Layout(), layout);
  testsupport::GrabToPng(*again, "option_page_from_workspace");
}

}  // namespace CV_TEST_NS
