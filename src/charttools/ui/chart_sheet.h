// The chart's property sheets: "New Chart" (the frame's new-chart command)
// and "Property" (command 11101 on a chart). Both hold the general,
// colour/width, scale/grid and overlay pages; the property sheet adds the
// point-and-figure page when pane 0 shows point and figure, and the renko
// page while renko is the chosen type.
#pragma once

#include <array>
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
// their dialogs, which live elsewhere; the composition root makes it and
// hands it to the sheets.
class IChartSheetSpreadHost {
 public:
  virtual ~IChartSheetSpreadHost() = default;
  // Whether formulas can be checked and given to a view at all.
  virtual bool HasSpreadFormulas() const = 0;
  // The view's named formula; false when it has no name or no formula.
  virtual bool ViewFormula(CCorvantiViewChart& view, CChartSheetFormula& formula) = 0;
  // Checks a formula text: empty when it parses, else the verdict to show;
  // `legs` receives the symbols it names.
  virtual std::string CheckFormula(const std::string& formula, std::array<std::string, 3>& legs) = 0;
  // The "Formula Spread" dialog with the page's name and formula; false
  // when cancelled, else both hold the choice.
  virtual bool RunFormulaSpreadDialog(QWidget* parent, std::string& name, std::string& formula) = 0;
  // Gives the view the formula; an empty formula text switches spread off.
  virtual void ApplyToView(CCorvantiViewChart& view, const CChartSheetFormula& formula) = 0;
};

// No spread formulas: the spread mode is off and no dialog runs.
class CNullChartSheetSpreadHost : public IChartSheetSpreadHost {
 public:
  bool HasSpreadFormulas() const override { return false; }
  bool ViewFormula(CCorvantiViewChart&, CChartSheetFormula&) override { return false; }
  std::string CheckFormula(const std::string&, std::array<std::string, 3>&) override { return {}; }
  bool RunFormulaSpreadDialog(QWidget*, std::string&, std::string&) override { return false; }
  void ApplyToView(CCorvantiViewChart&, const CChartSheetFormula&) override {}
};

class CChartPropertySheet : public CSettingsSheet {
  Q_OBJECT

 public:
  CChartPropertySheet(CCorvantiViewChart& view, bool newChart, IChartSheetSpreadHost& spread,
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
bool RunNewChartSheet(CCorvantiViewChart& view, QWidget* parent, IChartSheetSpreadHost& spread);
// The "Property" sheet of a chart: after OK the chart takes the pending
// values and its timers restart. True when it closed with OK.
bool RunChartPropertySheet(CCorvantiViewChart& view, QWidget* parent, IChartSheetSpreadHost& spread);
// Stages the chart's present values as its pending ones, so that OK
// changes only what a page changed.
void StagePendingFromView(CCorvantiViewChart& view);
