#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "client_fixture.h"
#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/history_request_sender.h"
#include "history/managers/item_recorder.h"
#include "history/managers/live_bars.h"
#include "history/news/news_cache.h"
#include "history/racing/racing_data.h"
#include "history/ticks/tick_request_manager.h"
#include "link/client/access_port_manager.h"
#include "link/client/clock_settings.h"
#include "link/client/news_batches.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "store/common/request_sender.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"
#include "support/temp_home.h"

namespace clienttest {
namespace CV_TEST_NS {

// The login reply: host(8) tag(4) port(3) caps(8) text(16) handler(8)
// version(12) loading(3), six numbers of 4, then the market delay text.
const std::string kLogin =
    "\x79"
    "QSDEV01 0001  7"
    "01000000"
    "sixteen-chars-16"
    "DEVQS   "
    "QS-1.0      "
    "  1"
    "   2"
    "1234"
    "   5"
    "   6"
    "   7"
    "   8"
    "001000002000003000";

std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}
std::string Id4(int id) {
  char b[8];
  std::snprintf(b, sizeof b, "%4d", id);
  return b;
}

// A class-110 symbol record from its fields, laid out as the server sends it.
std::string Record110(int id, const std::string& code, const std::string& alt) {
  return "\x6e" + Id4(id) + Pad(code, 10) + Pad(alt, 10) + "       900" + Pad("HK MARKET", 20) +
         Pad("\xAD\xBB\xB4\xE4\xA5\xAB\xB3\xF5", 20) + "03 " + "  1" + Pad("HKSE", 10) + "I" + "N" +
         "HSI,HANGSENG*Hang Seng market";
}
std::string Record128(int id, const std::string& codeField, const std::string& alt) {
  return "\x80" + Id4(id) + Pad(codeField, 20) + Pad(alt, 20) + "      4001" + Pad("HSI CALL", 20) + Pad("", 20) +
         "S0123 " + "  2" + Pad("HKFE", 10) + "O" + " " + "*";
}

// The id the directory used for the request of a code (from the sent RQRF).
int SentRequestId(const std::vector<std::string>& records, const std::string& code) {
  for (const std::string& r : records)
    if (r.size() == 15 && r[0] == '\x0a' && r.substr(5) == Pad(code, 10)) return std::stoi(r.substr(1, 4));
  return -1;
}

class ProbeClient : public CQuoteClient {
 public:
  using CQuoteClient::CQuoteClient;
  void UpdateHostMap(int32_t tw, int32_t kl, int32_t sg) override {
    hostMaps.push_back(std::to_string(tw) + "," + std::to_string(kl) + "," + std::to_string(sg));
  }
  std::vector<std::string> hostMaps;
};

class LoginTest : public ClientTest {
 protected:
  void MakeClient() override {
    probeClient = Place(Services().client, std::make_unique<ProbeClient>(framer));
    client = probeClient;
  }
  ProbeClient* probeClient = nullptr;
};

// Checks, while the online state is being told, that every manager exists
// and that nothing has been sent yet.
class OnlineProbe : public CNullWatcher {
 public:
  OnlineProbe(int32_t id, std::shared_ptr<std::vector<std::string>> out, CQuoteClient* client, CMemoryPort* port)
      : CNullWatcher(id), m_out(out), m_client(client), m_port(port) {}
  int OnConnectState(int state) override {
    std::string s = "state " + std::to_string(state);
    if (state == kStateOnline) {
      const bool all = GetSymbolDirectory() && GetQuoteItemTable() && GetHorseOddsData() && GetHorseRaceData(0) &&
                       GetHorseRaceData(1) && GetHorsePairData() && GetHorseShareTable() &&
                       GetFieldSubscriptionTable() && GetHistNewsCache() && GetPendingNewsBatches() &&
                       GetNewsWatchManager() && GetTickRequestManager() && GetHistoryDataCache() &&
                       GetHistoryManager() && GetHistoryNetManager() && GetLiveBarManager() && GetItemRecorderList();
      s += all ? " managers" : " missing";
      s += AreDataManagersReady() ? " ready" : " not-ready";
      s += m_client->GetBatchLength() == 0 && m_port->outbox.empty() ? " nothing-sent" : " sent";
    }
    m_out->push_back(s);
    return 0;
  }

