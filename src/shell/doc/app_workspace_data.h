// What the application carries through every workspace it loads and saves:
// the currency-difference map (currency code to "sell|buy" differences, filled
// by the forex page) and the main frame's records. One per process, used on
// the user-interface thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shell/doc/main_frame_block.h"

struct CAppWorkspaceData {
  // Entries read from a workspace are added to those already there.
  std::map<std::string, std::string> currencyDifferences;
  std::vector<CMainFrameRecord> mainFrameRecords;
};

CAppWorkspaceData& GetAppWorkspaceData();
