// The two modeless dialogs a full page opens for its symbol and feeds with
// the fields it subscribes: COddLotDlg (odd-lot orders under the best bid and
// ask) and CAuctionSessionDlg (closing auction, volatility control and
// pre-opening values). Neither subscribes anything itself. The objects live
// with their page from its construction on; Create makes the window.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <map>
#include <string>
#include <vector>

#include "pages/fullpage_dlgs/odd_lot.h"

class QLabel;
class QLineEdit;
class CCVListCtrl;

// What both dialogs share: the owner, the enabled flag and the showing rule.
class CPageSessionDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPageSessionDlg(QWidget* owner);
  void Enable(bool on) { m_bEnabled = on; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsInitialised() const { return m_bInitialised; }
  // Shown when `view` is the owner and the dialog is enabled, else hidden;
  // nothing before the window is made.
  void ShowForGadget(QWidget* view);
  // OK, Cancel, Escape and the close box hide it until its page enables it again.
  void done(int result) override;

 protected:
  QWidget* m_owner;
  bool m_bEnabled = false;
  bool m_bInitialised = false;
};

class COddLotDlg : public CPageSessionDlg {
  Q_OBJECT
 public:
  static constexpr int kBlankRows = 17;
  static constexpr int kBufferedRows = 32;

  explicit COddLotDlg(QWidget* owner);
  // Makes the window (the dialog's initialisation).
  void Create();
  void ResetLists();
  void OnFieldUpdate(const std::string& value, int fieldId, int kind);

  CCVListCtrl* BidList() const { return m_bidList; }
  CCVListCtrl* AskList() const { return m_askList; }
  QLabel* BidHeader() const { return m_bidHeader; }
  QLabel* AskHeader() const { return m_askHeader; }
  const std::vector<COddLotEntry>& BufferedBids() const { return m_bids; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  void Fill(CCVListCtrl* list, std::vector<COddLotEntry>& entries);

  std::vector<COddLotEntry> m_bids;
  std::vector<COddLotEntry> m_asks;
  std::string m_bidText;
  std::string m_askText;
  QLabel* m_bidLabel = nullptr;
  QLabel* m_askLabel = nullptr;
  QLabel* m_bidHeader = nullptr;
  QLabel* m_askHeader = nullptr;
  CCVListCtrl* m_bidList = nullptr;
  CCVListCtrl* m_askList = nullptr;
};

class CAuctionSessionDlg : public CPageSessionDlg {
  Q_OBJECT
 public:
  explicit CAuctionSessionDlg(QWidget* owner);
  void Create();
  // Empties the CAS and VCM edits (1730 to 1741); IEP, IEV, short-sell
  // turnover and POS keep their texts.
  void ClearFields();
  void OnFieldUpdate(const std::string& value, int fieldId, int kind);
  // The edit of control `id`, null when the window is not made.
  QLineEdit* Control(int id) const;

 private:
  std::map<int, QLineEdit*> m_edits;
};