 private:
  std::shared_ptr<std::vector<std::string>> m_out;
  CQuoteClient* m_client;
  CMemoryPort* m_port;
};

TEST_F(LoginTest, LoginMakesManagersGoesOnlineThenIdentifiesAndAsks) {
  auto seen = std::make_shared<std::vector<std::string>>();
  m_pList->Add(std::make_unique<OnlineProbe>(m_pList->NextClientId(), seen, client, port));
  FeedAndDispatch({kLogin});
  EXPECT_EQ(*seen, std::vector<std::string>{"state 0 managers ready nothing-sent"});
  EXPECT_TRUE(AreDataManagersReady());
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"ClearMarquee", "Marquee 69 11224", "UpdateTitle", "RebuildMenu",
                                                   "RefreshStatus"}));

  const std::vector<std::string> sent = SentRecords();
  ASSERT_EQ(sent.size(), 2u + 4u + 11u);
  EXPECT_EQ(sent[0], "\x19");
  const std::string& hni = sent[1];
  ASSERT_GT(hni.size(), 16u);
  EXPECT_EQ(hni[0], '\x17');
  EXPECT_EQ(hni.substr(16), "70010000CV32    2023/03/14 (ETestOS 1");
  const char* probes[] = {"H1", "T1101", "K1155", "S.D05"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sent[2 + i][0], '\x0a');
    EXPECT_EQ(sent[2 + i].substr(5), Pad(probes[i], 10));
  }
  const char* files[] = {"broker_c.txt",      "broker_e.txt",   "lssymbols.shse.new", "lssymbols.szse.new",
                         "newsgroupname.txt", "timetable.conf", "UpdatePagelist.txt", "lssymbols.menu",
                         "MonitorDBItem.cfg", "AH.conf",        "Holidays.list"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(sent[6 + i], "\x10   0"s + files[i]) << i;

  const CAppSettings& s = AppSettings();
  EXPECT_EQ(s.m_strStatusType, "y");
  EXPECT_EQ(s.m_strLoginHost, "QSDEV01 ");
  EXPECT_EQ(s.m_strLoginHostExtra, "0001");
  EXPECT_EQ(s.m_strLoginPort, "7");
  EXPECT_EQ(s.m_strCapabilities, "01000000");
  EXPECT_TRUE(s.HasExportRight());
  EXPECT_EQ(s.m_strLoginText16, "sixteen-chars-16");
  EXPECT_EQ(s.m_strHandler, "DEVQS   ");
  EXPECT_EQ(s.m_strVersion, "QS-1.0      ");
  EXPECT_EQ(s.m_strLoading, "1");
  EXPECT_EQ(s.m_strRpmc, "6");
  EXPECT_EQ(s.m_strRpmo, "8");
  EXPECT_EQ(s.m_strMarketDelay, "001000002000003000");
  EXPECT_EQ(runTime->GetMarketDelay(), "001000002000003000");
  EXPECT_EQ(GetMarketDelayText(), "001000002000003000");
  EXPECT_EQ(s.m_strDiagnostic,
            "QSDEV01 00017"
            "01000000"
            "sixteen-chars-16"
            "DEVQS   "
            "QS-1.0      "
            "1"
            "2"
            "1234"
            "5"
            "6"
            "7");
  // The table's own figures, not the login's item list total.
  EXPECT_EQ(s.m_strItemListTotal, "4096");
  EXPECT_EQ(s.m_strPseudoListTotal, "8192");
  EXPECT_EQ(s.m_strSymbolOutstanding, "0");  // counted before the probes are asked for
  EXPECT_EQ(s.m_strHistoryStoreSize, "0");
}

TEST_F(LoginTest, LanguageLetterFollowsTheInterfaceLanguage) {
  struct Case {
    int language;
    char letter;
  } cases[] = {{1, 'E'}, {2, 'C'}, {3, 'C'}, {7, 'E'}};
  for (const Case& c : cases) {
    AppSettings().m_nLanguage = c.language;
    port->outbox.clear();
    FeedAndDispatch({kLogin});
    const std::vector<std::string> sent = SentRecords();
    ASSERT_GT(sent.size(), 1u);
    ASSERT_GT(sent[1].size(), 44u);
    EXPECT_EQ(sent[1][44], c.letter) << c.language;
  }
}

