#include "app/ui/marquee_wiring.h"

#include <QtWidgets/QToolBar>

#include "pages/marquee/ui/marquee_bar.h"
#include "platform/ui/prompt.h"
#include "shell/ui/main_frame.h"

namespace {

// A ticker symbol without a record is told in the main window, which
// outlives its ticker bar.
class CFrameMarqueeHost : public CNullMarqueeHost {
 public:
  explicit CFrameMarqueeHost(CMainFrame& frame) : m_frame(frame) {}
  void RecordMissing() override {
    GetPromptService().ShowMessage(&m_frame, QStringLiteral("Error Retrieving Ticker Symbol"), EPromptIcon::kError);
  }

 private:
  CMainFrame& m_frame;
};

}  // namespace

CMarqueeBar* WireMarquee(CMainFrame& frame) {
  auto* bar = new CMarqueeBar(frame.TickerBar(), std::make_unique<CFrameMarqueeHost>(frame));
  frame.TickerBar()->addWidget(bar);
  return bar;
}
