// The futures page's roads: the Futures button of the Fullpage bar opens
// it, a product code typed into its box fills the rows with the contracts
// the quote server knows, month after month, and live updates reach them;
// the page comes back from the workspace with its product and asks for the
// contracts again.
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStatusBar>

#include "pages/monitor/ui/future_view.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "road_fixture.h"
#include "shell/ui/grid/grid_widget.h"

namespace CV_TEST_NS {

class FutureRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr int kFuturesCommand = 33474;

  CCorvantiViewFuture* FindFuture(const CCorvantiViewFuture* other = nullptr) {
    for (CCorvantiViewFuture* view : Frame().findChildren<CCorvantiViewFuture*>())
      if (view != other) return view;
    return nullptr;
  }

  // Online, with the page the Futures button opens, its grid set up.
  CCorvantiViewFuture* OpenFromTheFullpageBar(const std::string& clock = "2025-03-14T10:30:00") {
    StartServer(clock);
    Start(true);
    if (!WaitOnline()) return nullptr;
    QAction* button = ToolBarButton(kFuturesCommand);
    if (!button || !button->isEnabled()) return nullptr;
    button->trigger();
    CCorvantiViewFuture* future = nullptr;
    if (!Until([&] { return (future = FindFuture()) != nullptr && future->Page().IsGridReady(); })) return nullptr;
    return future;
  }

  static void TypeCode(CCorvantiViewFuture& future, const QString& code) {
    QLineEdit& edit = future.SymbolEdit();
    edit.setFocus();
    for (QChar c : code) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(&edit, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &enter);
  }

  static std::vector<std::string> Contracts(CCorvantiViewFuture& future, int rows) {
    std::vector<std::string> out;
    for (int r = 1; r <= rows; ++r) out.push_back(future.Grid().GetValue(r, 0));
    return out;
  }

  // The HSI chain from March 2025 as the seed serves it: May is missing,
  // August to November too, and nothing of 2026 follows December.
  static std::vector<std::string> SeedChain() { return {"HSIH5", "HSIJ5", "HSIM5", "HSIN5", "HSIZ5", ""}; }

  std::string StatusTexts() {
    std::string out = Frame().statusBar()->currentMessage().toStdString();
    for (const QLabel* label : Frame().statusBar()->findChildren<QLabel*>()) out += "|" + label->text().toStdString();
    return out;
  }
};

TEST_F(FutureRoadTest, ACodeFillsTheContractRowsAndLiveUpdatesReachThem) {
  CCorvantiViewFuture* future = OpenFromTheFullpageBar();
  ASSERT_NE(future, nullptr);
  TypeCode(*future, QStringLiteral("hsi"));
  EXPECT_EQ(future->SymbolEdit().text(), QStringLiteral("HSI"));
  ASSERT_TRUE(Until([&] { return Contracts(*future, 6) == SeedChain(); }, 20000))
      << ::testing::PrintToString(Contracts(*future, 6));
  // The sixth unknown month after December ends the chain with a notice.
  ASSERT_TRUE(Until([&] { return StatusTexts().find("Item HSIM6 is not found.") != std::string::npos; }, 10000))
      << StatusTexts();
  EXPECT_EQ(future->Future().GetRetryCount(), 0);

  // Every contract row shows its values, and the cash index its summary.
  const int last = ColumnOf(*future, 133);
  const int volume = ColumnOf(*future, 147);
  for (int row = 1; row <= 5; ++row)
    ASSERT_TRUE(Until([&] { return !future->Grid().GetValue(row, last).empty(); }, 10000)) << row;
  ASSERT_TRUE(Until([&] { return !future->SummaryGrid().Core().Value(1, 4).empty(); }, 10000));
  EXPECT_EQ(future->Future().GetProductName(1), "HANG SENG INDEX");
  ASSERT_TRUE(Until([&] { return future->Future().GetTotalVolume() > 0; }, 10000));

  // The front contract's last trade moves with the server's ticks.
  const std::string before = future->Grid().GetValue(1, last);
  ASSERT_TRUE(Until([&] { return future->Grid().GetValue(1, last) != before; }, 20000)) << "no live update";
  // The volume total is the column's sum.
  ASSERT_TRUE(Until(
      [&] {
        uint64_t sum = 0;
        for (int row = 1; row <= future->Page().GetRowCount(); ++row) {
          std::string text = future->Grid().GetValue(row, volume);
          std::erase(text, ',');
          sum += text.empty() ? 0 : std::stoull(text);
        }
        return sum == future->Future().GetTotalVolume();
      },
      5000));
  testsupport::GrabToPng(*future, "road_future_chain");
}

TEST_F(FutureRoadTest, ThePageComesBackFromTheWorkspaceAndAsksForItsContractsAgain) {
  CCorvantiViewFuture* future = OpenFromTheFullpageBar();
  ASSERT_NE(future, nullptr);
  TypeCode(*future, QStringLiteral("HSI"));
  ASSERT_TRUE(Until([&] { return Contracts(*future, 6) == SeedChain(); }, 20000));

  ResetPrompts();
  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  Close();

  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CCorvantiViewFuture* again = nullptr;
  ASSERT_TRUE(Until([&] { return (again = FindFuture()) != nullptr; })) << "the futures page did not come back";
  EXPECT_EQ(again->Future().GetProductCode(), "HSI");
  EXPECT_EQ(again->SymbolEdit().text(), QStringLiteral("HSI"));
  // Shown, it asks for its contracts again.
  Child()->ActivateViewOfClass(CCorvantiViewFuture::kClassName);
  ASSERT_TRUE(Until([&] { return Contracts(*again, 6) == SeedChain(); }, 20000))
      << ::testing::PrintToString(Contracts(*again, 6));
}

// A server on a day after the seed's months (December 2026): the chain
// starts at that month, with the seed's gaps behind it.
TEST_F(FutureRoadTest, OnADayAfterTheSeedsMonthsTheChainStartsAtThatMonth) {
  CCorvantiViewFuture* future = OpenFromTheFullpageBar("2026-12-28T10:30:00");
  ASSERT_NE(future, nullptr);
  TypeCode(*future, QStringLiteral("HSI"));
  const std::vector<std::string> chain = {"HSIZ6", "HSIF7", "HSIH7", "HSIJ7", "HSIU7", ""};
  ASSERT_TRUE(Until([&] { return Contracts(*future, 6) == chain; }, 20000))
      << ::testing::PrintToString(Contracts(*future, 6));
  ASSERT_TRUE(Until([&] { return StatusTexts().find("Item HSIH8 is not found.") != std::string::npos; }, 10000))
      << StatusTexts();
  const int last = ColumnOf(*future, 133);
  for (int row = 1; row <= 5; ++row)
    ASSERT_TRUE(Until([&] { return !future->Grid().GetValue(row, last).empty(); }, 10000)) << row;
  testsupport::GrabToPng(*future, "road_future_chain_rolled");
}

}  // namespace CV_TEST_NS
