/*
 * Opens the odd-lot, auction and stock-selection dialogs over the page and feeds them. The first
 * two are bound to a command symbol by SubscribeFields, each under its own tag, and RouteValue
 * uses that tag to bring values back to the right dialog. The third shows a signal file:
 * OnStockSelection loads the local copy or asks the server for one, and the answers come back
 * through the file waiter to OnPageData and OnPageText. Dialogs are made on first use as children
 * of the view, and ForgetDialogs deletes them so that the next command makes them anew.
 */
#include "pages/fullpage/ui/fullpage_session_dialogs.h"

#include <QtWidgets/QDialog>

#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "link/client/file_updates.h"
#include "link/client/quote_client.h"
#include "pages/fullpage/page_commands.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage_dlgs/fullpage_dlg_texts.h"
#include "pages/fullpage_dlgs/ui/session_dlgs.h"
#include "pages/fullpage_dlgs/ui/stock_selection_dlg.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/text_helpers.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_host.h"
#include "store/symbols/symbol_record.h"

namespace {

// SubscribeFields walks the same table to subscribe and to unsubscribe, which keeps the two in
// step.
constexpr uint16_t kOddLotFields[] = {129, 130, 256, 257};
constexpr uint16_t kAuctionFields[] = {303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313,
                                       314, 289, 290, 295, 351, 352, 353, 354, 355, 356};

// Trailing blanks are cut and the code is padded again for the lookup, so padded and bare codes
// find the same record. Null when there is no directory, the code is blank or the symbol is
// unknown.
CSymbolRecord* RecordOf(const std::string& symbol) {
  CSymbolDirectory* directory = CCorvantiView::GetSymbolDirectory();
  const std::string code(TrimRight(symbol));
  if (directory == nullptr || code.empty()) return nullptr;
  return directory->Find(PadSymbolCode(code));
}

// A dialog made just now opens over the middle of its page.
void CenterOnOwner(QDialog& dialog) {
  // With the owner's centre at (500, 400), a dialog of 300 by 200 is moved to (350, 300). A dialog
  // without a parent stays where it is.
  if (QWidget* owner = dialog.parentWidget()) {
    const QPoint centre = owner->mapToGlobal(owner->rect().center());
    dialog.move(centre - QPoint(dialog.width() / 2, dialog.height() / 2));
  }
}

// `made` says whether the dialog was initialised before this command. Only a new one is centred,
// so one that is already open keeps its place.
void ShowPageSessionDialog(QDialog& dialog, const QString& caption, bool made) {
  dialog.setWindowTitle(caption);
  if (!made) CenterOnOwner(dialog);
  if (dialog.isHidden()) dialog.show();
}

}  // namespace

// The session's answers about files reach the dialogs through this; it
// takes its requests back when it goes (with the page).
class CFullPageFileWaiter : public CFileWaiter {
 public:
  explicit CFullPageFileWaiter(CFullPageSessionDialogs& dialogs) : m_dialogs(dialogs) {}
  // The client was given a pointer to this waiter with each request, so the requests must be
  // cancelled before the waiter goes. The client itself may be absent by then.
  ~CFullPageFileWaiter() override {
    if (CQuoteClient* client = GetQuoteClient()) client->CancelFileWaits(this);
  }
  void OnPageData(const std::string& fileName, uint32_t, uint32_t size) override {
    m_dialogs.OnPageData(fileName, size);
  }
  void OnPageText(const std::string& localName) override { m_dialogs.OnPageText(localName); }

 private:
  CFullPageSessionDialogs& m_dialogs;
};

CFullPageSessionDialogs::CFullPageSessionDialogs(CCorvantiView& view, const std::unique_ptr<CFullPage>& page)
    : m_view(view), m_page(page) {}

// Defined here because destroying the `std::unique_ptr<CFileWaiter>` needs the complete type,
// which the header only declares. The dialogs are left to the view, their parent.
CFullPageSessionDialogs::~CFullPageSessionDialogs() = default;

