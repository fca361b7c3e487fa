// The parameter pages as windows: each page in new-study mode and for a
// study, the controls its variant shows, Apply through the caller's
// variables into the saved "Chart" section, the checks when a page is
// left, and the Defaults button asking the study.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <functional>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "studies/framework/study.h"
#include "studies/framework/ui/param_multi_page.h"
#include "studies/framework/ui/param_period_page.h"
#include "studies/framework/ui/param_std_page.h"
#include "support/settings_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RecordingPrompts;

// A study whose Defaults fill a few recognisable values.
class FakeStudy : public CStudy {
 public:
  // Counts the request first, then finds out by dynamic_cast which kind of data it was handed and
  // fills fields of that kind. Data of another type is counted but left as it was. The numbers
  // differ from what the tests start with, 10, 6 and 1 against 25, 4 and 0 in
  // DefaultsButtonAsksTheStudy, so a changed field shows that the values came from here.
  void FillDefaultParams(CStudyParamData& page) override {
    ++asked;
    if (auto* std = dynamic_cast<CStdParaData*>(&page)) {
      std->m_period = 10;
      std->m_second = 6;
      std->m_use = 1;
    } else if (auto* kc = dynamic_cast<CStdKCParaData*>(&page)) {
      kc->m_period = 20;
    } else if (auto* trix = dynamic_cast<CStdTRIXParaData*>(&page)) {
      trix->m_period1 = 33;
    }
  }
  // Goes up once per request, whether or not a branch matched, so a test can tell one call from
  // none or from two.
  int asked = 0;
};

// Tests take their settings object and the folder of its settings file from SettingsHome, and
// build the data and page objects themselves on the stack, data first, because the page works on
// the data by reference.
class ParamPagesTest : public ::testing::Test, protected testsupport::SettingsHome {
 protected:
  void SetUp() override {
    // The language has to be set before a page is built, since the tests compare labels, combo
    // entries and prompts with their English text.
    SetUiLanguage(1);
    Prompts().messages.clear();
  }
  // The recorder is reached through a static accessor and outlives the single test, so messages
  // left behind would upset the exact counts expected by a later one.
  void TearDown() override { Prompts().messages.clear(); }

  static RecordingPrompts& Prompts() { return RecordingPrompts::Current(); }

  // The "Chart" section as the next start reads it.
  CAppSettings Reloaded() const {
    // A second store is opened on the same file, so what comes back was really written to disk and
    // not just held in the live settings object.
    CRegistryStore fresh(home.Path() / "settings.reg");
    fresh.Load();
    CAppSettings other;
    other.SetRegistryStore(&fresh);
    other.LoadChart();
    // The store is a local that dies on return, so the copy handed out must not go on pointing at
    // it.
    other.SetRegistryStore(nullptr);
    return other;
  }
  std::string Stored(const CAppSettings& from, const char* stem) const {
    const std::string* text = FindStudyParamString(from, stem);
    return text ? *text : "<none>";
  }

  // Finds a child by its object name, "c" followed by the id, so 998 is looked up as "c998". The
  // type must match too, and T = QWidget accepts whatever kind of control carries the name. A miss
  // is recorded as a failure but null is still returned, so callers that use the result at once
  // need an id the page really has.
  template <class T>
  static T* Control(QWidget& page, int id) {
    T* control = page.findChild<T*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
  }
  // A number field may be a CParamSpinEdit or a plain QLineEdit. Both are tried under the same
  // object name, so a test needs just the id. If neither is there, the test fails and gets an
  // empty string.
  static QString EditText(QWidget& page, int id) {
    if (auto* spin = page.findChild<CParamSpinEdit*>(QStringLiteral("c%1").arg(id))) return spin->Text();
    if (auto* line = page.findChild<QLineEdit*>(QStringLiteral("c%1").arg(id))) return line->text();
    ADD_FAILURE() << "no edit " << id;
    return {};
  }
  // Puts the text in from code, which does not stand for typing by the user. Tests that check the
  // modified mark therefore emit textEdited themselves afterwards.
  static void SetEdit(QWidget& page, int id, const QString& text) {
    if (auto* spin = page.findChild<CParamSpinEdit*>(QStringLiteral("c%1").arg(id)))
      spin->SetText(text);
    else if (auto* line = page.findChild<QLineEdit*>(QStringLiteral("c%1").arg(id)))
      line->setText(text);
    else
      ADD_FAILURE() << "no edit " << id;
  }
  static bool Shown(QWidget& page, int id) {
    QWidget* control = page.findChild<QWidget*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    // isVisibleTo asks whether the control would show if the page did. The tests query pages they
    // have not shown, where isVisible would be false even for controls the variant uses.
    return control && control->isVisibleTo(&page);
  }
};

// ---------------------------------------------------------------------------
// Every page, built in both modes and pictured

struct PageMaker {
  // Goes into both the failure trace and the picture's file name, so it has to be unique among the
  // rows.
  const char* name;
  // Makes values and page; `study` null for new-study mode.
  std::function<std::pair<std::unique_ptr<CStudyParamData>, std::unique_ptr<CStudyParamPage>>(CStudy*, CAppSettings&)>
      make;
  // False means that DefaultsButton() is expected to return null, not merely a hidden button.
  bool hasDefaults = true;
  // True for pages whose button shows even with no study to ask. It is looked at only when
  // hasDefaults is true.
  bool defaultsAlwaysShown = false;
};

