// The child run: the program composed as main() composes it, against the
// loopback quote server, walked step by step through a case's list, with
// the invariants checked after every step. A crash or a sanitizer report
// ends the process; the parent (runner.cpp) sees it from outside.
#include "explorer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <unistd.h>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QWidgetAction>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>

#include "../road_fixture.h"
#include "app/ui/demo_pages.h"
#include "pages/forex/ui/flag_list.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "settings/ui/general_page.h"
#include "shell/frame_commands.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "steps.h"

namespace soak {

ChildOptions& ChildRun() {
  static ChildOptions options;
  return options;
}

namespace {

constexpr int kCmdAppExit = 57665;

// Commands the actions leave alone: Exit ends the walk; the line's own
// step (kLine) connects and disconnects, at its own rate, so that the
// program is online for most of a road and its live pages are watched.
bool LeftToOtherSteps(const QAction* a) {
  const int command = a->property(CCVToolBar::kCommandProperty).toInt();
  return command == kCmdAppExit || command == framecmd::kConnect || command == framecmd::kDisconnect ||
         command == framecmd::kQuickConnect;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The user-interface thread's last sign of life, and the step it is in.
std::atomic<int64_t> g_heartbeat{0};
std::atomic<int> g_stepIndex{-1};
std::atomic<int64_t> g_stepStart{0};
// A step that keeps the event loop running but never ends (a dialog nobody
// can close) is stuck as surely as a blocked thread.
constexpr int64_t kStuckMs = 60000;
// A thread waiting on the disk (a save's flush on a machine busy writing)
// is the machine's wait, not the program's: it counts as a hang only after
// this long.
constexpr int64_t kDiskWaitMs = 30000;
pthread_t g_uiThread;
pid_t g_uiThreadId = 0;

// Whether the thread is in an uninterruptible wait: the state field of its
// stat line is "D" (the name before it may hold anything but ')').
bool WaitsOnTheDisk(pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'D';
}
std::atomic<bool> g_stackPrinted{false};

void PrintUiStack(int) {
  static const char kHead[] = "soak: the user-interface thread is here:\n";
  (void)!::write(2, kHead, sizeof kHead - 1);
  __sanitizer_print_stack_trace();
  g_stackPrinted = true;
}

// Watches the heartbeat; when the user-interface thread has not come back
// to its event loop within the limit, prints where it is and ends the run.
class Watchdog {
 public:
  explicit Watchdog(int limitMs) : m_limitMs(limitMs) {
    g_uiThread = ::pthread_self();
    g_uiThreadId = ::gettid();
    struct sigaction act = {};
    act.sa_handler = PrintUiStack;
    ::sigaction(SIGUSR2, &act, nullptr);
    g_heartbeat = NowMs();
    QObject::connect(&m_beat, &QTimer::timeout, [] { g_heartbeat = NowMs(); });
    m_beat.start(50);
    m_thread = std::thread([this] { Watch(); });
  }
  ~Watchdog() {
    m_stop = true;
    m_thread.join();
  }
  // A long operation that is not a user's wait (composing the program).
  void Pause(bool paused) {
    g_heartbeat = g_stepStart = NowMs();
    m_paused = paused;
  }

 private:
  void Watch() {
    while (!m_stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (m_paused) continue;
      const int64_t now = NowMs();
      if (now - g_heartbeat >= m_limitMs && now - g_heartbeat < kDiskWaitMs && WaitsOnTheDisk(g_uiThreadId)) continue;
      if (now - g_heartbeat >= m_limitMs)
        std::fprintf(stderr, "soak: hang: the user-interface thread did not answer for %d ms in step %d\n", m_limitMs,
                     g_stepIndex.load());
      else if (g_stepStart > 0 && now - g_stepStart >= kStuckMs)
        std::fprintf(stderr, "soak: hang: the user-interface thread did not answer for %d ms in step %d (%s)\n",
                     static_cast<int>(now - g_stepStart), g_stepIndex.load(), "its events ran, the step did not end");
      else
        continue;
      ::pthread_kill(g_uiThread, SIGUSR2);
      for (int i = 0; i < 100 && !g_stackPrinted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::fflush(stderr);
      ::_exit(kHangExit);
    }
  }
  int m_limitMs;
  QTimer m_beat;
  std::atomic<bool> m_stop{false}, m_paused{false};
  std::thread m_thread;
};

// The last few thousand bytes of a file (a log).
std::string ReadTail(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > 6000 ? all.substr(all.size() - 6000) : all;
}

long RssMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// Values a user types into a dialog's fields.
const char* const kFieldTexts[] = {"", "0", "1", "00700", "HSI", "99999999", "-5", "abc", "2025/03/14", "1.5"};
// Codes typed into the symbol box: served ones, unknown ones, odd ones.
const char* const kCodes[] = {"5",   "700",   "00001", "HSI",   "HSIZ5",      "3988",   "2800",
                              "EUR", "LM.CU", "H388",  "21001", "HSI17400L5", "999999", "ZZZ",
                              "",    "0",     "?",     "5 ",    "00005.HK",   "+"};
const Qt::Key kKeys[] = {Qt::Key_Up,       Qt::Key_Down,   Qt::Key_Left, Qt::Key_Right,     Qt::Key_PageUp,
                         Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End,  Qt::Key_Escape,    Qt::Key_Delete,
                         Qt::Key_Return,   Qt::Key_Insert, Qt::Key_Plus, Qt::Key_Minus,     Qt::Key_Space,
                         Qt::Key_Tab,      Qt::Key_F5,     Qt::Key_F9,   Qt::Key_Backspace, Qt::Key_1};

// The planted fault's progress: tokens 1, 2, 3 in this order abort.
int g_plantNext = 1;

// A text as a user reads it on a menu item or button: without '&'.
std::string Plain(QString text) { return text.remove(QLatin1Char('&')).toStdString(); }

// A widget named for the trace: its class and, where it has one, its name.
std::string Describe(const QWidget* w) {
  std::string out = w->metaObject()->className();
  if (!w->objectName().isEmpty()) out += " '" + w->objectName().toStdString() + "'";
  return out;
}

// What a page that shows live values shows of them: whom it shows (the
// codes, the period) and the values themselves. False for a page that
// shows no live values (or has them switched off).
bool ReadLivePage(CCorvantiView* view, std::string& identity, std::string& values) {
  identity.clear();
  values.clear();
  if (auto* wnd = qobject_cast<CChartViewWnd*>(view)) {
    const CCorvantiViewChart& chart = wnd->GetChart();
    const CPriceSeries* series = chart.GetSeries(0);
    if (!series || !chart.IsAutoUpdate() || series->GetBarCount() == 0) return false;
    identity = series->GetSymbol() + " " + series->GetPeriodText();
    const CPriceBar* last = series->PeekBar(series->GetBarCount() - 1);
    values = std::to_string(series->GetBarCount()) + " " + std::to_string(last->GetClose()) + " " +
             std::to_string(last->GetVolume());
    return true;
  }
  // The grids of the monitor, futures and forex pages; their first column
  // names the rows.
  for (CGridWidget* grid : view->findChildren<CGridWidget*>()) {
    if (!grid->isVisible() || (!qobject_cast<CMonitorGrid*>(grid) && !qobject_cast<CFlagList*>(grid))) continue;
    const CGridCore& cells = grid->Core();
    identity += std::to_string(cells.RowCount()) + "x" + std::to_string(cells.ColCount()) + ":";
    for (int row = 1; row <= cells.RowCount(); ++row) {
      identity += cells.Value(row, 0) + ",";
      for (int col = 1; col <= cells.ColCount(); ++col) values += cells.Value(row, col) + "|";
    }
  }
  return !identity.empty();
}

class Explorer : public roadtest::ProgramTest {
 protected:
  // Modal dialogs and menus that open while a step runs are answered with
  // the step's numbers: a random button, random texts in the fields.
  void AnswerOpenWindows() {
    // What the answer sets going (a menu item that opens a dialog, a
    // button that asks again) runs from the event loop, not from this
    // timer: a timer does not fire again while its own call runs, and the
    // next dialog would stay unanswered.
    auto later = [](auto act) { QTimer::singleShot(0, act); };
    if (QWidget* popup = QApplication::activePopupWidget()) {
      auto* menu = qobject_cast<QMenu*>(popup);
      std::vector<QAction*> items;
      if (menu)
        for (QAction* a : menu->actions())
          if (!a->isSeparator() && !a->menu() && a->isEnabled()) items.push_back(a);
      QPointer<QAction> chosen = menu && !items.empty() && m_rng() % 2 ? items[m_rng() % items.size()] : nullptr;
      popup->close();
      if (chosen)
        later([chosen] {
          if (chosen) chosen->trigger();
        });
      return;
    }
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (auto* sheet = qobject_cast<CSettingsSheet*>(dialog); sheet && m_language >= 0) {
      // The language step's sheet: the general page's language, OK.
      if (auto* general = qobject_cast<CGeneralPage*>(sheet->Page(0)))
        general->LanguageCombo()->setCurrentIndex(m_language);
      m_language = -1;
      QPointer<QPushButton> ok;
      if (auto* box = sheet->findChild<QDialogButtonBox*>()) ok = box->button(QDialogButtonBox::Ok);
      later([ok, guard = QPointer<QDialog>(dialog)] {
        if (ok)
          ok->click();
        else if (guard)
          guard->accept();
      });
      return;
    }
    if (++m_dialogRounds > 40) {  // a dialog that will not close: cancel it
      dialog->reject();
      return;
    }
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      if (edit->isVisible() && edit->isEnabled() && m_rng() % 3 == 0)
        edit->setText(QString::fromLatin1(kFieldTexts[m_rng() % std::size(kFieldTexts)]));
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->isVisible() && box->isEnabled() && m_rng() % 4 == 0) box->toggle();
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
      if (box->isVisible() && box->isEnabled() && box->count() > 0 && m_rng() % 4 == 0)
        box->setCurrentIndex(static_cast<int>(m_rng() % box->count()));
    QPointer<QDialog> guard(dialog);
    const int how = static_cast<int>(m_rng() % 3);
    if (m_verbose)
      std::printf("soak:   the dialog %s '%s' %s\n", dialog->metaObject()->className(),
                  dialog->windowTitle().toStdString().c_str(),
                  how == 0   ? "cancelled"
                  : how == 1 ? "accepted"
                             : "clicked");
    switch (how) {
      case 0:
        later([guard] {
          if (guard) guard->reject();
        });
        return;
      case 1:
        later([guard] {
          if (guard) guard->accept();
        });
        return;
      default: break;
    }
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && !qobject_cast<QCheckBox*>(b)) buttons.push_back(b);
    QPointer<QAbstractButton> button = buttons.empty() ? nullptr : buttons[m_rng() % buttons.size()];
    if (m_verbose && button) std::printf("soak:   its button %s\n", Plain(button->text()).c_str());
    later([guard, button] {
      if (button)
        button->click();
      else if (guard)
        guard->reject();
    });
  }

  // What a user can click at this moment, each with its text: every
  // enabled item of the menu bar and of the tool bars of every shown
  // window, and the buttons of the floating windows.
  struct Offer {
    std::string text;
    std::function<void()> act;
  };
  std::vector<Offer> Offers() {
    std::vector<Offer> out;
    Frame().UpdateCommandUi();
    std::function<void(QMenu*)> addMenu = [&](QMenu* menu) {
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) {
          if (a->isEnabled()) addMenu(a->menu());
        } else if (a->isEnabled() && !LeftToOtherSteps(a)) {
          out.push_back({Plain(a->text()), [this, p = QPointer<QAction>(a)] {
                           if (!p) return;
                           m_did = p->text().toStdString();
                           p->trigger();
                         }});
        }
      }
    };
    for (QWidget* top : Windows()) {
      for (QMenuBar* bar : top->findChildren<QMenuBar*>())
        for (QAction* a : bar->actions())
          if (a->menu() && a->isEnabled()) addMenu(a->menu());
      for (QToolBar* bar : top->findChildren<QToolBar*>()) {
        if (!bar->isVisible()) continue;
        for (QAction* a : bar->actions())
          if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a) && a->isEnabled() && a->isVisible() &&
              !LeftToOtherSteps(a))
            out.push_back({Plain(a->text()), [this, p = QPointer<QAction>(a)] {
                             if (!p) return;
                             m_did = "button " + p->text().toStdString();
                             p->trigger();
                           }});
      }
      if (top == &Frame()) continue;
      for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled())
          out.push_back({Plain(b->text()), [this, p = QPointer<QAbstractButton>(b)] {
                           if (!p) return;
                           m_did = "push " + p->text().toStdString();
                           p->click();
                         }});
    }
    return out;
  }

  // The shown top-level windows, the main window first and then in the
  // order they first showed: the toolkit's own list has no fixed order
  // (it goes by address), so a replay would pick among them differently.
  std::vector<QWidget*> Windows() {
    std::erase_if(m_windows, [](const QPointer<QWidget>& p) { return p.isNull(); });
    std::vector<QWidget*> fresh;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (std::find(m_windows.begin(), m_windows.end(), top) == m_windows.end()) fresh.push_back(top);
    // Windows that came in the same step, in an order of their own.
    auto key = [this](QWidget* w) {
      return std::make_tuple(w != &Frame(), std::string(w->metaObject()->className()), w->windowTitle().toStdString(),
                             w->objectName().toStdString());
    };
    std::stable_sort(fresh.begin(), fresh.end(), [&](QWidget* x, QWidget* y) { return key(x) < key(y); });
    m_windows.insert(m_windows.end(), fresh.begin(), fresh.end());
    std::stable_partition(m_windows.begin(), m_windows.end(),
                          [this](const QPointer<QWidget>& p) { return p.data() == &Frame(); });
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& p : m_windows)
      if (p->isVisible() && !qobject_cast<QMenu*>(p.data())) out.push_back(p.data());
    return out;
  }

  // The floating windows a user sees besides the main window.
  std::vector<QWidget*> FloatingWindows() {
    std::vector<QWidget*> out;
    for (QWidget* top : Windows())
      if (top != &Frame() && !top->isModal()) out.push_back(top);
    return out;
  }

  // The enabled item of the main window's menus or tool bars that gives
  // `command`; null when none does (or it is off at this moment).
  QAction* CommandAction(int command) {
    Frame().UpdateCommandUi();
    std::function<QAction*(const QList<QAction*>&)> find = [&](const QList<QAction*>& actions) -> QAction* {
      for (QAction* a : actions) {
        if (a->menu() && a->isEnabled()) {
          if (QAction* inner = find(a->menu()->actions())) return inner;
        } else if (a->isEnabled() && a->property(CCVToolBar::kCommandProperty).toInt() == command) {
          return a;
        }
      }
      return nullptr;
    };
    if (QAction* a = find(Frame().menuBar()->actions())) return a;
    for (QToolBar* bar : Frame().findChildren<QToolBar*>())
      if (QAction* a = bar->isVisible() ? find(bar->actions()) : nullptr) return a;
    return nullptr;
  }

  // Where the mouse and the context menus go: the page of the floating
  // window the user last brought to the front while it shows, else the
  // active page of the main window.
  QWidget* Target() {
    if (m_front && m_front->isVisible()) {
      if (auto* view = m_front->findChild<CCorvantiView*>(); view && view->isVisible()) return view;
      return m_front;
    }
    m_front = nullptr;
    if (CCorvantiView* view = ActiveView()) return view;
    return Frame().MdiArea();
  }

  // The deepest widget under `at` of `target`, and the point in it.
  static std::pair<QWidget*, QPoint> Under(QWidget* target, QPoint at) {
    QWidget* child = target->childAt(at);
    if (!child) return {target, at};
    return {child, child->mapFrom(target, at)};
  }

  void Mouse(const Step& s) {
    QWidget* target = Target();
    const int w = std::max(1, target->width()), h = std::max(1, target->height());
    const QPoint from(static_cast<int>(s.b % w), static_cast<int>(s.c % h));
    const QPoint to(static_cast<int>((s.d >> 16) % w), static_cast<int>((s.d & 0xffff) % h));
    auto [widget, at] = Under(target, from);
    QPointer<QWidget> guard(widget);
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
      if (!guard) return;
      QMouseEvent event(type, p, guard->mapToGlobal(p), button, held, Qt::NoModifier);
      QCoreApplication::sendEvent(guard, &event);
    };
    const Qt::MouseButton button = s.a % 5 == 4 ? Qt::RightButton : Qt::LeftButton;
    switch (s.a % 4) {
      case 0:
        send(QEvent::MouseButtonPress, at, button, button);
        send(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        break;
      case 1:
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
      case 2: {
        // A drag: drawing tools, zoom by selection, splitters, headers.
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        const QPoint end = guard ? guard->mapFrom(target, to) : to;
        for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, at + (end - at) * i / 4, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        break;
      }
      default: send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); break;
    }
  }

  // The widgets a key can go to, in a fixed order: the active view, the
  // symbol box, the floating windows.
  std::vector<QWidget*> KeyTargets() {
    std::vector<QWidget*> out{Target()};
    if (QComboBox* box = Frame().SymbolCombo(); box && box->isVisible())
      out.push_back(box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box);
    for (QWidget* w : FloatingWindows()) out.push_back(w);
    return out;
  }

  // The step's widget takes the focus, as where a user clicks before
  // typing, so the key goes where it went when the road was found: what had
  // the focus before (a timer's, a closed window's choice) plays no part.
  QWidget* FocusFor(const Step& s) {
    const std::vector<QWidget*> targets = KeyTargets();
    QWidget* chosen = targets[s.c % targets.size()];
    QWidget* window = chosen->window();
    window->activateWindow();
    if (chosen != window || !window->focusWidget()) chosen->setFocus(Qt::MouseFocusReason);
    // The widget the chosen one hands the focus to (its proxy, a child).
    QWidget* target = window->focusWidget();
    if (!target || !target->isVisible() || (target != chosen && !chosen->isAncestorOf(target))) target = chosen;
    return target;
  }

  void Key(const Step& s) {
    QWidget* target = FocusFor(s);
    std::printf("soak: step %d keys to %s\n", g_stepIndex.load(), Describe(target).c_str());
    const Qt::Key key = kKeys[s.a % std::size(kKeys)];
    const Qt::KeyboardModifiers mods = s.b % 6 == 0   ? Qt::ControlModifier
                                       : s.b % 6 == 1 ? Qt::ShiftModifier
                                                      : Qt::NoModifier;
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, mods, key == Qt::Key_1 ? QStringLiteral("1") : QString());
    QCoreApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(guard, &release);
  }

  void ContextMenu(const Step& s) {
    QWidget* target = Target();
    const QPoint at(static_cast<int>(s.b % std::max(1, target->width())),
                    static_cast<int>(s.c % std::max(1, target->height())));
    auto [widget, point] = Under(target, at);
    const uint32_t pick = s.d;
    const std::string label = s.label;
    const bool verbose = m_verbose > 1;
    QTimer::singleShot(0, [this, pick, label, verbose] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      // Each enabled item with the pop-ups that lead to it.
      struct Item {
        std::vector<QAction*> path;
        QAction* action;
      };
      std::vector<Item> items;
      std::vector<QAction*> path;
      std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
          if (a->menu() && a->isEnabled()) {
            path.push_back(a);
            collect(a->menu());
            path.pop_back();
          } else if (!a->isSeparator() && a->isEnabled() && !a->menu()) {
            items.push_back({path, a});
          }
        }
      };
      collect(menu);
      if (items.empty()) {
        menu->close();
        return;
      }
      const Item* chosen = &items[pick % items.size()];
      for (const Item& item : items)
        if (!label.empty() && Plain(item.action->text()) == label) {
          chosen = &item;
          break;
        }
      if (verbose)
        for (size_t i = 0; i < items.size(); ++i)
          std::printf("soak:   context item %zu: %s\n", i, Plain(items[i].action->text()).c_str());
      m_did = "context " + Plain(chosen->action->text());
      // Chosen with the keys, as a user's click: the pop-ups on the way
      // open with Right, Enter takes the item, and the menu's caller gets
      // it as the menu's answer.
      QPointer<QMenu> at = menu;
      for (QAction* step : chosen->path) {
        if (!at) return;
        at->setActiveAction(step);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(at, &right);
        at = step->menu();
      }
      if (!at) return;
      at->setActiveAction(chosen->action);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(at, &enter);
      // A menu that took no item (it went away under the keys) closes.
      if (QApplication::activePopupWidget() == menu) menu->close();
    });
    testsupport::SendClick(widget, point, Qt::RightButton);
  }

  void Switch(const Step& s) {
    std::vector<std::function<void()>> choices;
    for (QMdiSubWindow* sub : Frame().MdiArea()->subWindowList())
      choices.push_back([this, p = QPointer<QMdiSubWindow>(sub)] {
        m_front = nullptr;
        if (p) Frame().MdiArea()->setActiveSubWindow(p);
      });
    if (CCorvantiFrame* child = Child())
      for (int i = 0; i < child->GetTabCount(); ++i)
        choices.push_back([this, p = QPointer<CCorvantiFrame>(child), i] {
          m_front = nullptr;
          if (p && i < p->GetTabCount()) p->SelectTab(i);
        });
    for (QWidget* top : FloatingWindows())
      choices.push_back([this, p = QPointer<QWidget>(top)] {
        m_front = p;
        if (p) {
          p->raise();
          p->activateWindow();
        }
      });
    if (!choices.empty()) choices[s.a % choices.size()]();
  }

  void CloseOne(const Step& s) {
    std::vector<std::function<void()>> choices;
    for (QWidget* top : FloatingWindows())
      choices.push_back([p = QPointer<QWidget>(top)] {
        if (p) p->close();
      });
    if (CCorvantiFrame* child = Child(); child && child->GetTabCount() > 1)
      choices.push_back([p = QPointer<CCorvantiFrame>(child), i = static_cast<int>(s.b)] {
        if (p && p->GetTabCount() > 1) p->RemoveTabAt(i % p->GetTabCount());
      });
    // The last document window stays: a user who closed it opens a new
    // one at once (see Apply), and a closed program walks nowhere.
    const QList<QMdiSubWindow*> subs = Frame().MdiArea()->subWindowList();
    if (subs.size() > 1)
      for (QMdiSubWindow* sub : subs)
        choices.push_back([p = QPointer<QMdiSubWindow>(sub)] {
          if (p) p->close();
        });
    if (!choices.empty()) choices[s.a % choices.size()]();
  }

  void Line(const Step& s) {
    switch (s.a % 3) {
      case 0:
      case 1:
        if (QAction* a = CommandAction(s.a % 3 == 0 ? framecmd::kDisconnect : framecmd::kConnect)) {
          m_did = Plain(a->text());
          a->trigger();
        }
        break;
      default:
        m_did = "the server drops the line";
        server.DropLines();
        break;
    }
  }

  void Language(const Step& s) {
    QAction* route = CommandAction(framecmd::kConnectionSetting);
    if (!route) return;
    m_language = static_cast<int>(s.a % 3);
    m_did = "language " + std::to_string(m_language + 1);
    route->trigger();
    m_language = -1;
  }

  void Restart() {
    m_watchdog->Pause(true);
    if (Child()) Frame().SaveActiveWorkspace(false);
    Close();
    Start(true);
    if (program && program->MainFrame()) WaitOnline(10000);
    m_watchdog->Pause(false);
  }

  void Apply(const Step& s) {
    m_rng.seed(s.a ^ (static_cast<uint64_t>(s.b) << 32) ^ s.c ^ (static_cast<uint64_t>(s.d) << 17));
    m_dialogRounds = 0;
    Prompts().answerYes = (s.b >> 3) % 2 == 1;
    Prompts().fileAnswer.clear();
    if ((s.c >> 5) % 3 == 0)
      Prompts().fileAnswer << QString::fromStdString((home->Path() / ("soak" + std::to_string(s.c % 4))).string());
    // An action may have closed the last document window: the user opens
    // a new workspace before going on.
    if (!Child()) Frame().OnNewWorkspace();
    switch (s.kind) {
      case StepKind::kAction: {
        std::vector<Offer> offers = Offers();
        if (offers.empty()) break;
        if (m_verbose > 1)
          for (size_t i = 0; i < offers.size(); ++i) std::printf("soak:   offer %zu: %s\n", i, offers[i].text.c_str());
        auto named = std::find_if(offers.begin(), offers.end(),
                                  [&](const Offer& o) { return !s.label.empty() && o.text == s.label; });
        (named != offers.end() ? *named : offers[s.a % offers.size()]).act();
        break;
      }
      case StepKind::kContextMenu: ContextMenu(s); break;
      case StepKind::kKey: Key(s); break;
      case StepKind::kSymbol: TypeIntoSymbolBox(QString::fromLatin1(kCodes[s.a % std::size(kCodes)])); break;
      case StepKind::kMouse: Mouse(s); break;
      case StepKind::kSwitch: Switch(s); break;
      case StepKind::kClose: CloseOne(s); break;
      case StepKind::kWait: Until([] { return false; }, 100 + static_cast<int>(s.a % 900)); break;
      case StepKind::kRestart: Restart(); break;
      case StepKind::kLanguage: Language(s); break;
      case StepKind::kLine: Line(s); break;
      case StepKind::kPlantCrash:
        if (static_cast<int>(s.a) == g_plantNext && ++g_plantNext == 4) {
          std::fprintf(stderr, "soak: the planted fault\n");
          std::abort();
        }
        break;
      case StepKind::kPlantHang: std::this_thread::sleep_for(std::chrono::seconds(3)); break;
      case StepKind::kPlantFreeze:
        for (CCorvantiView* view : Frame().findChildren<CCorvantiView*>()) view->UnsubscribeAll();
        break;
    }
    // What the step set going (timers, replies, queued closes) runs a
    // little; what it left open is answered.
    Until([] { return false; }, 30);
    for (int i = 0; i < 50 && (QApplication::activePopupWidget() || QApplication::activeModalWidget()); ++i) {
      AnswerOpenWindows();
      Until([] { return false; }, 20);
    }
  }

  // The active document window's tabs, each with its name and pages: what
  // its saved workspace brings back.
  std::string Pages() { return Pages(Child()); }
  static std::string Pages(CCorvantiFrame* child) {
    if (!child) return "no document window";
    std::string line = std::to_string(child->GetTabCount()) + " tabs:";
    for (int i = 0; i < child->GetTabCount(); ++i) {
      line += " [" + child->GetTabName(i) + ":";
      std::vector<CCorvantiView*> views;
      if (child->GetTabTree(i)) CCorvantiFrame::CollectViews(child->GetTabTree(i), views);
      for (CCorvantiView* v : views) line += std::string(" ") + v->GetRunTimeClassName();
      line += "]";
    }
    return line;
  }

  // Each shown page that shows live values, and when they last changed.
  struct LiveWatch {
    QPointer<CCorvantiView> view;
    std::string identity, values;
    int changes = 0;
    int64_t firstChange = 0, lastChange = 0;
    bool live = false;  // seen updating under this identity
  };

  // A page seen updating that stops while the program is online: empty, or
  // what stopped. A page counts as updating once its values changed a few
  // times over some seconds under the same codes (a page of codes that do
  // not move, or one just filled, does not).
  std::string CheckLiveValues() {
    const int64_t now = NowMs();
    if (!Frame().Logic().IsOnline()) {
      // The clock starts again once back online: the pages take their
      // values again after the login.
      m_onlineSince = 0;
      return {};
    }
    if (m_onlineSince == 0) m_onlineSince = now;
    std::vector<LiveWatch> kept;
    for (CCorvantiView* view : Frame().findChildren<CCorvantiView*>()) {
      std::string identity, values;
      if (!view->isVisible() || !ReadLivePage(view, identity, values)) continue;
      auto was = std::find_if(m_live.begin(), m_live.end(), [&](const LiveWatch& w) { return w.view == view; });
      LiveWatch w;
      if (was != m_live.end()) w = *was;
      w.view = view;
      if (w.identity != identity) {
        w = LiveWatch{};
        w.view = view;
        w.identity = identity;
        w.values = values;
        w.lastChange = now;
      } else if (w.values != values) {
        w.values = values;
        if (++w.changes == 1) w.firstChange = now;
        w.lastChange = now;
        if (!w.live && w.changes >= 4 && now - w.firstChange >= 3000) {
          w.live = true;
          if (m_verbose)
            std::printf("soak: the %s page of %s is updating\n", view->GetRunTimeClassName(), identity.c_str());
        }
      } else if (w.live && now - std::max(w.lastChange, m_onlineSince) > ChildRun().liveMs) {
        return std::string(view->GetRunTimeClassName()) + " page of " + identity.substr(0, 80) +
               " shows no new value for " + std::to_string(now - std::max(w.lastChange, m_onlineSince)) +
               " ms while online";
      }
      kept.push_back(std::move(w));
    }
    m_live = std::move(kept);
    return {};
  }

  std::unique_ptr<Watchdog> m_watchdog;
  std::vector<QPointer<QWidget>> m_windows;
  QPointer<QWidget> m_front;  // the floating window a switch brought to the front
  std::vector<LiveWatch> m_live;
  int64_t m_onlineSince = 0;
  int m_language = -1;  // the language step's choice, for its settings sheet
  int m_verbose = 0;
  std::mt19937_64 m_rng;
  int m_dialogRounds = 0;
  std::string m_did;  // what the last action was, for the verbose trace
};

