// The alert page and the moving-average, Guppy, pivotal point and
// user-formula parameter pages as windows: what they show, what they
// refuse with a prompt, and what Apply, OK and Cancel of a sheet leave.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <memory>
#include <string>
#include <vector>

#include "settings/app_settings.h"
#include "settings/chart_settings.h"
#include "settings/ui/settings_sheet.h"
#include "studies/framework/study.h"
#include "studies/framework/ui/minder_page.h"
#include "studies/framework/ui/param_formula.h"
#include "studies/framework/ui/param_ma.h"
#include "studies/framework/ui/param_pivot.h"
#include "support/settings_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// The pages read and save the one settings object: it gets a store of the
// test's own and the first-start texts.
class Pages2WindowTest : public ::testing::Test {
 protected:
  // AppSettings() is one object shared by the tests, so the strings a test reads are reset here;
  // otherwise texts saved by one test would be the starting values of the next. The prompt
  // recorder is shared in the same way and starts empty.
  void SetUp() override {
    AppSettings().SetRegistryStore(home.store.get());
    AppSettings().m_strStudyParams = DefaultStudyParams();
    AppSettings().m_strStudyMinders = {};
    prompts().messages.clear();
  }
  // The settings hold a raw pointer to the store that belongs to home. The fixture destroys home
  // after TearDown, so the pointer has to be taken back first.
  void TearDown() override { AppSettings().SetRegistryStore(nullptr); }

  static testsupport::RecordingPrompts& prompts() { return testsupport::RecordingPrompts::Current(); }
  // Gives the live settings string, not a copy, so a test can seed it before making a page and
  // read it after Apply. The stem must be one that FindStudyParamString knows, because the result
  // is dereferenced unchecked.
  std::string& Params(const char* stem) { return *FindStudyParamString(AppSettings(), stem); }
  // Copies the texts in the order they were recorded. Comparing the whole vector with one text
  // therefore also proves that no second prompt came up.
  std::vector<QString> Messages() const {
    std::vector<QString> texts;
    for (const auto& m : testsupport::RecordingPrompts::Current().messages) texts.push_back(m.text);
    return texts;
  }

  testsupport::SettingsHome home;
};

// ---------------------------------------------------------------- alert page

TEST_F(Pages2WindowTest, MinderPageAddsRefusesAndAppliesOnce) {
  // Declared before the sheet so that it is destroyed after it; the page keeps working on the
  // study and its item list through pointers.
  CStudy study;
  CSettingsSheet sheet(QStringLiteral("RSI"));
  // The 3 selects the entry of m_strStudyMinders that the page saves to, checked at the end of the
  // test.
  auto* page = new CStudyMinderProp(&study, 3, &study.MinderItems(), false);
  // The names fill the line box and also lead the value box, where "Current Price" follows them.
  // Two names thus give two lines but three values.
  page->SetLineNames({"RSI", "MA"});
  sheet.AddPage(page);
  EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("Minder"));
  ASSERT_EQ(page->LineBox()->count(), 2);
  ASSERT_EQ(page->ValueBox()->count(), 3);
  EXPECT_EQ(page->ValueBox()->itemText(2), QStringLiteral("Current Price"));
  ASSERT_EQ(page->ConditionBox()->count(), 2);

  // "rsi" typed is the line named "RSI".
  page->LineBox()->setCurrentIndex(1);
  page->ConditionBox()->setCurrentIndex(0);
  page->ValueBox()->setEditText(QStringLiteral("rsi"));
  page->OnAdd();
  ASSERT_EQ(page->ItemList()->count(), 1);
  EXPECT_EQ(page->ItemList()->item(0)->text(), QStringLiteral("MA crossed RSI upwards At 0 - 0"));

  // 1e5 is refused, and so is a band that is no number.
  page->ValueBox()->setEditText(QStringLiteral("1e5"));
  page->OnAdd();
  EXPECT_EQ(Messages(), std::vector<QString>{QStringLiteral("Invalid value!")});
  // The value is made valid again, so the begin field is the only reason for the next refusal.
  page->ValueBox()->setEditText(QStringLiteral("70"));
  page->BeginEdit()->setText(QStringLiteral("low"));
  page->OnAdd();
  // The earlier prompt is still recorded, so only the last text is compared. The count on the next
  // line shows that neither refusal left an item behind.
  EXPECT_EQ(Messages().back(), QStringLiteral("Please enter a number."));
  EXPECT_EQ(page->ItemList()->count(), 1);

  page->LineBox()->setCurrentIndex(0);
  page->ConditionBox()->setCurrentIndex(1);
  page->BeginEdit()->setText(QStringLiteral("65"));
  page->EndEdit()->setText(QStringLiteral("75.5"));
  page->OnAdd();
  ASSERT_EQ(page->ItemList()->count(), 2);
  EXPECT_EQ(page->ItemList()->item(1)->text(), QStringLiteral("RSI crossed 70 downwards At 65 - 75.5"));

  // Selecting the first item shows it in the fields.
  page->ItemList()->setCurrentRow(0);
  EXPECT_EQ(page->LineBox()->currentIndex(), 1);
  EXPECT_EQ(page->ConditionBox()->currentIndex(), 0);
  // The item was typed as "rsi" but kept as a line reference, so the value box returns to entry 0
  // instead of showing free text.
  EXPECT_EQ(page->ValueBox()->currentIndex(), 0);
  EXPECT_EQ(page->BeginEdit()->text(), QStringLiteral("0"));
  page->PopupBox()->click();
  testsupport::GrabToPng(sheet, "pages2_minder_page");

  // Apply and OK follow each other on purpose: the study must still hold two items afterwards, not
  // four.
  ASSERT_TRUE(sheet.ApplyAll());
  sheet.Ok();
  ASSERT_EQ(study.GetMinderItems().size(), 2u);
  EXPECT_TRUE(study.GetPopupNotice());
  EXPECT_FALSE(study.GetSoundAlarm());
  EXPECT_EQ(AppSettings().m_strStudyMinders[3], "0,1,1,0,0.000000,0.000000,#1,0,2,70.000000,65.000000,75.500000,#");
  EXPECT_EQ(home.store->GetString("Chart", "RSI Minder").value_or(""), AppSettings().m_strStudyMinders[3]);
}

