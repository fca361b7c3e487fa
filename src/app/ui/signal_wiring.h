// The trade-signal systems in the composed program: their notice windows,
// alert sound and parameter dialogs, and a chart's commands that add a
// system or open the dialog of the one selected.
#pragma once

class CChartViewWnd;

// Once, when the program is composed.
void InstallTradeSignalWindows();
// After the study factory: chart files and copies make the systems.
void InstallTradeSignalArchive();
// The parameters of the system selected on the window's price pane.
void EditChartSignalParams(CChartViewWnd& wnd, const void* selected);
