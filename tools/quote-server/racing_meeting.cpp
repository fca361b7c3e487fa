/*
 * Serves the race meeting by two paths that draw on the same small formulas. AddRacingMeeting
 * turns them into seed symbols, one for each block head, horse and ordered pair of horses.
 * RacingRecord answers for ids between the heads: RacingBlockHead rounds an id down to its block,
 * the block's place within the race picks the kind of record, and the offset picks the value.
 * Nothing is kept but constant tables, so a record is computed afresh at each request and calls
 * may come in any order.
 */
#include "racing_meeting.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "market.h"

namespace qs {
namespace {

// The pair records of the QP pool: offset and pairs in group order. The A
// pool carries the same records 432 further on, with two of them different.
struct PairRecord {
  int offset;
  std::vector<std::pair<int, int>> pairs;
};

// The offsets run from 8 to 35 without a gap, and the records hold each of the 91 pairs of 14
// horses once, lower number first. A pair's place in its record fixes its position in the text, so
// reordering a row moves values.
const std::vector<PairRecord>& QpLayout() {
  static const std::vector<PairRecord> layout = {
      {8, {{1, 2}, {1, 3}, {1, 4}, {1, 5}}},
      {9, {{1, 6}}},
      {22, {{1, 7}, {1, 8}, {1, 9}, {1, 10}}},
      {23, {{1, 11}, {1, 12}, {1, 13}, {1, 14}}},
      {11, {{2, 3}, {2, 4}, {2, 5}, {2, 6}}},
      {24, {{2, 7}, {2, 8}, {2, 9}, {2, 10}}},
      {25, {{2, 11}, {2, 12}, {2, 13}, {2, 14}}},
      {13, {{3, 4}, {3, 5}, {3, 6}}},
      {26, {{3, 7}, {3, 8}, {3, 9}, {3, 10}}},
      {27, {{3, 11}, {3, 12}, {3, 13}, {3, 14}}},
      {15, {{4, 5}, {4, 6}}},
      {28, {{4, 7}, {4, 8}, {4, 9}, {4, 10}}},
      {29, {{4, 11}, {4, 12}, {4, 13}, {4, 14}}},
      {17, {{5, 6}}},
      {30, {{5, 7}, {5, 8}, {5, 9}, {5, 10}}},
      {31, {{5, 11}, {5, 12}, {5, 13}, {5, 14}}},
      {32, {{6, 7}, {6, 8}, {6, 9}, {6, 10}}},
      {33, {{6, 11}, {6, 12}, {6, 13}, {6, 14}}},
      {34, {{7, 8}, {7, 9}, {7, 10}, {7, 11}}},
      {35, {{7, 12}, {7, 13}, {7, 14}}},
      {10, {{8, 9}}},
      {12, {{8, 10}, {9, 10}}},
      {14, {{8, 11}, {9, 11}, {10, 11}}},
      {16, {{8, 12}, {9, 12}, {10, 12}, {11, 12}}},
      {18, {{8, 13}, {9, 13}, {10, 13}, {11, 13}}},
      {19, {{12, 13}}},
      {20, {{8, 14}, {9, 14}, {10, 14}, {11, 14}}},
      {21, {{12, 14}, {13, 14}}},
  };
  return layout;
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Pair values in five-character groups: the value in four, then a blank.
std::string PairRecordText(int race, const std::vector<std::pair<int, int>>& pairs) {
  std::string out;
  for (const auto& [a, b] : pairs) {
    if (!out.empty()) out.push_back(' ');
    char buf[16];
    // Pair values run from 5.0 to 49.5, so width 4 holds them all; those below 10 get a leading
    // blank, which keeps the groups aligned.
    std::snprintf(buf, sizeof buf, "%4.1f", RacingPairValue(race, a, b));
    out += buf;
  }
  return out;
}

std::optional<std::string> PairRecordAt(int race, int offset, bool aPool) {
  for (const PairRecord& r : QpLayout()) {
    const int at = r.offset + (aPool ? 432 : 0);
    if (at != offset) continue;
    std::vector<std::pair<int, int>> pairs = r.pairs;
    // The order within a pair changes its value, since RacingPairValue weighs the first horse by 3
    // and the second by 5: in race 1, 8 and 9 give 43.0, while 9 and 8 give 42.0.
    if (aPool && at == 442) pairs = {{9, 8}};
    if (aPool && at == 444) pairs = {{10, 8}, {10, 9}, {8, 10}, {9, 10}};
    return PairRecordText(race, pairs);
  }
  return std::nullopt;
}

// Adds a per-horse amount over the whole field. For race 1 the win amounts come to 10000 * (105 +
// 14) = 1190000.
std::int64_t Sum(int race, std::int64_t (*amount)(int, int)) {
  std::int64_t total = 0;
  for (int h = 1; h <= kRacingHorses; ++h) total += amount(race, h);
  return total;
}

std::int64_t QuinellaTotal(int race) {
  std::int64_t total = 0;
  for (int i = 1; i <= kRacingHorses; ++i)
    for (int j = i + 1; j <= kRacingHorses; ++j) total += RacingQuinellaAmount(race, i, j);
  return total;
}

std::optional<std::string> RaceBlockRecord(int race, int offset) {
  // Names sit in steps of four from offset 23, two records per horse: 23 is horse 1 TC, 24 is
  // horse 1 EN, and 76 is horse 14 EN. The other two offsets of each step fall through to no
  // record.
  if (offset >= 19 + 4 && offset <= 19 + 4 * kRacingHorses + 1 && (offset - 19) % 4 <= 1)
    return RacingName(race, (offset - 19) / 4, (offset - 19) % 4 == 1);
  // Win odds take the even offsets 568 to 594, so 570 is horse 2; odd offsets in between have no
  // record.
  if (offset >= 568 && offset < 568 + 2 * kRacingHorses && offset % 2 == 0)
    return Fixed(RacingWinOdds(race, (offset - 568) / 2 + 1), 1);
  if (offset >= 440 && offset <= 467) return PairRecordAt(race, offset, true);
  switch (offset) {
    case 111: return std::to_string(RacingSelection(race, 0));
    case 116: return std::to_string(RacingSelection(race, 1));
    case 118: return std::to_string(RacingSelection(race, 2));
    case 486: return std::to_string(RacingSelection(race, 3));
    case 564: return "$" + FormatGrouped(Sum(race, RacingWinAmount) + Sum(race, RacingPlaceAmount));
    case 559: return "$" + FormatGrouped(Sum(race, RacingWinAmount));
    case 110: return "$" + FormatGrouped(Sum(race, RacingPlaceAmount));
    case 422: return "$" + FormatGrouped(QuinellaTotal(race));
    default: return std::nullopt;
  }
}

SymbolSeed Symbol(const std::string& code, std::uint32_t item, const std::string& fields, double price,
                  std::int64_t volume) {
  SymbolSeed s;
  s.code = code;
  s.alt = code;
  s.name = code;
  s.type = 'R';
  s.market_id = 9;
  s.market = "RACING";
  s.item_id = item;
  s.fields = fields;
  s.decimals = 1;
  // Prices are whole tenths here, to match the one decimal set above. Adding 0.5 before the cut
  // rounds to the nearest tenth, so a product that lands just under a whole number isn't lowered
  // by one.
  s.price = static_cast<std::int64_t>(price * 10 + 0.5);
  s.prev_close = s.price;
  s.open = s.price;
  s.volume = volume;
  s.moves = false;
  return s;
}

}  // namespace

// The remainder keeps win odds between 2.0 and 10.0 in half steps; race 1, horse 1 gives 8 % 17 =
// 8, hence 6.0.
double RacingWinOdds(int race, int horse) { return 2.0 + ((race * 5 + horse * 3) % 17) * 0.5; }
double RacingPlaceOdds(int race, int horse) { return 1.0 + ((race + horse * 2) % 9) * 0.2; }
double RacingPairValue(int race, int first, int second) {
  return 5.0 + ((race * 7 + first * 3 + second * 5) % 90) * 0.5;
}
double RacingMatrixValue(int race, int cell) {
  // Cells count from 1, row by row: cell 15 is row 2, column 1, which in race 1 gives 1.0 + 3 *
  // 0.5 = 2.5.
  const int row = (cell - 1) / kRacingHorses + 1;
  const int column = (cell - 1) % kRacingHorses + 1;
  return 1.0 + ((row * column + race) % 40) * 0.5;
}
double RacingJcwValue(int race, int index) { return 1.5 + ((race + index * 7) % 13) * 0.5; }
std::int64_t RacingWinAmount(int race, int horse) { return 10000 * (horse + race); }
std::int64_t RacingPlaceAmount(int race, int horse) { return 5000 * (horse + race); }
std::int64_t RacingQuinellaAmount(int race, int first, int second) { return 1000 * (first + second + race); }
int RacingSelection(int race, int which) {
  static const int kFirst[4] = {3, 7, 5, 9};
  // The result stays within 1 to 14, and the four starting numbers differ, so a race's four
  // selections are different horses: 4, 8, 6 and 10 in race 1.
  return (kFirst[which & 3] + race - 1) % kRacingHorses + 1;
}
std::string RacingName(int race, int horse, bool english) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "R%dH%02d %s", race, horse, english ? "EN" : "TC");
  return buf;
}

