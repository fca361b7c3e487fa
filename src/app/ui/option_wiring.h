// The option page in the composed program: the child frame's and the
// quick bar's underlying, and the tab caption of a ".O" tab.
#pragma once

#include <string>

class CCorvantiView;

void SetOptionPageUnderlying(CCorvantiView* view, const std::string& symbol);
// False for a view that is no option page.
bool SetOptionPageTabCaption(CCorvantiView* view);
