// What an intraday detail side (the chart's, the monitor page's) asks of the
// program: its sheet, the symbol directory, the markets' timetable, the tick
// and per-tick history requests, the sheet's quote fields and the main
// frame's receiving display. The null answers are "no": no sheet, no symbol,
// no session, nothing asked for.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "history/core/timekey.h"

class CChartIntraSheet;

class IChartIntradayHost {
 public:
  virtual ~IChartIntradayHost() = default;
  // The sheet of the view, made on first use; null when there is none.
  virtual CChartIntraSheet* Sheet() = 0;
  // The symbol directory: the market and the code of a symbol.
  virtual bool FindSymbol(const std::string& symbol, int& market, std::string& code) const = 0;
  // The market's timetable.
  virtual bool IsTradingWeekday(int market, const CTimeKey& day) const = 0;
  virtual bool SessionBounds(int market, const CTimeKey& day, CTimeKey& start, CTimeKey& end) const = 0;
  virtual bool IsClosedDay(int market, const CTimeKey& day) const = 0;
  virtual bool IsSameSession(int market, std::time_t a, std::time_t b) const = 0;
  // Requests: the ticks of one day; the per-tick history of a range (bar
  // count 0 for the first request, -11 and -12 for further ones), with an
  // item recorder when the day is today.
  virtual void RequestTicks(const std::string& code, const CTimeKey& day) = 0;
  virtual void RequestTickHistory(const std::string& code, const CTimeKey& start, const CTimeKey& end, int count,
                                  bool record) = 0;
  // The sheet's quote fields, subscribed (on) or dropped for a code.
  virtual void SubscribeSheetFields(const std::string& code, bool on) = 0;
  // The main frame's receiving display.
  virtual void BeginReceiving() = 0;
  virtual void EndReceiving() = 0;
  virtual void StepProgress() = 0;
};

// The null answers over any interface that extends IChartIntradayHost.
template <class Host>
class CNullIntradayAnswers : public Host {
 public:
  CChartIntraSheet* Sheet() override { return nullptr; }
  bool FindSymbol(const std::string&, int&, std::string&) const override { return false; }
  // Without a timetable every day is a weekday to go back over.
  bool IsTradingWeekday(int, const CTimeKey&) const override { return true; }
  bool SessionBounds(int, const CTimeKey&, CTimeKey&, CTimeKey&) const override { return false; }
  bool IsClosedDay(int, const CTimeKey&) const override { return false; }
  bool IsSameSession(int, std::time_t, std::time_t) const override { return false; }
  void RequestTicks(const std::string&, const CTimeKey&) override {}
  void RequestTickHistory(const std::string&, const CTimeKey&, const CTimeKey&, int, bool) override {}
  void SubscribeSheetFields(const std::string&, bool) override {}
  void BeginReceiving() override {}
  void EndReceiving() override {}
  void StepProgress() override {}
};

using CNullChartIntradayHost = CNullIntradayAnswers<IChartIntradayHost>;
