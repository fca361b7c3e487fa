// The alert page's rules without its window: what Add and Update make of
// the fields, the item list's rows, the default texts of the alert slots
// and what Apply and Cancel leave in the study and the settings.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "settings/app_settings.h"
#include "settings/chart_settings.h"
#include "studies/framework/minder_page_data.h"
#include "studies/framework/study.h"
#include "support/settings_home.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using Fields = CStudyMinderPageData::Fields;
using Result = CStudyMinderPageData::EditResult;

Fields MakeFields(int line, int condition, std::string value, double from = 0.0, double to = 0.0) {
  Fields f;
  f.line = line;
  f.condition = condition;
  f.value = std::move(value);
  f.bandFrom = from;
  f.bandTo = to;
  return f;
}

class MinderPageTest : public ::testing::Test, public testsupport::SettingsHome {
 protected:
  // A study with two lines, "RSI" and "MA".
  CStudyMinderPageData StudyPage(int slot = 0) {
    CStudyMinderPageData page(&study, slot, &study.MinderItems(), false);
    page.SetLineNames({"RSI", "MA"});
    page.Load(settings);
    return page;
  }
  CStudy study;
};

TEST_F(MinderPageTest, AddReadsTheFieldsIntoLineOrValueItems) {
  const struct {
    Fields fields;
    Result result;
    int32_t mode, line, condition, otherLine;
    double value;
  } cases[] = {
      // A name typed in any case is a line item; "Current Price" is the last name.
      {MakeFields(1, 0, "rsi"), Result::kDone, 0, 1, CStudyMinderItem::kLineUp, 0, 0.0},
      {MakeFields(0, 1, "  current PRICE "), Result::kDone, 0, 0, CStudyMinderItem::kLineDown, 2, 0.0},
      {MakeFields(0, 0, " 70 "), Result::kDone, 1, 0, CStudyMinderItem::kValueUp, -1, 70.0},
      {MakeFields(1, 1, "-2.5"), Result::kDone, 1, 1, CStudyMinderItem::kValueDown, -1, -2.5},
      {MakeFields(0, 0, ".5"), Result::kDone, 1, 0, CStudyMinderItem::kValueUp, -1, 0.5},
      // Other characters, or a text that is no single number.
      {MakeFields(0, 0, "1e5"), Result::kInvalidValue, 0, 0, 0, 0, 0.0},
      {MakeFields(0, 0, "abc"), Result::kInvalidValue, 0, 0, 0, 0, 0.0},
      {MakeFields(0, 0, "1-2"), Result::kInvalidValue, 0, 0, 0, 0, 0.0},
      {MakeFields(0, 0, "1.2.3"), Result::kInvalidValue, 0, 0, 0, 0, 0.0},
      {MakeFields(0, 0, "-"), Result::kInvalidValue, 0, 0, 0, 0, 0.0},
      // Nothing chosen, or nothing typed.
      {MakeFields(-1, 0, "70"), Result::kIgnored, 0, 0, 0, 0, 0.0},
      {MakeFields(0, -1, "70"), Result::kIgnored, 0, 0, 0, 0, 0.0},
      {MakeFields(0, 2, "70"), Result::kIgnored, 0, 0, 0, 0, 0.0},
      {MakeFields(2, 0, "70"), Result::kIgnored, 0, 0, 0, 0, 0.0},  // "Current Price" is not in the line list
      {MakeFields(0, 0, "   "), Result::kIgnored, 0, 0, 0, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.value);
    CStudyMinderPageData page = StudyPage();
    EXPECT_EQ(page.Add(c.fields), c.result);
    if (c.result != Result::kDone) {
      EXPECT_TRUE(page.GetItems().empty());
      continue;
    }
    ASSERT_EQ(page.GetItems().size(), 1u);
    const CStudyMinderItem& item = *page.GetItems()[0];
    EXPECT_EQ(item.m_mode, c.mode);
    EXPECT_EQ(item.m_line, c.line);
    EXPECT_EQ(item.m_condition, c.condition);
    if (c.mode == 0)
      EXPECT_EQ(item.m_otherLine, c.otherLine);
    else
      EXPECT_EQ(item.m_value, c.value);
  }
  // The study's own list is not touched before Apply.
  EXPECT_TRUE(study.GetMinderItems().empty());
}

