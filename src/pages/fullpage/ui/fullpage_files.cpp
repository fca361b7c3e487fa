/*
 * Supplies what reading and writing a page file needs from the view, asks the server for newer
 * copies of pages, and reports pictures that failed to load. A page that asks while being read
 * leaves its name in m_revisionAsked, so that taking the same name afterwards does not ask twice.
 */
#include "pages/fullpage/ui/fullpage_files.h"

#include <utility>

#include "link/client/quote_client.h"
#include "pages/fullpage/page_list_updates.h"
#include "pages/fullpage/plain_gadgets.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"

namespace {

constexpr const char* kServerPageFolder = "corvanti32\\";
constexpr int kPageRequestNumbers = 50;

}  // namespace

CFuturesDate ServerFuturesDate() {
  const CTimeKey& server = GetServerClock().serverTime;
  // Until the server has sent a time, the exchange clock stands in for it.
  const CTimeKey at = server.IsEmpty() ? ExchangeNow() : server;
  return {at.GetMonth(), at.GetYear()};
}

CFullPageFiles::CFullPageFiles(CCorvantiView& view, CFullPageGadgetSite& site, const std::unique_ptr<CFullPage>& page,
                               const int& language, const bool& editMode)
    : m_view(view), m_site(site), m_page(page), m_language(language), m_editMode(editMode) {}

CPageFileContext CFullPageFiles::MakeContext(const std::string& archiveName, bool* legacy) {
  CPageFileContext context;
  // The qualified call bypasses virtual dispatch and runs the base class's own section.
  context.baseSection = [&view = m_view](CArchive& ar) { view.CCorvantiView::Serialize(ar); };
  // `legacy` may be null; otherwise its target has to live as long as the context does.
  context.baseWasLegacy = [&view = m_view, legacy] {
    if (legacy) *legacy = view.IsLegacyLayout();
    return view.IsLegacyLayout();
  };
  context.host = &m_site;
  context.language = m_language;
  context.editMode = m_editMode;
  context.archiveFileName = archiveName;
  return context;
}

void CFullPageFiles::CheckTakenFileName(const std::string& name) {
  // A page just read from this file has asked already.
  if (EqualNoCase(std::exchange(m_revisionAsked, std::string()), name)) return;
  CheckPageRevision(name, true);
  // The check has just stored the name again. Clearing it lets a later taking of the same file ask
  // anew.
  m_revisionAsked.clear();
}

void CFullPageFiles::CheckPageRevision(const std::string& fileName, bool fileFound) {
  // A page placed nowhere (the frame's trial read of a file) asks nothing:
  // the page the frame then shows asks.
  if (m_view.parentWidget() == nullptr) return;
  const std::string name = BarePageName(fileName);
  if (name.empty() || name.size() > kMaxPageLine) return;
  const auto path = ProgramFile(name);
  if (!path) return;
  m_revisionAsked = name;
  bool wanted = false;
  if (fileFound) {
    // The length test keeps the subtraction from wrapping round on names under three characters.
    if (name.size() < 3 || !EqualNoCase(std::string_view(name).substr(name.size() - 3), "fpg")) return;
    if (!m_view.ViewHost().IsConnected()) return;
    int version = 0;
    CPageListUpdates::ReadPageDescription(*path, version, m_language);
    // A version of 0 asks without consulting the list.
    wanted = version == 0 || PageListUpdates().IsNewerListed(name, version);
  } else {
    wanted = m_site.IsLoggedIn() && PageListUpdates().IsNewerListed(name, 0);
  }
  if (!wanted) return;
  if (CQuoteSession* session = GetQuoteClient())
    session->SendRFV(static_cast<uint16_t>(m_requestCounter), kServerPageFolder + name);
  // Runs from 0 to 49 and then starts again at 0.
  m_requestCounter = (m_requestCounter + 1) % kPageRequestNumbers;
}

void CFullPageFiles::ReportPictureErrors() {
  if (m_page->IsObjectPage()) return;
  for (auto& gadget : m_page->ShownGadgets(m_language))
    if (auto* bitmap = dynamic_cast<CBitmapGadget*>(gadget.get()); bitmap && !bitmap->GetLoadError().empty()) {
      m_view.SetStatusText(bitmap->GetLoadError());
      // Stops at the first failure, as the status bar shows one text.
      return;
    }
}
