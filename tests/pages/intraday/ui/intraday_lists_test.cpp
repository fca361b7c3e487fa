// The transaction list and the volume-by-time list as owner-data lists over
// the intraday store, shown offscreen.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <ctime>
#include <memory>

#include "history/ticks/tick_list.h"
#include "pages/intraday/ui/intraday_list_data.h"
#include "shell/controls/ui/striped_lists.h"
#include "support/local_time.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

std::time_t At(int hour, int minute, int second) { return testsupport::LocalTime(2025, 3, 14, hour, minute, second); }

// A busy morning: a trade every 7 seconds from 09:30, sides in turn.
std::unique_ptr<CTickList> Morning(int count) {
  // Added oldest first. Prices run from 3.80 to 3.88 and volumes from 1000 to 13000, with every
  // fiftieth trade forty times as large: trade 50 has 12 * 1000 * 40 = 480000.
  auto list = std::make_unique<CTickList>("03988");
  const char sides[] = {'B', 'A', ' ', 'A'};
  for (int i = 0; i < count; ++i) {
    const double volume = 1000.0 * (1 + i % 13) * (i % 50 == 0 ? 40 : 1);
    list->AddTail(std::make_unique<CTickRecord>(3.80 + 0.01 * (i % 9), volume, At(9, 30, 0) + 7 * i,
                                                i % 97 == 0 ? 'D' : ' ', sides[i % 4]));
  }
  return list;
}

// Starts from white and takes only a darker pixel, so a cell without text gives white.
QColor TextColorAt(QWidget& w, QRect cell) {
  const QImage img = w.grab().toImage();
  // The darkest pixel of the cell is its text.
  QColor best = Qt::white;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.lightness() < best.lightness()) best = c;
    }
  return best;
}

TEST(IntradayLists, TransactionAndVolumeByTimeListsPaintTheStoreRows) {
  CIntraTickStore store;
  // The list lives only until the end of this statement; all rows below are read from the store.
  store.MergeTicks(*Morning(2000));
  ASSERT_EQ(store.EntryCount(), 2000);

  CCVListCtrl ticks;
  ticks.setColumnCount(4);
  ticks.setHeaderLabels({"Time", "Volume", "L.Trade", "B/A"});
  for (int c = 0; c < 4; ++c) ticks.headerItem()->setTextAlignment(c, Qt::AlignHCenter);
  ticks.setColumnWidth(0, 110);
  ticks.setColumnWidth(1, 110);
  ticks.setColumnWidth(2, 110);
  ticks.SetTradeSideTint(true);
  CIntraTickListData tickRows(store);
  ticks.SetOwnerData(&tickRows);
  // The control learns the number of rows only from this call and asks tickRows for the texts when
  // it needs them.
  ticks.SetItemCount(store.EntryCount());
  ticks.resize(440, 300);
  ticks.show();
  QCoreApplication::processEvents();
  // The newest trade is row 0: the last one comes 1999 * 7 = 13993 seconds after 09:30:00, which
  // is 13:23:13. Its side is sides[1999 % 4], the A at index 3.
  EXPECT_EQ(tickRows.CellText(0, 0).toStdString(), "14/03 13:23:13 ");
  EXPECT_EQ(tickRows.CellText(0, 3).toStdString(), "A");
  testsupport::GrabToPng(ticks, "intraday_tick_list");

  CCVListCtrl buckets;
  buckets.setColumnCount(5);
  buckets.setHeaderLabels({"Time", "B", "A", "X", ""});
  buckets.setColumnWidth(0, 110);
  for (int c = 1; c < 4; ++c) buckets.setColumnWidth(c, 150);
  buckets.SetColorMode(1);
  CIntraBucketListData bucketRows(store);
  buckets.SetOwnerData(&bucketRows);
  buckets.SetItemCount(store.BucketCount());
  buckets.resize(600, 300);
  buckets.show();
  QCoreApplication::processEvents();
  testsupport::GrabToPng(buckets, "intraday_volume_by_time_list");
  // Every row takes the colour of the side that traded more.
  const int h = buckets.OwnerRowHeight();
  for (int r = 0; r < 4; ++r) {
    // The cell is inset from the row's edges so that only background and text are searched. Row r
    // lies at h * r only while the list is scrolled to its top.
    const QRect cell(buckets.columnViewportPosition(0) + 4, h * r + 2, 100, h - 4);
    const QColor want = QColor::fromRgb(static_cast<QRgb>(store.BucketColor(r)));
    const QColor got = TextColorAt(*buckets.viewport(), cell);
    // Smoothed glyph edges need not reach the full text colour, so red and green may differ by up
    // to 159 together; blue is not compared.
    EXPECT_LT(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()), 160)
        << r << " " << got.name().toStdString() << " want " << want.name().toStdString();
  }

  // A live trade at the front: the count grows and the first row shown stays.
  ticks.SetTopRow(30);
  store.AddTickEntry(CTickRecord(3.85, 5000, At(13, 24, 0), ' ', 'B'), 1);
  // The count has to be passed again after the store has grown; this call must not move the scroll
  // position.
  ticks.SetItemCount(store.EntryCount());
  EXPECT_EQ(ticks.GetTopRow(), 30);
  EXPECT_EQ(tickRows.CellText(0, 0).toStdString(), "14/03 13:24:00 ");
}

}  // namespace CV_TEST_NS
