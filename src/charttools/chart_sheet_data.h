// The data side of the chart property sheet's pages after the general one:
// colour and width, scale and grid, the overlay symbols, point and figure
// and renko. Each page's widget owns one of these and shows what it holds;
// the values live in the "Custom Chart" settings and the chart view.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_sheet_view.h"

class CAppSettings;

// A number typed into a page: the whole text (blanks around it allowed)
// must be a finite decimal number, read the same in every locale.
std::optional<double> ParsePageNumber(std::string_view text);

// ---- colour and width ----
class CChartColorWidthData {
 public:
  explicit CChartColorWidthData(int32_t newChart, CAppSettings* settings = nullptr);
  void SetView(CChartSheetView view) { m_view = view; }
  CCorvantiViewChart* GetView() const { return m_view.Chart(); }

  // Opening: the chart type, render mode, colours, width and options.
  void Load();
  // Another chart type on the general page: its colours and width.
  void SetChartType(int32_t type);
  // Bar-like charts (Line and Bar, Candle Stick) have a render mode; types
  // from Line and Bar on have a down colour.
  bool RenderModeEnabled() const { return m_chartType == 2 || m_chartType == 3; }
  static bool HasDownColour(int32_t type) { return type >= 2; }
  // The colour block the colours are kept in: a template's colour scheme
  // when one is applied, else the view's (1 for scheme 0, 0 otherwise).
  size_t Block() const;
  void Apply();

  int32_t m_newChart = 0;
  int32_t m_chartType = 0;
  int32_t m_coloursChanged = 0;
  int32_t m_applyTemplate = 0;
  int32_t m_colourScheme = 1;
  int32_t m_downColour = 23;
  int32_t m_upColour = 23;
  int32_t m_width = 0;  // list position: the stored width less one
  int32_t m_upFilled = 0, m_downFilled = 0, m_fourStyle = 0;
  int32_t m_newPriceLine = 0, m_maxMinLabel = 0, m_newPriceLabel = 0;
  int32_t m_closingOpening = 1;  // else "Closing-Closing"

 private:
  CAppSettings& Settings() const;
  void LoadColours();
  CAppSettings* m_settings = nullptr;
  CChartSheetView m_view;
};

// ---- scale and grid ----
class CChartScaleGridData {
 public:
  explicit CChartScaleGridData(CAppSettings* settings = nullptr);
  void SetView(CChartSheetView view) { m_view = view; }

  void Load();
  // "&Default": grid, colours and the sides of all three series.
  void SetDefaults();
  // Empty when the right margin is within 1-200, else the message.
  std::string CheckRightMargin() const;
  // False (nothing stored) when a value is refused.
  bool Apply();

  struct Series {
    int16_t side = 11;  // 10 left, 11 right, 12 both
    int32_t priceColour = 0;
    int32_t axisColour = 0;
  };
  std::array<Series, 3> m_series{};
  int32_t m_chosen = 0;  // the series the lists show
  int32_t m_showXGrid = 0, m_showYGrid = 0;
  int32_t m_rightMargin = 1;
  int32_t m_spacing = 0;  // 0 single, 1 double
  int32_t m_bidColour = 3, m_askColour = 23;
  int32_t m_gridColour = 0, m_gridWidth = 0 /* list position */, m_gridStyle = 0;
  int32_t m_backgroundMode = 1;

 private:
  CAppSettings& Settings() const;
  size_t Set() const;  // the settings' colour set of the background mode
  CAppSettings* m_settings = nullptr;
  CChartSheetView m_view;
};

// ---- the overlay symbols ----
class CChartSpreadPropData {
 public:
  explicit CChartSpreadPropData(int32_t newChart, CAppSettings* settings = nullptr);
  void SetView(CChartSheetView view) { m_view = view; }

  // Chart type and colour block of the style entries.
  size_t Type() const;
  size_t Block() const;
  void LoadRowStyle(int32_t row);
  void StoreRowStyle(int32_t row);
  void Open();
  void SetActive();
  // A grid row counted from 1; row 0 and the current row change nothing.
  // True when the current row changed.
  bool OnGridRowChanged(int32_t row);
  void KillActive();
  void Apply();
  // The rows' symbols trimmed and upper-cased, empty ones left out.
  std::vector<std::string> CollectSymbols() const;

  int32_t m_newChart = 0;
  int32_t m_currentRow = 0;
  int32_t m_downColour = 23, m_upColour = 23, m_width = 0;
  std::array<std::string, 3> m_symbols;

 private:
  CAppSettings& Settings() const;
  CAppSettings* m_settings = nullptr;
  CChartSheetView m_view;
};

// ---- point and figure ----
class CChartPointFigureData {
 public:
  explicit CChartPointFigureData(CAppSettings* settings = nullptr);
  void SetView(CChartSheetView view) { m_view = view; }
  void Load();
  void SetDefaults();
  // Per Change and Per Tick charts offer the close only.
  bool OnlyClose() const;
  // A box of zero or less becomes 0.1; true when it is then more than ten
  // times or less than a tenth of the suggested box (the page asks first).
  bool NeedsQuestion();
  void Apply();

  double m_boxValue = 1.0;
  int32_t m_reversal = 3;
  int32_t m_priceField = 3;
  double m_suggestedBox = 0;

 private:
  CChartSheetView m_view;
  CAppSettings* m_settings = nullptr;
};

// ---- renko ----
class CChartRencoData {
 public:
  void SetView(CChartSheetView view) { m_view = view; }
  void Load();
  void SetDefaults();
  // The brick goes to the view unchecked (the element replaces a 0).
  void Apply();
  double m_brickValue = 0.0;

 private:
  CChartSheetView m_view;
};
