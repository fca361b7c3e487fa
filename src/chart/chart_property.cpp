/*
 * Holds the values of a chart settings page and carries them between the saved settings, a
 * template file and a chart view. LoadFromView or LoadNewChartDefaults fills the members;
 * ApplyPage checks them, saves them as the next defaults and applies them, while ApplyToNewChart
 * sets up a chart from the saved defaults alone. A new chart is written to directly, an existing
 * one gets its changes as pending settings. Both paths read the template through
 * ApplyTemplateAndSaveDefaults, which can clear m_applyTemplate, so the flag has to be looked at
 * after that call.
 */
#include "chart/chart_property.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/archive.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "store/common/exchange_clock.h"

// ApplyPage falls back to this symbol when the page's own is empty.
std::string g_chartSheetSymbol;
// When nonzero, a new chart is held to chart types 0 and 1.
int32_t g_chartSheetCompare = 0;
int32_t g_chartSheetType = 0;

namespace {

// Period positions of the page's list and the kind code each is stored with.
constexpr std::array<int32_t, kPeriodPositions> kKindOfPosition = {20, 21, 0,  1,  2,  3,  4,  5,  6,  7,  22, 8,
                                                                   9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// Indexed by list position like the kind table above, so both must keep the same order: position 4
// is "Daily" with kind 2, position 20 is "Per Change" with kind 17.
constexpr const char* kPeriodNames[kPeriodPositions] = {
    "Yearly",     "Quarterly",        "Monthly",           "Weekly",
    "Daily",      "8 Hours",          "6 Hours",           "4 Hours",
    "3 Hours",    "2 Hours",          "Fully 120 Minutes", "90 Minutes",
    "Hourly",     "Fully 60 Minutes", "Half Hourly",       "Fully 30 Minutes",
    "15 Minutes", "5 Minute",         "X Minutes",         "1 Minute",
    "Per Change", "Per Tick",         "Tick Period"};
constexpr const char* kChartTypeNames[kChartTypeCount] = {
    "Line(Normal)", "Line(Relative)",          "Line and Bar", "Candle Stick", "Point and Figure",
    "Renko",        "Heikin Ashi Candle Stick"};

constexpr int32_t kPaletteSize = 28;
// Positions 0 to 3 of the width list; the settings store them as widths 1 to 4.
constexpr int32_t kWidthPositions = 4;
constexpr size_t kTemplateReadLimit = 1 << 20;  // the leading fields sit in the first bytes

// The section tag before the template's custom minutes.
const CGuid& CustomMinutesTag() {
  // Parsed once, on first use, and shared by later calls.
  static const CGuid tag = [] {
    CGuid g;
    CGuid::Parse("f3d1c18d-c89e-4c11-80d9-18c02c7b905c", g);
    return g;
  }();
  return tag;
}

bool InPalette(int32_t index) { return index >= 0 && index < kPaletteSize; }
// A palette index out of range is taken as red (23), as the palette does.
uint32_t RepairColour(int32_t index) { return static_cast<uint32_t>(InPalette(index) ? index : 23); }

// Guards the count both when defaults are loaded and when they are saved: 500 is kept, 0 and 6000
// become 300. ApplyPage still gives the view the page's own count unchanged.
int32_t SavedItemCount(int32_t count) { return count >= 1 && count <= 500 ? count : 300; }

// The leading fields of a chart template.
struct TemplateHead {
  bool hasPeriodAndType = false;
  int32_t chartType = 0;
  int32_t periodKind = 0;
  // The minutes are optional in the file and follow their tag, so this tells a missing value from
  // a stored 0.
  bool hasCustomMinutes = false;
  int32_t customMinutes = 0;
  int32_t colourScheme = 0;
  int32_t backColour = 0;
  struct Series {
    int32_t up, down, width;
  };
  std::vector<Series> series;
};

}  // namespace

// The settings pointer may be null; Settings() then uses the application-wide object.
CChartProperty::CChartProperty(int32_t newChart, CAppSettings* settings) : m_newChart(newChart), m_settings(settings) {
  m_templatePath = GetProgramFolder() / "default.tpl";
}

CAppSettings& CChartProperty::Settings() const { return m_settings ? *m_settings : AppSettings(); }

bool CChartProperty::TemplateExists() const {
  // The error_code overload reports a failed lookup through ec instead of throwing, so such a path
  // simply counts as no template.
  std::error_code ec;
  return std::filesystem::is_regular_file(m_templatePath, ec);
}

// A position outside the list gives 18, the kind of "Per Tick".
int32_t CChartProperty::KindOfPosition(int32_t position) {
  return position >= 0 && position < kPeriodPositions ? kKindOfPosition[static_cast<size_t>(position)] : 18;
}

// Searches the table backwards from kind to position, so kind 9 gives position 12, "Hourly". An
// unknown kind gives the per-tick position, which matches the fallback of KindOfPosition.
int32_t CChartProperty::PositionOfKind(int32_t kind) {
  for (int32_t p = 0; p < kPeriodPositions; ++p) {
    if (kKindOfPosition[static_cast<size_t>(p)] == kind) return p;
  }
  return kPeriodPerTick;
}

const char* CChartProperty::PeriodName(int32_t position) {
  return position >= 0 && position < kPeriodPositions ? kPeriodNames[position] : "";
}

const char* CChartProperty::ChartTypeName(int32_t type) {
  return type >= 0 && type < kChartTypeCount ? kChartTypeNames[type] : "";
}

int32_t CChartProperty::ItemCountOfPosition(int32_t position) {
  // Positions 0 to 4 stand for 100 to 500 items; any other position gives 6000.
  return position >= 0 && position <= 4 ? 100 * (position + 1) : 6000;
}

int32_t CChartProperty::DaysOfListMonth(int32_t year, int32_t month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    // The Gregorian leap rule: 2000 has 29 days in February and 1900 has 28.
    case 2: return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default: return 30;
  }
}

