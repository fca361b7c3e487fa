// The colour button and its pop-up driven by mouse and keys: which signals
// come in which order with which colour, and where the pop-up opens.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <functional>
#include <string>
#include <vector>

#include "controls_events.h"
#include "shell/controls/ui/color_picker.h"
#include "shell/controls/ui/qt_color.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using controls_test::Key;
using controls_test::Mouse;
using Model = CColorPopupModel;

// Drives a colour button and its pop-up with simulated mouse and key events and compares the
// signals that result. The fixture connects five signals to one recorder, so a single vector keeps
// their order, colour and id. Open sets the starting colour, empties the record and clicks, after
// which the tests aim at rectangles taken from the pop-up's model. The colour dialog is replaced
// through a static hook that TearDown resets. Two further tests work without the fixture and check
// sizes, data exchange and drawn colours.
constexpr COLORREF kBlue = MakeColorRef(0, 0, 255);  // cell 13
constexpr COLORREF kRed = MakeColorRef(255, 0, 0);   // cell 16
constexpr COLORREF kOdd = MakeColorRef(1, 2, 3);     // in no cell
constexpr int kId = 1445;

// Equality covers name, colour and id together, so a whole sequence can be compared as one vector.
struct Signal {
  std::string name;
  COLORREF color;
  int id;
  friend bool operator==(const Signal&, const Signal&) = default;
};
// Lets gtest print a failed comparison readably. The colour is written in hex, for example
// ff000000 for the automatic value, and std::dec then restores decimal for the id.
std::ostream& operator<<(std::ostream& out, const Signal& s) {
  return out << s.name << "(" << std::hex << s.color << std::dec << "," << s.id << ")";
}

// A shown button that records its signals.
class PickerFixture : public ::testing::Test {
 public:
  void SetUp() override {
    window.resize(200, 80);
    // The window is the Qt parent and deletes the button, so the fixture must not.
    button = new CColorPickerButton(&window, kId);
    button->setGeometry(10, 10, 120, button->sizeHint().height());
    // Builds one slot per signal. The name is captured as a pointer, which holds because the names
    // passed in are string literals that live as long as the program.
    const auto record = [this](const char* name) {
      return [this, name](COLORREF color, int id) { signals_.push_back({name, color, id}); };
    };
    QObject::connect(button, &CColorPickerButton::PickerHover, record("hover"));
    QObject::connect(button, &CColorPickerButton::PickerOpen, record("open"));
    QObject::connect(button, &CColorPickerButton::PickerClose, record("close"));
    QObject::connect(button, &CColorPickerButton::PickerAccept, record("accept"));
    QObject::connect(button, &CColorPickerButton::PickerCancel, record("cancel"));
    window.show();
    // Runs the events queued by show, so the window is in place before a test maps points to the
    // screen.
    controls_test::Settle();
  }
  // The chooser is static and would outlive the test. One test installs a lambda that refers to
  // its own local variable, so leaving it in place would let a later test write through a dead
  // reference.
  void TearDown() override { CColorPopupWnd::SetCustomColorChooser(nullptr); }

