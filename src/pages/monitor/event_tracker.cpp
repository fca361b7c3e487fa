/*
 * Builds, watches, describes and stores event definitions for a monitor page. MakeTrackerEvent
 * turns a dialog row into a definition once the page's columns prove able to feed it, and the
 * tracker's list then holds it. Live cell values enter through OnFieldValue, which tests the
 * definitions that listen to that field and returns the lines to show. The map m_states carries
 * each condition's last result from one value to the next, so a condition that stays true is
 * reported once. The template functions write a list to a profile file and check each definition
 * again when reading it back.
 */
#include "pages/monitor/event_tracker.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "pages/monitor/monitor_page.h"
#include "platform/format.h"
#include "platform/profile.h"
#include "platform/textconv.h"
#include "store/fields/field_ids.h"

namespace {

constexpr size_t kMaxTemplateText = 255;

// English and Traditional (Big5) twins.
struct Twin {
  const char* english;
  const char* big5;
};

// The position in this table is the period index that a high or low definition keeps in its value,
// so reordering it would change the meaning of stored definitions.
constexpr std::array<Twin, 4> kPeriods = {{
    {"Day", "\xa4\xe9"},
    {"Week", "\xa9\x50"},
    {"Month", "\xa4\xeb"},
    {"52 Week", "52\xa9\x50"},
}};

// Per kind: the name pattern ("%s" the period name or the edit's text) and
// the label.
constexpr std::array<Twin, CTrackerEvent::kKinds> kNames = {{
    {"New High - %s", "\xb7\x73\xb0\xaa - %s"},
    {"New Low - %s", "\xb7\x73\xa7\x43 - %s"},
    {"Price Up %s%", "\xbb\xf9\xae\xe6\xa4\x57\xba\xa6 %s%"},
    {"Price Down %s%", "\xbb\xf9\xae\xe6\xa4\x55\xb6\x5e %s%"},
    {"Price Retracement %s% from High", "\xb3\xcc\xb0\xaa\xbb\xf9\xa6\x5e\xb8\xa8 %s%"},
    {"Price Recovery %s% from Low", "\xb3\xcc\xa7\x43\xbb\xf9\xa4\xcf\xbc\x75 %s%"},
    {"Bulk Trade %s", "\xa4\x6a\xb3\xe6 %s"},
}};
constexpr std::array<Twin, CTrackerEvent::kKinds> kLabels = {{
    {"High", "\xb3\xcc\xb0\xaa\xbb\xf9"},
    {"Low", "\xb3\xcc\xa7\x43\xbb\xf9"},
    {"Price Up", "\xbb\xf9\xae\xe6\xa4\x57\xba\xa6"},
    {"Price Down", "\xbb\xf9\xae\xe6\xa4\x55\xb6\x5e"},
    {"Price Retracement", "\xb3\xcc\xb0\xaa\xbb\xf9\xa6\x5e\xb8\xa8"},
    {"Price Recovery", "\xb3\xcc\xa7\x43\xbb\xf9\xa4\xcf\xbc\x75"},
    {"Bulk Trade", "\xa4\x6a\xb3\xe6"},
}};

// Messages for a missing column.
constexpr Twin kNeedLastTrade = {"Please add column with the L.Trade!",
                                 "\xbd\xd0\xbc\x57\xa5\x5b\xa6\x43 - \xa6\xa8\xa5\xe6\xbb\xf9"};
constexpr Twin kNeedDayHigh = {"Please add column with the High",
                               "\xbd\xd0\xbc\x57\xa5\x5b\xa6\x43 - \xb3\xcc\xb0\xaa"};
// Only the English twin has a "%s" for the period. The Big5 twin has no mark, so PeriodMessage
// inserts the period name by byte position.
constexpr Twin kNeedHigh = {"Please add column with the %s High", "\xbd\xd0\xbc\x57\xa5\x5b\xa6\x43 - \xb0\xaa"};
constexpr Twin kNeedDayLow = {"Please add column with the Low", "\xbd\xd0\xbc\x57\xa5\x5b\xa6\x43 - \xb3\xcc\xa7\x43"};
constexpr Twin kNeedLow = {"Please add column with the %s Low", "\xbd\xd0\xbc\x57\xa5\x5b\xa6\x43 - \xa7\x43"};
constexpr Twin kNeedChange = {"Please add column with the +/-%!",
                              "\xbd\xd0\xbc\x57\xa5\x5b\xa6\x43 - \xa4\xc9\xb6\x5e%"};
constexpr Twin kNeedVolume = {"Please add column with the Traded Volume !",
                              "\xbd\xd0\xbc\x57\xa5\x5b\xa6\x43 - \xa6\xa8\xa5\xe6\xb6\x71"};

// The twin in the interface language: English for 1, Big5 otherwise, GB on
// a Simplified interface.
std::string Pick(const Twin& twin, int language) {
  if (language == 1) return twin.english;
  return language == 3 ? Big5ToGB(twin.big5) : std::string(twin.big5);
}

// Each "%s" replaced by `arg` and "%" standing alone kept (texts are data,
// never printf formats).
std::string Fill(std::string_view pattern, std::string_view arg) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Both characters must match, so the last "%" of "Price Up %s%" stays: with "5" the result is
    // "Price Up 5%". Inserted text is not scanned again, so a "%s" inside `arg` stays as it is.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      out += arg;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

bool Has(const std::vector<uint16_t>& columns, uint16_t field) {
  return std::find(columns.begin(), columns.end(), field) != columns.end();
}

// The high (or low) fields of a period: the first, or the second in its
// place.
std::array<uint16_t, 2> PeriodFields(int period, bool high) {
  switch (period) {
    case 0: return {static_cast<uint16_t>(high ? kFieldHigh : kFieldLow), kFieldHighLow};
    // A 0 fills the second place where a period has just one field; the column check in
    // MakeTrackerEvent passes over it.
    case 1: return {static_cast<uint16_t>(high ? 266 : 267), 0};
    case 2: return {static_cast<uint16_t>(high ? 268 : 269), 0};
    default: return {kField52WeekHighLow, static_cast<uint16_t>(high ? 322 : 323)};
  }
}

// "請增加列 - 高" with the period name before its last (two-byte) character.
std::string PeriodMessage(const Twin& twin, int period, int language) {
  if (language == 1) return Fill(twin.english, kPeriods[static_cast<size_t>(period)].english);
  std::string text = twin.big5;
  // The offset counts bytes, so this must be done on the Big5 text, before the conversion to GB.
  // The text has to end in a two-byte character, or the insertion would split one.
  text.insert(text.size() - 2, kPeriods[static_cast<size_t>(period)].big5);
  return language == 3 ? Big5ToGB(text) : text;
}

std::string ColorName(int color) {
  // ColorFromIndex may correct the index it is given, so it works on a copy and the name matches
  // the corrected colour.
  int index = color;
  ColorFromIndex(index);
  return ColorNameFromIndex(index);
}

}  // namespace

