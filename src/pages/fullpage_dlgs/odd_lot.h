// Odd-lot orders as the feed sends them (fields 256 bid, 257 ask): a comma
// list of entries "price orders shares", and the controls of the auction
// session fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct COddLotEntry {
  uint16_t fieldId = 0;
  int32_t kind = 0;
  std::string price;
  std::string orders;
  std::string shares;
};

enum : uint16_t {
  kFieldBestBid = 129,
  kFieldBestAsk = 130,
  kFieldBestBidShort = 49,  // the one-character key forms
  kFieldBestAskShort = 50,
  kFieldOddLotBid = 256,
  kFieldOddLotAsk = 257,
};

// The shown text of a missing part.
inline constexpr const char* kOddLotBlank = "  ";

// The entries of one odd-lot value: each trimmed (empty ones skipped); the
// words before the last are price and order count, and a part that is
// missing shows as "  ".
std::vector<COddLotEntry> ParseOddLots(std::string_view value, uint16_t fieldId, int32_t kind);

// The edit control of an auction-session field; -1 for a field the dialog
// does not show.
int AuctionControlOf(int fieldId);