// Hides the concrete Data and Page types behind one function signature, so that pages of different
// classes can sit in one array. The lambda copies nameId and targets because it runs long after
// this call has returned.
template <class Data, class Page>
PageMaker Maker(const char* name, int nameId, std::function<void(Data&)> targets, bool hasDefaults = true,
                bool always = false) {
  return {name,
          [nameId, targets](CStudy* study, CAppSettings& settings) {
            // The third argument is the new-study flag, so a null study and new-study mode go
            // together here. Other tests pass them separately and also build study-mode data
            // without a study.
            auto data = std::make_unique<Data>(study, nameId, study == nullptr);
            // The caller's pointers have to be in place before the page is built, because some
            // variants hide controls whose pointer is missing.
            targets(*data);
            auto page = std::make_unique<Page>(*data, settings);
            // The data comes first in the pair because members are destroyed in reverse order: the
            // page goes before the data it refers to. Moving the unique_ptr does not move the
            // object, so the page's reference stays good.
            return std::make_pair(std::unique_ptr<CStudyParamData>(std::move(data)),
                                  std::unique_ptr<CStudyParamPage>(std::move(page)));
          },
          hasDefaults, always};
}

// The caller's variables every page may write to.
struct Targets {
  // The arrays are split by type because SetParameters takes typed pointers. The longest use of
  // this one is the "ikh" row, which takes elements 0 to 4.
  uint16_t u16[6] = {5, 6, 7, 8, 9, 10};
  int16_t i16[6] = {1, 2, 3, 4, 5, 6};
  int32_t i32[6] = {1, 2, 3, 4, 5, 6};
  // Element 0 serves the band, zigzag and channel rows, while the "par" row takes elements 1 and
  // 2.
  double d[3] = {2.0, 0.2, 0.02};
};

