// The search sheet in the composed program: the child frame's "Search"
// command (10544) opens its sheet, and the pages act on the active frame.
#include "app/ui/page_commands.h"
#include "app/ui/program_frame.h"
#include "link/client/quote_client.h"
#include "pages/search/ui/search_sheet.h"
#include "platform/files.h"
#include "shell/ui/app.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "store/common/run_state.h"

namespace {

// What every search sheet of the program asks: the active child frame, the
// main frame's remembered market and the session.
class CProgramSearchPageHost : public ISearchPageHost {
 public:
  explicit CProgramSearchPageHost(const CProgramFrameRef& frame) : m_frame(frame) {}
  std::filesystem::path ProgramFolder() override { return GetProgramFolder(); }
  std::string RememberedMarket() override {
    CMainFrame* main = m_frame.Get();
    return main ? main->GetLastSearch() : std::string();
  }
  void RememberMarket(const std::string& key) override {
    if (CMainFrame* main = m_frame.Get()) main->SetLastSearch(key);
  }
  bool IsLoggedIn() override { return AreDataManagersReady(); }
  int ServerYear() override { return static_cast<int>(GetServerClock().serverTime.GetYear()); }
  bool OpenChart(const std::string& symbol) override {
    CCorvantiFrame* frame = ActiveFrame();
    return frame && frame->OpenChart(symbol, nullptr, false);
  }
  bool OpenPage(const std::string& page, const std::string& symbol) override {
    CCorvantiFrame* frame = ActiveFrame();
    return frame && frame->OpenOptionPage(page, symbol);
  }
  bool OpenMonitor(const std::vector<std::string>& symbols) override {
    CCorvantiFrame* frame = ActiveFrame();
    return frame && frame->OpenMonitor(symbols);
  }
  CQuoteSession* Session() override { return GetQuoteClient(); }
  const CMonitorDBItemTable* FieldTable() override {
    CCorvantiApp* app = CCorvantiApp::Instance();
    return app ? app->GetFieldTable() : nullptr;
  }
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override { return m_null.ExecMenu(menu, globalPos); }

 private:
  CCorvantiFrame* ActiveFrame() const {
    CMainFrame* main = m_frame.Get();
    return main ? main->ActiveChildFrame() : nullptr;
  }

  const CProgramFrameRef& m_frame;
  CNullSearchPageHost m_null;
};

}  // namespace

std::unique_ptr<ISearchPageHost> MakeProgramSearchPageHost(const CProgramFrameRef& frame) {
  return std::make_unique<CProgramSearchPageHost>(frame);
}

// Each frame holds at most one sheet, a child window it destroys with it.
void OpenFrameSearchSheet(CCorvantiFrame& frame, ISearchPageHost& host) {
  auto* sheet = frame.findChild<CSearchSheet*>(QString(), Qt::FindDirectChildrenOnly);
  if (!sheet) sheet = new CSearchSheet(host, &frame);
  sheet->show();
  sheet->raise();
  sheet->activateWindow();
}

void CloseFrameSearchSheet(CCorvantiFrame& frame) {
  delete frame.findChild<CSearchSheet*>(QString(), Qt::FindDirectChildrenOnly);
}
