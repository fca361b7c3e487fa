// The Record menu of the chart page: the commands work on the model and
// reach the server through the application's quote client.
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_loader.h"
#include "chart/ui/chart_view_wnd.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "platform/ui/prompt.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"

void CChartViewWnd::InstallRecordHooks() {
  CChartRecordCommandHooks& h = m_recordHooks;
  h.askYesNo = [this](const std::string& text) {
    return GetPromptService().AskYesNo(this, QStringLiteral("Corvanti"), QString::fromStdString(text));
  };
  h.showMessage = [this](const std::string& text) {
    GetPromptService().ShowMessage(this, QString::fromStdString(text), EPromptIcon::kWarning);
  };
  h.isLoggedIn = [] { return AreDataManagersReady(); };
  h.accessFlags = [] { return GetLoginAccessFlags(); };
  h.clearBarHighlight = [this] {
    m_highlight = {};
    m_chart->ClearBarHighlight();
  };
  h.renewBarHighlight = [this] { m_chart->Interaction().highlight.needed = true; };
  h.reanchorObjects = [this] {
    if (m_chart->LoadHooks().reanchorObjects) m_chart->LoadHooks().reanchorObjects();
  };
  h.setFilterRecord = [this](bool hide) {
    // The general setting follows, and the view's own choice with it.
    AppSettings().m_bChartFilterRecord = hide ? 1 : 0;
    m_chart->m_flatBarMode = hide ? 1 : 0;
  };
}

bool CChartViewWnd::OnRecordCommand(int commandId) {
  // Made per command: the quote client may have been replaced since.
  CChartRecordCommands commands(*m_chart, GetQuoteClient());
  commands.Hooks() = m_recordHooks;
  return commands.OnCommand(commandId, m_highlight);
}

bool CChartViewWnd::IsRecordCommandEnabled(int commandId) const {
  CChartRecordCommands commands(*m_chart, nullptr);
  commands.Hooks() = m_recordHooks;
  return commands.IsCommandEnabled(commandId, m_highlight);
}

bool CChartViewWnd::IsRecordCommandChecked(int commandId) const {
  CChartRecordCommands commands(*m_chart, nullptr);
  return commands.IsCommandChecked(commandId);
}
