// The texts of the chart's property sheets, by string id: English,
// Traditional Chinese (Big5) and Simplified Chinese (GB).
#pragma once

#include <string>
#include <vector>

enum EChartSheetText : int {
  kTextPropertySheet = 10364,     // "Property"
  kTextNewChartSheet = 10445,     // "New Chart"
  kTextPeriodList = 10370,        // the 23 bar periods
  kTextChartTypeList = 10371,     // the 7 chart types
  kTextScaleSides = 10373,        // the 3 scale sides
  kTextSpreadPeriodList = 10485,  // the 8 periods of a spread chart
  kTextStopUpdate = 14350,        // "The chart will stop update data, do you sure?"
  kTextFormulaSpread = 23137,     // "Formula Spread"
  kTextSymbol = 16583,            // "Symbol"
  kTextNoFormulaName = 23164,
  kTextFormulaEmpty = 23150,
  kTextFormulaOk = 23162,
  kTextNoFormulaSymbol = 23163,
  kTextBoxQuestion = 10288,
  kTextPriceFields = 10490,  // "Open,High,Low,Close,"
  kTextCloseOnly = 16578,    // "Close"
  kTextChangeRecord = 10696,
};

// Puts the texts into the string table unless they are there already.
void RegisterChartSheetTexts();
// String `id` in the current language, cut at each comma (what follows the
// last comma is no entry).
std::vector<std::string> ChartSheetList(int id);
