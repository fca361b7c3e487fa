// The price/volume bar window fed by the volume-at-price table, offscreen.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>
#include <memory>

#include "history/ticks/tick_list.h"
#include "pages/intraday/transaction_list.h"
#include "pages/intraday/ui/price_volume_wnd.h"
#include "support/local_time.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Ten prices from 4.00 up, each with B, A and X trades of different sizes.
std::unique_ptr<CTickList> PriceLadder() {
  // The B volume grows with the price while the A volume falls, so the bars differ in every row.
  // The total for step i is 8300 + 300 * i, from 8300 at 4.00 to 11000 at 4.18.
  auto list = std::make_unique<CTickList>("00700");
  const std::time_t start = testsupport::LocalTime(2025, 3, 14, 9, 30, 0);
  for (int i = 0; i < 10; ++i) {
    const double price = 4.0 + 0.02 * i;
    list->AddTail(std::make_unique<CTickRecord>(price, 1000.0 * (i + 1), start + 60 * i, ' ', 'B'));
    list->AddTail(std::make_unique<CTickRecord>(price, 700.0 * (10 - i), start + 60 * i + 10, ' ', 'A'));
    list->AddTail(std::make_unique<CTickRecord>(price, 300.0, start + 60 * i + 20, ' ', ' '));
  }
  return list;
}

// Compares without the alpha byte and counts exact matches only, so blended edge pixels are left
// out.
int CountPixels(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
  return n;
}

TEST(PriceVolumeWnd, DrawsTheTableRowsAsStackedBars) {
  QWidget page;
  page.resize(520, 420);
  auto* bars = new CPriceVolumeWnd(&page);
  ASSERT_TRUE(bars->Create(&page, QRect(0, 0, 520, 420)));
  EXPECT_FALSE(bars->isVisible());
  // The table keeps using the window it is given. It is declared after the page that owns the
  // window, so it is destroyed first.
  CTransactionList table(nullptr, bars);
  ASSERT_EQ(table.Build(PriceLadder().get()), 1);
  table.ShowControls(true);

  ASSERT_EQ(bars->Rows().size(), 10u);
  // The longest bar sets the scale: the top price has 10000 + 700 + 300 = 11000.
  EXPECT_DOUBLE_EQ(bars->AxisMaximum(), table.GetLargestTotal());
  EXPECT_EQ(bars->Decimals(), 2);
  EXPECT_GT(bars->LineHeight(), 0);
  // Ten rows and three lines of legend and axis: more than a page of 420 pixels holds.
  const QScrollBar* sb = bars->verticalScrollBar();
  // The scroll bar counts lines and not pixels; a line that fits only in part is dropped by the
  // integer division.
  EXPECT_EQ(sb->pageStep(), bars->viewport()->height() / bars->LineHeight());

  testsupport::GrabToPng(page, "intraday_price_volume_bars");
  const QImage image = bars->viewport()->grab().toImage();
  // Each of the three sides has its own colour. The threshold of 100 pixels asks for filled bars,
  // not a few coloured dots.
  EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 100);
  EXPECT_GT(CountPixels(image, qRgb(0, 255, 0)), 100);
  EXPECT_GT(CountPixels(image, qRgb(0, 0, 255)), 100);

  // Clearing the table empties the window: white only.
  table.Clear();
  EXPECT_TRUE(bars->Rows().empty());
  const QImage blank = bars->viewport()->grab().toImage();
  EXPECT_EQ(CountPixels(blank, qRgb(255, 255, 255)), blank.width() * blank.height());
}

TEST(PriceVolumeWnd, AWindowNarrowerThanItsMarginsDrawsNoBars) {
  CPriceVolumeWnd bars;
  CTransactionList table(nullptr, &bars);
  table.Build(PriceLadder().get());
  // Built before it is shown and then made only 90 pixels wide, so that the margins leave no room
  // for bars.
  bars.resize(90, 300);
  bars.show();
  QCoreApplication::processEvents();
  const QImage image = bars.viewport()->grab().toImage();
  EXPECT_EQ(CountPixels(image, qRgb(255, 0, 0)), 0);
  EXPECT_EQ(CountPixels(image, qRgb(0, 0, 255)), 0);
  // The prices are still there.
  EXPECT_LT(CountPixels(image, qRgb(255, 255, 255)), image.width() * image.height());
}

TEST(PriceVolumeWnd, ScrollsByLinesAndKeepsItsPositionOnUpdates) {
  CPriceVolumeWnd bars;
  bars.resize(400, 120);
  // Before any measurement a line moves the content by 30 pixels.
  EXPECT_EQ(bars.ScrollPixels(2), 60);
  CTransactionList table(nullptr, &bars);
  table.Build(PriceLadder().get());
  bars.show();
  QCoreApplication::processEvents();
  QScrollBar* sb = bars.verticalScrollBar();
  const int page = sb->pageStep();
  ASSERT_GT(page, 0);
  EXPECT_EQ(sb->maximum(), 13 - (page - 1));
  sb->setValue(3);
  // Works out range and page again, as a data update does, and must leave the position the user
  // has scrolled to.
  bars.UpdateScrollBar();
  EXPECT_EQ(sb->value(), 3);
  testsupport::GrabToPng(bars, "intraday_price_volume_bars_scrolled");
}

}  // namespace CV_TEST_NS
