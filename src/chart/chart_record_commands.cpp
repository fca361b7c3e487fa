/*
 * Runs the Record menu of a chart. OnCommand maps a menu id to a handler, which turns the
 * highlight into a series and a bar, asks the user through the host, changes the local series or
 * sends a request, and drops the highlight on every path. Local changes come first and stand even
 * when the server request fails, because Report only shows the failure. Studies are computed again
 * after each local change, since they were computed from the old bars.
 */
#include "chart/chart_record_commands.h"

#include <ctime>

#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/format.h"
#include "shell/text_helpers.h"

// The leading :: picks the free function that reads the access-flag text; without it the name
// would find this member, which takes no argument.
bool CChartRecordCommands::HasDataEditRight() const { return ::HasDataEditRight(m_host.AccessFlags()); }

bool CChartRecordCommands::IsFilterEnabled() const { return m_bars.GetSeries(0) != nullptr; }

bool CChartRecordCommands::IsFilterChecked() const {
  const CPriceSeries* series = m_bars.GetSeries(0);
  return series && series->AreFlatBarsHidden() != 0;
}

bool CChartRecordCommands::IsServerCommandEnabled() const { return IsFilterEnabled() && HasDataEditRight(); }

// A default highlight has slot -1 and yields null here, so callers must test the result before
// use.
CPriceSeries* CChartRecordCommands::HighlightSeries(const CChartBarHighlightRef& highlight) const {
  if (!highlight.valid || highlight.series < 0) return nullptr;
  return m_bars.GetSeries(highlight.series);
}

CPriceBar* CChartRecordCommands::HighlightBar(const CChartBarHighlightRef& highlight) const {
  CPriceSeries* series = HighlightSeries(highlight);
  if (!series || highlight.bar < 0) return nullptr;
  return series->GetBarAt(highlight.bar);
}

void CChartRecordCommands::ClearHighlight() { m_host.ClearBarHighlight(); }

// Stays silent after a successful send, and also after a failed one that brings no message text.
void CChartRecordCommands::Report(const CRecordSendResult& result) {
  if (result.status != ERecordSend::kSent && !result.message.empty()) m_host.ShowMessage(result.message);
}

int64_t CChartRecordCommands::BarCalendarTime(const CPriceBar& bar) {
  // Works on a copy, so raising the day leaves the bar's own key as it was.
  CTimeKey key = bar.GetTime();
  if (key.day < 1) key.day = 1;
  return static_cast<int64_t>(key.GetTime(0));
}

