// The monitor grid's own cell controls: the rise/fall memory of the arrow
// cells, the server-data edit's field characters and checks, and the input
// dialog that asks for the new value.
#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "pages/monitor/ui/cell_controls.h"
#include "pages/monitor/ui/common_input_dlg.h"
#include "pages/monitor/ui/server_data_edit.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

TEST(MonitorCellControls, ArrowFollowsTheDirectionOfTheLastChange) {
  struct Step {
    const char* text;
    EGridArrow arrow;
    double previous;
  };
  // One row of a last-trade cell, value by value.
  const Step steps[] = {
      {"10.00", EGridArrow::None, 10.0},   // the first value shows no arrow
      {"10.50", EGridArrow::Rise, 10.5},   // higher: rise
      {"10.50", EGridArrow::Rise, 10.5},   // unchanged: the arrow stays
      {"0", EGridArrow::Rise, 10.5},       // zero changes nothing
      {"n/a", EGridArrow::Rise, 10.5},     // no number changes nothing
      {" 10.2K", EGridArrow::Fall, 10.2},  // leading blanks skipped, K ignored; lower: fall
      {"", EGridArrow::None, 0.0},         // empty: forgotten
      {"9.00", EGridArrow::None, 9.0},     // so the next value is a first one again
      {"-1.5", EGridArrow::Fall, -1.5},
      {"+2", EGridArrow::Fall, 2.0},  // after a value at or below 0 nothing is compared
  };
  // The floating grid's control shows the same arrows; only its cells
  // take typing.
  CCVBitmapCtrl pagePrice(CCVBitmapCtrl::kPriceWindow, CCVBitmapCtrl::kThinArrows);
  CCVBitmapCtrl2 floatPrice(CCVBitmapCtrl::kPriceWindow, CCVBitmapCtrl::kThinArrows);
  EXPECT_TRUE(pagePrice.IsEditReadOnly());
  EXPECT_FALSE(floatPrice.IsEditReadOnly());
  for (CCVBitmapCtrl* control : {static_cast<CCVBitmapCtrl*>(&pagePrice), static_cast<CCVBitmapCtrl*>(&floatPrice)}) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.text);
      EXPECT_EQ(control->OnCellText(7, step.text), step.arrow);
      EXPECT_DOUBLE_EQ(control->PreviousValue(7), step.previous);
    }
  }
  CCVBitmapCtrl& price = pagePrice;
  // Rows are apart; a reset row starts again; row 0 and rows past the page's limit are no rows.
  EXPECT_EQ(price.OnCellText(8, "5"), EGridArrow::None);
  EXPECT_EQ(price.OnCellText(8, "6"), EGridArrow::Rise);
  EXPECT_EQ(price.RowPicture(8), CCVBitmapCtrl::kThinArrows);
  price.ResetRow(8);
  EXPECT_EQ(price.RowPicture(8), 0);
  EXPECT_EQ(price.OnCellText(8, "4"), EGridArrow::None);
  EXPECT_EQ(price.OnCellText(0, "4"), EGridArrow::None);
  EXPECT_EQ(price.OnCellText(CCVBitmapCtrl::kRows + 1, "4"), EGridArrow::None);
  EXPECT_EQ(price.OnCellText(CCVBitmapCtrl::kRows, "4"), EGridArrow::None);
  EXPECT_EQ(price.OnCellText(CCVBitmapCtrl::kRows, "3"), EGridArrow::Fall);
}

TEST(MonitorCellControls, TheNameArrowComparesThePushedValue) {
  CCVBitmapCtrl name(CCVBitmapCtrl::kNameWindow, CCVBitmapCtrl::kTriangles);
  name.SetPushedValue(3, 1.0);
  EXPECT_EQ(name.OnCellText(3, "HSBC HOLDINGS"), EGridArrow::None);
  name.SetPushedValue(3, 0.5);
  EXPECT_EQ(name.OnCellText(3, "HSBC HOLDINGS"), EGridArrow::Fall);
  EXPECT_EQ(name.RowPicture(3), CCVBitmapCtrl::kTriangles + 2);
}

