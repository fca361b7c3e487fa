// The event tracker's data and rules, without a window: the event
// definitions a monitor page watches for, the once-per-change test of a
// row's live values, the setting dialog's checks and texts, and the event
// template files ("*.et").
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/controls/color_palette.h"

class CMonitorPage;

// One event definition. Kinds: 0 new high, 1 new low (the value is a period
// index: 0 day, 1 week, 2 month, 3 52 weeks), 2 price up %, 3 price down %,
// 4 retracement from the high %, 5 recovery from the low %, 6 bulk trade
// (a volume).
class CTrackerEvent {
 public:
  static constexpr int kHigh = 0;
  static constexpr int kLow = 1;
  static constexpr int kPriceUp = 2;
  static constexpr int kPriceDown = 3;
  static constexpr int kRetracement = 4;
  static constexpr int kRecovery = 5;
  static constexpr int kBulkTrade = 6;
  static constexpr int kKinds = 7;
  static constexpr int kPeriods = 4;

  CTrackerEvent() = default;
  CTrackerEvent(int32_t kind, double value, int32_t color, std::string name, std::string label)
      : kind(kind), value(value), color(color), name(std::move(name)), label(std::move(label)) {}
  virtual ~CTrackerEvent() = default;
  CTrackerEvent(const CTrackerEvent&) = default;
  CTrackerEvent& operator=(const CTrackerEvent&) = default;
  bool operator==(const CTrackerEvent& other) const = default;

  int32_t kind = 0;
  double value = 0;
  int32_t color = 0;  // palette index 0-27
  std::string name;   // as listed, and the key of the once-per-change state
  std::string label;  // the short name of the kind
};

// Whether a definition can be watched: a kind 0-6, a finite value and, for
// highs and lows, a period index 0-3. Stored definitions (page files,
// templates) that fail are refused.
bool IsValidTrackerEvent(const CTrackerEvent& event);

// The tracker's list and its once-per-change state.
class CEventTracker {
 public:
  // Most definitions one tracker keeps (page files and templates are
  // untrusted).
  static constexpr int kMaxEvents = 1000;

  // One line of the tracker's list.
  struct Raised {
    std::string time;
    std::string symbol;
    std::string name;
    std::string lastTrade;
    std::string eventName;
    COLORREF color = 0;
  };

  std::vector<CTrackerEvent>& Events() { return m_events; }
  const std::vector<CTrackerEvent>& Events() const { return m_events; }
  bool IsPopup() const { return m_popup; }
  void SetPopup(bool popup) { m_popup = popup; }

  // A live value of a row's cell: field 133 tests highs, lows, retracement
  // and recovery through the page's row test, 139 the change events, 190
  // bulk trades. Returns what is raised now, in list order; each is raised
  // once each time its condition turns true for the row's symbol.
  std::vector<Raised> OnFieldValue(const CMonitorPage& page, int row, uint16_t field, double value);

 private:
  std::vector<CTrackerEvent> m_events;
  std::unordered_map<std::string, bool> m_states;
  bool m_popup = true;
};

// ---- the setting dialog's rules -------------------------------------------------

// Texts of the interface language (1 English, 2 Traditional, 3 Simplified).
std::string PeriodName(int period, int language);
// What an Add button makes of its row, or the message naming the column
// that the page lacks. `period` is the period combo's choice (kinds 0 and
// 1), `editText` the row's edit box (the others).
struct TrackerEventAdd {
  std::optional<CTrackerEvent> event;
  std::string message;
};
TrackerEventAdd MakeTrackerEvent(int kind, int period, const std::string& editText, int color,
                                 const std::vector<uint16_t>& columns, int language);
// The tree's text of a definition.
std::string TrackerEventText(const CTrackerEvent& event, int language);

// ---- event templates ("*.et") -----------------------------------------------------

// Writes the definitions as a profile file, replacing the file atomically.
bool SaveEventTemplate(const std::filesystem::path& file, const std::vector<CTrackerEvent>& events,
                       std::string* error = nullptr);
// Reads a template's definitions. `refused` counts definitions left out as
// unusable. False (nothing read) when the file cannot be read.
bool LoadEventTemplate(const std::filesystem::path& file, std::vector<CTrackerEvent>& events, int* refused = nullptr,
                       std::string* error = nullptr);
// "Value" as the shortest text that reads back exactly.
std::string EventValueText(double value);
