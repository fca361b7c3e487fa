/*
 * Runs the ticker line and its symbol dialog as real Qt widgets and judges them by rendered
 * pixels, grid cells and the settings they leave behind. Both widgets work on the one global
 * settings object, so each test fills it before building a widget, and the dialog tests read it
 * back after accept(). The fixture restores the earlier settings, so no test sees another's
 * symbols or switches.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "pages/marquee/ui/marquee_bar.h"
#include "pages/marquee/ui/marquee_symbol_dlg.h"
#include "settings/app_settings.h"
#include "shell/grid/grid_core.h"
#include "shell/ui/grid/grid_widget.h"
#include "store/common/run_state.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

class MarqueeUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = AppSettings();
    AppSettings().m_nLanguage = 1;
    m_state.dataManagersReady = true;
    InstallRunTimeState(&m_state);
  }
  void TearDown() override {
    // The state object is a member of the fixture, so its pointer is withdrawn before the fixture
    // is destroyed.
    InstallRunTimeState(nullptr);
    AppSettings() = m_saved;
  }
  CRunTimeState m_state;

 private:
  CAppSettings m_saved;
};

// Whether any pixel of the image has the colour.
bool HasColour(const QImage& image, QRgb colour) {
  // The mask drops the alpha byte. Red, green and blue must match exactly, so a blended edge pixel
  // does not count.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  return false;
}

TEST_F(MarqueeUiTest, TheLineDrawsItsPiecesInTheirColoursIntoTheImage) {
  AppSettings().m_strTickerSymbols = {"0005"};
  AppSettings().m_bTickerLastTrade = 1;
  CMarqueeBar bar;
  bar.resize(600, bar.sizeHint().height());
  bar.show();
  bar.Marquee().OnItemValue("0005", 133, 2, "65.30");
  bar.Marquee().AddNewsItem(69, "Market closed early", 1);
  // A single step has to fill the 600-pixel line with both entries, or one of the two colour
  // checks below fails.
  bar.Marquee().OnTimer();
  const QImage first = bar.Image();
  ASSERT_EQ(first.size(), bar.size());
  EXPECT_TRUE(HasColour(first, qRgb(255, 0, 0)));  // the live value
  EXPECT_TRUE(HasColour(first, qRgb(0, 0, 255)));  // the refreshed notice
  // Ten steps move the line ten pixels to the left.
  for (int i = 0; i < 10; ++i) bar.Marquee().OnTimer();
  // The first step drew at 0 and left the offset at -1, so ten more give -11.
  EXPECT_EQ(bar.Marquee().ScrollOffset(), -11);
  EXPECT_NE(bar.Image(), first);
  EXPECT_FALSE(GrabToPng(bar, "marquee_line").empty());
}

TEST_F(MarqueeUiTest, DialogShowsSevenSymbolsInThreeRowsAndKeepsThemOnOk) {
  AppSettings().m_strTickerSymbols = {"HSI", "0005", "0700", "0001", "0002", "0003", "0011"};
  AppSettings().m_bTickerBidAsk = 0;
  AppSettings().m_bTickerChange = 1;
  CMarqueeSymbolDlg dialog;
  CGridCore& core = dialog.Grid().Core();
  ASSERT_EQ(core.RowCount(), 3);
  EXPECT_EQ(core.ColCount(), 3);
  EXPECT_EQ(core.Value(0, 1), "Symbols");
  EXPECT_EQ(core.Value(3, 0), "3");
  // Symbols fill the grid row by row, three to a row, beside number column 0 and below header row
  // 0. The seventh has index 6 and so lands in row 3, column 1.
  EXPECT_EQ(core.Value(3, 1), "0011");
  EXPECT_EQ(core.Value(3, 2), "");
  EXPECT_FALSE(dialog.SwitchBox(0).isChecked());
  EXPECT_TRUE(dialog.SwitchBox(3).isChecked());
  EXPECT_FALSE(GrabToPng(dialog, "marquee_symbol_dialog").empty());
  // Typed symbols are trimmed and upper-cased; empties are left out.
  core.SetValue(3, 3, "  hsbc ");
  dialog.SwitchBox(1).setChecked(true);
  dialog.accept();
  // HSBC was typed in column 3 with column 2 empty, yet it follows 0011 directly: the gap is
  // closed on accept().
  EXPECT_EQ(AppSettings().m_strTickerSymbols,
            (std::vector<std::string>{"HSI", "0005", "0700", "0001", "0002", "0003", "0011", "HSBC"}));
  EXPECT_EQ(AppSettings().m_bTickerLastTrade, 1);
  EXPECT_EQ(AppSettings().m_bTickerChange, 1);
}

TEST_F(MarqueeUiTest, DialogAddsUpToTenRowsAndDeletingTheOnlyRowEmptiesIt) {
  AppSettings().m_strTickerSymbols = {"HSI", "0005", ""};
  CMarqueeSymbolDlg dialog;
  CGridCore& core = dialog.Grid().Core();
  ASSERT_EQ(core.RowCount(), 1);
  // The grid starts with one row, so nine clicks reach the limit of ten. The last three fall on a
  // disabled button, where click() does nothing.
  for (int i = 0; i < 12; ++i) dialog.AddButton().click();
  EXPECT_EQ(core.RowCount(), CMarqueeSymbolDlg::kMaxRows);
  EXPECT_FALSE(dialog.AddButton().isEnabled());
  EXPECT_EQ(core.Value(10, 0), "10");
  // The first row is current: deleting it leaves the added empty rows.
  for (int i = 0; i < 9; ++i) dialog.DeleteButton().click();
  EXPECT_TRUE(dialog.AddButton().isEnabled());
  ASSERT_EQ(core.RowCount(), 1);
  EXPECT_EQ(core.Value(1, 1), "");
  core.SetValue(1, 2, "0700");
  // The last row is emptied instead of removed, so there is still a row to type in.
  dialog.DeleteButton().click();
  EXPECT_EQ(core.RowCount(), 1);
  EXPECT_EQ(core.Value(1, 2), "");
  dialog.accept();
  EXPECT_TRUE(AppSettings().m_strTickerSymbols.empty());
}

TEST_F(MarqueeUiTest, DialogShowsALongerListWholeSoOkLosesNothing) {
  std::vector<std::string> symbols;
  for (int i = 0; i < 40; ++i) symbols.push_back("S" + std::to_string(i));
  AppSettings().m_strTickerSymbols = symbols;
  CMarqueeSymbolDlg dialog;
  // Forty symbols at three a row need 14 rows, 13 full and one with a single symbol. The ten-row
  // limit stops adding, not loading: a grid cut to ten rows would hold 30 symbols, and accept()
  // would store the loss.
  EXPECT_EQ(dialog.Grid().Core().RowCount(), 14);
  EXPECT_FALSE(dialog.AddButton().isEnabled());
  dialog.accept();
  EXPECT_EQ(AppSettings().m_strTickerSymbols, symbols);
}

}  // namespace CV_TEST_NS
