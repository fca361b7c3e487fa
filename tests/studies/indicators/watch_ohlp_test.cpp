// Open, high, low and previous close: field updates through the quote item
// table and the option field table, symbol changes, the study's lifetime
// against late updates, its file block and its drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "store/items/quote_item_table.h"
#include "store/option_fixture.h"
#include "store/options/field_subscription_table.h"
#include "store/store_fixture.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_ohlp.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using studykit::AppendRaw;
using studykit::LoadBlock;
using studykit::MakeSeries;
using studykit::StoreBlock;

constexpr int D = CQuoteItemTable::kDerivedArray;

std::unique_ptr<CPriceSeries> SeriesOf(const std::string& symbol) {
  auto series = MakeSeries({{10, 11, 9, 10}, {10, 12, 8, 11}});
  series->SetSymbol(symbol);
  return series;
}

void ExpectValues(const CStudyOHLP& study, const std::vector<double>& expected, const std::string& what) {
  for (int n = 0; n < CStudyOHLP::kLevels; ++n)
    EXPECT_EQ(study.GetLevel(n).value, expected[static_cast<size_t>(n)]) << what << " level " << n;
}

class OHLPStore : public storetest::StoreFixture {
 protected:
  // One update of the feed character a quote field is derived from, as a
  // received record delivers it (the symbols' layouts carry "045O").
  void Update(const std::string& symbol, int fieldId, const std::string& text) {
    // Items are keyed by the record's padded code.
    const CSymbolRecord* record = directory->Find(symbol);
    const std::string code = record ? record->GetCode() : symbol;
    int feedChar = 0;
    switch (fieldId) {
      case 153: feedChar = '0'; break;
      case 144: feedChar = '4'; break;
      case 145: feedChar = '5'; break;
      case 154: feedChar = 'O'; break;
      default: table->SetDerivedValue(code, fieldId, text, 1); return;
    }
    table->SetFieldValue(code, feedChar, text, 1);
  }
};

TEST_F(OHLPStore, EachFieldMovesItsOwnLevel) {
  AddSymbol("0005", "045O");
  auto series = SeriesOf("0005");
  CStudyOHLP study(nullptr, series.get(), 0);
  study.SetStudyData();
  EXPECT_EQ(study.GetWatchedSymbol(), "0005");
  EXPECT_EQ(table->GetAttachCount(D), 4);
  struct Step {
    int field;
    const char* text;
    std::vector<double> after;
  };
  const Step steps[] = {
      {154, "63.5", {63.5, 0, 0, 0}},
      {144, "64.25", {63.5, 64.25, 0, 0}},
      {145, "62.05", {63.5, 64.25, 62.05, 0}},
      {153, "63", {63.5, 64.25, 62.05, 63}},
      {144, "64.5", {63.5, 64.5, 62.05, 63}},
      // Texts that are no level leave the line where it was.
      {145, "0", {63.5, 64.5, 62.05, 63}},
      {145, "", {63.5, 64.5, 62.05, 63}},
      {145, "n/a", {63.5, 64.5, 62.05, 63}},
      {145, "-3", {63.5, 64.5, 62.05, 63}},
      {145, "0.00000001", {63.5, 64.5, 62.05, 63}},
      {145, "nan", {63.5, 64.5, 62.05, 63}},
      {145, "inf", {63.5, 64.5, 62.05, 63}},
      {145, "1e400", {63.5, 64.5, 62.05, 63}},
      // Other fields of the symbol are not watched.
      {129, "70", {63.5, 64.5, 62.05, 63}},
      {145, "61.95", {63.5, 64.5, 61.95, 63}},
  };
  for (const Step& s : steps) {
    Update("0005", s.field, s.text);
    ExpectValues(study, s.after, std::to_string(s.field) + "=\"" + s.text + "\"");
  }
}

TEST_F(OHLPStore, ValuesAlreadyHeldArriveAtOnce) {
  AddSymbol("0005", "045O");
  // A quote page watches the fields first and their values come in.
  const std::string code = directory->Find("0005")->GetCode();
  auto page = storetest::NewLog();
  for (int field : {144, 153}) table->WatchField(code, field, storetest::MakeWatcher(9999, page));
  Update("0005", 144, "12.5");
  Update("0005", 153, "11.75");
  auto series = SeriesOf("0005");
  CStudyOHLP study(nullptr, series.get(), 0);
  study.SetStudyData();
  ExpectValues(study, {0, 12.5, 0, 11.75}, "held values");
}

