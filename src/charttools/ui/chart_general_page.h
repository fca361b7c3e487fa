// The general page of the chart sheets: the symbol (or a named spread
// formula), the period, the chart type, the end of the requested range,
// the bars to request and the new chart's panes. Its values and rules live
// in CChartProperty; this shows them and forwards the user's edits.
#pragma once

#include <functional>

#include "chart/chart_property.h"
#include "charttools/ui/chart_sheet.h"
#include "charttools/ui/chart_sheet_pages.h"

// Pointers to these types are all the header needs, so code that calls into a control it gets from
// an accessor must see that control's full definition itself.
class CColorComboBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The template colour interface is inherited privately: outside code cannot convert the page to
// it, so only the page's own members can hand it out.
class CChartPropertyPage : public CChartSheetPage, private IChartTemplateColourPage {
  Q_OBJECT

 public:
  // The spread host is taken by reference and has no null state; it has to outlive the page.
  CChartPropertyPage(int32_t newChart, CCorvantiViewChart* view, CTimeKey* rangeEndKey, IChartSheetSpreadHost& spread,
                     QWidget* parent = nullptr);
  QString Caption() const override;
  bool Apply() override;
  void OnSetActive() override;
  void OnKillActive() override;

  // The colour/width page of the same sheet (null: none).
  void SetColourPage(CChartColorWidthPage* page);
  // The view's renko page joins (true) or leaves (false) the sheet.
  std::function<void(bool present)> renkoPage;

  // A write through this reference changes the stored values alone and refreshes no control. The
  // reference is good only as long as the page exists.
  CChartProperty& Data() { return m_data; }
  // Any nonzero value counts as spread mode. This reads the stored value and not the check box, so
  // the two can differ while an edit has not been stored.
  bool IsSpreadMode() const { return m_data.m_spreadMode != 0; }
  // The accessors return the member pointers as they stand, which means null until the control has
  // been created.
  QLineEdit* SymbolEdit() const { return m_pSymbol; }
  QCheckBox* AutoUpdateCheck() const { return m_pAutoUpdate; }
  QCheckBox* VolumeCheck() const { return m_pVolume; }
  QCheckBox* TurnoverCheck() const { return m_pTurnover; }
  QCheckBox* TemplateCheck() const { return m_pTemplate; }
  QComboBox* PeriodList() const { return m_pPeriod; }
  QComboBox* SpreadPeriodList() const { return m_pSpreadPeriod; }
  QComboBox* TypeList() const { return m_pType; }
  QComboBox* ItemCountList() const { return m_pItemCount; }
  QComboBox* YearList() const { return m_pYear; }
  QComboBox* MonthList() const { return m_pMonth; }
  QComboBox* DayList() const { return m_pDay; }
  QLineEdit* MinutesEdit() const { return m_pMinutes; }
  QLineEdit* FormulaNameEdit() const { return m_pName; }
  QLineEdit* FormulaEdit() const { return m_pFormula; }
  QPushButton* FormulaButton() const { return m_pFormulaButton; }
  QCheckBox* SpreadModeCheck() const { return m_pSpreadMode; }
  QGroupBox* SymbolGroup() const { return m_pSymbolGroup; }

 private:
  void BuildControls();
  void ConnectControls();
  void FillDateLists();
  void FillDayList();
  void FillTypeList();
  void ShowSpreadLayout(bool on);
  void EnableForPeriod();
  void UpdateAutoUpdateEnable();
  void ToControls();
  void FromControls();
  void OnTypeChosen(int index);
  void OnPeriodChosen(int index);
  void OnDateChanged();
  bool IsCompare() const;
  bool ApplySpread();
  int32_t TypeOfEntry(int index) const;
  // Private here, yet still callable by virtual dispatch through the interface once the page has
  // given out a pointer to it.
  void TakeTemplateColours(const CChartTemplateColours& colours) override;

  CChartProperty m_data;
  // The class declares no destructor, so destroying the page does not delete the view or the range
  // end key through these pointers.
  CCorvantiViewChart* m_view = nullptr;
  CTimeKey* m_rangeEndKey = nullptr;
  IChartSheetSpreadHost& m_spread;
  CChartSheetFormula m_formula;
  CChartColorWidthPage* m_colourPage = nullptr;
  bool m_loading = false;
  bool m_renkoShown = false;

  QGroupBox* m_pSymbolGroup = nullptr;
  QLineEdit* m_pSymbol = nullptr;
  QCheckBox* m_pAutoUpdate = nullptr;
  QCheckBox* m_pVolume = nullptr;
  QCheckBox* m_pTurnover = nullptr;
  QCheckBox* m_pSpreadMode = nullptr;
  QWidget* m_pSpreadRows = nullptr;
  QLineEdit* m_pName = nullptr;
  QComboBox* m_pDecimals = nullptr;
  QLineEdit* m_pFormula = nullptr;
  QPushButton* m_pFormulaButton = nullptr;
  QComboBox* m_pPeriod = nullptr;
  QComboBox* m_pSpreadPeriod = nullptr;
  QLabel* m_pMinutesLabel = nullptr;
  QLabel* m_pPeriodLabel = nullptr;
  QLineEdit* m_pMinutes = nullptr;
  QCheckBox* m_pFully = nullptr;
  QComboBox* m_pType = nullptr;
  // The spread's type list is separate from the ordinary one and, unlike the spread's period list,
  // has no accessor.
  QComboBox* m_pSpreadType = nullptr;
  CColorComboBox* m_pBackColour = nullptr;
  QComboBox* m_pYear = nullptr;
  QComboBox* m_pMonth = nullptr;
  QComboBox* m_pDay = nullptr;
  QComboBox* m_pHour = nullptr;
  QComboBox* m_pMinute = nullptr;
  QComboBox* m_pSecond = nullptr;
  QComboBox* m_pItemCount = nullptr;
  QCheckBox* m_pIntraday = nullptr;
  QCheckBox* m_pTemplate = nullptr;
};