// Builds the rows of the table once without a study and once with one, then checks the caption,
// the Defaults button and the class made by the factory, and takes a picture. Apply is not called,
// so the rows can share one set of variables.
TEST_F(ParamPagesTest, EveryPageBuildsInBothModes) {
  Targets t;
  // Several rows repeat a Data and Page pair under another name id, because the id selects the
  // variant of labels and controls. The target lambdas capture t by reference, so t has to be
  // declared before the table and outlive it.
  const PageMaker makers[] = {
      Maker<CStdParaData, CStdParaPage>("std_momentum", 11569,
                                        [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.i32[0]); }),
      Maker<CStdParaData, CStdParaPage>("std_williams", 11658, [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1]); }),
      Maker<CStdParaData, CStdParaPage>("std_supertrend", 11652,
                                        [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1]); }),
      Maker<CStdParaData, CStdParaPage>("std_atr", 11582, [&](auto& d) { d.SetParameters(&t.u16[0]); }),
      Maker<CStdBOLBParaData, CStdBOLBParaPage>("bolb", 11629, [&](auto& d) { d.SetParameters(&t.u16[0], &t.d[0]); }),
      Maker<CStdBOLBParaData, CStdBOLBParaPage>("bolb_aroon", 11655,
                                                [&](auto& d) { d.SetParameters(&t.u16[0], &t.d[0]); }),
      Maker<CStdBOLLParaData, CStdBOLLParaPage>(
          "boll", 11572, [&](auto& d) { d.SetParameters(&t.u16[0], &t.d[0], &t.i16[0], &t.i16[1], &t.i32[0]); }),
      Maker<CStdBOLLParaData, CStdBOLLParaPage>(
          "boll_envelope", 11644,
          [&](auto& d) { d.SetParameters(&t.u16[0], &t.d[0], &t.i16[0], &t.i16[1], &t.i32[0]); }),
      Maker<CStdPARParaData, CStdPARParaPage>("par", 11571,
                                              [&](auto& d) { d.SetParameters(&t.u16[0], &t.d[1], &t.d[2]); }),
      Maker<CStdPRICEParaData, CStdPRICEParaPage>("price", 11586, [&](auto& d) { d.SetParameters(&t.i32[0]); }),
      Maker<CStdSDParaData, CStdSDParaPage>("sd", 11590,
                                            [&](auto& d) { d.SetParameters(&t.u16[0], &t.i32[0], &t.i32[1]); }),
      Maker<CStdVHFParaData, CStdVHFParaPage>("vhf", 11591, [&](auto& d) { d.SetParameters(&t.u16[0], &t.i32[0]); }),
      Maker<CStdVHFParaData, CStdVHFParaPage>("vhf_tsi", 11638,
                                              [&](auto& d) { d.SetParameters(&t.u16[0], &t.i32[0], &t.u16[1]); }),
      Maker<CStdVHFParaData, CStdVHFParaPage>("vhf_imi", 11634,
                                              [&](auto& d) { d.SetParameters(&t.u16[0], &t.i32[0]); }),
      Maker<CStdVOLParaData, CStdVOLParaPage>("vol", 11600, [&](auto& d) { d.SetParameters(&t.u16[0], &t.i32[0]); }),
      Maker<CStdZzParaData, CStdZzParaPage>("zigzag", 11620,
                                            [&](auto& d) { d.SetParameters(&t.i32[0], &t.d[0], &t.i16[0]); }),
      Maker<CStdVDParaData, CStdVDParaPage>("vd", 11625, [&](auto& d) { d.SetParameters(&t.i16[0]); }),
      Maker<CStdHPIParaData, CStdHPIParaPage>("hpi", 11627, [&](auto& d) { d.SetParameters(&t.i32[0], &t.i32[1]); }),
      Maker<CStdWAPParaData, CStdWAPParaPage>(
          "wap", 11630, [&](auto& d) { d.SetParameters(&t.i16[0], &t.i16[1], &t.i16[2]); }, false),
      Maker<CStdKCParaData, CStdKCParaPage>(
          "kc", 11622,
          [&](auto& d) { d.SetParameters(&t.i16[0], &t.i16[1], &t.i16[2], &t.d[0], &t.i16[3], &t.i16[4]); }, true,
          true),
      Maker<CStdKCParaData, CStdKCParaPage>(
          "kc_force", 11628,
          [&](auto& d) { d.SetParameters(&t.i16[0], &t.i16[1], nullptr, nullptr, nullptr, nullptr); }, true, true),
      Maker<CStdMACDParaData, CStdMACDParaPage>("macd", 11568,
                                                [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.u16[2]); }),
      Maker<CStdMACDParaData, CStdMACDParaPage>(
          "macd_smi", 11648, [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.u16[2], &t.u16[3], &t.i32[0]); }),
      Maker<CStdPOSCParaData, CStdPOSCParaPage>(
          "posc", 11581, [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.i32[0], &t.u16[2]); }),
      Maker<CStdROCParaData, CStdROCParaPage>(
          "roc_price", 11589, [&](auto& d) { d.SetParameters(&t.u16[0], &t.i32[0], &t.u16[1], &t.u16[2], &t.i32[1]); }),
      Maker<CStdROCParaData, CStdROCParaPage>("roc_pcnt", 11595,
                                              [&](auto& d) { d.SetParameters(&t.u16[0], &t.i32[0], &t.u16[1]); }),
      Maker<CStdSTOParaData, CStdSTOParaPage>(
          "sto_fast", 11565, [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.u16[2], &t.i32[0]); }),
      Maker<CStdSTOParaData, CStdSTOParaPage>(
          "sto_slow", 11566, [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.u16[2], &t.i32[0]); }),
      Maker<CStdTRIXParaData, CStdTRIXParaPage>("trix_dmi", 11570,
                                                [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1]); }),
      Maker<CStdTRIXParaData, CStdTRIXParaPage>("trix_coppock", 11654,
                                                [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.u16[2]); }),
      Maker<CStdRSIParaData, CStdRSIParaPage>("rsi", 11564,
                                              [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.i32[0]); }),
      Maker<CStdRSIParaData, CStdRSIParaPage>("rsi_spread", 11624,
                                              [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1]); }),
      Maker<CStdIKHParaData, CStdIKHParaPage>(
          "ikh", 11621, [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.u16[2], &t.u16[3], &t.u16[4]); }),
      Maker<CStdWSSParaData, CStdWSSParaPage>("wss", 11616,
                                              [&](auto& d) {
                                                // Three periods come first, then three shifts and
                                                // last the price, the same order as in
                                                // IchimokuTenkanRangeAndAlligatorShifts.
                                                d.SetParameters(&t.u16[0], &t.u16[1], &t.u16[2], &t.i32[0], &t.i32[1],
                                                                &t.i32[2], &t.i32[3]);
                                              }),
      Maker<CStdTSI2ParaData, CStdTSI2ParaPage>(
          "tsi2", 11642,
          [&](auto& d) { d.SetParameters(&t.u16[0], &t.u16[1], &t.u16[2], &t.i32[0], &t.i32[1], &t.i32[2]); }),
  };
  // One study serves the whole loop. It is declared outside so that it outlives the data objects
  // that hold its address.
  FakeStudy study;
  for (const PageMaker& maker : makers) {
    // Both entries are cast to CStudy* because a braced list in a range-for needs a single element
    // type, which nullptr and &study would not give.
    for (CStudy* owner : {static_cast<CStudy*>(nullptr), static_cast<CStudy*>(&study)}) {
      auto [data, page] = maker.make(owner, settings);
      const std::string mode = owner ? "study" : "new";
      // Adds the row and mode, for example "kc study", to failures inside this round, which would
      // otherwise all report the same line.
      SCOPED_TRACE(std::string(maker.name) + " " + mode);
      EXPECT_EQ(page->Caption().toStdString(), "Parameters");
      QPushButton* defaults = page->DefaultsButton();
      if (!maker.hasDefaults) {
        EXPECT_EQ(defaults, nullptr);
      } else if (maker.defaultsAlwaysShown) {
        EXPECT_TRUE(defaults->isVisibleTo(page.get()));
      } else {
        ASSERT_NE(defaults, nullptr);
        // For the ordinary pages the button depends on the mode: hidden for a new study, shown
        // when there is a study that can supply defaults.
        EXPECT_EQ(defaults->isVisibleTo(page.get()), owner != nullptr);
        if (owner) {
          EXPECT_EQ(defaults->text().toStdString(), "&Defaults");
        }
      }
      // Made by its class name as well.
      std::unique_ptr<CStudyParamPage> byName(CreateStudyParamPage(*data));
      // An assertion, as the next line follows the pointer. When it fails it leaves the whole
      // test, so the remaining rows are not built.
      ASSERT_NE(byName, nullptr);
      // The class names are read from the meta objects, which tells the real class behind the base
      // pointers. The factory gets nothing but the data, so this checks that it picks the same
      // page class as the row's template argument.
      EXPECT_STREQ(byName->metaObject()->className(), page->metaObject()->className());
      // The width is fixed and the height follows the layout, so variants with fewer controls may
      // give shorter pictures.
      page->resize(320, page->sizeHint().height());
      testsupport::GrabToPng(*page, std::string("pages1_") + maker.name + "_" + mode);
    }
  }
}

