// The main frame's connection button, update handlers, settings sheets,
// export settings, symbol search popup, sounds, language reload and the
// quick bar sending to the real panes of a split tab.
#include <gtest/gtest.h>

#include <optional>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <map>
#include <string>
#include <vector>

#include <QtWidgets/QPushButton>
#include "history/series/bar_period.h"
#include "link/client/data_managers.h"
#include "link/connect/connection_controller.h"
#include "link/connect/connection_log.h"
#include "link/ui/connection_status_window.h"
#include "main_frame_fixture.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "settings/general_page_data.h"
#include "settings/ui/general_page.h"
#include "settings/ui/settings_sheet.h"
#include "shell/frame_commands.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/bars/image_menu.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/links/export_data_dlg.h"
#include "shell/ui/quick/quick_bar.h"
#include "shell/ui/quick/quick_chart_view.h"
#include "shell/ui/search/symbol_search_wnd.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "support/child_frame_fakes.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// A chart page as the quick bar sees it: its class name, lock flag and the
// set-up a racing layout gives it.
class CmdsChartView : public CCorvantiView, public IQuickChartView {
 public:
  explicit CmdsChartView(QWidget* parent) : CCorvantiView(parent) {}
  const char* GetRunTimeClassName() const override { return "CCorvantiViewChart"; }
  void ApplyLanguage() override { ++languageCalls; }
  // Marks the view as hosted. ApplyLanguageToViews passes over a view with this flag, which the
  // language test checks on one chart out of four.
  void SetHostedForTest() { m_bHosted = 1; }
  // Keeps the key and does not pass it to the base class, so a test can compare the exact list of
  // keys that reached this chart.
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
  int languageCalls = 0;
  std::vector<int> keys;

  std::string GetSeriesSymbol(int) const override { return series; }
  // Stores the symbol without counting it, unlike LinkSymbol. The difference lets a test tell a
  // chart that was set up with a symbol from one that was re-pointed later.
  void SetSeriesSymbol(int, const std::string& symbol, int) override { series = symbol; }
  void AddPaneSeries(int pane, int) override { panes.push_back(pane); }
  void SetBarPeriod(const CBarPeriod& p) override { period = p.GetType(); }
  void SetPaneKind(int pane, int16_t kind) override { kinds.emplace_back(pane, kind); }
  void SetAutoUpdate(bool on, bool) override { autoUpdate = on; }
  void SetBarCount(int count) override { bars = count; }
  void InitialUpdate() override { ++initialUpdates; }
  void LinkSymbol(int, const std::string& symbol, int) override {
    series = symbol;
    ++links;
  }
  void Redraw(int) override {}
  std::string series;
  std::vector<int> panes;
  std::vector<std::pair<int, int16_t>> kinds;
  // Stays -1 until SetBarPeriod is called, so a chart that missed its set-up can't pass for one
  // with a real period.
  int period = -1;
  bool autoUpdate = false;
  int bars = 0;
  int initialUpdates = 0;
  int links = 0;
};

