// What the monitor page's intraday detail asks of its page besides what
// every intraday side asks: the connection and the server's time, the live
// transaction ticker, the live bars of the day's series, the updates
// recorded while its history was in flight, and the queue page's fields.
// The null answers are "no": offline, no clock, nothing recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chart/chart_intraday_host.h"
#include "history/core/timekey.h"

class CItemSampleArray;
class CPriceSeries;

class IMonitorDetailHost : public IChartIntradayHost {
 public:
  virtual bool IsOnline() const = 0;
  // The server's time now; empty when there is no clock to ask.
  virtual std::optional<CTimeKey> ServerTime() const = 0;
  // The symbol's live transaction ticker, subscribed (on) or dropped.
  virtual void SubscribeTicker(const std::string& code, bool on) = 0;
  // The live bars of the detail series, started (on) or stopped.
  virtual void LiveBars(CPriceSeries& series, const std::string& code, bool on) = 0;
  // The updates recorded for the code while its history was in flight
  // (null when none), and the end of that recording.
  virtual const CItemSampleArray* RecordedSamples(const std::string& code) = 0;
  virtual void StopRecorder(const std::string& code) = 0;
  // A queue field's value for the sheet's queue page.
  virtual void QueueFieldUpdate(const std::string& value, uint16_t fieldId) = 0;
};

// The null answers over any interface that extends IMonitorDetailHost.
template <class Host>
class CNullDetailAnswers : public CNullIntradayAnswers<Host> {
 public:
  bool IsOnline() const override { return false; }
  std::optional<CTimeKey> ServerTime() const override { return std::nullopt; }
  void SubscribeTicker(const std::string&, bool) override {}
  void LiveBars(CPriceSeries&, const std::string&, bool) override {}
  const CItemSampleArray* RecordedSamples(const std::string&) override { return nullptr; }
  void StopRecorder(const std::string&) override {}
  void QueueFieldUpdate(const std::string&, uint16_t) override {}
};

using CNullMonitorDetailHost = CNullDetailAnswers<IMonitorDetailHost>;