// ---------------------------------------------------------------------------
// The generic page

TEST_F(ParamPagesTest, GenericPageShowsEachVariantFromTheBuiltInStrings) {
  // The variables are zero, yet the pages show 9, 10, 12 and 14: in new-study mode the first
  // values come from the stored parameter strings and not from the caller.
  uint16_t period = 0, second = 0;
  int32_t third = 0;
  {
    CStdParaData data(nullptr, 11569, true);
    data.SetParameters(&period, &second, &third);
    CStdParaPage page(data, settings);
    EXPECT_EQ(EditText(page, 998), "9");
    EXPECT_EQ(EditText(page, 1465), "6");
    EXPECT_TRUE(Control<QCheckBox>(page, 1651)->isChecked());
    EXPECT_TRUE(Control<QWidget>(page, 1465)->isEnabled());
    EXPECT_EQ(Control<QLabel>(page, 1489)->text().toStdString(), "Moving Average");
    EXPECT_EQ(Control<QLabel>(page, 1399)->text().toStdString(), "Time");
    // Control 1588 belongs to the 11658 variant below, where it is the "Reversal" box.
    EXPECT_FALSE(Shown(page, 1588));
  }
  {
    CStdParaData data(nullptr, 11652, true);
    data.SetParameters(&period, &second);
    CStdParaPage page(data, settings);
    EXPECT_EQ(EditText(page, 998), "10");
    EXPECT_EQ(EditText(page, 1465), "3");
    EXPECT_EQ(Control<QLabel>(page, 1489)->text().toStdString(), "Multiplier");
    // This variant passes no third pointer, and the box that switches the second value is gone
    // with it.
    EXPECT_FALSE(Shown(page, 1651));
  }
  {
    CStdParaData data(nullptr, 11658, true);
    data.SetParameters(&period, &second);
    CStdParaPage page(data, settings);
    EXPECT_EQ(EditText(page, 998), "12");
    EXPECT_EQ(EditText(page, 1465), "6");
    EXPECT_TRUE(Shown(page, 1588));
    EXPECT_EQ(Control<QCheckBox>(page, 1588)->text().toStdString(), "Reversal");
    EXPECT_FALSE(Shown(page, 1651));
  }
  {
    CStdParaData data(nullptr, 11582, true);
    data.SetParameters(&period);
    CStdParaPage page(data, settings);
    EXPECT_EQ(EditText(page, 998), "14");
    // With the period as the sole pointer, the second value goes together with its label and both
    // check boxes.
    for (int id : {1588, 1489, 1465, 1651}) EXPECT_FALSE(Shown(page, id)) << id;
  }
}

// Study mode without a study: the page starts from the caller's variables, so third = 1 gives a
// checked box.
TEST_F(ParamPagesTest, UseBoxSwitchesTheSecondValueWithoutMarkingThePage) {
  uint16_t period = 9, second = 6;
  int32_t third = 1;
  CStdParaData data(nullptr, 11569, false);
  data.SetParameters(&period, &second, &third);
  CStdParaPage page(data, settings);
  QCheckBox* use = Control<QCheckBox>(page, 1651);
  EXPECT_TRUE(use->isChecked());
  use->click();
  EXPECT_FALSE(Control<QWidget>(page, 1465)->isEnabled());
  EXPECT_FALSE(Control<QWidget>(page, 1489)->isEnabled());
  // The click reaches the data object at once, without waiting for Apply, yet the page does not
  // count as modified.
  EXPECT_EQ(data.m_use, 0);
  EXPECT_FALSE(page.IsModified());
  SetEdit(page, 998, QStringLiteral("12"));
  // SetEdit changed the text from code, so the signal of a user's edit is sent by hand here.
  emit Control<CParamSpinEdit>(page, 998)->textEdited();
  EXPECT_TRUE(page.IsModified()) << "a period edit marks the page";
}