int32_t CChartProperty::ChartTypesForPeriod(int32_t period) {
  return period == kPeriodPerChange || period == kPeriodPerTick ? 2 : kChartTypeCount;
}

// Keeps the chosen type valid when the period changes. With a per-change or per-tick period, types
// 2 to 5 fall back to 0, so "Candle Stick" (3) becomes "Line(Normal)".
int32_t CChartProperty::ChartTypeAfterPeriod(int32_t type, int32_t period) {
  if (type < 0 || type >= kChartTypeCount) return 0;
  if ((period == kPeriodPerChange || period == kPeriodPerTick) && type >= 2 && type <= 5) return 0;
  return type;
}

// An empty result means the value is accepted, and periods without a custom number pass unchecked.
// X Minutes takes 1 to 59 and Tick Period 2 to 60, so 60 is refused for the first and accepted for
// the second.
std::string CChartProperty::CheckCustomMinutes() const {
  if (m_period != kPeriodXMinutes && m_period != kPeriodTickPeriod) return std::string();
  const int32_t low = m_period == kPeriodTickPeriod ? 2 : 1;
  const int32_t high = m_period == kPeriodTickPeriod ? 60 : 59;
  if (m_customMinutes >= low && m_customMinutes <= high) return std::string();
  char text[96];
  std::snprintf(text, sizeof text, "Please enter an integer between %d to %d to period box", low, high);
  return text;
}

CTimeKey CChartProperty::PageDate() const { return CTimeKey(m_year, m_month, m_day, m_hour, m_minute, m_second); }

void CChartProperty::SetDate(const CTimeKey& key) {
  m_year = key.year;
  m_month = key.month;
  m_day = key.day;
  m_hour = key.hour;
  m_minute = key.minute;
  m_second = key.second;
}

// Seconds by which the known range end lies after the page's date; negative when the page's date
// is later. An end of 15:00 and a page time of 14:55 give 300. Without a range end, or when either
// time converts to 0, the result is 0.
int64_t CChartProperty::RangeEndLead() const {
  if (!m_rangeEndKey) return 0;
  const std::time_t end = m_rangeEndKey->GetTime(0);
  const std::time_t page = PageDate().GetTime(0);
  if (end == 0 || page == 0) return 0;
  return static_cast<int64_t>(end) - static_cast<int64_t>(page);
}

void CChartProperty::LoadFromView() {
  if (!m_view) return;
  m_autoUpdate = m_view.IsAutoUpdate() ? 1 : 0;
  m_intraday = m_view.Settings().intraday;
  m_itemCount = m_view.Settings().itemCount;
  m_fullyByTradePeriod = m_view.Settings().fullyBySession;
  const CBarPeriod period = m_view.GetBarPeriod();
  m_period = period.GetType();
  m_customMinutes = period.GetCount();
  // Reverses the kPaneKindLine + type that SetUpNewView stores; a pane kind outside the chart
  // types is shown as type 0.
  const int32_t type = m_view.GetPaneKind(0) - kPaneKindLine;
  m_chartType = type >= 0 && type < kChartTypeCount ? type : 0;
  m_symbol = m_view.GetSeriesSymbol(0);
  const int32_t scheme = std::clamp(m_view.Settings().colorScheme, 0, kChartSchemeCount - 1);
  m_backColour = static_cast<int32_t>(Settings().m_nChartBackColor[static_cast<size_t>(scheme)]);
  if (m_rangeEndKey) SetDate(*m_rangeEndKey);
}

