/*
 * Keeps one plain global pointer per racing object, two for the race data, all null until set.
 * Setters overwrite without deleting the previous object, and there is no locking.
 */
#include "history/racing/racing_data.h"

namespace {
CHorseOddsData* g_pHorseOdds = nullptr;
CHorseRaceData* g_pHorseRace[2] = {nullptr, nullptr};
CHorsePairData* g_pHorsePair = nullptr;
CHorseShareTable* g_pHorseShare = nullptr;
}  // namespace

CHorseOddsData* GetHorseOddsData() { return g_pHorseOdds; }
void SetHorseOddsData(CHorseOddsData* data) { g_pHorseOdds = data; }
// The check guards the two-element array against an index such as -1 or 2.
CHorseRaceData* GetHorseRaceData(int which) { return which == 0 || which == 1 ? g_pHorseRace[which] : nullptr; }
void SetHorseRaceData(int which, CHorseRaceData* data) {
  if (which == 0 || which == 1) g_pHorseRace[which] = data;
}
CHorsePairData* GetHorsePairData() { return g_pHorsePair; }
void SetHorsePairData(CHorsePairData* data) { g_pHorsePair = data; }
CHorseShareTable* GetHorseShareTable() { return g_pHorseShare; }
void SetHorseShareTable(CHorseShareTable* table) { g_pHorseShare = table; }
