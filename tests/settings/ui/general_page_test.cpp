// The general settings page, headless: what it shows of the settings, its
// edits applied, saved and shown again by a new page, Cancel (which takes
// back only the market, the one value in effect before Apply), and a new
// language reaching every open window and reader through the settings
// object.
#include "settings/ui/general_page.h"

#include <gtest/gtest.h>

#include <QtGui/QIntValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <string>
#include <vector>

#include "settings/ui/language_follower.h"
#include "settings/ui/mon_page.h"
#include "settings/ui/network_modem_page.h"
#include "settings/ui/settings_sheet.h"
#include "settings_ui_fixture.h"
#include "support/general_page_host_fake.h"

namespace CV_TEST_NS {

using settingsui::PageTest;

using GeneralPageTest = PageTest;

TEST_F(GeneralPageTest, OpensWithTheSettingsValues) {
  // The values are set before the page is built because the page fills its controls from the
  // settings as it is constructed.
  settings.m_nLanguage = 1;
  settings.m_bAlarm = 1;
  settings.m_bMinder = 0;
  settings.m_nFrequency = 1300;
  settings.m_nInterval = 50;
  settings.m_dwMarketType = 3;
  // The setting and the box have opposite senses: 0 here means the workspace is not saved, so the
  // "Don't Save" box opens ticked.
  settings.m_bSaveWorkspace = 0;
  CGeneralPage page(settings);
  // Languages count from 1 and combo rows from 0, so language 1 is row 0. The market below needs
  // no such shift: market 3 is row 3.
  EXPECT_EQ(page.LanguageCombo()->currentIndex(), 0);
  EXPECT_EQ(page.LanguageCombo()->count(), 3);
  // No offset is set in this test, so this is the one the settings start with. The next test shows
  // that -480 minutes reads as "+08".
  EXPECT_EQ(page.OffsetEdit()->text().toStdString(), "+08");
  EXPECT_EQ(page.HoursLabel()->text().toStdString(), "Hours");
  EXPECT_TRUE(page.UpdateAlarmBox()->isChecked());
  EXPECT_FALSE(page.MinderAlarmBox()->isChecked());
  EXPECT_EQ(page.FrequencyEdit()->text().toStdString(), "1300");
  EXPECT_EQ(page.IntervalEdit()->text().toStdString(), "50");
  ASSERT_EQ(page.MarketCombo()->count(), 5);
  EXPECT_EQ(page.MarketCombo()->itemText(0).toStdString(), "Hong Kong");
  EXPECT_EQ(page.MarketCombo()->itemText(4).toStdString(), "Shanghai");
  EXPECT_EQ(page.MarketCombo()->currentIndex(), 3);
  EXPECT_TRUE(page.DontSaveBox()->isChecked());
  EXPECT_EQ(page.DontSaveBox()->text().toStdString(), "Don't Save WorkSpace");
  EXPECT_EQ(page.Caption().toStdString(), "General");
  EXPECT_FALSE(page.IsModified());
  testsupport::GrabToPng(page, "settings_general_page");
}

TEST_F(GeneralPageTest, OffsetShownAndAppliedAsHours) {
  struct Case {
    // Minutes with the sign opposite to the hours shown: 330 is 5.5 hours and appears as "-5.5".
    int32_t gmt;
    const char* shown;
  };
  // Whole hours are padded to two digits, others get one decimal without padding. So -600 gives
  // "+10", 180 gives "-03", and -345, which is 5.75 hours, is rounded to "+5.8".
  for (const Case& c : std::vector<Case>{
           {-480, "+08"}, {330, "-5.5"}, {-330, "+5.5"}, {180, "-03"}, {0, "+00"}, {-600, "+10"}, {-345, "+5.8"}}) {
    settings.m_nGMT = c.gmt;
    CGeneralPage page(settings);
    EXPECT_EQ(page.OffsetEdit()->text().toStdString(), c.shown) << c.gmt;
  }

  struct Typed {
    const char* text;
    int32_t gmt;
  };
  // The number at the front of the text counts: leading blanks and a trailing "h" do not matter,
  // and text without a number gives 0. The hours are multiplied by -60, so "+5.5" becomes -330 and
  // 99999 becomes -5999940, with no limit applied.
  for (const Typed& t : std::vector<Typed>{{"+5.5", -330},
                                           {"-3", 180},
                                           {"8", -480},
                                           {" +9.5", -570},
                                           {"abc", 0},
                                           {"", 0},
                                           {"+", 0},
                                           {"5.5h", -330},
                                           {"99999", -5999940}}) {
    // Each pass starts again from -480, since the previous one left its own result in the shared
    // settings. Only "8" leads back to -480, so it is the one case where offsetChanged must be
    // false.
    settings.m_nGMT = -480;
    CGeneralPage page(settings);
    page.OffsetEdit()->setText(QString::fromLatin1(t.text));
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(settings.m_nGMT, t.gmt) << t.text;
    EXPECT_EQ(page.LastApply().offsetChanged, t.gmt != -480) << t.text;
    EXPECT_EQ(Reloaded()->m_nGMT, t.gmt) << t.text;
  }
}

TEST_F(GeneralPageTest, EditApplyAndReopen) {
  CGeneralPage page(settings);
  // click() flips the box instead of setting it, so the 1 expected in the saved settings also
  // relies on the box starting unticked.
  page.UpdateAlarmBox()->click();
  EXPECT_TRUE(page.IsModified());
  page.MinderAlarmBox()->setChecked(true);
  page.FrequencyEdit()->setText(QStringLiteral("2000"));
  page.IntervalEdit()->setText(QStringLiteral("80"));
  page.DontSaveBox()->setChecked(true);
  page.MarketCombo()->setCurrentIndex(2);
  page.OffsetEdit()->setText(QStringLiteral("+5.5"));
  ASSERT_TRUE(page.Apply());
  EXPECT_FALSE(page.IsModified());
  EXPECT_TRUE(Prompts().messages.empty());

  // These values come from the settings file through a second settings object, so they show what
  // Apply wrote and not merely what it left in memory.
  const auto again = Reloaded();
  EXPECT_EQ(again->m_bAlarm, 1);
  EXPECT_EQ(again->m_bMinder, 1);
  EXPECT_EQ(again->m_nFrequency, 2000);
  EXPECT_EQ(again->m_nInterval, 80);
  // Ticking "Don't Save" is stored as 0, the reverse of the box.
  EXPECT_EQ(again->m_bSaveWorkspace, 0);
  EXPECT_EQ(again->m_dwMarketType, 2u);
  EXPECT_EQ(again->m_nGMT, -330);

  // This page works on the reloaded object, which has its own store on the same file, so the Apply
  // further down can write as well.
  CGeneralPage reopened(*again);
  EXPECT_TRUE(reopened.UpdateAlarmBox()->isChecked());
  EXPECT_TRUE(reopened.MinderAlarmBox()->isChecked());
  EXPECT_EQ(reopened.FrequencyEdit()->text().toStdString(), "2000");
  EXPECT_EQ(reopened.IntervalEdit()->text().toStdString(), "80");
  EXPECT_TRUE(reopened.DontSaveBox()->isChecked());
  EXPECT_EQ(reopened.MarketCombo()->currentIndex(), 2);
  EXPECT_EQ(reopened.OffsetEdit()->text().toStdString(), "+5.5");

  // Clearing the box saves the workspaces again.
  reopened.DontSaveBox()->setChecked(false);
  reopened.Apply();
  // Reloaded() replaces the store that the earlier object was given, so nothing more may be
  // applied through the reopened page after this call.
  EXPECT_EQ(Reloaded()->m_bSaveWorkspace, 1);
}

TEST_F(GeneralPageTest, BeepValuesAreCutToSixteenBits) {
  // The edits refuse such numbers from the keyboard; a value that arrives
  // some other way is cut, not carried into the neighbouring setting.
  CGeneralPageData data(settings);
  // This loads the members from the settings, so it has to come before the two assignments, which
  // it would otherwise overwrite.
  data.OnInitDialog();
  data.m_nFrequency = 70000;
  data.m_nInterval = 65535;
  data.OnApply();
  // 70000 is 0x11170, and its low sixteen bits are 0x1170, or 4464.
  EXPECT_EQ(settings.m_nFrequency, static_cast<int16_t>(70000 & 0xFFFF));
  // 65535 has all sixteen bits set, which reads as -1 in a signed 16-bit value.
  EXPECT_EQ(settings.m_nInterval, -1);
  CGeneralPage page(settings);
  // The validator limits what is typed, not what code puts into the members, which is why the
  // values above got past it.
  const auto* validator = qobject_cast<const QIntValidator*>(page.FrequencyEdit()->validator());
  ASSERT_NE(validator, nullptr);
  EXPECT_EQ(validator->bottom(), 0);
}

TEST_F(GeneralPageTest, CancelTakesBackTheMarketOnly) {
  settings.m_dwMarketType = 1;
  settings.m_bAlarm = 0;
  CGeneralPage page(settings);
  // The market is in effect as soon as it is chosen.
  page.MarketCombo()->setCurrentIndex(4);
  // The combo writes the market into the settings before any Apply, so Cancel needs the earlier
  // value to put back.
  EXPECT_EQ(settings.m_dwMarketType, 4u);
  // Unlike the market, the alarm and the language stay in the controls until Apply. Cancel has
  // nothing to undo for them in the settings and only has to reset what the page shows.
  page.UpdateAlarmBox()->setChecked(true);
  page.LanguageCombo()->setCurrentIndex(2);
  page.Cancel();
  EXPECT_EQ(settings.m_dwMarketType, 1u);
  EXPECT_EQ(settings.m_bAlarm, 0);
  EXPECT_EQ(settings.m_nLanguage, 1);
  EXPECT_EQ(page.MarketCombo()->currentIndex(), 1);
  EXPECT_FALSE(page.UpdateAlarmBox()->isChecked());
  // The store has no such value at all, so neither the immediate choice nor the Cancel that took
  // it back was saved.
  EXPECT_FALSE(store->GetDword("General", "Market Type").has_value()) << "Cancel writes nothing";

  // Applied, the market stays, also through a later Cancel.
  page.MarketCombo()->setCurrentIndex(3);
  // Apply makes 3 the value a later Cancel returns to. Without that, the next line would bring
  // back market 1.
  page.Apply();
  page.Cancel();
  EXPECT_EQ(settings.m_dwMarketType, 3u);
  EXPECT_EQ(Reloaded()->m_dwMarketType, 3u);
}

TEST_F(GeneralPageTest, SheetCancelAndOk) {
  settings.m_dwMarketType = 0;
  CSettingsSheet sheet(QStringLiteral("Property"));
  auto* page = new CGeneralPage(settings);
  sheet.AddPage(page);
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
  // Choosing a market marks the page as modified, and the sheet answers by enabling its Apply
  // button.
  page->MarketCombo()->setCurrentIndex(2);
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  // Rejecting the sheet must pass Cancel on to its pages, as the market going back from 2 to 0
  // shows.
  sheet.reject();
  EXPECT_EQ(settings.m_dwMarketType, 0u);

  // The same sheet and page are used again after the reject, so a cancelled page must still accept
  // an edit and save it through Ok.
  page->IntervalEdit()->setText(QStringLiteral("120"));
  sheet.Ok();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(Reloaded()->m_nInterval, 120);
}

// A page of the program that follows the interface language.
class Retranslated : public CSettingsPage {
 public:
  QString Caption() const override { return PageText("General", "一般", "常规"); }
  bool Apply() override { return true; }
  int retranslations = 0;