TEST_F(Pages2WindowTest, MinderPageUpdateDeleteAndCancel) {
  // Two saved records for entry 0. The page lists them although the list handed to it is empty.
  AppSettings().m_strStudyMinders[0] = "1,0,0,10.000000,0.000000,0.000000,#1,0,2,5.000000,0.000000,0.000000,#";
  CStudyMinderList list;
  CSettingsSheet sheet(QStringLiteral("Insert"));
  auto* page = new CStudyMinderProp(nullptr, 0, &list, true);
  page->SetLineNames({"SMA(9)"});
  sheet.AddPage(page);
  ASSERT_EQ(page->ItemList()->count(), 2);
  EXPECT_FALSE(page->PopupBox()->isChecked());

  page->OnUpdate();  // nothing selected: nothing happens
  page->ItemList()->setCurrentRow(1);
  page->ValueBox()->setEditText(QStringLiteral("7.5"));
  page->OnUpdate();
  EXPECT_EQ(page->ItemList()->item(1)->text(), QStringLiteral("SMA(9) crossed 7.5 downwards At 0 - 0"));
  // An update rewrites the row in place and keeps it selected, so a further update would hit the
  // same item.
  EXPECT_EQ(page->ItemList()->currentRow(), 1);
  page->ItemList()->setCurrentRow(0);
  page->OnDelete();
  ASSERT_EQ(page->ItemList()->count(), 1);
  // Deleting row 0 moves the updated item up, which shows that the right one was removed.
  EXPECT_EQ(page->ItemList()->item(0)->text(), QStringLiteral("SMA(9) crossed 7.5 downwards At 0 - 0"));

  // Cancel drops the page's changes: the update and the deletion reach neither the caller's list
  // nor the saved string.
  sheet.reject();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(AppSettings().m_strStudyMinders[0],
            "1,0,0,10.000000,0.000000,0.000000,#1,0,2,5.000000,0.000000,0.000000,#");
  EXPECT_TRUE(Messages().empty());
}

// ---------------------------------------------------------------- averages

