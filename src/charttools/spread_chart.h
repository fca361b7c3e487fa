// A chart view's spread formula: the view computes its series 0 from the
// formula over its three series slots (the legs) once the formula has a
// text. Ties the formula to the view's hooks and runs the history build on
// the view's spread worker.
#pragma once

#include <functional>
#include <memory>
#include <string>

class CCorvantiViewChart;
class CSpreadFormula;
class IChartSpreadSource;

// Makes `formula` the view's spread formula and the returned source the
// view's spread source (its timers 911 and 963 build the spread). The
// formula and the source must outlive the view. `showError` shows a
// formula's parse error (on the user-interface thread) when a build cannot
// start.
[[nodiscard]] std::unique_ptr<IChartSpreadSource> AttachSpreadFormula(
    CCorvantiViewChart& view, CSpreadFormula& formula, std::function<void(const std::string& text)> showError);

// The view's spread formula, or null when none is attached.
CSpreadFormula* GetSpreadFormula(CCorvantiViewChart& view);

// Timer 911: when the legs hold their bars, the formula's history legs
// take each leg's newest bar and the build starts on the worker (true:
// started). A formula that does not parse shows its error once and stops
// the timer.
bool StartSpreadBuild(CCorvantiViewChart& view, CSpreadFormula& formula,
                      const std::function<void(const std::string& text)>& showError);
// Timer 963: once the worker is done, a built spread replaces the prices
// of series 0 (true); a build over too few bars waits for more history
// (timer 911 again).
bool TakeSpreadBuild(CCorvantiViewChart& view, CSpreadFormula& formula);
