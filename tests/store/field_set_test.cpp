/*
 * Checks how a symbol's code and its string of field characters turn into lists of field ids, and
 * how a field id leads back to the characters that can supply it. The free functions are tested on
 * plain strings, while the fixture tests first add a record to the directory and then build a
 * CSymbolFieldSet, which looks it up by code. The last tests follow the use count that a set holds
 * on its record through copying out, moving, replacement and destruction of the directory.
 */
#include "store/fields/field_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "store/symbols/symbol_record.h"
#include "store_fixture.h"

namespace CV_TEST_NS {

using storetest::StoreFixture;

// Ids are packed one per char and many exceed 127, so the cast through unsigned char keeps 128
// from reading as -128 where char is signed.
std::vector<int> Ids(const std::string& list) {
  std::vector<int> out;
  for (char c : list) out.push_back(static_cast<unsigned char>(c));
  return out;
}

std::vector<int> IdsOf(const std::string& code, const std::string& chars) {
  std::string list;
  BuildFieldIdList(code, chars, list);
  return Ids(list);
}

// Id 175 depends on the last two characters: Z4 adds it, while A4, a code without a final digit
// and a lone digit do not. The padded code must give the same result because records keep their
// code filled with blanks to ten characters.
TEST(FieldIdList, FixedIdsAndFuturesMonth) {
  EXPECT_EQ(IdsOf("HSIZ4", ""), (std::vector<int>{128, 161, 141, 142, 143, 175}));
  EXPECT_EQ(IdsOf("HSIZ4     ", ""), (std::vector<int>{128, 161, 141, 142, 143, 175}));  // trailing blanks cut
  EXPECT_EQ(IdsOf("HSIZ", ""), (std::vector<int>{128, 161, 141, 142, 143}));
  EXPECT_EQ(IdsOf("HSIA4", ""), (std::vector<int>{128, 161, 141, 142, 143}));
  EXPECT_EQ(IdsOf("4", ""), (std::vector<int>{128, 161, 141, 142, 143}));
}

// The order of a tail matters and is not numeric: a quote gives 155, 160 but X gives 139, 160,
// 155.
TEST(FieldIdList, CharactersAppendInOrderWithoutRepeats) {
  EXPECT_EQ(IdsOf("0005", "1239"), (std::vector<int>{128, 161, 141, 142, 143, 129, 131, 132, 133, 134, 135, 136,
                                                     137, 170, 171, 172, 173, 174, 162, 130, 163, 207, 208}));
  struct Case {
    std::string chars;
    std::vector<int> tail;
  };
  const std::vector<Case> cases = {
      {"!", {151}},
      {"\"", {155, 160}},
      {"I", {155, 160}},
      {"(", {158, 164, 165, 166, 151, 199, 201}},
      {"0", {139, 140, 153}},
      {"6", {147, 190}},
      {";", {190}},
      {"<", {156, 166, 167, 168, 191, 193, 195, 197}},
      {"X", {139, 160, 155}},
      {"a", {191, 164, 165, 166, 167, 168}},
      {"h", {198}},
      {"k", {201, 158}},
      {"p", {206, 159}},
      {"q", {176, 218}},
      {"s", {180, 181, 182, 212, 213, 214}},
      {"|", {149, 150, 151, 152}},
      {"}", {157}},
      {"HQRTu", {133, 134, 135, 136, 137, 170, 171, 172, 173, 174}},  // H lists like L; the others nothing
  };
  for (const auto& c : cases) {
    // The code 0005 ends in a digit with no letter before it, so the prefix is the five fixed ids
    // without 175.
    std::vector<int> want{128, 161, 141, 142, 143};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(IdsOf("0005", c.chars), want) << "chars " << c.chars;
  }
}

// A repeated value keeps its first position. 200 is used because it lies outside the range of a
// signed char.
TEST(FieldIdList, AddUniqueChar) {
  std::string s;
  AddUniqueChar(s, 200);
  AddUniqueChar(s, 'a');
  AddUniqueChar(s, 200);
  EXPECT_EQ(Ids(s), (std::vector<int>{200, 'a'}));
}

// An id without a feed character gives 0, including values outside the byte range such as 271 and
// -1.
TEST(FeedChar, FieldIdToFeedChar) {
  const std::vector<std::pair<int, char>> table = {
      {129, '1'}, {130, '2'}, {131, '9'}, {133, '3'}, {139, 'Y'}, {140, 'Z'}, {144, '4'}, {145, '5'}, {147, '6'},
      {148, 'E'}, {153, '0'}, {154, 'O'}, {161, 'T'}, {132, 0},   {128, 0},   {271, 0},   {-1, 0}};
  for (auto [id, c] : table) EXPECT_EQ(FieldIdToFeedChar(id), c) << id;
}

// When the text has a slash, blanks no longer separate. Empty fields count, so a//b holds a, an
// empty field and b, and an index past the end gives an empty string.
TEST(DelimitedField, Table) {
  struct Case {
    std::string text;
    int n;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"12.5/13.0", 1, "13.0"},
      {"12.5 13.0", 1, "13.0"},
      {"12.5/13.0", 2, ""},
      {"12.5/13.0", 0, "12.5"},
      {" [1/2]/3", 0, "1/2"},
      {" [1/2]/3", 1, "2]"},  // brackets protect only the value returned
      {"a/b", 5, ""},
      {"", 0, ""},
      {"", 3, ""},
      {"a /b", 0, "a "},      // blanks before a '/' stay
      {"  x  ", 0, "x"},      // blank separated: the value ends at the blank
      {"a/ [b/c", 1, "b/c"},  // an unclosed bracket runs to the end
      {"[[x]y/z", 0, "x"},    // leading '[' characters are all removed
      {"/", 1, ""},
      {"//", 1, ""},
      {"a//b", 2, "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDelimitedField(c.text, c.n), c.want) << "[" << c.text << "] " << c.n;
}

class FieldSetTest : public StoreFixture {
 protected:
  // The symbol must be added before the set is built, since the set takes its record at
  // construction. Each call replaces ZZZ, and the local set has released its use by the time the
  // next call does so.
  std::string Sources(const std::string& chars, int fieldId) {
    AddSymbol("ZZZ", chars);
    CSymbolFieldSet set("ZZZ");
    std::string out;
    set.GetSourceChars(fieldId, out);
    return out;
  }
};

// Results follow the field's own order, not the symbol's: X3Z gives XZ3 for 139. A character can
// also bring in a partner the symbol lacks, as 1 gives 12 for 131, and a preferred one can hide
// the rest, as ca< gives only c for 193.
TEST_F(FieldSetTest, SourceCharsTable) {
  struct Case {
    std::string chars;
    int id;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"1", 131, "12"},      {"19", 131, "9"},      {"2", 131, ""},        {"M1", 132, "M"},     {"1", 132, "12"},
      {"X3Z", 139, "XZ3"},   {"Y3", 139, "Y"},      {"3", 139, ""},        {"P12", 139, "P12"},  {"03", 139, "03"},
      {"Z0", 140, "Z"},      {"01", 140, "012"},    {"3", 140, ""},        {"1H", 133, "H"},     {"L3", 133, "3"},
      {"91", 134, "1"},      {"9", 207, "9"},       {"45", 146, "45"},     {"5", 146, "5"},      {"VN", 147, "N"},
      {"E", 148, "E"},       {"|(", 151, "|"},      {"(", 151, "("},       {"0P", 153, "P"},     {"AU<", 156, "AU<"},
      {"{A<", 156, "{<"},    {"(", 158, "("},       {"([", 158, "(["},     {"!km[", 158, "!km"}, {"X\"", 160, "\"X"},
      {"<(AC", 164, "(AC<"}, {"12!@", 164, "12!@"}, {"abij", 165, "abij"}, {"<[", 167, "<["},    {"efmn", 167, "efmn"},
      {"sS", 213, "sS"},     {"S", 180, "S"},       {"6;7", 190, "7"},     {"<", 191, "<"},      {"ca<", 193, "c"},
      {"(i", 199, "i"},      {"]", 206, "]"},       {"<>[]", 284, "<>[]"}, {"[]", 284, ""},      {"1239", 141, ""},
      {"1239", 175, ""},     {"1239", 271, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Sources(c.chars, c.id), c.want) << "chars " << c.chars << " id " << c.id;
}

TEST_F(FieldSetTest, UnknownSymbolGivesEmptySet) {
  CSymbolFieldSet set("NOPE");
  EXPECT_EQ(set.GetRecord(), nullptr);
  EXPECT_TRUE(set.GetFieldIds().empty());
  EXPECT_TRUE(set.GetFieldChars().empty());
  std::string out;
  set.GetSourceChars(129, out);
  EXPECT_TRUE(out.empty());
  CSymbolFieldSet fromNull = CSymbolFieldSet::FromRecord(nullptr);
  EXPECT_EQ(fromNull.GetRecord(), nullptr);
}

TEST_F(FieldSetTest, HoldsOneUseOfTheRecord) {
  // This raw pointer takes no use of its own, so the counts below come from the sets alone.
  CSymbolRecord* rec = AddSymbol("0005", "1239");
  {
    CSymbolFieldSet a("0005");
    EXPECT_EQ(rec->GetUseCount(), 1);
    EXPECT_TRUE(a.HasFieldId(133));
    EXPECT_FALSE(a.HasFieldId(144));
    CSymbolFieldSet b = CSymbolFieldSet::FromRecord(rec);
    EXPECT_EQ(rec->GetUseCount(), 2);
    // A move hands over the existing use: the count stays at 2 and b is left with null, so
    // destroying b gives nothing back.
    CSymbolFieldSet moved(std::move(b));
    EXPECT_EQ(rec->GetUseCount(), 2);
    EXPECT_EQ(b.GetRecord(), nullptr);
    EXPECT_EQ(directory->Remove("0005"), 0);  // in use: stays
  }
  EXPECT_EQ(rec->GetUseCount(), 0);
  EXPECT_EQ(directory->Remove("0005"), 1);
}

// A record replaced by a new reply, or the whole directory going away, while a
// field set holds it: the holder's record stays valid until it lets go.
TEST_F(FieldSetTest, ReplacedRecordStaysValidForItsHolder) {
  AddSymbol("0005", "1");
  // Held by pointer so that the test can end the set explicitly, after the directory is gone.
  auto set = std::make_unique<CSymbolFieldSet>("0005");
  CSymbolRecord* old = set->GetRecord();
  AddSymbol("0005", "12");  // replaces the stored record
  // Comparing addresses is meaningful because the old record is still alive; a freed one could
  // have its address reused.
  EXPECT_NE(directory->Find("0005"), old);
  EXPECT_EQ(directory->Find("0005")->GetFieldChars(), "12");
  EXPECT_EQ(old->GetFieldChars(), "1");  // still readable (ASan would catch a dangling read)
  EXPECT_EQ(old->GetUseCount(), 1);
  // The global pointer is cleared before the directory is destroyed, so no lookup can reach a dead
  // object.
  SetSymbolDirectory(nullptr);
  directory.reset();
  EXPECT_EQ(set->GetRecord()->GetCode(), "0005      ");
  set.reset();  // gives the use back and frees the record
}

}  // namespace CV_TEST_NS