void CFullPageSessionDialogs::SubscribeFields(std::string& bound, const std::string& commandSymbol,
                                              const uint16_t* fields, size_t count, uint16_t tag) {
  if (CCorvantiView::GetSymbolDirectory() == nullptr) return;
  // The old symbol's items are dropped first, so opening the dialog again for the same symbol does
  // not subscribe it twice. At the first opening `bound` is empty, finds no record and skips this.
  if (RecordOf(bound) != nullptr)
    for (size_t i = 0; i < count; ++i)
      m_view.UnsubscribeItem(PadSymbolCode(std::string(TrimRight(bound))), fields[i], tag, tag);
  CSymbolRecord* record = RecordOf(commandSymbol);
  if (record == nullptr) return;
  // Kept trimmed because it also goes into the caption; it is padded again when the items are
  // unsubscribed.
  bound = std::string(TrimRight(record->GetCode()));
  for (size_t i = 0; i < count; ++i) m_view.SubscribeItem(record->GetCode(), fields[i], tag, tag);
}

void CFullPageSessionDialogs::OnOddLots(const std::string& commandSymbol) {
  if (m_oddLot == nullptr) m_oddLot = new COddLotDlg(&m_view);
  m_oddLot->ResetLists();
  SubscribeFields(m_oddLotSymbol, commandSymbol, kOddLotFields, std::size(kOddLotFields), kOddLotTag);
  // Read before Create, so that it tells a dialog that was there already from one made by this
  // command.
  const bool made = m_oddLot->IsInitialised();
  m_oddLot->Create();
  ShowPageSessionDialog(*m_oddLot, UiText(LoadResString(kIdsOddLotTitle) + " - " + m_oddLotSymbol), made);
  // RouteValue passes values on only while the dialog is enabled.
  m_oddLot->Enable(true);
}

void CFullPageSessionDialogs::OnAuctionSession(const std::string& commandSymbol) {
  if (m_auction == nullptr) m_auction = new CAuctionSessionDlg(&m_view);
  SubscribeFields(m_auctionSymbol, commandSymbol, kAuctionFields, std::size(kAuctionFields), kAuctionTag);
  const bool made = m_auction->IsInitialised();
  m_auction->Create();
  // The caption of a dialog already open has no blanks around its dash.
  ShowPageSessionDialog(*m_auction, UiText(LoadResString(kIdsAuctionTitle) + (made ? "-" : " - ") + m_auctionSymbol),
                        made);
  m_auction->Enable(true);
}

void CFullPageSessionDialogs::OnStockSelection() {
  if (!m_view.ViewHost().IsConnected()) {
    GetPromptService().ShowMessage(&m_view, QStringLiteral("Please connect first !"), EPromptIcon::kWarning);
    return;
  }
  CStockSelectionDlg& dialog = *GetStockSelectionDlg();
  const bool made = dialog.IsInitialised();
  dialog.Create();
  if (!made) CenterOnOwner(dialog);
  // The dialog is emptied, hidden and disabled first, so signals of an earlier page are not shown
  // while this page's file is looked up. It is shown below only when the local file loads.
  dialog.ClearLists();
  dialog.hide();
  dialog.Enable(false);
  // The market is read from the English texts whatever the current language is.
  const std::string file = SignalFileForMarket(m_page->texts[kLayoutEnglish].market);
  if (file.empty()) {
    m_view.SetStatusText("This page's market has no stock-selection signals.");
    return;
  }
  dialog.m_nDisclaimerMode = GetUiLanguage();
  // SignalFileOf matches the server's answers against this name, so it has to be set before a
  // request goes out.
  dialog.m_strSignalFile = file;
  dialog.m_strPageFile = m_page->pageFileName;
  // The signal file lives in the program folder (never the current one).
  const std::optional<std::filesystem::path> path = ProgramFile(file);
  // With an error code, a failed file test counts as no file instead of throwing.
  std::error_code error;
  CQuoteClient* client = GetQuoteClient();
  if (path && std::filesystem::is_regular_file(*path, error) && dialog.LoadSignalFile(file) == ESignalLoad::kLoaded) {
    dialog.Enable(true);
    dialog.show();
    // The server says whether the copy here is whole; a short one is asked
    // for again (OnPageData).
    if (client) client->RequestFileInfo(file, &FileWaiter());
    return;
  }
  // The file's arrival reaches the dialog through OnPageText.
  if (client) client->RequestFile(file, &FileWaiter());
  dialog.StartDownloadTimer();
  m_view.SetStatusText("Asking the server for " + file + ".");
}

