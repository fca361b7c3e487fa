#include "app/ui/program_frame.h"

#include "shell/ui/app.h"
#include "shell/ui/main_frame.h"

void CProgramFrameRef::Set(CMainFrame* frame) {
  m_frame = frame;
  m_host = frame;
}

CMainFrame* CProgramFrameRef::Get() const {
  // Only compared, never followed, once the application holds another.
  const CCorvantiApp* app = CCorvantiApp::Instance();
  return m_host != nullptr && app != nullptr && app->GetMainFrame() == m_host ? m_frame : nullptr;
}
