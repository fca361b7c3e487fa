// The interface language as a user changes it: Tools > Connection Setting,
// the general page's language, OK. Windows that were opened and closed
// before do not end the program; the open pages follow in their words and
// names.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include "app/ui/demo_chart.h"
#include "app/ui/demo_monitor.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "pages/monitor/ui/event_tracker_dlg.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "road_fixture.h"
#include "settings/ui/general_page.h"

namespace CV_TEST_NS {

class LanguageRoadTest : public roadtest::ProgramTest {
 protected:
  void TearDown() override {
    ProgramTest::TearDown();
    // The next test starts in English.
    AppSettings().m_nLanguage = 1;
    SetUiLanguage(1);
  }

  // Online, with the demo's monitor page of the server's instruments, its
  // first rows filled.
  CCorvantiViewMonitor* OpenMonitorPage() {
    StartServer("2025-03-14T10:30:00");
    Start(true);
    if (!WaitOnline()) return nullptr;
    OpenDemoChart(Frame(), "00005");
    CCorvantiViewMonitor* monitor =
        OpenDemoMonitor(Frame(), {"00005", "00700", "00001", "HSI", "HSIZ5", "21001", "21002"});
    if (!monitor || !Until([&] { return monitor->Page().IsGridReady(); })) return nullptr;
    const int last = ColumnOf(*monitor, 133);
    if (!Until([&] { return !monitor->Grid().GetValue(1, last).empty(); }, 10000)) return nullptr;
    return monitor;
  }

  // Tools > Connection Setting, the general page's language box at `index`
  // (0 English, 1 Traditional, 2 Simplified Chinese), OK; then the windows
  // repaint as after any change.
  void ChooseLanguage(int index) {
    QAction* route = ActionByText(MenuBarMenu(QStringLiteral("Tools")), QStringLiteral("Connection Setting"));
    if (!route) route = ToolBarButton(framecmd::kConnectionSetting);
    ASSERT_NE(route, nullptr);
    AnswerSheets answer([&](CSettingsSheet& sheet) {
      if (auto* general = qobject_cast<CGeneralPage*>(sheet.Page(0))) general->LanguageCombo()->setCurrentIndex(index);
      Press(sheet, QDialogButtonBox::Ok);
    });
    route->trigger();
    ASSERT_EQ(answer.shown, 1);
    ASSERT_EQ(GetUiLanguage(), index + 1);
    RepaintAll();
  }

  // Every shown window painted and flushed, as the event loop does.
  static void RepaintAll() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) window->update();
    Until([] { return false; }, 300);
  }

  // The text the monitor grid shows in cell (row, col), as a user reads it.
  static QString Shown(CCorvantiViewMonitor& monitor, int row, int col) {
    return UiText(monitor.Grid().GetValue(row, col));
  }
};

// Monitor tab, a row clicked, right click > Intraday Data, right click >
// Event Tracker, both closed; then the language changes, and back.
TEST_F(LanguageRoadTest, ClosedDetailSheetAndTrackerDoNotEndTheProgramAtALanguageChange) {
  CCorvantiViewMonitor* monitor = OpenMonitorPage();
  ASSERT_NE(monitor, nullptr);
  CMonitorGrid& grid = monitor->Grid();
  const QPoint row1 = grid.CellRect(1, 1).center();
  testsupport::SendClick(grid.viewport(), row1, Qt::LeftButton);
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), row1, QStringLiteral("Intraday Data")));
  auto* sheet = monitor->findChild<CIntraSheet*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(Until([&] { return sheet->isVisible(); }));
  ASSERT_TRUE(Until([&] { return monitor->Detail().IsDone(); }, 20000));
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), row1, QStringLiteral("Event Tracker")));
  QPointer<CEventTrackerDlg> tracker = monitor->GetEventTracker();
  ASSERT_NE(tracker, nullptr);
  ASSERT_TRUE(Until([&] { return tracker->isVisible(); }));
  sheet->close();
  tracker->close();
  // Long enough for the sheet's close timers to run.
  Until([] { return false; }, 1500);

  ASSERT_NO_FATAL_FAILURE(ChooseLanguage(1));
  // The program goes on, in Traditional Chinese: the menu bar's first menu
  // and the event tracker's texts.
  EXPECT_EQ(Frame().menuBar()->actions().front()->text().remove(QLatin1Char('&')).left(2), UiText("\xC0\xC9\xAE\xD7"))
      << Frame().menuBar()->actions().front()->text().toStdString();
  ASSERT_TRUE(tracker);
  EXPECT_EQ(tracker->SettingButton().text(), UiText("\xB3\x5D\xB8\x6D"));

  ASSERT_NO_FATAL_FAILURE(ChooseLanguage(0));
  EXPECT_EQ(Frame().menuBar()->actions().front()->text().remove(QLatin1Char('&')), QStringLiteral("File"));
  EXPECT_EQ(tracker->SettingButton().text(), QStringLiteral("Setting"));
  // Still alive: the page keeps its rows and prices.
  EXPECT_EQ(grid.GetValue(1, 0), "00005");
}

