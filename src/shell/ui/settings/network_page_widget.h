// The "Network Setting" page of the settings sheet: the three quote server
// addresses with "Default", the server port, the password (masked; it is
// kept in the password store, never in the settings file), the cache
// option, and "Speed Test", which runs the server latency test. The page
// copies and rules are CNetworkPage (shell/settings/network_page.h).
#pragma once

#include <QtWidgets/QWidget>
#include <functional>

#include "shell/settings/network_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ServerLatencyDialog;

class NetworkPage : public QWidget {
  Q_OBJECT
 public:
  explicit NetworkPage(CAppSettings& settings, CNetworkDeployment deployment = {}, QWidget* parent = nullptr);

  // The page's caption in the settings sheet.
  QString Caption() const;
  // The sheet's Apply (and OK). False when the section could not be saved
  // (the user is told why; the values are in effect all the same).
  bool Apply();
  // The sheet's Cancel: typed values are dropped, the controls show the
  // settings again.
  void Cancel();
  bool IsModified() const { return m_model.IsModified(); }

  // "Speed Test": runs the latency test modally; after Save the server
  // fields show the stored list in its new order.
  void OnSpeedTest();
  // Runs the test window and returns its result; tests replace it so that
  // nothing waits on a modal loop.
  std::function<int(ServerLatencyDialog&)> runLatencyDialog;

  CNetworkPage& Model() { return m_model; }
  QLineEdit* ServerEdit(int i) const { return m_pServers[i]; }
  QPushButton* DefaultButton() const { return m_pDefault; }
  QPushButton* SpeedTestButton() const { return m_pSpeedTest; }
  QComboBox* PortList() const { return m_pPort; }
  QLineEdit* PasswordEdit() const { return m_pPassword; }
  QCheckBox* UseCacheBox() const { return m_pUseCache; }

 signals:
  // The page was edited (the sheet enables its Apply button).
  void modified();

 private:
  void Build();
  void ShowFields();
  // The server fields only (Speed Test's Save reorders them).
  void ShowServers();
  void TakeFields();
  void MarkModified();

  CNetworkPage m_model;
  bool m_bShowing = false;
  QGroupBox* m_pGroup = nullptr;
  QLineEdit* m_pServers[CNetworkPage::kServerSlots] = {};
  QPushButton* m_pDefault = nullptr;
  QPushButton* m_pSpeedTest = nullptr;
  QLabel* m_pPortLabel = nullptr;
  QComboBox* m_pPort = nullptr;
  QLabel* m_pPasswordLabel = nullptr;
  QLineEdit* m_pPassword = nullptr;
  QCheckBox* m_pUseCache = nullptr;
};
