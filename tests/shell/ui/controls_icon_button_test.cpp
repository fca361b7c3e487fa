// The icon push button: its setters' results, colours, hover, check mode,
// fast clicks and what it draws.
#include <gtest/gtest.h>

#include <QtGui/QEnterEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include "controls_events.h"
#include "shell/controls/ui/icon_button.h"
#include "shell/controls/ui/qt_color.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using controls_test::Mouse;

// Checks an icon button by the results of its setters, its sizes and tips, and the pixels it
// draws. Tests that read colours first give the button a fixed palette with UseClassicFace, so
// results do not depend on the desktop's theme. Pointer events are sent straight to the widget,
// and PixelAt grabs it afresh to see which look they led to. The icon source is shared by the
// whole class, so the test that installs one removes it again.
const QColor kFace(212, 208, 200);

// A button whose system button face is the classic grey.
void UseClassicFace(CIconButton& button) {
  // Changes a copy and sets it back. Without a colour group, setColor covers the active, inactive
  // and disabled groups alike, so the face is the same in all three.
  QPalette pal = button.palette();
  pal.setColor(QPalette::Button, kFace);
  pal.setColor(QPalette::ButtonText, Qt::black);
  button.setPalette(pal);
}

// One solid pixmap gives the icon a single known size and sharp edges, so its place on a button
// can be found by pixel.
QIcon SquareIcon(const QColor& color, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(color);
  return QIcon(pixmap);
}

// Draws the whole widget anew on each call, so the colour reflects the state at that moment.
QColor PixelAt(QWidget& widget, QPoint p) { return widget.grab().toImage().pixelColor(p); }

// Delivers the enter event directly, without moving the real pointer.
void Enter(QWidget& widget, QPoint p) {
  QEnterEvent event{QPointF(p), QPointF(p), QPointF(widget.mapToGlobal(p))};
  QApplication::sendEvent(&widget, &event);
}

TEST(IconButtonTest, SetterResultsAndColourOffsets) {
  CIconButton button;
  UseClassicFace(button);
  EXPECT_EQ(button.GetColor(CIconButton::kBkActive), ColorRefFromQColor(kFace)) << "defaults follow the palette";

  EXPECT_EQ(button.AdjustColor(CIconButton::kBkActive, 30), CIconButton::kOk);
  // The offset is added to each channel: 212 + 30, 208 + 30 and 200 + 30.
  EXPECT_EQ(button.GetColor(CIconButton::kBkActive), MakeColorRef(242, 238, 230));
  EXPECT_EQ(button.GetColor(CIconButton::kBkInactive), ColorRefFromQColor(kFace)) << "only that colour changes";

  EXPECT_EQ(button.AdjustColor(6, 30), CIconButton::kBadColorIndex);
  EXPECT_EQ(button.AdjustColor(-1, 30), CIconButton::kBadColorIndex);
  // Offsets of 300 and -256 exceed the 255 steps that a colour channel can move at all, and both
  // are refused rather than cut to fit.
  EXPECT_EQ(button.AdjustColor(CIconButton::kBkActive, 300), CIconButton::kBadOffset);
  EXPECT_EQ(button.AdjustColor(CIconButton::kBkActive, -256), CIconButton::kBadOffset);
  EXPECT_EQ(button.GetColor(CIconButton::kBkActive), MakeColorRef(242, 238, 230)) << "refused calls change nothing";

  EXPECT_EQ(button.SetPushStyle(2), CIconButton::kBadStyle);
  // The refused style leaves the default in force, one pixel right and down; style 1 moves the
  // content straight down by 2.
  EXPECT_EQ(button.PressedOffset(), QPoint(1, 1));
  EXPECT_EQ(button.SetPushStyle(1), CIconButton::kOk);
  EXPECT_EQ(button.PressedOffset(), QPoint(0, 2));

  // A change of the system colours drops what was set by hand.
  QEvent theme(QEvent::ThemeChange);
  QApplication::sendEvent(&button, &theme);
  EXPECT_EQ(button.GetColor(CIconButton::kBkActive), ColorRefFromQColor(kFace));
  button.AdjustColor(CIconButton::kFgActive, 40);
  button.ResetColors();
  // Black is the ButtonText colour set by UseClassicFace, so the foreground goes back to the
  // palette and not to a fixed value.
  EXPECT_EQ(button.GetColor(CIconButton::kFgActive), MakeColorRef(0, 0, 0));
}