TEST(OHLPValues, FieldTextsAsLevels) {
  // Read as C texts whatever the program's locale: "." is the only point.
  const std::pair<const char*, double> accepted[] = {
      {"64.25", 64.25}, {" 7.5", 7.5}, {"1e2", 100}, {"0.000001", 0.000001}, {"12.5 ", 12.5}};
  for (const auto& [text, value] : accepted) {
    double parsed = 0;
    EXPECT_TRUE(CStudyOHLP::ParseLevelText(text, parsed)) << text;
    EXPECT_EQ(parsed, value) << text;
  }
  for (const char* text : {"", "0", "-1", "0.0000001", "abc", "nan", "-inf", "inf", "1e999", ",5"}) {
    double parsed = 42;
    EXPECT_FALSE(CStudyOHLP::ParseLevelText(text, parsed)) << text;
    EXPECT_EQ(parsed, 42) << text;
  }
}

TEST_F(OHLPStore, ASymbolChangeDropsTheOldFieldsAndLevels) {
  AddSymbol("0005", "045O");
  AddSymbol("0006", "045O");
  auto series = SeriesOf("0005");
  CStudyOHLP study(nullptr, series.get(), 0);
  study.SetStudyData();
  const int32_t firstClient = study.GetClientId();
  Update("0005", 154, "63.5");
  Update("0005", 144, "64");
  series->SetSymbol("0006");
  study.SetStudyData();
  EXPECT_NE(study.GetClientId(), firstClient);
  // Not drawn until the new symbol's fields deliver.
  ExpectValues(study, {0, 0, 0, 0}, "after the change");
  EXPECT_EQ(table->GetAttachCount(D), 4);
  Update("0005", 154, "99");
  ExpectValues(study, {0, 0, 0, 0}, "old symbol's update");
  Update("0006", 154, "7.5");
  ExpectValues(study, {7.5, 0, 0, 0}, "new symbol's update");
  // The same symbol again keeps its levels.
  study.SetStudyData();
  ExpectValues(study, {7.5, 0, 0, 0}, "same symbol again");
  EXPECT_EQ(table->GetAttachCount(D), 4);
}

TEST_F(OHLPStore, SavedValuesShowUntilLiveOnesCome) {
  AddSymbol("0005", "045O");
  CStudyOHLP saved;
  saved.OnLiveValue("", 154, 1, "50");
  saved.OnLiveValue("", 144, 1, "55");
  auto loaded = studykit::RoundTrip(saved);
  auto series = SeriesOf("0005");
  loaded->SetSeries(series.get());
  loaded->SetStudyData();
  ExpectValues(*loaded, {50, 55, 0, 0}, "after the first computation");
  Update("0005", 144, "56");
  ExpectValues(*loaded, {50, 56, 0, 0}, "after a live high");
}

TEST_F(OHLPStore, ADeletedStudyIsNeverReached) {
  AddSymbol("0005", "045O");
  auto series = SeriesOf("0005");
  auto study = std::make_unique<CStudyOHLP>(nullptr, series.get(), 0);
  study->SetStudyData();
  Update("0005", 154, "63.5");
  study.reset();
  EXPECT_EQ(table->GetAttachCount(D), 0);
  for (int field : {154, 144, 145, 153}) Update("0005", field, "70");
}

TEST_F(OHLPStore, AWatcherLeftBehindStaysSilent) {
  // The record goes from the directory before the study does: the study
  // still takes back every watcher it handed over, by the code it used.
  AddSymbol("0005", "045O");
  const std::string code = directory->Find("0005")->GetCode();
  auto series = SeriesOf("0005");
  auto study = std::make_unique<CStudyOHLP>(nullptr, series.get(), 0);
  study->SetStudyData();
  EXPECT_EQ(table->GetAttachCount(D), CStudyOHLP::kLevels);
  directory->Remove("0005");
  study.reset();
  EXPECT_EQ(table->GetAttachCount(D), 0);

  // A watcher the study did not take back (another client id) stays in the
  // table, but from the study's next subscription on it reaches it no more,
  // nor after the study is gone.
  AddSymbol("0005", "045O");
  auto again = std::make_unique<CStudyOHLP>(nullptr, series.get(), 0);
  auto probe = std::make_unique<COHLPWatcher>(again->GetClientId());
  probe->SetStudy(again.get());
  const COHLPWatcher* leftBehind = probe.get();
  table->WatchField(code, 154, std::move(probe));
  EXPECT_EQ(leftBehind->GetStudy(), again.get());
  again->SetStudyData();
  EXPECT_EQ(leftBehind->GetStudy(), nullptr);
  EXPECT_EQ(table->GetAttachCount(D), 1 + CStudyOHLP::kLevels);
  again.reset();
  ASSERT_EQ(table->GetAttachCount(D), 1) << "the watcher left behind is still walked by updates";
  EXPECT_EQ(leftBehind->GetStudy(), nullptr);
  table->SetFieldValue(code, 'O', "71", 1);
}

