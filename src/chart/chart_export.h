// Writing the bars of a chart series to the text and binary export files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/series/bar_period.h"

class CPriceSeries;
class IChartExportHost;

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

// What the export reads of its chart.
class IChartExportSource {
 public:
  virtual ~IChartExportSource() = default;
  virtual CPriceSeries* GetSeries(int n) const = 0;
  virtual const std::string& GetSeriesSymbol(int n) const = 0;
  // Language 1 English, 2 Traditional, 3 Simplified.
  virtual const std::string& GetSeriesName(int n, int language) const = 0;
  virtual int32_t GetLanguage() const = 0;
  virtual CBarPeriod GetBarPeriod() const = 0;
  virtual CExportViewState GetExportViewState() const = 0;
  // A message box for the user (no data to write).
  virtual void ShowExportMessage(const std::string& text) = 0;
};

// The data export of a chart (command 11003): the file the user picks, in
// the layout its extension selects. Results are 1 after writing, else 0.
class CChartExporter {
 public:
  explicit CChartExporter(IChartExportSource& source) : m_source(source) {}
  CChartExporter(const CChartExporter&) = delete;
  CChartExporter& operator=(const CChartExporter&) = delete;

  int ExportText(const std::string& path, const std::string& extension, int n);
  int ExportDataFile(const std::string& path, int n);
  // Mode 0 for tick periods, 1 otherwise.
  int ExportTsText(const std::string& path, int n, int mode);
  void OnExportData();
  bool OnUpdateExportData() const;
  // The save dialog, the login's rights and the error box; unset: nothing
  // is exported. Not owned.
  void SetHost(IChartExportHost* host) { m_host = host; }
  IChartExportHost& Host() const;

 private:
  int Write(const std::string& path, const std::string& bytes);
  // The series to export, or null after telling the user there is none.
  const CPriceSeries* SeriesToExport(int n);

  IChartExportSource& m_source;
  IChartExportHost* m_host = nullptr;
};
