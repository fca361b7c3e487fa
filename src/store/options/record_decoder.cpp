// The record decoder of the field subscription table: one feed field of an
// option's whole record in, the quote field values that depend on it out.
//
// The feed characters fall into families, each with a handler below: plain
// values, value pairs, prices (bid, ask, trade and their pair forms),
// reference prices (previous close, open, settlement), the day's high and
// low, and market depth (level texts and the five-value lists).
#include <array>
#include <string>
#include <string_view>

#include "store/fields/field_ids.h"
#include "store/fields/field_set.h"
#include "store/items/derived_common.h"
#include "store/options/field_subscription_table.h"
#include "store/options/value_formats.h"

namespace {

using derived::LastChars;
using derived::WithoutLeadingBlanks;

// Five values of a depth list, level 1 first.
using FiveValues = std::array<std::string, 5>;

// Last 1 .. Last 9, oldest first: the order in which a shift moves them.
constexpr int kTradeHistoryOldestFirst[] = {kFieldLast9, kFieldLast8, kFieldLast7, kFieldLast6, kFieldLast5,
                                            kFieldLast4, kFieldLast3, kFieldLast2, kFieldLast1};

// Depth slots of a level text: volume and order count of each side.
constexpr int kBidVolumeSlot = 1;
constexpr int kBidCountSlot = 2;
constexpr int kAskVolumeSlot = 3;
constexpr int kAskCountSlot = 4;

// The part of the ask shown after the bid in the Bid/Ask text: five
// characters when the two prices end alike, else three.
std::string AskTail(std::string_view bid, std::string_view ask) {
  return LastChars(ask, LastChars(bid, 3) == LastChars(ask, 3) ? 5 : 3);
}

std::string Joined(std::string_view a, std::string_view b) {
  std::string text(a);
  text += '/';
  text += b;
  return text;
}

std::string JoinList(const FiveValues& values) {
  std::string list = values[0];
  for (size_t i = 1; i < values.size(); ++i) {
    list += '/';
    list += values[i];
  }
  return list;
}

// The single field a feed character's whole text is the value of; 0 for the
// characters that are not plain.
int PlainFieldOf(char feedChar) {
  switch (feedChar) {
    case '!': return kFieldBidVolume;
    case '$': return kFieldDollarValue;
    case '6': return kFieldCumVolume;
    case '7': return kFieldTradedVolume;
    case '@': return kFieldAskVolume;
    case 'Y': return kFieldPercentChange;
    case 'Z': return kFieldChange;
    case 'E': return kFieldCumTurnover;
    case 'I': return kFieldOpenInterest;
    case 'J': return kFieldJValue;
    case 'K': return kFieldKValue;
    case 'O': return kFieldOpen;
    case 'S': return kFieldOptionStrike;
    case '^': return kFieldCaretValue;
    case '_': return kFieldUnderscoreValue;
    case '`': return kFieldBacktickValue;
    case 'q': return kFieldShares;
    case 't': return kField52WeekHighLow;
    default:
      // Level prices and volumes 2 to 5: 'a' 191 ... 'p' 206.
      if (feedChar >= 'a' && feedChar <= 'p') return kFieldBid2 + (feedChar - 'a');
      return 0;
  }
}

// One decoding: the symbol, the changed field's texts and what the symbol
// carries, with the reads and notifications every family uses.
class COptionFieldDecoder {
 public:
  COptionFieldDecoder(CFieldSubscriptionTable& table, std::string_view code, std::string_view newText,
                      std::string_view oldText, int updateKind, uint16_t fieldFilter, std::string_view feedChars,
                      std::string_view fieldIds)
      : m_table(table), m_code(code), m_new(newText), m_old(oldText), m_nKind(updateKind), m_nFilter(fieldFilter) {
    // Looked up from the symbol when the caller has not.
    if (feedChars.empty()) {
      m_ownedChars = m_table.GetSymbolFieldChars(m_code);
      feedChars = m_ownedChars;
    }
    if (fieldIds.empty()) {
      BuildFieldIdList(m_code, std::string(feedChars), m_ownedIds);
      fieldIds = m_ownedIds;
    }
    m_chars = feedChars;
    m_ids = fieldIds;
  }

  void Decode(char feedChar);

