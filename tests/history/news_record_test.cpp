/*
 * Checks a news record and the time-ordered list that holds it. Records are read from fixed
 * archive bytes and written back to prove that the layout is stable, then tested for code
 * matching, text cutting, keys and the Hong Kong day. For the list, inserting one record at a time
 * defines the right order, and inserting a whole batch must give the same result, ties included.
 * The list keeps its own iteration position, so walking it changes state that later calls depend
 * on.
 */
#include "history/news/news_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/archive.h"
#include "platform/hex_text.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// 'C' 'N', group 3, time 2023-03-15 09:30 HKT, source "HKEX", headline
// "Bank", has-story 1, related "00005,00700", story "Body".
const char* const kWithStory =
    "43 4e 03 00 98 1f 11 64"
    " 04 48 4b 45 58"
    " 04 42 61 6e 6b"
    " 01 00 00 00"
    " 0b 30 30 30 30 35 2c 30 30 37 30 30"
    " 04 42 6f 64 79";
// 'E' ' ', group 15, the same time, source "", headline "Hi", no story,
// related "".
const char* const kWithoutStory =
    "45 20 0f 00 98 1f 11 64"
    " 00"
    " 02 48 69"
    " 00 00 00 00"
    " 00";

TEST(NewsRecord, ReadsTheArchiveLayoutWithAndWithoutAStory) {
  CNewsRecord a;
  CArchive in(Hex(kWithStory));
  a.Serialize(in);
  // Being at the end proves that every byte was used; a field read too short would leave some
  // over.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(a.m_cLanguage, 'C');
  EXPECT_EQ(a.m_cFlag, 'N');
  EXPECT_EQ(a.m_nGroup, 3);
  EXPECT_EQ(a.m_nTime, 1678843800);
  EXPECT_EQ(a.GetSourceText(), "HKEX");
  EXPECT_EQ(a.GetHeadline(), "Bank");
  EXPECT_TRUE(a.HasStory());
  EXPECT_EQ(a.GetStory(), "Body");
  EXPECT_EQ(a.GetRelatedCodes(), "00005,00700");

  // Without the flag no story string follows, and the story reads empty
  // (not the single blank of a new record).
  CNewsRecord b;
  CArchive in2(Hex(kWithoutStory));
  b.Serialize(in2);
  EXPECT_TRUE(in2.AtEnd());
  EXPECT_FALSE(b.HasStory());
  EXPECT_EQ(b.GetStory(), "");
  EXPECT_EQ(b.m_nGroup, 15);
  EXPECT_EQ(b.GetHeadline(), "Hi");
}

TEST(NewsRecord, WritesTheSameBytesItReads) {
  for (const char* fixture : {kWithStory, kWithoutStory}) {
    CNewsRecord r;
    CArchive in(Hex(fixture));
    r.Serialize(in);
    CArchive out;
    r.Serialize(out);
    // Compared as hex text so that a failure prints readable bytes.
    EXPECT_EQ(ToHex(out.GetBuffer()), ToHex(Hex(fixture)));
  }
  // A new record without a story writes no story even though it holds " ".
  CNewsRecord fresh;
  EXPECT_EQ(fresh.GetStory(), " ");
  CArchive out;
  fresh.Serialize(out);
  // Fifteen bytes: language, flag, group and time take 8, the empty source and headline one length
  // byte each, the story flag 4 and the empty related codes 1.
  EXPECT_EQ(out.GetSize(), 1u + 1 + 2 + 4 + 1 + 1 + 4 + 1);
}

TEST(NewsRecord, TruncatedArchiveThrowsInsteadOfReadingPastTheEnd) {
  const std::string full = Hex(kWithStory);
  // Cut at 3, the two-byte group is half there; at 9, the source has its length but no characters;
  // two bytes short, the story promises four characters and has two.
  for (size_t cut : {size_t{3}, size_t{9}, full.size() - 2}) {
    CNewsRecord r;
    CArchive in(full.substr(0, cut));
    EXPECT_THROW(r.Serialize(in), CArchiveException) << cut;
  }
}