// Ids of horse and pair symbols start 5000 above the race item, clear of the four record blocks,
// and end below the next race: race 1 runs up to 117413, race 2 starts at 120000.
void AddRacingMeeting(Seed& seed) {
  for (int r = 1; r <= kRacingRaces; ++r) {
    const std::string race = std::to_string(r);
    seed.symbols.push_back(Symbol("R" + race + "A", RacingRaceItem(r), "3", 1, 0));
    seed.symbols.push_back(Symbol("R" + race + "QP", RacingQpItem(r), "3", 1, 0));
    seed.symbols.push_back(Symbol("JC" + race + "D1", RacingMatrixItem(r), "3", 1, 0));
    // The head's own record is the block's first value (index 0).
    seed.symbols.push_back(Symbol("JCWOTN" + race, RacingWinItem(r), "3", RacingJcwValue(r, 0), 0));
    for (int h = 1; h <= kRacingHorses; ++h) {
      const std::string horse = std::to_string(h);
      seed.symbols.push_back(Symbol("R" + race + "W." + horse, RacingRaceItem(r) + 5000 + h, "36", RacingWinOdds(r, h),
                                    RacingWinAmount(r, h)));
      seed.symbols.push_back(Symbol("R" + race + "P." + horse, RacingRaceItem(r) + 5100 + h, "36",
                                    RacingPlaceOdds(r, h), RacingPlaceAmount(r, h)));
      // A pair under either horse: the terminal's quinella charts of horse
      // h ask for R<r>Q<h>.<j> of every other horse j.
      for (int j = 1; j <= kRacingHorses; ++j) {
        if (j == h) continue;
        // Both orders of a pair get their own code and id but share price and amount, so the
        // horses are sorted first: R1Q3.5 and R1Q5.3 both stand at 25.5.
        const int low = std::min(h, j), high = std::max(h, j);
        seed.symbols.push_back(Symbol("R" + race + "Q" + horse + "." + std::to_string(j),
                                      RacingRaceItem(r) + 6000 + h * 100 + j, "36", RacingPairValue(r, low, high),
                                      RacingQuinellaAmount(r, low, high)));
      }
    }
  }
}

