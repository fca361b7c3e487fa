// The market-profile window offscreen: its notices, scroll bars and the
// three display modes in the Brief and Detail displays.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>
#include <memory>
#include <vector>

#include "history/ticks/tick_list.h"
#include "pages/intraday/ui/market_profile_wnd.h"
#include "support/local_time.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Three trading days of a stock between 3.80 and 4.20: a busy morning and
// afternoon each, so that every day has letters, an open and a close.
std::unique_ptr<CTickList> ThreeDays() {
  auto list = std::make_unique<CTickList>("00005");
  for (int d = 0; d < 3; ++d) {
    const std::time_t open = testsupport::LocalTime(2025, 3, 12 + d, 9, 30, 0);
    for (int i = 0; i < 120; ++i) {
      const double price = 3.80 + 0.01 * ((i * 7 + d * 5) % 41);
      const double volume = 1000.0 * (1 + (i * 13) % 9) + (price > 3.95 && price < 4.05 ? 8000 : 0);
      list->AddTail(std::make_unique<CTickRecord>(price, volume, open + 180 * i, ' ', 'B'));
    }
  }
  return list;
}

int CountColour(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
  return n;
}

class MarketProfileWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wnd.resize(760, 520);
    wnd.show();
    QObject::connect(&wnd, &CMarketProfileWnd::IntervalChanged, [this](double i) { intervals.push_back(i); });
    QObject::connect(&wnd, &CMarketProfileWnd::GroupedChanged, [this](int g) { grouped.push_back(g); });
  }
  void Load() {
    ASSERT_TRUE(wnd.Init("00005", 3, 0, 0));
    wnd.AddTicks(ThreeDays().get(), 0);
    wnd.UpdateScrollBars();
    QCoreApplication::processEvents();
  }
  QImage Picture() { return wnd.viewport()->grab().toImage(); }

  CMarketProfileWnd wnd;
  std::vector<double> intervals;
  std::vector<int> grouped;
};

TEST_F(MarketProfileWndTest, NoticesReachThePageAfterTheOperationAndOnlyOnceAttached) {
  Load();  // before AttachDrawing: nobody hears
  EXPECT_TRUE(intervals.empty());
  EXPECT_TRUE(grouped.empty());

  wnd.AttachDrawing();
  ASSERT_TRUE(wnd.HasDrawingObjects());
  wnd.Init("00005", 3, 0, 0);
  wnd.AddTicks(ThreeDays().get(), 0);
  EXPECT_TRUE(grouped.empty());  // not during the operation
  QCoreApplication::processEvents();
  EXPECT_EQ(grouped, (std::vector<int>{0, 1}));
  // 41 prices over a range of 0.40: step 0.016, interval 0.02.
  ASSERT_EQ(intervals.size(), 1u);
  EXPECT_NEAR(intervals[0], 0.02, 1e-12);

  // A refused price step says so through the prompt service and keeps the rows.
  testsupport::RecordingPrompts prompts;
  SetPromptService(&prompts);
  wnd.SetUserInterval(0.3);
  SetPromptService(nullptr);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text.toStdString(), "The Price Step valid range is [0.004 to 0.1].");
}

TEST_F(MarketProfileWndTest, ScrollBarsFollowTheContentAndReturnToTheTopLeft) {
  wnd.AttachDrawing();
  Load();
  const CMarketProfile& profile = wnd.Profile();
  const int rowHeight = profile.Metrics().rowHeight;
  ASSERT_GT(rowHeight, 0);
  const int height = static_cast<int>(profile.Rows().size() + 1) * rowHeight;
  const QScrollBar* h = wnd.horizontalScrollBar();
  const QScrollBar* v = wnd.verticalScrollBar();
  // Three columns fit across; the rows do not fit down.
  EXPECT_LT(profile.ContentWidth(), wnd.viewport()->width());
  EXPECT_EQ(h->maximum(), 0);
  EXPECT_EQ(v->maximum(), std::max(0, height - wnd.viewport()->height()));

  // The pictures follow the new size without a further AttachDrawing.
  wnd.resize(300, 200);
  QCoreApplication::processEvents();
  wnd.UpdateScrollBars();
  EXPECT_EQ(h->maximum(), profile.ContentWidth() - wnd.viewport()->width());
  wnd.horizontalScrollBar()->setValue(40);
  wnd.verticalScrollBar()->setValue(30);
  testsupport::GrabToPng(wnd, "intraday_market_profile_scrolled");
  wnd.UpdateScrollBars();
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(v->value(), 0);
}

TEST_F(MarketProfileWndTest, DisplayModesDrawBarsLettersOrBothInBriefAndDetail) {
  wnd.resize(760, 900);
  QCoreApplication::processEvents();
  wnd.AttachDrawing();
  Load();
  const QRgb orange = qRgb(255, 128, 0), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  struct Mode {
    int mode;
    bool bars, letters;
    const char* name;
  } modes[] = {{1, true, false, "vol"}, {2, false, true, "char"}, {3, true, true, "both"}};
  for (int detail = 0; detail < 2; ++detail) {
    wnd.SetGrouped(detail ? 0 : 1);
    for (const Mode& m : modes) {
      wnd.SetDisplayMode(m.mode);
      const QImage image = Picture();
      EXPECT_EQ(CountColour(image, orange) > 0, m.bars) << m.name << detail;
      // The open's "A" and the close's "*" are red.
      EXPECT_EQ(CountColour(image, red) > 0, m.letters) << m.name << detail;
      testsupport::GrabToPng(wnd, std::string("intraday_market_profile_") + (detail ? "detail_" : "brief_") + m.name);
    }
  }
  // Six hours of trading in 15-minute brackets from 09:30: no late letters.
  EXPECT_EQ(CountColour(Picture(), blue), 0);

  // Without a symbol or days the window shows its plain background.
  CMarketProfileWnd empty;
  empty.resize(200, 100);
  empty.show();
  empty.AttachDrawing();
  const QImage blank = empty.viewport()->grab().toImage();
  EXPECT_EQ(CountColour(blank, blank.pixel(0, 0)), blank.width() * blank.height());
}

}  // namespace CV_TEST_NS