TEST_F(ParamPagesTest, ApplyWritesTheCallerAndSavesTheChartSection) {
  uint16_t period = 0, second = 0;
  // Starts at -1, which is neither state of the box, so the 0 found after Apply must have been
  // written.
  int32_t third = -1;
  CStdParaData momentum(nullptr, 11569, true);
  momentum.SetParameters(&period, &second, &third);
  CStdParaPage page(momentum, settings);
  SetEdit(page, 998, QStringLiteral("12"));
  SetEdit(page, 1465, QStringLiteral("5"));
  // The box starts checked from the built-in string, so this click turns it off. That gives the
  // final 0 in "12,5,0", while the switched-off second value is still written as 5.
  Control<QCheckBox>(page, 1651)->click();
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(period, 12);
  EXPECT_EQ(second, 5);
  EXPECT_EQ(third, 0);
  EXPECT_EQ(Stored(Reloaded(), "MOM"), "12,5,0");

  uint16_t atrPeriod = 0;
  CStdParaData atr(nullptr, 11582, false);
  atr.SetParameters(&atrPeriod);
  CStdParaPage atrPage(atr, settings);
  SetEdit(atrPage, 998, QStringLiteral("20"));
  ASSERT_TRUE(atrPage.Apply());
  EXPECT_EQ(atrPeriod, 20);
  // One reload serves both checks: the ATR page changed its own string, and the neighbouring
  // "4ATR" still has its built-in 14.
  const CAppSettings next = Reloaded();
  EXPECT_EQ(Stored(next, "ATR"), "20,");
  EXPECT_EQ(Stored(next, "4ATR"), "14,");
}

// The two numbers lie just outside the limits 1 and 30000, and the word gets a prompt of its own
// because it is no number at all. Both ways of leaving, OnKillActive and Apply, must refuse and
// leave the caller's 7 alone.
TEST_F(ParamPagesTest, LeavingWithAPeriodOutOfRangeKeepsThePage) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"0", "Please enter an integer between 1 and 30000."},
      {"30001", "Please enter an integer between 1 and 30000."},
      {"ten", "Please enter an integer."},
  };
  for (const auto& c : cases) {
    // Cleared per case, because the count below is exact.
    Prompts().messages.clear();
    uint16_t period = 7;
    CStdParaData data(nullptr, 11603, false);
    data.SetParameters(&period);
    CStdParaPage page(data, settings);
    SetEdit(page, 998, QString::fromLatin1(c.text));
    EXPECT_FALSE(page.OnKillActive()) << c.text;
    EXPECT_FALSE(page.Apply()) << c.text;
    EXPECT_EQ(period, 7) << "nothing written";
    // Two messages: one from OnKillActive and one from Apply, which checks the fields again by
    // itself.
    ASSERT_EQ(Prompts().messages.size(), 2u) << c.text;
    EXPECT_EQ(Prompts().messages[0].text.toStdString(), c.message);
  }
  // With no string stored the new page starts at 0, which is refused.
  settings.m_strStudyParams[kParamOSC].clear();
  uint16_t period = 0;
  CStdParaData fresh(nullptr, 11603, true);
  fresh.SetParameters(&period);
  CStdParaPage page(fresh, settings);
  EXPECT_EQ(EditText(page, 998), "0");
  Prompts().messages.clear();
  EXPECT_FALSE(page.OnKillActive());
  // One message this time, as only OnKillActive was called since the list was cleared.
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text.toStdString(), "Please enter an integer between 1 and 30000.");
}

// With third = 0 the second field starts disabled. The click makes the study fill the data with
// 10, 6 and 1, and the page then shows the new values, checks the box, enables the field and
// counts as modified.
TEST_F(ParamPagesTest, DefaultsButtonAsksTheStudy) {
  FakeStudy study;
  uint16_t period = 25, second = 4;
  int32_t third = 0;
  CStdParaData data(&study, 11569, false);
  data.SetParameters(&period, &second, &third);
  CStdParaPage page(data, settings);
  EXPECT_FALSE(Control<QWidget>(page, 1465)->isEnabled());
  page.DefaultsButton()->click();
  EXPECT_EQ(study.asked, 1);
  EXPECT_EQ(EditText(page, 998), "10");
  EXPECT_TRUE(Control<QCheckBox>(page, 1651)->isChecked());
  EXPECT_TRUE(Control<QWidget>(page, 1465)->isEnabled());
  EXPECT_TRUE(page.IsModified());
  EXPECT_EQ(period, 25) << "only Apply writes to the study";
}

// ---------------------------------------------------------------------------
// Period and price pages

TEST_F(ParamPagesTest, BollingerShowsTheBuiltInStringAndWritesTwoDecimals) {
  // The caller's variables are filled by Apply. Until then the page shows the stored string, not
  // these starting values.
  uint16_t period = 0;
  double deviation = 0;
  int16_t shift = 9, method = 9;
  int32_t price = 0;
  CStdBOLLParaData data(nullptr, 11572, true);
  data.SetParameters(&period, &deviation, &shift, &method, &price);
  CStdBOLLParaPage page(data, settings);
  EXPECT_EQ(EditText(page, 998), "21");
  EXPECT_EQ(EditText(page, 1479), "2");
  EXPECT_EQ(EditText(page, 1480), "0");
  EXPECT_EQ(Control<QComboBox>(page, 1481)->currentText().toStdString(), "SIMPLE");
  EXPECT_EQ(Control<QComboBox>(page, 1409)->currentText().toStdString(), "Close");
  ASSERT_TRUE(page.Apply());
  // The edit shows "2" but the string holds "2.00", so the two decimals are added on saving. The 3
  // is the price shown as "Close", and the same number reaches the caller's variable.
  EXPECT_EQ(Stored(Reloaded(), "BOLL"), "21,2.00,0,0,3,");
  EXPECT_EQ(price, 3);
  EXPECT_DOUBLE_EQ(deviation, 2.0);

  CStdBOLLParaData envelope(nullptr, 11644, true);
  // The same five pointers as above, so the hidden controls 1480 and 1485 are due to the name id
  // and not to a missing pointer.
  envelope.SetParameters(&period, &deviation, &shift, &method, &price);
  CStdBOLLParaPage envelopePage(envelope, settings);
  EXPECT_EQ(Control<QLabel>(envelopePage, 1484)->text().toStdString(), "Vertical(%)");
  EXPECT_FALSE(Shown(envelopePage, 1480));
  EXPECT_FALSE(Shown(envelopePage, 1485));
}