std::uint32_t RacingBlockHead(std::uint32_t item_id) {
  // Ids outside the meeting give 0, which no block uses as its head. This test must come before
  // the subtraction below, which is unsigned and would wrap for smaller ids.
  if (item_id < RacingRaceItem(1) || item_id >= RacingRaceItem(kRacingRaces + 1)) return 0;
  return item_id - (item_id - RacingRaceItem(1)) % 1000;
}

std::optional<std::string> RacingRecord(std::uint32_t item_id) {
  const std::uint32_t head = RacingBlockHead(item_id);
  if (head == 0 || head == item_id) return std::nullopt;
  // Item 123005 has head 123000, hence race 2 and offset 5; the third thousand above the race item
  // then leads to RacingJcwValue(2, 5), which gives 7.0.
  const int race = static_cast<int>((head - RacingRaceItem(0)) / 10000);
  const int offset = static_cast<int>(item_id - head);
  switch ((head - RacingRaceItem(race)) / 1000) {
    case 0: return RaceBlockRecord(race, offset);
    case 1:
      if (offset == 1) return "$" + FormatGrouped(QuinellaTotal(race));
      return PairRecordAt(race, offset, false);
    case 2:
      if (offset >= 1 && offset <= kRacingHorses * kRacingHorses) return Fixed(RacingMatrixValue(race, offset), 1);
      return std::nullopt;
    case 3:
      // Offset 0 can't arrive here, as heads have already been turned away; that value is the
      // price of the JCWOTN symbol.
      if (offset < kRacingHorses) return Fixed(RacingJcwValue(race, offset), 1);
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace qs
