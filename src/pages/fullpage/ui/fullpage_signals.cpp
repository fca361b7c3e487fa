// The page's stock-selection dialog and the signal file the server sends
// for it: an offered file that is already here whole is loaded, a short or
// missing one is asked for again; a downloaded one is loaded.
#include <QPointer>
#include <filesystem>
#include <system_error>

#include "link/client/file_updates.h"
#include "link/client/quote_client.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage_dlgs/ui/stock_selection_dlg.h"
#include "platform/files.h"
#include "platform/trim.h"

// The session's answers about files reach the page through this; a page
// that closes takes its requests back.
class CFullPageFileWaiter : public CFileWaiter {
 public:
  explicit CFullPageFileWaiter(CCorvantiViewFullpage& page) : m_page(&page) {}
  ~CFullPageFileWaiter() override {
    if (CQuoteClient* client = GetQuoteClient()) client->CancelFileWaits(this);
  }
  void OnPageData(const std::string& fileName, uint32_t, uint32_t size) override {
    if (m_page) m_page->OnPageData(fileName, size);
  }
  void OnPageText(const std::string& localName) override {
    if (m_page) m_page->OnPageText(localName);
  }

 private:
  QPointer<CCorvantiViewFullpage> m_page;
};

CStockSelectionDlg* CCorvantiViewFullpage::GetStockSelectionDlg() {
  if (m_stockSelectionDlg == nullptr) {
    m_stockSelectionDlg = new CStockSelectionDlg(this);
    m_stockSelectionDlg->isOnline = [this] { return IsConnected(); };
  }
  return m_stockSelectionDlg;
}

CFileWaiter& CCorvantiViewFullpage::FileWaiter() {
  if (!m_fileWaiter) m_fileWaiter = std::make_unique<CFullPageFileWaiter>(*this);
  return *m_fileWaiter;
}

std::string CCorvantiViewFullpage::SignalFileOf(const std::string& fileName) const {
  if (m_stockSelectionDlg == nullptr || m_stockSelectionDlg->m_strSignalFile.empty()) return {};
  // Only the dialog's own file (the server's name may differ in case), a
  // bare name of the program folder.
  const std::string& own = m_stockSelectionDlg->m_strSignalFile;
  if (!GadgetEqualNoCase(Trim(fileName), own) || !ProgramFile(own)) return {};
  return own;
}

void CCorvantiViewFullpage::OnPageData(const std::string& fileName, uint32_t expectedLength) {
  const std::string name = SignalFileOf(fileName);
  if (name.empty()) return;
  std::error_code error;
  const std::filesystem::path local = *ProgramFile(name);
  const auto size = std::filesystem::file_size(local, error);
  if (!error && size >= expectedLength) {
    m_stockSelectionDlg->LoadSignalFile(name);
    return;
  }
  // Without a session the time-out tells the user the file did not come.
  if (CQuoteClient* client = GetQuoteClient()) client->RequestFile(name, &FileWaiter());
  m_stockSelectionDlg->StartDownloadTimer();
}

void CCorvantiViewFullpage::OnPageText(const std::string& fileName) {
  const std::string name = SignalFileOf(fileName);
  if (!name.empty()) m_stockSelectionDlg->LoadSignalFile(name);
}
