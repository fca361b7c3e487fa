/*
 * Fills the program-wide slots other code reads through getters, such as GetTimetable and
 * GetHostMapFetcher, and empties them when the returned part is destroyed. The watcher list, the
 * link run time and the fetcher are made only where none is there yet. A destructor clears a slot
 * only while it still holds the part's own object, so a later replacement stays. InstallFrameParts
 * works on one main frame instead and gives its quick bar a host that answers from the frame's
 * current state on each call.
 */
#include "app/ui/install/install_steps.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <string>

#include "link/client/host_map.h"
#include "link/client/run_time.h"
#include "link/ui/host_map_fetcher.h"
#include "settings/app_settings.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/quick/quick_bar.h"
#include "shell/ui/quick/quick_nodes.h"
#include "shell/ui/view/corvanti_view.h"
#include "store/reference/timetable.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

class CInstalledStore final : public CInstalledPart {
 public:
  CInstalledStore() {
    m_timetable.Load();
    // Set after loading, so the slot does not hand out a table that is still unread. Unlike the
    // watcher list below, it replaces a timetable already set.
    SetTimetable(&m_timetable);
    if (!GetWatcherList()) {
      m_watchers = std::make_unique<CWatcherList>();
      SetWatcherList(m_watchers.get());
    }
  }
  ~CInstalledStore() override {
    // The destructor body runs before the members are destroyed, so both slots are cleared while
    // their objects still exist.
    if (GetTimetable() == &m_timetable) SetTimetable(nullptr);
    if (m_watchers && GetWatcherList() == m_watchers.get()) SetWatcherList(nullptr);
  }

 private:
  CTimetable m_timetable;
  // Null when a list was already set at construction; the destructor then leaves that list alone.
  std::unique_ptr<CWatcherList> m_watchers;
};

class CInstalledLink final : public CInstalledPart {
 public:
  CInstalledLink() {
    if (!GetLinkRunTime()) m_runTime = std::make_unique<CLinkRunTime>();
    if (!GetHostMapFetcher()) {
      m_fetcher = std::make_unique<CHostMapHttpsFetcher>();
      SetHostMapFetcher(m_fetcher.get());
    }
  }
  ~CInstalledLink() override {
    // Reset by hand because members are destroyed in reverse order: m_fetcher, declared last,
    // would otherwise go before the run time.
    m_runTime.reset();
    // After the connection: a fetch still under way is dropped unanswered.
    if (m_fetcher && GetHostMapFetcher() == m_fetcher.get()) SetHostMapFetcher(nullptr);
  }

 private:
  std::unique_ptr<CLinkRunTime> m_runTime;
  std::unique_ptr<CHostMapHttpsFetcher> m_fetcher;
};

// What the quick bar asks of its main frame: the session, the symbol directory,
// the active child frame's tab and its chart.
class CFrameQuickBarHost : public IQuickBarHost {
 public:
  explicit CFrameQuickBarHost(CMainFrame& frame) : m_frame(frame) {}
  bool LoggedIn() override { return m_frame.Logic().IsOnline(); }
  int MarketType() override { return static_cast<int>(AppSettings().m_dwMarketType); }
  bool HasCompleteRecord(const std::string& code) override {
    CSymbolDirectory* directory = GetSymbolDirectory();
    return directory != nullptr && directory->HasCompleteRecord(code) != 0;
  }
  void RequestFullPageOpen(const std::string& code) override { m_frame.Logic().SetPendingFullPage(code); }
  CQuickActiveTab ActiveTab() override {
    CCorvantiFrame* child = m_frame.ActiveChildFrame();
    return child ? m_frame.QuickTree().ActiveTab(*child) : CQuickActiveTab{};
  }
  CCorvantiFrame* ActiveFrame() override { return m_frame.ActiveChildFrame(); }
  // The active pane of the tab, however deep its splitters nest, is the
  // child frame's active view.
  void ForwardArrowKey(int key) override {
    CCorvantiFrame* child = m_frame.ActiveChildFrame();
    // The active view is asked for only when the child has a current tree; otherwise the key is
    // dropped.
    CCorvantiView* view = child && child->GetCurrentTree() ? child->GetActiveView() : nullptr;
    // Views of other classes ignore the arrow keys. The event is allocated with new because
    // postEvent takes ownership and delivers it later from the event loop.
    if (view && std::string(view->GetRunTimeClassName()) == "CCorvantiViewChart")
      QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  }

 private:
  CMainFrame& m_frame;
};

}  // namespace

void CProgramInstallSteps::InstallFonts() { InstallFontSubstitutions(); }

std::unique_ptr<CInstalledPart> CProgramInstallSteps::InstallStore() { return std::make_unique<CInstalledStore>(); }

std::unique_ptr<CInstalledPart> CProgramInstallSteps::InstallLink() { return std::make_unique<CInstalledLink>(); }

void InstallFrameParts(CMainFrame& frame) {
  if (!GetViewFrameServices()) SetViewFrameServices(&frame.ViewFrameServices());
  frame.InstallQuickBar(std::make_unique<CFrameQuickBarHost>(frame));
}
