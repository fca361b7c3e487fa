// A synthetic race meeting: races 1 to 4 of 14 horses each, served as the
// quote network serves racing data. Each race has an "R<r>A" record whose
// item id heads a block of records at fixed offsets (selections, names,
// amounts, per-horse values, pair values, pool totals); "R<r>QP",
// "JC<r>D1" and "JCWOTN<r>" head blocks of their own; per-horse items
// R<r>W.<h> / R<r>P.<h> and pair items R<r>Q<i>.<j> are plain symbols with
// the odds as the last price ('3') and the pool amount as the volume ('6').
// Every value is a fixed function of race, horse and offset (README.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "seed.h"

namespace qs {

inline constexpr int kRacingRaces = 4;
inline constexpr int kRacingHorses = 14;

// Item ids of the heads of a race's blocks.
inline std::uint32_t RacingRaceItem(int race) { return 100000u + static_cast<std::uint32_t>(race) * 10000u; }
inline std::uint32_t RacingQpItem(int race) { return RacingRaceItem(race) + 1000; }
inline std::uint32_t RacingMatrixItem(int race) { return RacingRaceItem(race) + 2000; }
inline std::uint32_t RacingWinItem(int race) { return RacingRaceItem(race) + 3000; }

// Values of the meeting, in the texts the records carry.
double RacingWinOdds(int race, int horse);    // R<r>W.<h>, and the per-horse records of R<r>A
double RacingPlaceOdds(int race, int horse);  // R<r>P.<h>
double RacingPairValue(int race, int first, int second);
double RacingMatrixValue(int race, int cell);  // JC<r>D1 + cell (1-196)
double RacingJcwValue(int race, int index);    // JCWOTN<r> + index (0-13)
std::int64_t RacingWinAmount(int race, int horse);
std::int64_t RacingPlaceAmount(int race, int horse);
std::int64_t RacingQuinellaAmount(int race, int first, int second);
int RacingSelection(int race, int which);  // which: 0, 1 (first records), 2, 3 (second records)
std::string RacingName(int race, int horse, bool english);

// Appends the meeting's symbols to a seed (after the seed's own, so the
// random walk of those stays as it was).
void AddRacingMeeting(Seed& seed);
// The whole record of an item id inside one of the meeting's blocks; nothing
// for other ids (the block heads included: they are ordinary instruments).
std::optional<std::string> RacingRecord(std::uint32_t item_id);
// The head item id of the block an id of RacingRecord belongs to.
std::uint32_t RacingBlockHead(std::uint32_t item_id);

}  // namespace qs
