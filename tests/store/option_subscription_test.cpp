// The field subscription table of options: subscribing and unsubscribing,
// the whole-record watcher, cutting feed fields out of records, subscription
// ids, and the fields that the quote item table serves.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "option_fixture.h"

namespace CV_TEST_NS {

using optiontest::OptionFixture;
using optiontest::RecordItemText;
using storetest::MakeWatcher;
using storetest::NewLog;
using storetest::RecordingWatcher;

// An option with bid, ask, high and low fields.
class SubscriptionTest : public OptionFixture {
 protected:
  static constexpr int32_t kItem = 1234;
  void SetUp() override {
    OptionFixture::SetUp();
    AddOption("HSI25000C5", {{'1', 8}, {'2', 8}, {'4', 8}, {'5', 8}}, kItem);
  }
  std::string Rec(const std::string& bid, const std::string& ask, const std::string& high = "",
                  const std::string& low = "") {
    return Record("HSI25000C5", {{'1', bid}, {'2', ask}, {'4', high}, {'5', low}});
  }
};

TEST_F(SubscriptionTest, TwoViewsShareOneRecordWatcher) {
  auto first = NewLog();
  auto second = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 1, first));
  const uint16_t id = opt->FindSubscriptionId("HSI25000C5");
  EXPECT_EQ(id, 1);
  EXPECT_EQ(RecordWatchers(kItem), 1);

  Deliver(kItem, Rec("12.5", "12.6"));
  EXPECT_EQ(ValuesOf(*first, 129), std::vector<std::string>{"12.5"});

  // The second view gets the field's last text at once, with kind 0.
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 2, second));
  ASSERT_EQ(second->values.size(), 1u);
  EXPECT_EQ(second->values[0].text, "HSI25000C5");
  EXPECT_EQ(second->values[0].fieldId, 129);
  EXPECT_EQ(second->values[0].kind, 0);
  EXPECT_EQ(second->values[0].value, "12.5");

  Deliver(kItem, Rec("12.4", "12.6"), 2);
  EXPECT_EQ(LastOf(*first, 129), "12.4");
  EXPECT_EQ(LastOf(*second, 129), "12.4");
  EXPECT_EQ(CallsOf(*second, 129).back().kind, 2);
  // Still one record watcher and one subscription id.
  EXPECT_EQ(RecordWatchers(kItem), 1);
  EXPECT_EQ(opt->FindSubscriptionId("HSI25000C5"), id);
  EXPECT_EQ(opt->GetWatcherCount("HSI25000C5", 129), 2u);
  // The record item was asked for once.
  table->OnTimer();
  ASSERT_EQ(sender.Of("RARi").size(), 1u);
  EXPECT_EQ(sender.Of("RARi")[0].key, RecordItemText(kItem));
}

TEST_F(SubscriptionTest, EqualWatcherTwiceIsRefusedAndDeleted) {
  auto log = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 7, log));
  EXPECT_FALSE(Subscribe("HSI25000C5", 129, 7, log));
  EXPECT_EQ(log->destroyed, 1);
  EXPECT_EQ(opt->GetWatcherCount("HSI25000C5", 129), 1u);
  // The same client on another field is another subscription.
  EXPECT_TRUE(Subscribe("HSI25000C5", 130, 7, log));
}

TEST_F(SubscriptionTest, RefusedSubscriptions) {
  auto log = NewLog();
  EXPECT_FALSE(opt->Watch("HSI25000C5", 129, nullptr));
  EXPECT_FALSE(Subscribe("NOSUCH", 129, 1, log));
  EXPECT_EQ(log->destroyed, 1);
  // A code whose third character from the end is 'O', with or without
  // trailing blanks.
  AddOption("ABCO12", {{'1', 8}}, 77);
  EXPECT_FALSE(Subscribe("ABCO12", 129, 1, log));
  EXPECT_FALSE(Subscribe("ABCO12  ", 129, 1, log));
  EXPECT_EQ(log->destroyed, 3);
  EXPECT_EQ(opt->GetSubscribedCount(), 0u);
  EXPECT_EQ(RecordIndex(77), -1);
}

