// The program as a user meets it: composed as main() composes it, in a
// temporary program folder whose settings point at the loopback quote
// server, driven through its main window (menus, tool bars, context menus,
// keys into the symbol box). Questions are answered by the prompt recorder.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/program.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/float_chart_wnd.h"
#include "charttools/ui/chart_general_page.h"
#include "charttools/ui/chart_list_wnd.h"
#include "charttools/ui/chart_sheet.h"
#include "history/series/price_series.h"
#include "link/e2e_fixture.h"
#include "pages/monitor/ui/monitor_view.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "settings/ui/connect_prompt_dialog.h"
#include "settings/ui/settings_sheet.h"
#include "shell/ui/app.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "support/temp_home.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace roadtest {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::make_unique<testsupport::TempHome>("cvroad");
    // The settings object lives as long as the process; the program of each
    // test starts from a new folder, so it starts from the defaults too, as
    // a first start does (reading a registry without a key keeps the value
    // in memory, which would be the last test's).
    m_savedSettings = AppSettings();
    AppSettings() = CAppSettings();
    AppSettings().SetRegistryStore(nullptr);
    AppSettings().m_bSaveWorkspace = 1;
    AppSettings().m_strWorkspace = "corvanti.wsp";
    ReloadRegistry();
    ResetPrompts();
    CConnectPromptDialog::SetRunner([](CConnectPromptDialog& dialog) {
      return Prompts().AskYesNo(&dialog, dialog.windowTitle(), dialog.Message()) ? CConnectPromptDialog::kIdOk
                                                                                 : CConnectPromptDialog::kIdCancel;
    });
  }
  void TearDown() override {
    Close();
    CConnectPromptDialog::SetRunner(nullptr);
    server.Stop();
    AppSettings() = m_savedSettings;
    ReloadRegistry();
    home.reset();
  }

  // The print dialog answered with a PDF file at `path` (until TearDown).
  void PrintToPdf(const std::string& path) {
    ViewHost().choosePrinter = [path](QWidget*, QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(path));
      return true;
    };
  }

  // File > Save Current WorkSpace, the program ended, and started again
  // (`connect` answers the start's question).
  void SaveWorkspaceAndRestart(bool connect) {
    QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
    ASSERT_NE(save, nullptr);
    save->trigger();
    Close();
    ASSERT_NO_FATAL_FAILURE(Start(connect));
  }

  static testsupport::RecordingPrompts& Prompts() { return testsupport::RecordingPrompts::Current(); }
  static void ResetPrompts() {
    Prompts().questions.clear();
    Prompts().messages.clear();
    Prompts().fileQuestions.clear();
    Prompts().fileAnswer.clear();
    Prompts().answerYes = false;
  }
  static bool Until(const std::function<bool()>& done, int limitMs = 5000) {
    return testsupport::RunEventsUntil(done, limitMs);
  }

  // The server, its exchange clock at `clock` (a trading time: prices move
  // every 200 ms), and the program's settings pointed at it; `extra`
  // arguments go to the server as well.
  void StartServer(const std::string& clock = "2025-03-14T10:30:00", const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--port", "0", "--seed", QS_SEED, "--max-seconds", "240", "--clock", clock};
    args.insert(args.end(), extra.begin(), extra.end());
    port = server.Start(args, "", (home->Path() / "server.log").string());
    ASSERT_GT(port, 0u);
    const std::string at = "127.0.0.1:" + std::to_string(port);
    GetRegistry().SetString("General", "ConnList", (at + "==" + at + "==" + at).c_str());
    GetRegistry().SetDword("General", "Host Port", port);
    ASSERT_TRUE(GetRegistry().Save());
  }

  // The server log's last `lines` lines, for a failure message.
  std::string ServerLogTail(size_t lines = 30) const {
    std::ifstream log(home->Path() / "server.log");
    std::deque<std::string> tail;
    for (std::string line; std::getline(log, line);) {
      tail.push_back(std::move(line));
      if (tail.size() > lines) tail.pop_front();
    }
    std::string text;
    for (const std::string& line : tail) text += line + "\n";
    return text;
  }

  // The server as above, granting the login the access flags `access`.
  void StartServerWithAccess(const std::string& access, const std::string& clock = "2025-03-14T10:30:00") {
    StartServer(clock, {"--access", access});
  }

  // Composes and starts the program; `connect` answers the start's question.
  void Start(bool connect) {
    Prompts().answerYes = connect;
    CProgramOptions options;
    options.desktopKeyring = false;
    options.runtimeFolder = QString::fromStdString(home->Path().string());
    options.showSplash = false;
    program = ComposeProgram(std::move(options));
    ASSERT_TRUE(program->App().InitInstance());
    ASSERT_NE(program->MainFrame(), nullptr);
    Prompts().answerYes = false;
  }

  // Ends the program as File > Exit does.
  void Close() {
    if (program) program->OverlayViewHost(nullptr);
    m_viewHost.reset();
    if (!program) return;
    if (CMainFrame* frame = program->MainFrame()) frame->close();
    program->App().ExitInstance();
    program.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  CMainFrame& Frame() { return *program->MainFrame(); }
  // The started program's views' host with the test's answers over it,
  // until the program ends.
  testsupport::ViewHostFake& ViewHost() {
    EXPECT_NE(program, nullptr) << "the views' host is the started program's";
    if (!m_viewHost) {
      m_viewHost = std::make_unique<testsupport::ViewHostFake>(program->ViewHost());
      program->OverlayViewHost(m_viewHost.get());
    }
    return *m_viewHost;
  }
  CCorvantiFrame* Child() { return Frame().ActiveChildFrame(); }
  CCorvantiView* ActiveView() { return Child() ? Child()->GetActiveView() : nullptr; }

  bool WaitOnline(int limitMs = 20000) {
    return Until([&] { return Frame().Logic().IsOnline(); }, limitMs);
  }

  // A menu of the menu bar by its title without '&' ("File").
  QMenu* MenuBarMenu(const QString& title) {
    for (QAction* a : Frame().menuBar()->actions())
      if (a->menu() && a->text().remove(QLatin1Char('&')) == title) return a->menu();
    return nullptr;
  }
  // The button of a command on any of the frame's tool bars.
  QAction* ToolBarButton(int command) {
    for (QToolBar* bar : Frame().findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (a->property(CCVToolBar::kCommandProperty).toInt() == command) return a;
    return nullptr;
  }
  static QAction* ActionByText(QMenu* menu, const QString& text) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions()) {
      // Items, not pop-up titles ("Interval" is a pop-up and a study).
      if (!a->menu() && a->text().remove(QLatin1Char('&')) == text) return a;
      if (QAction* inner = a->menu() ? ActionByText(a->menu(), text) : nullptr) return inner;
    }
    return nullptr;
  }

  // The Open File popup while it shows (a page list), null when none does.
  static COpenFileWnd* ShownPopup() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* wnd = qobject_cast<COpenFileWnd*>(top); wnd && wnd->isVisible()) return wnd;
    return nullptr;
  }

  // A monitor page opened by New Monitor of the active pane's context menu,
  // its grid set up; null when none came.
  CCorvantiViewMonitor* NewMonitorFromPaneMenu() {
    if (!ChooseFromContextMenu(ActiveView(), QStringLiteral("New Monitor"))) return nullptr;
    if (!Until([&] { return qobject_cast<CCorvantiViewMonitor*>(ActiveView()) != nullptr; })) return nullptr;
    auto* monitor = qobject_cast<CCorvantiViewMonitor*>(ActiveView());
    if (!Until([&] { return monitor->Page().IsGridReady(); })) return nullptr;
    return monitor;
  }
  // The monitor grid column showing `field`, 0 when none does.
  static int ColumnOf(CCorvantiViewMonitor& monitor, uint16_t field) {
    for (int col = 1; col <= monitor.Page().GetColumnCount(); ++col)
      if (monitor.Page().GetColumnField(col) == field) return col;
    return 0;
  }

  // Right-clicks the widget and chooses the context menu's item `text`
  // (without '&') once the menu shows; false when no such menu or item came.
  bool ChooseFromContextMenu(QWidget* target, const QString& text) {
    return ChooseFromContextMenuAt(target, QPoint(target->width() / 2, target->height() / 2), text);
  }
  bool ChooseFromContextMenuAt(QWidget* target, const QPoint& at, const QString& text) {
    bool chosen = false;
    QTimer::singleShot(0, [&] { chosen = PickInOpenMenu(text); });
    testsupport::SendClick(target, at, Qt::RightButton);
    return chosen;
  }
  // The items of the context menu a right click at `at` opens (pop-ups
  // opened, without '&'; disabled ones end in " (off)"), then the menu
  // closes; empty when none opened.
  std::vector<QString> ContextMenuItems(QWidget* target, const QPoint& at) {
    std::vector<QString> items;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      CollectItems(menu, items);
      menu->close();
    });
    testsupport::SendClick(target, at, Qt::RightButton);
    return items;
  }
  static void CollectItems(QMenu* menu, std::vector<QString>& out) {
    for (QAction* a : menu->actions()) {
      if (a->menu()) {
        CollectItems(a->menu(), out);
      } else if (!a->isSeparator()) {
        out.push_back(a->text().remove(QLatin1Char('&')) + (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
      }
    }
  }

  // While it lives, every modal dialog that opens is closed with OK (as a
  // user who takes the defaults would) or, with `ok` false, cancelled.
  class AcceptDialogs {
   public:
    explicit AcceptDialogs(bool ok = true) {
      QObject::connect(&m_timer, &QTimer::timeout, [this, ok] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
          ++accepted;
          if (ok)
            dialog->accept();
          else
            dialog->reject();
        }
      });
      m_timer.start(20);
    }
    int accepted = 0;

   private:
    QTimer m_timer;
  };

  // While it lives, each settings sheet that opens is handed to `act`,
  // which ends it.
  class AnswerSheets {
   public:
    explicit AnswerSheets(std::function<void(CSettingsSheet&)> act) {
      QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
        auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget());
        if (!sheet || sheet == m_last) return;
        m_last = sheet;
        ++shown;
        act(*sheet);
      });
      m_timer.start(20);
    }
    int shown = 0;

   private:
    QTimer m_timer;
    QPointer<CSettingsSheet> m_last;
  };

  static void Press(CSettingsSheet& sheet, QDialogButtonBox::StandardButton which) {
    sheet.findChild<QDialogButtonBox*>()->button(which)->click();
  }

  // While it lives, each chart sheet ("New Chart", "Property") that opens
  // is filled in by `fill` (by default: `code` typed into the general
  // page's symbol box) and closed with its OK button, as a user does.
  class AnswerChartSheets {
   public:
    explicit AnswerChartSheets(const QString& code, std::function<void(CChartPropertySheet&)> fill = {}) {
      QObject::connect(&m_timer, &QTimer::timeout, [this, code, fill] {
        auto* sheet = qobject_cast<CChartPropertySheet*>(QApplication::activeModalWidget());
        if (!sheet || sheet == m_last) return;
        m_last = sheet;
        ++shown;
        titles.push_back(sheet->windowTitle());
        if (fill) {
          fill(*sheet);
        } else {
          QLineEdit* edit = sheet->General()->SymbolEdit();
          edit->setFocus();
          for (QChar c : code) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &key);
          }
        }
        if (auto* buttons = sheet->findChild<QDialogButtonBox*>()) buttons->button(QDialogButtonBox::Ok)->click();
      });
      m_timer.start(20);
    }
    int shown = 0;
    std::vector<QString> titles;

   private:
    QTimer m_timer;
    QPointer<CChartPropertySheet> m_last;
  };

  // File > New Chart with `code` typed into the sheet; the chart once it
  // holds more than `bars` bars (null when a step failed).
  CChartViewWnd* NewChartFromFileMenu(const QString& code, int bars) {
    QAction* action = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("New Chart"));
    if (!action) return nullptr;
    AnswerChartSheets sheet(code);
    action->trigger();
    if (sheet.shown != 1 || sheet.titles.front() != QStringLiteral("New Chart")) return nullptr;
    auto* wnd = qobject_cast<CChartViewWnd*>(ActiveView());
    if (!wnd) return nullptr;
    CCorvantiViewChart& chart = wnd->GetChart();
    if (!Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > bars; }, 20000)) return nullptr;
    return wnd;
  }

  // As NewChartFromFileMenu (20 bars), then drawn until its last visible bar
  // is at least 30 and no request is pending; null when a step failed.
  CChartViewWnd* NewSettledChartFromFileMenu(const QString& code) {
    CChartViewWnd* wnd = NewChartFromFileMenu(code, 20);
    if (!wnd) return nullptr;
    CCorvantiViewChart& chart = wnd->GetChart();
    if (!Until([&] {
          wnd->EnsurePicture();
          return chart.GetLastVisibleBar() >= 30 && !chart.HasPendingRequests();
        }))
      return nullptr;
    return wnd;
  }

  // The server started, the program connected to it, and a settled File >
  // New Chart of `code`; null when a step failed.
  CChartViewWnd* ConnectedSettledChart(const QString& code) {
    StartServer();
    if (::testing::Test::HasFatalFailure()) return nullptr;
    Start(true);
    if (::testing::Test::HasFatalFailure() || !WaitOnline()) return nullptr;
    return NewSettledChartFromFileMenu(code);
  }

  // The server has answered the subscriptions of the code's live bars (the
  // last price, the day's volume and turnover): from now on a trade comes
  // as an update. One made before the answer comes as the subscription's
  // first value, which the bars do not take for a trade.
  static bool LiveBarFieldsAnswered(const std::string& code) {
    CQuoteItemTable* items = GetQuoteItemTable();
    if (!items) return false;
    // Each is computed from the feed character the server sends.
    for (int field : {133, 147, 148}) {
      const int index = items->FindField(PadSymbolCode(code), FieldIdToFeedChar(field));
      if (index < 0 || items->GetCountdown(index) != 0) return false;
    }
    return true;
  }

  // Waits until a live update changes the newest bar of the chart's series 0
  // (its close, its volume or the number of bars).
  static bool WaitForLiveUpdate(const CCorvantiViewChart& chart, int limitMs = 20000) {
    const CPriceSeries* first = chart.GetSeries(0);
    if (!first || first->GetBarCount() == 0) return false;
    const int32_t bars = first->GetBarCount();
    const double close = first->PeekBar(bars - 1)->GetClose();
    const double volume = first->PeekBar(bars - 1)->GetVolume();
    return Until(
        [&] {
          const CPriceSeries* s = chart.GetSeries(0);
          const CPriceBar* last = s ? s->PeekBar(s->GetBarCount() - 1) : nullptr;
          return last && (last->GetClose() != close || last->GetVolume() != volume || s->GetBarCount() != bars);
        },
        limitMs);
  }

  // The first chart page of the active tab (after a start: the one the
  // workspace brought back); null when it has none.
  CChartViewWnd* FindChart() {
    if (!Child() || !Child()->GetCurrentTree()) return nullptr;
    std::vector<CCorvantiView*> views;
    CCorvantiFrame::CollectViews(Child()->GetCurrentTree(), views);
    for (CCorvantiView* view : views)
      if (auto* wnd = qobject_cast<CChartViewWnd*>(view)) return wnd;
    return nullptr;
  }

  // The floating chart windows open now (closing ones not counted).
  static std::vector<CFloatChartWnd*> FloatingCharts() {
    std::vector<CFloatChartWnd*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* wnd = qobject_cast<CFloatChartWnd*>(top); wnd && !wnd->IsClosing()) out.push_back(wnd);
    return out;
  }

  // The Chart tool bar's chooser button `command`, then the entry `text`.
  bool ChooseFromChartBar(int command, const QString& text) {
    QAction* button = ToolBarButton(command);
    if (!button) return false;
    button->trigger();
    CChartListWnd* chooser = ChartListWindow(&Frame());
    if (!chooser->isVisible()) return false;
    const auto found = chooser->List()->findItems(text, Qt::MatchExactly);
    if (found.size() != 1) return false;
    chooser->List()->setCurrentItem(found.front());
    return !chooser->isVisible();
  }

  // Types the text into the quick bar's symbol box and presses Enter.
  void TypeIntoSymbolBox(const QString& text) {
    QComboBox* box = Frame().SymbolCombo();
    ASSERT_NE(box, nullptr);
    QWidget* edit = box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box;
    edit->setFocus();
    if (box->lineEdit()) box->lineEdit()->clear();
    for (QChar c : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &up);
  }

  std::unique_ptr<testsupport::TempHome> home;
  clienttest::ServerProcess server;
  unsigned port = 0;
  std::unique_ptr<CComposedProgram> program;

 private:
  CAppSettings m_savedSettings;
  std::unique_ptr<testsupport::ViewHostFake> m_viewHost;

  // The open popup menu (or one of its submenus) holding `text`: the
  // submenus on the way open with the Right key and Enter chooses the item,
  // as a user's keys would.
  static bool PickInOpenMenu(const QString& text) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return false;
    QAction* action = ActionByText(menu, text);
    if (!action) {
      menu->close();
      return false;
    }
    while (!menu->actions().contains(action)) {
      QAction* step = nullptr;
      for (QAction* a : menu->actions())
        if (a->menu() && (a->menu()->actions().contains(action) || ActionByText(a->menu(), text) == action)) step = a;
      if (!step) return false;
      menu->setActiveAction(step);
      QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
      QCoreApplication::sendEvent(menu, &right);
      menu = step->menu();
    }
    menu->setActiveAction(action);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &enter);
    return true;
  }
};

}  // namespace roadtest
