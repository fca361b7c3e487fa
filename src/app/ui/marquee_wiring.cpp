#include "app/ui/marquee_wiring.h"

#include <QtWidgets/QToolBar>

#include "pages/marquee/ui/marquee_bar.h"
#include "platform/ui/prompt.h"
#include "shell/ui/main_frame.h"

CMarqueeBar* WireMarquee(CMainFrame& frame) {
  CMarqueeHooks hooks;
  hooks.recordMissing = [&frame] {
    GetPromptService().ShowMessage(&frame, QStringLiteral("Error Retrieving Ticker Symbol"), EPromptIcon::kError);
  };
  auto* bar = new CMarqueeBar(frame.TickerBar(), std::move(hooks));
  frame.TickerBar()->addWidget(bar);
  return bar;
}
