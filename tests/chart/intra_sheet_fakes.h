// A fake intraday sheet with pages that record what they were given, and
// tick lists of whole days, for the tests of the sheet's data sides.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_intraday.h"
#include "chart/chart_intraday_host.h"
#include "history/core/civil_days.h"
#include "history/managers/item_recorder.h"
#include "history/ticks/tick_list.h"

namespace CV_TEST_NS {

// Stands in for the intraday sheet, its two pages and its host, so that code feeding them runs
// without windows or a data source. The sheet owns both pages and hands them out by reference, and
// a test can reach it through the host's sheet callback. The pages keep tick volumes in the order
// received and count the other calls, so a test reads back what arrived and how often. Helper
// functions build a day's tick list, a recorded sample and a weekday to feed in.
struct FakeTickPage : CChartTickPage {
  std::vector<double> volumes;  // what the page shows, in the order added
  int loads = 0, refreshes = 0, summaries = 0, sorts = 0;
  void AddTick(const CTickRecord& tick, int) override { volumes.push_back(tick.GetVolume()); }
  void RefreshList() override { ++refreshes; }
  void UpdateSummary() override { ++summaries; }
  void ClearTicks() override { volumes.clear(); }
  // Walks from the tail, so volumes 1, 2, 3 are stored as 3, 2, 1, and an empty list adds nothing.
  // It does not clear first: a caller that omits ClearTicks shows up as volumes kept from the
  // previous load.
  void LoadTicksNewestFirst(const CTickList& list) override {
    ++loads;
    for (int32_t i = list.GetCount() - 1; i >= 0; --i) volumes.push_back(list.PeekTick(i)->GetVolume());
  }
  void SortTicks() override { ++sorts; }
};

struct FakeVolDistPage : CChartVolDistPage {
  std::vector<double> volumes;
  int builds = 0, sources = 0;
  void AddTick(const CTickRecord& tick, int) override { volumes.push_back(tick.GetVolume()); }
  void OnNewTick(CTickList&, const CTickRecord& tick) override { volumes.push_back(tick.GetVolume()); }
  void AlignPriceDecimals() override {}
  void Clear() override { volumes.clear(); }
  // Unlike the load on the tick page, this replaces what is there and keeps the order of the list.
  void BuildFromTicks(const CTickList& list) override {
    ++builds;
    volumes.clear();
    for (int32_t i = 0; i < list.GetCount(); ++i) volumes.push_back(list.PeekTick(i)->GetVolume());
  }
  // The list is counted but not kept, so the fake holds no reference that could outlive it.
  void SetTickSource(CTickList&) override { ++sources; }
  void UpdateTitle() override {}
};

struct FakeSheet : CChartIntraSheet {
  // A range of 0 means SetDayRange has not been called, since that method stores at least 1. The
  // days value is separate: the test sets it, and GetDayCount returns it whatever the range is.
  int range = 0, days = 1, active = kTransactionPage, queueResets = 0;
  bool visible = true;
  std::string symbol;
  FakeTickPage data;
  FakeVolDistPage dist;
  void SetDayRange(int n) override { range = n < 1 ? 1 : n; }
  void SetTodayMode(bool) override {}
  void SetDate(const CTimeKey&) override {}
  int GetDayCount() const override { return days; }
  void SetSymbol(const std::string& code) override { symbol = code; }
  bool IsSheetVisible() const override { return visible; }
  void ShowOnTop() override { visible = true; }
  int GetActivePage() const override { return active; }
  CChartTickPage& TransactionPage() override { return data; }
  CChartVolDistPage& VolDistPage() override { return dist; }
  void ResetQueue() override { ++queueResets; }
};

// 1970-01-01 was a Thursday: 0 Sunday .. 6 Saturday.
inline int Weekday(const CTimeKey& k) {
  // Adding 11 is adding 4 for Thursday plus 7, which keeps the sum positive when the remainder is
  // negative before 1970. For 2025-03-17, day 20164, the remainder is 4, and 15 % 7 gives 1, a
  // Monday. Day -1 gives 10 % 7 = 3, a Wednesday.
  return static_cast<int>((civil::DaysFromCivil(k.GetYear(), k.GetMonth(), k.GetDay()) % 7 + 11) % 7);
}
inline bool IsWeekday(const CTimeKey& k) { return Weekday(k) != 0 && Weekday(k) != 6; }

// Makes one tick per volume, one second and one price unit apart from 10:00:00 and 10.0. Volumes 5
// and 7 give 10.0 at 10:00:00 and 11.0 at 10:00:01. Pass false for last to get a list that is not
// marked as the final batch.
inline std::unique_ptr<CTickList> DayTicks(const std::string& symbol, int y, int mo, int d, std::vector<double> volumes,
                                           bool last = true) {
  auto list = std::make_unique<CTickList>(symbol);
  const std::time_t base = CTimeKey(y, mo, d, 10, 0, 0).GetTime(0);
  for (size_t i = 0; i < volumes.size(); ++i)
    list->AddTail(std::make_unique<CTickRecord>(10.0 + static_cast<double>(i), volumes[i],
                                                base + static_cast<std::time_t>(i), ' ', ' '));
  list->SetFinalBatch(last ? 1 : 0);
  return list;
}

// A recorded sample at 10:01:second.ms of 2025-03-17.
inline CItemSample Sample(int second, int ms, uint16_t field, const std::string& value) {
  CItemSample s;
  s.time.year = 2025;
  s.time.month = 3;
  s.time.day = 17;
  s.time.hour = 10;
  s.time.minute = 1;
  s.time.second = static_cast<int16_t>(second);
  s.time.milliseconds = static_cast<int16_t>(ms);
  s.fieldId = field;
  s.value = value;
  return s;
}

// An intraday side's host (NullBase: CNullChartIntradayHost or an extension
// of it): an answer the test fills replaces the null one. Copyable, so a
// second side can take the same answers.
template <class NullBase = CNullChartIntradayHost>
struct IntradayHostFake : NullBase {
  // Each callback has the name of the method it answers, with a small first letter. Copies of the
  // host also copy the callbacks, so whatever a lambda captured by reference is shared between
  // them.
  std::function<CChartIntraSheet*()> sheet;
  std::function<bool(const std::string& symbol, int& market, std::string& code)> findSymbol;
  std::function<bool(int market, const CTimeKey& day)> isTradingWeekday;
  // Once set, this replaces the base's answer entirely, so it has to fill start and end itself
  // when it returns true.
  std::function<bool(int market, const CTimeKey& day, CTimeKey& start, CTimeKey& end)> sessionBounds;
  std::function<bool(int market, const CTimeKey& day)> isClosedDay;
  std::function<bool(int market, std::time_t a, std::time_t b)> isSameSession;
  std::function<void(const std::string& code, const CTimeKey& day)> requestTicks;
  std::function<void(const std::string& code, const CTimeKey& start, const CTimeKey& end, int count, bool record)>
      requestTickHistory;
  std::function<void(const std::string& code, bool on)> subscribeSheetFields;
  std::function<void()> beginReceiving;
  std::function<void()> endReceiving;
  std::function<void()> stepProgress;

