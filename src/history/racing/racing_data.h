// Horse-racing data of a connection: odds, the two race-data objects, pair
// data and the share table. Login makes them (after the item table and the
// symbol directory, whose client-id counter and lookups they use); the
// disconnect deletes them.
#pragma once

#include "history/racing/horse_data.h"
#include "history/racing/horse_odds_data.h"
#include "history/racing/horse_pair_data.h"
#include "history/racing/horse_race_data.h"
#include "history/racing/horse_share_table.h"

// The objects of the current connection, or null. which: 0 or 1 (any other
// value reads as null and is not stored).
// The pointer is borrowed: the owner of the object (the link's data services,
// or a test) registers it and clears it before the object goes.
CHorseOddsData* GetHorseOddsData();
void SetHorseOddsData(CHorseOddsData* data);
CHorseRaceData* GetHorseRaceData(int which);
void SetHorseRaceData(int which, CHorseRaceData* data);
CHorsePairData* GetHorsePairData();
void SetHorsePairData(CHorsePairData* data);
CHorseShareTable* GetHorseShareTable();
void SetHorseShareTable(CHorseShareTable* table);
