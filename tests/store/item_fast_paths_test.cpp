// The quick paths of the quote item table checked against plain references:
// the item index against a map, the derived number texts against printf in
// the "C" locale, and the purge's slot ordering against the release runs.
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "store/fields/field_set.h"
#include "store/items/derived_common.h"
#include "store/items/item_key_index.h"
#include "store/items/quote_item_table.h"
#include "store_fixture.h"

namespace CV_TEST_NS {

using storetest::MakeWatcher;
using storetest::NewLog;
using storetest::StoreFixture;

// Texts of every length the comparison treats apart (1 to 3, 4 to 7, 8 to
// 16, longer), several differing only in their last or first character.
std::vector<std::string> ProbeTexts() {
  std::vector<std::string> texts;
  for (size_t len : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 24u}) {
    for (char c : {'0', '1', 'A'}) {
      std::string t(len, '5');
      t.back() = c;
      texts.push_back(t);
      t.back() = '5';
      t.front() = static_cast<char>(c + 1);
      texts.push_back(t);
    }
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

TEST(ItemIndex, AgreesWithAMapThroughInsertsAndErases) {
  CSymbolItemIndex index;
  std::map<std::tuple<std::string, int, int>, int> model;
  const std::vector<std::string> texts = ProbeTexts();
  std::mt19937 rng(12345);
  // Ids in every byte of the bit set, several within one byte and at its
  // edges, and the others outside it.
  const int fields[] = {0,   1,   2,   7,   8,   33,  49,  63,  64,  100, 127, 128, 129,  130,
                        133, 134, 135, 136, 143, 144, 200, 254, 255, 256, 278, 299, 4000, 65535};
  for (int step = 0; step < 60000; ++step) {
    const std::string& text = texts[rng() % texts.size()];
    const int a = static_cast<int>(rng() % 2);
    const int field = fields[rng() % std::size(fields)];
    const auto key = std::make_tuple(text, a, field);
    const auto it = model.find(key);
    const int op = static_cast<int>(rng() % 3);
    if (op == 0 && it == model.end()) {
      const int slot = static_cast<int>(rng() % 99999);
      index.Insert(text, a, field, slot);
      model[key] = slot;
    } else if (op == 1) {
      ASSERT_EQ(index.Erase(text, a, field), it != model.end()) << text << " " << a << " " << field;
      if (it != model.end()) model.erase(it);
    }
    // Every lookup of a few texts (the last one looked up changes often).
    for (int k = 0; k < 3; ++k) {
      const std::string& probe = texts[rng() % texts.size()];
      const int pa = static_cast<int>(rng() % 2);
      const int pf = fields[rng() % std::size(fields)];
      const auto m = model.find(std::make_tuple(probe, pa, pf));
      ASSERT_EQ(index.Find(probe, pa, pf), m == model.end() ? -1 : m->second) << probe << " " << pa << " " << pf;
    }
    // The text's slots in the arrays' own ranges, record ids first, in id order.
    std::vector<int> own;
    int records = 0;
    for (auto e = model.lower_bound(std::make_tuple(text, 0, -1)); e != model.end() && std::get<0>(e->first) == text;
         ++e) {
      const int ea = std::get<1>(e->first);
      const int ef = std::get<2>(e->first);
      if (ea == 0 ? ef < 128 : ef >= 128 && ef < 256) {
        own.push_back(e->second);
        records += ea == 0;
      }
    }
    const int32_t* slots = nullptr;
    int recordCount = 0;
    int count = 0;
    if (index.SlotsOf(text, slots, recordCount, count)) {
      ASSERT_EQ(std::vector<int>(slots, slots + count), own) << text;
      ASSERT_EQ(recordCount, records) << text;
    } else {
      ASSERT_TRUE(own.empty()) << text;
    }
  }
  // Emptied texts leave the index; a text that takes a freed entry is found
  // under its own name only.
  for (const auto& [key, slot] : model) ASSERT_TRUE(index.Erase(std::get<0>(key), std::get<1>(key), std::get<2>(key)));
  EXPECT_EQ(index.SymbolCount(), 0u);
  EXPECT_EQ(index.Find(texts[0], 0, 1), -1);
  index.Insert("NEW", 1, 129, 7);
  EXPECT_EQ(index.Find("NEW", 1, 129), 7);
  EXPECT_EQ(index.Find(texts[0], 1, 129), -1);
  EXPECT_EQ(index.Find("NEW", 0, 129), -1);
}

std::string Printf(const char* format, double v, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, decimals, v);
  return buf;
}

TEST(DerivedTexts, NumberTextsAreThoseOfPrintf) {
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  std::vector<double> values = {0.0,  -0.0,  0.005, 0.015, -0.005, 0.125, 2.675, 1.005,  99.995,  -99.995,
                                1e-9, -1e-9, 1e21,  -1e21, 1e300,  0.5,   -0.5,  1.5e-5, 123.456, 1.0 / 3};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 3000; ++i) values.push_back((static_cast<double>(rng() % 4000001) - 2000000) / 1000.0);
  for (int i = 0; i < 3000; ++i)
    values.push_back(std::ldexp(static_cast<double>(rng() % 1000000), -static_cast<int>(rng() % 40)));
  for (double v : values) {
    for (int d : {0, 1, 2, 3, 4, 5, 10, 11}) {
      ASSERT_EQ(derived::FormatFixed(v, d), Printf("%.*f", v, d)) << v << " " << d;
      ASSERT_EQ(derived::FormatSigned(v, d), Printf("%+.*f", v, d)) << v << " " << d;
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.2f%%", v);
    ASSERT_EQ(derived::FormatPercent(v), buf) << v;
    ASSERT_EQ(derived::FormatChange(v, 100), Printf("%+.*f", v, 2)) << v;
    ASSERT_EQ(derived::FormatChange(v, 99.99), Printf("%+.*f", v, 4)) << v;
  }
  // Decimals are clamped to 0..11 as before; non-finite values give nothing.
  EXPECT_EQ(derived::FormatFixed(1.0 / 3, 40), Printf("%.*f", 1.0 / 3, 11));
  EXPECT_EQ(derived::FormatSigned(2.5, -3), "+2");
  EXPECT_EQ(derived::FormatFixed(INFINITY, 2), "");
  EXPECT_EQ(derived::FormatSigned(NAN, 2), "");
  EXPECT_EQ(derived::FormatPercent(-INFINITY), "");
  const int64_t ints[] = {0, 1, -1, 190, -190, INT32_MAX + 1LL, INT64_MAX, INT64_MIN};
  for (int64_t v : ints) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    EXPECT_EQ(derived::FormatInteger(v), buf);
  }
}

