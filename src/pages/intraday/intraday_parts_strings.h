// Texts of the price/volume bar window and the market profile, in the three
// interface languages.
#pragma once

enum : int {
  IDS_PRICE_STEP_RANGE = 7405,      // "The Price Step valid range is [%s to %s]."
  IDS_PRICE_VOLUME_LEGEND = 33404,  // "Price,Vol, B , A , X ,": the last three are the legend
};

// Adds the texts above to the string table (idempotent).
void RegisterIntradayPartsStrings();