class CmdsServices : public shelltest::MainFrameTest {
 protected:
  CmdsServices() : MainFrameTest("cvcmds2", 700) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    // With no line under the tests' "logged in", a pump tick would log out
    // at a moment that depends on the machine's load.
    frame->Timer(CMainFrameLogic::kTimerPump).stop();
    // The class has to be registered before a pane is replaced, because ReplaceActivePaneView is
    // given only the class name. The registration lasts as long as the optional holds it.
    chartClass.emplace("CCorvantiViewChart", CScopedViewClass::Make<CmdsChartView>());
    // The prompt recorder is shared, so messages left by an earlier test would make a check for
    // "some message was shown" pass for nothing.
    RecordingPrompts::Current().messages.clear();
    // The main window's quick bar, as the program's host gives it; the rest
    // is a frame's own.
    childPages.setQuickBarSymbol = [this](const std::string& s) { frame->SetQuickBarSymbol(s); };
    childPages.enterQuickBarSymbol = [this](const std::string& s) { frame->EnterQuickBarText(s); };
    child = new CCorvantiFrame(nullptr, nullptr, nullptr, nullptr, &childPages);
    frame->MdiArea()->addSubWindow(child)->showMaximized();
    // Makes the child the active window explicitly, since commands and quick bar entries on the
    // main frame are meant to act on this child.
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
    QCoreApplication::processEvents();
    // Records every symbol handed to a chart in order of arrival instead of acting on it. The
    // lambda writes to a member, so it can stay in place for the whole test.
    childPages.chartLinkSymbol = [this](CCorvantiView* chart, const std::string& symbol) {
      received.emplace_back(chart, symbol);
    };
  }
  void TearDown() override {
    // The capabilities sit in the shared settings object, so a right granted by one test would
    // otherwise still be there for the next.
    AppSettings().m_strCapabilities.clear();
    MainFrameTest::TearDown();
  }
  // Searches the menus below the menu bar for the first action that carries the command number,
  // and gives null when there is none. An action without the property reads as 0, so 0 is no
  // usable number here. Look the action up again after a language change, which builds a new menu.
  QAction* MenuCommand(int command) const {
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
      for (QAction* a : menu->actions())
        if (a->property(CCVToolBar::kCommandProperty).toInt() == command) return a;
    return nullptr;
  }
  // Logged in means here that the shared data services report ready. The tests that turn this on
  // turn it off again before they end.
  void SetLoggedIn(bool on) { GetDataServices()->SetReady(on); }
  // A tab split in two rows of two, each pane a chart page.
  std::vector<CmdsChartView*> SplitIntoCharts() {
    EXPECT_TRUE(child->SplitActiveTab(2, 2));
    // The list is taken before the first replacement. It holds plain pointers, and each one is
    // used just once, before its own pane is replaced.
    const QList<CCorvantiView*> empties = child->GetCurrentTree()->findChildren<CCorvantiView*>();
    std::vector<CmdsChartView*> charts;
    for (CCorvantiView* empty : empties) {
      // ReplaceActivePaneView works on the active pane, so each empty view must be made active
      // first; without this the same pane would be replaced again and again.
      child->SetActiveView(empty);
      auto* chart = dynamic_cast<CmdsChartView*>(child->ReplaceActivePaneView("CCorvantiViewChart", nullptr, nullptr));
      EXPECT_NE(chart, nullptr);
      // A pane that did not become a chart is reported and left out, so the result can be shorter
      // than four. Callers therefore assert the size before they index it.
      if (chart) charts.push_back(chart);
    }
    QCoreApplication::processEvents();
    return charts;
  }
  // Picks the symbols one view received, in order. A symbol delivered twice appears twice, which
  // is how a test notices a pane being served both as active and as locked.
  std::vector<std::string> SymbolsOf(const CCorvantiView* view) const {
    std::vector<std::string> symbols;
    for (const auto& [to, symbol] : received)
      if (to == view) symbols.push_back(symbol);
    return symbols;
  }
  // Types into the symbol box and presses Return in its line edit. The event is sent, not posted,
  // so the handling of the key itself has run when this returns.
  void TypeAndEnter(const std::string& text) {
    QComboBox* combo = frame->SymbolCombo();
    combo->setEditText(QString::fromStdString(text));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(combo->lineEdit(), &enter);
  }

  // Optional so that the registration can be made in SetUp, after the base fixture is ready, and
  // not when the fixture is constructed.
  std::optional<CScopedViewClass> chartClass;
  testsupport::FramePageHostFake childPages;  // outlives the child frame
  CCorvantiFrame* child = nullptr;
  std::vector<std::pair<const CCorvantiView*, std::string>> received;
};

TEST_F(CmdsServices, ConnectButtonConnectsThenWhileConnectingOnlyLogsInitializing) {
  int made = 0;
  // The factory counts its calls, so a second connect that made another controller would show as
  // 2.
  frame->Logic().SetControllerFactory([&made] {
    ++made;
    return std::make_unique<CConnectionController>(100);
  });
  frame->OnCommand(framecmd::kQuickConnect);
  ASSERT_EQ(made, 1);
  CConnectionController* controller = frame->Logic().GetController();
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(frame->Logic().GetConnectionLog(), nullptr);
  const std::string& log = frame->Logic().GetConnectionLog()->GetText();
  EXPECT_NE(log.find("Initializing..."), std::string::npos);

  // The second press comes while the first attempt still runs. It has to leave both the count and
  // the controller pointer as they were.
  frame->OnCommand(framecmd::kQuickConnect);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(frame->Logic().GetController(), controller);
  const std::string& again = frame->Logic().GetConnectionLog()->GetText();
  // The last match must start 15 characters, the length of the phrase, before the end. In a text
  // of 40 characters that is position 25, so nothing may be logged after it.
  EXPECT_EQ(again.rfind("Initializing..."), again.size() - std::string("Initializing...").size());
  EXPECT_GT(again.size(), log.size() - 1);

  // The menu's connect is off while an attempt runs.
  frame->UpdateCommandUi();
  EXPECT_FALSE(MenuCommand(framecmd::kConnect)->isEnabled());
  EXPECT_FALSE(MenuCommand(framecmd::kDisconnect)->isEnabled());
  // Ending the attempt makes connect available again. The menu state is read only after another
  // UpdateCommandUi, which brings the actions up to date.
  frame->Disconnect();
  frame->UpdateCommandUi();
  EXPECT_TRUE(MenuCommand(framecmd::kConnect)->isEnabled());
}

