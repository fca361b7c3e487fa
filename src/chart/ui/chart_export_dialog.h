// The save dialog and error box of the chart's data export.
#pragma once

class CCorvantiViewChart;
class QWidget;

// Gives the chart's export hooks a save-file dialog and an error box over
// `parent`. The access flags stay with whoever knows the login reply.
void InstallChartExportDialogs(CCorvantiViewChart& chart, QWidget* parent);