 protected:
  void RetranslateUi() override { ++retranslations; }
};

TEST_F(GeneralPageTest, NewLanguageReachesEveryWindowAndReader) {
  CLanguageFollower follower(settings);
  std::vector<int> seen;
  // The id is kept because the callback writes to the local vector and has to be unsubscribed
  // before that vector goes away.
  const int reader =
      settings.Subscribe("General", "Language", [&seen](const CAppSettings& s) { seen.push_back(s.m_nLanguage); });
  std::vector<std::string> calls;
  // Declared before the page that is given its address, so the hooks are destroyed after the page.
  testsupport::GeneralPageHostFake hooks;
  // Being ready is what lets the news list be dropped; NewsListKeptWhileNotLoggedIn covers the
  // other answer.
  hooks.newsReady = [] { return true; };
  hooks.dropNewsList = [&calls] { calls.push_back("news"); };
  hooks.applyLanguageToViews = [&calls] { calls.push_back("views"); };

  CGeneralPage page(settings, nullptr, &hooks);
  CMonPage colours;  // another open window, with children of its own
  CNetworkModemPage modem;
  colours.show();
  modem.show();
  page.show();
  EXPECT_EQ(colours.ItemCombo()->itemText(0).toStdString(), "Header Background");

  page.LanguageCombo()->setCurrentIndex(1);  // Traditional Chinese
  ASSERT_TRUE(page.Apply());
  EXPECT_TRUE(page.LastApply().languageChanged);
  EXPECT_EQ(settings.m_nLanguage, 2);
  EXPECT_EQ(GetUiLanguage(), 2);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 2);
  // One Apply gives one broadcast, however many windows are open.
  EXPECT_EQ(follower.Broadcasts(), 1);
  // The order matters here as well: the news list is dropped before the views take the new
  // language.
  EXPECT_EQ(calls, (std::vector<std::string>{"news", "views"}));
  // Each open window took the new texts at once.
  EXPECT_EQ(colours.ItemCombo()->itemText(0).toStdString(), "表頭背景");
  EXPECT_EQ(modem.InitEdit()->parentWidget()->findChildren<QLabel*>().front()->text().toStdString(), "初始化");
  EXPECT_EQ(page.LanguageGroup()->title().toStdString(), "語言");
  EXPECT_EQ(page.MarketCombo()->itemText(0).toStdString(), "香港");
  EXPECT_EQ(Reloaded()->m_nLanguage, 2);
  testsupport::GrabToPng(page, "settings_general_page_traditional");

