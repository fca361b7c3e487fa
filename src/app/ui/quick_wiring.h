// The quick bar in the composed program: its symbols reach the headline,
// monitor and intraday pages of the active tab.
#pragma once

class CMainFrame;

void WireQuickBar(CMainFrame& frame);