// The monitor's Name column in each interface: the names arrive in Big5;
// the Traditional interface shows them as they came, the Simplified one in
// simplified characters, the English one the English names. A code the
// server gives no Chinese name has none in the Chinese interfaces.
TEST_F(LanguageRoadTest, TheMonitorShowsNamesInTheCharactersOfTheInterface) {
  CCorvantiViewMonitor* monitor = OpenMonitorPage();
  ASSERT_NE(monitor, nullptr);
  const int name = ColumnOf(*monitor, 142);
  ASSERT_GT(name, 0);
  struct Row {
    int row;
    const char* english;
    const char* traditional;  // UTF-8
    const char* simplified;
  };
  const Row rows[] = {
      {1, "HSBC HOLDINGS", "\xE5\x8C\xAF\xE8\xB1\x90\xE6\x8E\xA7\xE8\x82\xA1",
       "\xE6\xB1\x87\xE4\xB8\xB0\xE6\x8E\xA7\xE8\x82\xA1"},
      {2, "TENCENT", "\xE9\xA8\xB0\xE8\xA8\x8A\xE6\x8E\xA7\xE8\x82\xA1",
       "\xE8\x85\xBE\xE8\xAE\xAF\xE6\x8E\xA7\xE8\x82\xA1"},
      {3, "CKH HOLDINGS", "", ""},
      {4, "HANG SENG INDEX", "\xE6\x81\x86\xE7\x94\x9F\xE6\x8C\x87\xE6\x95\xB8",
       "\xE6\x81\x92\xE7\x94\x9F\xE6\x8C\x87\xE6\x95\xB0"},
      {5, "HSI FUTURES DEC", "\xE6\x81\x86\xE6\x8C\x87\xE6\x9C\x9F\xE8\xB2\xA8",
       "\xE6\x81\x92\xE6\x8C\x87\xE6\x9C\x9F\xE8\xB4\xA7"},
  };
  const auto expectNames = [&](int language) {
    for (const Row& r : rows) {
      const char* want = language == 1 ? r.english : language == 2 ? r.traditional : r.simplified;
      EXPECT_TRUE(Until([&] { return Shown(*monitor, r.row, name) == QString::fromUtf8(want); }, 5000))
          << "language " << language << ", row " << r.row << ": " << Shown(*monitor, r.row, name).toUtf8().toStdString()
          << " instead of " << want;
    }
  };
  expectNames(1);
  ASSERT_NO_FATAL_FAILURE(ChooseLanguage(2));
  expectNames(3);
  testsupport::GrabToPng(*monitor, "road_language_monitor_simplified");
  ASSERT_NO_FATAL_FAILURE(ChooseLanguage(1));
  expectNames(2);
  ASSERT_NO_FATAL_FAILURE(ChooseLanguage(0));
  expectNames(1);
}

// The Chinese interfaces in the program's own words and Qt's: the tab of a
// page made in English takes its caption in the new language, and the
// settings sheet's standard buttons are Qt's, translated.
TEST_F(LanguageRoadTest, TabCaptionsAndStandardButtonsFollowTheLanguage) {
  CCorvantiViewMonitor* monitor = OpenMonitorPage();
  ASSERT_NE(monitor, nullptr);
  const int tab = Child()->GetCurrentTab();
  const auto tabText = [&] { return Child()->TabWindow()->tabText(tab); };
  EXPECT_EQ(tabText(), QStringLiteral("Monitor"));
  // The buttons of the next settings sheet, as shown.
  const auto sheetButtons = [&] {
    QStringList texts;
    QAction* route = ActionByText(MenuBarMenu(QStringLiteral("Tools")), QStringLiteral("Connection Setting"));
    if (!route) route = ToolBarButton(framecmd::kConnectionSetting);
    AnswerSheets answer([&](CSettingsSheet& sheet) {
      auto* box = sheet.findChild<QDialogButtonBox*>();
      for (auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Apply})
        texts << (box && box->button(which) ? box->button(which)->text().remove(QLatin1Char('&')) : QString());
      Press(sheet, QDialogButtonBox::Cancel);
    });
    if (route) route->trigger();
    return texts;
  };
  EXPECT_EQ(sheetButtons(), (QStringList{"OK", "Cancel", "Apply"}));

  struct Language {
    int index;
    const char* monitorTab;  // UTF-8
    QStringList buttons;
  };
  const Language languages[] = {
      {1,
       "\xE8\x87\xAA\xE9\x81\xB8\xE9\xA0\x81",
       {QString::fromUtf8("\xE7\xA2\xBA\xE5\xAE\x9A"), QString::fromUtf8("\xE5\x8F\x96\xE6\xB6\x88"),
        QString::fromUtf8("\xE5\xA5\x97\xE7\x94\xA8")}},
      {2,
       "\xE8\x87\xAA\xE9\x80\x89\xE9\xA1\xB5",
       {QString::fromUtf8("\xE7\xA1\xAE\xE5\xAE\x9A"), QString::fromUtf8("\xE5\x8F\x96\xE6\xB6\x88"),
        QString::fromUtf8("\xE5\xBA\x94\xE7\x94\xA8")}},
      {0, "Monitor", {"OK", "Cancel", "Apply"}},
  };
  for (const Language& l : languages) {
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(l.index));
    EXPECT_EQ(tabText(), QString::fromUtf8(l.monitorTab)) << "language " << l.index + 1;
    const QStringList buttons = sheetButtons();
    EXPECT_EQ(buttons, l.buttons) << "language " << l.index + 1 << ": " << buttons.join(QLatin1Char('|')).toStdString();
  }
}

}  // namespace CV_TEST_NS
