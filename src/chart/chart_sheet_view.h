// What the chart's property sheet and its pages read and set of the chart
// they edit: the chart type, render mode, grid, scale sides and margin, the
// series symbols, the point-and-figure and renko sizes, the settings staged
// for after a load, and the spread formula's caption texts. A handle over the
// chart view (null when the sheet edits no chart); its view side is
// chart_file_face.cpp, so the sheets compile without the view.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_view_settings.h"
#include "chart/chart_view_types.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"

class CCorvantiViewChart;

class CChartSheetView {
 public:
  // Implicit, so a sheet is handed the view it edits as before.
  CChartSheetView(CCorvantiViewChart* view = nullptr) : m_view(view) {}
  explicit operator bool() const { return m_view != nullptr; }
  // The view itself, for the parts of the sheet that hand it on unread.
  CCorvantiViewChart* Chart() const { return m_view; }

  // Everything below asks a sheet that edits a chart.
  CChartViewSettings& Settings() const;
  bool IsAutoUpdate() const;
  // With moveEnd, while the end follows the server time, the range end
  // becomes the server time.
  void SetAutoUpdate(bool on, bool moveEnd);
  bool IsSinglePane() const;
  void SetTabTitle(const std::string& title);
  void SetBarPeriod(const CBarPeriod& period);
  void SetChartTypeCommand(int command);
  void SetRequestBarCount(int count);
  int16_t GetPaneKind(int pane) const;
  void SetPaneKind(int pane, int16_t kind);
  bool IsHostedInGadget() const;
  int32_t GetColorScheme() const;
  // "Closing-Opening" (else "Closing-Closing").
  bool IsClosingOpening() const;
  void SetClosingOpening(bool on);
  int32_t GetFourStyle() const;
  void SetFourStyle(int32_t on);
  int32_t GetBackgroundMode() const;
  int16_t GetSeriesScaleSide(int n) const;
  void SetSeriesScaleSide(int n, int16_t code);
  int32_t GetMaxRightMargin() const;
  void SetRightMargin(int32_t n);
  int32_t GetHorzGrid() const;
  int32_t GetVertGrid() const;
  void SetGrids(int32_t horz, int32_t vert);
  void UpdateScaleSide(int widen, int shrink);
  void Redraw(int rescale);

  // Series 1 has a symbol.
  int32_t GetCompare() const;
  void SetCompare(int32_t on);
  const std::string& GetSeriesSymbol(int n) const;
  bool SetSeriesSymbol(int n, const std::string& symbol);
  void ClearPaneSeries(int pane);
  void AddPaneSeries(int pane, int n);
  CBarPeriod GetBarPeriod() const;
  const CTimeKey& GetRangeEnd() const;

  double GetPaneBoxSize(int pane) const;
  bool SetPaneBoxSize(int pane, double size);
  int32_t GetPaneReversal(int pane) const;
  bool SetPaneReversal(int pane, int32_t count);
  double CalcDefaultBoxSize(int n) const;
  int32_t GetPointFigurePriceField() const;
  void SetPointFigurePriceField(int32_t field);
  double GetBrickSize() const;
  bool SetBrickSize(double size);
  double CalcDefaultBrickSize(int n) const;
  // Pane 0's columns or bricks are laid out again.
  void RebuildPositions();

  CChartPendingSettings& PendingSettings() const;
  // The chart's present values become its pending ones, so that OK changes
  // only what a page changed.
  void StagePending() const;
  // After OK: the staged settings apply (now or after the load), the
  // timers run again.
  void ApplySettingsWhenLoaded();
  void StartTimers();
  // The spread's name and formula the caption shows.
  void SetSpreadCaption(const std::string& name, const std::string& formula);

 private:
  CCorvantiViewChart* m_view;
};
