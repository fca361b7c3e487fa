// How many series a chart view holds: its main symbol's and two more.
#pragma once

constexpr int kChartSeriesSlots = 3;
