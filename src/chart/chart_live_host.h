// What the chart view's live side asks of the window that shows it and of
// the program: its sounds, whether its tab is the one shown, and the
// intraday sheet's queue page. The null implementation is a view alone: no
// sound, always in view, no queue page.
#pragma once

#include <cstdint>
#include <string>

class IChartLiveHost {
 public:
  virtual ~IChartLiveHost() = default;
  // The tick sound (asked for only when the sound setting is on) and the
  // new-bar alarm.
  virtual void PlayTickSound() = 0;
  virtual void PlayNewBarAlarm() = 0;
  virtual bool IsInActiveTab() const = 0;
  // The queue page, while it is open and its window alive.
  virtual bool IsQueuePageOpen() const = 0;
  virtual void QueueFieldUpdate(const std::string& value, uint16_t fieldId) = 0;
};

class CNullChartLiveHost : public IChartLiveHost {
 public:
  void PlayTickSound() override {}
  void PlayNewBarAlarm() override {}
  bool IsInActiveTab() const override { return true; }
  bool IsQueuePageOpen() const override { return false; }
  void QueueFieldUpdate(const std::string&, uint16_t) override {}
};