// Replaces out-of-range saved values with usable ones before they serve as list positions or
// indexes. The symbol, the date, the auto-update choice and m_colourScheme keep their values, so a
// scheme taken from a template survives this call.
void CChartProperty::LoadNewChartDefaults() {
  const CAppSettings& s = Settings();
  m_period = s.m_nChartInterval >= 0 && s.m_nChartInterval < kPeriodPositions ? s.m_nChartInterval : kPeriodDaily;
  m_fullyByTradePeriod = s.m_nChartCombineMode;
  m_customMinutes = s.m_nChartIntervalMinute;
  m_chartType = s.m_nChartType >= 0 && s.m_nChartType < kChartTypeCount ? s.m_nChartType : 0;
  m_volume = s.m_bChartShowVolume;
  m_turnover = s.m_bChartShowTurnover;
  m_itemCount = SavedItemCount(s.m_nChartItemCount);
  const int32_t scheme = std::clamp(m_colourScheme, 0, kChartSchemeCount - 1);
  m_backColour = static_cast<int32_t>(s.m_nChartBackColor[static_cast<size_t>(scheme)]);
}

// Works in two steps: the template, if asked for, is overlaid on the page and the settings, then
// the page's values are saved as defaults. The save happens even when the template could not be
// used. readPeriodAndType lets the template's period and chart type replace the page's.
bool CChartProperty::ApplyTemplateAndSaveDefaults(bool readPeriodAndType) {
  CAppSettings& s = Settings();
  m_templateError.clear();
  bool usable = true;
  bool typeRead = false;
  int32_t templateType = m_chartType;
  if (m_applyTemplate) {
    ReadStatus status = ReadStatus::kOk;
    std::optional<std::string> bytes = ReadFileBounded(m_templatePath, kTemplateReadLimit, &status);
    // The leading fields are all this page reads: a large template is read
    // only that far.
    if (!bytes && status == ReadStatus::kTooLarge) m_templateError = "the chart template is too large";
    if (!bytes) {
      // Clearing the flag makes the callers carry on as if no template had been chosen, so
      // SetUpNewView adds the volume and turnover panes again.
      m_applyTemplate = 0;
      usable = false;
      if (m_templateError.empty()) m_templateError = "no chart template";
    } else {
      // Fields are collected here first and applied only after the whole head has been read, so a
      // damaged template changes no setting halfway through.
      TemplateHead head;
      try {
        CArchive ar(std::move(*bytes));
        if (ar.ReadDword() != kChartTemplateMagic)
          throw CArchiveException(CArchiveException::kGeneric, "not a chart template");
        const int32_t type = ar.ReadInt();
        const int32_t kind = ar.ReadInt();
        head.hasPeriodAndType = true;
        head.chartType = type;
        head.periodKind = kind;
        if (ar.ReadGuidTag(CustomMinutesTag())) {
          head.hasCustomMinutes = true;
          head.customMinutes = ar.ReadInt();
        }
        // The reads must follow the file's order: the series count comes before the background
        // colour, and the series records come after both.
        head.colourScheme = ar.ReadInt();
        const int16_t count = ar.ReadShort();
        head.backColour = ar.ReadInt();
        // Only three series have colours; a larger count is damage.
        if (count < 0 || count > kChartSymbols)
          throw CArchiveException(CArchiveException::kBadCount, "bad series count in the chart template");
        for (int16_t i = 0; i < count; ++i) {
          TemplateHead::Series one{};
          one.up = ar.ReadInt();
          one.down = ar.ReadInt();
          one.width = ar.ReadInt();
          head.series.push_back(one);
        }
      } catch (const CArchiveException& e) {
        m_templateError = e.what();
        usable = false;
      }
      if (usable) {
        if (readPeriodAndType) {
          typeRead = true;
          templateType = head.chartType >= 0 && head.chartType < kChartTypeCount ? head.chartType : 0;
          m_period = PositionOfKind(head.periodKind);
          // Minutes outside 1 to 60 are ignored and the page's present value stays.
          if (head.hasCustomMinutes && head.customMinutes >= 1 && head.customMinutes <= 60) {
            m_customMinutes = head.customMinutes;
          }
        }
        if (head.colourScheme == 0 || head.colourScheme == 1) m_colourScheme = head.colourScheme;
        const uint32_t back = RepairColour(head.backColour);
        s.m_nChartBackColor[static_cast<size_t>(m_colourScheme)] = back;
        m_backColour = static_cast<int32_t>(back);
        // The style tables are indexed by chart type, so the type is brought into range first. The
        // colours go to the template's type if that was read, else to the page's.
        const int32_t type = typeRead ? templateType : std::clamp(m_chartType, 0, kChartTypeCount - 1);
        // The template's schemes and the colour blocks are numbered the
        // other way round.
        const size_t block = m_colourScheme == 0 ? 1 : 0;
        for (size_t i = 0; i < head.series.size(); ++i) {
          ChartTypeStyle& style = s.m_chartSymbols[i].types[static_cast<size_t>(type)];
          style.dwUpColor[block] = RepairColour(head.series[i].up);
          style.dwDownColor[block] = RepairColour(head.series[i].down);
          const int32_t width = head.series[i].width;
          // The file holds a list position and the settings hold a width: position 2 is stored as
          // 3, and a bad position becomes width 1.
          style.nWidth = (width >= 0 && width < kWidthPositions ? width : 0) + 1;
        }
        // An open colour page is given the new values of its selected series. The width is turned
        // back into a list position by taking 1 off.
        if (colourPage) {
          const size_t series = static_cast<size_t>(std::clamp<int>(m_colourSeries, 0, kChartSymbols - 1));
          const ChartTypeStyle& style = s.m_chartSymbols[series].types[static_cast<size_t>(type)];
          CChartTemplateColours colours;
          colours.upColour = static_cast<int32_t>(style.dwUpColor[block]);
          colours.downColour = static_cast<int32_t>(style.dwDownColor[block]);
          colours.widthPosition = style.nWidth - 1;
          colours.colourScheme = m_colourScheme;
          colours.applyTemplate = m_applyTemplate;
          colourPage->TakeTemplateColours(colours);
        }
      }
    }
  }

  s.m_bChartAutoUpdate = m_autoUpdate;
  s.m_nChartCombineMode = m_fullyByTradePeriod;
  s.m_nChartInterval = m_period;
  s.m_nChartIntervalMinute = m_customMinutes;
  // The template's type goes into the settings only, not into m_chartType; ApplyToNewChart picks
  // it up by loading the defaults again.
  s.m_nChartType = typeRead ? templateType : m_chartType;
  s.m_bChartShowVolume = m_volume;
  s.m_bChartShowTurnover = m_turnover;
  s.m_nChartItemCount = SavedItemCount(m_itemCount);
  // The background is saved under the scheme the view uses now, or under scheme 0 when there is no
  // view.
  const int32_t viewScheme = m_view ? std::clamp(m_view.Settings().colorScheme, 0, kChartSchemeCount - 1) : 0;
  s.m_nChartBackColor[static_cast<size_t>(viewScheme)] = RepairColour(m_backColour);
  s.SaveCustomChart();
  // False only for a template that was found but could not be parsed. A missing one has cleared
  // the flag by now, so it counts as success, as does not asking for one.
  return usable || !m_applyTemplate;
}