TEST_F(MinderPageTest, RowsNameTheLinesValuesAndBand) {
  CStudyMinderPageData page = StudyPage();
  ASSERT_EQ(page.Add(MakeFields(0, 0, "70", 1.5, 2.25)), Result::kDone);
  ASSERT_EQ(page.Add(MakeFields(0, 1, "ma")), Result::kDone);
  ASSERT_EQ(page.Add(MakeFields(1, 0, "current price", -0.125, 3)), Result::kDone);
  ASSERT_EQ(page.Add(MakeFields(1, 1, "0.0001")), Result::kDone);
  EXPECT_EQ(page.GetRowText(0), "RSI crossed 70 upwards At 1.5 - 2.25");
  EXPECT_EQ(page.GetRowText(1), "RSI crossed MA downwards At 0 - 0");
  EXPECT_EQ(page.GetRowText(2), "MA crossed Current Price upwards At -0.125 - 3");
  EXPECT_EQ(page.GetRowText(3), "MA crossed 0.0001 downwards At 0 - 0");
  EXPECT_EQ(page.GetRowText(4), "");
}

TEST_F(MinderPageTest, ItemsOfAStoredTextNamingNoLineStillShow) {
  // Default texts are taken as they parse: lines and conditions no name
  // or condition has must neither crash the rows nor the selection.
  settings.m_strStudyMinders[3] = "0,7,1,-3,0.000000,0.000000,#1,-1,9,5.000000,0.000000,0.000000,#";
  CStudyMinderPageData page(nullptr, 3, nullptr, true);
  page.SetLineNames({"RSI"});
  page.Load(settings);
  ASSERT_EQ(page.GetItems().size(), 2u);
  EXPECT_EQ(page.GetRowText(0), " crossed  upwards At 0 - 0");
  Fields f;
  ASSERT_TRUE(page.GetItemFields(1, f));
  EXPECT_EQ(f.line, -1);
  EXPECT_EQ(f.condition, -1);
  EXPECT_FALSE(page.GetItemFields(2, f));
}

TEST_F(MinderPageTest, SelectionFieldsUpdateAndDelete) {
  CStudyMinderPageData page = StudyPage();
  ASSERT_EQ(page.Add(MakeFields(1, 1, "12.75", 1, 2)), Result::kDone);
  ASSERT_EQ(page.Add(MakeFields(0, 0, "MA")), Result::kDone);

  Fields f;
  ASSERT_TRUE(page.GetItemFields(0, f));
  EXPECT_EQ(f.line, 1);
  EXPECT_EQ(f.condition, 1);
  EXPECT_EQ(f.value, "12.75");
  EXPECT_EQ(f.bandFrom, 1.0);
  EXPECT_EQ(f.bandTo, 2.0);
  ASSERT_TRUE(page.GetItemFields(1, f));
  EXPECT_EQ(f.condition, 0);
  EXPECT_EQ(f.value, "MA");

  // Update sets the item in place; a refused value leaves it as it was.
  EXPECT_EQ(page.Update(0, MakeFields(0, 0, "current price")), Result::kDone);
  EXPECT_EQ(page.GetRowText(0), "RSI crossed Current Price upwards At 0 - 0");
  EXPECT_EQ(page.Update(0, MakeFields(0, 0, "1e5")), Result::kInvalidValue);
  EXPECT_EQ(page.GetRowText(0), "RSI crossed Current Price upwards At 0 - 0");
  EXPECT_EQ(page.Update(2, MakeFields(0, 0, "5")), Result::kIgnored);
  EXPECT_EQ(page.Update(-1, MakeFields(0, 0, "5")), Result::kIgnored);

  EXPECT_FALSE(page.Delete(2));
  EXPECT_TRUE(page.Delete(0));
  ASSERT_EQ(page.GetItems().size(), 1u);
  EXPECT_EQ(page.GetRowText(0), "RSI crossed MA upwards At 0 - 0");
}

