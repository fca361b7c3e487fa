// The option page in the composed program: the child frame's and the
// quick bar's underlying, and the tab caption of a ".O" tab.
#pragma once

struct CFramePageHooks;

// Installs after the intraday page's hooks: the tab caption keeps theirs
// for other views.
void InstallOptionPageHooks(CFramePageHooks& pages);
