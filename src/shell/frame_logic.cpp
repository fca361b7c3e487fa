#include "shell/frame_logic.h"

#include <poll.h>

#include "history/managers/live_bars.h"
#include "link/client/access_port_manager.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/client/run_time.h"
#include "link/connect/connection_controller.h"
#include "link/connect/connection_log.h"
#include "link/ports/comm_port.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "shell/frame_clock.h"
#include "shell/system_description.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

// Export methods 2 and 3 are the spreadsheet links, which have no pump.
bool ExportLinkPumped() {
  const uint32_t method = AppSettings().m_nExportMethod;
  return method != 2 && method != 3;
}

// Marks a step running for its scope; a step inside another leaves the
// mark to the outer one.
class CStepMark {
 public:
  explicit CStepMark(bool& running) : m_running(running), m_outer(!running) { running = true; }
  ~CStepMark() {
    if (m_outer) m_running = false;
  }
  CStepMark(const CStepMark&) = delete;
  CStepMark& operator=(const CStepMark&) = delete;

 private:
  bool& m_running;
  bool m_outer;
};

}  // namespace

CMainFrameLogic::CMainFrameLogic(CMainFrameView& view)
    : m_view(view),
      m_makeController([] { return std::make_unique<CConnectionController>(kPumpMs); }),
      m_now([] { return std::time(nullptr); }),
      m_tick([] { return GetTickCountMs(); }) {
  m_tToolTipHide = m_now() + kToolTipSeconds;
  SetLinkShell(this);
}

CMainFrameLogic::~CMainFrameLogic() {
  // Nothing of a connection may call back into a frame that is gone.
  Shutdown();
  if (&GetLinkShell() == this) SetLinkShell(nullptr);
}

bool CMainFrameLogic::IsOnline() const { return AreDataManagersReady(); }

void CMainFrameLogic::OnTimer(int id) {
  switch (id) {
    case kTimerMarquee: m_view.StepMarquee(); return;
    case kTimerKeepAlive:
      if (CQuoteClient* client = GetQuoteClient()) client->SendHPG();
      return;
    case kTimerPump: OnPumpTimer(); return;
    default: return;
  }
}

int CMainFrameLogic::GetLinkInputHandle() const {
  const CCommPort* port = GetLinkPort();
  return port != nullptr ? port->GetInputHandle() : -1;
}

bool CMainFrameLogic::OnLinkInput() {
  // Never inside a step (a message a step shows runs the event loop).
  if (m_bPumping) return false;
  const CStepMark step(m_bPumping);
  // An answer may arrive while the step sends the next request: it is taken
  // in the next round. Input nobody takes (a state that reads nothing, a
  // full receive ring, the line closed) is left to the tick after a few
  // rounds instead of waking the loop again and again.
  for (int round = 0; round < kLinkInputRounds; ++round) {
    if (m_pController) StepController(/*input=*/true);
    // A login that ended here hands what followed the welcome to the client.
    if (!m_pController)
      if (CQuoteClient* client = GetQuoteClient()) client->DispatchMessages();
    if (CCommPort* port = GetLinkPort()) port->Flush();
    if (IsOnline())
      if (CQuoteClient* client = GetQuoteClient()) client->Flush();
    m_view.RefreshConnectionStatus();
    UpdateQuickBarButton();
    const int fd = GetLinkInputHandle();
    if (fd < 0) return false;
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 0) == 0) return true;
  }
  return false;
}

void CMainFrameLogic::OnPumpTimer() {
  const CStepMark step(m_bPumping);
  if (!m_pController)
    if (CQuoteClient* client = GetQuoteClient()) client->DispatchMessages();
  OpenPendingFullPage();
  m_view.StopSpeakerTone();
  if (m_pController) StepController();
  if (CCommPort* port = GetLinkPort()) port->Flush();
  TestLostLine();
  m_view.RefreshConnectionStatus();
  if (ExportLinkPumped()) m_view.PumpExportLink();
  if (IsOnline()) {
    if (CQuoteItemTable* items = GetQuoteItemTable()) items->OnTimer();
    // A live bar whose first price waits for its volume is published when
    // its wait is over, also when no second update comes.
    if (CLiveBarManager* live = GetLiveBarManager()) live->OnTimer();
    if (IsOnline())
      if (CQuoteClient* client = GetQuoteClient()) client->Flush();
  }
  const std::time_t now = m_now();
  if (now > m_tToolTipHide) {
    m_view.HideToolTip();
    m_tToolTipHide = now + kToolTipSeconds;
  }
  UpdateQuickBarButton();
}