TEST_F(LoginTest, LoginHandsTheTimeZoneSettingToTheClock) {
  // The time keys never read the settings: the login hands the "GMT" value
  // to the clock configuration before it makes the managers.
  AppSettings().m_nGMT = 60;
  ClockConfig().SetExchangeTimeZoneMinutes(-480);
  FeedAndDispatch({kLogin});
  EXPECT_EQ(ClockConfig().GetExchangeTimeZoneMinutes(), 60);
  EXPECT_EQ(ExchangeSpanSeconds(), 28800 + 3600);
  CTimeKey k(2023, 3, 5, 10, 0, 0);
  k.ToExchangeTime();
  EXPECT_EQ(k, CTimeKey(2023, 3, 5, 19, 0, 0));
  AppSettings().m_nGMT = -480;
  ClockConfig().SetExchangeTimeZoneMinutes(-480);
}

TEST(ClockSettings, TheClockFollowsTheTimeZoneSetting) {
  // Through the settings object: a load or save of "General" reaches the
  // clock configuration once it follows the settings.
  testsupport::TempHome home;
  CRegistryStore store(home.Path() / "settings.reg");
  CAppSettings settings;
  settings.SetRegistryStore(&store);
  settings.m_nGMT = -540;
  const int id = FollowClockSettings(settings);
  EXPECT_EQ(ClockConfig().GetExchangeTimeZoneMinutes(), -540);
  settings.m_nGMT = 60;
  settings.SaveGeneral();
  EXPECT_EQ(ClockConfig().GetExchangeTimeZoneMinutes(), 60);
  EXPECT_EQ(ExchangeSpanSeconds(), 28800 + 3600);
  store.SetDword("General", "GMT", static_cast<uint32_t>(-480));
  settings.LoadGeneral();
  EXPECT_EQ(ClockConfig().GetExchangeTimeZoneMinutes(), -480);
  // Another key's notice leaves the clock alone; after unsubscribing, so
  // does a save.
  ClockConfig().SetExchangeTimeZoneMinutes(0);
  settings.NotifyChanged("General", "Language");
  EXPECT_EQ(ClockConfig().GetExchangeTimeZoneMinutes(), 0);
  settings.Unsubscribe(id);
  settings.SaveGeneral();
  EXPECT_EQ(ClockConfig().GetExchangeTimeZoneMinutes(), 0);
  ClockConfig().SetExchangeTimeZoneMinutes(-480);
}

TEST_F(LoginTest, ProbeRecordsAskForTheirSymbolListOnce) {
  FeedAndDispatch({kLogin});
  const std::vector<std::string> login = SentRecords();
  port->outbox.clear();
  const int h1 = SentRequestId(login, "H1");
  ASSERT_GT(h1, -1);
  FeedAndDispatch({Record110(h1, "H1", "HKIDX"), Record110(h1, "h1", "HKIDX")});
  EXPECT_EQ(SentRecords(), std::vector<std::string>{"\x10   0lssymbols.hkse"});
  EXPECT_EQ(client->GetProbeFlag(0), 1);
  EXPECT_EQ(client->GetProbeFlag(1), -1);

  CSymbolRecord* rec = GetSymbolDirectory()->Find("H1");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->GetAltCode(), "HKIDX     ");  // fixed-width fields keep their blanks
  EXPECT_EQ(rec->GetItemId(), 900);
  EXPECT_EQ(rec->GetEnglishName(), "HK MARKET");
  EXPECT_EQ(rec->GetTraditionalName(), "\xAD\xBB\xB4\xE4\xA5\xAB\xB3\xF5");
  EXPECT_EQ(rec->GetFieldChars(), "03");
  EXPECT_EQ(rec->GetMarketId(), 1);
  EXPECT_EQ(rec->GetMarketText(), "HKSE      ");
  EXPECT_EQ(rec->GetTypeLetter(), 'I');
  EXPECT_EQ(rec->GetSecondFlag(), 'N');
  EXPECT_EQ(rec->GetAliases(), (std::vector<std::string>{"HSI", "HANGSENG"}));
  EXPECT_EQ(rec->GetFurtherCode(), "Hang Seng market");
}