TEST(IconButtonTest, IconsAndTips) {
  CIconButton button;
  EXPECT_EQ(button.SetIcon(QIcon()), CIconButton::kNoIcon);
  EXPECT_FALSE(button.HasIcon());
  EXPECT_EQ(button.SetIcon(SquareIcon(Qt::red, 20)), CIconButton::kOk);
  EXPECT_EQ(button.IconSize(), QSize(20, 20));
  // A refused icon also removes the one shown before, so a caller cannot count on the old icon
  // staying.
  EXPECT_EQ(button.SetIcon(QIcon()), CIconButton::kNoIcon);
  EXPECT_FALSE(button.HasIcon()) << "a failed icon leaves the button without one";

  // This holds only while no source is installed, which is why the test takes its own source out
  // at the end.
  EXPECT_EQ(button.SetIconById(597), CIconButton::kNoIcon) << "no icon source yet";
  // The source answers an unknown id with a null icon, which SetIconById reports in the same way
  // as having no source.
  CIconButton::SetIconSource([](int id, QSize) { return id == 597 ? SquareIcon(Qt::blue, 16) : QIcon(); });
  EXPECT_EQ(button.SetIconById(597), CIconButton::kOk);
  EXPECT_EQ(button.IconSize(), QSize(16, 16));
  EXPECT_EQ(button.SetIconById(598), CIconButton::kNoIcon);
  CIconButton::SetIconSource(nullptr);

  button.SetTipText(QStringLiteral("Copy"), true);
  EXPECT_EQ(button.toolTip(), QStringLiteral("Copy"));
  // A null text is ignored together with its flag, so the tip set before stays as it was.
  button.SetTipText(QString(), true);
  EXPECT_EQ(button.toolTip(), QStringLiteral("Copy")) << "a null text does nothing";
  // The text is stored although Qt's tooltip is cleared; TipText returns it whether or not the tip
  // is active.
  button.SetTipText(QStringLiteral("Print"), false);
  EXPECT_TRUE(button.toolTip().isEmpty()) << "an inactive tip is not shown";
  EXPECT_EQ(button.TipText(), QStringLiteral("Print"));
  button.SetTipText(QStringLiteral("Print"), true);
  EXPECT_EQ(button.toolTip(), QStringLiteral("Print"));
}

TEST(IconButtonTest, LongTipsBreakBetweenWords) {
  const QFontMetrics metrics(QApplication::font());
  QString text;
  for (int i = 0; i < 40; ++i) text += QStringLiteral("request intraday trade ");
  // The loop leaves a space at the end; trimming it lets the rejoined text match exactly.
  text = text.trimmed();
  const QString wrapped = CIconButton::WrapTipText(text, metrics);
  const QStringList lines = wrapped.split(QLatin1Char('\n'));
  // At least three lines means at least two breaks, so a wrap that stopped after its first break
  // would fail.
  ASSERT_GT(lines.size(), 2);
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), CIconButton::kMaxTipWidth) << line.toStdString();
  QString joined = wrapped;
  // Each break takes the place of exactly one space, so turning breaks back into spaces has to
  // give the original text.
  EXPECT_EQ(joined.replace(QLatin1Char('\n'), QLatin1Char(' ')), text) << "no word lost";
  EXPECT_EQ(CIconButton::WrapTipText(QStringLiteral("Copy"), metrics), QStringLiteral("Copy"));
  // A single word wider than the limit stays whole on its own line.
  const QString word(200, QLatin1Char('m'));
  // The spaces around the long word become breaks and are not kept at the line ends.
  EXPECT_EQ(CIconButton::WrapTipText(QStringLiteral("a ") + word + QStringLiteral(" b"), metrics),
            QStringLiteral("a\n") + word + QStringLiteral("\nb"));
}

