// The trade-signal dialogs: they show the system's values, refuse a period
// out of range through the prompt service, write every control back on
// OK and nothing on Cancel.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "charttools/f1_trader_system.h"
#include "charttools/swing_trader_system.h"
#include "charttools/ui/trade_signal_dlgs.h"
#include "shell/controls/ui/style_combos.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

TEST(F1TraderDlg, ShowsTheValuesRefusesBadPeriodsAndWritesBack) {
  auto& prompts = testsupport::RecordingPrompts::Current();
  // The recorder is shared, so messages left by an earlier test would upset the counts below.
  prompts.messages.clear();
  // The dialog writes back into this object on OK, so it has to outlive the dialog. The buy colour
  // is not set here: the 2 expected below is the system's own default.
  CF1TraderSystem system;
  system.m_buyPeriod = 20;
  system.m_sellPeriod = 10;
  system.m_sellColor = 23;
  system.m_soundAlarm = 1;
  CF1TraderDlg dialog(system);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("V-1 Edazaz Erirer"));
  EXPECT_EQ(dialog.BuyPeriodEdit()->text(), QStringLiteral("20"));
  EXPECT_EQ(dialog.SellPeriodEdit()->text(), QStringLiteral("10"));
  EXPECT_EQ(dialog.BuyColour()->currentIndex(), 2);
  EXPECT_EQ(dialog.SellColour()->currentIndex(), 23);
  EXPECT_TRUE(dialog.SoundBox()->isChecked());
  EXPECT_FALSE(dialog.PopupBox()->isChecked());
  EXPECT_EQ(dialog.ShowNextBox()->text(), QStringLiteral("Show on the next interval"));
  // Shown before the refusals, because an accepted dialog hides itself: staying visible is what
  // tells a refusal from an acceptance.
  dialog.show();

  // Out of range, not a whole number, or in another locale's digits.
  for (const char* bad : {"0", "20001", "1.5", "", "1,000", "abc"}) {
    prompts.messages.clear();
    // Only the sell period is bad while the buy period stays at 20, so each round must bring
    // exactly one message.
    dialog.SellPeriodEdit()->setText(QString::fromLatin1(bad));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << bad;
    ASSERT_EQ(prompts.messages.size(), 1u) << bad;
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Please enter an integer between 1 and 20000.")) << bad;
    EXPECT_EQ(system.m_sellPeriod, 10) << "nothing is written before the values fit";
  }
  // Both ends of the range are accepted, 20000 and 1, and blanks around the number do no harm.
  dialog.BuyPeriodEdit()->setText(QStringLiteral(" 20000 "));
  dialog.SellPeriodEdit()->setText(QStringLiteral("1"));
  dialog.BuyColour()->setCurrentIndex(5);
  dialog.PopupBox()->setChecked(true);
  dialog.ShowPriceBox()->setChecked(true);
  dialog.SoundBox()->setChecked(false);
  testsupport::GrabToPng(dialog, "f1_trader_dlg");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The text starts with the new periods 20000 and 1 and the buy colour 5, then 23, the sell
  // colour nobody touched. The flags follow; the sound alarm began at 1, so clearing a box must be
  // written back as well as ticking one.
  EXPECT_EQ(system.GetParamText(), "20000,1,5,23,0,1,0,0,1");
}

TEST(SwingTraderDlg, ShowsTheListsAndWritesEveryControlBack) {
  CSwingTraderSystem system;
  system.m_maType = 2;
  system.m_maPrice = 5;
  system.m_maPeriod = 12;
  system.m_offset = -4;
  CSwingTraderDlg dialog(system);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Swing Trader System"));
  ASSERT_EQ(dialog.KindCombo()->count(), 3);
  EXPECT_EQ(dialog.KindCombo()->itemText(1), QStringLiteral("WEIGHTED"));
  EXPECT_EQ(dialog.KindCombo()->itemText(2), QStringLiteral("EXPONENTIAL"));
  ASSERT_EQ(dialog.PriceCombo()->count(), 6) << "the empty rest after the last comma is no item";
  EXPECT_EQ(dialog.PriceCombo()->itemText(5), QStringLiteral("Typical Price"));
  EXPECT_EQ(dialog.KindCombo()->currentIndex(), 2);
  EXPECT_EQ(dialog.PriceCombo()->currentIndex(), 5);
  EXPECT_EQ(dialog.PeriodSpin()->value(), 12);
  EXPECT_EQ(dialog.OffsetSpin()->value(), -4);
  // A spin box clamps what it is given to its limits, so the range is checked here rather than
  // through a refusal message.
  EXPECT_EQ(dialog.PeriodSpin()->maximum(), 1000);
  EXPECT_EQ(dialog.OffsetSpin()->minimum(), -1000);
  EXPECT_EQ(dialog.AboveColour()->currentIndex(), 5);

  dialog.KindCombo()->setCurrentIndex(1);
  // With no row chosen the index is -1, yet the price is written as 3, the second value of the
  // text below; neither -1 nor the earlier 5 survives.
  dialog.PriceCombo()->setCurrentIndex(-1);  // no choice: the close
  dialog.PeriodSpin()->setValue(30);
  dialog.OffsetSpin()->setValue(2);
  dialog.BelowColour()->setCurrentIndex(7);
  dialog.PopupBox()->setChecked(true);
  testsupport::GrabToPng(dialog, "swing_trader_dlg");
  dialog.accept();
  EXPECT_EQ(system.GetParamText(), "1,3,30,2,5,7,2,0,1,0,1,0");

  // Cancel leaves the system alone.
  CSwingTraderDlg cancelled(system);
  // The dialog opened on the period 30 just written. If the spin box wrote straight into the
  // system, 99 would show up there despite the reject.
  cancelled.PeriodSpin()->setValue(99);
  cancelled.reject();
  EXPECT_EQ(system.m_maPeriod, 30);
}

}  // namespace CV_TEST_NS