TEST_F(SubscriptionTest, FirstSubscriptionDecodesTheRecordAlreadyHeld) {
  // Another client already holds the record item with a text.
  table->WatchItem(kItem, MakeWatcher(99, NewLog()));
  Deliver(kItem, Rec("12.5", "12.6", "13.0", "12.0"));

  auto log = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 144, 1, log));
  ASSERT_EQ(CallsOf(*log, 144).size(), 1u);
  EXPECT_EQ(CallsOf(*log, 144)[0].value, "13.0");
  EXPECT_EQ(CallsOf(*log, 144)[0].kind, 0);
  EXPECT_EQ(opt->GetStoredRecord("HSI25000C5"), Rec("12.5", "12.6", "13.0", "12.0"));

  // A second field later: only it is notified, from the stored record.
  auto other = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 145, 2, other));
  EXPECT_EQ(log->values.size(), 1u);
  ASSERT_EQ(other->values.size(), 1u);
  EXPECT_EQ(other->values[0].fieldId, 145);
  EXPECT_EQ(other->values[0].value, "12.0");
  EXPECT_EQ(other->values[0].kind, 0);
  EXPECT_EQ(opt->GetFieldValue("HSI25000C5", 145), "12.0");
}

TEST_F(SubscriptionTest, IdenticalRecordNotifiesNothing) {
  auto log = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 1, log));
  ASSERT_TRUE(Subscribe("HSI25000C5", 128, 1, log));
  Deliver(kItem, Rec("12.5", "12.6"));
  const size_t count = log->values.size();
  EXPECT_GT(count, 0u);
  Deliver(kItem, Rec("12.5", "12.6"), 2);
  EXPECT_EQ(log->values.size(), count);
  // A change of the ask alone leaves the bid field alone.
  Deliver(kItem, Rec("12.5", "12.7"), 2);
  EXPECT_EQ(ValuesOf(*log, 129).size(), 1u);
}

TEST_F(SubscriptionTest, UnwatchingTheLastFieldGivesUpTheRecord) {
  auto log = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 1, log));
  ASSERT_TRUE(Subscribe("HSI25000C5", 130, 1, log));
  Deliver(kItem, Rec("12.5", "12.6"));
  const RecordingWatcher probe(1, NewLog());

  EXPECT_TRUE(opt->Unwatch("HSI25000C5", 129, probe));
  EXPECT_TRUE(opt->IsSubscribed("HSI25000C5"));
  EXPECT_EQ(RecordWatchers(kItem), 1);
  EXPECT_TRUE(opt->Unwatch("HSI25000C5", 130, probe));
  EXPECT_EQ(log->destroyed, 2);
  EXPECT_FALSE(opt->IsSubscribed("HSI25000C5"));
  EXPECT_EQ(RecordWatchers(kItem), 0);
  EXPECT_EQ(opt->FindSubscriptionId("HSI25000C5"), 0);
  // The last record text stays.
  EXPECT_EQ(opt->GetStoredRecord("HSI25000C5"), Rec("12.5", "12.6"));
  // Values that arrive now reach nobody.
  Deliver(kItem, Rec("11.0", "12.6"));
  EXPECT_EQ(ValuesOf(*log, 129).size(), 1u);

  // Subscribing again: a new id and an empty stored record, so the record
  // pushed with the attach notifies the ask although it did not change.
  auto again = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 130, 3, again));
  EXPECT_EQ(opt->FindSubscriptionId("HSI25000C5"), 2);
  EXPECT_EQ(ValuesOf(*again, 130), std::vector<std::string>{"12.6"});
  again->values.clear();
  Deliver(kItem, Rec("11.0", "12.6"));
  EXPECT_TRUE(ValuesOf(*again, 130).empty());
}

TEST_F(SubscriptionTest, UnwatchAnswers) {
  const RecordingWatcher probe(1, NewLog());
  EXPECT_FALSE(opt->Unwatch("NOSUCH", 129, probe));
  EXPECT_TRUE(opt->Unwatch("HSI25000C5", 129, probe));  // not subscribed
  auto log = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 1, log));
  EXPECT_TRUE(opt->Unwatch("HSI25000C5", 130, probe));  // field not subscribed
  EXPECT_TRUE(opt->IsSubscribed("HSI25000C5"));
  const RecordingWatcher stranger(2, NewLog());
  EXPECT_TRUE(opt->Unwatch("HSI25000C5", 129, stranger));  // nobody equal to it
  EXPECT_EQ(opt->GetWatcherCount("HSI25000C5", 129), 1u);
  EXPECT_EQ(log->destroyed, 0);
}

