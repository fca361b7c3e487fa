/*
 * Keeps the export and DDE services running for one frame by stepping both from a single timer on
 * the frame's thread. The host is a named direct child of the frame, which is how it is found
 * again and why it ends with it.
 */
#include "shell/ui/links/link_host.h"

#include "shell/ui/main_frame.h"

CLinkServicesHost::CLinkServicesHost(QObject* parent, const std::string& runtime)
    : QObject(parent), m_pExport(std::make_unique<CExportService>()), m_pDde(std::make_unique<CDdeSocketService>()) {
  setObjectName(QStringLiteral("CLinkServicesHost"));
  // A service another terminal serves is taken over by the steps once that
  // one ends.
  m_pExport->Start(runtime);
  m_pDde->Register(runtime);
  connect(&m_timer, &QTimer::timeout, this, [this] {
    m_pExport->Step();
    m_pDde->Step();
  });
  m_timer.start(kStepMs);
}

CLinkServicesHost::~CLinkServicesHost() {
  // Stopped first, so that no step can reach a service already destroyed.
  m_timer.stop();
  m_pDde.reset();
  m_pExport.reset();
}

CLinkServicesHost* CLinkServicesHost::Of(const QObject* frame) {
  return frame ? frame->findChild<CLinkServicesHost*>(QStringLiteral("CLinkServicesHost"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

CLinkServicesHost* CreateLinkServices(CMainFrame& frame, const std::string& runtime) {
  auto* host = new CLinkServicesHost(&frame, runtime);
  // One message at most is shown: when neither service listens, the DDE text wins.
  if (!host->IsDdeRegistered())
    frame.SetStatusText("DDE initialization failed.");
  else if (!host->IsExportListening())
    frame.SetStatusText("The export window could not be made.");
  return host;
}