TEST_F(Pages2WindowTest, NewSimpleAverageShowsTheFirstStartValues) {
  // The id 11561 goes with the "SMA" string, as the checks after Apply show. The page works on
  // this data object, so the data is declared first and outlives it.
  CStdMAParaData data(nullptr, 11561, true);
  CStdMAParaPage page(data);
  const char* periods[] = {"9", "18", "27", "50", "100"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(page.EnableBox(k)->isChecked()) << k;
    EXPECT_TRUE(page.PeriodEdit(k)->isEnabled()) << k;
    EXPECT_EQ(page.PeriodEdit(k)->text(), QString::fromLatin1(periods[k])) << k;
  }
  EXPECT_EQ(page.PercentEdit()->text(), QStringLiteral("0"));
  EXPECT_EQ(page.ShiftEdit()->text(), QStringLiteral("0"));
  EXPECT_EQ(page.PriceList()->currentText(), QStringLiteral("Close"));
  EXPECT_EQ(page.PriceList()->count(), 6);
  // A page for a new study counts as modified before anything is touched.
  EXPECT_TRUE(page.IsModified());

  // Clearing the second and fourth boxes disables their periods.
  page.EnableBox(1)->click();
  page.EnableBox(3)->click();
  EXPECT_FALSE(page.PeriodEdit(1)->isEnabled());
  EXPECT_TRUE(page.PeriodEdit(2)->isEnabled());
  page.PercentEdit()->setText(QStringLiteral("12.34"));
  testsupport::GrabToPng(page, "pages2_ma_page");

  uint16_t mask = 0;
  std::array<uint16_t, 5> out{};
  int32_t shift = 0, price = 0;
  double percent = 0.0;
  // These calls only register where results go. They must come before Apply, which writes through
  // the pointers.
  data.SetPeriods(&out[0], &out[1], &out[2], &out[3], &out[4], &mask);
  data.SetParameters(&shift, &percent, &price);
  ASSERT_TRUE(page.Apply());
  // Each average owns three bits of the mask. The first, third and fifth are on, giving bits 0-2,
  // 6-8 and 12-14, together 0x71C7; the gaps at bits 3-5 and 9-11 are the two cleared boxes.
  EXPECT_EQ(mask, 0x0007 | 0x01C0 | 0x7000);
  // The periods of the switched-off averages, 18 and 50, are delivered too; only the mask tells
  // that they are off.
  EXPECT_EQ(out, (std::array<uint16_t, 5>{9, 18, 27, 50, 100}));
  // The study receives the percentage as typed, while the saved string keeps one decimal: 12.34 is
  // stored as 12.3.
  EXPECT_EQ(percent, 12.34);
  EXPECT_EQ(price, 3);
  EXPECT_EQ(Params("SMA"), "T,F,T,F,T,9,18,27,50,100,12.3,0,3,");
  EXPECT_EQ(home.store->GetString("Chart", "SMA Parameters").value_or(""), "T,F,T,F,T,9,18,27,50,100,12.3,0,3,");
}

TEST_F(Pages2WindowTest, AveragePageRefusesMissingPeriodsAndBadNumbers) {
  // Only two of the five periods are present. The missing ones show as -1, which is outside 1 to
  // 2000, so Apply refuses them.
  Params("EMA") = "T,T,T,T,T,9,18,";
  CStdMAParaData data(nullptr, 11563, true);
  CStdMAParaPage page(data);
  EXPECT_EQ(page.PeriodEdit(2)->text(), QStringLiteral("-1"));
  EXPECT_FALSE(page.Apply());
  // Three periods are out of range, yet there is a single prompt: checking stops at the first bad
  // field. The saved string stays as it was.
  EXPECT_EQ(Messages(), std::vector<QString>{QStringLiteral("Please enter an integer between 1 and 2000.")});
  EXPECT_EQ(Params("EMA"), "T,T,T,T,T,9,18,");

  const struct {
    QLineEdit* edit;
    const char* text;
    const char* message;
  } cases[] = {
      {page.PeriodEdit(0), "2001", "Please enter an integer between 1 and 2000."},
      {page.PeriodEdit(4), "ten", "Please enter an integer."},
      {page.PercentEdit(), "1,5", "Please enter a number."},
      {page.ShiftEdit(), "2.5", "Please enter an integer."},
  };
  // Each round first makes the fields valid, then spoils one, so the prompt can be traced to that
  // field. This also replaces the -1 periods left from above.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (int k = 0; k < 5; ++k) page.PeriodEdit(k)->setText(QStringLiteral("10"));
    page.PercentEdit()->setText(QStringLiteral("0"));
    page.ShiftEdit()->setText(QStringLiteral("0"));
    c.edit->setText(QString::fromLatin1(c.text));
    prompts().messages.clear();
    EXPECT_FALSE(page.Apply());
    EXPECT_EQ(Messages(), std::vector<QString>{QString::fromLatin1(c.message)});
  }
}