TEST_F(SubscriptionTest, RemoveClientReleasesEverySymbolItHeldAlone) {
  AddOption("HSI26000P5", {{'1', 8}}, 2000);
  auto mine = NewLog();
  auto theirs = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 5, mine));
  ASSERT_TRUE(Subscribe("HSI25000C5", 130, 5, mine));
  ASSERT_TRUE(Subscribe("HSI26000P5", 129, 5, mine));
  ASSERT_TRUE(Subscribe("HSI25000C5", 144, 6, theirs));
  AddOption("HSI27000P5", {{'1', 8}}, 3000);
  ASSERT_TRUE(Subscribe("HSI27000P5", 129, 5, mine));

  // Before login (connection not ready) nothing happens.
  runTime.dataManagersReady = false;
  opt->RemoveClient(5);
  EXPECT_EQ(mine->destroyed, 0);
  runTime.dataManagersReady = true;

  opt->RemoveClient(5);
  EXPECT_EQ(mine->destroyed, 4);
  EXPECT_EQ(theirs->destroyed, 0);
  EXPECT_TRUE(opt->IsSubscribed("HSI25000C5"));  // client 6 still holds it
  EXPECT_EQ(RecordWatchers(kItem), 1);
  EXPECT_FALSE(opt->IsSubscribed("HSI26000P5"));
  EXPECT_FALSE(opt->IsSubscribed("HSI27000P5"));
  EXPECT_EQ(RecordWatchers(2000), 0);
  EXPECT_EQ(RecordWatchers(3000), 0);
  EXPECT_EQ(opt->FindSubscriptionId("HSI26000P5"), 0);
  EXPECT_EQ(opt->FindSubscriptionId("HSI27000P5"), 0);
  EXPECT_NE(opt->FindSubscriptionId("HSI25000C5"), 0);
}

// Field ids 141, 142, 143, 175, 189 and 256 up of options are the quote item
// table's: they are watched there under the record's code.
TEST_F(SubscriptionTest, RecordFieldsGoOnToTheQuoteItemTable) {
  AddOption("OPT1", {{'1', 8}}, 4000);  // padded to ten characters in the directory
  auto log = NewLog();
  for (uint16_t id : {141, 142, 143, 189}) EXPECT_TRUE(Subscribe("OPT1", id, 1, log)) << id;
  EXPECT_FALSE(opt->IsSubscribed("OPT1"));
  EXPECT_EQ(RecordIndex(4000), -1);
  // The item table pushed the record's texts with the attach.
  EXPECT_EQ(LastOf(*log, 141), "MKT");
  EXPECT_EQ(LastOf(*log, 142), "Name");
  EXPECT_EQ(LastOf(*log, 143), "");
  EXPECT_EQ(CallsOf(*log, 142).at(0).text, "OPT1      ");
  // Read back through the table, whatever padding the caller uses.
  EXPECT_EQ(opt->GetFieldValue("OPT1", 141), "MKT");
  EXPECT_EQ(opt->GetFieldValue("OPT1", 142), "Name");
  EXPECT_EQ(opt->GetFieldValue("OPT1      ", 142), "Name");
  EXPECT_EQ(opt->GetFieldValue("OPT1", 65), "");  // feed characters read as empty

  // A numbered field is requested by number.
  EXPECT_TRUE(Subscribe("OPT1", 271, 1, log));
  table->OnTimer();
  auto numbered = sender.Of("RARx");
  ASSERT_EQ(numbered.size(), 1u);
  EXPECT_EQ(numbered[0].key, "OPT1      ");
  EXPECT_EQ(numbered[0].text, "271");
  EXPECT_GE(table->FindField("OPT1      ", 271), 0);

  // Unwatch answers FALSE but detaches in the item table.
  const RecordingWatcher probe(1, NewLog());
  const int before = log->destroyed;
  EXPECT_FALSE(opt->Unwatch("OPT1", 142, probe));
  EXPECT_EQ(log->destroyed, before + 1);
}

