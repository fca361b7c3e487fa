// The drawing tools' property pages as windows: the fill controls of the
// colour page and its defaults, the options the parameter page shows and
// how they close up, numbers read whatever the locale, and the Gann page's
// limits.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <array>
#include <clocale>
#include <string>
#include <vector>

#include "charttools/ui/line_tool_pages.h"
#include "shell/controls/ui/style_combos.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RecordingPrompts;

// Tests the colour, parameter and Gann pages by setting up a page, showing it, working its
// controls and calling Apply. Flags that hide or show options are set before the page is shown,
// and the visible controls and their positions are checked afterwards. Apply moves the controls'
// values into the members; when it refuses an input it returns false, records one message and
// keeps the value read before. The fixture clears the shared recorder so that these message counts
// start from zero.
struct LinePagesTest : ::testing::Test {
  void SetUp() override { RecordingPrompts::Current().messages.clear(); }
  static std::vector<RecordingPrompts::Message>& Messages() { return RecordingPrompts::Current().messages; }
};

TEST_F(LinePagesTest, TheColourPageOffersTheFillForClosedFiguresOnly) {
  CPropColorLine line;
  // The arguments are width, style and colour. The width list starts at 1, so width 2 is index 1,
  // while style and colour are used as indexes directly.
  line.SetLineAttributes(2, 1, 5);
  line.show();
  EXPECT_FALSE(line.FillCheck()->isVisible());
  EXPECT_FALSE(line.FillColorBox()->isVisible());
  EXPECT_EQ(line.ColorBox()->currentIndex(), 5);
  EXPECT_EQ(line.StyleBox()->currentIndex(), 1);
  EXPECT_EQ(line.WidthBox()->currentIndex(), 1);
  EXPECT_EQ(line.Caption(), QStringLiteral("Color/Style"));

  CPropColorLine box;
  box.m_fillShown = 1;
  box.SetFill(0, 12);
  box.show();
  ASSERT_TRUE(box.FillCheck()->isVisible());
  EXPECT_FALSE(box.FillColorBox()->isEnabled()) << "no fill: its colour is not offered";
  box.FillCheck()->click();
  EXPECT_TRUE(box.FillColorBox()->isEnabled());
  EXPECT_TRUE(box.IsModified());
  box.FillColorBox()->setCurrentIndex(7);
  // Index 3 stands for width 4, the same shift by one as above, now in the other direction.
  box.WidthBox()->setCurrentIndex(3);
  testsupport::GrabToPng(box, "line_colour_page_filled");
  ASSERT_TRUE(box.Apply());
  EXPECT_EQ(box.m_fill, 1);
  EXPECT_EQ(box.m_fillColor, 7);
  EXPECT_EQ(box.m_width, 4);
}

TEST_F(LinePagesTest, DefaultsOfAnEllipseGiveColour23SolidWidthOneAndNoFill) {
  CPropColorLine page;
  page.m_fillShown = 1;
  page.SetLineAttributes(3, 2, 4);
  page.SetFill(1, 9);
  page.show();
  // Filling the controls from the members while the page is shown must not count as a change by
  // the user.
  EXPECT_FALSE(page.IsModified());
  page.DefaultsButton()->click();
  EXPECT_TRUE(page.IsModified()) << "Apply is offered";
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(page.m_color, 23);
  EXPECT_EQ(page.m_style, 0);
  EXPECT_EQ(page.m_width, 1);
  EXPECT_EQ(page.m_fill, 0);
  EXPECT_EQ(page.m_fillColor, 23);
  EXPECT_FALSE(page.FillCheck()->isChecked());
}

// The options shown close up from the top when Draw Value is shown; a
// horizontal line's page shows only the start value and Draw Value.
TEST_F(LinePagesTest, TheParameterPageShowsItsOptionsClosedUpFromTheTop) {
  struct Case {
    bool hideAdjust, hideExtend, hideDraw;
    int adjustY, extendY, drawY;  // -1: hidden
  };
  // The full column is 104, 128, 152, in steps of 24. With Adjust hidden, Extend moves up from 128
  // to 104 and Draw Value from 152 to 128. In the last case Draw Value is hidden as well, so
  // nothing closes up and Extend stays at 128.
  const Case cases[] = {
      {true, true, false, -1, -1, 104},     {true, false, false, -1, 104, 128}, {false, true, false, 104, -1, 128},
      {false, false, false, 104, 128, 152}, {true, false, true, -1, 128, -1},
  };
  for (const Case& c : cases) {
    // A new page for each case, so that no position is carried over from the one before.
    CLineParameters page(33446);
    page.m_hideAdjust = c.hideAdjust;
    page.m_hideExtend = c.hideExtend;
    page.m_hideDrawValue = c.hideDraw;
    page.show();
    const std::array<QCheckBox*, 3> boxes = {page.AdjustCheck(), page.ExtendCheck(), page.DrawValueCheck()};
    const std::array<int, 3> ys = {c.adjustY, c.extendY, c.drawY};
    for (size_t i = 0; i < boxes.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(boxes[i]->isVisible(), ys[i] >= 0);
      if (ys[i] >= 0) {
        EXPECT_EQ(boxes[i]->y(), ys[i]);
      }
    }
  }

  CLineParameters level(33446);
  level.SetValues(12.5, 0, 0);
  level.m_hideEnd = true;
  level.m_hideDrawValue = false;
  level.m_drawValue = 1;
  level.show();
  EXPECT_EQ(level.Caption(), QStringLiteral("Parameters"));
  EXPECT_TRUE(level.StartEdit()->isVisible());
  EXPECT_FALSE(level.EndEdit()->isVisible());
  EXPECT_FALSE(level.ThirdEdit()->isVisible());
  EXPECT_EQ(level.StartEdit()->text(), QStringLiteral("12.5"));
  // The label depends on the page's set-up: here it is &Start:, but with the third value shown the
  // same label reads First Value.
  EXPECT_EQ(level.StartLabel()->text(), QStringLiteral("&Start:"));
  EXPECT_TRUE(level.DrawValueCheck()->isChecked());
  testsupport::GrabToPng(level, "line_parameters_page_horizontal");
}