std::string CChartRecordCommands::RemoveConfirmText(const CPriceBar& bar, const std::string& symbol) {
  const CTimeKey& key = bar.GetTime();
  std::tm tm{};
  tm.tm_year = key.year - 1900;
  tm.tm_mon = key.month - 1;
  // Parts below their range are raised first because mktime would carry them backwards: day 0 of
  // March 2024 would turn into 29 February.
  tm.tm_mday = key.day < 1 ? 1 : key.day;
  tm.tm_hour = key.hour < 0 ? 0 : key.hour;
  tm.tm_min = key.minute < 0 ? 0 : key.minute;
  tm.tm_sec = key.second < 0 ? 0 : key.second;
  // A negative value lets the C library decide whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  std::mktime(&tm);  // fills in the weekday
  // English names whatever the interface locale.
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // Hours 0 and 12 both show as 12, and 13 shows as 1; the AM or PM text tells them apart.
  const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  // The day stands before the month: 14:05 on 9 March 2024 reads "02:05 PM, Saturday, 09/03,
  // 2024".
  const std::string date = FormatC("%02d:%02d %s, %s, %02d/%02d, %d", hour12, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM",
                                   kDays[tm.tm_wday % 7], tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return FormatC(
      "Remove the record?\nDate: %s\nName: %s\nOpen: %.3f\nClose: %.3f\nHigh: %.3f\nLow: %.3f\nVolume: %.0f\n"
      "Turnover: %.0f",
      date.c_str(), symbol.c_str(), bar.GetOpen(), bar.GetClose(), bar.GetHigh(), bar.GetLow(), bar.GetCumVolume(),
      bar.GetCumTurnover());
}

void CChartRecordCommands::OnChangeRecord(const CChartBarHighlightRef& highlight) {
  CPriceSeries* series = HighlightSeries(highlight);
  CPriceBar* bar = HighlightBar(highlight);
  if (!series || !bar) return ClearHighlight();
  CChartRecordPageRequest page;
  page.action = 'M';
  page.caption = "Change Record Value";
  page.symbol = series->GetSymbol();
  page.calendarTime = BarCalendarTime(*bar);
  page.values = FillRecordValues(*bar, series->GetDecimals());
  // The page edits its values in place, so this copy keeps the close and totals from before the
  // edit, which the change request carries beside the new ones.
  const CChartRecordValues shown = page.values;
  if (!m_host.RunRecordPage(page)) return ClearHighlight();
  if (!ApplyRecordValues(*bar, page.values)) {
    // A bar half changed from a mistyped field would be worse than none.
    m_host.ShowMessage("The record holds a value that is not a number.");
    return ClearHighlight();
  }
  m_bars.RecalcStudies();
  ClearHighlight();
  m_bars.Redraw();
  // The server is asked only if the user ticked it on the page, is logged in and holds the right;
  // otherwise the change stays local.
  if (page.values.alsoChangeServer && IsLoggedIn() && HasDataEditRight())
    Report(m_requests.SendChange(series->GetPeriodCode(), series->GetSymbol(), page.calendarTime, page.values,
                                 shown.close, shown.totalVolume, shown.totalTurnover));
}

// With the data-editing right the full record page asks for confirmation and can extend the
// removal to the server; without it a plain Yes/No question allows a local removal only.
void CChartRecordCommands::OnRemoveRecord(const CChartBarHighlightRef& highlight) {
  CPriceSeries* series = HighlightSeries(highlight);
  CPriceBar* bar = HighlightBar(highlight);
  if (!series || !bar) return ClearHighlight();
  bool removeLocally = false;
  bool sendToServer = false;
  CChartRecordPageRequest page;
  if (HasDataEditRight()) {
    page.action = 'D';
    page.caption = "Change Record Value";
    page.symbol = series->GetSymbol();
    page.calendarTime = BarCalendarTime(*bar);
    page.values = FillRecordValues(*bar, series->GetDecimals());
    removeLocally = m_host.RunRecordPage(page);
    sendToServer = removeLocally && page.values.alsoChangeServer && IsLoggedIn();
  } else {
    removeLocally = m_host.AskYesNo(RemoveConfirmText(*bar, series->GetSymbol()));
  }
  if (removeLocally) {
    // The page was filled before this point, so the request below needs nothing from the bar once
    // it has left the series.
    series->RemoveBarAt(highlight.bar);
    m_bars.RecalcStudies();
    m_bars.RebuildTimeAxis();
    m_host.RenewBarHighlight();
    if (sendToServer)
      Report(m_requests.SendAddOrRemove('D', series->GetPeriodCode(), series->GetSymbol(), page.calendarTime,
                                        page.values));
  }
  ClearHighlight();
}

// Uses the highlighted bar only to prefill the page. The local series is not touched, so no
// studies or axis need renewing.
void CChartRecordCommands::OnAddRecord(const CChartBarHighlightRef& highlight) {
  CPriceSeries* series = HighlightSeries(highlight);
  CPriceBar* bar = HighlightBar(highlight);
  if (!series || !bar || !HasDataEditRight()) return ClearHighlight();
  CChartRecordPageRequest page;
  page.action = 'A';
  page.caption = "Add a Record to Server";
  page.symbol = series->GetSymbol();
  page.calendarTime = BarCalendarTime(*bar);
  page.values = FillRecordValues(*bar, series->GetDecimals());
  if (m_host.RunRecordPage(page) && IsLoggedIn())
    Report(
        m_requests.SendAddOrRemove('A', series->GetPeriodCode(), series->GetSymbol(), page.calendarTime, page.values));
  ClearHighlight();
}

// Needs a valid series slot but no bar, as the cache is cleared for the whole symbol. Login and
// right are tested after the question, so a Yes without them sends nothing.
void CChartRecordCommands::OnClearServerCache(const CChartBarHighlightRef& highlight) {
  CPriceSeries* series = HighlightSeries(highlight);
  if (!series) return ClearHighlight();
  const std::string symbol = PadSymbol(series->GetSymbol());
  const std::string question = "Are you sure to Clear System Historical Cache of " + symbol + "?";
  if (m_host.AskYesNo(question) && IsLoggedIn() && HasDataEditRight()) Report(m_requests.SendClearCache(symbol));
  ClearHighlight();
}

void CChartRecordCommands::OnFilterRecords() {
  CPriceSeries* series = m_bars.GetSeries(0);
  if (series) {
    // The new state is the opposite of the series' current one, and the same value goes to the
    // host so that its setting agrees with the series.
    const bool hide = series->AreFlatBarsHidden() == 0;
    series->HideFlatBars(hide ? 1 : 0);
    // The axis is rebuilt before the host anchors its objects again, so that they meet the new set
    // of shown bars.
    m_bars.RebuildTimeAxis();
    m_host.ReanchorObjects();
    m_host.SetFilterRecord(hide);
    m_bars.RecalcStudies();
    m_bars.Redraw();
  }
  ClearHighlight();
}

// True means the id was recognised, even if the handler stopped early or the user cancelled.
bool CChartRecordCommands::OnCommand(int id, const CChartBarHighlightRef& highlight) {
  switch (id) {
    case kCmdChange: OnChangeRecord(highlight); return true;
    case kCmdFilter: OnFilterRecords(); return true;
    case kCmdAdd: OnAddRecord(highlight); return true;
    case kCmdClearCache: OnClearServerCache(highlight); return true;
    case kCmdRemove: OnRemoveRecord(highlight); return true;
    default: return false;
  }
}

// Change and Remove look only at the highlight's valid flag here; their handlers still check that
// the series and bar exist.
bool CChartRecordCommands::IsCommandEnabled(int id, const CChartBarHighlightRef& highlight) const {
  switch (id) {
    case kCmdChange:
    case kCmdRemove: return IsRecordCommandEnabled(highlight);
    case kCmdFilter: return IsFilterEnabled();
    case kCmdAdd:
    case kCmdClearCache: return IsServerCommandEnabled();
    default: return false;
  }
}