bool IsValidTrackerEvent(const CTrackerEvent& event) {
  if (event.kind < 0 || event.kind >= CTrackerEvent::kKinds || !std::isfinite(event.value)) return false;
  // For these two kinds the value is later cast to int as a period index. Testing the range on the
  // double, after the finite test, keeps that cast defined: 3 passes, 4 and -1 fail.
  if (event.kind == CTrackerEvent::kHigh || event.kind == CTrackerEvent::kLow)
    return event.value >= 0 && event.value < CTrackerEvent::kPeriods;
  return true;
}

// ---- the tracker ---------------------------------------------------------------------

std::vector<CEventTracker::Raised> CEventTracker::OnFieldValue(const CMonitorPage& page, int row, uint16_t field,
                                                               double value) {
  std::vector<Raised> raised;
  for (CTrackerEvent& event : m_events) {
    // Each kind listens to one field. The `continue` statements move on to the next definition, so
    // a value of another field leaves the stored state untouched instead of resetting it.
    switch (event.kind) {
      case CTrackerEvent::kHigh:
      case CTrackerEvent::kLow:
      case CTrackerEvent::kRetracement:
      case CTrackerEvent::kRecovery:
        if (field != kFieldLast) continue;
        break;
      case CTrackerEvent::kPriceUp:
      case CTrackerEvent::kPriceDown:
        if (field != kFieldPercentChange) continue;
        break;
      case CTrackerEvent::kBulkTrade:
        if (field != kFieldTradedVolume) continue;
        break;
      default: continue;
    }
    CMonitorPage::RowEvent row_event;
    bool result = page.TestRowEvent(event.kind, event.value, row, value, row_event);
    // These kinds compare the live value directly and replace the row test's result, though its
    // call is still needed for the symbol, time and name in row_event. A fall is stored as a
    // positive number: with 3, a change of -3 or -4 raises the event and -2.9 does not.
    if (event.kind == CTrackerEvent::kPriceUp || event.kind == CTrackerEvent::kBulkTrade) result = value >= event.value;
    if (event.kind == CTrackerEvent::kPriceDown) result = value <= -event.value;

    // A pair seen for the first time starts as false, so a condition already true at the first
    // value is raised. Definitions with equal names share one state per symbol.
    bool& state = m_states[row_event.symbol + "||" + event.name];
    if (result && !state) {
      Raised line;
      line.time = row_event.time;
      line.symbol = row_event.symbol;
      line.name = row_event.name;
      line.lastTrade = FormatDouble("%g", row_event.lastPrice);
      line.eventName = event.name;
      line.color = ColorFromIndex(event.color);  // an index outside the palette becomes red, in the event too
      raised.push_back(std::move(line));
    }
    // Storing false as well re-arms the event. With a price-up limit of 3, the values 2, 3, 4, 2,
    // 3 raise it at the second and the fifth.
    state = result;
  }
  return raised;
}