TEST_F(CmdsServices, MenusShowTheChecksAndTheExportItemsOnlyWithTheRight) {
  frame->UpdateCommandUi();
  QAction* favourites = MenuCommand(framecmd::kMyFavorites);
  ASSERT_NE(favourites, nullptr);
  EXPECT_FALSE(favourites->isChecked());
  // Triggers the menu action itself, so the link from the action to its command is covered as well
  // as the command.
  favourites->trigger();
  frame->UpdateCommandUi();
  EXPECT_TRUE(frame->FavouritesBar()->isVisible());
  EXPECT_TRUE(favourites->isChecked());

  // Hiding the Tab bar by its menu item clears its check.
  QAction* tabBar = MenuCommand(33163);
  ASSERT_NE(tabBar, nullptr);
  EXPECT_TRUE(tabBar->isChecked());
  tabBar->trigger();
  frame->UpdateCommandUi();
  EXPECT_FALSE(frame->Band(CMainFrame::kBandTab)->isVisible());
  EXPECT_FALSE(tabBar->isChecked());

  QAction* exportItem = MenuCommand(framecmd::kExportSetting);
  ASSERT_NE(exportItem, nullptr);
  // The export item needs both a login and the right. With "11" it is hidden offline and shown
  // after login; with "10" it is hidden again although still logged in, so the second character
  // decides here.
  AppSettings().m_strCapabilities = "11";
  frame->UpdateCommandUi();
  EXPECT_FALSE(exportItem->isVisible());  // not logged in
  SetLoggedIn(true);
  frame->UpdateCommandUi();
  EXPECT_TRUE(exportItem->isVisible());
  EXPECT_TRUE(exportItem->isEnabled());
  AppSettings().m_strCapabilities = "10";
  frame->UpdateCommandUi();
  EXPECT_FALSE(exportItem->isVisible());
  SetLoggedIn(false);

  // The status page opens and closes, its item checked while open.
  frame->OnCommand(framecmd::kStatusPage);
  ASSERT_NE(ConnectionStatusWindow::Instance(), nullptr);
  frame->UpdateCommandUi();
  EXPECT_TRUE(MenuCommand(framecmd::kStatusPage)->isChecked());
  // The same command closes the page when it is open, and the instance pointer is null afterwards.
  frame->OnCommand(framecmd::kStatusPage);
  QCoreApplication::processEvents();
  EXPECT_EQ(ConnectionStatusWindow::Instance(), nullptr);
  frame->UpdateCommandUi();
  EXPECT_FALSE(MenuCommand(framecmd::kStatusPage)->isChecked());
}