// Plain decimals take a quick reader; its values must be the C library's to
// the last bit, around the digit limit too.
TEST(DerivedTexts, PlainDecimalsReadAsTheCLibraryDoes) {
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  std::mt19937_64 rng(11);
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0.0",
                                    ".5",
                                    "-.5",
                                    "5.",
                                    "007.50",
                                    " \t12.345",
                                    "12.5/13.0",
                                    "1.5e3",
                                    "1.5e",
                                    "1.5E-2",
                                    "12 13",
                                    "999999999999999",
                                    "9999999999999999",
                                    "0.000000000000001",
                                    "0.0000000000000001",
                                    "123456789012345.6",
                                    "2.675",
                                    "1.005",
                                    "-99.995"};
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    if (rng() % 4 == 0) t += ' ';
    if (rng() % 3 == 0) t += rng() % 2 ? '-' : '+';
    const int intDigits = static_cast<int>(rng() % 10);
    const int fracDigits = static_cast<int>(rng() % 10);
    for (int k = 0; k < intDigits; ++k) t += static_cast<char>('0' + rng() % 10);
    if (fracDigits > 0 || rng() % 5 == 0) t += '.';
    for (int k = 0; k < fracDigits; ++k) t += static_cast<char>('0' + rng() % 10);
    if (rng() % 6 == 0) t += rng() % 2 ? "/7" : "e2";
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    char* end = nullptr;
    const double want = std::strtod(t.c_str(), &end);
    const auto got = derived::LeadingNumber(t);
    if (end == t.c_str()) {
      EXPECT_FALSE(got.has_value()) << "[" << t << "]";
      continue;
    }
    ASSERT_TRUE(got.has_value()) << "[" << t << "]";
    EXPECT_EQ(*got, want) << "[" << t << "]";
    EXPECT_EQ(std::signbit(*got), std::signbit(want)) << "[" << t << "]";
  }
}

