// The proxy settings page, headless: what it shows, which controls the two
// boxes enable, Apply (stored, saved, the password only in the password
// store), the refusal of a proxy without address or port, Cancel.
#include "link/ui/proxy_setting_page.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <map>
#include <memory>
#include <optional>

#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "support/fake_secrets.h"
#include "support/settings_home.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RecordingPrompts;

using testsupport::FakeSecrets;

// The name under which the password store keeps the proxy password. The tests use it to look into
// the fake store directly.
constexpr const char* kPasswordKey = "CV32/ProxySetting/ProxyPassword";

// The page's texts as the program registers them.
const CResString kEnglish[] = {
    {IDS_PROXY_SETTING, "Proxy Setting", nullptr, nullptr},
    {IDS_USE_PROXY, "Use Proxy", nullptr, nullptr},
    {IDS_PROXY_ADDRESS, "Proxy Address", nullptr, nullptr},
    {IDS_PROXY_PORT, "Proxy Port", nullptr, nullptr},
    {IDS_PROXY_NEED_AUTHORIZATION, "Proxy Need Authorization", nullptr, nullptr},
    {IDS_PROXY_USER_NAME, "User Name", nullptr, nullptr},
    {IDS_PROXY_PASSWORD, "Password", nullptr, nullptr},
};

// Each test starts with a complete, switched-on proxy in memory, an empty password store and no
// settings file. What a test finds on disk or in the password store was therefore put there by the
// page it drives.
class ProxySettingPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    secrets = std::make_shared<FakeSecrets>();
    // The password store is global to the program, so TearDown() has to take it out again, or the
    // next test would inherit this one's.
    SetSecretStore(secrets);
    store = std::make_unique<CRegistryStore>(home.Path() / "settings.reg");
    // The settings keep a pointer to the store, which the fixture owns. Giving the path writes
    // nothing: two tests below rely on the file being absent until a save.
    settings.SetRegistryStore(store.get());
    settings.m_strProxyAddress = "proxy.example.com";
    settings.m_dwProxyPort = 3128;
    settings.m_bUseProxy = 1;
    settings.m_bProxyNeedAuth = 1;
    settings.m_strProxyUserName = "alice";
    settings.m_strProxyPassword = "s3cret";
    // The recorded prompts are shared as well. They are cleared here and in TearDown(), so counts
    // such as "exactly one message" hold for one test alone.
    Prompts().messages.clear();
  }
  void TearDown() override {
    SetSecretStore(nullptr);
    Prompts().messages.clear();
  }

  static RecordingPrompts& Prompts() { return RecordingPrompts::Current(); }

  // The section as a new run reads it back.
  CAppSettings Reloaded() {
    // A second store on the same file sees only what was really written, not what `store` still
    // holds in memory. The password comes from the current password store, as it is not in the
    // file.
    CRegistryStore fresh(home.Path() / "settings.reg");
    fresh.Load();
    CAppSettings other;
    other.SetRegistryStore(&fresh);
    other.LoadProxy();
    // `fresh` is destroyed on return, so the result must not keep pointing to it.
    other.SetRegistryStore(nullptr);
    return other;
  }

  // The order matters: members are destroyed from the last to the first, so the settings go before
  // the store they point to, and the folder goes last.
  testsupport::TempHome home;
  std::shared_ptr<FakeSecrets> secrets;
  std::unique_ptr<CRegistryStore> store;
  CAppSettings settings;
};