TEST_F(Explorer, Steps) {
  const ChildOptions& options = soak::ChildRun();
  if (options.casePath.empty()) GTEST_SKIP() << "a child run of the explorer (--soak-case FILE)";
  std::ifstream in(options.casePath);
  std::stringstream text;
  text << in.rdbuf();
  const std::optional<Case> c = ParseCase(text.str());
  ASSERT_TRUE(c) << "cannot read the case " << options.casePath;
  const int log = options.logPath.empty() ? -1 : ::open(options.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  // The server outlives any child run; a case may set its clock. The login
  // grants the floating windows too (access position 7), so their roads
  // are walked as well.
  ASSERT_NO_FATAL_FAILURE(StartServer(c->clock.empty() ? "2025-03-14T10:30:00" : c->clock,
                                      {"--max-seconds", "7200", "--access", "11000001"}));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  // Web pages are counted, never handed to the desktop; prints go to PDF.
  auto noBrowser = [](const QUrl&) { return true; };
  ViewHost().openUrl = noBrowser;
  PrintToPdf((home->Path() / "soak-print.pdf").string());
  if (c->demo) {
    OpenDemoPages(Frame(), {"--demo-chart", "00005", "--demo-monitor", "00005,00700,00001,HSI,HSIZ5,03988"});
    Until([] { return false; }, 300);
  }

  m_verbose = qEnvironmentVariableIntValue("CV_SOAK_VERBOSE");
  const bool verbose = m_verbose > 0;
  m_watchdog = std::make_unique<Watchdog>(options.hangMs);
  // Dialogs run their own event loops: answered from a timer.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [this] { AnswerOpenWindows(); });
  answer.start(20);
  QElapsedTimer clock;
  clock.start();
  for (size_t i = 0; i < c->steps.size(); ++i) {
    const std::string line = std::to_string(i) + " " + FormatStep(c->steps[i]) + "\n";
    if (log >= 0) (void)!::write(log, line.data(), line.size());
    g_stepIndex = static_cast<int>(i);
    g_heartbeat = g_stepStart = NowMs();
    m_did.clear();
    Apply(c->steps[i]);
    if (verbose && program && program->MainFrame()) {
      std::string windows;
      for (QWidget* w : FloatingWindows()) windows += std::string(" ") + w->metaObject()->className();
      std::printf("soak: step %zu %s: %s; %s, %d documents, %s; windows:%s\n", i, FormatStep(c->steps[i]).c_str(),
                  m_did.c_str(), Frame().Logic().IsOnline() ? "online" : "offline",
                  static_cast<int>(Frame().MdiArea()->subWindowList().size()), Pages().c_str(), windows.c_str());
    }
    ASSERT_TRUE(program && program->MainFrame()) << "soak invariant: no main window after step " << i;
    const long rss = RssMb();
    ASSERT_LT(rss, options.rssLimitMb) << "soak invariant: memory: " << rss << " MB after step " << i;
    int status = 0;
    ASSERT_FALSE(server.Exited(&status)) << "soak invariant: server ended: the quote server ended (status " << status
                                         << ") after step " << i << "; its log:\n"
                                         << ReadTail((home->Path() / "server.log").string());
    const std::string stopped = CheckLiveValues();
    ASSERT_EQ(stopped, "") << "soak invariant: live values: after step " << i;
  }
  const double seconds = clock.elapsed() / 1000.0;
  std::printf("soak: %zu steps in %.1f s (%.2f steps/s)\n", c->steps.size(), seconds,
              seconds > 0 ? c->steps.size() / seconds : 0.0);

  // The workspace the program names at its end loads again and shows the
  // pages it had. With several document windows open that is the last one
  // saved, not always the active one.
  m_watchdog->Pause(true);
  Prompts().fileAnswer.clear();
  // What the end saves, in its order: a later window saved to the same
  // file wins.
  SaveAllWorkspaces();
  std::vector<std::pair<std::string, std::string>> saved;  // file name, pages
  for (CCorvantiDoc* doc : CWorkspaceWindows::OpenDocuments())
    if (CCorvantiFrame* frame = doc->GetFrame(); frame && !frame->GetWorkspacePath().empty())
      saved.emplace_back(std::filesystem::path(frame->GetWorkspacePath()).filename().string(), Pages(frame));
  Close();
  std::string named = std::filesystem::path(AppSettings().m_strWorkspace).filename().string();
  // The start never loads the futures workspace by this road: it opens the
  // default one in its place.
  if (QString::fromStdString(named).compare(QStringLiteral("futures.wsp"), Qt::CaseInsensitive) == 0)
    named = "corvanti.wsp";
  auto expected = std::find_if(saved.rbegin(), saved.rend(), [&](const auto& entry) { return entry.first == named; });
  if (verbose)
    std::printf(
        "soak: the end names the workspace %s%s\n", named.c_str(),
        expected != saved.rend() ? (", which showed " + expected->second).c_str() : ", saved by no open window");
  if (expected != saved.rend()) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    EXPECT_EQ(Pages(), expected->second) << "soak invariant: the saved workspace " << named << " shows other pages";
  }
  m_watchdog.reset();
  if (log >= 0) ::close(log);
}

}  // namespace
}  // namespace soak