// ---- the setting dialog's rules -------------------------------------------------

std::string PeriodName(int period, int language) {
  if (period < 0 || period >= CTrackerEvent::kPeriods) return "?";
  return Pick(kPeriods[static_cast<size_t>(period)], language);
}

TrackerEventAdd MakeTrackerEvent(int kind, int period, const std::string& editText, int color,
                                 const std::vector<uint16_t>& columns, int language) {
  TrackerEventAdd out;
  // Returning with both the event and the message empty refuses the input without giving a reason
  // to show.
  if (kind < 0 || kind >= CTrackerEvent::kKinds) return out;
  const bool highLow = kind == CTrackerEvent::kHigh || kind == CTrackerEvent::kLow;
  if (highLow && (period < 0 || period >= CTrackerEvent::kPeriods)) return out;
  const double value = highLow ? period : AtofC(editText);
  // Written as a negated comparison so that a NaN is refused together with zero and negative
  // numbers.
  if (kind == CTrackerEvent::kPriceUp && !(value > 0)) return out;

  // The columns the event reads, in the order their absence is reported.
  const auto need = [&](std::initializer_list<uint16_t> fields, std::string message) {
    // One of the listed fields is enough, because a combined high/low column can stand in for a
    // separate one.
    for (uint16_t f : fields)
      if (f != 0 && Has(columns, f)) return true;
    out.message = std::move(message);
    return false;
  };
  bool ok = true;
  switch (kind) {
    case CTrackerEvent::kHigh:
    case CTrackerEvent::kLow: {
      const bool high = kind == CTrackerEvent::kHigh;
      const auto fields = PeriodFields(period, high);
      std::string message = period == 0 ? Pick(high ? kNeedDayHigh : kNeedDayLow, language)
                                        : PeriodMessage(high ? kNeedHigh : kNeedLow, period, language);
      // The && stops at the first missing column, so the message names one column at a time. Here
      // the high or low column is reported before the last trade; retracement and recovery ask for
      // the last trade first.
      ok = need({fields[0], fields[1]}, std::move(message)) && need({kFieldLast}, Pick(kNeedLastTrade, language));
      break;
    }
    case CTrackerEvent::kPriceUp:
    case CTrackerEvent::kPriceDown: ok = need({kFieldPercentChange}, Pick(kNeedChange, language)); break;
    case CTrackerEvent::kRetracement:
      ok = need({kFieldLast}, Pick(kNeedLastTrade, language)) &&
           need({kFieldHigh, kFieldHighLow}, Pick(kNeedDayHigh, language));
      break;
    case CTrackerEvent::kRecovery:
      ok = need({kFieldLast}, Pick(kNeedLastTrade, language)) &&
           need({kFieldLow, kFieldHighLow}, Pick(kNeedDayLow, language));
      break;
    // The kind was range-checked above, so only bulk trades arrive here.
    default: ok = need({kFieldTradedVolume}, Pick(kNeedVolume, language)); break;
  }
  if (!ok) return out;

  const std::string arg = highLow ? PeriodName(period, language) : editText;
  std::string name;
  if (highLow && language != 1) {
    // The Chinese name takes the period after its own conversion.
    name = Pick({"", kNames[static_cast<size_t>(kind)].big5}, language);
    // The period name is already in the interface's encoding, so it goes in after the pattern's
    // conversion and is not converted twice.
    name = Fill(name, arg);
  } else {
    name = Fill(Pick(kNames[static_cast<size_t>(kind)], language), arg);
  }
  // Name and label are stored as finished text in the language of this moment. TrackerEventText
  // later looks up only the period name again, so a definition keeps its label when the language
  // changes.
  out.event = CTrackerEvent(kind, value, color, std::move(name), Pick(kLabels[static_cast<size_t>(kind)], language));
  return out;
}