TEST_F(CmdsServices, ConnectionSettingsSheetHoldsTheThreePagesAndSavesTheSection) {
  std::vector<std::string> captions;
  QString title;
  bool applyBefore = true, applyAfter = false;
  // The hook is given the dialog in place of a modal loop, so the sheet is inspected here. What is
  // needed later is copied into locals and checked once the command has returned.
  services.runDialog = [&](QDialog& dialog) {
    auto* sheet = dynamic_cast<CSettingsSheet*>(&dialog);
    if (!sheet) return 0;
    title = sheet->windowTitle();
    for (int i = 0; i < sheet->PageCount(); ++i) captions.push_back(sheet->Page(i)->Caption().toStdString());
    sheet->resize(460, 420);
    sheet->show();
    QCoreApplication::processEvents();
    GrabToPng(*sheet, "cmds_connection_settings");
    sheet->Tabs()->setCurrentIndex(1);
    GrabToPng(*sheet, "cmds_connection_settings_network");
    sheet->Tabs()->setCurrentIndex(2);
    GrabToPng(*sheet, "cmds_connection_settings_proxy");
    // An edit on the proxy page enables Apply.
    applyBefore = sheet->ApplyButton()->isEnabled();
    if (QLineEdit* edit = sheet->Page(2)->findChild<QLineEdit*>()) {
      // A disabled widget ignores key events, and the proxy fields may be disabled by the current
      // setting. Enabling the edit makes the key count in either case.
      edit->setEnabled(true);
      // A key press counts as an edit by the user. QLineEdit emits textEdited for it, which a
      // plain setText would not do.
      QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
      QCoreApplication::sendEvent(edit, &key);
    }
    applyAfter = sheet->ApplyButton()->isEnabled();
    // Returns 0, the value of QDialog::Rejected, so the write-back checked below does not depend
    // on the sheet being accepted.
    return 0;
  };
  // Whatever the sheet ends with, the section is written back.
  AppSettings().m_nFrequency = 777;
  frame->OnCommand(framecmd::kConnectionSetting);
  EXPECT_EQ(title.toStdString(), "Property");
  ASSERT_EQ(captions.size(), 3u);
  EXPECT_EQ(captions[2], LoadResString(IDS_PROXY_SETTING));
  EXPECT_FALSE(applyBefore);
  EXPECT_TRUE(applyAfter);
  // A fresh settings object loads the section from the store, so a match shows that the value was
  // written and is not just held in memory.
  CAppSettings reread;
  reread.LoadGeneral();
  EXPECT_EQ(reread.m_nFrequency, AppSettings().m_nFrequency);
}

TEST_F(CmdsServices, ExportDataDialogStoresItsFieldsAndRefusesABadPort) {
  // Starts from values that differ from those entered later, so the dialog must first show the
  // stored ones and the final checks can't pass on what was there before.
  AppSettings().m_nExportMethod = 4;
  AppSettings().m_nExportCom = 2;
  bool refused = false;
  bool fieldsFollowMethod = false;
  services.runDialog = [&](QDialog& dialog) {
    auto* export_ = dynamic_cast<CExportDataDlg*>(&dialog);
    if (!export_) return 0;
    EXPECT_EQ(export_->windowTitle(), QStringLiteral("Data Export"));
    EXPECT_EQ(export_->MethodCombo()->currentIndex(), 4);
    EXPECT_EQ(export_->ComCombo()->currentText(), QStringLiteral("2"));
    EXPECT_FALSE(export_->MethodNote()->isHidden());
    // Changing the method must switch the fields at once: method 1 uses the host and not the COM
    // port, and the note shown for method 4 goes away.
    export_->MethodCombo()->setCurrentIndex(1);
    fieldsFollowMethod =
        export_->HostEdit()->isEnabled() && !export_->ComCombo()->isEnabled() && export_->MethodNote()->isHidden();
    export_->HostEdit()->setText(QStringLiteral("127.0.0.1"));
    // 99999 is above 65535, the highest port. Cut to 16 bits it would turn into 34463, so the
    // dialog has to refuse it and not shorten it.
    export_->PortEdit()->setText(QStringLiteral("99999"));
    export_->accept();
    // A refusal means two things: the dialog has not ended as accepted, and the user was told. The
    // message list was emptied in SetUp, so a message in it comes from this test.
    refused = export_->result() != QDialog::Accepted && !RecordingPrompts::Current().messages.empty();
    export_->PortEdit()->setText(QStringLiteral("4300"));
    export_->FormatCombo()->setCurrentIndex(1);
    export_->show();
    QCoreApplication::processEvents();
    GrabToPng(*export_, "cmds_export_data");
    // The same dialog is accepted after the port is corrected, which shows that a refusal leaves
    // it usable.
    export_->accept();
    return export_->result();
  };
  frame->OnCommand(framecmd::kExportSetting);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(fieldsFollowMethod);
  EXPECT_EQ(AppSettings().m_nExportMethod, 1u);
  EXPECT_EQ(AppSettings().m_nExportFormat, 1);
  EXPECT_EQ(AppSettings().m_strExportHost, "127.0.0.1");
  EXPECT_EQ(static_cast<uint16_t>(AppSettings().m_nExportPort), 4300);

  // Cancel stores nothing.
  services.runDialog = [&](QDialog& dialog) {
    auto* export_ = dynamic_cast<CExportDataDlg*>(&dialog);
    if (!export_) return 0;
    // Changes a field before rejecting, so the method would read 2 afterwards if cancel stored
    // anything. It must still be 1.
    export_->MethodCombo()->setCurrentIndex(2);
    export_->reject();
    return export_->result();
  };
  frame->OnCommand(framecmd::kExportSetting);
  EXPECT_EQ(AppSettings().m_nExportMethod, 1u);
}