 private:
  // The filter lets one field through (a first subscription), or all.
  bool Wants(int fieldId) const { return m_nFilter == 0 || m_nFilter == fieldId; }
  void Notify(int fieldId, std::string_view text) { Notify(fieldId, text, m_nKind); }
  void Notify(int fieldId, std::string_view text, int updateKind) {
    if (Wants(fieldId)) m_table.NotifyField(m_code, static_cast<uint16_t>(fieldId), std::string(text), updateKind);
  }
  bool Carries(char feedChar) const { return m_chars.find(feedChar) != std::string_view::npos; }
  bool Lists(int fieldId) const { return m_ids.find(static_cast<char>(fieldId)) != std::string_view::npos; }
  // The text of another feed field in the stored record.
  std::string Extract(char feedChar) const {
    return m_table.ExtractFieldText(m_code, static_cast<unsigned char>(feedChar), " ");
  }
  // The last text notified for a field.
  std::string Current(int fieldId) const { return m_table.GetFieldValue(m_code, static_cast<uint16_t>(fieldId)); }
  static std::string Value(std::string_view text, int n) { return GetDelimitedField(text, n); }
  FiveValues CurrentList(int fieldId) const {
    const std::string list = Current(fieldId);
    FiveValues values;
    for (int i = 0; i < 5; ++i) values[i] = Value(list, i);
    return values;
  }
  void StampTimes() { m_table.SetUpdateTimes(m_code, m_nKind); }

  // Families.
  void DecodePair(char feedChar);
  void DecodeTradedVolumeText();
  void DecodeBid();
  void DecodeAsk();
  void DecodeTrade();
  void DecodeBidAskPair();
  void DecodeLastTrade();
  void DecodePreviousClose();
  void DecodeCloseOpenPair();
  void DecodeSettlement();
  void DecodeHigh();
  void DecodeLow();
  void DecodeFirstThreeVolumes(bool bid);
  void DecodeDeepVolumes(bool bid);
  void DecodeDeepCounts(bool bid);
  void DecodeLevelCount(char feedChar);
  void DecodeLevelOneCountPair();
  void DecodeFirstTwoCounts(bool bid);

  // Shared steps.
  void ShiftTradeHistory(std::string_view newest);
  void NotifyChanges(std::string_view price, std::string_view reference);
  std::string TradeReference() const;
  void WriteDepthPart(int fieldId, int slot, std::string_view value);
  void NotifyList(int fieldId, const FiveValues& values);