std::string TrackerEventText(const CTrackerEvent& event, int language) {
  const std::string colour = ColorName(event.color);
  if (event.kind == CTrackerEvent::kHigh || event.kind == CTrackerEvent::kLow)
    return event.label + " - " + PeriodName(static_cast<int>(event.value), language) + " - " + colour;
  // Truncating first keeps "%.0f" from rounding up: 1999.7 is shown as 1999, not 2000.
  if (event.kind == CTrackerEvent::kBulkTrade)
    return event.label + " - " + FormatDouble("%.0f", std::trunc(event.value)) + " - " + colour;
  return event.label + " - " + FormatDouble("%g", event.value) + "% - " + colour;
}

// ---- event templates -------------------------------------------------------------------

std::string EventValueText(double value) {
  char buffer[64];
  // The shortest exact form of a double is far below 64 characters, so the result's error code
  // needs no test. to_chars writes no terminating zero, hence the length taken from result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool SaveEventTemplate(const std::filesystem::path& file, const std::vector<CTrackerEvent>& events,
                       std::string* error) {
  CProfileFile profile;
  // Loading first makes a file that cannot be read stop the save before anything is written over
  // it.
  if (!profile.Load(file)) {
    if (error) *error = "the file could not be read and is kept as it is";
    return false;
  }
  // The template is the list alone: what the file held before goes.
  for (const std::string& section : profile.GetSectionNames()) profile.DeleteSection(section);
  profile.SetString("Main", "Count", std::to_string(events.size()));
  for (size_t i = 0; i < events.size(); ++i) {
    const CTrackerEvent& event = events[i];
    const std::string section = "Event" + std::to_string(i + 1);
    profile.SetString(section, "Type", std::to_string(event.kind));
    profile.SetString(section, "Value", EventValueText(event.value));
    profile.SetString(section, "Color", std::to_string(event.color));
    // "Name" holds the label and "Desc" the full name. LoadEventTemplate reads them back the same
    // way round, so both sides must change together.
    profile.SetString(section, "Name", event.label);
    profile.SetString(section, "Desc", event.name);
  }
  return profile.Save(error);
}

bool LoadEventTemplate(const std::filesystem::path& file, std::vector<CTrackerEvent>& events, int* refused,
                       std::string* error) {
  CProfileFile profile;
  if (!profile.Load(file)) {
    if (error) *error = "the file could not be read";
    return false;
  }
  // A negative count is read as an empty list.
  const int count = std::max(profile.GetInt("Main", "Count", 0), 0);
  const auto text = [&](const std::string& section, const char* key) {
    std::string value = profile.GetString(section, key, "");
    if (value.size() > kMaxTemplateText) value.resize(kMaxTemplateText);
    return value;
  };
  std::vector<CTrackerEvent> read;
  int left = 0;
  for (int n = 1; n <= count; ++n) {
    if (static_cast<int>(read.size()) >= CEventTracker::kMaxEvents) {
      // Counts this definition and those after it as refused without reading them. With a count of
      // 1003 and the first 1000 accepted, the loop stops at n = 1001 and adds 1003 - 1001 + 1 = 3.
      left += count - n + 1;
      break;
    }
    const std::string section = "Event" + std::to_string(n);
    CTrackerEvent event(profile.GetInt(section, "Type", 0), AtofC(text(section, "Value")),
                        profile.GetInt(section, "Color", 0), text(section, "Desc"), text(section, "Name"));
    if (IsValidTrackerEvent(event))
      read.push_back(std::move(event));
    else
      ++left;
  }
  // The caller's list is replaced only here, so a file that fails to load leaves it unchanged,
  // while a readable one with no usable definitions empties it.
  events = std::move(read);
  if (refused) *refused = left;
  return true;
}
