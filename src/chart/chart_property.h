// The data side of the chart's general property page: the period and chart
// type tables, the new-chart defaults of the "Custom Chart" settings, the
// chart template's leading fields, the checks of the page's values, and the
// set-up of a new chart without a window. The page's widget owns one of
// these and shows what it holds.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "chart/chart_sheet_view.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"

class CAppSettings;

// Values shared by the pages of one open chart property sheet.
extern std::string g_chartSheetSymbol;
extern int32_t g_chartSheetCompare;
extern int32_t g_chartSheetType;

constexpr uint32_t kChartTemplateMagic = 0x97abcdef;
constexpr int32_t kPeriodPositions = 23;

// What the colour/width page of the same sheet is handed from a template.
struct CChartTemplateColours {
  int32_t upColour = 0;
  int32_t downColour = 0;
  int32_t widthPosition = 0;
  int32_t colourScheme = 1;
  int32_t applyTemplate = 0;
};

// The colour/width page of the same sheet: it shows the colours a template
// gave.
class IChartTemplateColourPage {
 public:
  virtual ~IChartTemplateColourPage() = default;
  virtual void TakeTemplateColours(const CChartTemplateColours& colours) = 0;
};

class CChartProperty {
 public:
  // `newChart`: the page sets up a new chart (defaults from the settings);
  // otherwise it edits an existing one. Settings default to the
  // application's.
  explicit CChartProperty(int32_t newChart, CAppSettings* settings = nullptr);

  // The chart the page edits or sets up (none: the page only saves defaults).
  void SetView(CChartSheetView view) { m_view = view; }
  void SetRangeEndKey(CTimeKey* key) { m_rangeEndKey = key; }
  void SetSymbol(const std::string& symbol) { m_symbol = symbol; }
  // The template file (the program folder's "default.tpl" unless set).
  void SetTemplatePath(const std::filesystem::path& path) { m_templatePath = path; }
  const std::filesystem::path& GetTemplatePath() const { return m_templatePath; }
  bool TemplateExists() const;
  // Set when the sheet holds a colour/width page (not owned).
  IChartTemplateColourPage* colourPage = nullptr;

  // ---- tables ----
  // The bar-period kind code stored for a period position (18 outside 0-22).
  static int32_t KindOfPosition(int32_t position);
  // The period position of a stored kind code (21 for codes beyond the
  // table).
  static int32_t PositionOfKind(int32_t kind);
  // "Yearly" ... "Tick Period" by position; "" outside 0-22.
  static const char* PeriodName(int32_t position);
  // "Line(Normal)" ... "Heikin Ashi Candle Stick"; "" outside 0-6.
  static const char* ChartTypeName(int32_t type);
  // Item count list: positions 0-4 give 100-500, any other 6000.
  static int32_t ItemCountOfPosition(int32_t position);
  // Days the day list offers for a month of a year.
  static int32_t DaysOfListMonth(int32_t year, int32_t month);
  // The chart types the type list offers for a period (Per Change and Per
  // Tick keep only the two line types).
  static int32_t ChartTypesForPeriod(int32_t period);
  // The chart type kept when the period changes: bar-like types fall back
  // to Line(Normal) on Per Change and Per Tick (Heikin Ashi stays).
  static int32_t ChartTypeAfterPeriod(int32_t type, int32_t period);

  // ---- checks ----
  // Empty when the custom minutes suit the period; else the message (English
  // form) naming the allowed range. Only X Minutes and Tick Period ask.
  std::string CheckCustomMinutes() const;
  // Seconds from the page's date to the range-end key (both local time).
  int64_t RangeEndLead() const;
  // Auto update may stay on while the range end is within 600 seconds.
  bool AutoUpdateAllowed() const { return RangeEndLead() <= 600; }
  // The range end counts as now within 120 seconds.
  bool RangeEndIsCurrent() const { return RangeEndLead() <= 120; }

  // ---- defaults ----
  // The values of the view being edited.
  void LoadFromView();
  // The new-chart defaults of the "Custom Chart" settings.
  void LoadNewChartDefaults();
  // With apply template set, reads the template's leading fields (period and
  // type too when asked) and hands its colours on; then saves the page's
  // values as the next new chart's defaults. False when a template was asked
  // for and could not be used (missing, wrong header, damaged).
  bool ApplyTemplateAndSaveDefaults(bool readPeriodAndType);
  // The bar period of the page's period position and custom minutes.
  CBarPeriod BuildBarPeriod() const;
  // Sets up a new view without a window.
  void ApplyToNewChart();
  // The page's OK or Apply: a new chart is set up at once, an edited one
  // gets pending values that it takes after the sheet closed with OK.
  // `title` is the tab title when the view is its tab's single pane (empty:
  // the symbol). kRefused leaves `message` to show; kRefusedQuietly keeps
  // the sheet open without one.
  enum EApplyResult { kApplied, kRefused, kRefusedQuietly };
  EApplyResult ApplyPage(std::string& message, const std::string& title = std::string());
  // The end of the date range as the page shows it.
  CTimeKey PageDate() const;

  // ---- fields, as the page edits them ----
  int32_t m_year = 0, m_month = 0, m_day = 0, m_hour = 0, m_minute = 0, m_second = 0;
  int32_t m_chartType = 0;
  int32_t m_period = kPeriodDaily;
  int32_t m_newChart = 0;
  int32_t m_colourScheme = 1;
  int16_t m_colourSeries = 0;
  int32_t m_spreadMode = 0;
  int32_t m_autoUpdate = 1;
  int32_t m_customMinutes = 2;
  int32_t m_itemCount = 300;
  std::string m_symbol;
  int32_t m_turnover = 0;
  int32_t m_volume = 0;
  int32_t m_applyTemplate = 0;
  int32_t m_backColour = 27;
  int32_t m_intraday = 0;
  int32_t m_fullyByTradePeriod = 1;
  // Why the last template read failed ("" when it did not).
  std::string m_templateError;

 private:
  CAppSettings& Settings() const;
  void SetDate(const CTimeKey& key);
  // The new view's series, panes, period, range end and options.
  void SetUpNewView(int32_t type, const CBarPeriod& period, const CTimeKey& end);

  CAppSettings* m_settings = nullptr;
  CChartSheetView m_view;
  CTimeKey* m_rangeEndKey = nullptr;
  std::filesystem::path m_templatePath;
};
