// The server latency test window: the configured servers in the shared
// grid, their connect times once the test is in (green below 200 ms,
// yellow from 200, red "Connect timeout"), ordered by the result. The test
// starts by itself 100 ms after the window opens and again on "Begin
// test"; it runs on worker threads, so the window stays responsive. Save
// stores the servers in the tested order.
#pragma once

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include "shell/settings/server_latency.h"

class CGridWidget;
class QLabel;
class QPushButton;

class ServerLatencyDialog : public QDialog {
  Q_OBJECT
 public:
  // How often running probes are looked at.
  static constexpr int kPollMs = 20;
  // The test starts this long after the window is made.
  static constexpr int kStartDelayMs = 100;

  explicit ServerLatencyDialog(CAppSettings& settings, CNetworkDeployment deployment = {}, QWidget* parent = nullptr);
  ~ServerLatencyDialog() override;

  CServerLatencyDialog& Model() { return m_model; }
  CGridWidget& Grid() { return *m_pGrid; }
  QPushButton* BeginButton() const { return m_pBegin; }
  QPushButton* SaveButton() const { return m_pSave; }
  QPushButton* CancelButton() const { return m_pCancel; }

  // "Begin test" (also the start timer).
  void RunTest();
  // Save: the servers in the shown order into the settings, then accept.
  void Save();

 private:
  void OnPoll();
  // Grid rows from the model's rows.
  void ShowRows();

  CServerLatencyDialog m_model;
  CGridWidget* m_pGrid = nullptr;
  QLabel* m_pResultLabel = nullptr;
  QPushButton* m_pBegin = nullptr;
  QPushButton* m_pSave = nullptr;
  QPushButton* m_pCancel = nullptr;
  QTimer m_startTimer;
  QTimer m_pollTimer;
};
