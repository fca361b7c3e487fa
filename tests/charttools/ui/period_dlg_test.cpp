// The period count dialog: the ranges of X Minutes and the Tick Period,
// the prompt of each, and OK that stays open on a bad count.
#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "charttools/chart_period_count.h"
#include "charttools/ui/chart_period_dlg.h"
#include "history/series/bar_period.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Checks the period count twice: first the parser alone, over a table of texts, then the dialog
// that asks for the count. Both follow the period type, with 1 to 59 for X Minutes and 1 to 60 for
// the Tick Period. The dialog's accept closes it only when the count fits; otherwise it shows a
// message and stays open for another try.
TEST(ChartPeriodCount, EachPeriodTakesItsOwnRange) {
  struct Case {
    int type;
    const char* text;
    int count;
  };
  // A count of 0 means refused, which cannot be mixed up with a valid count since both ranges
  // start at 1. Spaces around the number are allowed. The last text is too large for a 32-bit int
  // and must be refused, not wrapped into some other number.
  const Case cases[] = {
      {kPeriodXMinutes, "59", 59},   {kPeriodXMinutes, "60", 0},          {kPeriodXMinutes, "0", 0},
      {kPeriodXMinutes, " 15 ", 15}, {kPeriodXMinutes, "1.5", 0},         {kPeriodXMinutes, "", 0},
      {kPeriodXMinutes, "-3", 0},    {kPeriodTickPeriod, "60", 60},       {kPeriodTickPeriod, "61", 0},
      {kPeriodTickPeriod, "1", 1},   {kPeriodXMinutes, "99999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePeriodCount(c.type, c.text), c.count) << c.type << " '" << c.text << "'";
}

TEST(ChartPeriodDlg, OkKeepsTheDialogOpenUntilTheCountFits) {
  auto& prompts = testsupport::RecordingPrompts::Current();
  prompts.messages.clear();
  CChartPeriodDlg dialog(kPeriodXMinutes, 10);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Chart"));
  EXPECT_EQ(dialog.CountEdit()->text(), QStringLiteral("10"));
  bool minutesPrompt = false;
  // The prompt is looked for among the dialog's labels by its text, so the test does not depend on
  // their order.
  for (QLabel* label : dialog.findChildren<QLabel*>())
    minutesPrompt = minutesPrompt || label->text() == QStringLiteral("Please enter minutes(1--59):");
  EXPECT_TRUE(minutesPrompt);
  dialog.show();
  dialog.CountEdit()->setText(QStringLiteral("60"));
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible()) << "60 minutes is refused";
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Please enter an integer between 1 and 59."));
  dialog.CountEdit()->setText(QStringLiteral("15"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetCount(), 15);
  testsupport::GrabToPng(dialog, "chart_period_dlg");

  CChartPeriodDlg ticks(kPeriodTickPeriod, 5);
  bool ticksPrompt = false;
  for (QLabel* label : ticks.findChildren<QLabel*>())
    ticksPrompt = ticksPrompt || label->text() == QStringLiteral("Please enter period(1--60):");
  EXPECT_TRUE(ticksPrompt);
  ticks.show();
  // The same 60 that X Minutes refused is accepted here.
  ticks.CountEdit()->setText(QStringLiteral("60"));
  ticks.accept();
  EXPECT_EQ(ticks.GetCount(), 60);
}

}  // namespace CV_TEST_NS