TEST_F(ParamPagesTest, NumberFieldsRefuseTextAndRanges) {
  double amount = 0;
  int32_t price = 0;
  int16_t method = 0;
  CStdZzParaData zigzag(nullptr, 11620, true);
  zigzag.SetParameters(&price, &amount, &method);
  CStdZzParaPage page(zigzag, settings);
  EXPECT_EQ(Control<QComboBox>(page, 1409)->count(), 5) << "four prices and High&Low";
  EXPECT_TRUE(Control<QRadioButton>(page, 1438)->isChecked()) << "method 0 is Percent";
  // Zero falls below the lower limit of 0.00001, while "x" is refused as no number at all. The two
  // failures leave one message apiece, and the valid 2.5 adds none.
  SetEdit(page, 1541, QStringLiteral("0"));
  EXPECT_FALSE(page.OnKillActive());
  SetEdit(page, 1541, QStringLiteral("x"));
  EXPECT_FALSE(page.OnKillActive());
  SetEdit(page, 1541, QStringLiteral("2.5"));
  EXPECT_TRUE(page.OnKillActive());
  ASSERT_EQ(Prompts().messages.size(), 2u);
  EXPECT_EQ(Prompts().messages[0].text.toStdString(), "Please enter a number between 0.00001 and 9000000.");
  EXPECT_EQ(Prompts().messages[1].text.toStdString(), "Please enter a number.");
  // Leaving the page is enough to carry the text into the data object; Apply was not called.
  EXPECT_DOUBLE_EQ(zigzag.m_reversalAmount, 2.5);

  // An unchecked period still has to fit the caller's 16 bits.
  Prompts().messages.clear();
  uint16_t period = 5;
  int32_t deviation = 0;
  CStdSDParaData sd(nullptr, 11590, false);
  sd.SetParameters(&period, &deviation, &price);
  CStdSDParaPage sdPage(sd, settings);
  // 70000 does not fit 16 bits and would wrap to 70000 - 65536 = 4464 if it were stored unchecked.
  // The upper limit is therefore 65535 here, not the 30000 of the generic page.
  SetEdit(sdPage, 983, QStringLiteral("70000"));
  EXPECT_FALSE(sdPage.Apply());
  EXPECT_EQ(period, 5);
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text.toStdString(), "Please enter an integer between 0 and 65535.");
}

TEST_F(ParamPagesTest, PivotPointPageWritesTheShiftOnly) {
  int32_t shift = 0;
  // Built without a study, name id or mode, unlike the other data classes in these tests.
  CStdCDPParaData data;
  data.SetParameters(&shift);
  CStdCDPParaPage page(data, settings);
  EXPECT_EQ(Control<QLabel>(page, 1485)->text().toStdString(), "Horizontal");
  // A negative number is valid for this field, since it is a shift and not a period.
  SetEdit(page, 1435, QStringLiteral("-250"));
  emit Control<CParamSpinEdit>(page, 1435)->textEdited();
  EXPECT_TRUE(page.IsModified());
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(shift, -250);
  // The test does not save anything else, so a settings file in the home folder could have come
  // only from this Apply.
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "settings.reg")) << "the Chart section is not saved";
}

TEST_F(ParamPagesTest, WeightedAveragePriceStartsModifiedWithThePeriodSwitchedByUse) {
  int16_t price = 0, period = 0, use = 0;
  CStdWAPParaData data(nullptr, 11630, true);
  data.SetParameters(&price, &period, &use);
  CStdWAPParaPage page(data, settings);
  EXPECT_EQ(Control<QComboBox>(page, 1409)->currentText().toStdString(), "Close");
  EXPECT_EQ(EditText(page, 998), "30");
  EXPECT_FALSE(Control<QCheckBox>(page, 1651)->isChecked());
  EXPECT_FALSE(Control<QWidget>(page, 998)->isEnabled());
  // Holds before anything has been touched, whereas the generic page starts unmodified.
  EXPECT_TRUE(page.IsModified());
  Control<QCheckBox>(page, 1651)->click();
  EXPECT_TRUE(Control<QWidget>(page, 998)->isEnabled());
  ASSERT_TRUE(page.Apply());
  // The click turned the box on, so the string reads price 3 for "Close", period 30 and use 1.
  EXPECT_EQ(Stored(Reloaded(), "WAP"), "3,30,1,");
  EXPECT_EQ(use, 1);
}