TEST_F(ProxySettingPageTest, ShowsTheSettingsWithTheTextsOfTheStringTable) {
  ProxySettingPage page(settings);
  EXPECT_EQ(page.AddressEdit()->text(), "proxy.example.com");
  EXPECT_EQ(page.PortEdit()->text(), "3128");
  EXPECT_TRUE(page.UseProxyBox()->isChecked());
  EXPECT_TRUE(page.NeedAuthorizationBox()->isChecked());
  EXPECT_EQ(page.UserNameEdit()->text(), "alice");
  EXPECT_EQ(page.PasswordEdit()->text(), "s3cret");
  // The password is filled in but drawn masked; text() still returns the real characters.
  EXPECT_EQ(page.PasswordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(page.AddressEdit()->echoMode(), QLineEdit::Normal);

  EXPECT_EQ(page.Caption(), "Proxy Setting");
  EXPECT_EQ(page.findChild<QGroupBox*>()->title(), "Proxy Setting");
  EXPECT_EQ(page.UseProxyBox()->text(), "Use Proxy");
  EXPECT_EQ(page.NeedAuthorizationBox()->text(), "Proxy Need Authorization");
  QStringList labels;
  for (const QLabel* label : page.findChildren<QLabel*>()) labels << label->text();
  // Sorted so that the check does not depend on the order in which the page creates its labels.
  // The texts of the two check boxes are missing from the list because a QCheckBox is not a
  // QLabel.
  labels.sort();
  EXPECT_EQ(labels, QStringList({"Password", "Proxy Address", "Proxy Port", "User Name"}));

  // A person looks at this one.
  EXPECT_FALSE(testsupport::GrabToPng(page, "link_proxy_setting_page").empty());
}

TEST_F(ProxySettingPageTest, TheTwoBoxesEnableTheirControls) {
  struct Enabled {
    bool address, port, auth, user, password;
  };
  auto enabled = [](const ProxySettingPage& p) {
    return Enabled{p.AddressEdit()->isEnabled(), p.PortEdit()->isEnabled(), p.NeedAuthorizationBox()->isEnabled(),
                   p.UserNameEdit()->isEnabled(), p.PasswordEdit()->isEnabled()};
  };
  // The controls are compared one by one, so a failure names the control as well as the case given
  // in `what`.
  auto expect = [](const Enabled& got, const Enabled& want, const std::string& what) {
    EXPECT_EQ(got.address, want.address) << what;
    EXPECT_EQ(got.port, want.port) << what;
    EXPECT_EQ(got.auth, want.auth) << what;
    EXPECT_EQ(got.user, want.user) << what;
    EXPECT_EQ(got.password, want.password) << what;
  };
  const Enabled none{false, false, false, false, false};
  // With the proxy on and authorisation off, the authorisation box itself stays enabled; otherwise
  // it could never be ticked.
  const Enabled proxyOnly{true, true, true, false, false};
  const Enabled all{true, true, true, true, true};

  // At initialisation, from the settings.
  const struct {
    int useProxy, needAuth;
    // The second case is the one to watch: with useProxy 0 and needAuth 1 everything is disabled,
    // since the first box overrules the second.
    Enabled want;
  } initial[] = {{0, 0, none}, {0, 1, none}, {1, 0, proxyOnly}, {1, 1, all}};
  for (const auto& c : initial) {
    settings.m_bUseProxy = c.useProxy;
    settings.m_bProxyNeedAuth = c.needAuth;
    ProxySettingPage page(settings);
    expect(enabled(page), c.want, "init " + std::to_string(c.useProxy) + std::to_string(c.needAuth));
  }

  // Clicks.
  settings.m_bUseProxy = 1;
  settings.m_bProxyNeedAuth = 1;
  ProxySettingPage page(settings);
  // From here on one page is clicked through several states, so each step starts from the result
  // of the one before.
  page.NeedAuthorizationBox()->click();  // authorisation off
  expect(enabled(page), proxyOnly, "authorisation off");
  page.NeedAuthorizationBox()->click();  // on again
  expect(enabled(page), all, "authorisation on");
  page.UseProxyBox()->click();  // proxy off: all five off, the box keeps its tick
  expect(enabled(page), none, "proxy off");
  EXPECT_TRUE(page.NeedAuthorizationBox()->isChecked());
  // click() on a disabled button does nothing in Qt, so the tick must survive. The step after this
  // needs it: switching the proxy on again enables all five controls only because the box is still
  // ticked.
  page.NeedAuthorizationBox()->click();  // disabled: nothing happens
  EXPECT_TRUE(page.NeedAuthorizationBox()->isChecked());
  page.UseProxyBox()->click();  // proxy on with the box still ticked
  expect(enabled(page), all, "proxy on again");
}

TEST_F(ProxySettingPageTest, ApplyStoresAndSavesTheSectionWithThePasswordOnlyInThePasswordStore) {
  ProxySettingPage page(settings);
  page.AddressEdit()->setText("10.1.2.3");
  page.PortEdit()->setText("8081");
  page.UserNameEdit()->setText("bob");
  page.PasswordEdit()->setText("pa55word");
  // An ASSERT, because all the checks below describe the result of a successful Apply().
  ASSERT_TRUE(page.Apply());
  EXPECT_TRUE(Prompts().messages.empty());

  // First the settings in memory, then the same six values read back from disk through Reloaded().
  EXPECT_EQ(settings.m_strProxyAddress, "10.1.2.3");
  EXPECT_EQ(settings.m_dwProxyPort, 8081u);
  EXPECT_EQ(settings.m_bUseProxy, 1);
  EXPECT_EQ(settings.m_bProxyNeedAuth, 1);
  EXPECT_EQ(settings.m_strProxyUserName, "bob");
  EXPECT_EQ(settings.m_strProxyPassword, "pa55word");

  const CAppSettings back = Reloaded();
  EXPECT_EQ(back.m_strProxyAddress, "10.1.2.3");
  EXPECT_EQ(back.m_dwProxyPort, 8081u);
  EXPECT_EQ(back.m_bUseProxy, 1);
  EXPECT_EQ(back.m_bProxyNeedAuth, 1);
  EXPECT_EQ(back.m_strProxyUserName, "bob");
  EXPECT_EQ(back.m_strProxyPassword, "pa55word");
  // The password has to be in the password store, and the last check below makes sure that it is
  // not also in the settings file.
  EXPECT_EQ(secrets->items[kPasswordKey], "pa55word");
  const std::string file = testsupport::Slurp(home.Path() / "settings.reg");
  EXPECT_NE(file.find("ProxySetting"), std::string::npos);
  // The value name is matched letter for letter as it stands in the file. A file saved under one
  // spelling would not be found under another.
  EXPECT_NE(file.find("ProxyNeedAuthorizaion"), std::string::npos);
  EXPECT_EQ(file.find("pa55word"), std::string::npos);
}

TEST_F(ProxySettingPageTest, AProxyWithoutAddressOrPortIsRefusedAndNothingIsStored) {
  const struct {
    const char* address;
    const char* port;
  } refused[] = {{"", "3128"}, {"proxy.example.com", "0"}, {"proxy.example.com", ""}, {"", ""}};
  for (const auto& c : refused) {
    // A new page for each case, filled from the settings again, so nothing typed in an earlier
    // case can carry over.
    ProxySettingPage page(settings);
    page.AddressEdit()->setText(c.address);
    page.PortEdit()->setText(c.port);
    // A valid change typed next to the bad ones. The user name must still be "alice" afterwards,
    // which shows that Apply() checks first and stores nothing at all when it refuses.
    page.UserNameEdit()->setText("mallory");
    Prompts().messages.clear();
    EXPECT_FALSE(page.Apply()) << c.address << ":" << c.port;
    // ASSERT here, since the next line reads the first message and needs one to exist.
    ASSERT_EQ(Prompts().messages.size(), 1u);
    EXPECT_EQ(Prompts().messages[0].text, "Proxy Address or Port Number is Empty!");
    EXPECT_EQ(settings.m_strProxyAddress, "proxy.example.com");
    EXPECT_EQ(settings.m_dwProxyPort, 3128u);
    EXPECT_EQ(settings.m_strProxyUserName, "alice");
  }
  // The file was never created, so the refusals did not even begin a save.
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "settings.reg"));
  EXPECT_TRUE(secrets->items.empty());

  // With the proxy off, an empty address and port are accepted.
  ProxySettingPage page(settings);
  page.UseProxyBox()->click();
  page.AddressEdit()->setText("");
  page.PortEdit()->setText("");
  Prompts().messages.clear();
  EXPECT_TRUE(page.Apply());
  EXPECT_TRUE(Prompts().messages.empty());
  EXPECT_EQ(settings.m_bUseProxy, 0);
  EXPECT_EQ(settings.m_strProxyAddress, "");
  // An empty port is stored as 0, the same value that is refused while the proxy is on.
  EXPECT_EQ(settings.m_dwProxyPort, 0u);
}

