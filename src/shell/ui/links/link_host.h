// The hidden export window and the spreadsheet link service of the main
// frame: made with the frame, stepped by a timer on the user-interface
// thread, ended with the frame.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <memory>

#include "shell/links/link_services.h"

class CMainFrame;

class CLinkServicesHost : public QObject {
  Q_OBJECT
 public:
  static constexpr int kStepMs = 20;

  // Starts both services (socket folder under `runtime` when given).
  CLinkServicesHost(QObject* parent, const std::string& runtime);
  ~CLinkServicesHost() override;

  CExportService& Export() { return *m_pExport; }
  CDdeSocketService& Dde() { return *m_pDde; }
  bool IsExportListening() const { return m_pExport->GetServer().IsListening(); }
  bool IsDdeRegistered() const { return m_pDde->GetServer().IsListening(); }
  // The host of the frame (null when the frame has none).
  static CLinkServicesHost* Of(const QObject* frame);

 private:
  std::unique_ptr<CExportService> m_pExport;
  std::unique_ptr<CDdeSocketService> m_pDde;
  QTimer m_timer;
};

// Makes the frame's host (sockets under `runtime` when given, else the
// user's runtime folder); a service that cannot start is said in the status
// bar and the program goes on without it.
CLinkServicesHost* CreateLinkServices(CMainFrame& frame, const std::string& runtime);
