// The in-place editor in which the user types a comment over the chart, as
// the chart view sees it. The window supplies it; without one the view
// places no typed comments. Texts cross it as UTF-8; rectangles are in the
// view's client pixels.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_dc.h"

struct LogFont;

class CChartCommentEditor {
 public:
  virtual ~CChartCommentEditor() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string GetText() const = 0;
  virtual void SelectAll() = 0;
  virtual void SetFont(const LogFont& font) = 0;
  // Moves the top-left corner, keeping the size.
  virtual void MoveTo(CChartPoint topLeft) = 0;
  // Resizes to the text, keeping the top-left corner.
  virtual void FitToText() = 0;
  virtual CChartRect GetRect() const = 0;
  // Shown: enabled and given the keyboard focus; hidden: disabled too.
  virtual void Show(bool show) = 0;
  virtual bool IsVisible() const = 0;
};