TEST_F(CmdsServices, LaterPartsReportThemselvesNotAvailable) {
  // No marquee dialog hook has been set by this test yet, so the command can only report in the
  // status bar.
  frame->OnCommand(framecmd::kTickerSymbols);
  EXPECT_NE(frame->statusBar()->currentMessage().toStdString().find("not available"), std::string::npos);
  // The marquee steps run around its dialog once it is there.
  std::vector<std::string> steps;
  services.marqueeUnsubscribe = [&] { steps.push_back("unsubscribe"); };
  // Returns true, so the command goes on to the steps that follow the dialog.
  services.runMarqueeSymbolDlg = [&](QWidget*) {
    steps.push_back("dialog");
    return true;
  };
  services.marqueeClearNews = [&] { steps.push_back("clear"); };
  services.marqueeSubscribe = [&] { steps.push_back("subscribe"); };
  SetLoggedIn(true);
  frame->OnCommand(framecmd::kTickerSymbols);
  SetLoggedIn(false);
  frame->OnCommand(framecmd::kTickerSymbols);
  // The first four steps belong to the command sent while logged in, the last two to the one sent
  // offline. Without a login the dialog and the clearing still run, but nothing is unsubscribed or
  // subscribed.
  const std::vector<std::string> expected = {"unsubscribe", "dialog", "clear", "subscribe", "dialog", "clear"};
  EXPECT_EQ(steps, expected);
}

TEST_F(CmdsServices, SymbolSearchOpensAtTheBottomRightOfTheDocumentArea) {
  frame->ShowSymbolSearch(1, QStringLiteral("7"));
  CSymbolSearchWnd* search = frame->SymbolSearch();
  ASSERT_NE(search, nullptr);
  QCoreApplication::processEvents();
  // The popup is placed in screen coordinates, so the area's bottom right corner is mapped to
  // global before the comparison.
  const QPoint corner = frame->MdiArea()->mapToGlobal(QPoint(frame->MdiArea()->width(), frame->MdiArea()->height()));
  // The window is 200 by 180. Starting 202 left of the corner and 215 above it, it leaves 2 pixels
  // free at the right and 35 at the bottom.
  EXPECT_EQ(search->geometry(), QRect(corner.x() - 202, corner.y() - 215, 200, 180));
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ(search->Edit()->text(), QStringLiteral("7"));
  GrabToPng(*search, "cmds_symbol_search_popup");
  frame->ShowSymbolSearch(0, QString());
  EXPECT_EQ(frame->SymbolSearch(), search);  // made once
  frame->HideSymbolSearch();
  EXPECT_FALSE(search->isVisible());
}

TEST_F(CmdsServices, AlertSoundPlaysTheSettingsToneOrBeeps) {
  std::vector<std::string> waves;
  std::vector<std::pair<int, int>> beeps;
  bool device = true;
  // The result tells whether the wave could be played. Setting device to false later simulates a
  // machine without sound output.
  services.playWave = [&](const std::string& wav) {
    waves.push_back(wav);
    return device;
  };
  services.beep = [&](int hz, int ms) { beeps.emplace_back(hz, ms); };
  AppSettings().m_nFrequency = 1000;
  AppSettings().m_nInterval = 100;
  AppSettings().m_bAlarm = 0;
  // The argument says whether the alarm setting is to be respected. With true and the alarm off
  // nothing sounds; with false the tone plays whatever the setting is.
  frame->PlayAlertSoundIf(true);
  EXPECT_TRUE(waves.empty());
  frame->PlayAlertSoundIf(false);
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(waves[0], framecmd::MakeToneWave(1000, 100));
  device = false;
  AppSettings().m_bAlarm = 1;
  frame->PlayAlertSoundIf(true);
  // One beep after three calls shows that a wave that played is not followed by a beep. The beep
  // takes the same frequency and length as the tone.
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0], std::make_pair(1000, 100));
}

