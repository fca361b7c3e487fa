/*
 * Drives the filter page through its dialog widgets against day files in a temporary home folder,
 * then checks the rows shown and the files left on disk. The fixture puts today's file in place
 * before a test builds a page, because the page loads that day as it is constructed. From then on
 * clicks, applied texts, picked dates and fed tags change the list, and destroying the page writes
 * the day back. Settings and run state are global, so the fixture sets them before a page exists
 * and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <filesystem>

#include "pages/filter/ui/condition_dlg.h"
#include "pages/filter/ui/filter_view.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "support/hex.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::Hex;

// " 5 HSBC" 62.5 x 20000 and " 700 TENCENT" 380.2 x 1500, by hand.
const std::string kDay =
    Hex("02000000"
        "0A 20202020352048534243 00007A42 204E0000 D0121300"
        "0D 20203730302054454E43454E54 9A19BE43 DC050000 00000000");

class FilterPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = AppSettings();
    AppSettings().m_nLanguage = 1;
    InstallRunTimeState(&m_state);
    CLargeTradeBook::ResetLastTag();
    testsupport::Put(home.Path() / FileOf(today), kDay);
    testsupport::Put(home.Path() / "lssymbols.menu", "[HKSE]\nWarrants=HKEXW.FPG\n");
    testsupport::Put(home.Path() / "lssymbols.hkse", "[Main]\n5=HSBC\n700=TENCENT\n[Warrants]\n12345=CALL\n");
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it is cleared before that
    // member is destroyed.
    InstallRunTimeState(nullptr);
    AppSettings() = m_saved;
  }
  static std::string FileOf(const QDate& d) { return DayFileName(d.year(), d.month(), d.day()); }

  testsupport::TempHome home{"cvfilterpage"};
  const QDate today = QDate::currentDate();
  CRunTimeState m_state;

 private:
  CAppSettings m_saved;
};

TEST_F(FilterPageTest, TodaysFileIsListedAndTheConditionsNarrowIt) {
  auto page = std::make_unique<CCorvantiViewFilter>();
  page->resize(1000, 400);
  // This reference is reached through the page, so it must not be used once the page has been
  // reset below.
  CFilterConditionDlg& dlg = page->Dialog();
  ASSERT_EQ(dlg.List().GetItemCount(), 2);
  // Rows run from the newest trade down: TENCENT is the second record of the file and takes row 0.
  EXPECT_EQ(page->Book().Shown(0).stock, "  700 TENCENT");
  EXPECT_TRUE(dlg.StockBox().isChecked());
  EXPECT_TRUE(dlg.WarrantBox().isChecked());
  GrabToPng(*page, "filter_page");

  // Turnover of at least 1M: only HSBC (1.25M).
  dlg.TurnoverBox().click();
  EXPECT_TRUE(dlg.TurnoverEdit().isEnabled());
  dlg.TurnoverEdit().setText(QStringLiteral("1M"));
  dlg.Apply();
  ASSERT_EQ(dlg.List().GetItemCount(), 1);
  EXPECT_EQ(page->Book().Shown(0).stock, "    5 HSBC");
  // Unticking the box refreshes the list at once, whereas the limit typed above was followed by
  // Apply.
  dlg.TurnoverBox().click();
  ASSERT_EQ(dlg.List().GetItemCount(), 2);
  // "Stock" unticked: both are stocks of the symbol list, so none is left.
  dlg.StockBox().click();
  EXPECT_EQ(dlg.List().GetItemCount(), 0);
  dlg.StockBox().click();

  // A live trade of the feed goes in at the top; the selection stays on its trade.
  dlg.List().SetSelectedRow(1);
  const std::pair<int, const char*> row[] = {{2, "1 CKH"}, {25, "40.00"}, {48, "10000 2"}, {71, "X"}, {94, "1 1"}};
  for (const auto& [tag, value] : row) page->OnItemUpdate(static_cast<uint16_t>(tag), 0, "HX784", 0, 2, value);
  ASSERT_EQ(dlg.List().GetItemCount(), 3);
  EXPECT_EQ(page->Book().Shown(0).stock, "    1 CKH");
  // HSBC was selected as row 1, and the row inserted above it pushes it to row 2.
  EXPECT_EQ(dlg.List().GetSelectedRow(), 2);
  EXPECT_EQ(page->Book().DayCount(), 3u);

  // Closing the page writes today's file with the new trade.
  page.reset();
  CLargeTradeBook reread;
  EXPECT_EQ(reread.LoadDayBytes(testsupport::Slurp(home.Path() / FileOf(today))).trades, 3u);
}

TEST_F(FilterPageTest, AnotherDayShowsItsOwnFileAndADamagedFileIsMovedAside) {
  const QDate before = today.addDays(-1);
  // Cutting five bytes removes the last four-byte field and one byte of the field before it, so
  // the second record is incomplete while the first can still be read.
  testsupport::Put(home.Path() / FileOf(before), kDay.substr(0, kDay.size() - 5));
  CCorvantiViewFilter page;
  page.Dialog().DatePicker().setDate(before);
  EXPECT_EQ(page.GetDate(), before);
  EXPECT_EQ(page.Dialog().List().GetItemCount(), 1);  // what could be read
  EXPECT_FALSE(std::filesystem::exists(home.Path() / FileOf(before)));
  bool aside = false;
  // The name continues after ".bad-", so only its start is compared; rfind with position 0 matches
  // nowhere else.
  for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
    aside = aside || entry.path().filename().string().rfind(FileOf(before) + ".bad-", 0) == 0;
  EXPECT_TRUE(aside);
  page.SetDate(today);
  EXPECT_EQ(page.Dialog().List().GetItemCount(), 2);
}

TEST_F(FilterPageTest, AFailedSaveIsReportedAndTheOldFileKept) {
  auto& prompts = testsupport::RecordingPrompts::Current();
  // The recorder is shared between tests, so earlier messages would upset the count of one below.
  prompts.messages.clear();
  const QDate later = today.addDays(-3);
  // A folder where the day file would go: the rename over it fails.
  std::filesystem::create_directory(home.Path() / FileOf(later));
  CCorvantiViewFilter page;
  EXPECT_FALSE(page.SaveDay(later));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(home.Path() / FileOf(later)));
  EXPECT_TRUE(page.SaveDay(today));
  // Loading and saving does not give back identical bytes: the last four, zero in kDay, are filled
  // in.
  EXPECT_EQ(testsupport::Slurp(home.Path() / FileOf(today)), kDay.substr(0, kDay.size() - 4) + Hex("BCB30800"));
}

TEST_F(FilterPageTest, ThePagePartKeepsTheConditionsAndLoadsAsToday) {
  std::string bytes;
  {
    CCorvantiViewFilter page;
    page.Dialog().VolumeBox().click();
    page.Dialog().VolumeEdit().setText(QStringLiteral("15K"));
    page.Dialog().WarrantBox().click();
    page.Dialog().Apply();
    // Moves the page off today before it is stored, so that the loaded page showing today proves
    // the date is not restored.
    page.Dialog().DatePicker().setDate(today.addDays(-7));
    CArchive out;
    page.Serialize(out);
    bytes = out.TakeBuffer();
  }
  CCorvantiViewFilter loaded;
  CArchive in(bytes);
  loaded.Serialize(in);
  EXPECT_EQ(loaded.GetDate(), today);
  EXPECT_EQ(loaded.Book().Conditions().volumeOn, 1);
  EXPECT_EQ(loaded.Book().Conditions().minVolume, 15000u);
  // The flag is the reverse of the box: WarrantBox starts ticked, and one click unticks it and
  // sets hideWarrants.
  EXPECT_EQ(loaded.Book().Conditions().hideWarrants, 1);
  EXPECT_EQ(loaded.Dialog().VolumeEdit().text(), QStringLiteral("15K"));
  EXPECT_FALSE(loaded.Dialog().WarrantBox().isChecked());
  EXPECT_EQ(loaded.Dialog().List().GetItemCount(), 1);  // HSBC alone has 15K shares or more
}

}  // namespace CV_TEST_NS