TEST_F(ProxySettingPageTest, SwitchingOffKeepsTheTypedValuesAndStoresTheSwitch) {
  // The proxy off: address, port, user name and password typed are kept.
  {
    ProxySettingPage page(settings);
    page.AddressEdit()->setText("cache.example.net");
    page.PortEdit()->setText("8080");
    // Switched off only after typing: the edits are now disabled, and Apply() must still take
    // their texts.
    page.UseProxyBox()->click();
    ASSERT_TRUE(page.Apply());
    const CAppSettings back = Reloaded();
    EXPECT_EQ(back.m_bUseProxy, 0);
    EXPECT_EQ(back.m_strProxyAddress, "cache.example.net");
    EXPECT_EQ(back.m_dwProxyPort, 8080u);
    EXPECT_EQ(back.m_strProxyUserName, "alice");
    EXPECT_EQ(back.m_strProxyPassword, "s3cret");
  }
  // Authorisation off: user name and password disabled but kept and stored.
  settings.m_bUseProxy = 1;
  ProxySettingPage page(settings);
  // The proxy had to be switched on again in the settings just above, because the first Apply()
  // stored it as off. With the proxy off this box would be disabled and the click ignored.
  page.NeedAuthorizationBox()->click();
  EXPECT_FALSE(page.UserNameEdit()->isEnabled());
  EXPECT_EQ(page.UserNameEdit()->text(), "alice");
  EXPECT_EQ(page.PasswordEdit()->text(), "s3cret");
  ASSERT_TRUE(page.Apply());
  const CAppSettings back = Reloaded();
  EXPECT_EQ(back.m_bUseProxy, 1);
  // Only the switch changes on disk. The user name and password stay, so authorisation can be
  // turned on again without typing them anew.
  EXPECT_EQ(back.m_bProxyNeedAuth, 0);
  EXPECT_EQ(back.m_strProxyUserName, "alice");
  EXPECT_EQ(back.m_strProxyPassword, "s3cret");
}