TEST_F(LoginTest, LongFormRecordsCountTrimmedAndUpperCased) {
  FeedAndDispatch({kLogin});
  port->outbox.clear();
  client->Flush();
  port->outbox.clear();
  FeedAndDispatch({Record128(0, "  h1 ", "x"), Record128(0, "HSI.17600.L5", "HSI.17600.L5.ALT")});
  EXPECT_EQ(client->GetProbeFlag(0), 1);
  EXPECT_EQ(SentRecords(), std::vector<std::string>{"\x10   0lssymbols.hkse"});
}

TEST_F(LoginTest, LongFormRecordIsStoredForItsRequest) {
  FeedAndDispatch({kLogin});
  GetSymbolDirectory()->RequestSymbol("HSI.17600.L5", nullptr);
  const int id = SentRequestId(SentRecords(), "HSI.17600.L5");
  ASSERT_EQ(id, -1);  // a long code goes as RQRs
  int longId = -1;
  for (const std::string& r : SentRecords())
    if (r.size() == 25 && r[0] == '\x22' && r.substr(5) == Pad("HSI.17600.L5", 20)) longId = std::stoi(r.substr(1, 4));
  ASSERT_GT(longId, -1);
  FeedAndDispatch({Record128(longId, "HSI.17600.L5", "HSI.17600.L5.ALT")});
  CSymbolRecord* rec = GetSymbolDirectory()->Find("HSI.17600.L5");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->GetAltCode(), "HSI.17600.L5.ALT    ");
  EXPECT_EQ(rec->GetTypeLetter(), 'O');
  EXPECT_EQ(rec->GetFieldChars(), "S0123");
  EXPECT_EQ(rec->GetItemId(), 4001);
}

TEST_F(LoginTest, SingaporeProbeStartsTheHostMapWithTheOthersFlags) {
  FeedAndDispatch({kLogin});
  FeedAndDispatch({Record110(0, "S.D05", "x")});
  FeedAndDispatch({Record110(0, "T1101", "x"), Record110(0, "K1155", "x")});
  EXPECT_EQ(probeClient->hostMaps, std::vector<std::string>{"-1,-1,1"});
}

TEST_F(LoginTest, SingaporeProbeAfterTheOthers) {
  FeedAndDispatch({kLogin});
  port->outbox.clear();
  client->Flush();
  port->outbox.clear();
  FeedAndDispatch(
      {Record110(0, "T1101", "x"), Record110(0, "K1155", "x"), Record110(0, "S.D05", "x"), Record110(0, "S.D05", "x")});
  EXPECT_EQ(probeClient->hostMaps, std::vector<std::string>{"1,1,1"});
  EXPECT_EQ(SentRecords(),
            (std::vector<std::string>{"\x10   0lssymbols.twse", "\x10   0lssymbols.klse", "\x10   0lssymbols.snse"}));
}

// Objects that log their deletion, for the order of the disconnect.
std::vector<std::string> g_deleted;
template <class Base>
class Tracked : public Base {
 public:
  template <class... A>
  explicit Tracked(const char* name, A&&... a) : Base(std::forward<A>(a)...), m_name(name) {}
  ~Tracked() override { g_deleted.push_back(m_name); }

 private:
  const char* m_name;
};

class TrackedPort : public CMemoryPort {
 public:
  ~TrackedPort() override { g_deleted.push_back("port"); }
};
class TrackedFramer : public CZipLinkFramer {
 public:
  using CZipLinkFramer::CZipLinkFramer;
  ~TrackedFramer() override { g_deleted.push_back("framer"); }
};

