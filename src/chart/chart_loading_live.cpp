// The live-bar manager as the chart's loading side reaches it when the
// view's data side is gone. Kept apart: the live-bar header's field names
// clash with the chart's own field codes.
#include "history/managers/live_bars.h"
#include "shell/view/view_client.h"

void ForgetChartLiveSeries(CPriceSeries& series, int32_t clientId, uint16_t tag1) {
  if (CLiveBarManager* live = GetLiveBarManager())
    live->RemoveSeries(series, CCorvantiViewWatcher(clientId, nullptr, tag1, 0));
}
