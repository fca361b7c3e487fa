// The ticker line's road: Tools > Ticker Symbols opens the symbol dialog,
// the symbols typed there are asked for at the server, and the line in the
// ticker bar shows their live quotes and the program's notices.
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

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

// A new user's road: the dialog's cells are clicked and typed into, Add
// gives a row for the next code, and OK (pressed while the last code is
// still being typed) keeps both; the line then shows the codes' names and
// prices and moves.
TEST_F(MarqueeRoadTest, CodesTypedIntoTheDialogsCellsShowAndMoveOnTheLine) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  AppSettings().m_strTickerSymbols.clear();
  auto* bar = Frame().TickerBar()->findChild<CMarqueeBar*>();
  ASSERT_NE(bar, nullptr);
  if (!Frame().TickerBar()->isVisible()) MenuAction(QStringLiteral("Ticker Bar"))->trigger();
  ASSERT_TRUE(bar->isVisible());

  std::vector<std::string> cellsBeforeOk;
  int rowsAfterAdd = 0;
  bool answered = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CMarqueeSymbolDlg*>(QApplication::activeModalWidget());
    if (!dialog || answered) return;
    answered = true;
    CGridWidget& grid = dialog->Grid();
    // Keys go where a user's go: into the cell's editor once one is open.
    auto type = [&](const QString& text) {
      for (QChar c : text) {
        QWidget* target = &grid;
        for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>())
          if (editor->isVisible()) target = editor;
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &key);
      }
    };
    auto clickButton = [](QPushButton& button) {
      testsupport::SendClick(&button, QPoint(button.width() / 2, button.height() / 2), Qt::LeftButton);
    };
    testsupport::SendClick(grid.viewport(), grid.CellRect(1, 1).center(), Qt::LeftButton);
    type(QStringLiteral("00005"));
    // Add, with the first code's edit still open.
    clickButton(dialog->AddButton());
    rowsAfterAdd = grid.Core().RowCount();
    testsupport::SendClick(grid.viewport(), grid.CellRect(2, 1).center(), Qt::LeftButton);
    type(QStringLiteral("00700"));
    testsupport::GrabToPng(*dialog, "road_marquee_symbol_dialog");
    for (int r = 1; r <= grid.Core().RowCount(); ++r) cellsBeforeOk.push_back(grid.Core().Value(r, 1));
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("OK")) clickButton(*button);
    if (dialog->isVisible()) dialog->reject();
  });
  answer.start(20);
  QAction* command = MenuAction(QStringLiteral("Ticker Symbols."));
  ASSERT_NE(command, nullptr);
  command->trigger();
  answer.stop();
  ASSERT_TRUE(answered);
  EXPECT_EQ(rowsAfterAdd, 2);
  ASSERT_FALSE(cellsBeforeOk.empty());
  EXPECT_EQ(cellsBeforeOk.front(), "00005") << "the typed code is not in its cell";
  ASSERT_EQ(AppSettings().m_strTickerSymbols, (std::vector<std::string>{"00005", "00700"}));

  // Both codes come onto the line with a name and a price (Bid/Ask, the
  // new user's switch).
  CMarquee& marquee = bar->Marquee();
  auto entryOf = [&](const std::string& code) -> const CMarqueeEntry* {
    for (const auto& entry : marquee.Entries())
      if (entry->m_nItem >= 0 && entry->m_strCode.find(code) == 0) return entry.get();
    return nullptr;
  };
  // A code's name and its price come in their own replies: the line is
  // looked at once both have come for both codes.
  auto priced = [&](const char* code) {
    const CMarqueeEntry* entry = entryOf(code);
    return entry && entry->m_strText.find_first_of("0123456789") != std::string::npos;
  };
  ASSERT_TRUE(Until([&] { return priced("00005") && priced("00700"); }, 15000)) << "no quotes on the line";
  for (const char* code : {"00005", "00700"}) {
    const std::string& text = entryOf(code)->m_strText;
    EXPECT_NE(text.find_first_of("0123456789"), std::string::npos) << code << ": " << text;
  }
  // The line moves: its pieces scroll leftwards and what it draws changes.
  ASSERT_TRUE(Until([&] { return HasPiece(marquee, entryOf("00005")->m_strText.substr(0, 4)); }, 15000));
  const QImage first = bar->Image().copy();
  const int offset = marquee.ScrollOffset();
  ASSERT_TRUE(Until([&] { return marquee.ScrollOffset() != offset && bar->Image() != first; }, 5000))
      << "the line stands still";
  int inked = 0;
  const QImage now = bar->Image();
  const QRgb ground = now.pixel(now.width() - 1, now.height() - 1);
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x) inked += now.pixel(x, y) != ground;
  EXPECT_GT(inked, 50) << "the line draws no text";
  testsupport::GrabToPng(Frame(), "road_marquee_typed_symbols");
}

}  // namespace CV_TEST_NS
