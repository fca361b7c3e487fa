// The full page's live side as the program installs it: records bind what
// an entry controls, values reach their gadgets, and entering a symbol
// empties what the entry controlled.
#pragma once

#include "pages/fullpage/ui/fullpage_view.h"

void InstallFullPageLiveHooks(CCorvantiViewFullpage::Hooks& hooks);