TEST_F(ProxySettingPageTest, CancelDropsTheTypedValues) {
  ProxySettingPage page(settings);
  page.AddressEdit()->setText("elsewhere");
  page.PortEdit()->setText("1");
  // Switching off disables the edits too, so Cancel() has to restore the enabled state of the
  // controls and not only their contents.
  page.UseProxyBox()->click();
  page.Cancel();
  // Cancel() puts the values of the settings back into the same page, so it can be used again at
  // once.
  EXPECT_EQ(page.AddressEdit()->text(), "proxy.example.com");
  EXPECT_EQ(page.PortEdit()->text(), "3128");
  EXPECT_TRUE(page.UseProxyBox()->isChecked());
  EXPECT_TRUE(page.AddressEdit()->isEnabled());
  EXPECT_EQ(settings.m_strProxyAddress, "proxy.example.com");
  EXPECT_EQ(settings.m_bUseProxy, 1);
  // Dropping the changes must not save anything either.
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "settings.reg"));
}

TEST_F(ProxySettingPageTest, ThePortTakesOnlyAnUnsigned32BitNumber) {
  ProxySettingPage page(settings);
  QLineEdit* port = page.PortEdit();
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"8080", "8080"}, {"80a", ""}, {"-1", ""}, {"4294967295", "4294967295"}, {"4294967296", ""}};
  for (const auto& c : cases) {
    port->clear();
    // setText() would bypass the validator, while insert() applies it. The field is cleared first
    // so that the new text is not added to the previous one.
    port->insert(c.typed);  // validated like typing
    EXPECT_EQ(port->text(), c.shown) << c.typed;
  }
}

TEST_F(ProxySettingPageTest, AWarningWhenThePasswordCannotBeKeptSafely) {
  // Takes out the store that SetUp() put in, so there is nowhere to keep the password.
  SetSecretStore(nullptr);
  ProxySettingPage page(settings);
  page.PasswordEdit()->setText("nowhere");
  EXPECT_TRUE(page.Apply());  // in effect for this run
  ASSERT_EQ(Prompts().messages.size(), 1u);
  // The message names the value concerned, so the user can tell what will be missing in the next
  // run.
  EXPECT_TRUE(Prompts().messages[0].text.contains("ProxyPassword")) << Prompts().messages[0].text.toStdString();
  EXPECT_EQ(Prompts().messages[0].icon, EPromptIcon::kWarning);
  // The password must not fall back to the settings file in clear text.
  EXPECT_EQ(testsupport::Slurp(home.Path() / "settings.reg").find("nowhere"), std::string::npos);
}

