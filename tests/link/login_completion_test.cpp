#include <gtest/gtest.h>

#include <cstdio>

#include "client_fixture.h"
#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/item_recorder.h"
#include "history/managers/live_bars.h"
#include "history/news/news_cache.h"
#include "history/racing/racing_data.h"
#include "history/ticks/tick_request_manager.h"
#include "link/client/access_port_manager.h"
#include "link/client/clock_settings.h"
#include "platform/registry.h"
#include "support/temp_home.h"
#include "link/client/news_batches.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"

namespace clienttest {
namespace {

// The login reply: host(8) tag(4) port(3) caps(8) text(16) handler(8)
// version(12) loading(3), six numbers of 4, then the market delay text.
const std::string kLogin = "\x79" "QSDEV01 0001  7" "01000000" "sixteen-chars-16" "DEVQS   " "QS-1.0      "
                           "  1" "   2" "1234" "   5" "   6" "   7" "   8" "001000002000003000";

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
    probeClient = new ProbeClient(framer);
    client = probeClient;
    SetQuoteClient(client);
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
      s += g_nDataManagersReady == 1 ? " ready" : " not-ready";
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
  EXPECT_EQ(g_nDataManagersReady, 1);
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
  EXPECT_EQ(g_strMarketDelay, "001000002000003000");
  EXPECT_EQ(s.m_strDiagnostic, "QSDEV01 00017" "01000000" "sixteen-chars-16" "DEVQS   " "QS-1.0      " "1" "2" "1234"
                               "5" "6" "7");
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
  FeedAndDispatch({Record110(0, "T1101", "x"), Record110(0, "K1155", "x"), Record110(0, "S.D05", "x"),
                   Record110(0, "S.D05", "x")});
  EXPECT_EQ(probeClient->hostMaps, std::vector<std::string>{"1,1,1"});
  EXPECT_EQ(SentRecords(), (std::vector<std::string>{"\x10   0lssymbols.twse", "\x10   0lssymbols.klse",
                                                     "\x10   0lssymbols.snse"}));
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

class TeardownTest : public ClientTest {
 protected:
  void SetUp() override {
    m_pList = new CWatcherList();
    SetWatcherList(m_pList);
    SetLinkShell(&shell);
    port = new TrackedPort();
    framer = new TrackedFramer(port);
    SetLinkPort(port);
    SetLinkFramer(framer);
    client = new Tracked<CQuoteClient>("client", framer);
    SetQuoteClient(client);
  }
};

TEST_F(TeardownTest, DisconnectTellsOfflineThenDeletesInOrderAndKeepsTheNewsCache) {
  // Managers made beforehand are kept by login; these ones log their end.
  SetAccessPortManager(new Tracked<CAccessPortManager>("access"));
  SetSymbolDirectory(new Tracked<CServerSymbolDirectory>("directory"));
  SetHorseOddsData(new Tracked<CHorseOddsData>("odds"));
  SetHorseShareTable(new Tracked<CHorseShareTable>("share"));
  SetFieldSubscriptionTable(new Tracked<CFieldSubscriptionTable>("fields", nullptr, nullptr));
  SetQuoteItemTable(new Tracked<CQuoteItemTable>("items", GetSymbolDirectory(), 16, 16));
  SetHistoryNetManager(new Tracked<CHistoryNetManager>("history2"));
  SetNewsWatchManager(new Tracked<CNewsWatchManager>("newswatch", nullptr, nullptr, nullptr));
  SetLiveBarManager(new Tracked<CLiveBarManager>("livebars", nullptr, nullptr, m_pList));
  SetItemRecorderList(new Tracked<CItemRecorderList>("recorders", m_pList));
  SetHistoryManager(new Tracked<CHistoryManager>("history"));
  auto* cache = new CHistNewsCache();
  SetHistNewsCache(cache);

  FeedAndDispatch({kLogin});
  ASSERT_EQ(g_nDataManagersReady, 1);
  EXPECT_EQ(GetHistNewsCache(), cache);
  auto log = AddListWatcher();
  shell.calls.clear();
  g_deleted.clear();

  TearDownDataManagers();
  EXPECT_EQ(log->states, std::vector<int>{kStateOffline});
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"StopKeepAlive", "Marquee 69 11225", "DestroyLog"}));
  EXPECT_EQ(g_deleted, (std::vector<std::string>{"access", "directory", "odds", "share", "fields", "items", "history2",
                                                 "newswatch", "client", "framer", "port", "livebars", "recorders",
                                                 "history"}));
  EXPECT_EQ(g_nDataManagersReady, 0);
  EXPECT_EQ(GetHistNewsCache(), cache);
  EXPECT_FALSE(GetSymbolDirectory() || GetQuoteItemTable() || GetHorseRaceData(0) || GetHorseRaceData(1) ||
               GetHorsePairData() || GetPendingNewsBatches() || GetTickRequestManager() || GetHistoryDataCache() ||
               GetQuoteClient() || GetLinkFramer() || GetLinkPort() || GetRequestSender() ||
               GetHistoryRequestSender());

  // A reconnect makes everything again but no second news cache.
  port = new CMemoryPort();
  framer = new CZipLinkFramer(port);
  SetLinkPort(port);
  SetLinkFramer(framer);
  client = new CQuoteClient(framer);
  SetQuoteClient(client);
  m_nSeq = 0;
  FeedAndDispatch({kLogin});
  EXPECT_EQ(GetHistNewsCache(), cache);
  EXPECT_NE(GetQuoteItemTable(), nullptr);
  EXPECT_EQ(client->GetProbeFlag(0), -1);
}

}  // namespace
}  // namespace clienttest
