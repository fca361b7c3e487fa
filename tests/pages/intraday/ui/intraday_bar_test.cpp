// The request bar on a page that is not connected: a date range is checked
// before anything is asked, Enter requests at once, symbols of the longer
// markets offer twenty days; and the today's-trades window.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "pages/intraday/ui/intraday_bar.h"
#include "pages/intraday/ui/intraday_view.h"
#include "pages/intraday/ui/today_trades_wnd.h"
#include "shell/controls/ui/shade_button.h"
#include "shell/controls/ui/striped_lists.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Sends one key press per character, so the edit's handling runs for each as it does for real
// typing. sendEvent delivers at once, so callers can check the result on return and the events may
// live on the stack. The text goes in at the cursor; callers clear the edit first when they want
// only the new symbol.
void Type(QLineEdit* edit, const QString& text, bool enter) {
  edit->setFocus();
  for (QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(edit, &key);
  }
  if (enter) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &key);
  }
}

TEST(IntradayRequestBar, ADateRangeIsCheckedBeforeTheRequest) {
  // Messages are collected here instead of opening a dialog that would block the test.
  auto& prompts = testsupport::RecordingPrompts::Current();
  CCorvantiViewIntraDay page;
  page.resize(800, 500);
  CIntraDayBar& bar = *page.Bar();
  bar.ByDaysButton()->click();
  ASSERT_FALSE(bar.IsByDays());
  // The page is never shown, so isVisible would be false for every control; isVisibleTo tells
  // whether it would appear along with the bar.
  EXPECT_TRUE(bar.Picker(0)->isVisibleTo(&bar));
  EXPECT_FALSE(bar.DaysBox()->isVisibleTo(&bar));
  const QDateTime start(QDate(2025, 3, 10), QTime(9, 0));
  // The limit itself is allowed: 120 hours are exactly five days, 10 March 09:00 to 15 March
  // 09:00, and one hour more is refused. The accepted case must come last, because the applied
  // symbol stays 03988 from then on and the refused cases expect it not to be.
  struct Case {
    int hours;
    const char* message;  // null: no message
  } cases[] = {{0, "Begin date must early than end date."},
               {-1, "Begin date must early than end date."},
               {121, "Out of range, do not exceeding 5 days."},
               {120, nullptr}};
  for (const Case& c : cases) {
    prompts.messages.clear();
    // Pickers 0 and 1 hold the date and time of the begin, 2 and 3 those of the end. All four are
    // set each time, so no case depends on the one before.
    bar.Picker(0)->setDate(start.date());
    bar.Picker(1)->setTime(start.time());
    const QDateTime end = start.addSecs(3600LL * c.hours);
    bar.Picker(2)->setDate(end.date());
    bar.Picker(3)->setTime(end.time());
    bar.SymbolEdit()->clear();
    Type(bar.SymbolEdit(), QStringLiteral("03988"), true);
    if (c.message) {
      ASSERT_EQ(prompts.messages.size(), 1u) << c.hours;
      EXPECT_EQ(prompts.messages[0].text, QString::fromLatin1(c.message));
      EXPECT_NE(bar.GetAppliedSymbol(), "03988");
    } else {
      EXPECT_TRUE(prompts.messages.empty()) << c.hours;
      EXPECT_EQ(bar.GetAppliedSymbol(), "03988");
      EXPECT_FALSE(bar.RequestButton()->isEnabled());
    }
  }
}

TEST(IntradayRequestBar, EnterRequestsAndTheDaysFollowTheSymbol) {
  CCorvantiViewIntraDay page;
  page.resize(800, 500);
  CIntraDayBar& bar = *page.Bar();
  // Typed without Enter, so that the enabled button can be checked before the request is made.
  Type(bar.SymbolEdit(), QStringLiteral("00005"), false);
  EXPECT_TRUE(bar.RequestButton()->isEnabled());
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(bar.SymbolEdit(), &enter);
  EXPECT_EQ(bar.GetAppliedSymbol(), "00005");
  EXPECT_FALSE(bar.RequestButton()->isEnabled());
  EXPECT_EQ(bar.SymbolEdit()->text(), QStringLiteral("00005"));
  EXPECT_EQ(bar.DaysBox()->count(), 5);

  // Symbols of the markets with longer histories offer twenty days.
  bar.SymbolEdit()->clear();
  Type(bar.SymbolEdit(), QStringLiteral("SIX"), true);
  EXPECT_EQ(bar.DaysBox()->count(), 20);
  bar.DaysBox()->setCurrentIndex(12);
  // The entries count from one day, so index 12 means 13 days.
  EXPECT_EQ(bar.GetDayCount(), 13);
  bar.SymbolEdit()->clear();
  Type(bar.SymbolEdit(), QStringLiteral("00005"), true);
  EXPECT_EQ(bar.DaysBox()->count(), 5);
  // Thirteen days do not exist in the list of five, so the choice falls back to a single day.
  EXPECT_EQ(bar.GetDayCount(), 1);
  testsupport::GrabToPng(page, "intraday_page_empty");
}

TEST(TodayTradesWnd, MadeHiddenWithItsColumnsAndOnlyItsOwnerHidesIt) {
  QWidget frame;
  frame.resize(800, 600);
  auto* window = new CTodayTradesWnd();
  ASSERT_TRUE(window->Create(&frame));
  EXPECT_EQ(window->parentWidget(), &frame);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Intraday"));
  ASSERT_EQ(window->List()->columnCount(), 4);
  EXPECT_EQ(window->List()->headerItem()->text(3), QStringLiteral("B/A"));
  EXPECT_EQ(window->List()->columnWidth(1), 110);

  window->List()->AddRow({"10:15:07", "2000", "3.86", "A"});
  window->Status()->setText(QStringLiteral("1 trade"));
  window->show();
  // Lets the pending show and resize events arrive, so that the geometry below is the final one.
  QCoreApplication::processEvents();
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: the list must end exactly
  // where the status line begins.
  EXPECT_EQ(window->List()->geometry().bottom() + 1, window->height() - window->Status()->height());
  testsupport::GrabToPng(*window, "today_trades_window");
  window->Clear();
  EXPECT_EQ(window->List()->topLevelItemCount(), 0);
  EXPECT_TRUE(window->Status()->text().isEmpty());

  // Without an owner the close box does nothing; with one the owner hides.
  window->close();
  EXPECT_TRUE(window->isVisible());
  int hides = 0;
  // The window only reports the close box to this function, and the function does the hiding. One
  // close must call it once.
  window->SetOwnerHide([&] {
    ++hides;
    window->hide();
  });
  window->close();
  EXPECT_EQ(hides, 1);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace CV_TEST_NS
