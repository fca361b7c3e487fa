// The futures page's window offline: its strip above the grid (code box,
// summary grid), the fixed columns and rows, the row commands it never
// offers, and its page file. The live road is the user-road suite's.
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

#include "pages/monitor/monitor_menu.h"
#include "pages/monitor/ui/future_view.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "shell/ui/grid/grid_widget.h"
#include "support/hex.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

class FutureViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::make_unique<testsupport::TempHome>("cvfutureui");
    view = std::make_unique<CCorvantiViewFuture>();
    view->resize(1000, 400);
    view->show();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return view->Page().IsGridReady(); }, 2000));
  }
  void TearDown() override {
    view.reset();
    home.reset();
  }
  std::unique_ptr<testsupport::TempHome> home;
  std::unique_ptr<CCorvantiViewFuture> view;
};

TEST_F(FutureViewTest, TheStripHoldsTheCodeBoxAndTheCashSummaryAboveTheGrid) {
  EXPECT_EQ(view->SymbolEdit().geometry(), QRect(60, 8, 84, 20));
  EXPECT_EQ(view->SymbolEdit().maxLength(), 12);
  EXPECT_EQ(view->SummaryGrid().geometry(), QRect(170, 6, 587, 42));
  EXPECT_EQ(view->Grid().geometry().top(), CFuturePage::kStripHeight);
  // A short pane still gets 22 rows of 19 pixels.
  EXPECT_EQ(view->Page().GetRowCount(), CFuturePage::kMinRows);
  EXPECT_EQ(view->Page().GetRowHeight(), 19);
  EXPECT_EQ(view->Page().GetColumnCount(), CFuturePage::kColumnCount);
  const CGridCore& summary = view->SummaryGrid().Core();
  EXPECT_EQ(summary.Value(0, 1), "O.Price");
  EXPECT_EQ(summary.Value(0, 6), "P.Close");
  EXPECT_EQ(summary.Value(0, 8), "+/- %");
  EXPECT_EQ(summary.Value(1, 0), "Cash");
  // Row headers show the contracts and take no typing.
  EXPECT_EQ(view->Grid().Core().Look(1, 0).control, EGridControl::Static);
  // Typed codes are capitals.
  for (QChar c : QStringLiteral("hsi")) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&view->SymbolEdit(), &key);
  }
  EXPECT_EQ(view->SymbolEdit().text(), QStringLiteral("HSI"));
  testsupport::GrabToPng(*view, "future_view_new_page");
}

TEST_F(FutureViewTest, RowCommandsAreNeverAvailable) {
  view->Grid().SetCurrentCell(2, 1);
  for (int command : {kMonCmdAddRow, kMonCmdAddRows, kMonCmdMoveDown, kMonCmdMoveUp, kMonCmdDeleteRow})
    EXPECT_FALSE(view->IsPageCommandEnabled(command)) << command;
  EXPECT_TRUE(view->IsPageCommandEnabled(kMonCmdChangeColumns));
  // Intraday Data makes no detail sheet here: the code box takes the keys.
  EXPECT_TRUE(view->OnViewCommand(kMonCmdIntradayData));
  EXPECT_EQ(view->focusWidget(), &view->SymbolEdit());
}

// The page file ends with the product code; the contracts are not kept, and
// the code comes back into the code box.
TEST_F(FutureViewTest, ThePageFileKeepsTheProductCodeNotTheContracts) {
  view->Future().SetProductCode("HSI");
  view->Page().SetRowSymbol(1, "HSIH5");
  CArchive out;
  view->Serialize(out);
  const std::string bytes = out.GetBuffer();
  EXPECT_EQ(bytes.substr(bytes.size() - 4), testsupport::Hex("03 48 53 49"));
  EXPECT_EQ(bytes.find("HSIH5"), std::string::npos);
  EXPECT_EQ(view->Page().GetRowSymbol(1), "");

  CCorvantiViewFuture again;
  CArchive in(bytes);
  again.Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(again.Future().GetProductCode(), "HSI");
  EXPECT_EQ(again.SymbolEdit().text(), QStringLiteral("HSI"));
  EXPECT_EQ(again.SymbolEdit().selectedText(), QStringLiteral("HSI"));
}

}  // namespace CV_TEST_NS