void CMainFrameLogic::OpenPendingFullPage() {
  if (!m_bPendingFullPage) return;
  CSymbolDirectory* directory = GetSymbolDirectory();
  if (directory == nullptr || !directory->HasCompleteRecord(m_strPendingFullPage)) return;
  m_bPendingFullPage = false;
  const CSymbolRecord* record = directory->Find(m_strPendingFullPage);
  if (record == nullptr || record->GetAliases().empty()) return;
  // The server names the page; only a bare name inside the program folder
  // is opened.
  if (auto file = ProgramFile(record->GetAliases().front())) m_view.OpenFullPage(*file);
}

void CMainFrameLogic::SetPendingFullPage(const std::string& code) {
  m_strPendingFullPage = code;
  m_bPendingFullPage = true;
}

void CMainFrameLogic::StepController(bool input) {
  const int32_t state = input ? m_pController->OnInput() : m_pController->OnTimer();
  if (state == CConnectionController::kReady) {
    DeleteLog();
    AppSettings().m_strConnectionStatus = m_pController->GetStateName(state);
    DeleteController();
  } else if (state == CConnectionController::kIdle) {
    OnAttemptFailed();
  }
}

void CMainFrameLogic::OnAttemptFailed() {
  SetQuickBarImage(kImageOffline);
  if (CDataServices* services = GetDataServices()) {
    // Whatever sits on the port goes before it.
    services->client.Reset();
    services->framer.Reset();
    services->port.Reset();
    if (CDataServices::CManagers* managers = services->FindManagers()) managers->accessPortManager.Reset();
  }
  AppSettings().m_strConnectionStatus = m_pController->GetStateName(m_pController->GetState());
  const std::time_t now = m_now();
  if (!m_bFailedBefore) {
    m_bFailedBefore = true;
    m_tLastReconnect = now;
  }
  if (!AppSettings().m_bAutoReconnect || (m_pLog && m_pLog->IsCancelled())) {
    StopKeepAliveTimer();
    DeleteController();
  } else if (now - m_tLastReconnect > kRetrySeconds) {
    m_tLastReconnect = now;
    DeleteController();
    Connect();
  }
}

void CMainFrameLogic::TestLostLine() {
  if (!IsOnline()) return;
  CCommPort* port = GetLinkPort();
  if (port != nullptr && port->IsConnected()) return;
  // Disconnect tells every watcher and the marquee once.
  Disconnect();
  if (AppSettings().m_bAutoReconnect && !m_bDoubleLogin && !m_bAccessRefused) {
    Connect();
  } else {
    NewLog(false).AddLine(LoadResString(kIdsConnectionLost));
  }
}

void CMainFrameLogic::UpdateQuickBarButton() {
  if (!IsOnline()) return;
  CCommPort* port = GetLinkPort();
  if ((port != nullptr && port->IsConnected()) || m_pController) SetQuickBarImage(kImageOnline);
}

void CMainFrameLogic::SetQuickBarImage(int image) {
  m_nQuickBarImage = image;
  m_view.SetQuickBarButton(kCmdConnect, image);
}

void CMainFrameLogic::Connect() {
  StartKeepAlive();
  DeleteController();
  m_pController = m_makeController();
  DeleteLog();
  if (CDataServices* services = GetDataServices()) services->SetReady(false);
  CConnectionLogWnd& log = NewLog(true);
  log.AddLine(LoadResString(kIdsStartingConnection));
  m_pController->SetLogWindow(&log);
  m_pController->SetState(CConnectionController::kInitialised);
}

