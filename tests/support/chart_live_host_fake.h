// The chart view's live host for tests. An answer the test fills replaces
// the view's; one left empty goes on to the host the view had before Attach
// (its window's, or the null one). A bare view calls no host once its
// destructor runs, so the fake may go before the view does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "chart/chart_live_host.h"

namespace testsupport {

class ChartLiveHostFake final : public IChartLiveHost {
 public:
  std::function<void()> playTickSound;
  std::function<void()> playNewBarAlarm;
  std::function<bool()> isInActiveTab;
  std::function<bool()> isQueuePageOpen;
  std::function<void(const std::string& value, uint16_t fieldId)> queueFieldUpdate;

  ChartLiveHostFake() = default;
  ChartLiveHostFake(const ChartLiveHostFake&) = delete;
  ChartLiveHostFake& operator=(const ChartLiveHostFake&) = delete;

  // A chart view (CCorvantiViewChart).
  template <class View>
  void Attach(View& view) {
    m_next = &view.LiveHost();
    view.SetLiveHost(this);
  }

  void PlayTickSound() override { playTickSound ? playTickSound() : m_next->PlayTickSound(); }
  void PlayNewBarAlarm() override { playNewBarAlarm ? playNewBarAlarm() : m_next->PlayNewBarAlarm(); }
  bool IsInActiveTab() const override { return isInActiveTab ? isInActiveTab() : m_next->IsInActiveTab(); }
  bool IsQueuePageOpen() const override { return isQueuePageOpen ? isQueuePageOpen() : m_next->IsQueuePageOpen(); }
  void QueueFieldUpdate(const std::string& value, uint16_t fieldId) override {
    queueFieldUpdate ? queueFieldUpdate(value, fieldId) : m_next->QueueFieldUpdate(value, fieldId);
  }

 private:
  IChartLiveHost* m_next = nullptr;
};

}  // namespace testsupport
