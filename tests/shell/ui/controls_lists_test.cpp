// The striped lists, the combo box and the forwarding edit, shown offscreen.
#include <gtest/gtest.h>

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "controls_events.h"
#include "shell/controls/ui/draw_combo_box.h"
#include "shell/controls/ui/forward_edit.h"
#include "shell/controls/ui/striped_lists.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Fills the striped lists, the combo box and the forwarding edit with fixed content, acts on them
// with simulated input, and reads back texts, signals and pixels. Rows reach a report list in two
// ways: as items added with AddRow, or through IReportListData, which an owner-data list asks for
// cell texts. CountingRows counts those requests, which shows whether a list asks for more than it
// paints. Paint checks grab the widget and translate viewport positions by the offset of the
// viewport inside it.
QColor Pixel(QWidget& w, QPoint at) { return w.grab().toImage().pixelColor(at); }
QColor C(CListRgb c) { return QColor(c.r, c.g, c.b); }

// Reads the items in their present order, so the result shows what a sort did.
QStringList Column(const QTreeWidget& list, int column) {
  QStringList out;
  for (int i = 0; i < list.topLevelItemCount(); ++i) out << list.topLevelItem(i)->text(column);
  return out;
}

void ClickHeader(CStripedReportList& list, int column) {
  QHeaderView* h = list.header();
  // The events go to the viewport, which is where a header takes its mouse input. Five pixels in
  // keeps clear of the divider, where a press would grip the column edge instead of clicking the
  // section.
  controls_test::Click(h->viewport(), QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}

// Three trades with quantities in K and M.
void FillTrades(CStripedReportList& list) {
  list.setColumnCount(4);
  list.setHeaderLabels({"Time", "Volume", "Price", "Side"});
  list.AddRow({"09:30", "2000", "10.5", "A"});
  list.AddRow({"09:31", "1.5M", "10.6", "B"});
  // The space after 900K is deliberate test data: sorting has to read past it, while an exact
  // search for the text without it finds nothing. The blank side stands for a trade with no side.
  list.AddRow({"09:32", "900K ", "10.4", " "});
}

TEST(ControlsLists, HeaderClicksSortByNumbersWithSuffixes) {
  QWidget page;
  auto* list = new CCVListCtrl(&page);
  list->resize(420, 200);
  FillTrades(*list);
  list->SetSelfSorting(true);
  std::vector<int> clicked;
  QObject::connect(list, &CStripedReportList::columnClicked, [&](int c) { clicked.push_back(c); });
  page.resize(440, 220);
  page.show();
  QCoreApplication::processEvents();

  // Row colours of colour mode 2 go with their rows.
  list->SetColorMode(2);
  // The colour goes on the 1.5M row, so its place after the sort can be predicted.
  list->topLevelItem(1)->setData(0, CStripedReportList::kParamRole, 0xFF0000u);
  ClickHeader(*list, 1);
  // The first click sorts downwards by value: 1,500,000, then 900,000, then 2,000. Sorting as text
  // would put 900K first.
  EXPECT_EQ(Column(*list, 1), (QStringList{"1.5M", "900K ", "2000"}));
  // The sort index is written anew after sorting and equals the row's new position.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->topLevelItem(i)->data(0, CStripedReportList::kSortIndexRole).toInt(), i);
  EXPECT_EQ(list->topLevelItem(0)->data(0, CStripedReportList::kParamRole).toUInt(), 0xFF0000u);
  // Row 1 is where the coloured row used to be; it now holds 900K, which never had a colour, so
  // the colour must not stay behind.
  EXPECT_FALSE(list->topLevelItem(1)->data(0, CStripedReportList::kParamRole).isValid());
  // A second click on the same column turns the order round, while the click on column 2 below
  // starts downwards again.
  ClickHeader(*list, 1);
  EXPECT_EQ(Column(*list, 1), (QStringList{"2000", "900K ", "1.5M"}));
  ClickHeader(*list, 2);
  EXPECT_EQ(Column(*list, 2), (QStringList{"10.6", "10.5", "10.4"}));
  EXPECT_EQ(clicked, (std::vector<int>{1, 1, 2}));
  testsupport::GrabToPng(*list, "controls_cvlistctrl_sorted");

  // A parent that sorts itself only hears of the click.
  CLSListCtrl other;
  FillTrades(other);
  other.resize(300, 150);
  other.show();
  QCoreApplication::processEvents();
  // This list was never told to sort itself, so the click leaves its rows in the order they were
  // added.
  ClickHeader(other, 1);
  EXPECT_EQ(Column(other, 1), (QStringList{"2000", "1.5M", "900K "}));

  CCVListView view;
  FillTrades(view);
  view.SortByColumn(7);  // outside the header: nothing happens
  EXPECT_EQ(Column(view, 1), (QStringList{"2000", "1.5M", "900K "}));
  // A direct call sorts without a header click and without SetSelfSorting, and also starts
  // downwards.
  view.SortByColumn(1);
  EXPECT_EQ(Column(view, 1), (QStringList{"1.5M", "900K ", "2000"}));
}

TEST(ControlsLists, FindItemByText) {
  CCVListCtrl list;
  EXPECT_EQ(list.FindItemByText("2000", 1), -1);
  EXPECT_EQ(list.FindItemByText("2000", -1), -1);
  FillTrades(list);
  EXPECT_EQ(list.FindItemByText("1.5M", 1), 1);
  EXPECT_EQ(list.FindItemByText("1.5M", 0), -1);
  // Column -1 searches all columns; the text is found in column 2 of row 2.
  EXPECT_EQ(list.FindItemByText("10.4", -1), 2);
  EXPECT_EQ(list.FindItemByText("900K", 1), -1);  // exact text only
  // Row 0 does hold this text, but the column is outside the list, so the answer is -1 and not a
  // match elsewhere.
  EXPECT_EQ(list.FindItemByText("A", 9), -1);
}

TEST(ControlsLists, StripesContinueBelowTheLastRowAndSelectionLook) {
  CCVListCtrl list;
  FillTrades(list);
  list.SetTradeSideTint(true);
  list.resize(420, 260);
  // The widths add up to 300: column 2 spans 160 to 239 and the last column ends at 299. The
  // sample points below rely on this, 236 for the tint and 330 for the empty area on the right.
  list.setColumnWidth(0, 80);
  list.setColumnWidth(1, 80);
  list.setColumnWidth(2, 80);
  list.setColumnWidth(3, 60);
  testsupport::GrabToPng(list, "controls_cvlistctrl_stripes");
  const QRect last = list.visualItemRect(list.topLevelItem(2));
  // Item rectangles count from the viewport, but the grabbed picture also includes the frame and
  // the header, so this offset is added to each sample point.
  const QPoint offset = list.viewport()->mapTo(&list, QPoint(0, 0));
  const int h = last.height();
  ASSERT_GT(h, 0);
  // Below row 2 the stripes go on: row 3 even, row 4 odd.
  EXPECT_EQ(Pixel(list, offset + QPoint(40, last.bottom() + 1 + h / 2)), C(StripeColor(3)));
  // Pins the actual colour; the checks around it compare with StripeColor itself and would follow
  // a change of it.
  EXPECT_EQ(C(StripeColor(3)), QColor(244, 232, 223));
  EXPECT_EQ(Pixel(list, offset + QPoint(40, last.bottom() + 1 + h + h / 2)), C(StripeColor(4)));
  // Right of the last column the row is white.
  EXPECT_EQ(Pixel(list, offset + QPoint(330, last.top() + h / 2)), QColor(255, 255, 255));
  // Column 2 tinted by column 3's side; row 2 (no side) keeps its stripe.
  const QRect row0 = list.visualItemRect(list.topLevelItem(0));
  const QRect row1 = list.visualItemRect(list.topLevelItem(1));
  // Row 0 has side A and is tinted green, row 1 has side B and is tinted red. The point lies 2
  // pixels under the row's top and near the column's right edge, away from the text.
  EXPECT_EQ(Pixel(list, offset + QPoint(236, row0.top() + 2)), QColor(223, 255, 223));
  EXPECT_EQ(Pixel(list, offset + QPoint(236, row1.top() + 2)), QColor(255, 213, 216));
  EXPECT_EQ(Pixel(list, offset + QPoint(236, last.top() + 2)), C(StripeColor(2)));

  list.setCurrentItem(list.topLevelItem(1));
  list.topLevelItem(1)->setSelected(true);
  testsupport::GrabToPng(list, "controls_cvlistctrl_selected");
  // At 150 the point is in column 1, which has no tint, so the selection colour is seen alone.
  EXPECT_EQ(Pixel(list, offset + QPoint(150, row1.top() + 2)), QColor(240, 233, 159));

  CStripedListBox box;
  box.addItems({"HSBC Holdings", "Cheung Kong", "CLP Holdings"});
  box.resize(220, 200);
  box.setCurrentRow(0);
  testsupport::GrabToPng(box, "controls_striped_listbox");
  const QRect boxLast = box.visualItemRect(box.item(2));
  const QPoint boxOffset = box.viewport()->mapTo(&box, QPoint(0, 0));
  EXPECT_EQ(Pixel(box, boxOffset + QPoint(180, boxLast.top() + 2)), C(StripeColor(2)));
  EXPECT_EQ(Pixel(box, boxOffset + QPoint(180, boxLast.bottom() + 1 + boxLast.height() / 2)), C(StripeColor(3)));
  // The list box marks its selection with a slightly different yellow from the report list: 239 in
  // green instead of 233.
  EXPECT_EQ(Pixel(box, boxOffset + QPoint(180, box.visualItemRect(box.item(0)).top() + 3)), QColor(240, 239, 159));
}

TEST(ControlsLists, ColourModesAndRightButtonReachTheParent) {
  QWidget page;
  auto* list = new CCVListCtrl(&page);
  list->move(30, 40);
  list->resize(300, 150);
  FillTrades(*list);
  list->topLevelItem(0)->setData(0, CStripedReportList::kIndentRole, 0x0000FFu);
  list->topLevelItem(1)->setData(0, CStripedReportList::kParamRole, 0xFF0000u);
  list->SetColorMode(2);
  page.resize(360, 220);
  page.show();
  QCoreApplication::processEvents();
  testsupport::GrabToPng(page, "controls_cvlistctrl_colour_mode");
  EXPECT_EQ(list->GetColorMode(), 2);
  // An unknown mode falls back to 0; the list does not keep the 2 set before.
  list->SetColorMode(7);
  EXPECT_EQ(list->GetColorMode(), 0);

  QPoint got(-1, -1);
  QObject::connect(list, &CStripedReportList::rightButtonDown, [&](QPoint p) { got = p; });
  controls_test::Mouse(list->viewport(), QEvent::MouseButtonPress, QPoint(10, 5), Qt::RightButton);
  // The signal gives the point in the parent's coordinates: the list's place at (30, 40), plus the
  // viewport's offset inside the list, plus (10, 5).
  EXPECT_EQ(got, list->viewport()->mapTo(&page, QPoint(10, 5)));
}

TEST(ControlsCombo, ColoursTipAndPicture) {
  CDrawComboBox combo;
  combo.addItems({"1 Minute", "5 Minutes", "Daily"});
  // The second argument picks the state: 1 sets the normal text colour and 0 the selected one, as
  // the two getters confirm.
  combo.SetItemTextColor(QColor(0, 0, 128), 1);
  combo.SetItemTextColor(QColor(200, 0, 0), 0);
  EXPECT_EQ(combo.GetTextColor(), QColor(0, 0, 128));
  EXPECT_EQ(combo.GetSelectedTextColor(), QColor(200, 0, 0));
  combo.SetTipText("ignored");  // no tooltip yet
  EXPECT_TRUE(combo.toolTip().isEmpty());
  // The tip has to be created first; the text set before this call was dropped and does not appear
  // later.
  combo.CreateTip();
  combo.SetTipText("Bars of one minute");
  EXPECT_TRUE(combo.toolTip().contains("Bars of one minute"));
  combo.resize(160, 26);
  testsupport::GrabToPng(combo, "controls_draw_combo");
  // The open list in the striped look: its items drawn by the combo box's delegate.
  QListView view;
  // Paints the combo box's entries without opening its pop-up. The view borrows the model and the
  // delegate; it is declared after the combo box and so is destroyed first, while both still
  // exist.
  view.setModel(combo.model());
  view.setItemDelegate(combo.itemDelegate());
  view.resize(160, 80);
  view.setCurrentIndex(view.model()->index(1, 0));
  testsupport::GrabToPng(view, "controls_draw_combo_list");
  const QRect r0 = view.visualRect(view.model()->index(0, 0));
  const QRect r1 = view.visualRect(view.model()->index(1, 0));
  const QRect r2 = view.visualRect(view.model()->index(2, 0));
  const QImage img = view.grab().toImage();
  const QPoint vp = view.viewport()->mapTo(&view, QPoint(0, 0));
  // Rows 0 and 2 share one stripe colour, and the selected row 1 between them takes the selection
  // colour in place of its stripe.
  EXPECT_EQ(img.pixelColor(vp + QPoint(120, r0.center().y())), QColor(244, 232, 223));
  EXPECT_EQ(img.pixelColor(vp + QPoint(120, r1.center().y())), QColor(240, 233, 159));
  EXPECT_EQ(img.pixelColor(vp + QPoint(120, r2.center().y())), QColor(244, 232, 223));
}

TEST(ControlsForwardEdit, EnterReachesTheParentAndTheEditFillsTheBox) {
  CForwardEdit edit;
  edit.resize(180, 24);
  int enters = 0;
  QObject::connect(&edit, &CForwardEdit::editEnter, [&] { ++enters; });
  edit.show();
  QCoreApplication::processEvents();
  controls_test::Key(edit.GetEdit(), Qt::Key_0, "0");
  controls_test::Key(edit.GetEdit(), Qt::Key_5, "5");
  EXPECT_EQ(enters, 0);
  // The main Enter key and the one on the keypad have different Qt codes, and both have to be
  // reported.
  controls_test::Key(edit.GetEdit(), Qt::Key_Return, "\r");
  controls_test::Key(edit.GetEdit(), Qt::Key_Enter, "\r");
  EXPECT_EQ(enters, 2);
  // The carriage returns sent with the two Enter keys must not end up in the text.
  EXPECT_EQ(edit.text(), "05");
  edit.resize(240, 30);
  QCoreApplication::processEvents();
  // The inner edit starts at (0, 0) and takes the full new size, with no margin.
  EXPECT_EQ(edit.GetEdit()->geometry(), QRect(0, 0, 240, 30));
  testsupport::GrabToPng(edit, "controls_forward_edit");
}

TEST(ControlsLists, LastColumnTakesTheRestAfterTheUserMovesADivider) {
  CCVListCtrl list;
  FillTrades(list);
  list.resize(420, 160);
  list.show();
  QCoreApplication::processEvents();
  // These widths leave most of the 420 pixels free, so a list that stretched its last column at
  // this point would be noticed.
  for (int c = 0; c < 4; ++c) list.setColumnWidth(c, 60);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.columnWidth(3), 60);  // the program's own resizes leave it

  QWidget* header = list.header()->viewport();
  // Column 0 covers 0 to 59, so this press lands on its divider, which is what makes the resize
  // that follows count as the user's.
  controls_test::Mouse(header, QEvent::MouseButtonPress, QPoint(59, 5));
  list.header()->resizeSection(0, 100);  // as the drag does
  controls_test::Mouse(header, QEvent::MouseButtonRelease, QPoint(99, 5));
  QCoreApplication::processEvents();
  // Column 0 is now 100 wide and the two middle ones are still 60 each; the last column gets what
  // remains of the viewport.
  EXPECT_EQ(list.columnWidth(3), list.viewport()->width() - 100 - 60 - 60);
  testsupport::GrabToPng(list, "controls_cvlistctrl_last_column");
}

