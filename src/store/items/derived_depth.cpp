// Derived market-depth fields: per-level prices and volumes, the level lists
// of queue counts and volumes, and the per-level depth texts.

#include <string>

#include "store/fields/field_ids.h"
#include "store/items/derived_common.h"
#include "store/items/quote_item_table.h"

using derived::CDerivedContext;

namespace {

// Depth texts of levels 1 to 10.
constexpr int kDepthText[10] = {kFieldDepth1, kFieldDepth2, kFieldDepth3, kFieldDepth4, kFieldDepth5,
                                kFieldDepth6, kFieldDepth7, kFieldDepth8, kFieldDepth9, kFieldDepth10};

// Volume columns of a depth text: 1 bid, 3 ask. Count columns: 2 bid, 4 ask.
constexpr int kBidVolumeColumn = 1;
constexpr int kBidCountColumn = 2;
constexpr int kAskVolumeColumn = 3;
constexpr int kAskCountColumn = 4;

std::string FV(const std::string& value) { return CQuoteItemTable::FormatVolume(value); }

std::string Join(const std::string* values, int count) { return CDerivedContext::JoinList(values, count); }

// Level-1 volume sent on its own.
void OnLevelOneVolume(CDerivedContext& c, int field, int list) {
  c.Store(field, c.V());
  c.Store(list, CDerivedContext::ReplaceListValue(c.T(list), 0, c.V()));
}

// '(' and ')': volumes of levels 1 to 3.
void OnFirstThreeVolumes(CDerivedContext& c, bool bid) {
  const auto& record = c.Record();
  // Markets other than 3 send these in units, market 3 (and unknown symbols)
  // in thousands.
  const int flag = record.found && record.marketId != 3 ? 1 : 0;
  std::string values[3];
  for (int k = 0; k < 3; ++k) values[k] = c.DV(k);
  for (int k = 0; k < 3; ++k)
    c.WriteDepthColumn(kDepthText[k], values[k], bid ? kBidVolumeColumn : kAskVolumeColumn, flag);
  const int listField = bid ? kFieldBuyQueueVolume : kFieldSellQueueVolume;
  const std::string list = c.T(listField);
  std::string out[derived::kListValues];
  for (int k = 0; k < derived::kListValues; ++k) out[k] = k < 3 ? FV(values[k]) : CDerivedContext::D(list, k);
  c.Store(listField, Join(out, derived::kListValues));
  c.Store(bid ? kFieldBidVolume : kFieldAskVolume, out[0]);
  c.Store(bid ? kFieldBidVolume2 : kFieldAskVolume2, out[1]);
  c.Store(bid ? kFieldBidVolume3 : kFieldAskVolume3, out[2]);
}

// '[' and ']': volumes of levels 4 to 10.
void OnDeepVolumes(CDerivedContext& c, bool bid) {
  std::string values[7];
  for (int k = 0; k < 7; ++k) values[k] = c.DV(k);
  for (int k = 0; k < 7; ++k)
    c.WriteDepthColumn(kDepthText[3 + k], values[k], bid ? kBidVolumeColumn : kAskVolumeColumn, 0);
  const int listField = bid ? kFieldBuyQueueVolume : kFieldSellQueueVolume;
  const std::string list = c.T(listField);
  std::string out[derived::kListValues];
  for (int k = 0; k < derived::kListValues; ++k) out[k] = k < 3 ? CDerivedContext::D(list, k) : FV(values[k - 3]);
  c.Store(listField, Join(out, derived::kListValues));
  c.Store(bid ? kFieldBidVolume4 : kFieldAskVolume4, out[3]);
  c.Store(bid ? kFieldBidVolume5 : kFieldAskVolume5, out[4]);
}

// '<' and '>': queue counts of levels 3 to 10.
void OnDeepCounts(CDerivedContext& c, bool bid) {
  std::string values[8];
  for (int k = 0; k < 8; ++k) values[k] = c.DV(k);
  for (int k = 0; k < 8; ++k)
    c.WriteDepthColumn(kDepthText[2 + k], values[k], bid ? kBidCountColumn : kAskCountColumn, 0);
  const int listField = bid ? kFieldBuyQueue : kFieldSellQueue;
  const std::string list = c.T(listField);
  std::string out[derived::kListValues];
  for (int k = 0; k < derived::kListValues; ++k) out[k] = k < 2 ? CDerivedContext::D(list, k) : values[k - 2];
  c.Store(listField, Join(out, derived::kListValues));
}

// 'A' to 'D': queue count of level 1 or 2 of one side.
void OnLevelCount(CDerivedContext& c, int depthText, int column, int listField, int k) {
  if (c.Exists(depthText)) c.WriteDepthColumn(depthText, c.V(), column, 0);
  c.Store(listField, CDerivedContext::ReplaceListValue(c.T(listField), k, c.V()));
}

// Five-value queue list with its first `count` values taken from `first`.
std::string FiveValueList(const std::string& list, const std::string* first, int count) {
  std::string out[5];
  for (int k = 0; k < 5; ++k) out[k] = k < count ? first[k] : CDerivedContext::D(list, k);
  return Join(out, 5);
}

void OnLevelOneCountPair(CDerivedContext& c) {
  const std::string bidCount = c.DV(0);
  const std::string askCount = c.DV(1);
  if (c.Exists(kFieldBuyQueue)) c.Store(kFieldBuyQueue, FiveValueList(c.T(kFieldBuyQueue), &bidCount, 1));
  if (c.Exists(kFieldSellQueue)) c.Store(kFieldSellQueue, FiveValueList(c.T(kFieldSellQueue), &askCount, 1));
}

void OnFirstTwoCounts(CDerivedContext& c, int listField) {
  if (!c.Exists(listField)) return;
  const std::string values[2] = {c.DV(0), c.DV(1)};
  c.Store(listField, FiveValueList(c.T(listField), values, 2));
}

// 'a' to 'h': prices of levels 2 to 5. Without a bid queue feed the count
// columns of the depth texts show the level prices instead.
void OnLevelPrice(CDerivedContext& c, char feedChar) {
  const int k = feedChar - 'a';  // 0 = a (bid level 2) ... 7 = h (ask level 5)
  const bool bid = k % 2 == 0;
  const int level = 2 + k / 2;
  c.Store(kFieldBid2 + k, c.V());
  if (!c.Has('<')) c.WriteDepthColumn(kDepthText[level - 1], c.V(), bid ? kBidCountColumn : kAskCountColumn, 1);
}

// 'i' to 'p': volumes of levels 2 to 5, stored as received.
void OnLevelVolume(CDerivedContext& c, char feedChar) {
  const int k = feedChar - 'i';  // 0 = i (bid level 2) ... 7 = p (ask level 5)
  const bool bid = k % 2 == 0;
  c.Store(kFieldBidVolume2 + k, c.V());
  c.Store(bid ? kFieldBuyQueueVolume : kFieldSellQueueVolume,
          CDerivedContext::ReplaceListValue(c.T(bid ? kFieldBuyQueueVolume : kFieldSellQueueVolume), 1 + k / 2, c.V()));
}

}  // namespace