// An item table that notes, as it goes, which of the objects that reach it
// are still registered (none should be).
class ProbedItemTable : public CQuoteItemTable {
 public:
  ProbedItemTable(CSymbolDirectory* directory, std::string* stillThere)
      : CQuoteItemTable(directory, 16, 16), m_stillThere(stillThere) {}
  ~ProbedItemTable() override {
    const std::pair<const char*, bool> reaching[] = {
        {"fields", GetFieldSubscriptionTable() != nullptr}, {"newswatch", GetNewsWatchManager() != nullptr},
        {"livebars", GetLiveBarManager() != nullptr},       {"recorders", GetItemRecorderList() != nullptr},
        {"history", GetHistoryManager() != nullptr},        {"history2", GetHistoryNetManager() != nullptr},
        {"cache", GetHistoryDataCache() != nullptr}};
    m_stillThere->clear();
    for (const auto& [name, there] : reaching)
      if (there) *m_stillThere += std::string(m_stillThere->empty() ? "" : " ") + name;
  }

 private:
  std::string* m_stillThere;
};

// Counts its own deletion.
class CountedWatcher : public CNullWatcher {
 public:
  CountedWatcher(int32_t id, int* deleted) : CNullWatcher(id), m_deleted(deleted) {}
  ~CountedWatcher() override { ++*m_deleted; }

 private:
  int* m_deleted;
};

// A view that, hearing "offline", unsubscribes its record item and notes
// what the table answered and whether its item watcher went.
class UnsubscribingView : public CNullWatcher {
 public:
  UnsubscribingView(int32_t id, int32_t itemId, const int* itemWatcherDeleted, std::vector<std::string>* out)
      : CNullWatcher(id), m_nItemId(itemId), m_pDeleted(itemWatcherDeleted), m_out(out) {}
  int OnConnectState(int state) override {
    if (state != kStateOffline) return 0;
    CQuoteItemTable* items = GetQuoteItemTable();
    const int result = items ? items->UnwatchItem(m_nItemId, CNullWatcher(GetClientId())) : -1;
    m_out->push_back("unwatch " + std::to_string(result) + " deleted " + std::to_string(*m_pDeleted));
    return 0;
  }

 private:
  int32_t m_nItemId;
  const int* m_pDeleted;
  std::vector<std::string>* m_out;
};

// A daily history reply record: "R", the key (one character 'A' + value per
// part: year from 1980, month and day from 1, hour 0, minute 0), then open,
// close, high and low with two decimals (hexadecimal), volume and turnover.
std::string DailyRecord(int day, int closeCents) {
  std::string r = "R";
  r.push_back(static_cast<char>('A' + 45));
  r.push_back(static_cast<char>('A' + 2));
  r.push_back(static_cast<char>('A' + day - 1));
  r += "AA";
  char buf[160];
  std::snprintf(buf, sizeof buf, " O%x2 C%x2 H%x2 L%x2 V%x0 T%x0 ", closeCents - 5, closeCents, closeCents + 10,
                closeCents - 10, 1000 + day, 10000 + day);
  return r + buf;
}

class TeardownTest : public ClientTest {
 protected:
  void SetUp() override {
    m_pList = InstallLinkGlobals(&shell, runTime);
    port = Place(Services().port, std::make_unique<TrackedPort>());
    framer = Place(Services().framer, std::make_unique<TrackedFramer>(port));
    client = Place(Services().client, std::make_unique<Tracked<CQuoteClient>>("client", framer));
  }

  // A new port, framer and session in the data services, as a reconnect
  // puts them in place.
  void Reconnect() {
    port = Place(Services().port, std::make_unique<CMemoryPort>());
    framer = Place(Services().framer, std::make_unique<CZipLinkFramer>(port));
    client = Place(Services().client, std::make_unique<CQuoteClient>(framer));
    m_nSeq = 0;
  }
};