CBarPeriod CChartProperty::BuildBarPeriod() const {
  CBarPeriod period;
  period.SetCount(m_customMinutes);
  // Type and kind fall back to per tick for the same bad positions, so the two describe one
  // period. Normalize runs last, once count, type and kind are all set.
  period.SetType(m_period >= 0 && m_period < kPeriodPositions ? m_period : kPeriodPerTick);
  period.SetKind(KindOfPosition(m_period));
  period.Normalize();
  return period;
}

void CChartProperty::ApplyToNewChart() {
  m_symbol = TrimUpper(m_symbol);
  if (m_symbol.empty() || !m_view) return;
  if (m_applyTemplate) {
    // The template read saves the page's values as the next defaults: start
    // from the saved ones so that only what the template holds changes.
    LoadNewChartDefaults();
    ApplyTemplateAndSaveDefaults(true);  // a missing template clears the flag
    m_view.Settings().applyTemplate = m_applyTemplate;
  }
  // This load is needed after a template too, since it brings the saved chart type into
  // m_chartType.
  LoadNewChartDefaults();
  const CBarPeriod period = BuildBarPeriod();
  int32_t type = std::clamp(m_chartType, 0, kChartTypeCount - 1);
  // Compare series draw only as lines.
  if (g_chartSheetCompare && type > 1) type = 0;
  if (m_view.IsSinglePane()) m_view.SetTabTitle(m_symbol);
  // One reading of the clock serves both the page's date and the view's range end, so the two
  // cannot differ.
  const CTimeKey now = ExchangeNow();
  SetDate(now);
  SetUpNewView(type, period, now);
}