TEST(IconButtonTest, HoverLightsAFlatButtonOnly) {
  QWidget window;
  window.resize(120, 60);
  auto* button = new CIconButton(&window);
  UseClassicFace(*button);
  button->setGeometry(10, 10, 40, 30);
  button->AdjustColor(CIconButton::kBkActive, 30);
  window.show();
  controls_test::Settle();
  const QPoint middle(20, 15);
  // The pointer has not entered yet, so the inactive background shows; this is the base for the
  // hover check.
  EXPECT_EQ(PixelAt(*button, middle), kFace);

  Enter(*button, middle);
  EXPECT_TRUE(button->IsHot());
  EXPECT_EQ(PixelAt(*button, middle), QColor(242, 238, 230)) << "the active background under the mouse";
  testsupport::GrabToPng(*button, "controls_icon_button_hot");

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_FALSE(button->IsHot());

  // The leave event ended the hot state, so the button has to be entered again before disabling
  // can be seen to end it.
  Enter(*button, middle);
  button->setEnabled(false);
  EXPECT_FALSE(button->IsHot()) << "disabling leaves the hot state";
  button->setEnabled(true);

  // A drag that comes in from outside does not light the button.
  controls_test::Drag(button, middle);
  EXPECT_FALSE(button->IsHot());

  button->SetFlat(false);
  Enter(*button, middle);
  EXPECT_FALSE(button->IsHot()) << "a raised button is never hot";
}

TEST(IconButtonTest, CheckModeTogglesAndStaysPressed) {
  QWidget window;
  window.resize(80, 60);
  auto* button = new CIconButton(&window, CIconButton::EKind::kCheck);
  UseClassicFace(*button);
  button->setGeometry(10, 10, 40, 30);  // away from where the pointer rests
  // Gives the pressed look a colour of its own; without the offset, checked and unchecked would
  // draw the same face.
  button->AdjustColor(CIconButton::kBkActive, 30);
  window.show();
  controls_test::Settle();
  ASSERT_TRUE(button->IsCheckMode());
  // A hot button shows the same active background as a checked one, so the pixel checks below
  // would prove nothing if it were hot here.
  ASSERT_FALSE(button->IsHot());

  button->SetCheckState(2);
  EXPECT_TRUE(button->GetCheck()) << "state 2 checks";
  EXPECT_EQ(PixelAt(*button, {20, 15}), QColor(242, 238, 230)) << "drawn pressed while checked";
  testsupport::GrabToPng(*button, "controls_icon_button_checked");
  button->SetCheckState(0);
  EXPECT_FALSE(button->GetCheck());
  EXPECT_EQ(PixelAt(*button, {20, 15}), kFace);

  controls_test::Click(button, {20, 15});
  EXPECT_TRUE(button->GetCheck()) << "a click toggles";
  controls_test::Click(button, {20, 15});
  EXPECT_FALSE(button->GetCheck());

  CIconButton push;
  push.SetCheck(true);
  EXPECT_FALSE(push.GetCheck()) << "a push button has no check";
}

TEST(IconButtonTest, FastClicksAllCount) {
  QWidget window;
  auto* button = new CIconButton(QStringLiteral("Go"), &window);
  button->setGeometry(0, 0, 60, 30);
  window.show();
  controls_test::Settle();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  const QPoint p(30, 15);

  // As the window system delivers a double-click: the second press comes
  // with a double-click event.
  Mouse(button, QEvent::MouseButtonPress, p);
  Mouse(button, QEvent::MouseButtonRelease, p);
  Mouse(button, QEvent::MouseButtonPress, p);
  Mouse(button, QEvent::MouseButtonDblClick, p);
  Mouse(button, QEvent::MouseButtonRelease, p);
  EXPECT_EQ(clicks, 2);

  // And where the second press comes only as the double-click.
  clicks = 0;
  Mouse(button, QEvent::MouseButtonPress, p);
  Mouse(button, QEvent::MouseButtonRelease, p);
  // Here the double-click event has to act as the press; otherwise the last release would have no
  // press to match and the count would stay at 1.
  Mouse(button, QEvent::MouseButtonDblClick, p);
  Mouse(button, QEvent::MouseButtonRelease, p);
  EXPECT_EQ(clicks, 2);
}