  // The language already set: no language operation, no view refreshed,
  // no window told.
  calls.clear();
  // Another field is edited so that this Apply has something to save while the language stays 2.
  // The broadcast count must then remain at 1.
  page.FrequencyEdit()->setText(QStringLiteral("900"));
  ASSERT_TRUE(page.Apply());
  EXPECT_FALSE(page.LastApply().languageChanged);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(follower.Broadcasts(), 1);

  // Row 2 is language 3, a real change again, so the windows are told a second time.
  page.LanguageCombo()->setCurrentIndex(2);
  page.Apply();
  EXPECT_EQ(GetUiLanguage(), 3);
  EXPECT_EQ(colours.ItemCombo()->itemText(0).toStdString(), "表头背景");
  EXPECT_EQ(follower.Broadcasts(), 2);
  testsupport::GrabToPng(page, "settings_general_page_simplified");
  settings.Unsubscribe(reader);
}

TEST_F(GeneralPageTest, NewsListKeptWhileNotLoggedIn) {
  std::vector<std::string> calls;
  testsupport::GeneralPageHostFake hooks;
  // Without a ready news service the list must be left alone, but the language itself is still
  // applied, as the last check of the test shows.
  hooks.newsReady = [] { return false; };
  hooks.dropNewsList = [&calls] { calls.push_back("news"); };
  int language = 0;
  // The hook records the number it is given: row 2 of the combo arrives as language 3, already
  // counted from 1.
  hooks.applyLanguage = [&language](int l) { language = l; };
  CGeneralPage page(settings, nullptr, &hooks);
  page.LanguageCombo()->setCurrentIndex(2);
  page.Apply();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(language, 3);
}

