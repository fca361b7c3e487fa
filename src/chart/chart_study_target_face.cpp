// The chart view's face of the study commands' target: what they ask beyond
// the view's own pane methods.
#include "chart/chart_view.h"
#include "chart/chart_volume.h"

// What the study commands ask beyond the panes (chart_study_target_face.cpp).
bool CCorvantiViewChart::RunVolumeChartType(int command) { return RunVolumeChartTypeCommand(*this, command); }