// Rows made up on request: "r<row>c<column>", column 3 the trade side.
class CountingRows : public IReportListData {
 public:
  QString CellText(int row, int column) const override {
    // Counts one request per cell, not per row. The method is const, so the counter is mutable.
    ++asked;
    // The side repeats every three rows: A for row 0, B for row 1, blank for row 2, so three rows
    // cover each case of the tint.
    if (column == 3) return row % 3 == 0 ? "A" : row % 3 == 1 ? "B" : " ";
    return QStringLiteral("r%1c%2").arg(row).arg(column);
  }
  // A negative value means that the row has no colour. Odd rows are coloured, so row 1 is the one
  // coloured row among the first three.
  int64_t RowColor(int row) const override { return row % 2 ? 0xFF0000 : -1; }
  mutable int asked = 0;
};

TEST(ControlsLists, OwnerDataListsLookLikeItemListsAndAskOnlyForShownRows) {
  // The same three rows held as items and asked for by an owner-data list
  // give the same picture.
  CCVListCtrl items;
  CCVListCtrl owner;
  CountingRows rows;
  for (CCVListCtrl* list : {&items, &owner}) {
    list->setColumnCount(4);
    list->setHeaderLabels({"Time", "Volume", "Price", "Side"});
    list->SetColorMode(1);
    list->SetTradeSideTint(true);
    list->resize(360, 160);
  }
  for (int r = 0; r < 3; ++r) {
    // The items are filled from the same source, so the two pictures can differ only through the
    // way the rows are held.
    QTreeWidgetItem* item =
        items.AddRow({rows.CellText(r, 0), rows.CellText(r, 1), rows.CellText(r, 2), rows.CellText(r, 3)});
    // For a list with items the row colour is stored under this role, the counterpart in colour
    // mode 1 of what RowColor returns.
    if (rows.RowColor(r) >= 0) item->setData(0, CStripedReportList::kIndentRole, 0xFF0000u);
  }
  owner.SetOwnerData(&rows);
  owner.SetItemCount(3);
  items.show();
  owner.show();
  QCoreApplication::processEvents();
  testsupport::GrabToPng(owner, "controls_owner_data_list");
  testsupport::GrabToPng(items, "controls_item_list_same_rows");
  EXPECT_EQ(owner.OwnerRowHeight(), items.visualItemRect(items.topLevelItem(0)).height());
  EXPECT_TRUE(owner.grab().toImage() == items.grab().toImage()) << "the pictures differ";

  // A hundred thousand rows: only the shown ones are asked for.
  rows.asked = 0;
  owner.SetItemCount(100000);
  // repaint draws before it returns, so the counter can be read on the next line; update would
  // only queue the drawing.
  owner.repaint();
  EXPECT_GT(rows.asked, 0);
  // At four cells a row, 200 requests would be 50 rows, far more than a list 160 pixels high can
  // show.
  EXPECT_LT(rows.asked, 200);
  // The scroll bar counts in rows, not pixels, and its end puts the last row at the bottom.
  EXPECT_EQ(owner.verticalScrollBar()->maximum(), 100000 - owner.VisibleRowCount());

  // Counts set while scrolled keep the first row shown; a click selects the
  // row under it; keys move the selection and scroll as little as needed.
  owner.SetTopRow(500);
  owner.SetItemCount(100010);
  EXPECT_EQ(owner.GetTopRow(), 500);
  std::vector<int> selected;
  QObject::connect(&owner, &CStripedReportList::ownerRowSelected, [&](int r) { selected.push_back(r); });
  // Two row heights and 3 pixels down is inside the third row shown; with row 500 on top that is
  // 502.
  controls_test::Click(owner.viewport(), QPoint(20, owner.OwnerRowHeight() * 2 + 3));
  EXPECT_EQ(owner.GetSelectedRow(), 502);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(&owner, &up);
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QCoreApplication::sendEvent(&owner, &end);
  // Up goes from 502 to 501, and End goes to the last of 100010 rows, whose index is 100009.
  EXPECT_EQ(selected, (std::vector<int>{502, 501, 100009}));
  EXPECT_EQ(owner.GetTopRow(), 100010 - owner.VisibleRowCount());
  testsupport::GrabToPng(owner, "controls_owner_data_list_end");

  // Fewer rows drop a selection beyond them; no rows paint the stripes only.
  owner.SetItemCount(10);
  EXPECT_EQ(owner.GetSelectedRow(), -1);
  EXPECT_EQ(owner.GetTopRow(), 0);
  owner.SetItemCount(0);
  // Reset after the count is set, so that only the painting of the empty list is measured.
  rows.asked = 0;
  owner.repaint();
  EXPECT_EQ(rows.asked, 0);
}

