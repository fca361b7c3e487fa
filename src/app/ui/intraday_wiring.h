// The intraday page in the composed program: its view class and the tab
// caption the page commands ask for.
#pragma once

class CMainFrame;
class CCorvantiView;

// The today's-trades window, made hidden with the main frame.
void CreateTodayTradesWindow(CMainFrame& frame);
