// CStockSelectionDlg: the program's stock-selection signals of one market in
// two lists (upward and downward trend) under their date and a disclaimer.
// Its full page downloads the signal file and hands its name over; from the
// lists the user opens a chart, the page of the full page's choice or a
// monitor of the selected symbols. The object lives with its page; Create
// makes the window.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <functional>
#include <string>

#include "pages/fullpage_dlgs/signal_file.h"

class QLabel;
class QMenu;
class QTimer;
class CCVListCtrl;
class CCorvantiFrame;

class CStockSelectionDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDownloadTimer = 7777;
  static constexpr int kDownloadTimeoutMs = 10000;
  static constexpr int kMaxMonitorRows = 9999;
  enum ECommand { kCmdViewChart = 33382, kCmdViewFullpage = 33383, kCmdAddToMonitor = 33384 };

  explicit CStockSelectionDlg(QWidget* owner);

  void Create();
  void ClearLists();
  void Enable(bool on) { m_bEnabled = on; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsInitialised() const { return m_bInitialised; }
  void ShowForGadget(QWidget* view);
  void StartDownloadTimer();
  bool IsDownloadTimerActive() const;
  // Reads the signal file `name` of the program folder; what it found.
  ESignalLoad LoadSignalFile(const std::string& name);
  // The download time-out (timer 7777).
  void OnDownloadTimeOut();
  void done(int result) override;

  int m_nDisclaimerMode = 1;  // the language setting; 1 English shows line 1821
  std::string m_strSignalFile;
  std::string m_strPageFile;

  CCVListCtrl* UpList() const { return m_up; }
  CCVListCtrl* DownList() const { return m_down; }
  QLabel* Control(int id) const;
  // The right button on `list` at `row` (-1: no row): the menu, or null.
  QMenu* OpenRowMenu(CCVListCtrl* list, int row);
  void OnCommand(int id);
  void OpenRow(CCVListCtrl* list, int row);
  // Whether the program is connected; the full page's host installs it.
  std::function<bool()> isOnline;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CCorvantiFrame* ActiveFrame() const;
  void AddToMonitor();
  void Layout();

  QWidget* m_owner;
  QTimer* m_timer = nullptr;
  CCVListCtrl* m_up = nullptr;
  CCVListCtrl* m_down = nullptr;
  QLabel* m_labels[4] = {};  // 1818 to 1821
  QLabel* m_upTitle = nullptr;
  QLabel* m_downTitle = nullptr;
  bool m_bEnabled = false;
  bool m_bInitialised = false;
  std::string m_selectedCode;
  QPointer<CCVListCtrl> m_menuList;
};
