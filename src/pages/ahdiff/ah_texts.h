// The A/H page's strings.
#pragma once

#include <string>

enum EAHText {
  kIdsAHName = 33433,
  kIdsAPClose = 16621,
  kIdsAPrice = 16622,
  kIdsHPClose = 16623,
  kIdsHPrice = 16624,
  kIdsAChange = 16625,
  kIdsAHDiff = 16626,
  kIdsHChange = 16627,
  kIdsAHDiffPercent = 16628,
  kIdsDiffHigh = 16630,
  kIdsDiffLow = 16632,
  kIdsDiffSma10 = 16634,
  kIdsDiffSma50 = 16635,
  kIdsDiffSma250 = 16636,
};

void RegisterAHStrings();
std::string AHText(int id);
// The caption of grid column 1..12; columns 2 and 4 by whether a live price came.
std::string AHCaption(int column, bool aPriceSeen, bool hPriceSeen);
