/*
 * Exercises loading and saving of settings sections through a registry-like text file in a
 * temporary home, with passwords kept apart in a secret store. A settings object works on a store
 * object, and the store reads and writes the file; so a hand-written file takes effect only after
 * the store's Load, and then the section's own load fills the members. The secret store is shared
 * state set by a free function, so it has to be in place before the load or save that should use
 * it. The CRegSettings tests work one layer lower, on typed reads and writes within one open
 * section. The others cover list splitting, change observers, failure reports and the hand-over
 * file.
 */
#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "settings/reg_settings.h"
#include "settings/secret_store.h"
#include "support/fake_secrets.h"
#include "support/settings_home.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempHome;

using testsupport::FakeSecrets;

// A settings object on its own store in a temporary home.
class SettingsTest : public ::testing::Test {
 protected:
  // Starts without an installed secret store, then binds the settings to a store whose file does
  // not exist yet. Nothing is loaded here: a test that needs file contents writes them and calls
  // store->Load() itself.
  void SetUp() override {
    SetSecretStore(nullptr);
    file = home.Path() / "settings.reg";
    store = std::make_unique<CRegistryStore>(file);
    settings.SetRegistryStore(store.get());
  }
  // The fake secret store is installed through a free function, not in the fixture, so it would
  // stay in force for the next test if it were not taken out here.
  void TearDown() override { SetSecretStore(nullptr); }

  // Reloads the store from disk (as a new run would).
  void Reload() { store->Load(); }

  // The order of these members matters, as they are destroyed in reverse: settings goes before the
  // store it points to, and the temporary home goes last, after everything that has a path inside
  // it.
  TempHome home;
  fs::path file;
  std::unique_ptr<CRegistryStore> store;
  CAppSettings settings;
};

// A missing file is a load result of its own, and LoadGeneral then has to leave a complete set of
// usable values.
TEST_F(SettingsTest, FirstStartKeepsTheDefaults) {
  EXPECT_EQ(store->Load(), CRegistryStore::LoadResult::kMissing);
  // 3 differs from the expected 1, so the check below shows that the load sets the type and does
  // not merely keep it.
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

// A stored type of 3 and a language of 4 both come back as 1, while the other numbers are taken as
// written. GMT is kept as an unsigned 32-bit number: 4294967236 is 4294967296 - 60, which reads as
// -60 when signed.
TEST_F(SettingsTest, LoadsAHandWrittenGeneralSection) {
  // The lists are cut at "==" and the blanks around a piece are dropped, so "host-a ==
  // host-b==%20" gives "host-a" and "host-b". The final blank is written as %20 and ends up as an
  // empty slot.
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

  // Only 2 and 3 survive beside 1; 0 and 4 fall back to 1. The value is set directly in the store,
  // so the loop needs no file.
  for (int lang : {0, 2, 3, 4}) {
    store->SetDword("General", "Language", static_cast<uint32_t>(lang));
    settings.LoadGeneral();
    EXPECT_EQ(settings.m_nLanguage, (lang == 2 || lang == 3) ? lang : 1) << lang;
  }
}

// Three slots of each list are joined with "==", with a blank for an empty slot: {"a", "b", ""}
// becomes "a==b== " and three empty slots become " == == ".
TEST_F(SettingsTest, SaveWritesListsWithBlanksAndTypeOne) {
  settings.m_strConnList = {"a", "b", "", "", ""};
  settings.m_strDialList = {"", "", "", "", ""};
  settings.m_nType = 3;
  settings.LoadGeneral();  // forces 1 again
  // Set again after the load, so that the text expected below does not depend on what loading from
  // an empty store did to the list.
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

  // A second object has none of the values set above in its members, so what it shows must have
  // come through the store. The blank in the third slot is read back as empty text.
  CAppSettings other;
  other.SetRegistryStore(store.get());
  other.LoadGeneral();
  EXPECT_EQ(other.m_strConnList[0], "a");
  EXPECT_EQ(other.m_strConnList[2], "");
  EXPECT_EQ(other.m_nLanguage, 3);
  EXPECT_EQ(other.m_nGMT, 330);
}

// One save splits a section in two: address, port and flags go to the file, the password to the
// secret store. A load has to join both halves again.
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
  // The raw text is searched, not the parsed values, so a password would be found under whatever
  // key or section it had been written.
  const std::string raw = Slurp(file);
  EXPECT_EQ(raw.find("s3cret-proxy"), std::string::npos);
  EXPECT_EQ(raw.find("30123-login"), std::string::npos);
  EXPECT_NE(raw.find("proxy.local"), std::string::npos);
  // Entries are named "CV32/", then the section, a slash and the value name. Changing this scheme
  // would leave passwords already stored under names nobody looks up.
  EXPECT_EQ(secrets->items["CV32/ProxySetting/ProxyPassword"], "s3cret-proxy");

  CAppSettings other;
  other.SetRegistryStore(store.get());
  // Reading the file again replaces what the store held in memory, so the values checked below are
  // those that reached the disk.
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
  // Saving an empty password deletes the entry instead of storing an empty one. The next line uses
  // count() because operator[] on the map would create the missing entry.
  EXPECT_TRUE(other.SaveProxy());
  EXPECT_EQ(secrets->items.count("CV32/ProxySetting/ProxyPassword"), 0u);
}

