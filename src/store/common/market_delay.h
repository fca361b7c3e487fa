// The market delay text of the login reply: how many minutes late the quotes
// of each market arrive. The item table, the field subscription table and the
// live-bar builder all read it through this one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text comes in one of two layouts:
//  - a text holding '#' marks every entry: '#', the market id in three digits,
//    one further character, then three characters of minutes
//    ("#001:015#003:030");
//  - any other text is a run of six-character entries from its first byte:
//    the id in three digits, then three characters of minutes
//    ("001015003030"). Entries are matched only where they start, so an id
//    that appears inside another entry ("100015001030": market 100, then
//    market 1) is never taken for one.
// A minute character that is not a digit, or lies past the end of the text,
// counts as 0 in its place ("#005:1x" is 100 minutes). An entry whose id is
// not three digits is skipped; when a market has several entries, the first
// one counts.
class CMarketDelayTable {
 public:
  CMarketDelayTable() = default;
  explicit CMarketDelayTable(std::string_view text);

  // The market's delay in minutes (0 to 999); 0 when it has no entry.
  int32_t Minutes(int32_t market) const;
  bool IsEmpty() const { return m_entries.empty(); }
  // The entries as (market id, minutes), in order of market id.
  const std::vector<std::pair<uint16_t, uint16_t>>& Entries() const { return m_entries; }

 private:
  std::vector<std::pair<uint16_t, uint16_t>> m_entries;
};

// The table of `text`. Quote updates ask for it every time, so it is parsed
// again only when the text differs from the one asked about last (on this
// thread).
const CMarketDelayTable& MarketDelaysOf(const std::string& text);
