/*
 * Checks how a symbol record normalises its texts and how the symbol directory looks records up,
 * asks the server for missing ones and hands the outcome to a watcher. A request is either
 * answered at once from a complete stored record or sent under a new id and kept pending until a
 * reply, an error or a cancellation with a matching id or client ends it. Watchers are handed over
 * to the directory, so the tests read results from a shared log that outlives them. The request id
 * counter is global, so tests that name ids set it before their first request.
 */
#include <gtest/gtest.h>

#include "history/core/request_id.h"
#include "platform/strings.h"
#include "store/symbols/symbol_record.h"
#include "store_fixture.h"

namespace CV_TEST_NS {

using storetest::MakeWatcher;
using storetest::NewLog;
using storetest::StoreFixture;

// Codes of up to 10 characters are padded to 10, longer ones to 20, and anything beyond 20 is cut
// off. The 15-character code therefore gains 5 blanks, and the 25-character one loses its last 5
// letters.
TEST(PadSymbolCode, Lengths) {
  EXPECT_EQ(PadSymbolCode("0005"), "0005      ");
  EXPECT_EQ(PadSymbolCode(""), "          ");
  EXPECT_EQ(PadSymbolCode("ABCDEFGHIJ"), "ABCDEFGHIJ");
  EXPECT_EQ(PadSymbolCode("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO     ");
  EXPECT_EQ(PadSymbolCode("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(PadSymbolCode("ABCDEFGHIJKLMNOPQRSTUVWXY"), "ABCDEFGHIJKLMNOPQRST");
}

TEST(SymbolRecord, AliasesNamesAndTypes) {
  CSymbolRecord rec("0005", "5.HK", "HSBC HOLDINGS PLC", "HSBC   \t", "\xB6\xD7\xC2\xD7  ", "1239", 1, "HKSE", 'S', 'N',
                    "A,B,", 1234);
  EXPECT_EQ(rec.GetCode(), "0005      ");
  EXPECT_EQ(rec.GetEnglishName(), "HSBC");
  EXPECT_EQ(rec.GetTraditionalName(), "\xB6\xD7\xC2\xD7");
  // The constructor receives no simplified name, so the record has to provide this one itself.
  EXPECT_FALSE(rec.GetSimplifiedName().empty());
  EXPECT_EQ(rec.GetAliases(), (std::vector<std::string>{"A", "B", ""}));
  EXPECT_TRUE(rec.IsComplete());
  EXPECT_EQ(rec.GetItemId(), 1234);
  EXPECT_STREQ(rec.GetTypeName(), "Stock");
  EXPECT_EQ(rec.GetNameByLanguage(1), "HSBC");
  EXPECT_EQ(rec.GetNameByLanguage(2), rec.GetTraditionalName());
  EXPECT_EQ(rec.GetNameByLanguage(3), rec.GetSimplifiedName());
  EXPECT_EQ(rec.GetNameByLanguage(9), "HSBC");

  // The UI language is global state; it is put back below so that later tests do not run under the
  // one set here.
  const int saved = GetUiLanguage();
  SetUiLanguage(3);
  // GetName does not follow GetNameByLanguage for 3: it yields the traditional name, where
  // GetNameByLanguage(3) yields the simplified one.
  EXPECT_EQ(rec.GetName(), rec.GetTraditionalName());
  SetUiLanguage(1);
  EXPECT_EQ(rec.GetName(), "HSBC");
  SetUiLanguage(saved);

  struct AliasCase {
    std::string text;
    std::vector<std::string> want;
  };
  // Trailing blanks go before splitting, so blank text gives no alias at all, but a blank after a
  // comma stays part of its item. Each comma separates two items even if they are empty: a lone
  // comma gives two.
  const std::vector<AliasCase> aliases = {{"", {}},        {"   ", {}},        {"X  ", {"X"}}, {"A, B", {"A", " B"}},
                                          {",", {"", ""}}, {"A,B", {"A", "B"}}};
  for (const auto& c : aliases) {
    std::vector<std::string> out;
    CSymbolRecord::SplitAliases(c.text, out);
    EXPECT_EQ(out, c.want) << "[" << c.text << "]";
  }

  // Letters are case-sensitive: 'S' is a stock, while 's' falls through to the text for unlisted
  // letters.
  const std::pair<char, const char*> types[] = {{'B', "Bond"},   {'C', "Commodity"}, {'F', "Fund"},    {'I', "Index"},
                                                {'O', "Option"}, {'S', "Stock"},     {'W', "Warrant"}, {'X', "Forex"},
                                                {'Q', "Unknow"}, {'s', "Unknow"},    {'\0', "Unknow"}};
  for (auto [letter, name] : types) EXPECT_STREQ(CSymbolRecord::TypeNameOf(letter), name) << letter;
}

TEST(SymbolRecord, UseCount) {
  CSymbolRecord rec("X", 1, 0);
  EXPECT_FALSE(rec.IsInUse());
  rec.AddRef();
  rec.AddRef();
  rec.AddRef();
  rec.Release();
  EXPECT_EQ(rec.GetUseCount(), 2);
  rec.Release();
  EXPECT_EQ(rec.GetUseCount(), 1);
  rec.Release();
  EXPECT_EQ(rec.GetUseCount(), 0);  // below 2 drops to 0
  rec.Release();
  EXPECT_EQ(rec.GetUseCount(), 0);
  EXPECT_GT(rec.GetTimeStamp(), 0);
}

// SetUp builds a new directory and sender for each test, so records and pending requests do not
// carry over.
class DirectoryTest : public StoreFixture {};

TEST_F(DirectoryTest, CompleteRecordAnswersAtOnceWithoutSending) {
  AddSymbol("0005", "1");
  auto log = NewLog();
  directory->RequestSymbol("0005", MakeWatcher(3, log));
  ASSERT_EQ(log->recordCodes.size(), 1u);
  EXPECT_EQ(log->recordCodes[0], "0005      ");
  EXPECT_EQ(log->destroyed, 1);  // the callback was deleted after answering
  EXPECT_EQ(directory->GetPendingCount(), 0);
  EXPECT_TRUE(sender.calls.empty());
}

TEST_F(DirectoryTest, RequestReplyAndUnknownReply) {
  SetRequestIdCounterForTesting(41);
  auto log = NewLog();
  directory->RequestSymbol("0005", MakeWatcher(3, log));
  directory->RequestSymbol("LONGCODE123", nullptr);  // no callback: asked all the same
  // The counter stood at 41, so the ids are 42 and 43. The padded width picks the message: a
  // 10-character key goes out as RQRF, while the 11-character code is padded to 20 and goes out as
  // RQRs.
  ASSERT_EQ(sender.Texts(), (std::vector<std::string>{"RQRF 42 [0005      ]", "RQRs 43 [LONGCODE123         ]"}));
  EXPECT_EQ(directory->GetPendingCount(), 2);
  EXPECT_TRUE(log->records.empty());

  // A reply for an id nobody asked with changes nothing.
  directory->OnSymbolReply(std::make_unique<CSymbolRecord>("0005", "", "", "X", "", "1", 1, "", 'S', ' ', "", 0), 999);
  EXPECT_EQ(directory->Find("0005"), nullptr);
  EXPECT_EQ(directory->GetPendingCount(), 2);

  directory->OnSymbolReply(
      std::make_unique<CSymbolRecord>("0005", "5", "", "HSBC", "", "1239", 1, "HK", 'S', ' ', "", 5), 42);
  ASSERT_EQ(log->recordCodes, (std::vector<std::string>{"0005      "}));
  EXPECT_EQ(log->destroyed, 1);
  // Only id 42 is settled; request 43 for the long code is still waiting.
  EXPECT_EQ(directory->GetPendingCount(), 1);
  EXPECT_EQ(directory->Find("0005")->GetEnglishName(), "HSBC");
  EXPECT_EQ(directory->FindByAltCode("5"), directory->Find("0005"));
  // The alternate code is compared as it stands, so a trailing blank is enough to miss.
  EXPECT_EQ(directory->FindByAltCode("5 "), nullptr);
  // History symbols: the alternate code, else the code itself.
  EXPECT_EQ(directory->FindHistoryRecord("5"), directory->Find("0005"));
  EXPECT_EQ(directory->FindHistoryRecord("0005"), directory->Find("0005"));
  EXPECT_EQ(directory->FindHistoryRecord("0006"), nullptr);
  EXPECT_EQ(directory->FindHistoryRecord(""), nullptr);
}

TEST_F(DirectoryTest, LongCodeIsRefused) {
  auto log = NewLog();
  // 21 characters is one more than the longest padded code. The watcher is deleted without being
  // called, so a caller gets no error answer.
  directory->RequestSymbol(std::string(21, 'A'), MakeWatcher(1, log));
  EXPECT_EQ(log->destroyed, 1);
  EXPECT_TRUE(log->records.empty());
  EXPECT_TRUE(sender.calls.empty());
  EXPECT_EQ(directory->GetPendingCount(), 0);
}

TEST_F(DirectoryTest, ErrorAnswers) {
  SetRequestIdCounterForTesting(99);
  auto a = NewLog(), b = NewLog();
  directory->RequestSymbol("AAA", MakeWatcher(1, a));  // id 100
  directory->RequestSymbol("BBB", MakeWatcher(2, b));  // id 101
  // Reason 2 with another code text passes the request over.
  directory->OnSymbolError(100, "zzz", 2);
  EXPECT_TRUE(a->records.empty());
  // The code compares without trailing blanks and regardless of case.
  directory->OnSymbolError(100, "aaa", 2);
  ASSERT_EQ(a->records.size(), 1u);
  // The error is delivered as a record too: an incomplete one that carries the reason, so watchers
  // must check IsComplete before using its data.
  EXPECT_FALSE(a->records[0]->IsComplete());
  EXPECT_EQ(a->records[0]->GetErrorReason(), 2);
  // Reason 1 takes the request whatever its code.
  directory->OnSymbolError(101, "nothing like it", 1);
  ASSERT_EQ(b->records.size(), 1u);
  EXPECT_EQ(b->records[0]->GetErrorReason(), 1);
  EXPECT_EQ(directory->GetPendingCount(), 0);

  // A later request finds the incomplete record, drops it and asks again.
  sender.Clear();
  // This query has a side effect: it removes the incomplete, unused record. Pointers logged
  // earlier for AAA must not be used after it.
  EXPECT_EQ(directory->HasCompleteRecord("AAA"), 0);
  EXPECT_EQ(directory->Find("AAA"), nullptr);
  directory->RequestSymbol("BBB", nullptr);
  EXPECT_EQ(sender.Of("RQRF").size(), 1u);
}

TEST_F(DirectoryTest, ErrorKeepsARecordInUse) {
  SetRequestIdCounterForTesting(9);
  AddSymbol("CCC", "1");
  CSymbolRecord* rec = directory->Find("CCC");
  // An error answer for a code whose record is in use delivers that record.
  directory->StoreRecord(std::make_unique<CSymbolRecord>("CCC", 0, 3));
  // Storing under an existing code can replace the object, so the pointer is fetched again before
  // the reference is taken.
  rec = directory->Find("CCC");
  rec->AddRef();
  auto log = NewLog();
  directory->RequestSymbol("CCC", MakeWatcher(1, log));  // incomplete but in use: stays, asked again (id 10)
  directory->OnSymbolError(10, "", 2);
  ASSERT_EQ(log->records.size(), 1u);
  // The same object comes back, not a fresh error record, so whoever holds the reference keeps a
  // valid pointer.
  EXPECT_EQ(log->records[0], rec);
  rec->Release();
}

TEST_F(DirectoryTest, CancelRequestsDropsTheClientsRequests) {
  SetRequestIdCounterForTesting(199);
  auto a = NewLog(), b = NewLog();
  directory->RequestSymbol("A1", MakeWatcher(7, a));  // 200
  directory->RequestSymbol("A2", MakeWatcher(8, b));  // 201
  directory->RequestSymbol("A3", MakeWatcher(7, a));  // 202
  // The client id given to the watcher selects the requests: 200 and 202 belong to client 7 and
  // go, along with their watchers, while 201 of client 8 stays.
  EXPECT_EQ(directory->CancelRequests(7), 2);
  EXPECT_EQ(a->destroyed, 2);
  EXPECT_EQ(directory->GetPendingCount(), 1);
  directory->OnSymbolReply(std::make_unique<CSymbolRecord>("A1", "", "", "", "", "", 1, "", 'S', ' ', "", 0), 200);
  EXPECT_EQ(directory->Find("A1"), nullptr);  // dropped with its record
  EXPECT_TRUE(a->records.empty());
}

TEST_F(DirectoryTest, AddAndRemove) {
  directory->Add("LOCAL");
  ASSERT_NE(directory->Find("LOCAL"), nullptr);
  EXPECT_TRUE(directory->Find("LOCAL")->IsComplete());
  EXPECT_EQ(directory->GetRecordCount(), 1);
  directory->Find("LOCAL")->AddRef();
  // A single reference is enough to block removal, and the 0 tells the caller that the record is
  // still there.
  EXPECT_EQ(directory->Remove("LOCAL"), 0);
  directory->Find("LOCAL")->Release();
  EXPECT_EQ(directory->Remove("LOCAL"), 1);
  EXPECT_EQ(directory->Remove("LOCAL"), 0);
  EXPECT_EQ(directory->GetRecordCount(), 0);
}

TEST_F(DirectoryTest, NoSessionKeepsTheRequestPending) {
  // The recorder object still exists but is no longer registered, so nothing can reach it; the
  // request is queued all the same.
  SetRequestSender(nullptr);
  directory->RequestSymbol("0005", nullptr);
  EXPECT_EQ(directory->GetPendingCount(), 1);
  EXPECT_TRUE(sender.calls.empty());
}

// A callback that asks the directory again from inside OnItemRecord.
TEST_F(DirectoryTest, CallbackMayUseTheDirectory) {
  SetRequestIdCounterForTesting(0);
  // Changes both the records and the pending requests while the directory is still delivering. The
  // directory must therefore not rely on the record or on its position in either collection once
  // OnItemRecord has returned.
  class Reentrant : public CNullWatcher {
   public:
    Reentrant(CSymbolDirectory* d) : CNullWatcher(1), m_dir(d) {}
    int OnItemRecord(CSymbolRecord* rec) override {
      // Copied first, because rec must not be touched after the Remove below.
      code = rec->GetCode();
      m_dir->Remove(rec->GetCode());  // not in use: removed while we still hold the pointer
      m_dir->RequestSymbol("OTHER", nullptr);
      return 0;
    }
    std::string code;

   private:
    CSymbolDirectory* m_dir;
  };
  auto w = std::make_unique<Reentrant>(directory.get());
  AddSymbol("0005", "1");
  directory->RequestSymbol("0005", std::move(w));  // answered at once; the record is removed inside
  EXPECT_EQ(directory->Find("0005"), nullptr);
  // The one pending request is the one for OTHER made inside the callback; 0005 was answered from
  // its record and never queued.
  EXPECT_EQ(directory->GetPendingCount(), 1);
}

}  // namespace CV_TEST_NS