TEST_F(SubscriptionTest, ContractMonthComesFromTheQuoteItemTable) {
  AddOption("HSIF25H5", {{'1', 8}}, 4100);
  auto log = NewLog();
  EXPECT_TRUE(Subscribe("HSIF25H5", 175, 1, log));
  const std::string month = LastOf(*log, 175);
  // "Mar 25" in English, "03-25" otherwise.
  EXPECT_TRUE(month == "Mar 25" || month == "03-25") << month;
  EXPECT_FALSE(opt->IsSubscribed("HSIF25H5"));
}

// A watcher that drops subscriptions while it is being called must not
// disturb the walk that calls it.
TEST_F(SubscriptionTest, SubscriberMayUnwatchWhileBeingCalled) {
  auto log = NewLog();
  auto other = NewLog();
  auto self = MakeWatcher(1, log);
  self->onValue = [this](RecordingWatcher& me, const std::string&, int fieldId, int, const std::string&) {
    if (fieldId == 129) {
      opt->Unwatch("HSI25000C5", 129, me);
      opt->Unwatch("HSI25000C5", 130, me);
    }
  };
  ASSERT_TRUE(opt->Watch("HSI25000C5", 129, std::move(self)));
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 2, other));
  ASSERT_TRUE(Subscribe("HSI25000C5", 130, 1, log));
  log->values.clear();
  Deliver(kItem, Rec("12.5", "12.6"));
  EXPECT_EQ(log->destroyed, 2);
  EXPECT_EQ(LastOf(*other, 129), "12.5");
  EXPECT_EQ(ValuesOf(*log, 130).size(), 0u);  // dropped before 130 was decoded
  Deliver(kItem, Rec("12.4", "12.7"));
  EXPECT_EQ(LastOf(*other, 129), "12.4");
  EXPECT_EQ(ValuesOf(*log, 129).size(), 1u);

  // The last subscriber leaving from inside its callback gives up the record.
  other->values.clear();
  auto last = MakeWatcher(3, other);
  last->onValue = [this](RecordingWatcher& me, const std::string&, int, int, const std::string&) {
    opt->RemoveClient(me.GetClientId());
    opt->RemoveClient(2);
  };
  ASSERT_TRUE(opt->Watch("HSI25000C5", 130, std::move(last)));
  EXPECT_FALSE(opt->IsSubscribed("HSI25000C5"));
  EXPECT_EQ(RecordWatchers(kItem), 0);
  Deliver(kItem, Rec("1", "2"));
}

TEST_F(SubscriptionTest, RecordAfterTheTableIsGoneIsDropped) {
  auto log = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 1, log));
  SetFieldSubscriptionTable(nullptr);
  opt.reset();
  EXPECT_EQ(log->destroyed, 1);
  // The record watcher is still on the item; it must find no table.
  EXPECT_EQ(RecordWatchers(kItem), 1);
  Deliver(kItem, Rec("12.5", "12.6"));
  EXPECT_TRUE(log->values.empty());
}

TEST_F(SubscriptionTest, RecordEventAttachesAnotherRecordWatcher) {
  auto log = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 1, log));
  const uint16_t id = opt->FindSubscriptionId("HSI25000C5");
  EXPECT_FALSE(opt->OnRecordEvent(nullptr, id, 0));
  CSymbolRecord incomplete("XX", 0, 1);
  EXPECT_FALSE(opt->OnRecordEvent(&incomplete, id, 0));
  EXPECT_TRUE(opt->OnRecordEvent(directory->Find("HSI25000C5"), id, 0));
  EXPECT_EQ(RecordWatchers(kItem), 2);
  // Unsubscribing detaches both: they are equal to the probe.
  const RecordingWatcher probe(1, NewLog());
  opt->Unwatch("HSI25000C5", 129, probe);
  EXPECT_EQ(RecordWatchers(kItem), 0);
}

