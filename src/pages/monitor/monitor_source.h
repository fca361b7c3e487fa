// What the monitor page's data side needs around it: the subscriptions of
// its view (tag 1 = the row, tag 2 = the 0-based data column), the
// questions and notices that go to the user, and a clock.
//
// The page's view implements IMonitorItemSource over the base view's
// subscriptions (CMonitorViewItemSource does that for any CViewDataClient)
// and IMonitorPageHost over the prompt service, the frame and the quick bar;
// tests give fakes of all three.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/steady_clock.h"

class CSymbolRecord;
class CViewDataClient;

// A symbol record as the page reads it.
struct MonitorSymbolInfo {
  std::string code;
  char typeLetter = 0;     // 'O' option: its fields come from the per-field table
  char warrantLetter = 0;  // 'C' call, 'P' put
  bool complete = false;   // the server confirmed the symbol
  int status = 0;          // refused look-up: 1 not allowed, 2 no such symbol, else not available
  std::string fieldIds;    // the quote fields below 256 the symbol's feed carries, one byte each
  std::string nameEnglish;
  std::string nameChinese;  // traditional Chinese (Big5)
};
MonitorSymbolInfo MonitorSymbolInfoOf(const CSymbolRecord& record);

class IMonitorItemSource {
 public:
  virtual ~IMonitorItemSource() = default;

  // The program-wide online flag.
  virtual bool IsOnline() const = 0;
  // The base view's own subscriptions (no sharing, no 210/211 exchange of
  // the page's own). Non-zero when subscribed.
  virtual int SubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2) = 0;
  virtual int UnsubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2) = 0;
  virtual bool UnsubscribeAll() = 0;
  // Asks for the symbol's record; it comes back to CMonitorPage::OnItemRecord
  // with the same tags (at once when the directory knows it).
  virtual int RequestSymbol(const std::string& symbol, uint16_t tag1, uint16_t tag2) = 0;
  // The directory's record of a padded symbol, if any.
  virtual std::optional<MonitorSymbolInfo> FindSymbol(const std::string& key) const = 0;
  // Whether the directory holds a complete record of the symbol.
  virtual bool HasCompleteSymbol(const std::string& key) const = 0;
  // The item's current value text ("" when it has none); `option` reads the
  // per-field table of option symbols.
  virtual std::string GetFieldText(const std::string& key, uint16_t fieldId, bool option) const = 0;
};

// IMonitorItemSource over a view's base subscriptions and the global data
// managers.
class CMonitorViewItemSource : public IMonitorItemSource {
 public:
  explicit CMonitorViewItemSource(CViewDataClient& view) : m_view(view) {}

  bool IsOnline() const override;
  int SubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2) override;
  int UnsubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2) override;
  bool UnsubscribeAll() override;
  int RequestSymbol(const std::string& symbol, uint16_t tag1, uint16_t tag2) override;
  std::optional<MonitorSymbolInfo> FindSymbol(const std::string& key) const override;
  bool HasCompleteSymbol(const std::string& key) const override;
  std::string GetFieldText(const std::string& key, uint16_t fieldId, bool option) const override;

 private:
  CViewDataClient& m_view;
};

// The user and the rest of the program, as the page's rules reach them.
// Texts are bytes in the interface language.
class IMonitorPageHost {
 public:
  virtual ~IMonitorPageHost() = default;

  // An error box with OK ("Ertror in retrieving monitor symbol.",
  // "Invalid input.").
  virtual void ShowError(const std::string& text) = 0;
  // A symbol was typed while the program is not connected. Unless the main
  // frame's connect mark is already set, asks `question` (Yes/No); on Yes
  // sets the mark, starts connecting and returns true.
  virtual bool OfferConnect(const std::string& question) = 0;
  // A notice for the marquee (kind 69, 2) and the status bar.
  virtual void PostNotice(const std::string& text) = 0;
  // The alert sound: with `updateSound` only when the user's update-sound
  // setting is on; without it always.
  virtual void PlayAlertSound(bool updateSound) = 0;
  // The symbol last entered into a row: to the quick bar and the view's
  // symbol holder.
  virtual void SetSymbolText(const std::string& symbol) = 0;

  // Optional feeds; the defaults have nowhere to go.
  // The page's event tracker, when it has one: (row, field, value).
  virtual bool HasEventTracker() const { return false; }
  virtual void TrackRowValue(int /*row*/, uint16_t /*field*/, double /*value*/) {}
  // The export link (methods 0 to 2) when the page feeds it.
  virtual void ExportItem(int /*row*/, uint16_t /*field*/, const std::string& /*value*/,
                          const std::string& /*symbol*/) {}
  // An expiry date in the desktop's short date format ("" keeps the text).
  virtual std::string FormatShortDate(int /*day*/, int /*month*/, int /*year*/) { return {}; }
  // A Big5 name as the windows show names: GB where they show GB (the
  // Simplified interface), else as it came.
  virtual std::string ConvertName(const std::string& big5);
};

// Milliseconds of a steady clock; tests replace it.
class IMonitorClock {
 public:
  virtual ~IMonitorClock() = default;
  virtual int64_t NowMs() const = 0;
};

class CSteadyMonitorClock : public IMonitorClock {
 public:
  int64_t NowMs() const override { return SteadyNowMs(); }
};