TEST_F(TeardownTest, DisconnectTellsOfflineThenDeletesEachObjectBeforeWhatItReaches) {
  // Managers put in place beforehand are kept by login; these ones log their
  // end.
  CDataServices::CManagers& m = Services().Managers();
  Place(m.accessPortManager, std::make_unique<Tracked<CAccessPortManager>>("access"));
  Place(m.symbolDirectory, std::make_unique<Tracked<CServerSymbolDirectory>>("directory"));
  Place(m.horseOdds, std::make_unique<Tracked<CHorseOddsData>>("odds"));
  Place(m.horseShares, std::make_unique<Tracked<CHorseShareTable>>("share"));
  Place(m.fieldSubscriptionTable, std::make_unique<Tracked<CFieldSubscriptionTable>>("fields", nullptr, nullptr));
  Place(m.quoteItemTable, std::make_unique<Tracked<CQuoteItemTable>>("items", GetSymbolDirectory(), 16, 16));
  Place(m.historyNetManager, std::make_unique<Tracked<CHistoryNetManager>>("history2"));
  Place(m.newsWatch, std::make_unique<Tracked<CNewsWatchManager>>("newswatch", nullptr, nullptr, nullptr));
  Place(m.liveBars, std::make_unique<Tracked<CLiveBarManager>>("livebars", nullptr, nullptr, m_pList));
  Place(m.itemRecorders, std::make_unique<Tracked<CItemRecorderList>>("recorders", m_pList));
  Place(m.historyManager, std::make_unique<Tracked<CHistoryManager>>("history"));
  CHistNewsCache* cache = Place(runTime->NewsCache(), std::make_unique<CHistNewsCache>());

  FeedAndDispatch({kLogin});
  ASSERT_TRUE(AreDataManagersReady());
  EXPECT_EQ(GetHistNewsCache(), cache);
  // The login's rights hold for this connection only.
  EXPECT_EQ(GetLoginAccessFlags(), "01000000");
  auto log = AddListWatcher();
  shell.calls.clear();
  g_deleted.clear();

  TearDownDataManagers();
  EXPECT_EQ(log->states, std::vector<int>{kStateOffline});
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"StopKeepAlive", "Marquee 69 11225", "DestroyLog"}));
  // The history managers hand their series back to the live-bar manager as
  // they go; the item table outlives everything that detaches from it; the
  // session, framer and port go last, each before what it reaches.
  EXPECT_EQ(g_deleted,
            (std::vector<std::string>{"access", "history2", "history", "recorders", "livebars", "newswatch", "share",
                                      "odds", "fields", "items", "directory", "client", "framer", "port"}));
  EXPECT_FALSE(AreDataManagersReady());
  EXPECT_EQ(GetHistNewsCache(), cache);
  EXPECT_EQ(GetLoginAccessFlags(), "");
  EXPECT_EQ(Services().GetAccessFlags(), "");
  EXPECT_FALSE(AppSettings().HasExportRight());
  EXPECT_FALSE(GetSymbolDirectory() || GetQuoteItemTable() || GetHorseRaceData(0) || GetHorseRaceData(1) ||
               GetHorsePairData() || GetPendingNewsBatches() || GetTickRequestManager() || GetHistoryDataCache() ||
               GetQuoteClient() || GetLinkFramer() || GetLinkPort() || GetRequestSender() ||
               GetHistoryRequestSender() || GetAccessPortManager() || GetFieldSubscriptionTable() ||
               GetNewsWatchManager() || GetLiveBarManager() || GetItemRecorderList() || GetHistoryManager() ||
               GetHistoryNetManager());

  // A reconnect makes everything again but no second news cache.
  Reconnect();
  FeedAndDispatch({kLogin});
  EXPECT_EQ(GetHistNewsCache(), cache);
  EXPECT_NE(GetQuoteItemTable(), nullptr);
  EXPECT_EQ(client->GetProbeFlag(0), -1);
}

