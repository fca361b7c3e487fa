// The chart view's drawing methods, forwarded to its drawing part
// (chart_drawing.h): the picture's layout, legends and title, marks and
// labels, the value cursor, the fonts, the studies by series, the reloads
// and the live bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_face.h"
#include "chart/chart_view_types.h"

// Lets a class that inherits this face offer the drawing calls as its own methods, while the
// picture's state stays in the CChartDrawing object that Drawing() returns. The signatures repeat
// those of CChartDrawing, default argument included, so a change there has to be made here as
// well. Forward declarations are enough for the two classes named here, because they appear only
// as references and pointers.
class CChartDrawing;
class CTimeKey;

class CChartDrawingFace : public CChartFace<CChartDrawingFace> {
 public:
  CChartDrawing& Drawing();
  // The const overload hands out a const drawing, so the const methods of the face can reach only
  // its const side.
  const CChartDrawing& Drawing() const;

  int32_t LayoutChartArea(CChartRect& rect);
  void LayoutPanes(const CChartRect& rect, int weight);
  void StoreTimeStripRect();
  void RescaleIfNeeded(int rescale);
  void UpdateScrollBar();

  void DrawPaneLegend(CChartDC& dc, int pane);
  void DrawPaneLegendLive(CChartDC& dc, int pane, int32_t bar, int series, uint32_t changeFlags);
  bool DrawTitleStrip(CChartDC& dc, const CTimeKey* time = nullptr);
  void DrawChangeArrow(CChartDC& dc, int32_t x, int32_t y, int direction);
  void DrawMarks(CChartDC& dc);
  void DrawHighLowLabels(CChartDC& dc);
  void DrawLastPriceLine(CChartDC& dc, int erase);
  // The position goes in by reference, so the call can change the caller's x and y.
  bool DrawValueCursor(int32_t& x, int32_t& y, int keep, CChartDC& dc);
  bool DrawValueCursorReadout(int32_t x, int32_t y, CChartDC& dc);
  void DrawSpreadWaiting(CChartDC& dc);
  std::string GetNameAndSymbol() const;
  std::string GetDateAndPeriodText() const;
  ChartColor GetLegendColor(int n) const;

  void UpdateChartFont(CChartDC& dc);
  void IncreaseFont();
  void DecreaseFont();
  void SetViewModeDefault(int32_t savedBarsOnScreen);
  void SetViewModeFull();

  void MarkSeriesStudies(int n, bool flag);
  void RecalcAllStudies(bool flag);
  void RemoveSeriesStudies(int n);
  void AlignSpreadSeries(int n);
  void ReloadAll();
  void RestartLoading();

  bool PaintLiveBar(CChartDC& dc, int32_t bar, int series, uint32_t changeFlags, bool barAdded,
                    std::vector<CChartRect>& regions);
};