TEST_F(OHLPStore, NothingIsSubscribedWhenItCannotBe) {
  AddSymbol("0005", "045O");
  struct Case {
    const char* what;
    std::string symbol;
    bool ready;
  };
  const Case cases[] = {
      {"offline", "0005", false},
      {"no record", "0099", true},
      {"empty symbol", "", true},
  };
  for (const Case& c : cases) {
    runTime.dataManagersReady = c.ready;
    auto series = SeriesOf(c.symbol);
    CStudyOHLP study(nullptr, series.get(), 0);
    study.SetStudyData();
    EXPECT_EQ(table->GetAttachCount(D), 0) << c.what;
  }
  runTime.dataManagersReady = true;
  // An option without an option table: nothing, not even the quote table.
  AddSymbol("OPT1", "045O", 1, 'O');
  auto series = SeriesOf("OPT1");
  CStudyOHLP study(nullptr, series.get(), 0);
  study.SetStudyData();
  EXPECT_EQ(table->GetAttachCount(D), 0);
}

class OHLPOptions : public optiontest::OptionFixture {};

TEST_F(OHLPOptions, AnOptionGoesThroughTheFieldTableWithItsCode) {
  AddOption("HSI25000C5", {{'1', 8}, {'2', 8}, {'4', 8}, {'5', 8}}, 4101);
  auto series = SeriesOf("HSI25000C5");
  auto study = std::make_unique<CStudyOHLP>(nullptr, series.get(), 0);
  study->SetStudyData();
  for (uint16_t field : CStudyOHLP::kFieldIds) EXPECT_EQ(opt->GetWatcherCount("HSI25000C5", field), 1u) << field;
  EXPECT_EQ(table->GetAttachCount(D), 0);
  opt->NotifyField("HSI25000C5", 144, "812", 1);
  opt->NotifyField("HSI25000C5", 153, "790.5", 1);
  ExpectValues(*study, {0, 812, 0, 790.5}, "option fields");
  study.reset();
  for (uint16_t field : CStudyOHLP::kFieldIds) EXPECT_EQ(opt->GetWatcherCount("HSI25000C5", field), 0u) << field;
  opt->NotifyField("HSI25000C5", 144, "813", 1);
}

// ---- file block ----

std::string BaseBlock() {
  CStudyOHLP plain;
  const std::string whole = StoreBlock(plain);
  return whole.substr(0, whole.size() - (16 + 4 * 14));
}

TEST(OHLPFile, HandWrittenBlocks) {
  // The tagged block: values and 16-bit styles, colour and type sign-extended.
  std::string tagged = BaseBlock();
  tagged +=
      studykit::Bytes({0xDA, 0x06, 0x0D, 0xDE, 0x22, 0x04, 0x22, 0x44, 0xB3, 0x18, 0x9A, 0x61, 0x3F, 0xA5, 0x90, 0x6D});
  const double values[] = {63.5, 64.25, 62, 63};
  const int16_t colours[] = {7, 8, -1, 27};
  const int16_t widths[] = {1, 2, 3, 4};
  const int16_t types[] = {0, 2, 5, -2};
  for (int n = 0; n < 4; ++n) {
    AppendRaw(tagged, values[n]);
    AppendRaw(tagged, colours[n]);
    AppendRaw(tagged, widths[n]);
    AppendRaw(tagged, types[n]);
  }
  CStudyOHLP loaded;
  EXPECT_EQ(LoadBlock(loaded, tagged + "XY"), 2u);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(loaded.GetLevel(n).value, values[n]) << n;
    EXPECT_EQ(loaded.GetLevel(n).style.color, colours[n]) << n;
    EXPECT_EQ(loaded.GetLevel(n).style.width, widths[n]) << n;
    EXPECT_EQ(loaded.GetLevel(n).style.lineType, types[n]) << n;
  }

  // The older block: four values, styles keep the type's defaults.
  std::string older = BaseBlock();
  for (double v : {1.5, 2.5, 0.5, 1.0}) AppendRaw(older, v);
  CStudyOHLP fresh;
  CStudyOHLP old;
  EXPECT_EQ(LoadBlock(old, older), 0u);
  ExpectValues(old, {1.5, 2.5, 0.5, 1.0}, "older block");
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(old.GetLevel(n).style.color, fresh.GetLevel(n).style.color) << n;
    EXPECT_EQ(old.GetLevel(n).style.width, fresh.GetLevel(n).style.width) << n;
  }

  // Truncated and non-finite.
  CStudyOHLP truncated;
  EXPECT_THROW(LoadBlock(truncated, tagged.substr(0, tagged.size() - 3)), CArchiveException);
  std::string odd = BaseBlock();
  for (double v : {std::nan(""), HUGE_VAL, 2.0, 3.0}) AppendRaw(odd, v);
  CStudyOHLP oddStudy;
  LoadBlock(oddStudy, odd);
  ExpectValues(oddStudy, {0, 0, 2, 3}, "non-finite values");

  // Round trip.
  auto copy = studykit::RoundTrip(loaded);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(copy->GetLevel(n).value, values[n]) << n;
    EXPECT_EQ(copy->GetLevel(n).style.lineType, types[n]) << n;
  }
}

