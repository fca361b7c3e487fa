#include "charttools/ui/spread_chart_ui.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "chart/ui/chart_view_wnd.h"
#include "charttools/spread_chart.h"
#include "charttools/spread_formula.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace {

// A child of the window: Qt deletes it after the window's own members, so
// the chart (and its worker, which it joins) goes first.
class CSpreadFormulaHolder : public QObject {
 public:
  explicit CSpreadFormulaHolder(QObject* parent) : QObject(parent) {}
  CSpreadFormula formula;
};

}  // namespace

CSpreadFormula& InstallSpreadFormula(CChartViewWnd& wnd) {
  auto* holder = new CSpreadFormulaHolder(&wnd);
  QPointer<CChartViewWnd> self(&wnd);
  AttachSpreadFormula(wnd.GetChart(), holder->formula, [self](const std::string& text) {
    GetPromptService().ShowMessage(self, UiText(text), EPromptIcon::kWarning);
  });
  return holder->formula;
}
