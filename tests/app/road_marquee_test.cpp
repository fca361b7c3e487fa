// The ticker line's road: Tools > Ticker Symbols opens the symbol dialog,
// the symbols typed there are asked for at the server, and the line in the
// ticker bar shows their live quotes and the program's notices.
#include <gtest/gtest.h>

#include "pages/marquee/ui/marquee_bar.h"
#include "pages/marquee/ui/marquee_symbol_dlg.h"
#include "road_fixture.h"
#include "shell/grid/grid_core.h"
#include "shell/ui/grid/grid_widget.h"

namespace CV_TEST_NS {

class MarqueeRoadTest : public roadtest::ProgramTest {
 protected:
  QAction* MenuAction(const QString& text) {
    for (QAction* a : Frame().menuBar()->actions())
      if (QAction* found = ActionByText(a->menu(), text)) return found;
    return nullptr;
  }
  static bool HasPiece(CMarquee& marquee, const std::string& text) {
    for (const CMarqueePiece& piece : marquee.Pieces())
      if (piece.m_strText.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(MarqueeRoadTest, SymbolDialogFromTheMenuFillsTheLineWithLiveQuotesAndNotices) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  auto* bar = Frame().TickerBar()->findChild<CMarqueeBar*>();
  ASSERT_NE(bar, nullptr);
  if (!Frame().TickerBar()->isVisible()) MenuAction(QStringLiteral("Ticker Bar"))->trigger();
  ASSERT_TRUE(bar->isVisible());

  // The user types two symbols, ticks "L.Trade" and presses OK.
  int dialogs = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CMarqueeSymbolDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++dialogs;
    CGridCore& core = dialog->Grid().Core();
    core.SetValue(1, 1, "00005");
    core.SetValue(1, 2, "00700");
    core.SetValue(1, 3, "");
    dialog->SwitchBox(1).setChecked(true);
    dialog->accept();
  });
  answer.start(20);
  QAction* command = MenuAction(QStringLiteral("Ticker Symbols."));
  ASSERT_NE(command, nullptr);
  command->trigger();
  answer.stop();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(AppSettings().m_strTickerSymbols, (std::vector<std::string>{"00005", "00700"}));

  CMarquee& marquee = bar->Marquee();
  auto itemsShown = [&] {
    int items = 0;
    for (const auto& entry : marquee.Entries()) items += entry->m_nItem == 0 || entry->m_nItem == 1;
    return items;
  };
  ASSERT_TRUE(Until([&] { return itemsShown() == 2; }, 15000)) << "no quotes on the line";
  for (const auto& entry : marquee.Entries()) {
    if (entry->m_nItem < 0) continue;
    // A name, then the last trade: a number.
    const std::string& text = entry->m_strText;
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 2), "  ");
    EXPECT_NE(text.find_first_of("0123456789", text.rfind(' ', text.size() - 3)), std::string::npos) << text;
  }
  // Prices move during the session: a live update turns an entry red.
  EXPECT_TRUE(Until(
      [&] {
        for (const auto& entry : marquee.Entries())
          if (entry->m_nItem >= 0 && entry->m_nColorState == 2) return true;
        return false;
      },
      15000));
  ASSERT_TRUE(Until([&] { return HasPiece(marquee, "  "); }, 5000)) << "the line shows nothing";

  // A notice joins the line once.
  Frame().AddMarqueeNotice(69, "Market closed early");
  ASSERT_TRUE(Until([&] { return HasPiece(marquee, "Market closed early"); }, 30000));
  for (const auto& entry : marquee.Entries()) EXPECT_NE(entry->m_strText, "Market closed early");
  testsupport::GrabToPng(Frame(), "road_marquee");
}

}  // namespace CV_TEST_NS
