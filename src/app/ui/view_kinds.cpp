/*
 * Tests a page view's kind with qobject_cast, which gives null for a null view too, so callers
 * check each result before use.
 */
#include "app/ui/view_kinds.h"

#include "chart/ui/chart_view_wnd.h"
#include "pages/intraday/ui/intraday_view.h"
#include "pages/monitor/ui/monitor_view.h"

CChartViewWnd* AsChartWindow(CCorvantiView* view) { return qobject_cast<CChartViewWnd*>(view); }

CCorvantiViewMonitor* AsMonitor(CCorvantiView* view) { return qobject_cast<CCorvantiViewMonitor*>(view); }

CCorvantiViewIntraDay* AsIntraDay(CCorvantiView* view) { return qobject_cast<CCorvantiViewIntraDay*>(view); }