TEST_F(MinderPageTest, ApplyTwiceLeavesOneCopyAndSetsTheDefaultsOfTheSlot) {
  study.SetPopupNotice(false);
  CStudyMinderPageData page = StudyPage(0);
  ASSERT_EQ(page.Add(MakeFields(0, 0, "70")), Result::kDone);
  ASSERT_EQ(page.Add(MakeFields(0, 1, "MA", 1, 2)), Result::kDone);
  page.m_popupNotice = 1;
  page.m_soundAlarm = 1;
  ASSERT_TRUE(page.Apply(settings));
  ASSERT_TRUE(page.Apply(settings));  // Apply, then OK

  ASSERT_EQ(study.GetMinderItems().size(), 2u);
  EXPECT_EQ(study.GetMinderItems()[0]->m_value, 70.0);
  EXPECT_EQ(study.GetMinderItems()[1]->m_otherLine, 1);
  EXPECT_TRUE(study.GetPopupNotice());
  EXPECT_TRUE(study.GetSoundAlarm());
  const std::string text = "1,0,0,70.000000,0.000000,0.000000,#0,0,3,1,1.000000,2.000000,#";
  EXPECT_EQ(settings.m_strStudyMinders[0], text);
  EXPECT_EQ(store->GetString("Chart", "SMA Minder").value_or(""), text);

  // The insert sheet of the next SMA study starts from them, boxes clear.
  CStudyMinderList fresh;
  CStudyMinderPageData next(nullptr, 0, &fresh, true);
  next.SetLineNames({"SMA(9)"});
  next.Load(settings);
  ASSERT_EQ(next.GetItems().size(), 2u);
  EXPECT_EQ(next.m_popupNotice, 0);
  EXPECT_EQ(next.GetRowText(0), "SMA(9) crossed 70 upwards At 0 - 0");
  EXPECT_TRUE(fresh.empty());
  next.Apply(settings);
  EXPECT_EQ(fresh.size(), 2u);
  // The study the first page edited keeps its own copies.
  EXPECT_EQ(study.GetMinderItems().size(), 2u);
}

TEST_F(MinderPageTest, StudyModeStartsFromTheStudyAndCancelWritesNothing) {
  auto item = std::make_unique<CStudyMinderItem>();
  item->SetValueCross(1, CStudyMinderItem::kValueDown, 30.0, 0.0, 0.0);
  study.MinderItems().push_back(std::move(item));
  study.SetSoundAlarm(true);
  settings.m_strStudyMinders[0] = "1,0,0,99.000000,0.000000,0.000000,#";

  CStudyMinderPageData page = StudyPage(0);
  ASSERT_EQ(page.GetItems().size(), 1u);
  EXPECT_EQ(page.GetRowText(0), "MA crossed 30 downwards At 0 - 0");
  EXPECT_EQ(page.m_soundAlarm, 1);
  EXPECT_EQ(page.m_popupNotice, 0);
  ASSERT_TRUE(page.Delete(0));
  page.Cancel();
  EXPECT_TRUE(page.GetItems().empty());
  ASSERT_EQ(study.GetMinderItems().size(), 1u);
  EXPECT_EQ(settings.m_strStudyMinders[0], "1,0,0,99.000000,0.000000,0.000000,#");
  EXPECT_FALSE(store->GetString("Chart", "SMA Minder").has_value());
}

TEST_F(MinderPageTest, DefaultTextsAndSlotsOutsideTheTable) {
  settings.m_strStudyMinders[98] = "#1,0,0,5.000000,0.000000,0.000000,#";
  CStudyMinderPageData first(nullptr, 98, nullptr, true);
  first.Load(settings);
  EXPECT_TRUE(first.GetItems().empty());  // a text that starts with "#" has no items

  for (int slot : {-1, kStudyMinderSlotCount, 1000}) {
    SCOPED_TRACE(slot);
    CStudyMinderList target;
    CStudyMinderPageData page(nullptr, slot, &target, true);
    page.SetLineNames({"L"});
    page.Load(settings);
    EXPECT_TRUE(page.GetItems().empty());
    ASSERT_EQ(page.Add(MakeFields(0, 0, "1")), Result::kDone);
    EXPECT_TRUE(page.Apply(settings));
    EXPECT_EQ(target.size(), 1u);  // the caller's list still gets the items
  }
  EXPECT_TRUE(store->GetValueNames("Chart").empty());
}