  CFieldSubscriptionTable& m_table;
  const std::string m_code;  // a copy: a subscriber may drop the caller's text
  std::string_view m_new;
  std::string_view m_old;
  int m_nKind;
  uint16_t m_nFilter;
  std::string m_ownedChars;
  std::string m_ownedIds;
  std::string_view m_chars;
  std::string_view m_ids;
};

void COptionFieldDecoder::Decode(char feedChar) {
  switch (feedChar) {
    case 'N':
    case 'V':
    case 'X':
    case '|':
    case 'r':
    case 's': DecodePair(feedChar); return;
    case ';': DecodeTradedVolumeText(); return;
    case '1': DecodeBid(); return;
    case '2': DecodeAsk(); return;
    case '3': DecodeTrade(); return;
    case '9': DecodeBidAskPair(); return;
    case 'L': DecodeLastTrade(); return;
    case 'M':
      StampTimes();
      Notify(kFieldMid, m_new);
      return;
    case '0': DecodePreviousClose(); return;
    case 'P': DecodeCloseOpenPair(); return;
    case '"': DecodeSettlement(); return;
    case '4': DecodeHigh(); return;
    case '5': DecodeLow(); return;
    case '(':
    case ')': DecodeFirstThreeVolumes(feedChar == '('); return;
    case '[':
    case ']': DecodeDeepVolumes(feedChar == '['); return;
    case '<':
    case '>': DecodeDeepCounts(feedChar == '<'); return;
    case 'A':
    case 'B':
    case 'C':
    case 'D': DecodeLevelCount(feedChar); return;
    case 'U': DecodeLevelOneCountPair(); return;
    case '{':
    case '}': DecodeFirstTwoCounts(feedChar == '{'); return;
    default:
      if (const int fieldId = PlainFieldOf(feedChar)) Notify(fieldId, m_new);
      return;
  }
}

// ---------------------------------------------------------------------------
// Shared steps

// Last 1 .. Last 9 move one place back; every step reads before the next
// step overwrites, and all of it is a trade update.
void COptionFieldDecoder::ShiftTradeHistory(std::string_view newest) {
  constexpr int kSteps = static_cast<int>(std::size(kTradeHistoryOldestFirst));
  for (int i = 0; i + 1 < kSteps; ++i) {
    const int fieldId = kTradeHistoryOldestFirst[i];
    if (Wants(fieldId)) Notify(fieldId, Current(kTradeHistoryOldestFirst[i + 1]), 2);
  }
  Notify(kFieldLast1, newest, 2);
}

// Percent and net change of a price against a reference, unless the feed
// sends them itself.
void COptionFieldDecoder::NotifyChanges(std::string_view price, std::string_view reference) {
  if (!Carries('Y')) Notify(kFieldPercentChange, FormatPercentChange(price, reference));
  if (!Carries('Z')) Notify(kFieldChange, FormatNetChange(price, reference));
}

// What a trade price compares with: the previous close, else the close of
// the close/open pair.
std::string COptionFieldDecoder::TradeReference() const {
  std::string reference = Extract('0');
  if (reference.empty()) reference = Value(Extract('P'), 0);
  return reference;
}

void COptionFieldDecoder::WriteDepthPart(int fieldId, int slot, std::string_view value) {
  if (!Lists(fieldId) || !Wants(fieldId)) return;
  std::string text = Current(fieldId);
  m_table.FormatDepthText(m_code, text, value, slot);
  Notify(fieldId, text);
}

void COptionFieldDecoder::NotifyList(int fieldId, const FiveValues& values) {
  if (Lists(fieldId) && Wants(fieldId)) Notify(fieldId, JoinList(values));
}

// ---------------------------------------------------------------------------
// Plain pairs

void COptionFieldDecoder::DecodePair(char feedChar) {
  const std::string first = Value(m_new, 0);
  const std::string second = Value(m_new, 1);
  switch (feedChar) {
    case 'N':
      Notify(kFieldCumVolume, first);
      Notify(kFieldCumTurnover, second);
      break;
    case 'V':
      Notify(kFieldCumVolume, first);
      Notify(kFieldOpenInterest, second);
      break;
    case 'X':
      Notify(kFieldSettlement, first);
      Notify(kFieldOpenInterest, second);
      break;
    case '|':
      Notify(kFieldPairBidVolume, first);
      Notify(kFieldPairAskVolume, second);
      break;
    case 'r':
      Notify(kFieldEpsPair, m_new);
      Notify(kFieldEps, first);
      Notify(kFieldEpsSecond, second);
      break;
    case 's':
      Notify(kFieldPeYieldPair, m_new);
      Notify(kFieldPeRatio, first);
      Notify(kFieldYield, second);
      break;
  }
}

// The traded volume inside a fixed-width text, when there is no '7' field.
void COptionFieldDecoder::DecodeTradedVolumeText() {
  if (Carries('7') || m_new.empty()) return;
  Notify(kFieldTradedVolume, m_new.size() > 6 ? m_new.substr(6, 5) : std::string_view());
}

// ---------------------------------------------------------------------------
// Prices

void COptionFieldDecoder::DecodeBid() {
  StampTimes();
  Notify(kFieldBid, m_new);
  if (Carries('2')) {
    const std::string ask = Extract('2');
    Notify(kFieldBidAsk, ask.empty() ? std::string(m_new) : Joined(m_new, AskTail(m_new, ask)));
  }
  // Without a trade field the bid stands in for the last trade.
  if (!Carries('3')) {
    if (m_nKind == 2 && Wants(kFieldLast1)) ShiftTradeHistory(m_old);
    Notify(kFieldBidOrLast, m_new);
    Notify(kFieldLast, m_new);
    const std::string reference = TradeReference();
    if (!reference.empty()) NotifyChanges(m_new, reference);
  }
  if (!Carries('M')) Notify(kFieldMid, FormatMidPrice(m_new, Extract('2')));
}

void COptionFieldDecoder::DecodeAsk() {
  StampTimes();
  Notify(kFieldAsk, m_new);
  if (Carries('1')) {
    const std::string bid = WithoutLeadingBlanks(Extract('1'));
    Notify(kFieldBidAsk, Joined(bid, AskTail(bid, m_new)));
  }
  if (!Carries('3')) Notify(kFieldAskOrLast, m_new);
  if (!Carries('M')) Notify(kFieldMid, FormatMidPrice(m_new, Extract('1')));
}

void COptionFieldDecoder::DecodeTrade() {
  StampTimes();
  if (m_nKind == 2 && Wants(kFieldLast)) ShiftTradeHistory(Current(kFieldLast));
  Notify(kFieldBidOrLast, m_new);
  Notify(kFieldAskOrLast, m_new);
  Notify(kFieldLast, m_new);
  const std::string reference = TradeReference();
  if (!reference.empty()) NotifyChanges(m_new, reference);
}

void COptionFieldDecoder::DecodeBidAskPair() {
  StampTimes();
  const std::string previousBid = WithoutLeadingBlanks(Value(m_old, 0));
  const std::string bid = Value(m_new, 0);
  const std::string ask = Value(m_new, 1);
  Notify(kFieldBid, bid);
  Notify(kFieldAsk, ask);
  Notify(kFieldBidAsk, Joined(bid, ask));
  if (!Carries('M')) Notify(kFieldMid, FormatMidPrice(bid, ask));
  if (!Lists(kFieldLast) && m_nKind == 2 && Wants(kFieldLast1)) ShiftTradeHistory(previousBid);
}

void COptionFieldDecoder::DecodeLastTrade() {
  StampTimes();
  if (m_nKind == 2 && Wants(kFieldLast)) ShiftTradeHistory(Current(kFieldLast));
  Notify(kFieldLast, m_new);
}

// ---------------------------------------------------------------------------
// Reference prices

void COptionFieldDecoder::DecodePreviousClose() {
  Notify(kFieldPreviousClose, m_new);
  // A settlement price is the reference instead (see DecodeSettlement).
  if (!Extract('"').empty()) return;
  std::string price = Extract('3');
  if (price.empty()) price = Current(kFieldBid);
  if (price.empty()) return;
  NotifyChanges(price, m_new);
}

void COptionFieldDecoder::DecodeCloseOpenPair() {
  const std::string close = Value(m_new, 0);
  Notify(kFieldPreviousClose, close);
  Notify(kFieldOpen, Value(m_new, 1));
  std::string price = Extract('3');
  if (price.empty()) price = Current(kFieldBid);
  if (price.empty()) price = Extract('1');
  if (price.empty()) return;
  NotifyChanges(price, close);
}

void COptionFieldDecoder::DecodeSettlement() {
  Notify(kFieldSettlement, m_new);
  std::string price = Current(kFieldLast);
  if (price.empty()) price = Current(kFieldBid);
  if (price.empty()) return;
  NotifyChanges(price, m_new);
}

// ---------------------------------------------------------------------------
// High and low

void COptionFieldDecoder::DecodeHigh() {
  Notify(kFieldHigh, m_new);
  if (!Carries('5')) return;
  const std::string low = WithoutLeadingBlanks(Extract('5'));
  Notify(kFieldHighLow, low.empty() ? std::string(m_new) : Joined(m_new, low));
}

void COptionFieldDecoder::DecodeLow() {
  Notify(kFieldLow, m_new);
  if (Carries('4')) Notify(kFieldHighLow, Joined(WithoutLeadingBlanks(Extract('4')), m_new));
}

// ---------------------------------------------------------------------------
// Market depth: level texts first, then the five-value lists.

// '(' and ')': volumes of levels 1 to 3.
void COptionFieldDecoder::DecodeFirstThreeVolumes(bool bid) {
  const int slot = bid ? kBidVolumeSlot : kAskVolumeSlot;
  const std::string v0 = Value(m_new, 0), v1 = Value(m_new, 1), v2 = Value(m_new, 2);
  WriteDepthPart(kFieldDepth1, slot, v0);
  WriteDepthPart(kFieldDepth2, slot, v1);
  WriteDepthPart(kFieldDepth3, slot, v2);
  const int listId = bid ? kFieldBuyQueueVolume : kFieldSellQueueVolume;
  const FiveValues current = CurrentList(listId);
  // With the deeper levels' field the list keeps their values.
  if (Carries(bid ? '[' : ']')) {
    NotifyList(listId, {v0, v1, v2, current[3], current[4]});
  } else if (Lists(listId) && Wants(listId)) {
    Notify(listId, v0 + "/" + v1 + "/" + v2);
  }
}

// '[' and ']': volumes of levels 4 and 5.
void COptionFieldDecoder::DecodeDeepVolumes(bool bid) {
  const int slot = bid ? kBidVolumeSlot : kAskVolumeSlot;
  const std::string v0 = Value(m_new, 0), v1 = Value(m_new, 1);
  WriteDepthPart(kFieldDepth4, slot, v0);
  WriteDepthPart(kFieldDepth5, slot, v1);
  const int listId = bid ? kFieldBuyQueueVolume : kFieldSellQueueVolume;
  const FiveValues current = CurrentList(listId);
  NotifyList(listId, {current[0], current[1], current[2], v0, v1});
}

// '<' and '>': order counts of levels 3 to 5.
void COptionFieldDecoder::DecodeDeepCounts(bool bid) {
  const int slot = bid ? kBidCountSlot : kAskCountSlot;
  const std::string v0 = Value(m_new, 0), v1 = Value(m_new, 1), v2 = Value(m_new, 2);
  WriteDepthPart(kFieldDepth3, slot, v0);
  WriteDepthPart(kFieldDepth4, slot, v1);
  WriteDepthPart(kFieldDepth5, slot, v2);
  const int listId = bid ? kFieldBuyQueue : kFieldSellQueue;
  // With a level-1 or level-2 count field the list keeps those two values.
  const bool levelCounts = bid ? (Carries('A') || Carries('B') || Carries('U') || Carries('{'))
                               : (Carries('C') || Carries('D') || Carries('U') || Carries('}'));
  if (levelCounts) {
    const FiveValues current = CurrentList(listId);
    NotifyList(listId, {current[0], current[1], v0, v1, v2});
  } else if (Lists(listId) && Wants(listId)) {
    Notify(listId, v0 + "/" + v1 + "/" + v2);
  }
}

// 'A' to 'D': the order count of level 1 or 2 of one side.
void COptionFieldDecoder::DecodeLevelCount(char feedChar) {
  const bool bid = feedChar == 'A' || feedChar == 'B';
  const int level = (feedChar == 'A' || feedChar == 'C') ? 0 : 1;
  WriteDepthPart(level == 0 ? kFieldDepth1 : kFieldDepth2, bid ? kBidCountSlot : kAskCountSlot, m_new);
  const int listId = bid ? kFieldBuyQueue : kFieldSellQueue;
  FiveValues values = CurrentList(listId);
  values[level] = std::string(m_new);
  NotifyList(listId, values);
}

// 'U': the level-1 order counts of both sides.
void COptionFieldDecoder::DecodeLevelOneCountPair() {
  if (!Lists(kFieldBuyQueue)) return;
  FiveValues bids = CurrentList(kFieldBuyQueue);
  bids[0] = Value(m_new, 0);
  NotifyList(kFieldBuyQueue, bids);
  FiveValues asks = CurrentList(kFieldSellQueue);
  asks[0] = Value(m_new, 1);
  NotifyList(kFieldSellQueue, asks);
}

// '{' and '}': the order counts of levels 1 and 2 of one side.
void COptionFieldDecoder::DecodeFirstTwoCounts(bool bid) {
  const int listId = bid ? kFieldBuyQueue : kFieldSellQueue;
  FiveValues values = CurrentList(listId);
  values[0] = Value(m_new, 0);
  values[1] = Value(m_new, 1);
  NotifyList(listId, values);
}

}  // namespace

void CFieldSubscriptionTable::DecodeField(std::string_view code, uint16_t feedChar, std::string_view newText,
                                          int updateKind, std::string_view oldText, uint16_t fieldFilter,
                                          std::string_view feedChars, std::string_view fieldIds) {
  if (feedChar < '!' || feedChar > '}') return;
  COptionFieldDecoder decoder(*this, code, newText, oldText, updateKind, fieldFilter, feedChars, fieldIds);
  decoder.Decode(static_cast<char>(feedChar));
}