void CChartProperty::SetUpNewView(int32_t type, const CBarPeriod& period, const CTimeKey& end) {
  m_view.SetSeriesSymbol(0, m_symbol);
  m_view.SetPaneKind(0, static_cast<char>(kPaneKindLine + type));
  for (int pane = 0; pane < kChartPanes; ++pane) m_view.AddPaneSeries(pane, 0);
  m_view.SetBarPeriod(period);
  // A template brings its colour scheme; without one, the extra panes come from the page's
  // choices. They are filled without gaps: volume and turnover take panes 1 and 2, and turnover
  // alone takes pane 1.
  if (m_applyTemplate) {
    m_view.Settings().colorScheme = m_colourScheme;
  } else {
    int next = 1;
    if (m_volume) m_view.SetPaneKind(next++, kPaneKindVolume);
    if (m_turnover) m_view.SetPaneKind(next, kPaneKindTurnover);
  }
  // The shared range end is moved along with the view's, so a later RangeEndLead measures from the
  // new end.
  if (m_rangeEndKey) *m_rangeEndKey = end;
  m_view.Settings().rangeEnd = end;
  m_view.SetChartTypeCommand(kChartTypeCommandBase + type);
  m_view.SetAutoUpdate(m_autoUpdate != 0, true);
  m_view.Settings().itemCount = m_itemCount;
  m_view.SetRequestBarCount(m_itemCount);
  m_view.Settings().intraday = m_intraday;
  m_view.Settings().fullyBySession = m_fullyByTradePeriod;
}

// kRefused comes with a message for the user, while kRefusedQuietly, for a missing symbol or view,
// leaves the message empty. Both return before a setting is saved or the view is changed.
CChartProperty::EApplyResult CChartProperty::ApplyPage(std::string& message, const std::string& title) {
  message = CheckCustomMinutes();
  if (!message.empty()) return kRefused;
  m_symbol = TrimUpper(m_symbol);
  if (m_symbol.empty()) m_symbol = TrimUpper(g_chartSheetSymbol);
  if (m_symbol.empty() || !m_view) return kRefusedQuietly;

  ApplyTemplateAndSaveDefaults(false);
  m_view.Settings().applyTemplate = m_applyTemplate;
  if (m_view.IsSinglePane()) m_view.SetTabTitle(title.empty() ? m_symbol : title);
  // Must be read before the range end key is overwritten further down, or the lead would come out
  // as 0.
  const int64_t lead = RangeEndLead();
  // Up to 120 seconds behind the range end still counts as current, and a lead over 600 also turns
  // auto-update off. A lead of 300 therefore leaves the range not current but keeps auto-update.
  // The defaults are already saved here, so the user's auto-update choice stays in them.
  m_view.Settings().rangeEndIsCurrent = lead <= 120 ? 1 : 0;
  if (lead > 600) m_autoUpdate = 0;
  const CBarPeriod period = BuildBarPeriod();
  int32_t type = std::clamp(m_chartType, 0, kChartTypeCount - 1);
  const CTimeKey date = PageDate();

  if (m_newChart) {
    // Compare series draw only as lines.
    if (g_chartSheetCompare && type > 1) type = 0;
    SetUpNewView(type, period, date);
    return kApplied;
  }
  // An existing chart is not changed directly: the values are left in its pending settings.
  CChartPendingSettings& pending = m_view.PendingSettings();
  pending.paneKind = static_cast<int16_t>(kPaneLine + type);
  pending.autoUpdate = m_autoUpdate;
  pending.fullyBySession = m_fullyByTradePeriod;
  // Only a date the user changed asks for another range.
  if (!m_rangeEndKey || *m_rangeEndKey != date) pending.enteredEnd = date;
  // Has to follow the comparison above, which needs the old key to tell whether the date was
  // changed.
  if (m_rangeEndKey) *m_rangeEndKey = date;
  pending.period = period;
  pending.symbol = m_symbol;
  pending.barCount = m_itemCount;
  pending.intraday = m_intraday;
  return kApplied;
}