TEST_F(CmdsServices, LanguageChangeRetitlesReloadsTheMenuAndReachesUnhostedViews) {
  auto charts = SplitIntoCharts();
  ASSERT_EQ(charts.size(), 4u);
  charts[1]->SetHostedForTest();
  AppSettings().m_strShortEnglish = "Larkspire";
  AppSettings().m_strShortGB = "GB title";
  AppSettings().m_nLanguage = 3;
  // Kept only for comparing addresses. The reload replaces the menu, so this pointer must not be
  // dereferenced after the event.
  QAction* before = MenuCommand(framecmd::kConnect);
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(frame.get(), &change);
  EXPECT_EQ(frame->windowTitle().toStdString(), "GB title");
  QAction* after = MenuCommand(framecmd::kConnect);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(before, after);  // a new menu
  EXPECT_TRUE(frame->ImageMenu().IsPrepared());

  // The general page's Apply of a new language reaches the views.
  frame->GeneralPageHost().ApplyLanguageToViews();
  // Exactly one call: the language event sent before and the general page's Apply must not both
  // reach the same view.
  EXPECT_EQ(charts[0]->languageCalls, 1);
  EXPECT_EQ(charts[1]->languageCalls, 0);
  EXPECT_EQ(charts[3]->languageCalls, 1);
  // The title follows the language number: 3 gave the GB name above, and 1 gives the English one.
  AppSettings().m_nLanguage = 1;
  frame->UpdateTitle();
  EXPECT_EQ(frame->windowTitle().toStdString(), "Larkspire");
}

TEST_F(CmdsServices, QuickBarSendsToTheActiveChartAndTheLockedPanesOfTheSplitTab) {
  auto charts = SplitIntoCharts();
  ASSERT_EQ(charts.size(), 4u);
  charts[1]->SetSymbolLocked(true);
  charts[2]->SetSymbolLocked(true);
  child->SetActiveView(charts[2]);  // active and locked: served once
  // Entered before login, so no chart may receive it, not even the active or the locked ones.
  TypeAndEnter("  700 ");
  EXPECT_TRUE(SymbolsOf(charts[0]).empty());  // neither active nor locked
  EXPECT_EQ(SymbolsOf(charts[1]), std::vector<std::string>{});
  EXPECT_EQ(SymbolsOf(charts[2]), std::vector<std::string>{});

  SetLoggedIn(true);
  TypeAndEnter("  700 ");
  EXPECT_TRUE(SymbolsOf(charts[0]).empty());
  // The blanks around the entry are removed, so "  700 " arrives as "700". The one-element lists
  // also show that each pane was served once.
  EXPECT_EQ(SymbolsOf(charts[1]), std::vector<std::string>{"700"});
  EXPECT_EQ(SymbolsOf(charts[2]), std::vector<std::string>{"700"});
  EXPECT_TRUE(SymbolsOf(charts[3]).empty());
  ASSERT_NE(frame->GetQuickBar(), nullptr);
  // The newest entry stands at the front of the history, in its trimmed form.
  EXPECT_EQ(frame->GetQuickBar()->History().Entries().front(), "700");

  // A page that sends its own symbol never gets it back.
  received.clear();
  // The second argument is the page that sends. It is locked and would otherwise be served, while
  // the other locked pane still gets the symbol.
  EXPECT_TRUE(frame->SendSymbolToView("5", charts[1]));
  EXPECT_TRUE(SymbolsOf(charts[1]).empty());
  EXPECT_EQ(SymbolsOf(charts[2]), std::vector<std::string>{"5"});

  // A closed pane is not reached through a stale node.
  received.clear();
  // Replacing the pane ends the use of charts[0]: its pointer must not be followed from here on.
  child->SetActiveView(charts[0]);
  ASSERT_NE(child->ReplaceActivePaneView("CCorvantiViewChart", nullptr, nullptr), nullptr);
  QCoreApplication::processEvents();
  TypeAndEnter("939");
  for (const auto& [to, symbol] : received) EXPECT_EQ(symbol, "939");
  // This pane is no longer active and is reached by its lock alone.
  EXPECT_EQ(SymbolsOf(charts[2]), std::vector<std::string>{"939"});
  SetLoggedIn(false);
}

