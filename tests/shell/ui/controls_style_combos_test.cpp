// The colour, line width and line style boxes: their items and what each
// item draws.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

#include "controls_events.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "shell/controls/ui/qt_color.h"
#include "shell/controls/ui/style_combos.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Item `index` drawn into a white picture of `size`.
QImage DrawnItem(const COwnerDrawComboBox& combo, int index, bool selected, QSize size = {180, 20}) {
  // A new image has undefined content, so it is filled first; white also makes every dark pixel
  // something the item drew. The pixel positions in the tests below rely on the default size,
  // columns 0 to 179 and rows 0 to 19.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  combo.DrawItem(painter, QRect(QPoint(0, 0), size), index, selected);
  return image;
}

// Anything darker than middle grey counts as ink, so slightly softened edges do not upset the
// checks.
bool IsInk(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(StyleCombosTest, ColourBoxListsThePalette) {
  CColorComboBox combo;
  // A wrong count stops the test here, since the lines below read items by index.
  ASSERT_EQ(combo.count(), kPaletteColorCount);
  EXPECT_EQ(combo.currentIndex(), 0) << "fills itself and selects item 0";
  EXPECT_EQ(combo.itemText(1), QStringLiteral("Lt Blue"));
  EXPECT_EQ(combo.itemText(27), QStringLiteral("White"));

  for (int index : {1, 17, 23}) {
    const QImage item = DrawnItem(combo, index, false);
    int expected = index;
    // The swatch runs from (2, 2) to a third of the width; its inside is
    // the palette colour, its frame black.
    EXPECT_EQ(item.pixelColor(20, 10), QColorFromRef(ColorFromIndex(expected))) << index;
    EXPECT_TRUE(IsInk(item, 2, 10)) << index;
  }
  const QImage selected = DrawnItem(combo, 4, true);
  // The point (170, 2) is far right of the swatch, which ends at 180 / 3 = 60, so it shows the
  // item's background.
  EXPECT_EQ(selected.pixelColor(170, 2), combo.palette().color(QPalette::Highlight));
  EXPECT_EQ(selected.pixelColor(2, 10), QColor(Qt::white)) << "the swatch frame turns white when selected";

  combo.setCurrentIndex(23);
  combo.resize(180, combo.sizeHint().height());
  testsupport::GrabToPng(combo, "controls_color_combo");
}

TEST(StyleCombosTest, WidthBoxDrawsEachWidth) {
  CLineWidthComboBox combo;
  ASSERT_EQ(combo.count(), 4);
  for (int i = 0; i < 4; ++i) {
    // The item data is the width itself, one more than the index: item 2 stands for 3 pixels.
    EXPECT_EQ(combo.itemData(i).toInt(), i + 1);
    const QImage item = DrawnItem(combo, i, false);
    int rows = 0;
    // Counting dark rows in the middle column measures the thickness wherever the line sits in the
    // item.
    for (int y = 0; y < item.height(); ++y) rows += IsInk(item, 90, y) ? 1 : 0;
    EXPECT_EQ(rows, i + 1) << "a line " << i + 1 << " pixels thick";
    EXPECT_FALSE(IsInk(item, 1, 10)) << "2 pixels inside the left edge";
    EXPECT_TRUE(IsInk(item, 2, 10));
  }
  combo.setCurrentIndex(2);
  combo.resize(120, combo.sizeHint().height());
  testsupport::GrabToPng(combo, "controls_width_combo");
}

TEST(StyleCombosTest, StyleBoxItemsAndPictures) {
  CLineStyleComboBox six;
  ASSERT_EQ(six.count(), 6);
  // The order of the pens is the order of the items, so index 5 is the null pen, which the
  // language test below selects.
  const int pens[] = {kPenSolid, kPenDash, kPenDot, kPenDashDot, kPenDashDotDot, kPenNull};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(six.itemData(i).toInt(), pens[i]) << i;

  CLineStyleComboBox nine(nullptr, 9);
  ASSERT_EQ(nine.count(), 9);
  // The three extra items carry the same data as item 0, so only the index tells them apart; code
  // that reads the data alone sees a solid pen.
  for (int i = 6; i < 9; ++i) EXPECT_EQ(nine.itemData(i).toInt(), kPenSolid) << i;
  // Item 4 exists in both lists, so the fall back to 0 comes from the refilling and not from the
  // item having gone.
  nine.setCurrentIndex(4);
  nine.SetItemCount(6);
  EXPECT_EQ(nine.count(), 6);
  EXPECT_EQ(nine.currentIndex(), 0) << "refilling selects item 0";
  // Back to nine items, because the drawings below need items 6 and 8.
  nine.SetItemCount(9);

  // Solid: every pixel of the middle row between the margins; dashes leave
  // gaps.
  const QImage solid = DrawnItem(six, 0, false);
  const QImage dash = DrawnItem(six, 1, false);
  int solidInk = 0, dashInk = 0;
  // Columns 2 to 177 leave a margin of 2 pixels on each side of 180, which makes 176 pixels in
  // all.
  for (int x = 2; x <= 177; ++x) {
    solidInk += IsInk(solid, x, 10) ? 1 : 0;
    dashInk += IsInk(dash, x, 10) ? 1 : 0;
  }
  EXPECT_EQ(solidInk, 176);
  EXPECT_GT(dashInk, 40);
  EXPECT_LT(dashInk, 176);

  // Strokes reach above and below the middle; bars stand on the bottom.
  // The pictures lie inside the item (rows 0-19): middle 9, unit
  // (19 - 2) / 6 = 2, step (180 - 10) / 17 = 10.
  const QImage strokes = DrawnItem(nine, 6, false);
  // The third stroke stands at x = 5 + 2 * 10 = 25 and rises from row 9 to row 3; row 2 above it
  // must be clear. The ninth, at x = 85, goes down to row 15 and leaves row 8 clear.
  EXPECT_TRUE(IsInk(strokes, 5 + 2 * 10, 9 - 6)) << "third stroke rises three units";
  EXPECT_FALSE(IsInk(strokes, 5 + 2 * 10, 9 - 7));
  EXPECT_TRUE(IsInk(strokes, 5 + 8 * 10, 9 + 6)) << "ninth stroke falls three units";
  EXPECT_FALSE(IsInk(strokes, 5 + 8 * 10, 9 - 1));
  const QImage bars = DrawnItem(nine, 8, false);
  EXPECT_TRUE(IsInk(bars, 4, 18)) << "first bar's left side";

  nine.setCurrentIndex(6);
  nine.resize(180, nine.sizeHint().height());
  testsupport::GrabToPng(nine, "controls_style_combo");
  nine.showPopup();
  controls_test::Settle();
  // The open list lives in a window of its own, so that window is grabbed and not the box.
  if (QWidget* list = nine.view()->window()) testsupport::GrabToPng(*list, "controls_style_combo_list");
  nine.hidePopup();
}

TEST(StyleCombosTest, InvisibleTextFollowsTheLanguage) {
  const std::string big5 = FromUtf8ToBig5("\xE9\x9A\xB1\xE8\x97\x8F\xE7\x9A\x84");  // 隱藏的
  const std::string gb = FromUtf8ToGB("\xE9\x9A\x90\xE8\x97\x8F\xE7\x9A\x84");      // 隐藏的
  // Three characters of two bytes each: the loop below reads both strings in pairs up to 6, so the
  // sizes must hold first.
  ASSERT_EQ(big5.size(), 6u);
  ASSERT_EQ(gb.size(), 6u);
  // The traditional to simplified table for these three characters.
  std::unordered_map<uint16_t, uint16_t> table;
  // Each pair becomes one 16-bit code with the first byte high, so 0xA4 0xE5 gives 0xA4E5. The
  // casts to uint8_t matter where char is signed: a byte such as 0xE5 would otherwise extend its
  // sign and spoil the high half.
  for (size_t i = 0; i < 6; i += 2)
    table[static_cast<uint16_t>(static_cast<uint8_t>(big5[i]) << 8 | static_cast<uint8_t>(big5[i + 1]))] =
        static_cast<uint16_t>(static_cast<uint8_t>(gb[i]) << 8 | static_cast<uint8_t>(gb[i + 1]));
  InstallBig5ToGBTable(table);

  // The language and the conversion table are shared by the whole program, so both are put back at
  // the end. The checks in between are EXPECTs, which carry on after a failure, so the restoring
  // lines are still reached.
  const int before = GetUiLanguage();
  SetUiLanguage(1);
  EXPECT_EQ(CLineStyleComboBox::InvisibleText(), QStringLiteral("Invisible"));
  SetUiLanguage(2);
  EXPECT_EQ(CLineStyleComboBox::InvisibleText(), QString::fromUtf8("\xE9\x9A\xB1\xE8\x97\x8F\xE7\x9A\x84"));
  SetUiLanguage(3);
  EXPECT_EQ(CLineStyleComboBox::InvisibleText(), QString::fromUtf8("\xE9\x9A\x90\xE8\x97\x8F\xE7\x9A\x84"));
  // The box is made while language 3 is set, and item 5 is the null pen, so the picture shows the
  // simplified text.
  CLineStyleComboBox combo;
  combo.setCurrentIndex(5);
  combo.resize(140, combo.sizeHint().height());
  testsupport::GrabToPng(combo, "controls_style_combo_invisible_gb");
  SetUiLanguage(before);
  InstallBig5ToGBTable({});
}

}  // namespace CV_TEST_NS
