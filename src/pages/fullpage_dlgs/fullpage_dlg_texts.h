// The strings of the full page's odd-lot, auction-session and signal dialogs.
#pragma once

enum EFullPageDlgText {
  kIdsOddLotTitle = 14351,
  kIdsOddLotColumns = 14352,  // "Price,Orders,Shares,"
  kIdsAuctionTitle = 14358,
  kIdsOddLotBidTc = 6001,
  kIdsOddLotAskTc = 6002,
  kIdsOddLotBidSc = 7001,
  kIdsOddLotAskSc = 7002,
  kIdsSignalDate = 23115,
  kIdsSignalSymbol = 16583,
  kIdsSignalName = 33433,
  kIdsSignalTitle = 34470,
  kIdsSignalUpward = 34471,
  kIdsSignalDownward = 34472,
  kIdsSignalDisclaimer1 = 34473,
  kIdsSignalDisclaimer2 = 34474,
  kIdsSignalTimeOut = 34475,
};

void RegisterFullPageDlgStrings();