TEST_F(CmdsServices, EnterQuickBarTextRunsTheBarsEnterAndArrowsGoToTheActiveChart) {
  auto charts = SplitIntoCharts();
  ASSERT_EQ(charts.size(), 4u);
  SetLoggedIn(true);
  child->SetActiveView(charts[3]);
  // Does the same as typing and pressing Enter: the text shows in the symbol box and goes to the
  // active chart.
  frame->EnterQuickBarText("11");
  QCoreApplication::processEvents();
  EXPECT_EQ(SymbolsOf(charts[3]), std::vector<std::string>{"11"});
  EXPECT_EQ(frame->SymbolCombo()->currentText().toStdString(), "11");

  // Arrow keys in the symbol box go to the active chart.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  // The key is sent to the line edit, which has the typing focus in practice, and must be passed
  // on to the active chart and no other.
  QCoreApplication::sendEvent(frame->SymbolCombo()->lineEdit(), &down);
  QCoreApplication::processEvents();
  EXPECT_EQ(charts[3]->keys, std::vector<int>{Qt::Key_Down});
  EXPECT_TRUE(charts[0]->keys.empty());
  SetLoggedIn(false);
  GrabToPng(*frame, "cmds_quick_bar_split_tab");
}

// The charts of the active tab's layout in pane order (column by column,
// top to bottom); empty when the tab is no four-column layout.
std::vector<CmdsChartView*> LayoutCharts(CCorvantiFrame& child) {
  std::vector<CmdsChartView*> charts;
  // The outer splitter is one row of four columns, and each column holds a nested splitter with a
  // single column of charts.
  CSplitExWnd* outer = child.GetCurrentTree();
  if (!outer || outer->RowCount() != 1 || outer->ColumnCount() != 4) return charts;
  for (int column = 0; column < 4; ++column) {
    auto* nested = qobject_cast<CSplitExWnd*>(outer->GetPane(0, column));
    // The null check sits in the loop condition, so a column without a nested splitter adds
    // nothing. A pane that is no chart adds a null, which keeps the later positions in step with
    // the panes.
    for (int row = 0; nested && row < nested->RowCount(); ++row)
      charts.push_back(dynamic_cast<CmdsChartView*>(nested->GetPane(row, 0)));
  }
  return charts;
}

// Gives the number of rows in each column, such as 3, 3, 4, 4 for 14 charts. Columns without a
// nested splitter are skipped, so the result may be shorter than the column count.
std::vector<int> ColumnRows(CCorvantiFrame& child) {
  std::vector<int> rows;
  CSplitExWnd* outer = child.GetCurrentTree();
  for (int column = 0; outer && column < outer->ColumnCount(); ++column)
    if (auto* nested = qobject_cast<CSplitExWnd*>(outer->GetPane(0, column))) rows.push_back(nested->RowCount());
  return rows;
}

// Null charts become "(none)", so a wrong pane shows up in the comparison and doesn't crash the
// test.
std::vector<std::string> SeriesOf(const std::vector<CmdsChartView*>& charts) {
  std::vector<std::string> out;
  for (CmdsChartView* chart : charts) out.push_back(chart ? chart->series : "(none)");
  return out;
}

// Builds the expected series names: code "R2Q5" with horses 1 and 2 gives "R2Q5.1" and "R2Q5.2".
std::vector<std::string> Horses(const std::string& code, std::vector<int> horses) {
  std::vector<std::string> out;
  for (int h : horses) out.push_back(code + "." + std::to_string(h));
  return out;
}

