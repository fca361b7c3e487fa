#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/registry.h"
#include "settings/reg_settings.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempHome;

namespace {

class FakeSecrets : public CSecretStore {
 public:
  bool fail = false;
  std::map<std::string, std::string> items;
  bool Store(const std::string& key, const std::string& secret) override {
    if (fail) return false;
    items[key] = secret;
    return true;
  }
  std::optional<std::string> Load(const std::string& key) override {
    auto it = items.find(key);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  bool Remove(const std::string& key) override {
    if (fail) return false;
    items.erase(key);
    return true;
  }
};

// A settings object on its own store in a temporary home.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSecretStore(nullptr);
    file = home.Path() / "settings.reg";
    store = std::make_unique<CRegistryStore>(file);
    settings.SetRegistryStore(store.get());
  }
  void TearDown() override { SetSecretStore(nullptr); }

  // Reloads the store from disk (as a new run would).
  void Reload() {
    store->Load();
  }

  TempHome home;
  fs::path file;
  std::unique_ptr<CRegistryStore> store;
  CAppSettings settings;
};

}  // namespace

TEST_F(SettingsTest, FirstStartKeepsTheDefaults) {
  EXPECT_EQ(store->Load(), CRegistryStore::LoadResult::kMissing);
  settings.m_nType = 3;
  settings.LoadGeneral();
  EXPECT_EQ(settings.m_nLanguage, 1);
  EXPECT_EQ(settings.m_nGMT, -480);
  EXPECT_EQ(settings.m_nPort, 1);
  EXPECT_EQ(settings.m_nSpeed, 38400);
  EXPECT_EQ(settings.m_nHostPort, 4200);
  EXPECT_EQ(settings.m_nType, 1);
  EXPECT_EQ(settings.m_bAutoConnect, 1);
  EXPECT_EQ(settings.m_strConnList[0], CAppSettings::kDefaultServer1);
  EXPECT_EQ(settings.m_strConnList[1], CAppSettings::kDefaultServer2);
  EXPECT_EQ(settings.m_strConnList[2], "");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(settings.m_strDialList[i], "") << i;
  EXPECT_EQ(settings.m_strModemScript, "Standard Modem");
  EXPECT_EQ(settings.m_strDialScript, "TCP/IP connect to Larkspire");
  EXPECT_EQ(settings.m_strLoginScript, "TCP/IP login to Larkspire");
  EXPECT_EQ(settings.m_strProfileName, "TCP/IP Dial-up WinSock");
  EXPECT_FALSE(fs::exists(file));  // loading writes nothing
}

TEST_F(SettingsTest, LoadsAHandWrittenGeneralSection) {
  Put(file,
      "CORVANTI-REGISTRY 1\n"
      "[General]\n"
      "D Type=3\n"
      "D Language=4\n"
      "D GMT=4294967236\n"  // -60
      "D Port=2\n"
      "D Speed=9600\n"
      "D Host Port=443\n"
      "D Auto Connect=0\n"
      "D Use Cache System=0\n"
      "S ConnList=host-a == host-b==%20\n"
      "S DialList=123==%20==456\n"
      "S Modem Init=ATZ\n"
      "S NetVariable=30001\n");  // an old plain value
  store->Load();
  settings.LoadGeneral();
  EXPECT_EQ(settings.m_nType, 1);
  EXPECT_EQ(settings.m_nLanguage, 1);
  EXPECT_EQ(settings.m_nGMT, -60);
  EXPECT_EQ(settings.m_nPort, 2);
  EXPECT_EQ(settings.m_nSpeed, 9600);
  EXPECT_EQ(settings.m_nHostPort, 443);
  EXPECT_EQ(settings.m_bAutoConnect, 0);
  EXPECT_EQ(settings.m_bUseCache, 0);
  EXPECT_EQ(settings.m_strConnList[0], "host-a");
  EXPECT_EQ(settings.m_strConnList[1], "host-b");
  EXPECT_EQ(settings.m_strConnList[2], "");
  EXPECT_EQ(settings.m_strDialList[0], "123");
  EXPECT_EQ(settings.m_strDialList[1], "");
  EXPECT_EQ(settings.m_strDialList[2], "456");
  EXPECT_EQ(settings.m_strModemInit, "ATZ");
  EXPECT_EQ(settings.m_strNetVariable, "30001");

  for (int lang : {0, 2, 3, 4}) {
    store->SetDword("General", "Language", static_cast<uint32_t>(lang));
    settings.LoadGeneral();
    EXPECT_EQ(settings.m_nLanguage, (lang == 2 || lang == 3) ? lang : 1) << lang;
  }
}