TEST(OHLPFactory, MadeWithoutParameters) {
  auto made = MakeStudy(586, 0, nullptr, nullptr, true);
  ASSERT_NE(dynamic_cast<CStudyOHLP*>(made.get()), nullptr);
  EXPECT_EQ(made->GetTitle(), "OHLP");
  EXPECT_EQ(made->GetNameId(), 11647);
}

// ---- drawing ----

TEST(OHLPDraw, LinesLegendHitsAndStrictBounds) {
  studykit::StudyChart chart(MakeSeries({{10, 11, 9, 10}, {10, 12, 8, 11}, {11, 13, 10, 12}}));
  auto& study = chart.Attach(std::make_unique<CStudyOHLP>());
  int32_t x = 0;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(studykit::AllTexts(chart.dc), "Open 0.000000  |High 0.000000  |Low 0.000000  |P.Close 0.000000  |");
  chart.dc.calls.clear();
  study.Draw(chart.dc);
  EXPECT_TRUE(chart.dc.Segments().empty());

  study.OnLiveValue("", 154, 1, "100");
  study.OnLiveValue("", 144, 1, "120.5");
  study.OnLiveValue("", 145, 1, "95");
  study.OnLiveValue("", 153, 1, "99.75");
  study.OnLiveValue("", 129, 1, "7");
  ExpectValues(study, {100, 120.5, 95, 99.75}, "direct values");
  for (int side = 0; side < 2; ++side) {
    chart.chart->SetMaxValue(side, 1000);
    chart.chart->SetMinValue(side, 0);
  }
  chart.dc.calls.clear();
  study.Draw(chart.dc);
  const auto lines = chart.dc.HorizontalSegments();
  ASSERT_EQ(lines.size(), 4u);
  const double expected[] = {100, 120.5, 95, 99.75};
  for (size_t n = 0; n < 4; ++n) EXPECT_EQ(lines[n].a.y, chart.Y(expected[n])) << n;
  EXPECT_TRUE(chart.dc.Texts().empty());

  chart.dc.calls.clear();
  x = 0;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(studykit::AllTexts(chart.dc), "Open 100.000  |High 120.500  |Low 95.0000  |P.Close 99.7500  |");

  // Hits: 2 px away from the open, also 1 px from P.Close (99.75 rounds to
  // the same row): the first in order wins; 3 px is no hit.
  EXPECT_TRUE(study.HitTest({50, chart.Y(100) - 2}, 0));
  EXPECT_EQ(study.GetDragLevel(), CStudyOHLP::kOpen);
  EXPECT_TRUE(study.HitTest({50, chart.Y(95) + 2}, 0));
  EXPECT_EQ(study.GetDragLevel(), CStudyOHLP::kLow);
  EXPECT_FALSE(study.HitTest({50, chart.Y(95) + 3}, 0));
  EXPECT_EQ(study.GetDragLevel(), -1);

  // One scale side: levels on the bounds are left out.
  chart.view.SetSeriesScaleSide(0, 11);
  study.SetScaleSide(11);
  chart.chart->SetMaxValue(1, 120.5);
  chart.chart->SetMinValue(1, 95);
  chart.dc.calls.clear();
  study.Draw(chart.dc);
  EXPECT_EQ(chart.dc.HorizontalSegments().size(), 2u);
}

}  // namespace CV_TEST_NS