TEST_F(CmdsServices, RacingCodesBuildAndRepointTabsOfOneChartPerHorse) {
  std::vector<CCorvantiView*> loading;
  // Collects the charts reported as loading. It refers to a local of this test, so it is taken out
  // again at the end, before the fixture's own objects go.
  childPages.addLoadingChart = [&](CCorvantiView* chart) { loading.push_back(chart); };
  // Offline a racing code only goes into the history.
  ASSERT_EQ(child->GetTabCount(), 1);
  TypeAndEnter("R3W");
  EXPECT_EQ(child->GetTabCount(), 1);

  // The start's single empty tab gives the layout its place.
  SetLoggedIn(true);
  ASSERT_TRUE(child->IsPlaceholderTab(0));
  // The code is trimmed and put in capitals before it is used, so this entry names the tab "MR3W".
  TypeAndEnter(" mr3w ");
  ASSERT_EQ(child->GetTabCount(), 1);
  EXPECT_EQ(child->GetTabName(0), "MR3W");
  EXPECT_EQ(ColumnRows(*child), (std::vector<int>{3, 3, 4, 4}));
  std::vector<CmdsChartView*> charts = LayoutCharts(*child);
  ASSERT_EQ(charts.size(), 14u);
  EXPECT_EQ(SeriesOf(charts), Horses("MR3W", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // Index 6 is the top chart of the third column, as the first two hold three each. It stands for
  // the set-up every chart should get.
  ASSERT_NE(charts[6], nullptr);
  EXPECT_EQ(charts[6]->panes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(charts[6]->period, kPeriodPerTick);
  EXPECT_EQ(charts[6]->kinds, (std::vector<std::pair<int, int16_t>>{{0, 41}, {1, 51}}));
  EXPECT_TRUE(charts[6]->autoUpdate);
  EXPECT_EQ(charts[6]->bars, AppSettings().m_nChartItemCount);
  EXPECT_EQ(charts[6]->initialUpdates, 1);
  EXPECT_EQ(loading.size(), 14u);

  // Another win/place code re-points the same charts and renames the tab.
  TypeAndEnter("R7P");
  EXPECT_EQ(child->GetTabCount(), 1);
  EXPECT_EQ(child->GetTabName(0), "R7P");
  // The pointers are equal, so the charts were kept and only given new symbols; nothing was
  // rebuilt.
  EXPECT_EQ(LayoutCharts(*child), charts);
  EXPECT_EQ(SeriesOf(charts), Horses("R7P", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // One link in all: building the layout set the symbol through SetSeriesSymbol, and only the
  // re-pointing went through LinkSymbol.
  EXPECT_EQ(charts[13]->links, 1);

  // A quinella code is another family: a new tab of 13 charts without the
  // code's own horse, after the others.
  TypeAndEnter("R2Q5");
  ASSERT_EQ(child->GetTabCount(), 2);
  EXPECT_EQ(child->GetCurrentTab(), 1);
  EXPECT_EQ(child->GetTabName(1), "R2Q5");
  EXPECT_EQ(ColumnRows(*child), (std::vector<int>{3, 3, 3, 4}));
  const std::vector<CmdsChartView*> pairs = LayoutCharts(*child);
  EXPECT_EQ(SeriesOf(pairs), Horses("R2Q5", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  TypeAndEnter("R6Q14");
  EXPECT_EQ(child->GetTabCount(), 2);
  // The left-out horse moves from 5 to 14, so symbols shift along the same 13 charts: the fifth
  // one goes from "R2Q5.6" to "R6Q14.5".
  EXPECT_EQ(SeriesOf(pairs), Horses("R6Q14", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

  // A chart of another symbol in the layout makes it no racing layout: the
  // next code builds a tab of its own.
  pairs[4]->series = "5";
  TypeAndEnter("R1Q1");
  EXPECT_EQ(child->GetTabCount(), 3);
  EXPECT_EQ(child->GetTabName(2), "R1Q1");
  // The first tab keeps its name, since a code of the other family must not touch it.
  EXPECT_EQ(child->GetTabName(0), "R7P");
  childPages.addLoadingChart = nullptr;
  SetLoggedIn(false);
}

TEST_F(CmdsServices, LoadingChartsStartTheirRequestOnceAndTheDisplayEndsWithTheLast) {
  auto charts = SplitIntoCharts();
  ASSERT_EQ(charts.size(), 4u);
  int requests = 0;
  // Counts the requests actually started, apart from the place in the waiting list that
  // AddLoadingChart returns.
  services.requestChartData = [&](CCorvantiView*) { return ++requests; };
  // Offline the chart is turned away with 0 and no request is made. Places in the list start at 1.
  EXPECT_EQ(frame->AddLoadingChart(charts[0]), 0);  // not logged in
  EXPECT_EQ(requests, 0);
  SetLoggedIn(true);
  EXPECT_EQ(frame->AddLoadingChart(charts[0]), 1);
  EXPECT_EQ(frame->AddLoadingChart(charts[1]), 2);
  EXPECT_EQ(frame->AddLoadingChart(charts[0]), 1);  // already waiting: its place
  // Three accepted calls but two requests: adding a waiting chart again must not ask for its data
  // twice.
  EXPECT_EQ(requests, 2);
  EXPECT_TRUE(frame->IsReceiving());
  // One chart is still waiting, so the receiving display stays on. It ends when the second leaves,
  // and leaving by cancel counts like leaving by removal.
  frame->RemoveLoadingChart(charts[0]);
  EXPECT_TRUE(frame->IsReceiving());
  frame->CancelLoadingChart(charts[1]);
  EXPECT_FALSE(frame->IsReceiving());
  EXPECT_EQ(frame->LoadingCharts().Count(), 0u);
  SetLoggedIn(false);
}

}  // namespace CV_TEST_NS
