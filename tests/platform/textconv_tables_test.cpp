// Walks every two-byte code of the built-in Big5<->GB character tables.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "platform/textconv.h"
#include "resources/big5gb_tables.h"

namespace CV_TEST_NS {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

std::string Pair(int lead, int trail) { return {static_cast<char>(lead), static_cast<char>(trail)}; }

bool IsBig5Trail(int t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE); }

bool IsGBKCode(const std::string& s) {
  if (s.size() != 2) return false;
  const int lead = static_cast<unsigned char>(s[0]), trail = static_cast<unsigned char>(s[1]);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

bool IsBig5Code(const std::string& s) {
  if (s.size() != 2) return false;
  const int lead = static_cast<unsigned char>(s[0]), trail = static_cast<unsigned char>(s[1]);
  return lead >= 0x81 && lead <= 0xFE && IsBig5Trail(trail);
}

// The character of a standard Big5 code (code page 950 without its
// user-defined rows), as UTF-8; empty when there is none.
std::string StandardBig5Character(const std::string& big5) {
  iconv_t cd = iconv_open("UTF-8", "CP950");
  char out[8];
  char* outp = out;
  size_t outleft = sizeof out;
  std::string in = big5;
  char* inp = in.data();
  size_t inleft = in.size();
  const bool ok = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) && inleft == 0;
  iconv_close(cd);
  std::string utf8(out, static_cast<size_t>(outp - out));
  // U+E000-U+F8FF (EE 80 80 - EF A3 BF): the user-defined rows.
  const auto b0 = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
  const auto b1 = static_cast<unsigned char>(utf8.size() > 1 ? utf8[1] : 0);
  if (!ok || (b0 == 0xEE || (b0 == 0xEF && b1 <= 0xA3))) return {};
  return utf8;
}

// One character, decoded without a replacement.
bool DecodesAsOneCharacter(const std::string& utf8) {
  return !utf8.empty() && utf8.find(kReplacement) == std::string::npos && utf8.size() <= 4;
}

TEST(Big5GbTables, ResourcesHaveTheirLayoutSizes) {
  EXPECT_EQ(FindBig5GbTable("BIGTOGB").size(), 94u * 157u * 2u);
  EXPECT_EQ(FindBig5GbTable("GBTOBIG").size(), 87u * 94u * 2u);
  EXPECT_TRUE(FindBig5GbTable("OTHER").empty());
}

TEST(Big5GbTables, EveryBig5CodeBecomesAGBCharacter) {
  int characters = 0, unmapped = 0;
  std::vector<std::string> bad;
  for (int lead = 0xA1; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!IsBig5Trail(trail)) continue;
      const std::string big5 = Pair(lead, trail);
      const std::string gb = Big5ToGB(big5);
      if (!IsGBKCode(gb)) {
        bad.push_back(big5);
        continue;
      }
      const std::string utf8 = StandardBig5Character(big5);
      if (utf8.empty()) continue;  // no standard character at this code
      ++characters;
      const std::string shown = ToUtf8FromGB(gb);
      EXPECT_TRUE(DecodesAsOneCharacter(shown)) << std::hex << lead << trail;
      if (gb == "\xa3\xbf" && utf8 != "\xef\xbc\x9f") ++unmapped;  // the stand-in '？'
    }
  EXPECT_TRUE(bad.empty()) << bad.size() << " cells are not GB double-byte codes";
  EXPECT_GT(characters, 13000);
  // Characters GB cannot write in any form become '？': a handful at most.
  EXPECT_LT(unmapped, characters / 100) << unmapped;
}

TEST(Big5GbTables, EveryGBCodeBecomesABig5Character) {
  int characters = 0, unmapped = 0, roundTrips = 0, changed = 0;
  std::string unmappedList;
  std::vector<std::string> bad, lostOnReturn;
  for (int lead = 0xA1; lead <= 0xF7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::string gb = Pair(lead, trail);
      const std::string big5 = GBToBig5(gb);
      if (gb == "\xa1\xbc" || gb == "\xa1\xbd") continue;  // brackets Big5 lacks
      if (!IsBig5Code(big5)) {
        bad.push_back(gb);
        continue;
      }
      const std::string utf8 = ToUtf8FromGB(gb);
      if (!DecodesAsOneCharacter(utf8)) continue;
      ++characters;
      EXPECT_TRUE(DecodesAsOneCharacter(ToUtf8FromBig5(big5))) << std::hex << lead << trail;
      if (big5 == "\xa1\x48" && utf8 != "\xef\xbc\x9f") {
        // Symbols Big5 lacks are expected; Chinese characters (rows B0 up)
        // should hardly ever be.
        if (lead < 0xB0) continue;
        unmappedList += utf8;
        ++unmapped;
        continue;
      }
      // A simplified character given its traditional form comes back to
      // itself: 发 -> 發 -> 发. (Supplement codes below lead A1 lie outside
      // the Big5 table and cannot come back.)
      if (ToUtf8FromBig5(big5) != utf8 && static_cast<unsigned char>(big5[0]) >= 0xA1) {
        ++changed;
        if (Big5ToGB(big5) == gb)
          ++roundTrips;
        else
          lostOnReturn.push_back(utf8);
      }
    }
  EXPECT_TRUE(bad.empty()) << bad.size() << " cells are not Big5 double-byte codes";
  EXPECT_GT(characters, 7000);
  EXPECT_LE(unmapped, 5) << unmappedList;
  EXPECT_GT(changed, 2000);
  std::string lost;
  for (const auto& s : lostOnReturn) lost += s;
  EXPECT_GE(roundTrips * 100, changed * 99) << roundTrips << " of " << changed << "; lost: " << lost;
}
}  // namespace CV_TEST_NS