// Clicks and keys with Shift or Ctrl held, as the window system sends them.
void ClickWith(QWidget* widget, QPoint at, Qt::KeyboardModifiers mods, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), button, button, mods);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)), button, Qt::NoButton,
                      mods);
  QApplication::sendEvent(widget, &release);
}

// Sends only the key press, with the modifier as a flag on it; no separate press of Shift or Ctrl
// is sent.
void KeyWith(QWidget* widget, int key, Qt::KeyboardModifiers mods) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(widget, &press);
}

TEST(ControlsLists, OwnerDataListsSelectManyRowsWithShiftCtrlAndKeys) {
  CCVListCtrl list;
  CountingRows rows;
  list.setColumnCount(4);
  list.setHeaderLabels({"Time", "Volume", "Price", "Side"});
  list.resize(360, 260);
  list.SetOwnerData(&rows);
  list.SetMultipleSelection(true);
  list.SetItemCount(40);
  list.show();
  QCoreApplication::processEvents();
  int changes = 0;
  QObject::connect(&list, &CStripedReportList::ownerSelectionChanged, [&] { ++changes; });
  const int h = list.OwnerRowHeight();
  // Gives the middle of a row in viewport coordinates. It holds only while row 0 is at the top, so
  // a scrolled list would need its top row subtracted first.
  const auto rowAt = [h](int row) { return QPoint(20, row * h + h / 2); };

  ClickWith(list.viewport(), rowAt(1), Qt::NoModifier);
  ClickWith(list.viewport(), rowAt(3), Qt::ShiftModifier);
  ClickWith(list.viewport(), rowAt(6), Qt::ControlModifier);
  // The plain click selects row 1 and sets the anchor, Shift extends from it to row 3, and Ctrl
  // adds row 6 without dropping the others.
  EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{1, 2, 3, 6}));
  EXPECT_EQ(list.GetSelectedRow(), 6);
  // One signal per click, even for the Shift click that added two rows at once.
  EXPECT_EQ(changes, 3);
  // A right click on a selected row keeps them all for the menu.
  ClickWith(list.viewport(), rowAt(2), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{1, 2, 3, 6}));
  testsupport::GrabToPng(list, "controls_owner_data_list_many_selected");
  // The selected rows are painted selected, the others striped.
  const QImage img = list.viewport()->grab().toImage();
  EXPECT_EQ(img.pixelColor(120, rowAt(3).y()), QColor(240, 233, 159));
  EXPECT_EQ(img.pixelColor(120, rowAt(6).y()), QColor(240, 233, 159));
  EXPECT_NE(img.pixelColor(120, rowAt(4).y()), QColor(240, 233, 159));

  // Shift+Down twice from a plain arrow press; then Ctrl+A.
  KeyWith(&list, Qt::Key_Down, Qt::NoModifier);
  KeyWith(&list, Qt::Key_Down, Qt::ShiftModifier);
  KeyWith(&list, Qt::Key_Down, Qt::ShiftModifier);
  // The right click made row 2 the current one although the selection stayed, so the plain Down
  // lands on 3 and not on 7. It drops the old selection and sets the anchor, and the two Shift
  // presses extend to 5.
  EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{3, 4, 5}));
  KeyWith(&list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list.GetSelectedCount(), 40);
  // The count shrinks: rows beyond it leave the selection.
  list.SetItemCount(5);
  EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  // A plain click below the last row clears.
  ClickWith(list.viewport(), rowAt(8), Qt::NoModifier);
  EXPECT_EQ(list.GetSelectedCount(), 0);

  // A list left in single mode takes one row whatever the keys.
  CCVListCtrl single;
  single.setColumnCount(4);
  single.SetOwnerData(&rows);
  single.SetItemCount(10);
  single.resize(360, 200);
  single.show();
  QCoreApplication::processEvents();
  ClickWith(single.viewport(), rowAt(1), Qt::NoModifier);
  ClickWith(single.viewport(), rowAt(4), Qt::ShiftModifier);
  KeyWith(&single, Qt::Key_A, Qt::ControlModifier);
  // The Shift click moves the selection from row 1 to row 4 instead of extending it, and Ctrl+A
  // changes nothing.
  EXPECT_EQ(single.GetSelectedRows(), (std::vector<int>{4}));
}

}  // namespace CV_TEST_NS
