// The market delay text of the login reply, in both of its layouts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/common/market_delay.h"

namespace CV_TEST_NS {

using Entries = std::vector<std::pair<uint16_t, uint16_t>>;

struct DelayCase {
  const char* what;
  std::string text;
  Entries entries;  // (market id, minutes), in order of id
};

// Minutes are read by place, with a missing or non-digit character counting as 0. The tail 008a5
// is market 8 with the characters a, 5 and nothing, so 0, 50 and 0 make 50 minutes; #005:1
// likewise gives 100.
TEST(MarketDelayTable, ReadsBothLayouts) {
  const DelayCase cases[] = {
      {"empty text", "", {}},
      // Six-character entries, matched only where an entry starts.
      {"id of market 1 inside market 100's entry", "100015001030", {{1, 30}, {100, 15}}},
      {"ids 010 and 015 inside entries are not entries", "001015007015", {{1, 15}, {7, 15}}},
      {"market 0", "000005", {{0, 5}}},
      {"zero minutes is an entry of no delay", "001000002000003000", {{1, 0}, {2, 0}, {3, 0}}},
      {"non-digit minutes count as 0 in their place", "0010x5002 15003abc", {{1, 5}, {2, 15}, {3, 0}}},
      {"minutes cut short: missing characters are 0", "00101", {{1, 10}}},
      {"last entry cut short after its id", "001015007", {{1, 15}, {7, 0}}},
      {"odd tail shorter than an id", "00101500", {{1, 15}}},
      {"last entry with a letter, cut short", "001015007015008a5", {{1, 15}, {7, 15}, {8, 50}}},
      {"entry whose id is not three digits is skipped", "0a1015001020", {{1, 20}}},
      {"first entry of a market counts", "001015001030", {{1, 15}}},
      {"blank id", "   015001020", {{1, 20}}},
      // The '#'-marked layout: '#', id, one further character, minutes.
      {"several markets", "#001:000#005:015#006:030", {{1, 0}, {5, 15}, {6, 30}}},
      {"any separator character; a marker is a marker wherever it is", "#005 015#007#030", {{5, 15}, {7, 30}, {30, 0}}},
      {"id inside another entry", "#100:015#001:030", {{1, 30}, {100, 15}}},
      {"minutes cut short", "#005:1", {{5, 100}}},
      {"minutes with a letter", "#005:1x", {{5, 100}}},
      {"no minutes at all", "#005", {{5, 0}}},
      {"marker without a whole id", "#00", {}},
      {"marker before a non-digit id", "#0x5:015#006:030", {{6, 30}}},
      {"an entry starting inside another's minutes", "#005:#006:030", {{5, 0}, {6, 30}}},
      {"a text with '#' is not read as six-character entries", "005015#006:030", {{6, 30}}},
      {"first marked entry of a market counts", "#005:015#005:030", {{5, 15}}},
  };
  for (const DelayCase& c : cases) {
    const CMarketDelayTable table(c.text);
    EXPECT_EQ(table.Entries(), c.entries) << c.what << ": \"" << c.text << "\"";
    EXPECT_EQ(table.IsEmpty(), c.entries.empty()) << c.what;
    // Looks each expected entry up by its id as well, so the list and the lookup cannot disagree.
    for (const auto& [id, minutes] : c.entries) EXPECT_EQ(table.Minutes(id), minutes) << c.what << " market " << id;
  }
}

TEST(MarketDelayTable, MarketsWithoutAnEntryHaveNoDelay) {
  const CMarketDelayTable table("100015001030");
  // 10 and 15 do occur as digits in the text, but across or inside entries. The values beyond 999
  // and below 0 must be answered with 0 too, not wrapped or used as an index.
  for (int32_t market : {0, 10, 15, 101, 999, 1000, 1001, 65535, -1, -100})
    EXPECT_EQ(table.Minutes(market), 0) << market;
  EXPECT_EQ(CMarketDelayTable().Minutes(1), 0);
  // The marker takes 100 as the id and the next 0 as the separator, so nothing is stored for
  // market 1000.
  EXPECT_EQ(CMarketDelayTable("#1000:015").Minutes(1000), 0);  // an id has three digits
}

TEST(MarketDelayTable, LongAndHostileTextsStayBounded) {
  // Every market from 999 down to 0, then the same again with other minutes:
  // the first entries count.
  std::string text;
  // The first round gives each market its own id as minutes, the second gives 1 to all, so a later
  // entry that won would show as 1.
  for (int round = 0; round < 2; ++round)
    for (int id = 999; id >= 0; --id) {
      const int minutes = round == 0 ? id : 1;
      for (int n : {id, minutes})
        for (int div : {100, 10, 1}) text += static_cast<char>('0' + n / div % 10);
    }
  const CMarketDelayTable aligned(text);
  EXPECT_EQ(aligned.Entries().size(), 1000u);
  EXPECT_EQ(aligned.Minutes(0), 0);
  EXPECT_EQ(aligned.Minutes(123), 123);
  EXPECT_EQ(aligned.Minutes(999), 999);

  // Every marker is followed by another marker or the end, never by a digit, so no id can be read.
  const CMarketDelayTable markers(std::string(100000, '#'));
  EXPECT_TRUE(markers.IsEmpty());
  // The length is passed because the literal holds a zero byte, where a plain C string would end.
  // The '#' selects the marked layout, and the byte 0x80 after it is no digit.
  const CMarketDelayTable bytes(std::string("\xff\x00#\x80\x31\x32\x33", 7) + std::string(70000, '\0'));
  EXPECT_TRUE(bytes.IsEmpty());
  // These are 10000 entries for the same market, of which only the first is kept.
  const CMarketDelayTable digits(std::string(60000, '7'));
  EXPECT_EQ(digits.Entries(), (Entries{{777, 777}}));
}

TEST(MarketDelayTable, CachedTableFollowsTheText) {
  std::string text = "001015";
  EXPECT_EQ(MarketDelaysOf(text).Minutes(1), 15);
  // A cache that compared only the length or the string's address would still answer 15 here.
  text = "001030";  // same length, other minutes
  EXPECT_EQ(MarketDelaysOf(text).Minutes(1), 30);
  text = "#001:045";
  EXPECT_EQ(MarketDelaysOf(text).Minutes(1), 45);
  const CMarketDelayTable* first = &MarketDelaysOf(text);
  // An equal text in a different string object must return the very same table, so the match goes
  // by content.
  EXPECT_EQ(&MarketDelaysOf(std::string("#001:045")), first);
  text.clear();
  EXPECT_TRUE(MarketDelaysOf(text).IsEmpty());
  EXPECT_EQ(MarketDelaysOf(text).Minutes(1), 0);
}

}  // namespace CV_TEST_NS