TEST_F(GeneralPageTest, FailedSaveIsToldOnceByTheSettings) {
  // The settings file cannot be written where a folder stands in its way.
  std::filesystem::create_directories(home.Path() / "blocked.reg" / "x");
  CRegistryStore blocked(home.Path() / "blocked.reg");
  settings.SetRegistryStore(&blocked);
  CGeneralPage page(settings);
  page.IntervalEdit()->setText(QStringLiteral("70"));
  // A failed save does not make Apply fail. The page reports it through LastApply().saved, and the
  // edited values stay in the settings.
  EXPECT_TRUE(page.Apply());
  EXPECT_FALSE(page.LastApply().saved);
  EXPECT_EQ(settings.m_nInterval, 70) << "the values are in effect for this run";
  // Exactly one report, and it names the file that could not be written.
  ASSERT_EQ(saveReports.reasons.size(), 1u);
  EXPECT_NE(saveReports.reasons[0].find("blocked.reg"), std::string::npos) << saveReports.reasons[0];
  // Told there, not a second time in a box of the page.
  EXPECT_TRUE(Prompts().messages.empty());
  // The blocked store is a local that is destroyed before the fixture's settings, so the fixture's
  // own store has to be put back first.
  settings.SetRegistryStore(store.get());
}

TEST_F(GeneralPageTest, MadeByClassName) {
  for (const char* name : {"CGeneralPage", "CNetworkModemPage", "CMonitorGeneralProp", "CMonPage"}) {
    // The factory returns a plain pointer that the caller owns, so it is wrapped at once and each
    // page is deleted at the end of its pass.
    std::unique_ptr<CSettingsPage> page(CreateSettingsPage(name));
    EXPECT_NE(page, nullptr) << name;
  }
  // An unknown name gives null and no substitute page, so callers have to check the result.
  EXPECT_EQ(CreateSettingsPage("CNoSuchPage"), nullptr);
}

}  // namespace CV_TEST_NS