void CQuoteItemTable::ComputeDepthFields(const std::string& symbol, int feedChar, int updateKind,
                                         const std::string& value, const std::string& previous) {
  CDerivedContext c(*this, symbol, feedChar, updateKind, value, previous);
  const char ch = static_cast<char>(feedChar);
  switch (ch) {
    case '!': OnLevelOneVolume(c, kFieldBidVolume, kFieldBuyQueueVolume); return;
    case '@': OnLevelOneVolume(c, kFieldAskVolume, kFieldSellQueueVolume); return;
    case '|': {
      const std::string bid = c.DV(0);
      const std::string ask = c.DV(1);
      c.Store(kFieldPairBidVolume, bid);
      c.Store(kFieldPairAskVolume, ask);
      c.Store(kFieldBidVolume, bid);
      c.Store(kFieldAskVolume, ask);
      return;
    }
    case '(': OnFirstThreeVolumes(c, true); return;
    case ')': OnFirstThreeVolumes(c, false); return;
    case '[': OnDeepVolumes(c, true); return;
    case ']': OnDeepVolumes(c, false); return;
    case '<': OnDeepCounts(c, true); return;
    case '>': OnDeepCounts(c, false); return;
    case 'A': OnLevelCount(c, kFieldDepth1, kBidCountColumn, kFieldBuyQueue, 0); return;
    case 'B': OnLevelCount(c, kFieldDepth2, kBidCountColumn, kFieldBuyQueue, 1); return;
    case 'C': OnLevelCount(c, kFieldDepth1, kAskCountColumn, kFieldSellQueue, 0); return;
    case 'D': OnLevelCount(c, kFieldDepth2, kAskCountColumn, kFieldSellQueue, 1); return;
    case 'U': OnLevelOneCountPair(c); return;
    case '{': OnFirstTwoCounts(c, kFieldBuyQueue); return;
    case '}': OnFirstTwoCounts(c, kFieldSellQueue); return;
    default:
      if (ch >= 'a' && ch <= 'h')
        OnLevelPrice(c, ch);
      else if (ch >= 'i' && ch <= 'p')
        OnLevelVolume(c, ch);
      return;
  }
}
