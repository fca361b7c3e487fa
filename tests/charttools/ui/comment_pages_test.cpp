// The comment and mark property pages as windows: a Chinese text through
// the text page, a numbered comment's date looked up in the chart, the
// frame page's fill group and defaults, and the mark page's limits,
// defaults and preview.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "chart/chart_view.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "charttools/ui/chart_object_pages.h"
#include "shell/controls/ui/style_combos.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RecordingPrompts;

// Drives the comment and mark property pages as real widgets: a test sets a page's members or
// constructor values, shows it, works its controls and calls Apply, then reads the members or
// getters back. Apply is the step that checks the input, and a refusal shows up as a false return,
// with a recorded prompt where the test looks for one. The prompt recorder is shared by the whole
// process, so the fixture empties its messages before each test; the message counts rely on that.
struct PagesTest : ::testing::Test {
  void SetUp() override { RecordingPrompts::Current().messages.clear(); }
  static std::vector<RecordingPrompts::Message>& Messages() { return RecordingPrompts::Current().messages; }
};

TEST_F(PagesTest, AChineseTextSurvivesTheTextPageUnchanged) {
  // The space after \xB4 matters: a hex escape takes in every hex digit that follows, and the
  // space ends it. The line break checks that a text of two lines comes through as well.
  const std::string text = "\xE7\xAA\x81\xE7\xA0\xB4 up\n\xE4\xB8\xAD";
  CCommentTextPropertyPage page(text, 33607);
  page.show();
  EXPECT_EQ(page.TextWindow()->toPlainText(), QString::fromUtf8(text.c_str()));
  EXPECT_FALSE(page.DatePicker()->isVisible()) << "a free comment has no number or date";
  EXPECT_EQ(page.TextWindow()->geometry().top(), 10);
  // A symbol button types its arrow and switches the face to one that has it.
  page.m_font.SetFaceName("Courier New");
  // The symbol goes in at the cursor, so the cursor is moved to the end first; the check on
  // GetText below expects the symbol after the whole text.
  page.TextWindow()->moveCursor(QTextCursor::End);
  page.SymbolButton(4)->click();
  EXPECT_EQ(page.m_font.FaceName(), "Arial");
  testsupport::GrabToPng(page, "comment_text_page");
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(page.GetText(), text + "\xE2\x96\xB2");
  EXPECT_EQ(page.Caption(), QStringLiteral("Text"));
}

TEST_F(PagesTest, ANumberedCommentsDateOutsideTheChartIsRefusedAndPutBack) {
  auto wnd = chartwnd::MakeChartWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  chartwnd::ShowDailySeries(chart, chartwnd::WanderingBars(30, chartwnd::VaryingVolume));
  // Bar 3 supplies the anchor the page opens with, and it is also the date the picker must return
  // to after a refusal.
  const CTimeKey old = chart.GetBarTime(3);
  CCommentTextPropertyPage page("", 33607);
  page.SetMarkMode(true, 4, old);
  page.SetView(&chart);
  page.show();
  ASSERT_TRUE(page.DatePicker()->isVisible());
  EXPECT_EQ(page.NumberEdit()->text(), QStringLiteral("4"));
  // With the number and date shown, the text window starts at 60 instead of the 10 of a free
  // comment.
  EXPECT_EQ(page.TextWindow()->geometry().top(), 60);
  testsupport::GrabToPng(page, "comment_text_page_numbered");

  // This day lies outside the 30 daily bars, so no bar can supply a time for it.
  page.DatePicker()->setDate(QDate(2001, 5, 5));
  EXPECT_FALSE(page.Apply());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, QStringLiteral("Input date out of chart's date range."));
  EXPECT_EQ(page.DatePicker()->date(), QDate(old.GetYear(), old.GetMonth(), old.GetDay()));

  // A day inside the chart becomes that bar's time; the number is read.
  const CTimeKey later = chart.GetBarTime(10);
  page.DatePicker()->setDate(QDate(later.GetYear(), later.GetMonth(), later.GetDay()));
  page.NumberEdit()->setText(QStringLiteral("9"));
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(page.GetAnchorTime(), later);
  EXPECT_EQ(page.GetMarkNumber(), 9);
}

