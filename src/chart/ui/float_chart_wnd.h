// A chart page in a window of its own, outside the child frames: the
// chart copied by "Copy To New Float Window". At most five are open at a
// time.
#pragma once

#include <QtCore/QPointer>

#include "shell/ui/float_wnd.h"

class CChartViewWnd;

class CFloatChartWnd : public CFloatWnd {
  Q_OBJECT

 public:
  static constexpr int kMaxOpen = 5;
  // Floating chart windows open now (closing ones not counted).
  static int OpenCount();
  // Whether another may open.
  static bool CanOpen() { return OpenCount() < kMaxOpen; }

  // Takes the chart window as its content (it becomes the child).
  explicit CFloatChartWnd(CChartViewWnd* view);
  ~CFloatChartWnd() override;

  CChartViewWnd* GetView() const { return m_view; }
  // The chart's caption.
  QString GetTitle() const override;

 private:
  QPointer<CChartViewWnd> m_view;
};