TEST_F(SubscriptionTest, OptionWatcherEquality) {
  const COptionWatcher a(opt->GetClientId(), *opt, 5, 0);
  const COptionWatcher same(opt->GetClientId(), *opt, 5, 0);
  const COptionWatcher otherId(opt->GetClientId(), *opt, 6, 0);
  const COptionWatcher otherField(opt->GetClientId(), *opt, 5, 1);
  const COptionWatcher otherClient(opt->GetClientId() + 1, *opt, 5, 0);
  const RecordingWatcher plain(opt->GetClientId(), NewLog());
  EXPECT_TRUE(a.IsEqual(same));
  EXPECT_FALSE(a.IsEqual(otherId));
  EXPECT_FALSE(a.IsEqual(otherField));
  EXPECT_FALSE(a.IsEqual(otherClient));
  EXPECT_FALSE(a.IsEqual(plain));
  EXPECT_EQ(a.GetTable(), opt.get());
}

TEST_F(SubscriptionTest, ClientIdComesFromTheQuoteItemTable) {
  const int32_t next = table->NextClientId();
  CFieldSubscriptionTable another;
  EXPECT_EQ(another.GetClientId(), next + 1);
  EXPECT_EQ(another.GetNextSubscriptionId(), 1);
}

// --- subscription ids ----------------------------------------------------

TEST_F(SubscriptionTest, IdsWrapToOneAndSkipIdsStillInUse) {
  // Symbol A keeps id 1 for the whole test.
  auto aLog = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 1, aLog));
  ASSERT_EQ(opt->FindSubscriptionId("HSI25000C5"), 1);

  // Symbol B is subscribed and dropped until the counter has handed out 65535.
  AddOption("HSI26000P5", {{'1', 8}}, 2000);
  const RecordingWatcher probe(2, NewLog());
  for (int i = 2; i <= 65535; ++i) {
    ASSERT_TRUE(Subscribe("HSI26000P5", 129, 2, NewLog()));
    ASSERT_EQ(opt->FindSubscriptionId("HSI26000P5"), i);
    ASSERT_TRUE(opt->Unwatch("HSI26000P5", 129, probe));
  }
  EXPECT_EQ(opt->GetNextSubscriptionId(), 1);

  // Symbol C comes after the wrap: id 1 is A's, so C gets 2.
  AddOption("HSI27000P5", {{'1', 8}}, 3000);
  auto cLog = NewLog();
  ASSERT_TRUE(Subscribe("HSI27000P5", 129, 3, cLog));
  EXPECT_EQ(opt->FindSubscriptionId("HSI27000P5"), 2);
  EXPECT_EQ(opt->FindSubscriptionId("HSI25000C5"), 1);

  // Each symbol's data reaches its own subscribers only.
  Deliver(kItem, Rec("11.1", "11.2"));
  Deliver(3000, Record("HSI27000P5", {{'1', "33.3"}}));
  EXPECT_EQ(ValuesOf(*aLog, 129), std::vector<std::string>{"11.1"});
  EXPECT_EQ(ValuesOf(*cLog, 129), std::vector<std::string>{"33.3"});

  // Ids go on in turn after the wrap.
  const RecordingWatcher cProbe(3, NewLog());
  ASSERT_TRUE(opt->Unwatch("HSI27000P5", 129, cProbe));
  ASSERT_TRUE(Subscribe("HSI26000P5", 129, 2, NewLog()));
  EXPECT_EQ(opt->FindSubscriptionId("HSI26000P5"), 3);
}

TEST_F(SubscriptionTest, ValuesOfAnotherItemAreNotTakenForTheSymbol) {
  auto log = NewLog();
  ASSERT_TRUE(Subscribe("HSI25000C5", 129, 1, log));
  const uint16_t id = opt->FindSubscriptionId("HSI25000C5");
  // A record watcher with this id on another instrument's item.
  opt->OnRecordValue(id, 0, RecordItemText(9999), 63, 1, Rec("55.5", "56.6"));
  EXPECT_TRUE(log->values.empty());
  opt->OnRecordValue(id, 0, RecordItemText(kItem), 63, 1, Rec("12.5", "12.6"));
  EXPECT_EQ(LastOf(*log, 129), "12.5");
  // An id nobody holds is ignored.
  opt->OnRecordValue(999, 0, RecordItemText(kItem), 63, 1, Rec("1", "2"));
  EXPECT_EQ(LastOf(*log, 129), "12.5");
}

// --- feed fields of a record ---------------------------------------------

struct ExtractCase {
  const char* layout;
  const char* record;
  char feedChar;
  const char* expected;
};

