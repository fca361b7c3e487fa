// The intraday page in the composed program: its view class, the tab
// caption the page commands ask for and the quick bar's linked symbols.
#pragma once

class CMainFrame;
class CCorvantiView;
class CCorvantiViewIntraDay;

CCorvantiViewIntraDay* AsIntraDay(CCorvantiView* view);
void SetIntradayPageTabCaption(CCorvantiView* view);
void WireIntradayQuickBar(CMainFrame& frame);
// The today's-trades window, made hidden with the main frame.
void CreateTodayTradesWindow(CMainFrame& frame);
