#include "app/ui/marquee_wiring.h"

#include <QtCore/QPointer>
#include <QtWidgets/QToolBar>

#include "pages/marquee/ui/marquee_bar.h"
#include "pages/marquee/ui/marquee_symbol_dlg.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "shell/ui/main_frame.h"

namespace {

// Notices of the program and the server show in red, like alerts.
constexpr int kNoticeLevel = 2;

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
  QPointer<CMarqueeBar> line(bar);
  frame.SetMarqueeHooks(
      [line] {
        if (line) line->Marquee().OnTimer();
      },
      [line](int kind, int stringId) {
        if (line) line->Marquee().AddNewsItem(kind, LoadResString(stringId), kNoticeLevel);
      });
  frame.SetMarqueeTextHook([line](int kind, const std::string& text) {
    if (line) line->Marquee().AddNewsItem(kind, text, kNoticeLevel);
  });
  frame.SetMarqueeClearHook([line] {
    if (line) line->Marquee().RemoveAllItems();
  });
  CMainFrame::ServiceHooks& services = frame.Services();
  services.marqueeUnsubscribe = [line] {
    if (line) line->Marquee().Unsubscribe();
  };
  services.marqueeSubscribe = [line] {
    if (line) line->Marquee().Subscribe();
  };
  services.marqueeClearNews = [line] {
    if (line) line->Marquee().ClearNewsItems();
  };
  services.runMarqueeSymbolDlg = [&frame](QWidget* parent) {
    CMarqueeSymbolDlg dialog(parent);
    const auto& run = frame.Services().runDialog;
    return (run ? run(dialog) : dialog.exec()) == QDialog::Accepted;
  };
  return bar;
}
