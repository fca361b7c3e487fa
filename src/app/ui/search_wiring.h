// The search sheet in the composed program: the child frame's "Search"
// command (10544) opens its sheet, and the pages act on the active frame.
#pragma once

#include <memory>

class CCorvantiFrame;
class CProgramFrameRef;
class ISearchPageHost;

// What every search sheet of the program asks (it holds nothing of its
// own, so one serves every sheet).
std::unique_ptr<ISearchPageHost> MakeProgramSearchPageHost(const CProgramFrameRef& frame);
// `host` outlives the sheet.
void OpenFrameSearchSheet(CCorvantiFrame& frame, ISearchPageHost& host);
void CloseFrameSearchSheet(CCorvantiFrame& frame);
