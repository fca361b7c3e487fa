// The composed program's main frame as its parts reach it. The parts are
// built before the application makes its main frame, so the frame is
// handed over once, when it is made.
#pragma once

class CMainFrame;
class CMainFrameHost;

class CProgramFrameRef {
 public:
  void Set(CMainFrame* frame);
  // Null before the frame is made and from the moment the application lets
  // it go: the views a closing frame takes with it find no frame to call.
  CMainFrame* Get() const;

 private:
  CMainFrame* m_frame = nullptr;
  const CMainFrameHost* m_host = nullptr;
};
