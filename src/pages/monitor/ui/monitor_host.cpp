#include "pages/monitor/ui/monitor_host.h"

#include "pages/monitor/ui/monitor_view.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "settings/ui/connect_prompt_dialog.h"
#include "shell/ui/view/corvanti_view.h"

void ShowMonitorError(QWidget* parent, const std::string& text) {
  GetPromptService().ShowMessage(parent, UiText(text), EPromptIcon::kWarning);
}

bool OfferMonitorConnect(QWidget* parent, CCorvantiViewMonitor::IHost& host) {
  // A connection under way takes the row when it comes up: no question.
  if (host.IsConnectedOrConnecting()) return true;
  // The question is string 10278, which the connect prompt asks.
  if (!CConnectPromptDialog::Ask(parent, 10278)) return false;
  host.Connect();
  return true;
}

void PostMonitorNotice(CCorvantiView& view, const std::string& text) {
  view.PostMarqueeNews(69, text, 2);
  view.SetStatusText(text);
}

void PlayMonitorSound(CCorvantiView& view, bool updateSound) {
  if (updateSound && !AppSettings().m_bAlarm) return;
  view.PlayAlertSound(0);
}