TEST(DerivedTexts, NonFiniteNumbersAreFoundWithOrWithoutTheQuickScan) {
  const std::string hugeDigits(400, '9');  // past the range without an exponent
  const std::string manyDigits(300, '9');  // the longest text the quick scan passes
  struct Case {
    std::string text;
    bool nonFinite;
  } cases[] = {
      {"12.5", false},    {"", false},         {"  -3", false},  {"1e5", false},  {"1E5", false},
      {"1e999", true},    {"1E999", true},     {"-1e400", true}, {"inf", true},   {"-INF", true},
      {"Infinity", true}, {"nan", true},       {" NaN", true},   {"name", false}, {"1.5n", false},
      {hugeDigits, true}, {manyDigits, false}, {"abc", false},   {"e99", false},
  };
  for (const auto& c : cases) EXPECT_EQ(derived::HasNonFiniteNumber(c.text), c.nonFinite) << c.text;
}

// Texts at the edges of cutting a value list: delimiters, blanks, brackets,
// commas, empty values, numbers that are not finite and long texts.
std::vector<std::string> ListTexts() {
  std::vector<std::string> texts = {
      "",        "1.5",     "1.5/1.6", "1.5 / 1.6", " 1.5/1.6", "1.5 1.6  1.7", "1.5/1.6/1.7/", "/1.6",
      "1.5/",    "//",      "  ",      "[1.5/2]/3", "[[7]] 8",  "[9",           "1,000/2,000",  " 1,000 2,000",
      "inf/1.6", "1.6/inf", "1.6 nan", "1e999/2",   "2/1e999",  "1e5/2E3",      "name/1"};
  texts.push_back(std::string(400, '9') + "/1");
  texts.push_back("1/" + std::string(400, '9'));
  texts.push_back(std::string(150, '9') + "/" + std::string(151, '8'));  // long, finite
  return texts;
}

// GetDelimitedField with a value whose number is not finite missing.
std::string ExpectedValue(const std::string& text, int n) {
  std::string value = GetDelimitedField(text, n);
  std::string bare = value;
  std::erase_if(bare, [](char c) { return c == ',' || c == ' '; });
  return derived::HasNonFiniteNumber(bare) ? std::string() : value;
}

class DerivedListTest : public StoreFixture {};

// The list values are cut in place, and the context's cut of its value and
// previous text skips the look at each value: both must give what the field
// set's cut gives.
TEST_F(DerivedListTest, ValuesAreCutAsTheFieldSetCutsThem) {
  const std::string symbol = "0005";
  for (const std::string& text : ListTexts()) {
    for (int n = 0; n < 4; ++n)
      EXPECT_EQ(derived::CDerivedContext::D(text, n), ExpectedValue(text, n)) << "[" << text << "] " << n;
    // '6' keeps its commas, ';' and 't' keep a value that is no number.
    for (int feedChar : {'9', '6', ';', 't'}) {
      for (const std::string& previous : {std::string("1.4/1.5"), text}) {
        derived::CDerivedContext c(*table, symbol, feedChar, 2, text, previous);
        for (int n = 0; n < 4; ++n) {
          SCOPED_TRACE("[" + text + "] " + static_cast<char>(feedChar) + " " + std::to_string(n));
          EXPECT_EQ(c.DV(n), derived::CDerivedContext::D(c.V(), n));
          EXPECT_EQ(std::string(c.PartOfV(n)), c.DV(n));
          EXPECT_EQ(c.DOld(n), derived::CDerivedContext::D(c.Old(), n));
        }
      }
    }
  }
}

class PurgeOrderTest : public StoreFixture {};

