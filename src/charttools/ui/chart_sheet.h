// The chart's property sheets: "New Chart" (the frame's new-chart command)
// and "Property" (command 11101 on a chart). Both hold the general,
// colour/width, scale/grid and overlay pages; the property sheet adds the
// point-and-figure page when pane 0 shows point and figure, and the renko
// page while renko is the chosen type.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "history/core/timekey.h"
#include "settings/ui/settings_sheet.h"

class CCorvantiViewChart;
class CChartPropertyPage;
class CChartColorWidthPage;
class CChartScaleGridProp;
class CChartSpreadProp;
class CChartPointFigurePage;
class CChartRencoPage;

// A named spread formula as the general page edits it.
struct CChartSheetFormula {
  std::string name;
  std::string formula;
  int decimals = 2;
  int chartType = 0;
  std::array<std::string, 3> legs;
};

// What the general page's spread mode asks of the spread formulas and
// their dialogs, which live elsewhere; the composition root fills it and
// hands it to the sheets.
struct CChartSheetSpreadHooks {
  // The view's named formula; false when it has no name or no formula.
  std::function<bool(CCorvantiViewChart& view, CChartSheetFormula& formula)> viewFormula;
  // Checks a formula text: empty when it parses, else the verdict to show;
  // `legs` receives the symbols it names.
  std::function<std::string(const std::string& formula, std::array<std::string, 3>& legs)> checkFormula;
  // The "Formula Spread" dialog with the page's name and formula; false
  // when cancelled, else both hold the choice.
  std::function<bool(QWidget* parent, std::string& name, std::string& formula)> formulaSpreadDialog;
  // Gives the view the formula; an empty formula text switches spread off.
  std::function<void(CCorvantiViewChart& view, const CChartSheetFormula& formula)> applyToView;
};

class CChartPropertySheet : public CSettingsSheet {
  Q_OBJECT

 public:
  CChartPropertySheet(CCorvantiViewChart& view, bool newChart, const CChartSheetSpreadHooks& spread,
                      QWidget* parent = nullptr);
  ~CChartPropertySheet() override;

  CChartPropertyPage* General() const { return m_general; }
  CChartColorWidthPage* ColourPage() const { return m_colour; }
  CChartScaleGridProp* ScalePage() const { return m_scale; }
  CChartSpreadProp* OverlayPage() const { return m_overlay; }
  CChartPointFigurePage* PointFigurePage() const { return m_pointFigure; }
  CChartRencoPage* RenkoPage() const { return m_renko; }
  // The renko page joins the sheet once, and goes (deleted) when another
  // type is chosen.
  void AddRenkoPage();
  void RemoveRenkoPage();
  // Enters page `index` as a user's click on its tab does.
  void ShowPage(int index);

 protected:
  // OK and Apply leave the page on show first, as a change of tab does.
  void BeforeApply() override;

 private:
  void OnTabChanged(int index);

  CCorvantiViewChart& m_view;
  CTimeKey m_rangeEnd;
  CChartPropertyPage* m_general = nullptr;
  CChartColorWidthPage* m_colour = nullptr;
  CChartScaleGridProp* m_scale = nullptr;
  CChartSpreadProp* m_overlay = nullptr;
  CChartPointFigurePage* m_pointFigure = nullptr;
  CChartRencoPage* m_renko = nullptr;  // owned by the sheet while on it
  int m_current = -1;
};

// The "New Chart" sheet for a chart just made: true when it closed with OK
// (the chart is then set up).
bool RunNewChartSheet(CCorvantiViewChart& view, QWidget* parent, const CChartSheetSpreadHooks& spread);
// The "Property" sheet of a chart: after OK the chart takes the pending
// values and its timers restart. True when it closed with OK.
bool RunChartPropertySheet(CCorvantiViewChart& view, QWidget* parent, const CChartSheetSpreadHooks& spread);
// Stages the chart's present values as its pending ones, so that OK
// changes only what a page changed.
void StagePendingFromView(CCorvantiViewChart& view);