TEST(IconButtonTest, DrawsIconCaptionAndFrames) {
  QWidget window;
  window.resize(300, 60);
  auto* withCaption = new CIconButton(QStringLiteral("Request"), &window);
  UseClassicFace(*withCaption);
  withCaption->SetIcon(SquareIcon(Qt::red, 20));
  withCaption->setGeometry(0, 0, 110, 30);
  auto* iconOnly = new CIconButton(&window);
  UseClassicFace(*iconOnly);
  iconOnly->SetIcon(SquareIcon(Qt::red, 20));
  iconOnly->setGeometry(120, 0, 40, 30);
  auto* raised = new CIconButton(QStringLiteral("Print"), &window);
  UseClassicFace(*raised);
  raised->SetFlat(false);
  // Keeps focus away, so that a focus look cannot alter the edge pixels read below.
  raised->setFocusPolicy(Qt::NoFocus);
  raised->setGeometry(170, 0, 70, 30);
  auto* disabled = new CIconButton(QStringLiteral("Off"), &window);
  UseClassicFace(*disabled);
  disabled->setEnabled(false);
  disabled->setGeometry(250, 0, 45, 30);
  testsupport::GrabToPng(window, "controls_icon_buttons");

  // With a caption the icon sits 3 pixels from the left, centred vertically.
  const QImage a = withCaption->grab().toImage();
  EXPECT_EQ(a.pixelColor(2, 15), kFace);
  EXPECT_EQ(a.pixelColor(3, 15), QColor(Qt::red));
  // The icon is 20 pixels wide and starts at 3, so 22 is its last column.
  EXPECT_EQ(a.pixelColor(22, 15), QColor(Qt::red));
  EXPECT_EQ(a.pixelColor(10, 4), kFace) << "(30 - 20) / 2 = 5 above the icon";
  EXPECT_EQ(a.pixelColor(10, 5), QColor(Qt::red));
  // Without one it is centred: (40 - 20) / 2 = 10.
  const QImage b = iconOnly->grab().toImage();
  EXPECT_EQ(b.pixelColor(9, 15), kFace);
  EXPECT_EQ(b.pixelColor(10, 15), QColor(Qt::red));
  // Starting at 10, the icon ends at column 29, and 30 is face again.
  EXPECT_EQ(b.pixelColor(29, 15), QColor(Qt::red));
  EXPECT_EQ(b.pixelColor(30, 15), kFace);
  // Pressed, the icon moves by the pressed offset (style 1: down 2).
  iconOnly->SetPushStyle(1);
  iconOnly->setDown(true);
  const QImage pressed = iconOnly->grab().toImage();
  // At rest the icon starts at row 5, so moved down by 2 it starts at row 7 and row 6 is
  // background. Column 10 is still its first, as style 1 does not move it sideways. The background
  // is unchanged because no offset was set on this button.
  EXPECT_EQ(pressed.pixelColor(10, 6), kFace);
  EXPECT_EQ(pressed.pixelColor(10, 7), QColor(Qt::red));
  iconOnly->setDown(false);
  // A raised button has its 3-D frame: highlight outside top-left.
  const QImage c = raised->grab().toImage();
  // Row 10 is clear of the corners. The frame is two pixels wide on both sides: Light and Midlight
  // at columns 0 and 1, Dark and Shadow at 68 and 69 of a 70-pixel button.
  EXPECT_EQ(c.pixel(0, 10), raised->palette().color(QPalette::Light).rgb());
  EXPECT_EQ(c.pixel(1, 10), raised->palette().color(QPalette::Midlight).rgb());
  EXPECT_EQ(c.pixel(69, 10), raised->palette().color(QPalette::Shadow).rgb());
  EXPECT_EQ(c.pixel(68, 10), raised->palette().color(QPalette::Dark).rgb());
}

}  // namespace CV_TEST_NS
