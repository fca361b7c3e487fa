// The trade-signal systems by the kind code the chart file and the chart
// menu name them with.
#pragma once

#include <memory>

#include "chart/chart_signal.h"

// Kind 0 the breakout system, 1 the swing system; null for another code.
std::unique_ptr<CTradeSignal> MakeTradeSignal(int kind);
