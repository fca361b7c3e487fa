#include "charttools/ui/spread_chart_ui.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "chart/chart_host.h"
#include "chart/chart_sheet_view.h"
#include "charttools/spread_chart.h"
#include "charttools/spread_formula.h"
#include "charttools/ui/chart_sheet.h"
#include "charttools/ui/formula_spread_dlg.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace {

// A child of the window: Qt deletes it after the window's own members, so
// the chart (and its worker, which it joins) goes first.
class CSpreadFormulaHolder : public QObject {
 public:
  explicit CSpreadFormulaHolder(QObject* parent) : QObject(parent) {}
  CSpreadFormula formula;
  std::unique_ptr<IChartSpreadSource> source;
};

}  // namespace

CSpreadFormula& InstallSpreadFormula(QWidget& wnd, CCorvantiViewChart& chart) {
  auto* holder = new CSpreadFormulaHolder(&wnd);
  QPointer<QWidget> self(&wnd);
  holder->source = AttachSpreadFormula(chart, holder->formula, [self](const std::string& text) {
    GetPromptService().ShowMessage(self, UiText(text), EPromptIcon::kWarning);
  });
  return holder->formula;
}

namespace {

// The chart sheets' spread mode over the windows' spread formulas.
class CChartSheetSpreadFormulas final : public IChartSheetSpreadHost {
 public:
  bool HasSpreadFormulas() const override { return true; }
  bool ViewFormula(CCorvantiViewChart& view, CChartSheetFormula& out) override {
    const CSpreadFormula* formula = GetSpreadFormula(view);
    if (!formula || formula->GetName().empty() || !formula->HasFormula()) return false;
    out.name = formula->GetName();
    out.formula = formula->GetFormula();
    out.decimals = formula->GetDecimals();
    out.chartType = formula->GetChartType();
    for (int i = 0; i < 3; ++i) out.legs[static_cast<size_t>(i)] = formula->GetSymbol(i);
    return true;
  }
  std::string CheckFormula(const std::string& text, std::array<std::string, 3>& legs) override {
    // A fresh object, so legs of an earlier formula cannot satisfy this one.
    CSpreadFormula formula;
    const std::string verdict = formula.Check(text);
    if (verdict != LoadResString(IDS_SPREAD_OK)) return verdict;
    for (int i = 0; i < 3; ++i) legs[static_cast<size_t>(i)] = formula.GetSymbol(i);
    return std::string();
  }
  bool RunFormulaSpreadDialog(QWidget* parent, std::string& name, std::string& text) override {
    return ::RunFormulaSpreadDialog(parent, name, text);
  }
  void ApplyToView(CCorvantiViewChart& view, const CChartSheetFormula& in) override {
    CSpreadFormula* formula = GetSpreadFormula(view);
    if (!formula) return;
    // Other legs (or none) ask for the series again once the sheet closes.
    if (formula->GetFormula() != in.formula) {
      CChartPendingSettings& pending = CChartSheetView(&view).PendingSettings();
      pending.changed = pending.reload = 1;
      if (in.formula.empty()) {
        // Back to its own symbol: the other legs are no longer loaded.
        for (int leg = 1; leg < kChartSeriesSlots; ++leg) CChartSheetView(&view).SetSeriesSymbol(leg, std::string());
        pending.seriesCount = 1;
      }
    }
    formula->SetName(in.name);
    formula->SetDecimals(in.decimals);
    formula->SetChartType(in.chartType);
    formula->SetFormula(in.formula);
    // The legs the page's check found are the ones the chart loads.
    for (int leg = 0; leg < kChartSeriesSlots; ++leg) formula->SetSymbol(leg, in.legs[static_cast<size_t>(leg)]);
    // The caption names the spread the chart shows.
    CChartSheetView(&view).SetSpreadCaption(in.formula.empty() ? std::string() : in.name, in.formula);
  }
};

}  // namespace

std::unique_ptr<IChartSheetSpreadHost> MakeChartSheetSpreadHost() {
  return std::make_unique<CChartSheetSpreadFormulas>();
}
