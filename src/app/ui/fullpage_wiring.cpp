#include "app/ui/fullpage_wiring.h"

#include "app/ui/detail_sheets.h"
#include "app/ui/file_reloads.h"
#include "app/ui/page_commands.h"
#include "pages/fullpage/page_list_updates.h"
#include "pages/fullpage/ui/fullpage_live.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "platform/files.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/view/page_file.h"

// What every full page of the program asks of it: the live side, and the
// intraday sheet loaded like a monitor page's detail sheet.
class CProgramFullPageHost : public CFullPageLiveHost {
 public:
  CProgramFullPageHost(IIntraSheetHost& sheets, const CProgramFrameRef& frame, const CProgramNameTables& names)
      : m_sheets(sheets), m_frame(frame), m_names(names) {}
  void WireIntradaySheet(CCorvantiViewFullpage& page) override {
    using P = CCorvantiViewFullpage;
    WireDetailSheet(page, page.Intraday(), {P::kIntradayTag, P::kIntradayTag, P::kQueueTag}, m_sheets, m_frame);
  }
  std::string GetSymbolName(const std::string& code, char language) const override {
    return m_names.symbols.GetName(code, language);
  }
  std::string GetBrokerText(uint16_t number, int languageIndex) const override {
    return m_names.brokers.GetBrokerText(number, languageIndex);
  }

 private:
  IIntraSheetHost& m_sheets;
  const CProgramFrameRef& m_frame;
  const CProgramNameTables& m_names;
};

CFullPageParts::CFullPageParts(IViewHost& viewHost, IIntraSheetHost& sheets, const CProgramFrameRef& frame,
                               const CProgramNameTables& names)
    : m_host(std::make_unique<CProgramFullPageHost>(sheets, frame, names)),
      m_fullPageClass(std::make_unique<CScopedViewClass>(
          CCorvantiViewFullpage::kClassName, [host = m_host.get(), &viewHost](QWidget* parent) -> CCorvantiView* {
            auto* page = new CCorvantiViewFullpage(parent, host);
            page->SetViewHost(viewHost);
            return page;
          })) {
  // The one list reads the program folder of this composition.
  PageListUpdates().SetFolder(GetProgramFolder());
  PageListUpdates().Read();
}

CFullPageParts::~CFullPageParts() = default;

void EnterFullPageSymbol(CCorvantiView* view, const std::string& symbol) {
  if (auto* page = dynamic_cast<CCorvantiViewFullpage*>(view)) page->EnterSymbol(symbol);
}

// Files that are not binary pages are read as the network's text pages.
bool LoadFullPageText(CCorvantiView* view, const std::string& bytes, const std::string& fileName) {
  auto* page = dynamic_cast<CCorvantiViewFullpage*>(view);
  return page != nullptr && page->LoadTextPage(bytes, fileName, {}) == 1;
}

// A page opened from its own file takes the file's name and asks for a
// newer copy when the page list says so.
void RebuildFullPageCaption(CCorvantiView* view) {
  if (auto* page = dynamic_cast<CCorvantiViewFullpage*>(view)) {
    page->TakeFileName(view->GetFilePath());
    page->GetPageCaption();
  }
}

bool OpenFullPageFile(CMainFrame& frame, const std::filesystem::path& file) {
  CCorvantiFrame* child = frame.ActiveChildFrame();
  return child != nullptr && child->OpenPageFile(file.filename().string(), {}, EPageName::kNamedByFile);
}