TEST_F(SubscriptionTest, ExtractFieldTextByLayout) {
  const std::string twenty(20, 'x');
  const ExtractCase cases[] = {
      // '!' at 00, '$' at 05: five characters, then the rest.
      {"xx!00$05", "abcdeFGHIJKL", '!', "abcde"},
      {"xx!00$05", "abcdeFGHIJKL", '$', "FGHIJKL"},
      // '$' at A0 (100) of a 20-character record: beyond it; and '!' ends at
      // 99, not below the length.
      {"xx!00$A0", "abcdefghijklmnopqrst", '$', ""},
      {"xx!00$A0", "abcdefghijklmnopqrst", '!', ""},
      // A one-character field gives nothing; two characters do.
      {"xx!00$01", "abcdef", '!', ""},
      {"xx!00$02", "abcdef", '!', "ab"},
      // Blanks at both ends are cut, brackets, slashes and backslashes removed.
      {"xx!00$09", "  (1/2)\\ XYZ", '!', "12"},
      {"xx!00$09", " 12.5/13.0 ", '$', "0"},
      // Only the first occurrence of a character counts.
      {"xx100103105", "aabbcc", '1', "aab"},
      // A character the layout does not list, positions that do not parse,
      // a record shorter than the layout, a layout cut inside a triple.
      {"xx!00$05", "abcdeFGHIJKL", '@', ""},
      {"xx!0x$05", "abcdeFGHIJKL", '!', ""},
      {"xx!00$#5", "abcdeFGHIJKL", '!', ""},
      {"xx!00$05", "abc", '!', ""},
      {"xx!00$05", "abcdef", '$', ""},
      {"xx!00$0", "abcdeFGHIJKL", '!', "abcdeFGHIJKL"},
      {"xx!00$0", "abcdeFGHIJKL", '$', ""},
      {"xx!", "abcdef", '!', ""},
      {"", "abcdef", '!', ""},
      {"xx!00", "", '!', ""},
      {"xx!z9", "abc", '!', ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string code = "EXT" + std::to_string(n++);
    AddLayout(code, c.layout, 100 + n);
    EXPECT_EQ(opt->ExtractFieldText(code, c.feedChar, c.record), c.expected)
        << "layout [" << c.layout << "] record [" << c.record << "] char " << c.feedChar;
  }
  EXPECT_EQ(opt->ExtractFieldText("NOSUCH", '!', "abcdef"), "");
}

TEST_F(SubscriptionTest, SingleBlankStandsForTheStoredRecord) {
  AddLayout("EXTS", "xx!00$05", 555);
  EXPECT_EQ(opt->ExtractFieldText("EXTS", '!', " "), "");  // nothing stored yet
  auto log = NewLog();
  ASSERT_TRUE(Subscribe("EXTS", 151, 1, log));
  Deliver(555, "abcdeFGHIJKL");
  EXPECT_EQ(opt->ExtractFieldText("EXTS", '!', " "), "abcde");
  EXPECT_EQ(opt->ExtractFieldText("EXTS", '$', " "), "FGHIJKL");
  EXPECT_EQ(LastOf(*log, 151), "abcde");
  EXPECT_EQ(opt->GetSymbolFieldChars("EXTS"), "!$");
}

TEST_F(SubscriptionTest, FeedCharactersOfTheLayout) {
  AddLayout("CHR1", "xx100205", 1);
  AddLayout("CHR2", "xx1002", 2);  // a triple cut short still names its character
  EXPECT_EQ(opt->GetSymbolFieldChars("CHR1"), "12");
  EXPECT_EQ(opt->GetSymbolFieldChars("CHR2"), "12");
  EXPECT_EQ(opt->GetSymbolFieldChars("NOSUCH"), "");
}

struct CharsCase {
  const char* carried;
  uint16_t fieldId;
  const char* expected;
};

TEST_F(SubscriptionTest, FieldIdToChars) {
  const CharsCase cases[] = {
      {"19", 129, "1"},      {"9", 129, "9"},       {"2", 129, ""},      {"129", 131, "9"},     {"12", 131, "12"},
      {"1", 131, "1"},       {"2", 131, ""},        {"M9", 132, "M"},    {"9", 132, "9"},       {"12", 132, "12"},
      {"LH", 133, "L"},      {"H", 133, "H"},       {"1", 133, ""},      {"9", 170, "9"},       {"L1", 137, "L"},
      {"Y03", 139, "Y"},     {"0P3", 139, "03"},    {"P12", 139, "P12"}, {"3", 139, ""},        {"Z0", 140, "Z"},
      {"P3", 140, "P3"},     {"45", 146, "45"},     {"5", 146, "5"},     {"NV6", 147, "6"},     {"VE", 148, "E"},
      {"|", 150, "|"},       {"0P", 153, "P"},      {"O", 154, "O"},     {"XI", 155, "X"},      {"{<AB", 156, "{<"},
      {"ABU<", 156, "ABU<"}, {"B", 156, "B"},       {"}>CD", 157, "}>"}, {"([", 158, "(["},     {")", 159, ")"},
      {"\"X", 160, "\"X"},   {"12", 162, "1"},      {"23", 163, "3"},    {"()AC", 164, "()AC"}, {"(B", 165, "(B"},
      {"<>", 166, "<>"},     {"[]<>", 168, "<>[]"}, {"S", 169, "S"},     {"q", 176, "q"},       {"r", 178, "r"},
      {"s", 181, "s"},       {"t", 183, "t"},       {"^", 184, "^"},     {"_", 185, "_"},       {"`", 186, "`"},
      {"J", 187, "J"},       {"K", 188, "K"},       {";7", 190, "7"},    {";", 190, ";"},       {"a", 191, "a"},
      {"p", 206, "p"},       {"123", 128, ""},      {"123", 161, ""},    {"123", 141, ""},      {"Xx", 207, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string code = "FID" + std::to_string(n++);
    std::string layout = "xx";
    for (const char* p = c.carried; *p; ++p) layout += std::string(1, *p) + "00";
    AddLayout(code, layout, 100 + n);
    std::string out;
    opt->FieldIdToChars(code, c.fieldId, out);
    EXPECT_EQ(out, c.expected) << "carried [" << c.carried << "] field " << c.fieldId;
  }
  // Characters already in the text are not added twice.
  std::string out = "1";
  AddLayout("FIDX", "xx100200", 1);
  opt->FieldIdToChars("FIDX", 131, out);
  EXPECT_EQ(out, "12");
}

// Record texts and layouts of any content: nothing may read past a buffer or
// stop the table (run under the sanitizers in CI).
TEST_F(SubscriptionTest, ArbitraryRecordsAndLayoutsAreSafe) {
  std::mt19937 rng(12345);
  auto randomText = [&](size_t maxLength) {
    std::string text(rng() % (maxLength + 1), ' ');
    for (char& c : text) c = static_cast<char>(rng() % 256);
    return text;
  };
  const char kChars[] = "!\"$()0123456789;<>@ABCDEIJKLMNOPSUVXYZ[]^_`abcdefghijklmnopqrst{|}";
  for (int round = 0; round < 40; ++round) {
    const std::string code = "RND" + std::to_string(round);
    std::string layout = "xx";
    const int fields = static_cast<int>(rng() % 12);
    for (int f = 0; f < fields; ++f) {
      layout += kChars[rng() % (sizeof kChars - 1)];
      layout += optiontest::PositionText(static_cast<int>(rng() % 620));
    }
    if (rng() % 4 == 0) layout += randomText(5);
    const int32_t itemId = 7000 + round;
    AddLayout(code, layout, itemId, static_cast<uint16_t>(rng() % 5));
    auto log = NewLog();
    for (uint16_t id = 128; id < 256; ++id) Subscribe(code, id, 1, log);
    for (int i = 0; i < 30; ++i) Deliver(itemId, randomText(700), static_cast<int>(rng() % 3));
    std::string level = randomText(40);
    opt->FormatDepthText(code, level, randomText(30), static_cast<int>(rng() % 6));
    EXPECT_EQ(level.size(), 21u);
    opt->DecodeField(code, static_cast<uint16_t>(rng() % 300), randomText(50), 2, randomText(50), 0, "", "");
  }
  opt->RemoveClient(1);
  EXPECT_EQ(opt->GetSubscribedCount(), 0u);
}

}  // namespace CV_TEST_NS
