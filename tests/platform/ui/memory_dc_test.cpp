// Drawing through the off-screen context: on an image target only the
// clip box is drawn and copied, at the end; a printer is drawn straight.
#include "platform/ui/memory_dc.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>

namespace CV_TEST_NS {

TEST(MemoryDC, DrawsTheClipBoxOffScreenAndCopiesItAtTheEnd) {
  QImage target(100, 60, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    painter.setBackground(QColor(255, 255, 0));
    {
      CMemoryDC dc(painter, QRect(20, 10, 30, 20));
      EXPECT_TRUE(dc.IsOffScreen());
      EXPECT_EQ(dc.Area(), QRect(20, 10, 30, 20));
      // Target coordinates: a red block over the clip box's top-left corner
      // and beyond it to the left.
      dc->fillRect(QRect(0, 0, 30, 20), QColor(255, 0, 0));
      EXPECT_EQ(target.pixelColor(25, 15), QColor(Qt::white)) << "nothing reaches the target before the end";
    }
  }
  EXPECT_EQ(target.pixelColor(25, 15), QColor(255, 0, 0));
  EXPECT_EQ(target.pixelColor(40, 25), QColor(255, 255, 0)) << "the area starts with the background colour";
  EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white)) << "outside the clip box nothing is drawn";
  EXPECT_EQ(target.pixelColor(60, 40), QColor(Qt::white));
}

TEST(MemoryDC, WithoutAClipBoxTheWholeDeviceIsTheArea) {
  QImage target(40, 30, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  QPainter painter(&target);
  CMemoryDC dc(painter);
  EXPECT_EQ(dc.Area(), QRect(0, 0, 40, 30));
  painter.setClipRect(QRect(5, 5, 10, 10));
  CMemoryDC clipped(painter);
  EXPECT_EQ(clipped.Area(), QRect(5, 5, 10, 10));
}

TEST(MemoryDC, PrintingDrawsStraightOnThePrinterAndCopiesNothing) {
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
  QPainter painter;
  ASSERT_TRUE(painter.begin(&printer));
  {
    CMemoryDC dc(painter, QRect(0, 0, 50, 50));
    EXPECT_FALSE(dc.IsOffScreen());
    EXPECT_EQ(&*dc, &painter);
    dc->drawText(QPoint(100, 100), QStringLiteral("straight through"));
  }
  EXPECT_TRUE(painter.end());
}

}  // namespace CV_TEST_NS