TEST_F(ParamPagesTest, KeltnerDefaultsWithoutAStudyAndForceIndexControls) {
  int16_t period = 0, method = 0, price = 0, channelPeriod = 0, channelMethod = 0;
  double deviation = 0;
  CStdKCParaData kc(nullptr, 11622, true);
  kc.SetParameters(&period, &method, &price, &deviation, &channelPeriod, &channelMethod);
  CStdKCParaPage page(kc, settings);
  SetEdit(page, 998, QStringLiteral("50"));
  // No study is attached, so the defaults must come from the page's side. The 50 typed before
  // shows that the click really replaces the field.
  page.DefaultsButton()->click();
  EXPECT_EQ(EditText(page, 998), "10");
  EXPECT_EQ(Control<QComboBox>(page, 1409)->currentText().toStdString(), "Typical Price");
  EXPECT_EQ(Control<QComboBox>(page, 1481)->currentText().toStdString(), "EXPONENTIAL");
  EXPECT_TRUE(page.IsModified());
  ASSERT_TRUE(page.Apply());
  // The deviation is saved here with six decimals, where the Bollinger page saves two.
  EXPECT_EQ(Stored(Reloaded(), "KC"), "10,2,5,1.000000,10,0,");

  CStdKCParaData fi(nullptr, 11628, true);
  // Four pointers are null because this variant has just a period and a method, and those are the
  // two fields that stay visible.
  fi.SetParameters(&period, &method, nullptr, nullptr, nullptr, nullptr);
  CStdKCParaPage fiPage(fi, settings);
  for (int id : {1487, 1409, 1484, 1479, 1485, 1480, 1718, 1719}) EXPECT_FALSE(Shown(fiPage, id)) << id;
  EXPECT_TRUE(Shown(fiPage, 998));
  EXPECT_TRUE(Shown(fiPage, 1481));
}

// ---------------------------------------------------------------------------
// Multi-period pages

TEST_F(ParamPagesTest, SmiShowsItsAppliedValuesInTheNextNewStudy) {
  // The first page lives in its own block and is gone before the second is built, so the values
  // must travel through the shared settings object.
  uint16_t p1 = 0, p2 = 0, smoothing = 0, maPeriod = 0;
  int32_t use = 0;
  {
    CStdMACDParaData data(nullptr, 11648, true);
    data.SetParameters(&p1, &p2, &smoothing, &maPeriod, &use);
    CStdMACDParaPage page(data, settings);
    EXPECT_EQ(Control<QLabel>(page, 1488)->text().toStdString(), "Period");
    EXPECT_EQ(Control<QLabel>(page, 1490)->text().toStdString(), "2nd Smoothing Constant");
    // The built-in string has the average switched off, so its period cannot be edited until the
    // box is clicked.
    EXPECT_FALSE(Control<QWidget>(page, 1467)->isEnabled());
    Control<QCheckBox>(page, 1651)->click();
    EXPECT_TRUE(Control<QWidget>(page, 1467)->isEnabled());
    SetEdit(page, 1467, QStringLiteral("8"));
    ASSERT_TRUE(page.Apply());
  }
  EXPECT_EQ(maPeriod, 8);
  EXPECT_EQ(use, 1);
  CStdMACDParaData next(nullptr, 11648, true);
  next.SetParameters(&p1, &p2, &smoothing, &maPeriod, &use);
  CStdMACDParaPage page(next, settings);
  EXPECT_EQ(EditText(page, 1464), "9");
  EXPECT_EQ(EditText(page, 1467), "8");
  EXPECT_TRUE(Control<QCheckBox>(page, 1651)->isChecked());

  CStdMACDParaData macd(nullptr, 11568, false);
  // The pointers after the second are left at their defaults, and the page hides the field that
  // has no target.
  macd.SetParameters(&p1, &p2);
  CStdMACDParaPage macdPage(macd, settings);
  EXPECT_FALSE(Shown(macdPage, 1466)) << "no smoothing pointer";
  EXPECT_EQ(Control<QLabel>(macdPage, 1488)->text().toStdString(), "Time1");
}

TEST_F(ParamPagesTest, PriceOscAndRateOfChangeVariants) {
  uint16_t shortPeriod = 0, longPeriod = 0, maMethod = 0, maPeriod = 0;
  int32_t method = 0, use = 0;
  CStdPOSCParaData posc(nullptr, 11581, true);
  posc.SetParameters(&shortPeriod, &longPeriod, &method, &maMethod);
  CStdPOSCParaPage poscPage(posc, settings);
  EXPECT_EQ(EditText(poscPage, 1435), "10");
  EXPECT_EQ(EditText(poscPage, 1436), "30");
  EXPECT_TRUE(Control<QRadioButton>(poscPage, 1438)->isChecked());
  EXPECT_EQ(Control<QComboBox>(poscPage, 1630)->currentText().toStdString(), "SMA");

  CStdROCParaData proc(nullptr, 11589, true);
  proc.SetParameters(&shortPeriod, &method, &maMethod, &maPeriod, &use);
  CStdROCParaPage procPage(proc, settings);
  EXPECT_TRUE(Shown(procPage, 1651));
  EXPECT_TRUE(Shown(procPage, 1465));
  CStdROCParaData vroc(nullptr, 11601, true);
  // The same five pointers as for 11589, so it is the name id that removes the average's controls.
  vroc.SetParameters(&shortPeriod, &method, &maMethod, &maPeriod, &use);
  CStdROCParaPage vrocPage(vroc, settings);
  EXPECT_FALSE(Shown(vrocPage, 1651));
  EXPECT_FALSE(Shown(vrocPage, 1465));
  ASSERT_TRUE(vrocPage.Apply());
  // The string has three values although five pointers were given: the hidden average is not saved
  // for this variant.
  EXPECT_EQ(Stored(Reloaded(), "VROC"), "12,0,0,");
}