TEST_F(SettingsTest, SaveWritesListsWithBlanksAndTypeOne) {
  settings.m_strConnList = {"a", "b", "", "", ""};
  settings.m_strDialList = {"", "", "", "", ""};
  settings.m_nType = 3;
  settings.LoadGeneral();  // forces 1 again
  settings.m_strConnList = {"a", "b", "", "", ""};
  settings.m_nGMT = 330;
  settings.m_nLanguage = 3;
  EXPECT_TRUE(settings.SaveGeneral()) << settings.m_strSaveStatus;
  EXPECT_EQ(settings.m_strConnList[2], " ");  // the member itself holds the blank
  Reload();
  EXPECT_EQ(store->GetString("General", "ConnList"), "a==b== ");
  EXPECT_EQ(store->GetString("General", "DialList"), " == == ");
  EXPECT_EQ(store->GetDword("General", "Type"), 1u);
  EXPECT_EQ(store->GetDword("General", "GMT"), 330u);

  CAppSettings other;
  other.SetRegistryStore(store.get());
  other.LoadGeneral();
  EXPECT_EQ(other.m_strConnList[0], "a");
  EXPECT_EQ(other.m_strConnList[2], "");
  EXPECT_EQ(other.m_nLanguage, 3);
  EXPECT_EQ(other.m_nGMT, 330);
}

TEST_F(SettingsTest, PasswordsGoToTheSecretStoreOnly) {
  auto secrets = std::make_shared<FakeSecrets>();
  SetSecretStore(secrets);
  settings.m_strProxyAddress = "proxy.local";
  settings.m_dwProxyPort = 3128;
  settings.m_bUseProxy = 1;
  settings.m_bProxyNeedAuth = 1;
  settings.m_strProxyUserName = "alice";
  settings.m_strProxyPassword = "s3cret-proxy";
  settings.m_strNetVariable = "30123-login";
  EXPECT_TRUE(settings.SaveProxy());
  EXPECT_TRUE(settings.SaveGeneral());
  const std::string raw = Slurp(file);
  EXPECT_EQ(raw.find("s3cret-proxy"), std::string::npos);
  EXPECT_EQ(raw.find("30123-login"), std::string::npos);
  EXPECT_NE(raw.find("proxy.local"), std::string::npos);
  EXPECT_EQ(secrets->items["CV32/ProxySetting/ProxyPassword"], "s3cret-proxy");

  CAppSettings other;
  other.SetRegistryStore(store.get());
  Reload();
  other.LoadProxy();
  other.LoadGeneral();
  EXPECT_EQ(other.m_strProxyAddress, "proxy.local");
  EXPECT_EQ(other.m_dwProxyPort, 3128u);
  EXPECT_EQ(other.m_bUseProxy, 1);
  EXPECT_EQ(other.m_bProxyNeedAuth, 1);
  EXPECT_EQ(other.m_strProxyUserName, "alice");
  EXPECT_EQ(other.m_strProxyPassword, "s3cret-proxy");
  EXPECT_EQ(other.m_strNetVariable, "30123-login");

  // An emptied password is removed from the store.
  other.m_strProxyPassword.clear();
  EXPECT_TRUE(other.SaveProxy());
  EXPECT_EQ(secrets->items.count("CV32/ProxySetting/ProxyPassword"), 0u);
}

TEST_F(SettingsTest, PlainPasswordOfAnOldFileMovesToTheSecretStore) {
  Put(file,
      "CORVANTI-REGISTRY 1\n"
      "[ProxySetting]\n"
      "S ProxyAddress=10.0.0.1\n"
      "S ProxyPassword=old-plain\n");
  store->Load();
  settings.LoadProxy();
  EXPECT_EQ(settings.m_strProxyPassword, "old-plain");
  EXPECT_EQ(settings.m_dwProxyPort, 8080u);  // missing key: fixed default
  auto secrets = std::make_shared<FakeSecrets>();
  SetSecretStore(secrets);
  EXPECT_TRUE(settings.SaveProxy());
  EXPECT_EQ(Slurp(file).find("old-plain"), std::string::npos);
  EXPECT_EQ(secrets->items["CV32/ProxySetting/ProxyPassword"], "old-plain");
}

TEST_F(SettingsTest, WithoutASecretStoreThePasswordIsNotWritten) {
  settings.m_strProxyAddress = "proxy.local";
  settings.m_strProxyPassword = "never-on-disk";
  EXPECT_FALSE(settings.SaveProxy());
  EXPECT_NE(settings.m_strSaveStatus.find("ProxyPassword"), std::string::npos);
  const std::string raw = Slurp(file);
  EXPECT_EQ(raw.find("never-on-disk"), std::string::npos);
  EXPECT_NE(raw.find("proxy.local"), std::string::npos);  // the rest is saved

  // A failing store is reported the same way.
  auto secrets = std::make_shared<FakeSecrets>();
  secrets->fail = true;
  SetSecretStore(secrets);
  EXPECT_FALSE(settings.SaveProxy());
  EXPECT_FALSE(settings.m_strSaveStatus.empty());
  EXPECT_EQ(Slurp(file).find("never-on-disk"), std::string::npos);

  // Without a password there is nothing to report.
  SetSecretStore(nullptr);
  settings.m_strProxyPassword.clear();
  EXPECT_TRUE(settings.SaveProxy());
  EXPECT_TRUE(settings.m_strSaveStatus.empty());
}

