#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "pages/fullpage/fake_page.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/view_objects.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {
namespace view_objects_pictures {

using fullpage_fakes::FakePage;
using testsupport::GrabToPng;

class ObjectSurface : public QWidget {
 public:
  explicit ObjectSurface(CGadgetObj& object) : m_object(object) { resize(240, 140); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    CQtGadgetDC dc(painter, 1);
    m_object.Draw(dc);
  }

 private:
  CGadgetObj& m_object;
};

QRgb Rgb(GadgetColor color) { return CQtGadgetDC::ToQColor(color).rgb(); }

TEST(ViewObjectsUi, AButtonRaisedWhileUpAndSunkenWhileDown) {
  FakePage page;
  CGadgetButtonObj button({20, 20, 180, 60});
  button.SetOwner(&page);
  button.m_upCaption = "Buy";
  button.m_caption = "Sell";
  button.m_clrBackground = 0xC8D0D4;
  button.m_clrLabel = 0x000080;
  ObjectSurface surface(button);

  const QImage up(QString::fromStdString(GrabToPng(surface, "fullpage_button_up")));
  ASSERT_FALSE(up.isNull());
  // Raised: the dark edge along the bottom right, the light one top left.
  EXPECT_EQ(up.pixel(100, 58), Rgb(0x404040));
  EXPECT_EQ(up.pixel(21, 40), Rgb(0xF8FFF8));

  button.m_state = 1;
  const QImage down(QString::fromStdString(GrabToPng(surface, "fullpage_button_down")));
  ASSERT_FALSE(down.isNull());
  // Sunken: one shadow outline inside the border, no light edge.
  EXPECT_EQ(down.pixel(21, 40), Rgb(0x808080));
  EXPECT_EQ(down.pixel(100, 59), Rgb(0x808080));
  EXPECT_NE(down.pixel(100, 58), Rgb(0x404040));
  EXPECT_NE(up, down);
}

TEST(ViewObjectsUi, AListWithMoreRowsThanFitShowsItsScrollBar) {
  FakePage page;
  CGadgetListObj list({10, 10, 230, 130});
  list.SetOwner(&page);
  list.m_clrBackground = 0xFFFFFF;
  list.m_clrForeground = 0xF0F0F0;
  list.m_clrLabel = 0;
  std::string value;
  for (int code = 1; code <= 30; ++code) value += std::to_string(code) + ",";
  list.SetRowText(0, value);
  ASSERT_EQ(list.m_rowCount, 30);
  ObjectSurface surface(list);
  const QImage shot(QString::fromStdString(GrabToPng(surface, "fullpage_list_scroll_bar")));
  ASSERT_FALSE(shot.isNull());
  ASSERT_GT(list.m_visibleRows, 0);
  ASSERT_LT(list.m_visibleRows, list.m_rowCount);
  // The track below the thumb, inside the rightmost 16 pixels.
  const int trackX = 230 - 2 - 8;
  EXPECT_EQ(shot.pixel(trackX, 130 - 2 - 20), Rgb(0xC8D0D4));
  // The sunken frame: grey outside top left, white outside bottom right.
  EXPECT_EQ(shot.pixel(10, 60), Rgb(0x808080));
  EXPECT_EQ(shot.pixel(229, 60), Rgb(0xFFFFFF));
  // Scrolled down, the thumb moves and the first row changes.
  list.m_firstRow = list.m_rowCount - list.m_visibleRows;
  const QImage scrolled(QString::fromStdString(GrabToPng(surface, "fullpage_list_scrolled")));
  EXPECT_NE(shot, scrolled);
}

}  // namespace view_objects_pictures
}  // namespace CV_TEST_NS
