// Every chart window owns a spread formula: made with the window, gone
// after its chart, and tied to the chart's spread hooks.
#pragma once

#include <memory>

class CCorvantiViewChart;
class CSpreadFormula;
class QWidget;

// Gives the chart of the window `wnd` its spread formula (the window owns
// it); a parse error of the formula is shown over the window through the
// prompt service.
CSpreadFormula& InstallSpreadFormula(QWidget& wnd, CCorvantiViewChart& chart);

class IChartSheetSpreadHost;

// What the chart sheets' spread mode asks of the spread formulas: the
// view's own formula, the check of a typed formula, the Formula Spread
// dialog and giving the view a formula.
std::unique_ptr<IChartSheetSpreadHost> MakeChartSheetSpreadHost();
