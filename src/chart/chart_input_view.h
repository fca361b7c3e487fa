// What the chart's mouse-and-keys part asks of the chart view beyond the
// panes and layout it is handed: the bars and the visible range, repaints, the drawing objects and
// comment editing the clicks reach, and the data list's read-out. The view
// answers it.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_dc.h"
#include "history/core/timekey.h"

class CChartViewTools;
class CPriceSeries;

class IChartInputView {
 public:
  // The part that reads it owns it.
  virtual ~IChartInputView() = default;

  // ---- bars and the visible range ----
  virtual bool HasTimeAxis() const = 0;
  // A load shows its receiving display: the mouse does nothing meanwhile.
  virtual bool IsReceivingDisplay() const = 0;
  virtual int32_t GetFirstVisibleBar() const = 0;
  virtual int32_t GetLastVisibleBar() const = 0;
  virtual int32_t GetPositionCount() const = 0;
  virtual CPriceSeries* GetSeries(int n) const = 0;
  virtual double GetBarValue(int n, int code, int32_t position) const = 0;
  virtual CTimeKey GetBarTime(int32_t position) const = 0;
  virtual std::string GetSymbol() const = 0;
  // Per change and per tick periods.
  virtual bool IsTickPeriod() const = 0;
  // The time as the tooltips show it, in the view's period, with the year.
  virtual std::string FormatBarTime(const CTimeKey& key) const = 0;

  // ---- the visible range (the scrolling part moves it otherwise) ----
  virtual void SetVisibleRange(int32_t first, int32_t last) = 0;

  // ---- the window ----
  // 1 recomputes the axis entries and the value scales, 0 only repaints.
  virtual void Redraw(int rescale) = 0;
  // The cross-hair moved: the window repaints its overlay.
  virtual void RefreshCursor() = 0;
  virtual void ShowMessage(int id, const std::string& text) = 0;

  // ---- drawing objects and comments ----
  virtual CChartViewTools& Tools() = 0;
  // The comment editor and a numbered comment take a click whole (true).
  virtual bool OnCommentButtonDown(CChartPoint point) = 0;
  virtual void EndCommentDrag() = 0;
  // The date of the numbered comment under the point; empty for none.
  virtual std::string NumberedCommentTip(CChartPoint point) const = 0;
  virtual void EditComment() = 0;
  virtual void EditMark() = 0;
  // The Delete key: the selected drawing object, comment and mark go.
  virtual void DeleteSelection() = 0;

  // ---- the context menus ----
  // What the menus mark their commands by: served by the window, enabled
  // and checked by the view.
  virtual bool IsMenuCommandServed(int id) const = 0;
  virtual bool IsChartCommandEnabled(int id) const = 0;
  virtual bool IsChartCommandChecked(int id) const = 0;
  // The login's rights, as the menus test them (HasAccessFlag).
  virtual std::string AccessFlags() const = 0;
  virtual bool IsLoggedIn() const = 0;
  // The mark (1) or else the comment (2) under the point becomes the
  // selected one; 0 when there is neither.
  virtual int SelectCommentOrMarkAt(CChartPoint point) = 0;

  // ---- the data list ----
  virtual bool IsDataListShown() const = 0;
  virtual void UpdateValueReadout(CChartPoint point) = 0;
};
