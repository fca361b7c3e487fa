// Writing the bars of a chart series to the text and binary export files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/series/bar_period.h"

class CPriceSeries;

constexpr int kCmdExportData = 11003;
constexpr int kStringExportFilter = 10272;
inline constexpr const char* kExportFilterText =
    "CSV Files (*.csv)|*.csv|MTS Files (*.mts)|*.mts|Corvanti Files (*.cvf)|*.cvf|TS Files (*.ts)|*.ts|"
    "Fibonacci Trader(*.ft)|*.ft|All Files (*.*)|*.*|| ";
inline constexpr const char* kNoDataToWrite = "No Data to write.";

enum class EExportKind { kCsv, kMts, kFibonacci, kTs, kDataFile };

// The writer an extension selects, compared without regard to case; an
// unknown or missing extension selects the own data file.
EExportKind ExportKindOfExtension(std::string_view extension);
// The extension of a path's file name without the dot ("" when none).
std::string ExportExtensionOf(std::string_view path);

// Per change and per tick charts take the short tick layouts.
bool IsExportTickPeriod(const CBarPeriod& period);

// The file text of a CSV, MTS or Fibonacci Trader export; `title` is the
// CSV title line without its line end. Empty when the series has no bar.
std::string FormatExportText(const CPriceSeries& series, EExportKind kind, bool tickPeriod, std::string_view title);
// The TS text: mode 0 for tick periods, 1 otherwise.
std::string FormatExportTsText(const CPriceSeries& series, int mode);

// What the own data file takes from the view besides the series.
struct CExportViewState {
  int16_t reserved = 0;
  CBarPeriod period{kPeriodMonthly};
  CTimeKey rangeStart;
  CTimeKey rangeEnd;
  int32_t backgroundMode = 1;
  int32_t barCount = 300;
  int32_t requestFlag = 1;
};
// The bytes of the own data file.
std::string FormatExportDataFile(const CPriceSeries& series, const CExportViewState& view);

// Whether the access-flag text grants data export (a '1' at position 3).
bool AccessGrantsExport(std::string_view accessFlags);

// One entry of a save dialog's filter text ("Description|pattern|...||").
struct CDialogFilter {
  std::string description;
  std::string pattern;
};
// The entries of a filter text; the closing "||" (and what follows) ends it.
std::vector<CDialogFilter> ParseDialogFilter(std::string_view text);
// A name typed without an extension gets the one of the chosen filter
// ("*.csv" adds ".csv"; "*.*" adds nothing).
std::string WithFilterExtension(const std::string& path, const std::string& pattern);
