#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages/option/ui/option_view.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// Two strikes: strike, previous close, open, volume, change, last, bid,
// ask, high, low, open interest, eight wide.
constexpr const char* kFieldChars = "02S00008O16624Z32340148256464572I80";

std::string SeriesRecord(const char* strike, int last, int volume, int interest) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%-8s%8d%8d%8d%8d%8d%8d%8d%8d%8d%8d", strike, last - 5, last - 3, volume, 5,
                last, last - 1, last + 1, last + 9, last - 9, interest);
  return buffer;
}

struct OptionPage {
  uint32_t now = 50000;
  CCorvantiViewOption page;
  OptionPage() {
    CCorvantiViewOption::SetTickSourceForTesting([this] { return now; });
    page.resize(900, 360);
    page.Chain().LoadLayout(kFieldChars);
  }
  ~OptionPage() { CCorvantiViewOption::SetTickSourceForTesting({}); }
  void Fill() {
    page.OnItemUpdate(0, 0, "HSI17400L5", 0, 1, SeriesRecord("17400C", 320, 1500, 5200));
    page.OnItemUpdate(1, 0, "HSI17400X5", 0, 1, SeriesRecord("17400P", 210, 900, 4100));
    page.OnItemUpdate(2, 0, "HSI17800L5", 0, 1, SeriesRecord("17800C", 140, 2300, 6100));
    page.OnItemUpdate(3, 0, "HSI17800X5", 0, 1, SeriesRecord("17800P", 430, 700, 3900));
    page.OnItemUpdate(1, 6, "HSI", 133, 1, "17500");
    page.OnItemUpdate(2, 6, "HSIZ5", 133, 1, "17520");
  }
};

TEST(OptionViewTest, ChainFillsAndTotalsShow) {
  OptionPage f;
  f.Fill();
  CGridCore& chain = f.page.Grid()->Core();
  EXPECT_EQ(chain.Value(2, 9), "17400");
  EXPECT_EQ(chain.Value(3, 9), "17800");
  EXPECT_EQ(chain.Value(2, 8), "329/311");
  EXPECT_EQ(chain.Value(2, 16), "205/207");
  EXPECT_EQ(f.page.Chain().CallTotal(), 3800);
  EXPECT_EQ(f.page.Chain().PutTotal(), 1600);
  EXPECT_EQ(f.page.Table()->Core().Value(2, 10), "20");
  EXPECT_FALSE(GrabToPng(f.page, "option_page").empty());
}

TEST(OptionViewTest, LiveUpdatesAreThrottledUntilTheTimer) {
  OptionPage f;
  CGridCore& chain = f.page.Grid()->Core();
  f.page.OnItemUpdate(0, 0, "HSI17400L5", 0, 2, SeriesRecord("17400C", 320, 1500, 5200));
  f.now += 100;
  f.page.OnItemUpdate(0, 0, "HSI17400L5", 0, 2, SeriesRecord("17400C", 321, 1505, 5200));
  f.now += 100;
  f.page.OnItemUpdate(0, 0, "HSI17400L5", 0, 2, SeriesRecord("17400C", 322, 1510, 5200));
  EXPECT_EQ(chain.Value(2, 3), "1500");
  f.now += 500;
  f.page.ApplyPendingUpdates();
  EXPECT_EQ(chain.Value(2, 3), "1500");
  f.now += 400;
  f.page.ApplyPendingUpdates();
  EXPECT_EQ(chain.Value(2, 3), "1510");
}

TEST(OptionViewTest, RightClickBuildsTheSeriesCode) {
  OptionPage f;
  f.page.Grid()->SetSymbol("HSIOZ5");
  f.Fill();
  const struct {
    int row, column;
    bool ok;
    const char* code;
  } cases[] = {{2, 3, true, "HSI17400L5"}, {3, 15, true, "HSI17800X5"}, {2, 9, false, ""},
               {1, 3, false, ""},          {0, 3, false, ""},           {4, 3, false, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(f.page.Grid()->PickSeries(c.row, c.column), c.ok) << c.row << "," << c.column;
    EXPECT_EQ(f.page.Grid()->GetSeriesCode(), c.code);
  }
  f.page.Grid()->PickSeries(2, 3);
  std::unique_ptr<QMenu> menu = f.page.Grid()->BuildMenu();
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"View &Chart", "Add to &Monitor", "Export Data", "Copy"}));
  // No login keeps access flags here: Export Data stays disabled.
  EXPECT_FALSE(menu->actions()[2]->isEnabled());
  // Offline, the chart command only forgets the code.
  f.page.Grid()->OnViewChart();
  EXPECT_EQ(f.page.Grid()->GetSeriesCode(), "");
}

TEST(OptionViewTest, ExportWritesTheExactBytesOrTellsTheFailure) {
  OptionPage f;
  f.Fill();
  QTemporaryDir dir;
  const std::string path = (std::filesystem::path(dir.path().toStdString()) / "chain.csv").string();
  ASSERT_TRUE(f.page.Grid()->ExportTo(path));
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), f.page.Chain().ExportText());
  EXPECT_EQ(bytes.str().find('\r'), std::string::npos);
  EXPECT_NE(bytes.str().find(",329\\311,17400,"), std::string::npos);

  RecordingPrompts& prompts = RecordingPrompts::Current();
  prompts.messages.clear();
  EXPECT_FALSE(f.page.Grid()->ExportTo((std::filesystem::path(dir.path().toStdString()) / "no" / "x.csv").string()));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, EPromptIcon::kError);
}

TEST(OptionViewTest, ArrowsHoverAndStepTheMonth) {
  OptionPage f;
  f.page.show();
  f.page.SetUnderlying("HSIOZ5");
  EXPECT_EQ(f.page.CodeBox()->text(), "HSIOZ5");
  EXPECT_EQ(f.page.GetCashCode(), "HSI       ");
  QMouseEvent move(QEvent::MouseMove, QPointF(175, 25), QPointF(175, 25), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.page, &move);
  EXPECT_TRUE(f.page.IsDownHover());
  EXPECT_FALSE(f.page.IsUpHover());
  testsupport::SendClick(&f.page, QPoint(175, 25), Qt::LeftButton);
  EXPECT_EQ(f.page.CodeBox()->text(), "HSIOF6");
  EXPECT_EQ(f.page.GetFuturesCode(), "HSIF6 ");
  testsupport::SendClick(&f.page, QPoint(175, 15), Qt::LeftButton);
  EXPECT_EQ(f.page.CodeBox()->text(), "HSIOZ5");
}

}  // namespace CV_TEST_NS
