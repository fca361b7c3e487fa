/*
 * Hosts a chart page in a top-level window and counts such windows by scanning the application's
 * top-level widgets, so no separate counter has to be kept in step.
 */
#include "chart/ui/float_chart_wnd.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "chart/chart_setup.h"
#include "chart/ui/chart_view_wnd.h"
#include "platform/ui/ui_text.h"

int CFloatChartWnd::OpenCount() {
  int count = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* wnd = qobject_cast<CFloatChartWnd*>(top); wnd && !wnd->IsClosing()) ++count;
  return count;
}

CFloatChartWnd::CFloatChartWnd(CChartViewWnd* view) : m_view(view) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (view) {
    view->setParent(this);
    layout->addWidget(view);
  }
  resize(640, 420);
  setWindowTitle(GetTitle());
}

CFloatChartWnd::~CFloatChartWnd() = default;

// The QPointer turns null once the view is destroyed, and the title is then empty.
QString CFloatChartWnd::GetTitle() const { return m_view ? UiText(m_view->Setup().GetCaptionText()) : QString(); }
