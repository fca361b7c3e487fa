// Names of the quote field ids the store tests by number. The numbers are the
// keys on the wire, in item keys and in saved pages and must not change.
//
// Ids below 128 are feed items (the id is the feed character's code, and '?'
// is the whole record of an item id); 128 to 255 and the few derived ids from
// 282 up are computed locally or read from the symbol record; the other ids
// from 256 up are numbered fields the server sends by number.
#pragma once

// The whole record of an item id (key '#' and nine digits).
inline constexpr int kFieldWholeRecord = 63;
inline constexpr int kFirstDerivedField = 128;
inline constexpr int kLastDerivedByteField = 255;
inline constexpr int kFirstNumberedField = 256;
// A derived id of the byte range (its item is found by bit in the symbol's
// index entry, and a symbol record can list it in one byte).
inline constexpr bool IsDerivedByteField(int fieldId) {
  return fieldId >= kFirstDerivedField && fieldId <= kLastDerivedByteField;
}

// Update times written on every price update of kind 2.
inline constexpr int kFieldTimeGmt = 128;
inline constexpr int kFieldTime = 161;

// Prices.
inline constexpr int kFieldBid = 129;
inline constexpr int kFieldAsk = 130;
inline constexpr int kFieldBidAsk = 131;
inline constexpr int kFieldMid = 132;
inline constexpr int kFieldLast = 133;  // last trade
// Bid or last trade, ask or last trade (what a price column shows).
inline constexpr int kFieldBidOrLast = 162;
inline constexpr int kFieldAskOrLast = 163;
// Last 1 to Last 9: the previous trade prices, newest first.
inline constexpr int kFieldLast1 = 134;
inline constexpr int kFieldLast2 = 135;
inline constexpr int kFieldLast3 = 136;
inline constexpr int kFieldLast4 = 137;
inline constexpr int kFieldLast5 = 170;
inline constexpr int kFieldLast6 = 171;
inline constexpr int kFieldLast7 = 172;
inline constexpr int kFieldLast8 = 173;
inline constexpr int kFieldLast9 = 174;
// Nominal 1 and 2: the last two different trade prices.
inline constexpr int kFieldNominal1 = 207;
inline constexpr int kFieldNominal2 = 208;

// Changes and reference prices.
inline constexpr int kFieldPercentChange = 139;
inline constexpr int kFieldChange = 140;
inline constexpr int kFieldPreviousClose = 153;
inline constexpr int kFieldOpen = 154;
inline constexpr int kFieldOpenInterest = 155;
inline constexpr int kFieldSettlement = 160;

// The day's range and volumes.
inline constexpr int kFieldHigh = 144;
inline constexpr int kFieldLow = 145;
inline constexpr int kFieldHighLow = 146;
inline constexpr int kFieldCumVolume = 147;        // total volume of the day
inline constexpr int kFieldCumTurnover = 148;      // total turnover of the day
inline constexpr int kFieldTradedVolume = 190;     // volume of the last trade
inline constexpr int kFieldDayRange = 298;         // high - low
inline constexpr int kFieldDayRangePercent = 299;  // high - low against the previous close

// Read from the symbol record.
inline constexpr int kFieldMarket = 141;
inline constexpr int kFieldName = 142;
inline constexpr int kFieldFurtherCode = 143;
inline constexpr int kFieldContractMonth = 175;  // of a futures code

// Single values sent by one feed character each.
inline constexpr int kFieldDollarValue = 138;      // '$'
inline constexpr int kFieldCaretValue = 184;       // '^'
inline constexpr int kFieldUnderscoreValue = 185;  // '_'
inline constexpr int kFieldBacktickValue = 186;    // '`'
inline constexpr int kFieldJValue = 187;           // 'J'
inline constexpr int kFieldKValue = 188;           // 'K'
inline constexpr int kFieldSpread = 210;           // C/B spread
inline constexpr int kFieldSpreadText = 211;       // in its place for the Chinese interfaces
inline constexpr int kField52WeekHighLow = 183;

// Instrument figures, chosen by the instrument type (stocks / warrants).
inline constexpr int kFieldShares = 176;  // 'q' of a stock
inline constexpr int kFieldEps = 177;     // 'r' pair of a stock
inline constexpr int kFieldEpsSecond = 178;
inline constexpr int kFieldEpsPair = 179;
inline constexpr int kFieldPeRatio = 180;  // 's' pair of a stock
inline constexpr int kFieldYield = 181;
inline constexpr int kFieldPeYieldPair = 182;
inline constexpr int kFieldOptionStrike = 169;      // 'S' of the option records
inline constexpr int kFieldStrikeConversion = 212;  // 's' pair of a warrant
inline constexpr int kFieldStrikePrice = 213;
inline constexpr int kFieldConversionRatio = 214;
inline constexpr int kFieldPremiumGearing = 215;  // 'r' pair of a warrant
inline constexpr int kFieldPremium = 216;
inline constexpr int kFieldGearing = 217;
inline constexpr int kFieldExpiryDate = 218;  // 'q' of a warrant
// Numbered fields: a factor the server sends, and gearing scaled by it
// (|factor| x gearing / 100, computed here and kept with the feed items).
inline constexpr int kFieldGearingFactor = 271;
inline constexpr int kFieldEffectiveGearing = 278;
// Shares x last trade price.
inline constexpr int kFieldShareValue = 288;

// Market depth. Level 1 volumes, the pair of them as the '|' field sends it,
// and levels 2 to 5 of prices and volumes (bid and ask alternate: 191 bid 2,
// 192 ask 2, 193 bid 3 ...; 199 bid volume 2, 200 ask volume 2 ...).
inline constexpr int kFieldBidVolume = 151;
inline constexpr int kFieldAskVolume = 152;
inline constexpr int kFieldPairBidVolume = 149;
inline constexpr int kFieldPairAskVolume = 150;
inline constexpr int kFieldBid2 = 191;
inline constexpr int kFieldAsk2 = 192;
inline constexpr int kFieldBid3 = 193;
inline constexpr int kFieldAsk3 = 194;
inline constexpr int kFieldBid4 = 195;
inline constexpr int kFieldAsk4 = 196;
inline constexpr int kFieldBid5 = 197;
inline constexpr int kFieldAsk5 = 198;
inline constexpr int kFieldBidVolume2 = 199;
inline constexpr int kFieldAskVolume2 = 200;
inline constexpr int kFieldBidVolume3 = 201;
inline constexpr int kFieldAskVolume3 = 202;
inline constexpr int kFieldBidVolume4 = 203;
inline constexpr int kFieldAskVolume4 = 204;
inline constexpr int kFieldBidVolume5 = 205;
inline constexpr int kFieldAskVolume5 = 206;
// Five-value (options) or ten-value level lists: queue counts and volumes.
inline constexpr int kFieldBuyQueue = 156;
inline constexpr int kFieldSellQueue = 157;
inline constexpr int kFieldBuyQueueVolume = 158;
inline constexpr int kFieldSellQueueVolume = 159;
// Depth texts of levels 1 to 5 and 6 to 10.
inline constexpr int kFieldDepth1 = 164;
inline constexpr int kFieldDepth2 = 165;
inline constexpr int kFieldDepth3 = 166;
inline constexpr int kFieldDepth4 = 167;
inline constexpr int kFieldDepth5 = 168;
inline constexpr int kFieldDepth6 = 282;
inline constexpr int kFieldDepth7 = 283;
inline constexpr int kFieldDepth8 = 284;
inline constexpr int kFieldDepth9 = 285;
inline constexpr int kFieldDepth10 = 286;