  CChartIntraSheet* Sheet() override { return sheet ? sheet() : NullBase::Sheet(); }
  bool FindSymbol(const std::string& symbol, int& market, std::string& code) const override {
    return findSymbol ? findSymbol(symbol, market, code) : NullBase::FindSymbol(symbol, market, code);
  }
  bool IsTradingWeekday(int market, const CTimeKey& day) const override {
    return isTradingWeekday ? isTradingWeekday(market, day) : NullBase::IsTradingWeekday(market, day);
  }
  bool SessionBounds(int market, const CTimeKey& day, CTimeKey& start, CTimeKey& end) const override {
    return sessionBounds ? sessionBounds(market, day, start, end) : NullBase::SessionBounds(market, day, start, end);
  }
  bool IsClosedDay(int market, const CTimeKey& day) const override {
    return isClosedDay ? isClosedDay(market, day) : NullBase::IsClosedDay(market, day);
  }
  bool IsSameSession(int market, std::time_t a, std::time_t b) const override {
    return isSameSession ? isSameSession(market, a, b) : NullBase::IsSameSession(market, a, b);
  }
  // From here on an unset callback means that nothing happens. The base's version is not called,
  // unlike in the queries above, so an extension of the null host that overrides one of these
  // requests is not reached through this fake.
  void RequestTicks(const std::string& code, const CTimeKey& day) override {
    if (requestTicks) requestTicks(code, day);
  }
  void RequestTickHistory(const std::string& code, const CTimeKey& start, const CTimeKey& end, int count,
                          bool record) override {
    if (requestTickHistory) requestTickHistory(code, start, end, count, record);
  }
  void SubscribeSheetFields(const std::string& code, bool on) override {
    if (subscribeSheetFields) subscribeSheetFields(code, on);
  }
  void BeginReceiving() override {
    if (beginReceiving) beginReceiving();
  }
  void EndReceiving() override {
    if (endReceiving) endReceiving();
  }
  void StepProgress() override {
    if (stepProgress) stepProgress();
  }
};

}  // namespace CV_TEST_NS
