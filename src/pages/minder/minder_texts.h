// The minder page's strings, in three languages.
#pragma once

#include <string>

namespace minder {

enum EText : int {
  kIdsName = 33433,
  kIdsLastTrade = 10417,
  kIdsVolume = 23122,
  kIdsBid = 5001,
  kIdsAsk = 5002,
  kIdsHigh = 5010,
  kIdsLow = 5011,
  kIdsChange = 5007,
  kIdsChangePercent = 5006,
  kIdsSoundAlarm = 11016,
  kIdsPopupMinder = 11015,
  kIdsDeleteTip = 33391,
  kIdsSaveToFileTip = 3010,
  kIdsLimitMinder = 16609,
  kIdsSymbol = 16583,
  kIdsOk = 130,
  kIdsCancel = 131,
  kIdsDelete = 571,
};

// The caption string of grid column 1-17 (0 for the symbol column).
int ColumnCaptionId(int column);

void RegisterMinderStrings();
// The text of `id` in the current language.
std::string MinderText(int id);

}  // namespace minder