void CFullPageSessionDialogs::RouteValue(uint16_t tag, uint16_t fieldId, int kind, const std::string& value) {
  if (tag == kOddLotTag && m_oddLot != nullptr && m_oddLot->IsEnabled())
    m_oddLot->OnFieldUpdate(value, fieldId, kind);
  else if (tag == kAuctionTag && m_auction != nullptr && m_auction->IsEnabled())
    m_auction->OnFieldUpdate(value, fieldId, kind);
}

void CFullPageSessionDialogs::ShowForView(CCorvantiView* activated) {
  if (m_oddLot != nullptr) m_oddLot->ShowForGadget(activated);
  if (m_auction != nullptr) m_auction->ShowForGadget(activated);
  if (m_stockSelection != nullptr) m_stockSelection->ShowForGadget(activated);
}

// Each pointer is set to null before its dialog is deleted, so the accessors never return a dialog
// being destroyed. Dialogs that were never opened are null already, and deleting null does
// nothing.
void CFullPageSessionDialogs::ForgetDialogs() {
  delete std::exchange(m_oddLot, nullptr);
  delete std::exchange(m_auction, nullptr);
  delete std::exchange(m_stockSelection, nullptr);
  m_oddLotSymbol.clear();
  m_auctionSymbol.clear();
}

CStockSelectionDlg* CFullPageSessionDialogs::GetStockSelectionDlg() {
  if (m_stockSelection == nullptr) {
    m_stockSelection = new CStockSelectionDlg(&m_view);
    // The dialog asks for the connection state through this callback, so it sees the state at that
    // moment and not the one when it was made.
    m_stockSelection->isOnline = [this] { return m_view.ViewHost().IsConnected(); };
  }
  return m_stockSelection;
}

// One waiter serves all requests of this object, and its destructor takes them back together.
CFileWaiter& CFullPageSessionDialogs::FileWaiter() {
  if (!m_fileWaiter) m_fileWaiter = std::make_unique<CFullPageFileWaiter>(*this);
  return *m_fileWaiter;
}

std::string CFullPageSessionDialogs::SignalFileOf(const std::string& fileName) const {
  if (m_stockSelection == nullptr || m_stockSelection->m_strSignalFile.empty()) return {};
  // Only the dialog's own file (the server's name may differ in case), a
  // bare name of the program folder.
  const std::string& own = m_stockSelection->m_strSignalFile;
  // The ProgramFile test also guards OnPageData, which dereferences the path for a name returned
  // from here.
  if (!GadgetEqualNoCase(Trim(fileName), own) || !ProgramFile(own)) return {};
  return own;
}

// Compares the local copy with the length the server reports. For 5000 bytes, a copy of 4800 is
// requested again and one of 5000 or more is loaded. A missing file sets `error` and is requested
// as well.
void CFullPageSessionDialogs::OnPageData(const std::string& fileName, uint32_t expectedLength) {
  const std::string name = SignalFileOf(fileName);
  if (name.empty()) return;
  std::error_code error;
  const std::filesystem::path local = *ProgramFile(name);
  const auto size = std::filesystem::file_size(local, error);
  if (!error && size >= expectedLength) {
    m_stockSelection->LoadSignalFile(name);
    return;
  }
  // Without a session the time-out tells the user the file did not come.
  if (CQuoteClient* client = GetQuoteClient()) client->RequestFile(name, &FileWaiter());
  m_stockSelection->StartDownloadTimer();
}

// A non-empty name also proves that the signal dialog exists, so the pointer needs no test of its
// own. Files other than the dialog's are ignored.
void CFullPageSessionDialogs::OnPageText(const std::string& fileName) {
  const std::string name = SignalFileOf(fileName);
  if (!name.empty()) m_stockSelection->LoadSignalFile(name);
}
