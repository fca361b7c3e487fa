// The full page's session dialogs: odd lots, the auction session and the
// stock-selection signals, made with the page as owner when first asked
// for and shown only while the page is the active view. The odd-lot and
// auction dialogs show the items of the page's command symbol (their own
// subscription tags); the signal dialog loads the file the server sends
// into the program folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CAuctionSessionDlg;
class CCorvantiView;
class CFileWaiter;
struct CFullPage;
class COddLotDlg;
class CStockSelectionDlg;

class CFullPageSessionDialogs {
 public:
  // Both tags of the odd-lot and the auction dialog's subscriptions.
  static constexpr uint16_t kOddLotTag = 3243;
  static constexpr uint16_t kAuctionTag = 3258;

  // `view` owns the dialogs' windows, subscribes their items and says what
  // is missing; `page` is read at each use (the view replaces its page).
  CFullPageSessionDialogs(CCorvantiView& view, const std::unique_ptr<CFullPage>& page);
  ~CFullPageSessionDialogs();
  CFullPageSessionDialogs(const CFullPageSessionDialogs&) = delete;
  CFullPageSessionDialogs& operator=(const CFullPageSessionDialogs&) = delete;

  // The dialogs, bound to `commandSymbol` (the page's symbol, or the one
  // the right click found).
  void OnOddLots(const std::string& commandSymbol);
  void OnAuctionSession(const std::string& commandSymbol);
  void OnStockSelection();
  // A value of the odd-lot or auction dialog's fields goes to that dialog
  // while it is enabled.
  void RouteValue(uint16_t tag, uint16_t fieldId, int kind, const std::string& value);
  // The server offers a file of `expectedLength` bytes: the signal file is
  // loaded when the program folder holds it whole, else asked for again.
  void OnPageData(const std::string& fileName, uint32_t expectedLength);
  // A file arrived: the signal dialog loads its file.
  void OnPageText(const std::string& fileName);
  // Another view took the activation: the dialogs wait for the page.
  void ShowForView(CCorvantiView* activated);
  // The language changed: the dialogs are made again in it when next
  // opened (and bound again).
  void ForgetDialogs();

  // Null until first opened.
  COddLotDlg* OddLotDialog() const { return m_oddLot; }
  CAuctionSessionDlg* AuctionDialog() const { return m_auction; }
  CStockSelectionDlg* StockSelectionDialog() const { return m_stockSelection; }
  // The symbols the two dialogs are bound to.
  const std::string& OddLotSymbol() const { return m_oddLotSymbol; }
  const std::string& AuctionSymbol() const { return m_auctionSymbol; }
  // The signal dialog, made when first asked for.
  CStockSelectionDlg* GetStockSelectionDlg();
  // The session's answers about the page's requests for files.
  CFileWaiter& FileWaiter();

 private:
  // Moves the dialog's subscription from the symbol it showed to
  // `commandSymbol`'s record.
  void SubscribeFields(std::string& bound, const std::string& commandSymbol, const uint16_t* fields, size_t count,
                       uint16_t tag);
  // The dialog's signal file when the name, trimmed, is it; else empty.
  std::string SignalFileOf(const std::string& fileName) const;

  CCorvantiView& m_view;
  const std::unique_ptr<CFullPage>& m_page;
  // Children of the view: they go with it.
  COddLotDlg* m_oddLot = nullptr;
  CAuctionSessionDlg* m_auction = nullptr;
  CStockSelectionDlg* m_stockSelection = nullptr;
  std::string m_oddLotSymbol;
  std::string m_auctionSymbol;
  std::unique_ptr<CFileWaiter> m_fileWaiter;
};
