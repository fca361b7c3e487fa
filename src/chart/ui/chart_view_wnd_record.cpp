// The Record menu of the chart page: the commands work on the model and
// reach the server through the application's quote client.
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_hosts.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "platform/ui/prompt.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"

bool CChartWndRecordHost::AskYesNo(const std::string& text) {
  return GetPromptService().AskYesNo(&m_wnd, QStringLiteral("Corvanti"), QString::fromStdString(text));
}

void CChartWndRecordHost::ShowMessage(const std::string& text) {
  GetPromptService().ShowMessage(&m_wnd, QString::fromStdString(text), EPromptIcon::kWarning);
}

bool CChartWndRecordHost::IsLoggedIn() const { return AreDataManagersReady(); }

std::string CChartWndRecordHost::AccessFlags() const { return GetLoginAccessFlags(); }

void CChartWndRecordHost::ClearBarHighlight() {
  m_wnd.SetBarHighlight({});
  m_wnd.GetChart().ClearBarHighlight();
}

void CChartWndRecordHost::RenewBarHighlight() { m_wnd.GetChart().Interaction().highlight.needed = true; }

void CChartWndRecordHost::ReanchorObjects() { m_wnd.GetChart().ReanchorObjectsIfAny(); }

void CChartWndRecordHost::SetFilterRecord(bool hide) {
  // The general setting follows, and the view's own choice with it.
  AppSettings().m_bChartFilterRecord = hide ? 1 : 0;
  m_wnd.GetChart().Settings().flatBarMode = hide ? 1 : 0;
}

void CChartViewWnd::SetRecordHost(std::unique_ptr<IChartRecordHost> host) { m_recordHost = std::move(host); }

bool CChartViewWnd::OnRecordCommand(int commandId) {
  // Made per command: the quote client may have been replaced since.
  CViewRecordBars bars(*m_chart);
  CChartRecordCommands commands(bars, GetQuoteClient(), *m_recordHost);
  return commands.OnCommand(commandId, m_highlight);
}

bool CChartViewWnd::IsRecordCommandEnabled(int commandId) const {
  CViewRecordBars bars(*m_chart);
  CChartRecordCommands commands(bars, nullptr, *m_recordHost);
  return commands.IsCommandEnabled(commandId, m_highlight);
}

bool CChartViewWnd::IsRecordCommandChecked(int commandId) const {
  CViewRecordBars bars(*m_chart);
  CChartRecordCommands commands(bars, nullptr, *m_recordHost);
  return commands.IsCommandChecked(commandId);
}