TEST(MonitorCellControls, LeadingNumberReadsAsFarAsANumberGoes) {
  const std::pair<const char*, double> cases[] = {{"12.5", 12.5}, {"  7", 7.0},   {"2K", 2.0}, {"-0.25M", -0.25},
                                                  {"1,234", 1.0}, {"abc", 0.0},   {"", 0.0},   {"+3.5", 3.5},
                                                  {".5", 0.5},    {"1.2.3", 1.2}, {"-", 0.0}};
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(LeadingNumber(text), value) << text;
}

TEST(MonitorServerEdit, FieldsTravelAsTheirCharacters) {
  const std::pair<uint16_t, char> mapped[] = {{129, '1'}, {130, '2'}, {133, '3'}, {139, 'Z'}, {140, 'Y'}, {144, '4'},
                                              {145, '5'}, {147, '6'}, {148, '7'}, {190, '7'}, {151, '!'}, {152, '@'},
                                              {153, '0'}, {154, 'O'}, {155, 'I'}, {160, '"'}, {169, 'S'}};
  for (const auto& [field, letter] : mapped) EXPECT_EQ(ServerFieldChar(field), letter) << field;
  for (uint16_t field : {0, 128, 142, 146, 162, 163, 210, 300}) EXPECT_FALSE(ServerFieldChar(field)) << field;
}

TEST(MonitorServerEdit, KeysMustFitTheRecordAndValuesBeShortPlainText) {
  EXPECT_EQ(CheckServerEdit("00005", "62.75"), EServerEditCheck::kOk);
  EXPECT_EQ(CheckServerEdit("ABCDEFGHIJ", ""), EServerEditCheck::kOk);  // empty values go as left
  // The record cuts keys to ten bytes: a longer key would edit another symbol.
  EXPECT_EQ(CheckServerEdit("HSI.17600.L5", "1"), EServerEditCheck::kBadKey);
  EXPECT_EQ(CheckServerEdit("", "1"), EServerEditCheck::kBadKey);
  EXPECT_EQ(CheckServerEdit("00005", "1\r\nRQRH"), EServerEditCheck::kBadValue);
  EXPECT_EQ(CheckServerEdit("00005", std::string("1\0", 2)), EServerEditCheck::kBadValue);
  EXPECT_EQ(CheckServerEdit("00005", "\xB6\xD7"), EServerEditCheck::kBadValue);
  EXPECT_EQ(CheckServerEdit("00005", std::string(20, '9')), EServerEditCheck::kOk);
  EXPECT_EQ(CheckServerEdit("00005", std::string(21, '9')), EServerEditCheck::kBadValue);
}

TEST(MonitorInputDialog, ShowsItsTextsAndReturnsTheEditAsLeft) {
  CCommonInputDlg dialog("Modify Server Data", "New Value", "62.50");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
  EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("Modify Server Data"));
  EXPECT_EQ(dialog.ValueLabel()->text(), QStringLiteral("New Value"));
  EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("62.50"));
  dialog.show();
  testsupport::GrabToPng(dialog, "monitor_common_input_dlg");

  // OK hands back the text untrimmed; an empty box gives an empty value.
  for (const QString& typed : {QStringLiteral(" 63.10 "), QString()}) {
    CCommonInputDlg::SetRunner([&](CCommonInputDlg& d) {
      d.ValueEdit()->setText(typed);
      d.OkButton()->click();
      return d.result();
    });
    CCommonInputDlg asked("Modify Server Data", "New Value", "62.50");
    EXPECT_EQ(asked.DoModal(), CCommonInputDlg::kIdOk);
    EXPECT_EQ(asked.Value(), typed.toStdString());
  }
  // Esc (a reject) cancels.
  CCommonInputDlg::SetRunner([](CCommonInputDlg& d) {
    d.reject();
    return d.result();
  });
  CCommonInputDlg cancelled("t", "l", "v");
  EXPECT_EQ(cancelled.DoModal(), CCommonInputDlg::kIdCancel);
  CCommonInputDlg::SetRunner(nullptr);
}

}  // namespace CV_TEST_NS