TEST_F(Pages2WindowTest, GuppyPageShowsAndWritesItsString) {
  CStdGMMAParaData data(nullptr, 11626, true);
  CStdGMMAParaPage page(data);
  EXPECT_EQ(page.ShortEdit(0)->text(), QStringLiteral("3"));
  EXPECT_EQ(page.LongEdit(5)->text(), QStringLiteral("60"));
  EXPECT_EQ(page.PriceList()->currentIndex(), 3);
  page.PriceList()->setCurrentIndex(5);
  page.ShiftEdit()->setText(QStringLiteral("-2"));
  testsupport::GrabToPng(page, "pages2_gmma_page");
  ASSERT_TRUE(page.Apply());
  // Six short periods, six long ones, percentage, shift and price index. The shift may be
  // negative, unlike a period.
  EXPECT_EQ(Params("GMMA"), "3,5,8,10,12,15,30,35,40,45,50,60,0.0,-2,5,");

  page.LongEdit(0)->setText(QStringLiteral("0"));
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(Messages(), std::vector<QString>{QStringLiteral("Please enter an integer between 1 and 2000.")});
}

// ---------------------------------------------------------------- pivotal point

TEST_F(Pages2WindowTest, PivotalPageShowsItsStringAndKeepsCountsInRange) {
  {
    // This pair lives in its own scope and shows the first-start string; the string is changed
    // only after both are gone.
    CStdPivotalPointParaData data(nullptr, 11636, true);
    CStdPivotalPointParaPage page(data);
    EXPECT_EQ(page.IntervalList()->currentText(), QStringLiteral("Daily"));
    EXPECT_FALSE(page.LimitBox()->isChecked());
    // The count is editable only while the limit box is checked, but its value is shown either
    // way.
    EXPECT_FALSE(page.CountEdit()->isEnabled());
    EXPECT_EQ(page.CountEdit()->text(), QStringLiteral("3"));
  }
  // The string ends after four fields. The missing R3S3 field reads as off, and Apply later writes
  // the full six.
  Params("PP") = "2,1,1,10,";
  uint16_t interval = 0, notRescaled = 0, limit = 0, count = 0, r3s3 = 0, label = 0;
  CStdPivotalPointParaData data(nullptr, 11636, true);
  // The variables are still zero, yet the page shows Monthly and 10: for a new study the string
  // decides what is shown.
  data.SetParameters(&interval, &notRescaled, &limit, &count, &r3s3, &label);
  CStdPivotalPointParaPage page(data);
  EXPECT_EQ(page.IntervalList()->currentText(), QStringLiteral("Monthly"));
  EXPECT_TRUE(page.NotRescaledBox()->isChecked());
  EXPECT_TRUE(page.LimitBox()->isChecked());
  EXPECT_TRUE(page.CountEdit()->isEnabled());
  EXPECT_EQ(page.CountEdit()->text(), QStringLiteral("10"));
  EXPECT_FALSE(page.R3S3Box()->isChecked());
  testsupport::GrabToPng(page, "pages2_pivot_page");

  page.LimitBox()->click();
  EXPECT_FALSE(page.CountEdit()->isEnabled());
  page.LimitBox()->click();
  // 70000 does not fit the 16-bit count; plain truncation would give 4464. Apply accepts the entry
  // without a prompt and delivers 5 instead.
  page.CountEdit()->setText(QStringLiteral("70000"));
  page.LabelBox()->click();
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(count, 5);
  EXPECT_EQ(interval, 2);
  EXPECT_EQ(label, 1);
  EXPECT_EQ(Params("PP"), "2,1,1,5,0,1,");

  // Text that is no integer is refused with a prompt, whereas the out-of-range number above was
  // corrected silently.
  page.CountEdit()->setText(QStringLiteral("many"));
  EXPECT_FALSE(page.Apply());
  EXPECT_EQ(Messages(), std::vector<QString>{QStringLiteral("Please enter an integer.")});
}

// ---------------------------------------------------------------- user formula

class FakeTechnique : public CFormulaTechnique {
 public:
  explicit FakeTechnique(int count) : m_count(count) {}
  std::string GetName() const override { return "Cross"; }
  int GetInputCount() const override { return m_count; }
  std::string GetInputName(int k) const override { return k == 0 ? "Fast" : "N" + std::to_string(k); }
  // With three inputs the defaults are 10, 2.75 and 12. The fractional one shows that decimals
  // survive in the edit, the others that whole numbers appear without any.
  double GetInputDefault(int k) const override { return k == 1 ? 2.75 : 10.0 + k; }

