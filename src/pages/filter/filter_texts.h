// The large-trade filter page's strings.
#pragma once

// These ids are the keys of the table in RegisterFilterStrings; a new one needs a row there too.
enum EFilterText {
  kIdsFilterVolume = 23100,
  kIdsFilterTurnover = 23111,
  kIdsFilterDate = 23115,
  kIdsFilterColStock = 23120,
  kIdsFilterColPrice = 23121,
  kIdsFilterColVolume = 23122,
  kIdsFilterColTurnover = 23123,
  kIdsFilterWarrant = 23124,
  kIdsFilterStock = 23125,
  kIdsFilterCondition = 33442,
};

void RegisterFilterStrings();
