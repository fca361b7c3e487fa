// The search sheet in the composed program: the child frame's "Search"
// command (10544) opens its sheet, and the pages act on the active frame.
#pragma once

struct CFramePageHooks;

void InstallSearchSheetHooks(CFramePageHooks& pages);
