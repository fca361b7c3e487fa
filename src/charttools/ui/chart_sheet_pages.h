// The pages of the chart property sheets after the general one: colour and
// width, scale and grid, the overlay symbols, point and figure and renko.
// Each shows what its data object holds and writes back on Apply.
#pragma once

#include "charttools/chart_sheet_data.h"
#include "settings/ui/settings_sheet.h"

class CChartSpreadGrid;
class CColorComboBox;
class CLineStyleComboBox;
class CLineWidthComboBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// A page of a chart sheet: told when its tab is entered and left. A page
// in a sheet applies only once the user has entered it (a page never shown
// has nothing of the user's to write); a page alone always applies.
class CChartSheetPage : public CSettingsPage {
  Q_OBJECT

 public:
  using CSettingsPage::CSettingsPage;
  virtual void OnSetActive() {}
  virtual void OnKillActive() {}
  bool WasEntered() const { return m_entered; }
  void SetEntered(bool entered) { m_entered = entered; }

 private:
  bool m_entered = true;
};

class CChartColorWidthPage : public CChartSheetPage {
  Q_OBJECT

 public:
  explicit CChartColorWidthPage(int32_t newChart, CCorvantiViewChart* view, QWidget* parent = nullptr);
  QString Caption() const override;
  bool Apply() override;
  void OnSetActive() override;

  // What the general page tells it.
  void SetChartType(int32_t type);
  void ShowDownColour(bool show);
  void EnableColours(bool enable);
  void SetUpColour(int32_t index);
  void SetDownColour(int32_t index);
  void SetWidth(int32_t position);
  void SetColourScheme(int32_t scheme) { m_data.m_colourScheme = scheme; }
  void SetApplyTemplate(int32_t on) { m_data.m_applyTemplate = on; }

  CChartColorWidthData& Data() { return m_data; }
  QRadioButton* ClosingOpening() const { return m_pClosingOpening; }
  QRadioButton* ClosingClosing() const { return m_pClosingClosing; }
  CColorComboBox* UpList() const { return m_pUp; }
  CColorComboBox* DownList() const { return m_pDown; }
  CLineWidthComboBox* WidthList() const { return m_pWidth; }

 private:
  void ToControls();
  void FromControls();
  void EnableRenderMode();

  CChartColorWidthData m_data;
  QGroupBox* m_pRender = nullptr;
  QRadioButton* m_pClosingOpening = nullptr;
  QRadioButton* m_pClosingClosing = nullptr;
  CLineWidthComboBox* m_pWidth = nullptr;
  CColorComboBox* m_pUp = nullptr;
  CColorComboBox* m_pDown = nullptr;
  QLabel* m_pDownLabel = nullptr;
  QCheckBox* m_pUpFilled = nullptr;
  QCheckBox* m_pDownFilled = nullptr;
  QCheckBox* m_pFourStyle = nullptr;
  QCheckBox* m_pPriceLine = nullptr;
  QCheckBox* m_pMaxMin = nullptr;
  QCheckBox* m_pPriceLabel = nullptr;
  bool m_loading = false;
};

class CChartScaleGridProp : public CChartSheetPage {
  Q_OBJECT

 public:
  explicit CChartScaleGridProp(CCorvantiViewChart* view, QWidget* parent = nullptr);
  QString Caption() const override;
  bool Apply() override;
  // "&Default".
  void OnDefault();

  CChartScaleGridData& Data() { return m_data; }
  QComboBox* SeriesList() const { return m_pSeries; }
  QComboBox* SideList() const { return m_pSide; }
  CColorComboBox* AxisColourList() const { return m_pAxis; }
  CColorComboBox* PriceColourList() const { return m_pPrice; }
  QLineEdit* RightMarginEdit() const { return m_pMargin; }

 private:
  void ToControls();
  void ShowSeries();

  CChartScaleGridData m_data;
  CColorComboBox* m_pBid = nullptr;
  CColorComboBox* m_pAsk = nullptr;
  QComboBox* m_pSeries = nullptr;
  CColorComboBox* m_pPrice = nullptr;
  CColorComboBox* m_pAxis = nullptr;
  QComboBox* m_pSide = nullptr;
  CLineWidthComboBox* m_pGridWidth = nullptr;
  CLineStyleComboBox* m_pGridStyle = nullptr;
  CColorComboBox* m_pGridColour = nullptr;
  QCheckBox* m_pXGrid = nullptr;
  QCheckBox* m_pYGrid = nullptr;
  QLineEdit* m_pMargin = nullptr;
  QRadioButton* m_pSingle = nullptr;
  QRadioButton* m_pDouble = nullptr;
  bool m_loading = false;
};

// The "Overlay" page: up to three symbols shown together.
class CChartSpreadProp : public CChartSheetPage {
  Q_OBJECT

 public:
  explicit CChartSpreadProp(int32_t newChart, CCorvantiViewChart* view, QWidget* parent = nullptr);
  QString Caption() const override;
  bool Apply() override;
  void OnSetActive() override;
  void OnKillActive() override;
  // A click on grid row `row` (counted from 1).
  void OnGridRowChanged(int row);

  CChartSpreadPropData& Data() { return m_data; }
  CChartSpreadGrid* Grid() const { return m_pGrid; }
  // Types a symbol into grid row `row` (counted from 1), as the user does.
  void SetRowSymbol(int row, const std::string& symbol);
  CColorComboBox* UpList() const { return m_pUp; }
  CLineWidthComboBox* WidthList() const { return m_pWidth; }

 private:
  void ToControls();
  void FromControls();

  CChartSpreadPropData m_data;
  CChartSpreadGrid* m_pGrid = nullptr;
  CLineWidthComboBox* m_pWidth = nullptr;
  CColorComboBox* m_pUp = nullptr;
  CColorComboBox* m_pDown = nullptr;
  QLabel* m_pDownLabel = nullptr;
};

class CChartPointFigurePage : public CChartSheetPage {
  Q_OBJECT

 public:
  explicit CChartPointFigurePage(CCorvantiViewChart* view, QWidget* parent = nullptr);
  QString Caption() const override;
  bool Apply() override;
  void OnDefault();

  CChartPointFigureData& Data() { return m_data; }
  QLineEdit* BoxEdit() const { return m_pBox; }
  QLineEdit* ReversalEdit() const { return m_pReversal; }
  QComboBox* PriceList() const { return m_pPrice; }

 private:
  void ToControls();

  CChartPointFigureData m_data;
  QComboBox* m_pPrice = nullptr;
  QLineEdit* m_pBox = nullptr;
  QLineEdit* m_pReversal = nullptr;
};

class CChartRencoPage : public CChartSheetPage {
  Q_OBJECT

 public:
  explicit CChartRencoPage(CCorvantiViewChart* view, QWidget* parent = nullptr);
  QString Caption() const override;
  bool Apply() override;
  void OnDefault();

  CChartRencoData& Data() { return m_data; }
  QLineEdit* BrickEdit() const { return m_pBrick; }

 private:
  CChartRencoData m_data;
  QLineEdit* m_pBrick = nullptr;
};

// A number edit's text as a page value: false (with the message shown)
// when it is no finite number.
bool ReadPageNumber(QWidget* page, QLineEdit* edit, double& value);
// The page's number text, locale-independent, shortest form.
QString PageNumberText(double value);
