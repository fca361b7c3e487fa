// The shaded buttons: faces, radio groups, check boxes and their tooltips.
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include "controls_events.h"
#include "shell/controls/ui/shade_button.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

QIcon DrawnIcon(const QColor& colour) {
  QPixmap pm(16, 16);
  // A new pixmap has undefined content, so it is cleared before the circle is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colour);
  p.setPen(Qt::black);
  p.drawEllipse(2, 2, 12, 12);
  return QIcon(pm);
}

TEST(ControlsShadeButton, FacesFollowTheSizeAndPaint) {
  QWidget bar;
  auto* layout = new QHBoxLayout(&bar);
  auto* push = new CShadeButton(&bar);
  push->setText("Request");
  auto* check = new CShadeButton(&bar, CShadeButton::kCheckBox, true);
  check->setText("Ticks");
  auto* flat = new CShadeButton(&bar, CShadeButton::kPushButton, false, true);
  flat->setText("Flat");
  auto* off = new CShadeButton(&bar);
  off->setText("Disabled");
  off->setEnabled(false);
  auto* plain = new CShadeButton(&bar);
  plain->setText("No faces");
  for (auto* b : {push, check, flat, off, plain}) {
    // The size must be fixed before BuildShading runs, because the faces take the button's size at
    // that call.
    b->setFixedSize(110, 34);
    layout->addWidget(b);
  }
  bar.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(push->HasFaces());
  // Four buttons get faces; `plain` is left out on purpose, to show what is painted without them.
  push->BuildShading(kShadeHorizontal, 8, 10, 0, QColor());
  check->BuildShading(kShadeDiagonal, 38, 20, 5, QColor(0, 255, 255));
  flat->BuildShading(kShadeDiagonal, 38, 20, 5, QColor(0, 255, 255));
  off->BuildShading(kShadeHorizontal, 8, 10, 0, QColor());
  push->SetIcon(DrawnIcon(Qt::green), CShadeButton::kIconLeft, DrawnIcon(Qt::red));
  EXPECT_EQ(push->GetFaces().normal.GetWidth(), 110);
  EXPECT_EQ(push->GetFaces().normal.GetHeight(), 34);
  // The icon is centred vertically, (34 - 16) / 2 = 9, and sits 4 pixels from the left edge.
  EXPECT_EQ(push->GetIconRect(), QRect(4, 9, 16, 16));
  check->setChecked(true);
  push->setFocus();
  QCoreApplication::processEvents();
  testsupport::GrabToPng(bar, "controls_shade_buttons");

  // The horizontal face goes from light at the left to dark at the right.
  const QImage face = DibToImage(push->GetFaces().normal);
  ASSERT_FALSE(face.isNull());
  // Columns 2 and 107 each lie 2 pixels inside an edge of the 110 pixel face, and row 17 is its
  // middle.
  EXPECT_GT(qGray(face.pixel(2, 17)), qGray(face.pixel(107, 17)));
  // The button shows its face, not a plain background.
  const QImage shown = push->grab().toImage();
  // Two points of one row differ only if the left-to-right shading reached the screen; a flat
  // background would give the same colour twice.
  EXPECT_NE(shown.pixelColor(60, 5), shown.pixelColor(100, 5));
  // Without faces the button face colour.
  const QImage none = plain->grab().toImage();
  EXPECT_EQ(none.pixelColor(8, 17), plain->palette().color(QPalette::Button));

  // Faces are made for the size at that moment and kept on resizing.
  push->setFixedSize(150, 34);
  QCoreApplication::processEvents();
  // The button is now 150 wide but its faces are still 110, so new faces need another call to
  // BuildShading.
  EXPECT_EQ(push->GetFaces().normal.GetWidth(), 110);

  // SetTextColor returns the colour it replaces: first the palette's button text colour, as none
  // was set, then the blue from the call before.
  EXPECT_EQ(check->SetTextColor(Qt::blue), check->palette().color(QPalette::ButtonText));
  EXPECT_EQ(check->SetTextColor(Qt::red), QColor(Qt::blue));
}