TEST(NewsRecord, HasCodeMatchesWholeCodesOnly) {
  // Tricky cases: in "XAB5,AB5" the search must go on after a hit inside a longer code, a blank
  // after the comma is skipped, an empty code matches nothing, and a code may not reach across a
  // comma.
  struct Case {
    const char* related;
    const char* code;
    bool found;
  } cases[] = {
      {"AB5,CD6", "AB5", true},     {"AB5,CD6", "CD6", true},   {"AB5,CD6", "AB", false}, {"XAB5", "AB5", false},
      {"XAB5,AB5", "AB5", true},    {"AB5, CD6", "CD6", true},  {"AB5,CD6", "", false},   {"", "AB5", false},
      {"AB5,CD6", "B5,CD6", false}, {"00005  ", "00005", true},
  };
  for (const Case& c : cases) {
    CNewsRecord r;
    r.SetRelatedCodes(c.related);
    EXPECT_EQ(r.HasCode(c.code), c.found) << c.related << " / " << c.code;
  }
}

TEST(NewsRecord, TextsAreCutAndKeyed) {
  CNewsRecord r;
  r.SetRelatedCodes("00005,00700   ");
  EXPECT_EQ(r.GetRelatedCodes(), "00005,00700");
  r.SetSourceText("SOURCE123");
  EXPECT_EQ(r.GetSourceText(), "SOURCE");
  // The explicit length keeps the zero byte in the string; a plain literal would end there and the
  // cut would go untested.
  r.SetSourceText(std::string("AB\0CD", 5));
  EXPECT_EQ(r.GetSourceText(), "AB");
  r.SetSourceText("HKEX  ");
  r.m_nGroup = 7;
  r.m_nTime = 42;
  r.m_cLanguage = 'A';
  // Group 7, time 42, language A and the source are joined without separators or padding. The
  // source keeps its trailing blanks here, so a trimmed one would give another key.
  EXPECT_EQ(r.GetKey(), "742AHKEX  ");
  r.m_nTime = 1678843800;
  EXPECT_EQ(r.GetDay(), CTimeKey(2023, 3, 15));
  r.m_nTime = 1678809600 - 1;  // one second before 00:00 in Hong Kong
  EXPECT_EQ(r.GetDay(), CTimeKey(2023, 3, 14));
}

std::unique_ptr<CNewsRecord> At(int32_t time, const std::string& headline) {
  auto r = std::make_unique<CNewsRecord>();
  r->m_nTime = time;
  r->m_strHeadline = headline;
  return r;
}

// Takes the list by non-const reference because GetFirst and GetNext move the position inside it.
// Afterwards that position is past the end.
std::string Order(CNewsList& list) {
  std::string s;
  for (CNewsRecord* r = list.GetFirst(); r; r = list.GetNext()) s += r->m_strHeadline;
  return s;
}