  // The record is cleared after SetColor, so it begins with what the click causes. ASSERT macros
  // need a void function, so a pop-up that fails to open is only noted here, and callers that
  // depend on the pointer check it themselves.
  CColorPopupWnd* Open(COLORREF color) {
    button->SetColor(color);
    signals_.clear();
    button->click();
    EXPECT_TRUE(button->IsOpen());
    return button->Popup();
  }
  static QPoint Centre(const CPopupRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // The automatic and custom boxes have rectangles of their own, outside the numbered cells, so
  // they are told apart before CellRect is asked.
  void Hover(CColorPopupWnd* popup, int cell) {
    const Model& m = popup->Model();
    const CPopupRect r = cell == Model::kAutomaticBox ? m.AutomaticBoxRect()
                         : cell == Model::kCustomBox  ? m.CustomBoxRect()
                                                      : m.CellRect(cell);
    Mouse(popup, QEvent::MouseMove, Centre(r), Qt::NoButton);
  }
  // The point is in the pop-up's coordinates and may lie outside it, as (-20, -20) does, because
  // the events are sent straight to the widget.
  void ReleaseAt(CColorPopupWnd* popup, QPoint p) {
    Mouse(popup, QEvent::MouseButtonPress, p);
    Mouse(popup, QEvent::MouseButtonRelease, p);
  }

  QWidget window;
  CColorPickerButton* button = nullptr;
  std::vector<Signal> signals_;
};

TEST_F(PickerFixture, ChoosingACellAcceptsItsColour) {
  CColorPopupWnd* popup = Open(kBlue);
  ASSERT_NE(popup, nullptr);
  // A QPointer turns null when its object is deleted, so the pop-up's end can be checked without
  // touching a dead pointer.
  QPointer<CColorPopupWnd> alive = popup;
  EXPECT_EQ(popup->Model().ChosenCell(), 13) << "the starting colour's cell";
  testsupport::GrabToPng(*popup, "controls_color_popup");

  Hover(popup, 16);
  EXPECT_EQ(button->GetColor(), kBlue) << "hovering leaves the button's colour";
  const QPoint inside = Centre(popup->Model().CellRect(16));
  ReleaseAt(popup, inside);
  // The second hover comes after accept because the colour changed from blue to red; the second
  // half of this test shows the sequence without a change.
  EXPECT_EQ(signals_, (std::vector<Signal>{{"open", kBlue, kId},
                                           {"hover", kRed, kId},
                                           {"close", kRed, kId},
                                           {"accept", kRed, kId},
                                           {"hover", kRed, kId}}));
  EXPECT_EQ(button->GetColor(), kRed);
  EXPECT_FALSE(button->IsOpen());
  // The deletion is checked only after pending events have run, not straight after the release.
  controls_test::Settle();
  EXPECT_TRUE(alive.isNull()) << "the pop-up deletes itself";

  // Choosing the colour it already held sends no closing hover.
  popup = Open(kRed);
  Hover(popup, 16);
  ReleaseAt(popup, Centre(popup->Model().CellRect(16)));
  EXPECT_EQ(signals_, (std::vector<Signal>{
                          {"open", kRed, kId}, {"hover", kRed, kId}, {"close", kRed, kId}, {"accept", kRed, kId}}));
}

TEST_F(PickerFixture, AutomaticGivesTheAutomaticValue) {
  CColorPopupWnd* popup = Open(kBlue);
  Hover(popup, Model::kAutomaticBox);
  ReleaseAt(popup, Centre(popup->Model().AutomaticBoxRect()));
  ASSERT_FALSE(signals_.empty());
  // The order is the same as for a cell: open at 0, hover at 1, close at 2, accept at 3.
  EXPECT_EQ(signals_[1], (Signal{"hover", kAutomaticColor, kId}));
  // The literal pins the number that receivers get, apart from the named constant.
  EXPECT_EQ(signals_[3], (Signal{"accept", 0xFF000000u, kId}));
  EXPECT_EQ(button->GetColor(), kAutomaticColor);
  testsupport::GrabToPng(*button, "controls_color_button_automatic");

  // Opened again with the automatic colour, the automatic box is chosen.
  popup = Open(kAutomaticColor);
  EXPECT_EQ(popup->Model().ChosenCell(), Model::kAutomaticBox);
  Key(popup, Qt::Key_Escape);
}

TEST_F(PickerFixture, EveryWayOfDismissingCancelsWithTheStartingColour) {
  struct Way {
    const char* what;
    // The fixture comes in as a parameter because the lambdas in the table capture nothing.
    std::function<void(PickerFixture&, CColorPopupWnd*)> dismiss;
  };
  const Way ways[] = {
      {"escape", [](PickerFixture&, CColorPopupWnd* p) { Key(p, Qt::Key_Escape); }},
      {"release outside", [](PickerFixture& f, CColorPopupWnd* p) { f.ReleaseAt(p, QPoint(-20, -20)); }},
      {"another application",
       [](PickerFixture&, CColorPopupWnd*) { emit qApp->applicationStateChanged(Qt::ApplicationInactive); }},
      {"closed by the window system", [](PickerFixture&, CColorPopupWnd* p) { p->close(); }},
      {"colour dialog cancelled",
       [](PickerFixture& f, CColorPopupWnd* p) {
         // An empty optional is how the chooser says that the user cancelled.
         CColorPopupWnd::SetCustomColorChooser([](QWidget*, COLORREF) { return std::optional<COLORREF>(); });
         f.Hover(p, Model::kCustomBox);
         f.ReleaseAt(p, Centre(p->Model().CustomBoxRect()));
       }},
  };
  for (const Way& way : ways) {
    CColorPopupWnd* popup = Open(kBlue);
    ASSERT_NE(popup, nullptr) << way.what;
    // Without this hover, a dismissal that sent the current colour instead of the starting one
    // would still pass, since both would be blue.
    Hover(popup, 16);  // the current colour moves to red first
    way.dismiss(*this, popup);
    ASSERT_GE(signals_.size(), 2u) << way.what;
    // Only the last two signals are compared, since the ways differ in what comes before: the
    // dialog one hovers over the custom box too. The size check above keeps this range valid.
    const std::vector<Signal> tail(signals_.end() - 2, signals_.end());
    EXPECT_EQ(tail, (std::vector<Signal>{{"close", kBlue, kId}, {"cancel", kBlue, kId}})) << way.what;
    EXPECT_EQ(button->GetColor(), kBlue) << way.what;
    EXPECT_FALSE(button->IsOpen()) << way.what;
    // Gives the closed pop-up time to delete itself before the next pass opens another.
    controls_test::Settle();
  }
}

TEST_F(PickerFixture, MoreColoursUsesTheColourDialog) {
  COLORREF dialogStart = 0;
  CColorPopupWnd::SetCustomColorChooser([&dialogStart](QWidget*, COLORREF initial) {
    dialogStart = initial;
    return std::optional<COLORREF>(MakeColorRef(10, 20, 30));
  });
  CColorPopupWnd* popup = Open(kOdd);
  EXPECT_EQ(popup->Model().ChosenCell(), Model::kCustomBox) << "a colour in no cell";
  Hover(popup, Model::kCustomBox);
  EXPECT_EQ(signals_.back(), (Signal{"hover", kOdd, kId})) << "the custom box reports the starting colour";
  // Return takes the hot custom box, and the chooser has run by the time Key returns, so its
  // results can be read at once.
  Key(popup, Qt::Key_Return);
  EXPECT_EQ(dialogStart, kOdd);
  EXPECT_EQ(button->GetColor(), MakeColorRef(10, 20, 30));
  // The chosen colour differs from the starting one, so a closing hover follows accept and is the
  // last signal.
  EXPECT_EQ(signals_.back(), (Signal{"hover", MakeColorRef(10, 20, 30), kId}));
}

TEST_F(PickerFixture, KeyboardChoice) {
  CColorPopupWnd* popup = Open(kBlue);
  Key(popup, Qt::Key_Right);  // lands on the starting colour (13)
  Key(popup, Qt::Key_Right);  // 14
  // Down adds 8, from 14 to 22, because a row holds eight cells.
  Key(popup, Qt::Key_Down);   // 22
  EXPECT_EQ(popup->Model().HotCell(), 22);
  Key(popup, Qt::Key_Space);
  EXPECT_EQ(button->GetColor(), PopupColor(22)->color);
  // The closing hover is last, since the colour changed, which puts accept one before it.
  EXPECT_EQ(signals_[signals_.size() - 2], (Signal{"accept", PopupColor(22)->color, kId}));
}

TEST_F(PickerFixture, OpensAboveTheButtonAtTheScreenBottom) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Leaves about 40 pixels between the window's top and the lower screen edge, too few for the
  // pop-up to open below the button.
  window.move(screen.left() + 20, screen.bottom() - 40);
  controls_test::Settle();
  CColorPopupWnd* popup = Open(kBlue);
  ASSERT_NE(popup, nullptr);
  const int buttonTop = button->mapToGlobal(QPoint(0, 0)).y();
  // QRect::bottom is the last row inside the rectangle, so one more is the row where the button
  // starts: the two touch without a gap.
  EXPECT_EQ(popup->geometry().bottom() + 1, buttonTop);
  EXPECT_LE(popup->geometry().bottom(), screen.bottom());
  Key(popup, Qt::Key_Escape);
}