// The password is read from the plain value first, and the fake secret store is installed only
// after that, so the fake can receive it only through SaveProxy.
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
  // The save has to do both halves of the move: hand the value to the secret store and take the
  // plain one out of the file.
  EXPECT_TRUE(settings.SaveProxy());
  EXPECT_EQ(Slurp(file).find("old-plain"), std::string::npos);
  EXPECT_EQ(secrets->items["CV32/ProxySetting/ProxyPassword"], "old-plain");
}

// Three situations in a row: no keyring, a keyring that fails, and an empty password. Only the
// failing keyring makes the save return false.
TEST_F(SettingsTest, WithoutAKeyringThePasswordGoesToAnOwnerOnlyFile) {
  settings.m_strProxyAddress = "proxy.local";
  settings.m_strProxyPassword = "never-in-settings";
  EXPECT_TRUE(settings.SaveProxy());
  // The save succeeded and still left a message, so m_strSaveStatus may hold a notice and is no
  // test for failure; the return value is.
  EXPECT_NE(settings.m_strSaveStatus.find("No password keyring"), std::string::npos);
  const std::string raw = Slurp(file);
  EXPECT_EQ(raw.find("never-in-settings"), std::string::npos);
  EXPECT_NE(raw.find("proxy.local"), std::string::npos);  // the rest is saved
  const fs::path secrets = home.Path() / "secrets";
  ASSERT_TRUE(fs::exists(secrets));
  // The mask leaves just the permission bits, and these must be exactly read and write for the
  // owner, which is 0600.
  EXPECT_EQ(fs::status(secrets).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  CAppSettings other;
  other.SetRegistryStore(store.get());
  other.LoadProxy();
  EXPECT_EQ(other.m_strProxyPassword, "never-in-settings");
  EXPECT_NE(other.m_strSecretStatus.find("No password keyring"), std::string::npos);

  // A failing keyring is reported; nothing reaches the settings file.
  auto failing = std::make_shared<FakeSecrets>();
  // With fail set, the installed store refuses the password. The save then returns false and names
  // the value concerned, and does not put the password into the settings file instead.
  failing->fail = true;
  SetSecretStore(failing);
  EXPECT_FALSE(settings.SaveProxy());
  EXPECT_NE(settings.m_strSaveStatus.find("ProxyPassword"), std::string::npos);
  EXPECT_EQ(Slurp(file).find("never-in-settings"), std::string::npos);

  // Without a password there is nothing to report, and the fallback file
  // forgets it.
  SetSecretStore(nullptr);
  settings.m_strProxyPassword.clear();
  // The status is empty again here, so a save also clears the message left by the one before it.
  EXPECT_TRUE(settings.SaveProxy());
  EXPECT_TRUE(settings.m_strSaveStatus.empty());
  EXPECT_EQ(Slurp(secrets).find("6e65766572"), std::string::npos);  // "never" in hex
}

// Tells two failures apart by whether the password changed since the load. Both saves return
// false, but an unchanged plain value stays in the file as its last stored copy, while a changed
// one is removed because it is out of date.
TEST_F(SettingsTest, StalePlainPasswordIsDroppedWhenTheKeyringFails) {
  Put(file,
      "CORVANTI-REGISTRY 1\n"
      "[ProxySetting]\n"
      "S ProxyPassword=old-plain\n");
  store->Load();
  auto failing = std::make_shared<FakeSecrets>();
  failing->fail = true;
  SetSecretStore(failing);
  settings.LoadProxy();
  EXPECT_EQ(settings.m_strProxyPassword, "old-plain");
  // Unchanged: the old value stays where it was (nothing is lost), and the
  // save says a plain copy remains.
  EXPECT_FALSE(settings.SaveProxy());
  EXPECT_NE(settings.m_strSaveStatus.find("plain copy"), std::string::npos);
  EXPECT_NE(Slurp(file).find("old-plain"), std::string::npos);
  // Changed: the old value must not come back at the next load.
  settings.m_strProxyPassword = "new-one";
  // After this save neither password is in the file: "old-plain" was dropped and "new-one" could
  // not be stored, so it is held only by the member.
  EXPECT_FALSE(settings.SaveProxy());
  const std::string raw = Slurp(file);
  EXPECT_EQ(raw.find("old-plain"), std::string::npos);
  EXPECT_EQ(raw.find("new-one"), std::string::npos);
}

// Covers both ways a plain value can meet a secret store: General has an entry there already,
// ProxySetting has none.
TEST_F(SettingsTest, SecretStoreWinsAndAPlainCopyIsMovedAtOnce) {
  auto secrets = std::make_shared<FakeSecrets>();
  SetSecretStore(secrets);
  Put(file,
      "CORVANTI-REGISTRY 1\n"
      "[General]\n"
      "S NetVariable=plain-old\n"
      "[ProxySetting]\n"
      "S ProxyPassword=plain-proxy\n");
  store->Load();
  // Put in before LoadGeneral and different from "plain-old", so the member shows which source was
  // used.
  secrets->items["CV32/General/NetVariable"] = "from-keyring";
  settings.LoadGeneral();
  settings.LoadProxy();
  EXPECT_EQ(settings.m_strNetVariable, "from-keyring");  // the store wins over the plain copy
  // A plain value with nothing in the store is taken and stored at once.
  EXPECT_EQ(settings.m_strProxyPassword, "plain-proxy");
  // Checked before any save, which proves that LoadProxy itself stored the value.
  EXPECT_EQ(secrets->items["CV32/ProxySetting/ProxyPassword"], "plain-proxy");
  // The next saves leave no clear text in the file.
  EXPECT_TRUE(settings.SaveGeneral());
  EXPECT_TRUE(settings.SaveProxy());
  const std::string raw = Slurp(file);
  EXPECT_EQ(raw.find("plain-old"), std::string::npos);
  EXPECT_EQ(raw.find("plain-proxy"), std::string::npos);
  EXPECT_EQ(raw.find("from-keyring"), std::string::npos);
  // The value name is gone as well, not just its text, so a later load finds no empty plain entry
  // either.
  EXPECT_EQ(raw.find("NetVariable"), std::string::npos);
  EXPECT_EQ(secrets->items["CV32/General/NetVariable"], "from-keyring");
}

// The file starts out as 0644, and a save must bring it to 0600 rather than carry the old mode
// over to the new contents.
TEST_F(SettingsTest, EverySaveLeavesTheFileOwnerOnly) {
  Put(file, "CORVANTI-REGISTRY 1\n[General]\nD Port=2\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);  // 0644 from an older version
  store->Load();
  settings.LoadGeneral();
  EXPECT_TRUE(settings.SaveGeneral());
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(store->GetDword("General", "Port"), 2u);
}

TEST_F(SettingsTest, FailedFileSaveIsReported) {
  // A file cannot be put in the place of a directory, so the save fails whatever rights the user
  // running the test has.
  fs::create_directory(file);  // the settings file cannot be read or replaced
  store->Load();
  settings.m_nPort = 4;
  EXPECT_FALSE(settings.SaveGeneral());
  EXPECT_FALSE(settings.m_strSaveStatus.empty());
  // The failed save must not have cleared away what stood in its place.
  EXPECT_TRUE(fs::is_directory(file));
}

// Every section's save tells its own failure, once per reason, whatever its
// caller does with the result; the members keep what could not be written,
// and the next save that can write writes it.
TEST_F(SettingsTest, EveryFailedSaveIsToldOnceWithItsReason) {
  testsupport::RecordedSaveReports told;
  // The settings object keeps this pointer to a local and outlives it as a fixture member, which
  // is why the pointer is reset at the end of the test.
  settings.SetSaveReport(&told);
  using Save = bool (CAppSettings::*)();
  // The methods share one signature, so member pointers let the same steps run for each section;
  // the name serves for the trace only.
  const std::pair<const char*, Save> saves[] = {
      {"General", &CAppSettings::SaveGeneral},
      {"ProxySetting", &CAppSettings::SaveProxy},
      {"Chart", &CAppSettings::SaveChart},
      {"CommentShape", &CAppSettings::SaveCommentShape},
      {"Marks", &CAppSettings::SaveMarks},
      {"DrawingTools", &CAppSettings::SaveDrawingToolStyles},
      {"CustomChart", &CAppSettings::SaveCustomChart},
      {"Fullpage", &CAppSettings::SaveFullpage},
      {"StudyStyles", &CAppSettings::SaveStudyStyles},
  };
  // A folder in the file's place: the file cannot be replaced.
  auto block = [this] {
    // Removes a file or an empty folder and does nothing when neither exists, so the block can be
    // set up from whichever state the last step left.
    fs::remove(file);
    fs::create_directory(file);
  };
  for (const auto& [name, save] : saves) {
    SCOPED_TRACE(name);
    block();
    // Clears the reports of the row before, so the counts 1 and 2 below belong to this section.
    told.reasons.clear();
    // Only SaveGeneral writes the port. It is checked for the other sections too, since a failed
    // save must not disturb members it does not own.
    settings.m_nPort = 7;
    EXPECT_FALSE((settings.*save)());
    ASSERT_EQ(told.reasons.size(), 1u);
    EXPECT_NE(told.reasons[0].find(file.string()), std::string::npos) << told.reasons[0];
    // The same failure again is not told again.
    EXPECT_FALSE((settings.*save)());
    EXPECT_EQ(told.reasons.size(), 1u);
    EXPECT_EQ(settings.m_nPort, 7) << "the value in memory stays";
    // Once the file can be written, the next save writes and a new failure
    // is told again.
    fs::remove(file);
    // The good save adds no report, so the count stays at 1, but it ends the failure: the next one
    // counts as new and brings the count to 2.
    EXPECT_TRUE((settings.*save)());
    EXPECT_EQ(told.reasons.size(), 1u);
    block();
    EXPECT_FALSE((settings.*save)());
    EXPECT_EQ(told.reasons.size(), 2u);
    fs::remove(file);
    // Ends the row on a good save, so that the next section does not start with a failure still
    // outstanding.
    EXPECT_TRUE((settings.*save)());
  }
  EXPECT_TRUE(settings.SaveGeneral());
  Reload();
  EXPECT_EQ(store->GetDword("General", "Port"), 7u);
  settings.SetSaveReport(nullptr);
}

// The slots are changed in place, so what they held before matters. A blank piece followed by "=="
// empties its slot, but a blank after the last "==" leaves the slot alone: "a==b== " over x, y, z
// gives a, b, z. Slots without a piece keep their text, and pieces after the fifth are dropped.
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
  // Writes through one object, then reads the file through a fresh store, so each value is seen in
  // its stored form and as it is read back.
  TempHome home;
  CRegistryStore store(home.Path() / "s.reg");
  {
    CRegSettings reg(store);
    ASSERT_EQ(reg.Open("Chart"), 1);
    // A short is stored as its low 16 bits without sign extension, so -1 becomes 65535, not
    // 4294967295.
    EXPECT_EQ(reg.WriteShort("Short", -1), 1);
    EXPECT_EQ(reg.WriteDWord("Wide", 65536 + 5), 1);
    EXPECT_EQ(reg.WriteDouble("One", 1.0), 1);
    EXPECT_EQ(reg.WriteString("Letters", "abc"), 1);
    EXPECT_EQ(reg.WriteString("Lead", "1.5x"), 1);
    // 1023 characters is the longest text accepted. One more is refused with 0 and is not cut to
    // fit.
    EXPECT_EQ(reg.WriteString("Max", std::string(1023, 'm')), 1);
    EXPECT_EQ(reg.WriteString("TooLong", std::string(1024, 'm')), 0);
  }  // closing writes the file
  EXPECT_EQ(store.GetDword("Chart", "Short"), 65535u);
  EXPECT_EQ(store.GetString("Chart", "One"), "1.000000");

  CRegistryStore fresh(home.Path() / "s.reg");
  ASSERT_EQ(fresh.Load(), CRegistryStore::LoadResult::kOk);
  // Written directly to the store, which does not have the limit of 1023, to see how the reader
  // treats a text that its own writer would refuse.
  fresh.SetString("Chart", "Over", std::string(1024, 'o'));
  CRegSettings reg(fresh);
  reg.Open("chart");
  int16_t s = 0;
  EXPECT_EQ(reg.ReadShort("Short", &s, 0), 1);
  EXPECT_EQ(s, -1);
  // A wide value is cut, not rejected: 65541 is 65536 + 5, and the low 16 bits hold 5.
  EXPECT_EQ(reg.ReadShort("Wide", &s, 0), 1);
  EXPECT_EQ(s, 5);
  double d = 0;
  // A result of 0 still fills the output with the default, so a caller can use the value without
  // looking at the result.
  EXPECT_EQ(reg.ReadDouble("Missing", &d, 0.382), 0);
  EXPECT_EQ(d, 0.382);
  // A text without a number counts as found and reads as 0, so the default 7 is not used. Callers
  // that want the default for such a text must check it themselves.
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

// Without an open section the reads act as if the value were missing, and the writes are refused
// with 0.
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

// Reads of a hand-written section, one row per edge case: what the read
// gives back and whether it reports the value as found.
TEST(RegSettings, ReadEdgeCasesTable) {
  TempHome home;
  const fs::path path = home.Path() / "s.reg";
  Put(path,
      "CORVANTI-REGISTRY 1\n"
      "[General]\n"
      "D Wide=65541\n"   // 65536 + 5
      "D Minus=65535\n"  // WriteShort(-1)
      "D Big=4294967295\n"
      "S Letters=abc\n"
      "S Lead=1.5x\n"
      "S Blanks=%20  2.25\n"
      "S Text=hello\n"
      "S Nul=ab%00cd\n"
      "S Max=" +
          std::string(1023, 'm') +
          "\n"
          "S Over=" +
          std::string(1024, 'o') + "\n");
  CRegistryStore store(path);
  ASSERT_EQ(store.Load(), CRegistryStore::LoadResult::kOk);
  CRegSettings reg(store);
  ASSERT_EQ(reg.Open("general"), 1);  // names compare without regard to case

  struct Row {
    const char* what;
    std::function<int(std::string&)> read;  // returns the read's result, puts the value in text
    int found;
    std::string value;
  };
  // The returned reader runs later, in the loop over the rows, so it copies the name and the
  // default. Only reg is held by reference, and it outlives the rows.
  auto shortRead = [&](const char* name, int16_t def) {
    return [&reg, name, def](std::string& out) {
      int16_t v = 0;
      int r = reg.ReadShort(name, &v, def);
      out = std::to_string(v);
      return r;
    };
  };
  auto doubleRead = [&](const char* name, double def) {
    return [&reg, name, def](std::string& out) {
      double v = 0;
      int r = reg.ReadDouble(name, &v, def);
      // "%g" drops trailing zeros, so the table can say "2.25" and "0" rather than "2.250000" and
      // "0.000000".
      out = FormatC("%g", v);
      return r;
    };
  };
  auto textRead = [&](const char* name) {
    return [&reg, name](std::string& out) { return reg.ReadString(name, &out, "def"); };
  };
  auto intRead = [&](const char* name) {
    return [&reg, name](std::string& out) {
      int32_t v = 0;
      int r = reg.ReadInt(name, &v, 9);
      out = std::to_string(v);
      return r;
    };
  };
  // The number in each row is the read's result. It is 0 for a missing value, one of the wrong
  // type or a text that is too long, and the default is then expected. An odd but readable value
  // gives 1 and what could be made of it.
  const std::vector<Row> rows = {
      {"short keeps the low 16 bits", shortRead("Wide", 0), 1, "5"},
      {"short 65535 is -1", shortRead("Minus", 0), 1, "-1"},
      {"short missing takes the default", shortRead("None", -7), 0, "-7"},
      {"int of 0xFFFFFFFF is -1", intRead("Big"), 1, "-1"},
      {"int of a text value reads as missing", intRead("Text"), 0, "9"},
      {"int missing", intRead("None"), 0, "9"},
      {"double missing goes through \"%f\"", doubleRead("None", 0.382), 0, "0.382"},
      {"double missing rounds to six decimals", doubleRead("None", 0.1234567), 0, "0.123457"},
      {"double of letters is 0", doubleRead("Letters", 7), 1, "0"},
      {"double of a leading number", doubleRead("Lead", 7), 1, "1.5"},
      {"double skips leading blanks", doubleRead("Blanks", 7), 1, "2.25"},
      {"double of a DWORD value reads as missing", doubleRead("Wide", 3), 0, "3"},
      {"text up to its first NUL", textRead("Nul"), 1, "ab"},
      {"text of 1023 characters", textRead("Max"), 1, std::string(1023, 'm')},
      {"text of 1024 characters is missing", textRead("Over"), 0, "def"},
      {"text of a DWORD value is missing", textRead("Wide"), 0, "def"},
  };
  for (const Row& r : rows) {
    std::string got;
    EXPECT_EQ(r.read(got), r.found) << r.what;
    EXPECT_EQ(got, r.value) << r.what;
  }
}

TEST(RegSettings, OpenCreatesSectionsAndRefusesBadPaths) {
  TempHome home;
  CRegistryStore store(home.Path() / "s.reg");
  {
    CRegSettings reg(store);
    // Opening is enough to create the section, nested path included; no value has to be written.
    EXPECT_EQ(reg.Open("Chart\\SpreadFormula"), 1);
    EXPECT_TRUE(store.HasSection("Chart\\SpreadFormula"));
  }
  {
    CRegSettings root(store);
    // An empty path is valid and means the root, unlike the malformed paths below.
    EXPECT_EQ(root.Open(""), 1);
    EXPECT_EQ(root.WriteDWord("AtRoot", 3), 1);
  }
  EXPECT_EQ(store.GetDword("", "AtRoot"), 3u);

  // Doubled, leading and trailing separators, a line break, and a name of 256 characters.
  for (std::string bad :
       {std::string("A\\\\B"), std::string("\\A"), std::string("A\\"), std::string("A\nB"), std::string(256, 'x')}) {
    // Taken before the open to show that a refused path leaves no new section behind.
    const auto before = store.GetSectionNames();
    CRegSettings reg(store);
    EXPECT_EQ(reg.Open(bad), 0) << bad;
    uint32_t v = 0;
    EXPECT_EQ(reg.ReadDWord("X", &v, 17), 0);
    EXPECT_EQ(v, 17u);
    std::string t;
    EXPECT_EQ(reg.ReadString("X", &t, "d"), 0);
    EXPECT_EQ(t, "d");
    EXPECT_EQ(reg.WriteDWord("X", 1), 0);
    EXPECT_EQ(reg.WriteDouble("X", 1.0), 0);
    EXPECT_EQ(store.GetSectionNames(), before) << bad;
  }
  // A failed open after a good one leaves nothing open.
  CRegSettings reg(store);
  reg.Open("General");
  // The object must not fall back to "General", or the write below would land in a section the
  // caller no longer meant.
  EXPECT_EQ(reg.Open("A\\\\B"), 0);
  EXPECT_EQ(reg.WriteDWord("X", 1), 0);
}

// Observers choose a section and a key, both compared without regard to case; an empty key hears
// any change in the section.
TEST_F(SettingsTest, ObserversHearTheirSectionAndKey) {
  std::vector<std::string> heard;
  const int all = settings.Subscribe("General", "", [&](const CAppSettings&) { heard.push_back("general"); });
  const int lang = settings.Subscribe("general", "language",
                                      [&](const CAppSettings& s) { heard.push_back(std::to_string(s.m_nLanguage)); });
  settings.Subscribe("Chart", "", [&](const CAppSettings&) { heard.push_back("chart"); });
  settings.m_nLanguage = 3;
  // One save reaches both General observers in the order they subscribed, and the callback already
  // sees the new language. The Chart observer hears nothing.
  settings.SaveGeneral();
  EXPECT_EQ(heard, (std::vector<std::string>{"general", "3"}));
  heard.clear();
  // A change to another key of the section reaches only the observer with the empty key.
  settings.NotifyChanged("General", "GMT");
  EXPECT_EQ(heard, (std::vector<std::string>{"general"}));
  heard.clear();
  settings.Unsubscribe(all);
  settings.Unsubscribe(lang);
  settings.LoadGeneral();
  EXPECT_TRUE(heard.empty());
}

TEST(SettingsGlobals, TheLanguageSettingReachesTheStringTable) {
  TempHome home;
  CRegistryStore store(home.Path() / "settings.reg");
  // This is the program-wide object, not a local one, so the test puts back the language it found.
  // The store is local, so the object has to let go of it before the test returns.
  CAppSettings& settings = AppSettings();
  const int32_t saved = settings.m_nLanguage;
  settings.SetRegistryStore(&store);
  store.SetDword("General", "Language", 3);
  settings.LoadGeneral();
  EXPECT_EQ(GetUiLanguage(), 3);
  // The load passed 3 on to the string table; here a save has to do the same for 2. Setting the
  // member is not enough.
  settings.m_nLanguage = 2;
  settings.SaveGeneral();
  EXPECT_EQ(GetUiLanguage(), 2);
  settings.m_nLanguage = saved;
  settings.SaveGeneral();
  EXPECT_EQ(GetUiLanguage(), saved);
  settings.SetRegistryStore(nullptr);
}

// The first line of the hand-over file becomes the member when only the owner can access the file.
// The file is removed in each case, taken or not.
TEST_F(SettingsTest, HandOverFileIsTakenOnlyWhenPrivateAndAlwaysRemoved) {
  const fs::path pw = GetProgramFolder() / "CV32.pw";
  fs::create_directories(pw.parent_path());
  const auto owner = fs::perms::owner_read | fs::perms::owner_write;
  struct Case {
    const char* what;
    std::string text;
    fs::perms mode;
    std::string want;  // "" keeps the member
  };
  // "30123456\r\nsecond line\n" gives "30123456": the line ends before the carriage return, and
  // the rest is ignored. An empty first line counts as no value.
  const std::vector<Case> cases = {
      {"private file", "30123456\r\nsecond line\n", owner, "30123456"},
      {"readable by others", "30999999\n", owner | fs::perms::group_read | fs::perms::others_read, ""},
      {"empty line", "\n", owner, ""},
  };
  for (const Case& c : cases) {
    CAppSettings s;
    s.SetRegistryStore(store.get());
    s.m_strNetVariable = "before";
    Put(pw, c.text);
    fs::permissions(pw, c.mode);
    s.LoadGeneral();
    EXPECT_EQ(s.m_strNetVariable, c.want.empty() ? "before" : c.want) << c.what;
    // symlink_status looks at the entry itself, so a link left behind would be noticed even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(pw))) << c.what;
  }
  // A link is not followed: the link goes, its target stays.
  const fs::path target = home.Path() / "elsewhere.txt";
  Put(target, "77777\n");
  // The target is private, so its permissions cannot be what keeps the value out; it is refused
  // because it is reached through a link.
  fs::permissions(target, owner);
  fs::create_symlink(target, pw);
  CAppSettings s;
  s.SetRegistryStore(store.get());
  s.LoadGeneral();
  EXPECT_EQ(s.m_strNetVariable, "");
  EXPECT_FALSE(fs::exists(fs::symlink_status(pw)));
  EXPECT_TRUE(fs::exists(target));

  // A value the secret store holds wins over the hand-over line.
  auto secrets = std::make_shared<FakeSecrets>();
  secrets->items["CV32/General/NetVariable"] = "kept";
  SetSecretStore(secrets);
  Put(pw, "handed\n");
  fs::permissions(pw, owner);
  s.LoadGeneral();
  EXPECT_EQ(s.m_strNetVariable, "kept");
  // The file is removed even though its value was not needed.
  EXPECT_FALSE(fs::exists(pw));
}
}  // namespace CV_TEST_NS
