// Horse-racing data of a connection: odds, race cards (two of them), pair
// odds and the share table. Login makes them; the disconnect deletes them.
//
// Minimal for now: empty holders with their global pointers, so login and
// the disconnect can make and delete them in order. The racing work
// completes them (record parsing, watchers of the racing pages).
#pragma once

class CHorseOddsData {
 public:
  CHorseOddsData() = default;
  virtual ~CHorseOddsData() = default;
  CHorseOddsData(const CHorseOddsData&) = delete;
  CHorseOddsData& operator=(const CHorseOddsData&) = delete;
};

class CHorseRaceData {
 public:
  // which: 0 or 1, the two race-card holders.
  explicit CHorseRaceData(int /*which*/) {}
  virtual ~CHorseRaceData() = default;
  CHorseRaceData(const CHorseRaceData&) = delete;
  CHorseRaceData& operator=(const CHorseRaceData&) = delete;
};

class CHorsePairData {
 public:
  CHorsePairData() = default;
  virtual ~CHorsePairData() = default;
  CHorsePairData(const CHorsePairData&) = delete;
  CHorsePairData& operator=(const CHorsePairData&) = delete;
};

class CHorseShareTable {
 public:
  CHorseShareTable() = default;
  virtual ~CHorseShareTable() = default;
  CHorseShareTable(const CHorseShareTable&) = delete;
  CHorseShareTable& operator=(const CHorseShareTable&) = delete;
};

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