// The history data cache hands a live series back to the live-bar manager as
// it goes, which detaches the series' items from the item table: the table
// must still be there (it used to go first; an AddressSanitizer build caught
// the live-bar manager in the freed table).
TEST_F(TeardownTest, ALiveCachedSeriesIsHandedBackBeforeTheItemTableGoes) {
  std::string stillThere = "not deleted";
  CDataServices::CManagers& m = Services().Managers();
  Place(m.symbolDirectory, std::make_unique<CServerSymbolDirectory>());
  Place(m.quoteItemTable, std::make_unique<ProbedItemTable>(GetSymbolDirectory(), &stillThere));
  FeedAndDispatch({kLogin});
  runTime->ServerClock().userTime = CTimeKey(2025, 3, 14, 16, 30, 0);

  // A chart's live daily request of 00005, answered; the refresh of the
  // newest bar answered too: the cached stretch is then kept live.
  CHistoryDataCache* cache = GetHistoryDataCache();
  ASSERT_NE(cache, nullptr);
  SetHistoryRequestIdCounterForTesting(0);
  CHistoryCacheQuery q;
  q.symbol = q.code = "00005";
  q.period = CBarPeriod(kPeriodDaily);
  q.start = CTimeKey(2024, 1, 1, 0, 0, 0);
  q.end = CTimeKey(2025, 3, 14, 16, 0, 0);
  q.wantedEnd = CTimeKey(2025, 3, 14);
  q.count = 3;
  q.fieldSet = "OHLCVTI";
  q.requestFlag = 1;
  q.owner = std::make_unique<CNullWatcher>(77);
  cache->Request(std::move(q));
  ASSERT_TRUE(cache->IsPending(100));
  for (int day : {12, 13, 14}) cache->AddReplyLine(100, DailyRecord(day, 1000 + day));
  cache->AddReplyLine(100, "FINISH");
  cache->AddReplyLine(100, DailyRecord(14, 1020));
  cache->AddReplyLine(100, "FINISH");
  const auto* entries = cache->GetEngine().FindEntries("00005D");
  ASSERT_NE(entries, nullptr);
  ASSERT_TRUE(entries->front()->live);
  ASSERT_EQ(GetLiveBarManager()->GetBuilderCount(), 1);

  TearDownDataManagers();
  EXPECT_EQ(stillThere, "");
  // The cache's shutdown ran to its end: the series was written.
  EXPECT_TRUE(std::filesystem::exists(GetProgramFolder() / "data" / "H00005.D_"));
}

// Views unsubscribe while they hear "offline"; the table still takes it, so
// the view's item watcher really goes then (not with the table later).
TEST_F(TeardownTest, AViewThatUnsubscribesWhileHearingOfflineDetachesFromTheTable) {
  FeedAndDispatch({kLogin});
  int itemWatcherDeleted = 0;
  constexpr int32_t kView = 4242;
  ASSERT_GE(GetQuoteItemTable()->WatchItem(5005, std::make_unique<CountedWatcher>(kView, &itemWatcherDeleted)), 0);
  std::vector<std::string> seen;
  m_pList->Add(std::make_unique<UnsubscribingView>(kView, 5005, &itemWatcherDeleted, &seen));

  TearDownDataManagers();
  m_pList->Remove(CNullWatcher(kView));  // the view closes
  EXPECT_EQ(seen, std::vector<std::string>{"unwatch 1 deleted 1"});
  EXPECT_EQ(itemWatcherDeleted, 1);
}

TEST_F(TeardownTest, TheNewsCacheTheServerClockAndTheDelayOutliveTheConnection) {
  FeedAndDispatch({kLogin,
                   "\x64"
                   "14032025163005"});
  CHistNewsCache* cache = GetHistNewsCache();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(runTime->NewsCache().Get(), cache);
  const CServerClock clock = GetServerClock();
  ASSERT_EQ(clock.serverTime, CTimeKey(2025, 3, 14, 16, 30, 5));
  ASSERT_EQ(clock.userTime, CTimeKey(2025, 3, 15, 0, 30, 5));

  TearDownDataManagers();
  EXPECT_EQ(GetHistNewsCache(), cache);
  EXPECT_EQ(GetServerClock().serverTime, clock.serverTime);
  EXPECT_EQ(GetServerClock().userTime, clock.userTime);
  EXPECT_EQ(GetServerClock().serverSecond, 5);
  EXPECT_EQ(GetServerClock().receiptTick, clock.receiptTick);
  EXPECT_EQ(GetServerClock().localReceipt, clock.localReceipt);
  EXPECT_EQ(GetMarketDelayText(), "001000002000003000");

  // The next login keeps the cache (no second one) and the clock runs on
  // from the next server time message.
  Reconnect();
  FeedAndDispatch({kLogin});
  EXPECT_EQ(GetHistNewsCache(), cache);
  EXPECT_EQ(GetServerClock().serverTime, clock.serverTime);
}

TEST_F(TeardownTest, TheSymbolTextReplyBelongsToTheConnection) {
  FeedAndDispatch({kLogin, "\x70   0Y00005     some text"});
  EXPECT_EQ(GetSymbolTextReply(), "00005     some text");
  TearDownDataManagers();
  EXPECT_EQ(GetSymbolTextReply(), "");
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