TEST_F(PagesTest, TheFramePageResetsBadValuesAndItsDefaultsEnableTheFill) {
  CCommentFramePropertyPage page(33608);
  // Set before the page is shown: 99 and 0 are out of range and come back from Apply as 2 and 1,
  // while -1 is a valid value meaning no fill and must stay -1.
  page.m_frameColor = 99;
  page.m_width = 0;
  page.m_fillColor = -1;
  page.m_shape = 2;
  page.show();
  EXPECT_FALSE(page.FillGroup()->isChecked()) << "no fill: the group is off";
  testsupport::GrabToPng(page, "comment_frame_page");
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(page.m_frameColor, 2);
  EXPECT_EQ(page.m_width, 1);
  EXPECT_EQ(page.m_fillColor, -1);
  EXPECT_EQ(page.m_shape, 2);

  // The defaults are read from the members only after a second Apply. The fill goes from -1 to 27,
  // which is why the group must be checked by then.
  page.DefaultsButton()->click();
  EXPECT_TRUE(page.FillGroup()->isChecked());
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(page.m_fillColor, 27);
  EXPECT_EQ(page.m_shape, 0);
  EXPECT_EQ(page.m_lineStyle, 0);
}

TEST_F(PagesTest, TheMarkPageRefusesSizesOutsideOneToHundredAndDefaultsByKind) {
  CMarkPropertyPage page;
  page.m_kind = 2;
  page.m_borderColor = 40;
  page.m_headSize = 20;
  page.show();
  EXPECT_EQ(page.BorderCombo()->currentIndex(), 5) << "a colour out of range becomes 5";
  testsupport::GrabToPng(page, "mark_page_preview");
  struct Case {
    QLineEdit* edit;
    const char* text;
  };
  // Both ends of the range are tried just outside it, 0 and 101, and one text that is no number.
  const Case refused[] = {{page.HeadEdit(), "0"},
                          {page.HeadEdit(), "101"},
                          {page.TailHeightEdit(), "0"},
                          {page.TailHeightEdit(), "101"},
                          {page.TailWidthEdit(), "x"}};
  for (const Case& c : refused) {
    const QString before = c.edit->text();
    c.edit->setText(QString::fromLatin1(c.text));
    EXPECT_FALSE(page.Apply()) << c.text;
    // The good text is put back so that the next case can fail only through its own field, and so
    // that the Apply after the loop succeeds.
    c.edit->setText(before);
  }
  // One message for each refused case, five in total, since nothing before the loop raised a
  // prompt.
  EXPECT_EQ(Messages().size(), std::size(refused));
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(page.m_headSize, 20);

  page.DefaultButton()->click();
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(page.m_borderColor, 23) << "red for a down mark";
  EXPECT_EQ(page.m_fillColor, 23);
  EXPECT_EQ(page.m_headSize, 12);
  EXPECT_EQ(page.m_tailHeight, 7);
  EXPECT_EQ(page.m_tailWidth, 4);
  EXPECT_EQ(page.m_anchor, 1);
  // The preview: the arrow below the tip (240, 80) in the fill colour.
  const QImage picture = page.grab().toImage();
  int fill = 23;
  const QRgb red = chartwnd::ToQRgb(ColorFromIndex(fill));
  // Image rows count downwards, so 76 is four pixels above the tip's row 80 and 84 is four below
  // it; only the first may have the fill colour. The mask drops the alpha byte from both sides.
  EXPECT_EQ(picture.pixel(240, 76) & 0xFFFFFF, red & 0xFFFFFF);
  EXPECT_NE(picture.pixel(240, 84) & 0xFFFFFF, red & 0xFFFFFF);
}

}  // namespace CV_TEST_NS
