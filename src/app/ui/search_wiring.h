// The search sheet in the composed program: the child frame's "Search"
// command (10544) opens its sheet, and the pages act on the active frame.
#pragma once

struct CFramePageHooks;
struct CSearchPageHooks;

void InstallSearchSheetHooks(CFramePageHooks& pages);
// What every search sheet of the program is given.
CSearchPageHooks MakeSearchPageHooks();