// Hundreds of slots released in scattered order leave in ascending runs.
TEST_F(PurgeOrderTest, ManyReleasedSlotsLeaveInAscendingRuns) {
  auto log = NewLog();
  constexpr int kItems = 3000;
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(table->WatchItem(10000 + i, MakeWatcher(i, log)), i);
  std::vector<int> released;
  for (int i = 0; i < kItems; ++i)
    if (i % 3 != 1 && i % 7 != 0) released.push_back(i);
  std::mt19937 rng(99);
  std::shuffle(released.begin(), released.end(), rng);
  for (int client : released) {
    std::unique_ptr<CWatcher> probe = MakeWatcher(client, log);
    ASSERT_EQ(table->UnwatchItem(10000 + client, *probe), 1);
  }
  ASSERT_EQ(table->GetReleaseCount(CQuoteItemTable::kRecordArray), static_cast<int>(released.size()));
  sender.Clear();
  table->PurgeUnusedItems(CQuoteItemTable::kRecordArray);

  std::sort(released.begin(), released.end());
  std::vector<std::string> want;
  for (size_t k = 0; k < released.size();) {
    size_t end = k + 1;
    while (end < released.size() && released[end] == released[end - 1] + 1) ++end;
    want.push_back("RDRi " + std::to_string(released[k]) + " " + std::to_string(end - k));
    k = end;
  }
  EXPECT_EQ(sender.Texts(), want);
  EXPECT_EQ(table->GetUsedCount(CQuoteItemTable::kRecordArray), kItems - static_cast<int>(released.size()));
  EXPECT_EQ(table->GetReleaseCount(CQuoteItemTable::kRecordArray), 0);
  // The freed slots are handed out again smallest first.
  EXPECT_EQ(table->WatchItem(50000, MakeWatcher(50000, log)), released.front());
}

// Items live in slot blocks: an item keeps its address while its array grows
// (callers keep a pinned item's key across calls that make items), and a
// slot given out again after a purge holds a fresh item.
TEST_F(PurgeOrderTest, ItemsStayPutAsTheArrayGrowsAndFreedSlotsStartFresh) {
  MakeTable(64, 64);
  auto log = NewLog();
  ASSERT_EQ(table->WatchItem(10000, MakeWatcher(0, log)), 0);
  ASSERT_EQ(table->SetItemValue(0, "first", 2), 1);
  const CQuoteItem* first = table->GetItem(CQuoteItemTable::kRecordArray, 0);
  ASSERT_NE(first, nullptr);
  constexpr int kItems = 3000;  // many growth steps past 64 slots
  for (int i = 1; i < kItems; ++i) ASSERT_EQ(table->WatchItem(10000 + i, MakeWatcher(i, log)), i);
  ASSERT_GT(table->GetCapacity(CQuoteItemTable::kRecordArray), kItems);
  EXPECT_EQ(table->GetItem(CQuoteItemTable::kRecordArray, 0), first);
  EXPECT_EQ(first->GetKey(), "#000010000");
  EXPECT_EQ(first->GetValue(), "first");

  for (int i = 1; i < kItems; ++i) {
    ASSERT_EQ(table->SetItemValue(i, "old " + std::to_string(i), 2), 1);
    std::unique_ptr<CWatcher> probe = MakeWatcher(i, log);
    ASSERT_EQ(table->UnwatchItem(10000 + i, *probe), 1);
  }
  table->PurgeUnusedItems(CQuoteItemTable::kRecordArray);
  EXPECT_EQ(table->GetItem(CQuoteItemTable::kRecordArray, 1), nullptr);
  log->values.clear();
  ASSERT_EQ(table->WatchItem(77777, MakeWatcher(5, log)), 1);
  const CQuoteItem* reused = table->GetItem(CQuoteItemTable::kRecordArray, 1);
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused->GetKey(), "#000077777");
  EXPECT_EQ(reused->GetValue(), "");
  EXPECT_EQ(reused->GetWatcherCount(), 1);
  ASSERT_EQ(table->SetItemValue(1, "new", 2), 1);
  ASSERT_FALSE(log->values.empty());
  EXPECT_EQ(log->values.back().value, "new");
  EXPECT_EQ(first->GetValue(), "first");  // the survivor is untouched
}

}  // namespace CV_TEST_NS