 private:
  int m_count;
};

TEST_F(Pages2WindowTest, FormulaPageMakesAnEditPerInputAndKeepsTypedTexts) {
  FakeTechnique technique(3);
  // The study's own text wins over the technique's default: "Fast" shows 3.5, not 10. N1 and N2
  // are not in the map and fall back to their defaults.
  const CFormulaInputMap studyMap = {{"Fast", "3.5"}};
  CStdCustomParaData data;
  data.SetFormula(&technique, &studyMap);
  const std::string before = Params("SMA");
  CStdCustomParaPage page(data);
  ASSERT_EQ(page.EditCount(), 3);
  EXPECT_EQ(page.Edit(0)->text(), QStringLiteral("3.5"));
  EXPECT_EQ(page.Edit(1)->text(), QStringLiteral("2.75"));
  EXPECT_EQ(page.Edit(2)->text(), QStringLiteral("12"));
  testsupport::GrabToPng(page, "pages2_formula_page");

  page.Edit(1)->setText(QStringLiteral("fast"));
  // Inputs are kept as text, so a word is accepted here where the average pages would prompt.
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(data.m_inputValues.at("N1"), "fast");
  EXPECT_EQ(data.m_inputValues.at("N2"), "12");
  EXPECT_EQ(studyMap.size(), 1u);
  // The results go to m_inputValues of the data only; neither the settings string nor the store is
  // written.
  EXPECT_EQ(Params("SMA"), before);
  EXPECT_FALSE(home.store->GetString("Chart", "SMA Parameters").has_value());
}

TEST_F(Pages2WindowTest, FormulaPageScrollsItsManyInputsAndShowsNoneEmpty) {
  FakeTechnique many(30);
  CStdCustomParaData data;
  // Without a study map the edits are filled from the technique's defaults.
  data.SetFormula(&many, nullptr);
  CStdCustomParaPage page(data);
  // Small enough that thirty edits cannot fit, so the scroll bar must get a range above zero.
  page.resize(300, 220);
  ASSERT_EQ(page.EditCount(), 30);
  testsupport::GrabToPng(page, "pages2_formula_page_many");
  auto* scroll = page.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);

  FakeTechnique none(0);
  CStdCustomParaData empty;
  empty.SetFormula(&none, nullptr);
  CStdCustomParaPage blank(empty);
  EXPECT_EQ(blank.EditCount(), 0);
  // A formula without inputs is no error: Apply succeeds and leaves the value map empty.
  EXPECT_TRUE(blank.Apply());
  EXPECT_TRUE(empty.m_inputValues.empty());
}

// ---------------------------------------------------------------- page table

TEST_F(Pages2WindowTest, PagesAreMadeByTheirClassNames) {
  // The technique and the data objects are declared before the pages, so they are destroyed after
  // the pages that refer to them.
  FakeTechnique technique(1);
  CStdMAParaData ma(nullptr, 11561, true);
  CStdGMMAParaData gmma(nullptr, 11626, true);
  CStdPivotalPointParaData pivot(nullptr, 11636, true);
  CStdCustomParaData formula;
  formula.SetFormula(&technique, nullptr);
  // CreateStudyParamPage returns a bare pointer that the caller owns, hence the unique_ptr around
  // each result.
  std::unique_ptr<CStudyParamPage> pages[] = {
      std::unique_ptr<CStudyParamPage>(CreateStudyParamPage(ma)),
      std::unique_ptr<CStudyParamPage>(CreateStudyParamPage(gmma)),
      std::unique_ptr<CStudyParamPage>(CreateStudyParamPage(pivot)),
      std::unique_ptr<CStudyParamPage>(CreateStudyParamPage(formula)),
  };
  // A pointer dynamic_cast gives null for the wrong class, so each check proves which page was
  // made for that kind of data.
  EXPECT_NE(dynamic_cast<CStdMAParaPage*>(pages[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<CStdGMMAParaPage*>(pages[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<CStdPivotalPointParaPage*>(pages[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<CStdCustomParaPage*>(pages[3].get()), nullptr);
  // The page must refer to the caller's own object and not to a copy, or Apply would leave its
  // results where the caller cannot see them.
  EXPECT_EQ(&pages[0]->Data(), &ma);
  EXPECT_EQ(&pages[3]->Data(), &formula);
}

}  // namespace CV_TEST_NS