void CMainFrameLogic::Disconnect() {
  // An attempt still running ends too: its controller would otherwise go on
  // stepping a port that is gone.
  DeleteController();
  StopKeepAliveTimer();
  if (CDataServices* services = GetDataServices()) {
    services->TearDown();
  } else {
    if (CWatcherList* list = GetWatcherList()) list->Broadcast(kStateOffline);
    AddMarqueeNewsById(kConnectionNoticeKind, kIdsConnectionLost);
  }
  DeleteLog();
  m_serverTexts.clear();
  SetQuickBarImage(kImageOffline);
}

void CMainFrameLogic::Shutdown() {
  CDataServices* services = GetDataServices();
  const bool anything = m_pController || m_pLog || IsOnline() ||
                        (services && (services->port.Get() || services->client.Get() || services->FindManagers()));
  if (anything)
    Disconnect();
  else if (m_bKeepAlive)
    StopKeepAliveTimer();
}

CMainFrameLogic::PaneTexts CMainFrameLogic::UpdatePaneTexts() {
  const std::time_t now = m_now();
  const int32_t gmt = AppSettings().m_nGMT;
  const bool ready = IsOnline();
  CLinkRunTime* runTime = GetLinkRunTime();
  if (!ready && runTime) frameclock::RunClockOffline(runTime->ServerClock(), now, gmt);
  const CTimeKey shown = frameclock::ShownTime(ready, GetServerClock(), now, m_tick(), gmt);
  return {frameclock::DatePaneText(shown), frameclock::TimePaneText(shown)};
}

void CMainFrameLogic::StartKeepAlive() {
  m_bKeepAlive = true;
  m_view.StartKeepAliveTimer();
}

CConnectionLogWnd& CMainFrameLogic::NewLog(bool initialising) {
  DeleteLog();
  m_pLog = std::make_unique<CConnectionLogWnd>(initialising);
  m_view.ShowConnectionLog(*m_pLog);
  return *m_pLog;
}

void CMainFrameLogic::DeleteLog() {
  if (!m_pLog) return;
  if (m_pController) m_pController->SetLogWindow(nullptr);
  m_view.CloseConnectionLog();
  m_pLog.reset();
}

void CMainFrameLogic::DeleteController() {
  if (!m_pController) return;
  m_pController->SetLogWindow(nullptr);
  m_pController.reset();
}

// ---- the link's shell ----

void CMainFrameLogic::ClearMarquee() { m_view.ClearMarquee(); }
void CMainFrameLogic::AddMarqueeNewsById(int kind, int stringId) { m_view.AddMarqueeNews(kind, stringId); }
void CMainFrameLogic::UpdateTitle() { m_view.UpdateTitle(); }
void CMainFrameLogic::RebuildMenu() { m_view.RebuildMenu(); }

void CMainFrameLogic::StopKeepAliveTimer() {
  m_bKeepAlive = false;
  m_view.StopKeepAliveTimer();
}

void CMainFrameLogic::RefreshConnectionStatus() { m_view.RefreshConnectionStatus(); }

void CMainFrameLogic::ShowConnectionLogLine(const std::string& line) { NewLog(false).AddLine(line); }

void CMainFrameLogic::DestroyConnectionLog() { DeleteLog(); }

std::string CMainFrameLogic::GetOSVersionText() { return ::GetOSVersionText(); }

void CMainFrameLogic::AddMarqueeNews(int kind, const std::string& text) { m_view.AddMarqueeText(kind, text); }

void CMainFrameLogic::NoteDelayedMarket(const std::string& market, const std::string& delay) {
  if (!m_serverTexts.emplace(market, delay).second) return;
  if (m_view.IsTickerBarShown()) return;
  CConnectionLogWnd& log = m_pLog ? *m_pLog : NewLog(false);
  log.AddLine(market + " " + delay);
}

bool CMainFrameLogic::AddSystemMessage(char kind, const std::string& text) {
  return m_view.AddSystemMessage(kind, text);
}

void CMainFrameLogic::ShowServerMessage(const std::string& text) { m_view.ShowServerMessage(text); }

void CMainFrameLogic::ShowNewProgramPrompt(const std::string& localName, uint32_t size) {
  m_view.ShowNewProgramPrompt(localName, size);
}
