// The search sheet in the composed program: the child frame's "Search"
// command (10544) opens its sheet, and the pages act on the active frame.
#pragma once

class CCorvantiFrame;

void OpenFrameSearchSheet(CCorvantiFrame& frame);
void CloseFrameSearchSheet(CCorvantiFrame& frame);