TEST_F(ParamPagesTest, RsiAndSpreadVariants) {
  uint16_t period = 0, maPeriod = 0;
  int32_t maMethod = 0;
  {
    CStdRSIParaData rsi(nullptr, 11564, true);
    rsi.SetParameters(&period, &maPeriod, &maMethod);
    CStdRSIParaPage page(rsi, settings);
    SetEdit(page, 1464, QStringLiteral("14"));
    SetEdit(page, 1465, QStringLiteral("9"));
    // The list position is what gets chosen, and the next page must show the entry at that
    // position, "WMA", again.
    Control<QComboBox>(page, 1606)->setCurrentIndex(2);
    ASSERT_TRUE(page.Apply());
  }
  CStdRSIParaData next(nullptr, 11564, true);
  next.SetParameters(&period, &maPeriod, &maMethod);
  CStdRSIParaPage page(next, settings);
  EXPECT_EQ(EditText(page, 1464), "14");
  EXPECT_EQ(EditText(page, 1465), "9");
  EXPECT_EQ(Control<QComboBox>(page, 1606)->currentText().toStdString(), "WMA");

  CStdRSIParaData spread(nullptr, 11624, true);
  spread.SetParameters(&period, &maPeriod);
  CStdRSIParaPage spreadPage(spread, settings);
  EXPECT_FALSE(Shown(spreadPage, 1531));
  EXPECT_FALSE(Shown(spreadPage, 1464));
  SetEdit(spreadPage, 1464, QStringLiteral("0"));  // hidden: not checked
  ASSERT_TRUE(spreadPage.Apply());
  // The single saved number is 12, so the 0 typed into the hidden field neither stopped Apply nor
  // reached the string.
  EXPECT_EQ(Stored(Reloaded(), "Spread"), "12,");
}

// Tries limits from both sides: 401 is refused and 400 passes, while field 1577 of the same page
// takes 9999. The limit of 400 therefore belongs to field 1573 and not to the page.
TEST_F(ParamPagesTest, IchimokuTenkanRangeAndAlligatorShifts) {
  uint16_t v[5] = {};
  CStdIKHParaData ikh(nullptr, 11621, true);
  ikh.SetParameters(&v[0], &v[1], &v[2], &v[3], &v[4]);
  CStdIKHParaPage page(ikh, settings);
  SetEdit(page, 1573, QStringLiteral("401"));
  EXPECT_FALSE(page.OnKillActive());
  SetEdit(page, 1573, QStringLiteral("400"));
  SetEdit(page, 1577, QStringLiteral("9999"));
  EXPECT_TRUE(page.OnKillActive());
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text.toStdString(), "Please enter an integer between 1 and 400.");

  Prompts().messages.clear();
  uint16_t periods[3] = {};
  int32_t shifts[3] = {}, price = 0;
  CStdWSSParaData wss(nullptr, 0, true);
  wss.SetParameters(&periods[0], &periods[1], &periods[2], &shifts[0], &shifts[1], &shifts[2], &price);
  CStdWSSParaPage wssPage(wss, settings);
  // Both ends of the shift range, -10000 and 10000, are accepted and reach the caller with their
  // sign. One step further, 10001, is refused with a single message.
  SetEdit(wssPage, 1467, QStringLiteral("-10000"));
  SetEdit(wssPage, 1468, QStringLiteral("10000"));
  EXPECT_TRUE(wssPage.Apply());
  EXPECT_EQ(shifts[0], -10000);
  EXPECT_EQ(shifts[1], 10000);
  SetEdit(wssPage, 1469, QStringLiteral("10001"));
  EXPECT_FALSE(wssPage.Apply());
  EXPECT_EQ(Prompts().messages.size(), 1u);
}

TEST_F(ParamPagesTest, TrixLabelsAndThirdPeriodByNameId) {
  uint16_t p[3] = {};
  CStdTRIXParaData dmi(nullptr, 11570, true);
  dmi.SetParameters(&p[0], &p[1]);
  CStdTRIXParaPage dmiPage(dmi, settings);
  EXPECT_EQ(Control<QLabel>(dmiPage, 1488)->text().toStdString(), "ADX Time");
  EXPECT_EQ(Control<QLabel>(dmiPage, 1489)->text().toStdString(), "DX Time");
  EXPECT_FALSE(Shown(dmiPage, 1466));

  FakeStudy study;
  CStdTRIXParaData uos(&study, 11635, false);
  // In study mode the page reads these variables, so the third field shows 28.
  p[0] = 7, p[1] = 14, p[2] = 28;
  uos.SetParameters(&p[0], &p[1], &p[2]);
  CStdTRIXParaPage uosPage(uos, settings);
  EXPECT_TRUE(Shown(uosPage, 1466));
  EXPECT_EQ(EditText(uosPage, 1466), "28");
  EXPECT_EQ(Control<QLabel>(uosPage, 1489)->text().toStdString(), "Middle-Time");
  uosPage.DefaultsButton()->click();
  // FakeStudy sets just the first period for this kind of data, hence 33 in field 1464.
  EXPECT_EQ(EditText(uosPage, 1464), "33");
}

}  // namespace CV_TEST_NS