TEST(ControlsShadeButton, RadioUnchecksTheOthersAndMovingOffLeavesACheckBox) {
  QWidget group;
  // The three radio buttons form a group by sharing a parent. They are declared after it and so
  // destroyed first, which keeps the parent from deleting objects that live on the stack.
  CShadeButton a(&group, CShadeButton::kRadioButton, true), b(&group, CShadeButton::kRadioButton, true),
      c(&group, CShadeButton::kRadioButton, true);
  int x = 0;
  for (CShadeButton* r : {&a, &b, &c}) {
    r->setGeometry(x, 0, 80, 28);
    r->BuildShading(kShadeHorizontal, 8, 10, 0, QColor());
    // Steps of 84 leave 4 pixels between buttons 80 wide; the last runs from 168 to 248, inside
    // the group's 260.
    x += 84;
  }
  a.setText("Day");
  b.setText("Week");
  c.setText("Month");
  group.resize(260, 30);
  group.show();
  QCoreApplication::processEvents();
  controls_test::Click(&a, QPoint(10, 10));
  EXPECT_TRUE(a.isChecked());
  controls_test::Click(&b, QPoint(10, 10));
  EXPECT_TRUE(b.isChecked());
  EXPECT_FALSE(a.isChecked());
  EXPECT_FALSE(c.isChecked());
  controls_test::Click(&b, QPoint(10, 10));  // a checked radio button stays checked
  EXPECT_TRUE(b.isChecked());
  testsupport::GrabToPng(group, "controls_shade_radio");

  CShadeButton check(nullptr, CShadeButton::kCheckBox, true);
  check.resize(80, 28);
  // The first tip belongs to the unchecked state and the second to the checked one; the tooltip
  // has to follow every change, by mouse or by key.
  check.SetTipText("Show ticks", "Hide ticks");
  EXPECT_EQ(check.toolTip(), "Show ticks");
  check.show();
  QCoreApplication::processEvents();
  // Press, move off, release: unchanged.
  controls_test::Mouse(&check, QEvent::MouseButtonPress, QPoint(10, 10));
  // The button is 80 wide, so x = 200 is well outside when the release comes.
  controls_test::Drag(&check, QPoint(200, 10));
  controls_test::Mouse(&check, QEvent::MouseButtonRelease, QPoint(200, 10));
  EXPECT_FALSE(check.isChecked());
  controls_test::Click(&check, QPoint(10, 10));
  EXPECT_TRUE(check.isChecked());
  EXPECT_EQ(check.toolTip(), "Hide ticks");
  controls_test::Key(&check, Qt::Key_Space, " ");
  EXPECT_FALSE(check.isChecked());
  EXPECT_EQ(check.toolTip(), "Show ticks");

  // The mouse over the button makes it hot until it leaves or is pressed.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(check.mapToGlobal(QPoint(5, 5))));
  // The enter event is sent straight to the button, so the test does not depend on where the real
  // pointer is.
  QApplication::sendEvent(&check, &enter);
  EXPECT_TRUE(check.IsHot());
  controls_test::Mouse(&check, QEvent::MouseButtonPress, QPoint(10, 10));
  EXPECT_FALSE(check.IsHot());
  controls_test::Mouse(&check, QEvent::MouseButtonRelease, QPoint(10, 10));
  // The press ended the hot state, so a second enter is needed before the leave has anything to
  // clear.
  QApplication::sendEvent(&check, &enter);
  EXPECT_TRUE(check.IsHot());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&check, &leave);
  EXPECT_FALSE(check.IsHot());

  // A push button is never checked.
  CShadeButton push;
  // Even a direct call from code is ignored for this kind, not just a click.
  push.setChecked(true);
  EXPECT_FALSE(push.isChecked());
}
}  // namespace CV_TEST_NS
