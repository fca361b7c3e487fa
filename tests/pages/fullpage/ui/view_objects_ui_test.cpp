/*
 * Draws a button and a list into pictures and probes single pixels, then runs their property
 * sheets with scripted answers. For the pictures a small widget paints one object, so changing a
 * field and grabbing again shows the new state. For the sheets the answer is set up before the
 * sheet is run; it fills in controls found by number and accepts, and the test then reads the
 * result back from the object.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "pages/fullpage/fake_page.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_sheets.h"
#include "pages/fullpage/view_objects.h"
#include "support/modal_answer.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {
namespace view_objects_pictures {

using fullpage_fakes::FakePage;
using testsupport::GrabToPng;

// Holds the object by reference, so the object must outlive the widget. At 240 by 140 it has room
// for the rectangles drawn below, and its pixels match the object's own coordinates.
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

// Object colours keep red in the low byte, while QRgb keeps it high: 0xC8D0D4 becomes red D4,
// green D0, blue C8. Expected values must pass through here before being compared with a pixel.
QRgb Rgb(GadgetColor color) { return CQtGadgetDC::ToQColor(color).rgb(); }

TEST(ViewObjectsUi, AButtonRaisedWhileUpAndSunkenWhileDown) {
  FakePage page;
  CGadgetButtonObj button({20, 20, 180, 60});
  // The page is declared before the object it owns, so it is destroyed after it.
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

  // Set directly rather than by a click, so only the drawing is under test.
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
  // The value ends in a comma, and the count of 30 below shows that the empty last part makes no
  // row.
  for (int code = 1; code <= 30; ++code) value += std::to_string(code) + ",";
  list.SetRowText(0, value);
  ASSERT_EQ(list.m_rowCount, 30);
  ObjectSurface surface(list);
  const QImage shot(QString::fromStdString(GrabToPng(surface, "fullpage_list_scroll_bar")));
  ASSERT_FALSE(shot.isNull());
  // Read after the grab, once the list has been drawn. Without more rows than fit, the scroll bar
  // pixels below would mean nothing.
  ASSERT_GT(list.m_visibleRows, 0);
  ASSERT_LT(list.m_visibleRows, list.m_rowCount);
  // The track below the thumb, inside the rightmost 16 pixels.
  const int trackX = 230 - 2 - 8;
  // This is pixel (220, 108). The first row is still 0, so the thumb is at the top and leaves this
  // spot bare.
  EXPECT_EQ(shot.pixel(trackX, 130 - 2 - 20), Rgb(0xC8D0D4));
  // The sunken frame: grey outside top left, white outside bottom right.
  EXPECT_EQ(shot.pixel(10, 60), Rgb(0x808080));
  EXPECT_EQ(shot.pixel(229, 60), Rgb(0xFFFFFF));
  // Scrolled down, the thumb moves and the first row changes.
  list.m_firstRow = list.m_rowCount - list.m_visibleRows;
  // The first row is now count minus visible, the furthest a thumb drag can take it.
  const QImage scrolled(QString::fromStdString(GrabToPng(surface, "fullpage_list_scrolled")));
  EXPECT_NE(shot, scrolled);
}

template <class W>
W* Control(QWidget& sheet, int id) {
  // Both type and name must match: id 1624 finds a QLineEdit called c1624, and a wrong type gives
  // null.
  return sheet.findChild<W*>(QStringLiteral("c%1").arg(id));
}

TEST(ViewObjectsUi, TheListPageRebuildsItsItemsFromTheRowsText) {
  CGadgetListObj list({0, 0, 200, 100});
  list.m_rows = {"old"};
  const struct {
    const char* rows;
    bool accepted;
    std::vector<std::string> items;
  } cases[] = {
      {"1-3,5", true, {"+1", "+2", "+3", "+5"}},
      {"7-5", true, {"+5", "+6", "+7"}},
      {"70000", false, {"+5", "+6", "+7"}},  // refused: the sheet stays open, nothing written
  };
  // The same list goes through each case, so the refused one must still show the items left by
  // 7-5.
  for (const auto& c : cases) {
    testsupport::OnNextDialog<CGadgetPropertySheet> answer([&](CGadgetPropertySheet& sheet) {
      Control<QLineEdit>(sheet, 1624)->setText(QString::fromLatin1(c.rows));
      Control<QRadioButton>(sheet, 1622)->setChecked(true);
      sheet.accept();
    });
    EXPECT_EQ(RunGadgetPropertySheet(nullptr, list, nullptr, 1), c.accepted) << c.rows;
    EXPECT_EQ(list.m_itemList, c.items) << c.rows;
  }
  // Broker Name: four empty rows per item once the sheet closed with OK.
  EXPECT_EQ(list.m_mode, CGadgetListObj::kModeBroker);
  // Three items remain, 5 to 7, and 3 x 4 = 12; the "old" row is gone.
  EXPECT_EQ(list.m_rowCount, 12);
  EXPECT_EQ(list.m_rows, std::vector<std::string>(12));
}

TEST(ViewObjectsUi, TheButtonPageEditsItsNameListsAndSplitsTheLabel) {
  CGadgetButtonObj button({0, 0, 80, 30});
  button.m_downList = {"a", "b", "c", "d"};
  testsupport::OnNextDialog<CGadgetPropertySheet> answer([&](CGadgetPropertySheet& sheet) {
    auto* box = Control<QListWidget>(sheet, 1398);
    // Picks b and d together. Taking out b moves d up to row 2, yet both must go, leaving a and c.
    box->item(1)->setSelected(true);
    box->item(3)->setSelected(true);
    Control<QPushButton>(sheet, 1628)->click();
    // The blanks around the name are trimmed before it joins the up list.
    Control<QLineEdit>(sheet, 369)->setText(QStringLiteral("  Chart "));
    Control<QPushButton>(sheet, 1629)->click();
    Control<QLineEdit>(sheet, 1626)->setText(QStringLiteral("Buy/Sell"));
    sheet.accept();
  });
  ASSERT_TRUE(RunGadgetPropertySheet(nullptr, button, nullptr, 1));
  EXPECT_EQ(button.m_downList, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(button.m_upList, (std::vector<std::string>{"Chart"}));
  // The part before the slash is the up caption, the part after it the down one.
  EXPECT_EQ(button.m_upCaption, "Buy");
  EXPECT_EQ(button.m_caption, "Sell");
}

}  // namespace view_objects_pictures
}  // namespace CV_TEST_NS