TEST(NewsList, InsertSortedKeepsTimeOrderAndArrivalOrderForTies) {
  CNewsList list;
  // The index is where the record ended up. Step e has time 20 like b, so it lands behind b at
  // index 2 and gives abecd; g at 25 fits between e and c, at index 4.
  struct Step {
    int32_t time;
    const char* name;
    int32_t index;
    const char* order;
  } steps[] = {
      {20, "b", 0, "b"},     {30, "c", 1, "bc"},    {10, "a", 0, "abc"},     {30, "d", 3, "abcd"},
      {20, "e", 2, "abecd"}, {5, "f", 0, "fabecd"}, {25, "g", 4, "fabegcd"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(list.InsertSorted(At(s.time, s.name)), s.index) << s.name;
    EXPECT_EQ(Order(list), s.order) << s.name;
  }
  EXPECT_EQ(list.GetCount(), 7);
  EXPECT_EQ(list.InsertSorted(nullptr), -1);
}

// Inserting many records at once gives exactly what inserting them one by
// one gave, ties in arrival order, whichever order they arrive in, whether
// the list already holds records, and (kept as it was) on a list that is not
// in order.
TEST(NewsList, InsertSortedAllMatchesOneByOneInsertion) {
  // In the last case the held x at 3 stands before y at 1. Searching from the tail, a at 2 stops
  // behind y and b at 0 passes everything, giving bxya; sorting the whole list would move x and y.
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, const char*>> held;  // added as they stand
    std::vector<std::pair<int32_t, const char*>> added;
    const char* order;  // of one-by-one insertion, worked out by hand
  } cases[] = {
      {"empty", {}, {}, ""},
      {"oldest first", {}, {{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}}, "abcd"},
      {"newest first with ties", {}, {{3, "a"}, {3, "b"}, {2, "c"}, {1, "d"}, {1, "e"}}, "decab"},
      {"all one time", {}, {{5, "a"}, {5, "b"}, {5, "c"}}, "abc"},
      {"mixed", {}, {{2, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {1, "e"}, {2, "f"}}, "beacfd"},
      {"after held ones", {{1, "x"}, {2, "y"}, {2, "z"}}, {{2, "a"}, {1, "b"}, {3, "c"}}, "xbyzac"},
      {"all newer than held", {{1, "x"}}, {{3, "a"}, {2, "b"}}, "xba"},
      {"held out of order", {{3, "x"}, {1, "y"}}, {{2, "a"}, {0, "b"}}, "bxya"},
  };
  for (const Case& c : cases) {
    CNewsList one;
    CNewsList all;
    for (const auto& [time, name] : c.held) {
      one.AddTail(At(time, name));
      all.AddTail(At(time, name));
    }
    std::vector<std::unique_ptr<CNewsRecord>> batch;
    for (const auto& [time, name] : c.added) {
      one.InsertSorted(At(time, name));
      batch.push_back(At(time, name));
    }
    batch.push_back(nullptr);  // dropped
    all.InsertSortedAll(std::move(batch));
    // Both lists are compared with the order worked out by hand, so an error shared by the two
    // ways of inserting would show as well.
    EXPECT_EQ(Order(one), c.order) << c.what;
    EXPECT_EQ(Order(all), c.order) << c.what;
  }
}

// Random times from a narrow range (many ties) in either order.
TEST(NewsList, InsertSortedAllMatchesOneByOneOnLongRuns) {
  // The fixed seed makes each run the same, so a failure can be repeated. Unsigned arithmetic
  // wraps round by definition, which the generator relies on.
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const bool newestFirst : {false, true}) {
    std::vector<int32_t> times(3000);
    // The low bits of such a generator repeat quickly, hence the shift. With 3000 records on 50
    // times, there are about 60 ties for each.
    for (int32_t& t : times) t = static_cast<int32_t>((next() >> 16) % 50);
    std::sort(times.begin(), times.end());
    if (newestFirst) std::reverse(times.begin(), times.end());
    // Swapping every seventh entry leaves long ordered stretches with breaks in them, so neither a
    // sorted nor a reversed batch can be taken for granted.
    for (size_t i = 0; i < times.size(); i += 7) std::swap(times[i], times[(next() >> 8) % times.size()]);
    CNewsList one;
    CNewsList all;
    one.AddTail(At(25, "held"));
    all.AddTail(At(25, "held"));
    std::vector<std::unique_ptr<CNewsRecord>> batch;
    for (size_t i = 0; i < times.size(); ++i) {
      // The name is the arrival number, so the joined text shows the order of ties. The comma
      // keeps 1 followed by 2 apart from 12.
      one.InsertSorted(At(times[i], std::to_string(i) + ","));
      batch.push_back(At(times[i], std::to_string(i) + ","));
    }
    all.InsertSortedAll(std::move(batch));
    EXPECT_EQ(Order(all), Order(one)) << (newestFirst ? "newest first" : "oldest first");
  }
}

TEST(NewsList, PositionsAndIterationStopAtTheEnds) {
  CNewsList list;
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
  EXPECT_EQ(list.GetNext(), nullptr);
  list.RemoveFirst();  // nothing on an empty list
  list.AddTail(At(2, "b"));
  list.AddHead(At(1, "a"));
  list.AddTail(At(4, "d"));
  // The new record goes behind the given index: with a, b, d held, index 1 puts c after b. Valid
  // indexes are those of existing records, so 4 is refused once there are four.
  EXPECT_TRUE(list.InsertAt(1, At(3, "c")));
  EXPECT_FALSE(list.InsertAt(4, At(9, "x")));
  EXPECT_FALSE(list.InsertAt(-1, At(9, "x")));
  EXPECT_EQ(Order(list), "abcd");
  EXPECT_EQ(list.GetNext(), nullptr);  // past the end stays past the end

  std::string back;
  for (CNewsRecord* r = list.GetLast(); r; r = list.GetPrev()) back += r->m_strHeadline;
  EXPECT_EQ(back, "dcba");
  EXPECT_EQ(list.GetAt(4), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);

  list.RemoveFirst();
  EXPECT_EQ(Order(list), "bcd");
  // TakeFirst hands the record over to the caller, whereas RemoveFirst above returns nothing.
  std::unique_ptr<CNewsRecord> taken = list.TakeFirst();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->m_strHeadline, "b");
  // Empties the list and passes on ownership of what was left, c and d. The list stays usable, as
  // adding d again shows.
  std::vector<std::unique_ptr<CNewsRecord>> rest = list.TakeAll();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0]->m_strHeadline, "c");
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetNext(), nullptr);
  list.AddTail(std::move(rest[1]));
  list.DeleteAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetFirst(), nullptr);
}

}  // namespace CV_TEST_NS
