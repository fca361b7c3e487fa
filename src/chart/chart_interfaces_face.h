// The interfaces the chart view is handed as (drawing tools, pane editor,
// list commands, pane elements, data windows): one class answers every one
// of them, so a method two of them share has one overrider, and the view's
// own calls to them stay direct (final).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_data_table.h"
#include "chart/chart_element_view.h"
#include "chart/chart_face.h"
#include "chart/chart_list_commands.h"
#include "chart/chart_pane_editor.h"
#include "chart/chart_tool_view.h"

class CCorvantiViewChart;

// Every method here is final, so each must match a virtual of one of the bases exactly, const
// included, or it does not compile. A derived class cannot declare the same signature again, even
// to answer another interface: IChartInputView also has GetSeries(int) const and
// GetBarTime(int32_t) const, so a class deriving from both could not override them for it.
class CChartInterfacesFace : public CChartFace<CChartInterfacesFace>,
                             public IChartToolView,
                             public IChartPaneEditor,
                             public IChartListCommands,
                             public IChartElementView,
                             public IChartDataTableView {
 public:
  IChartHost& Host() const final;
  CPriceSeries* GetSeries(int n) const final;
  // The result is a reference, so the string has to live on in whatever holds the series; a body
  // that built a temporary would leave the caller with a dangling reference.
  const std::string& GetSeriesSymbol(int n) const final;
  int16_t GetSeriesLineWidth(int n) const final;
  ChartColor GetSeriesColor(int n) const final;
  // The key comes back through the argument and the bool tells whether there is one, so callers
  // test the result before they read the key.
  bool GetLastAxisTime(CTimeKey& key) const final;
  void FreePositionMap() final;
  void AddPosition(int32_t index) final;
  void SetVisibleRange(int32_t first, int32_t last) final;
  int16_t GetPaneKind(int pane) const final;
  int CreatePaneChart(int pane, int16_t code) final;
  void DeletePaneChart(int pane) final;
  CChartRect GetPanePlotRect(int pane) const final;
  bool HasBothScaleStudy(int pane) const final;
  void UpdateScaleSide(int widen, int shrink) final;
  double CalcDefaultBrickSize(int n) const final;
  double GetBrickSize() const final;
  double GetPaneBoxSize(int pane) const final;
  int32_t GetPaneReversal(int pane) const final;
  int32_t GetPointFigurePriceField() const final;
  CChart* GetPaneChart(int pane) const final;
  int GetPaneCount() const final;
  int16_t GetSeriesScaleSide(int n) const final;
  bool GetPaneScaleSide(int pane, int16_t& side) const final;
  bool BarToX(int pane, int32_t position, int32_t& x) const final;
  CChartBarXSource BarXSource() const final;
  bool XToBar(int32_t x, int32_t& position) const final;
  bool ValueToY(int pane, double value, int32_t& y) const final;
  // The pane is the second argument here but the first in ValueToY. Both leading arguments are
  // integers, so swapping them compiles without an error and asks for the wrong pane.
  bool YToValue(int32_t y, int pane, double& value) const final;
  bool ValueToHeight(int pane, double difference, int32_t& height) const final;
  CTimeKey GetBarTime(int32_t position) const final;
  int32_t FindBar(int n, const CTimeKey& key) const final;
  int32_t FindNearestBar(int n, const CTimeKey& key) const final;
  double GetBarValue(int n, int code, int32_t position) const final;
  double GetBarSpacing() const final;
  int32_t SetFirstBarX(int32_t x) final;
  int32_t GetTextHeight() const final;
  int32_t GetAxisWidth(int side) const final;
  int GetAxisEntryCount() const final;
  // Not const, unlike its neighbours, so it cannot be called through a const reference; the
  // qualifier has to stay in step with the interface that declares it.
  int32_t GetAxisEntryOffset(int i) final;
  void GetAxisLabelText(int i, std::string& text1, std::string& text2) const final;
  CChartElementLook GetElementLook() const final;
  CChartRect GetPaneRect(int pane) const final;
  const CChartRect& GetTimeAxisRect() const final;
  CChartStudyList& GetPaneStudies(int pane) final;
  bool PaneHasSeries(int pane, int n) const final;
  int16_t GetScaleSide() const final;
  int16_t GetPaneSideCode(int pane) const final;
  int16_t GetPaneStudyScaleSide(int pane) const final;
  int32_t GetSeriesFirstVisibleBar(int n) const final;
  int32_t GetSeriesLastVisibleBar(int n) const final;
  int32_t GetLastMappedBar() const final;
  CChartRect ScaleRect(const CChartRect& rect) const final;
  void Redraw(int rescale) final;
  ChartColor GetBackColor() const final;
  ChartColor GetTextColor() const final;
  // The selection is a bare address without a type, good only for comparing. With multiple
  // inheritance an object's address can differ by base class, so the pointer that is set and the
  // one compared with it must be converted from the same class.
  const void* GetSelectedObject() const final;
  void SetSelectedObject(const void* object) final;
  IChartSpreadView& SpreadView() const final;
  // The pane comes back as an int16_t reference, so the caller needs an int16_t variable; an int
  // does not bind to it.
  int GetPaneAt(CChartPoint point, int16_t& pane) const final;
  bool HitScaleArea(CChartPoint point, int16_t& pane) const final;
  void OnPeriodCommand(int id) final;
  void ApplyChartTypeFromList(int command) final;
  void ApplyStudyFromList(int command) final;
  void CollapsePane(int n) final;
  void RemovePane(int n) final;
  void SetRelayout(bool on) final;
  CChartToolArrays& GetDrawingTools() final;
  int32_t GetRightMargin() const final;
  const CChartFont& GetChartFontObject() const final;
  void HideDataTable(int unbind) final;
  void UpdateDataList() final;
  void OnDataListClosed() final;
};
