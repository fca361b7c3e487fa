#include "app/ui/search_wiring.h"

#include "app/ui/view_kinds.h"
#include "link/client/quote_client.h"
#include "pages/search/ui/search_sheet.h"
#include "platform/files.h"
#include "shell/ui/app.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_hooks.h"
#include "shell/ui/main_frame.h"
#include "store/common/run_state.h"

namespace {

CCorvantiFrame* ActiveFrame() {
  CMainFrame* main = ProgramMainFrame();
  return main ? main->ActiveChildFrame() : nullptr;
}

}  // namespace

CSearchPageHooks MakeSearchPageHooks() {
  CSearchPageHooks h;
  h.programFolder = [] { return GetProgramFolder(); };
  h.rememberedMarket = []() -> std::string {
    CMainFrame* main = ProgramMainFrame();
    return main ? main->GetLastSearch() : std::string();
  };
  h.rememberMarket = [](const std::string& key) {
    if (CMainFrame* main = ProgramMainFrame()) main->SetLastSearch(key);
  };
  h.isLoggedIn = [] { return AreDataManagersReady(); };
  h.serverYear = [] { return static_cast<int>(GetServerClock().serverTime.GetYear()); };
  h.openChart = [](const std::string& symbol) {
    CCorvantiFrame* frame = ActiveFrame();
    return frame && frame->OpenChart(symbol, nullptr, false);
  };
  h.openPage = [](const std::string& page, const std::string& symbol) {
    CCorvantiFrame* frame = ActiveFrame();
    return frame && frame->OpenOptionPage(page, symbol);
  };
  h.openMonitor = [](const std::vector<std::string>& symbols) {
    CCorvantiFrame* frame = ActiveFrame();
    return frame && frame->OpenMonitor(symbols);
  };
  h.session = []() -> CQuoteSession* { return GetQuoteClient(); };
  h.fieldTable = []() -> const CMonitorDBItemTable* {
    CCorvantiApp* app = CCorvantiApp::Instance();
    return app ? app->GetFieldTable() : nullptr;
  };
  return h;
}

void InstallSearchSheetHooks(CFramePageHooks& pages) {
  // Each frame holds at most one sheet, a child window it destroys with it.
  pages.openSearchSheet = [](CCorvantiFrame* frame) {
    if (!frame) return;
    auto* sheet = frame->findChild<CSearchSheet*>(QString(), Qt::FindDirectChildrenOnly);
    if (!sheet) sheet = new CSearchSheet(MakeSearchPageHooks(), frame);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
  };
  pages.closeSearchSheet = [](CCorvantiFrame* frame) {
    if (!frame) return;
    delete frame->findChild<CSearchSheet*>(QString(), Qt::FindDirectChildrenOnly);
  };
}