TEST_F(SettingsTest, StalePlainPasswordIsDroppedWhenChangedWithoutStore) {
  Put(file,
      "CORVANTI-REGISTRY 1\n"
      "[ProxySetting]\n"
      "S ProxyPassword=old-plain\n");
  store->Load();
  settings.LoadProxy();
  // Unchanged: the old value stays where it was (nothing is lost).
  EXPECT_TRUE(settings.SaveProxy() == false);
  EXPECT_NE(Slurp(file).find("old-plain"), std::string::npos);
  // Changed: the old value must not come back at the next load.
  settings.m_strProxyPassword = "new-one";
  EXPECT_FALSE(settings.SaveProxy());
  const std::string raw = Slurp(file);
  EXPECT_EQ(raw.find("old-plain"), std::string::npos);
  EXPECT_EQ(raw.find("new-one"), std::string::npos);
}

TEST_F(SettingsTest, FailedFileSaveIsReported) {
  fs::create_directory(file);  // the settings file cannot be read or replaced
  store->Load();
  settings.m_nPort = 4;
  EXPECT_FALSE(settings.SaveGeneral());
  EXPECT_FALSE(settings.m_strSaveStatus.empty());
  EXPECT_TRUE(fs::is_directory(file));
}

TEST(SettingsLists, Splitting) {
  struct Case {
    const char* text;
    std::array<std::string, 5> before;
    std::array<std::string, 5> after;
  } cases[] = {
      {"a==b== ", {"x", "y", "z", "", ""}, {"a", "b", "z", "", ""}},
      {" == == ", {"x", "y", "z", "", ""}, {"", "", "z", "", ""}},
      {"one", {"x", "y", "", "", ""}, {"one", "y", "", "", ""}},
      {"1==2==3==4==5==6==7", {}, {"1", "2", "3", "4", "5"}},
      {"", {"x", "", "", "", ""}, {"x", "", "", "", ""}},
  };
  for (auto& c : cases) {
    auto slots = c.before;
    SplitSettingList(c.text, slots);
    EXPECT_EQ(slots, c.after) << c.text;
  }
}

// ---------------------------------------------------------------- CRegSettings

TEST(RegSettings, ValueForms) {
  TempHome home;
  CRegistryStore store(home.Path() / "s.reg");
  {
    CRegSettings reg(store);
    ASSERT_EQ(reg.Open("Chart"), 1);
    EXPECT_EQ(reg.WriteShort("Short", -1), 1);
    EXPECT_EQ(reg.WriteDWord("Wide", 65536 + 5), 1);
    EXPECT_EQ(reg.WriteDouble("One", 1.0), 1);
    EXPECT_EQ(reg.WriteString("Letters", "abc"), 1);
    EXPECT_EQ(reg.WriteString("Lead", "1.5x"), 1);
    EXPECT_EQ(reg.WriteString("Max", std::string(1023, 'm')), 1);
    EXPECT_EQ(reg.WriteString("TooLong", std::string(1024, 'm')), 0);
  }  // closing writes the file
  EXPECT_EQ(store.GetDword("Chart", "Short"), 65535u);
  EXPECT_EQ(store.GetString("Chart", "One"), "1.000000");

  CRegistryStore fresh(home.Path() / "s.reg");
  ASSERT_EQ(fresh.Load(), CRegistryStore::LoadResult::kOk);
  fresh.SetString("Chart", "Over", std::string(1024, 'o'));
  CRegSettings reg(fresh);
  reg.Open("chart");
  int16_t s = 0;
  EXPECT_EQ(reg.ReadShort("Short", &s, 0), 1);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(reg.ReadShort("Wide", &s, 0), 1);
  EXPECT_EQ(s, 5);
  double d = 0;
  EXPECT_EQ(reg.ReadDouble("Missing", &d, 0.382), 0);
  EXPECT_EQ(d, 0.382);
  EXPECT_EQ(reg.ReadDouble("Letters", &d, 7), 1);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(reg.ReadDouble("Lead", &d, 7), 1);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(reg.ReadDouble("One", &d, 7), 1);
  EXPECT_EQ(d, 1.0);
  std::string text;
  EXPECT_EQ(reg.ReadString("Max", &text, "def"), 1);
  EXPECT_EQ(text.size(), 1023u);
  EXPECT_EQ(reg.ReadString("Over", &text, "def"), 0);
  EXPECT_EQ(text, "def");
  int32_t i = 0;
  EXPECT_EQ(reg.ReadInt("Letters", &i, 9), 0);  // a text is not a number value
  EXPECT_EQ(i, 9);
}

TEST(RegSettings, UnopenedReadsDefaultsAndRefusesWrites) {
  TempHome home;
  CRegistryStore store(home.Path() / "s.reg");
  CRegSettings reg(store);
  uint32_t v = 0;
  EXPECT_EQ(reg.ReadDWord("X", &v, 17), 0);
  EXPECT_EQ(v, 17u);
  EXPECT_EQ(reg.WriteDWord("X", 1), 0);
  EXPECT_EQ(reg.WriteString("S", "t"), 0);
}