TEST_F(LinePagesTest, ValuesAreReadWhateverTheLocaleAndTextThatIsNoNumberIsRefused) {
  CLineParameters page(33446);
  page.SetValues(10, 20, 30);
  page.m_thirdValueShown = 1;
  page.show();
  EXPECT_EQ(page.ThirdLabel()->text(), QStringLiteral("Thrid  Value"));
  EXPECT_EQ(page.StartLabel()->text(), QStringLiteral("First Value"));
  // A locale whose decimal mark is a comma changes nothing.
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string before = saved ? saved : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  page.StartEdit()->setText(QStringLiteral(" 12.75 "));
  // Exponents are accepted: -3e2 is read as -300, the value that must survive the refusals below.
  page.EndEdit()->setText(QStringLiteral("-3e2"));
  page.ThirdEdit()->setText(QStringLiteral("+0.5"));
  // An EXPECT and not an ASSERT, which would leave the test here on failure and skip restoring the
  // locale for the tests that follow.
  EXPECT_TRUE(page.Apply());
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_DOUBLE_EQ(page.m_startValue, 12.75);
  EXPECT_DOUBLE_EQ(page.m_endValue, -300);
  EXPECT_DOUBLE_EQ(page.m_thirdValue, 0.5);
  EXPECT_TRUE(Messages().empty());

  // Besides a decimal comma and plain text, this covers an empty edit, nan, which many number
  // parsers take, and 1e999, which is too large for a double.
  for (const char* bad : {"12,5", "abc", "", "nan", "1e999"}) {
    SCOPED_TRACE(bad);
    Messages().clear();
    page.EndEdit()->setText(QString::fromLatin1(bad));
    EXPECT_FALSE(page.Apply());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, QStringLiteral("Please enter a number."));
    EXPECT_DOUBLE_EQ(page.m_endValue, -300) << "the value read before stays";
  }
}

TEST_F(LinePagesTest, TheGannPageTakesARunOfMinus999To999AndTheChannelShowsOnlyItsExtension) {
  CLineGannParameter gann(33446);
  gann.SetKind(2);
  gann.SetValues(110.5, 2.25, 12);
  gann.show();
  EXPECT_EQ(gann.StartEdit()->text(), QStringLiteral("110.5"));
  EXPECT_EQ(gann.RiseEdit()->text(), QStringLiteral("2.25"));
  EXPECT_EQ(gann.RunEdit()->text(), QStringLiteral("12"));
  EXPECT_FALSE(gann.ExtendCheck()->isVisible());
  // Setting the spin control must carry over to the edit, since the edit's text is what the cases
  // below put in for Apply to read.
  gann.RunSpin()->setValue(-999);
  EXPECT_EQ(gann.RunEdit()->text(), QStringLiteral("-999"));
  ASSERT_TRUE(gann.Apply());
  EXPECT_EQ(gann.m_run, -999);
  // One step past each limit, then a fraction, because the run must be whole, and text that is no
  // number.
  for (const char* bad : {"1000", "-1000", "2.5", "x"}) {
    SCOPED_TRACE(bad);
    Messages().clear();
    gann.RunEdit()->setText(QString::fromLatin1(bad));
    EXPECT_FALSE(gann.Apply());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, QStringLiteral("Please enter an integer between -999 and 999."));
    EXPECT_EQ(gann.m_run, -999);
  }
  testsupport::GrabToPng(gann, "line_gann_page");

  CLineGannParameter raff(33446);
  raff.SetKind(4);
  raff.m_hideExtend = false;
  raff.show();
  EXPECT_TRUE(raff.ExtendCheck()->isVisible());
  EXPECT_FALSE(raff.StartEdit()->isVisible());
  EXPECT_FALSE(raff.RunSpin()->isVisible());
  raff.ExtendCheck()->click();
  // 5000 would be refused on the Gann page. Apply succeeding here shows that for kind 4 the hidden
  // run is not checked, while the extension is still stored.
  raff.RunEdit()->setText(QStringLiteral("5000"));
  ASSERT_TRUE(raff.Apply()) << "the channel's hidden values are not read";
  EXPECT_EQ(raff.m_extend, 1);
}

}  // namespace CV_TEST_NS