// A save that fails is told by the settings themselves (in the status bar),
// not again in a box of the page; the values are in effect.
TEST_F(ProxySettingPageTest, AFailedSaveIsToldOnceByTheSettings) {
  testsupport::RecordedSaveReports told;
  // The settings belong to the fixture and outlive the local `told`, so the pointer is taken back
  // at the end of the test.
  settings.SetSaveReport(&told);
  // Here a password store exists but fails to save, unlike the test above, where there is none.
  // That decides who tells the user: the settings' report here, a prompt box there.
  secrets->fail = true;
  ProxySettingPage page(settings);
  page.PasswordEdit()->setText("other");
  // Apply() still succeeds, as the new password is in effect in memory although it could not be
  // saved.
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(settings.m_strProxyPassword, "other");
  ASSERT_EQ(told.reasons.size(), 1u);
  EXPECT_NE(told.reasons[0].find("ProxyPassword"), std::string::npos) << told.reasons[0];
  EXPECT_TRUE(Prompts().messages.empty());
  settings.SetSaveReport(nullptr);
}

TEST_F(ProxySettingPageTest, TraditionalChineseTextsComeFromBig5) {
  // Texts of our own for this test, in the string table's Big5 column.
  const std::string group = FromUtf8ToBig5("代理伺服器設定");
  const std::string use = FromUtf8ToBig5("使用代理伺服器");
  const std::string address = FromUtf8ToBig5("代理伺服器地址");
  const std::string port = FromUtf8ToBig5("連接埠");
  const std::string auth = FromUtf8ToBig5("代理伺服器需要認證");
  const std::string user = FromUtf8ToBig5("用戶名稱");
  const std::string password = FromUtf8ToBig5("密碼");
  // The table holds plain pointers into the strings above, so these have to stay alive for as long
  // as the texts are registered.
  const CResString texts[] = {
      {IDS_PROXY_SETTING, "Proxy Setting", group.c_str(), nullptr},
      {IDS_USE_PROXY, "Use Proxy", use.c_str(), nullptr},
      {IDS_PROXY_ADDRESS, "Proxy Address", address.c_str(), nullptr},
      {IDS_PROXY_PORT, "Proxy Port", port.c_str(), nullptr},
      {IDS_PROXY_NEED_AUTHORIZATION, "Proxy Need Authorization", auth.c_str(), nullptr},
      {IDS_PROXY_USER_NAME, "User Name", user.c_str(), nullptr},
      {IDS_PROXY_PASSWORD, "Password", password.c_str(), nullptr},
  };
  // Back to English whatever happens below.
  struct Restore {
    // Runs even when a check fails or ends the test early. `restore` is declared after the Big5
    // strings and is therefore destroyed before them, so the string table is back on the constant
    // English texts before the pointers become invalid.
    ~Restore() {
      SetUiLanguage(1);
      for (const CResString& t : kEnglish) RegisterStrings(&t, 1);
    }
  } restore;
  RegisterStrings(texts);
  // The language is chosen before the page is made, so the page is built with the Big5 texts.
  SetUiLanguage(2);
  ProxySettingPage page(settings);
  // The expected text is built from UTF-8, while the table holds Big5. They match only if the page
  // decodes the bytes as Big5 on the way to the screen.
  EXPECT_EQ(page.Caption(), QString::fromUtf8("代理伺服器設定"));
  EXPECT_EQ(page.NeedAuthorizationBox()->text(), QString::fromUtf8("代理伺服器需要認證"));
  EXPECT_EQ(page.findChild<QGroupBox*>()->title(), QString::fromUtf8("代理伺服器設定"));
  EXPECT_FALSE(testsupport::GrabToPng(page, "link_proxy_setting_page_big5").empty());
}

}  // namespace CV_TEST_NS