// The interface may run under a locale with a decimal comma: the default
// texts and the rows keep the point, or the texts would split wrongly.
TEST_F(MinderPageTest, TextsKeepTheDecimalPointUnderADecimalCommaLocale) {
  const char* used = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_ALL, name)) {
      used = name;
      break;
    }
  testsupport::TempHome locales;
  if (!used && std::filesystem::exists("/usr/bin/localedef")) {
    const std::string dir = locales.Path().string();
    const std::string cmd = "/usr/bin/localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0 || std::filesystem::exists(locales.Path() / "de_DE.UTF-8" / "LC_NUMERIC")) {
      ::setenv("LOCPATH", dir.c_str(), 1);
      if (std::setlocale(LC_ALL, "de_DE.UTF-8")) used = "de_DE.UTF-8";
    }
  }
  if (!used) GTEST_SKIP() << "no locale with a decimal comma available";
  CStudyMinderPageData page = StudyPage(0);
  EXPECT_EQ(page.Add(MakeFields(0, 0, "70.5", 1.25, 2)), Result::kDone);
  page.Apply(settings);
  const std::string text = settings.m_strStudyMinders[0];
  const std::string row = page.GetRowText(0);
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
  EXPECT_EQ(text, "1,0,0,70.500000,1.250000,2.000000,#");
  EXPECT_EQ(row, "RSI crossed 70.5 upwards At 1.25 - 2");
}

TEST(MinderPageFormat, ValuesPrintWithTheirOwnDecimals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{70.0, "70"},         {1.25, "1.25"},     {-0.5, "-0.5"},          {0.0, "0"},
               {123.456, "123.456"}, {0.1 + 0.2, "0.3"}, {1234567.5, "1234567.5"}};
  for (const auto& c : cases) EXPECT_EQ(CStudyMinderPageData::FormatValue(c.value), c.text) << c.value;
}

// The settings keep their own list of the alert keys (they may not include
// the studies); the two must name every slot alike.
TEST(MinderSlots, SettingsKeysAgreeWithTheSlotTable) {
  ASSERT_EQ(kStudyMinderSlotCount, kStudyAlertSlotCount);
  for (int slot = 0; slot < kStudyAlertSlotCount; ++slot) {
    const char* stem = StudyMinderStem(slot);
    ASSERT_NE(stem, nullptr) << slot;
    EXPECT_EQ(std::string(stem) + " Minder", GetStudyAlertKey(slot)) << slot;
  }
  EXPECT_EQ(StudyMinderStem(kStudyAlertSlotCount), nullptr);
  EXPECT_EQ(StudyMinderStem(-1), nullptr);
}

TEST(MinderSlots, EverySlotIsSavedAndLoadedUnderItsKey) {
  testsupport::SettingsHome home;
  for (int slot = 0; slot < kStudyAlertSlotCount; ++slot)
    home.settings.m_strStudyMinders[static_cast<size_t>(slot)] = "1," + std::to_string(slot) + ",0,1.0,0,0,#";
  ASSERT_TRUE(home.settings.SaveChart());
  for (int slot = 0; slot < kStudyAlertSlotCount; ++slot)
    EXPECT_EQ(home.store->GetString("Chart", GetStudyAlertKey(slot)).value_or("-"),
              home.settings.m_strStudyMinders[static_cast<size_t>(slot)])
        << slot;

  CRegistryStore again(home.store->GetPath());
  ASSERT_EQ(again.Load(), CRegistryStore::LoadResult::kOk);
  CAppSettings reread;
  reread.SetRegistryStore(&again);
  reread.LoadChart();
  EXPECT_EQ(reread.m_strStudyMinders, home.settings.m_strStudyMinders);
  reread.SetRegistryStore(nullptr);
}

}  // namespace CV_TEST_NS