TEST(ColorPickerTest, SizeDataExchangeAndPicture) {
  QWidget window;
  auto* button = new CColorPickerButton(&window, 7);
  button->setText(QStringLiteral("Text"));
  button->setGeometry(5, 5, 110, button->sizeHint().height());
  const QRect arrow = button->ArrowRect();
  // The arrow ends before a two-pixel edge, and QRect::right is inclusive: 110 - 2 - 1 = 107.
  EXPECT_EQ(arrow.right(), button->width() - 2 - 1);
  EXPECT_EQ(arrow.top(), 2);
  EXPECT_EQ(button->sizeHint().height(), arrow.width() + 4) << "the arrow and two edges";

  COLORREF value = MakeColorRef(0, 147, 0);
  // False copies the value into the button, and true further down copies the button's colour into
  // the value.
  DDX_PickerColor(false, *button, value);
  EXPECT_EQ(button->GetColor(), MakeColorRef(0, 147, 0));
  button->SetColor(kRed);
  DDX_PickerColor(true, *button, value);
  EXPECT_EQ(value, kRed);

  window.resize(130, 40);
  testsupport::GrabToPng(window, "controls_color_button");
  // Ten pixels from the left at mid-height lies in the colour field, well away from the arrow on
  // the right.
  EXPECT_EQ(button->grab().toImage().pixelColor(10, button->height() / 2), QColor(255, 0, 0));

  button->setEnabled(false);
  EXPECT_EQ(button->grab().toImage().pixelColor(10, button->height() / 2), button->palette().color(QPalette::Button))
      << "a disabled button shows no colour";
}

TEST(ColorStaticTest, OwnColours) {
  CColorStatic label(QStringLiteral("Status"));
  label.resize(120, 24);
  label.SetBkColor(MakeColorRef(240, 233, 159));
  label.SetTextColor(MakeColorRef(0, 0, 128));
  // A point next to the corner shows the background without touching the text.
  EXPECT_EQ(label.grab().toImage().pixelColor(1, 1), QColor(240, 233, 159));
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 128));
  testsupport::GrabToPng(label, "controls_color_static");
}

}  // namespace CV_TEST_NS
