// The chart view's loading host for tests. An answer the test fills replaces
// the view's; one left empty goes on to the host the view had before Attach
// (its window's, or the null one). A bare view calls no host once its
// destructor runs, so the fake may go before the view does.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "chart/chart_load_host.h"

namespace testsupport {

class ChartLoadHostFake final : public IChartLoadHost {
 public:
  std::function<void()> addLoadingChart;
  std::function<void()> removeLoadingChart;
  std::function<void()> cancelLoadingChart;
  std::function<void()> beginReceiving;
  std::function<void()> endReceiving;
  std::function<void()> stepProgress;
  std::function<void(int steps)> addProgressRange;
  std::function<void(const std::string& text, int kind, int flag)> addMarqueeNews;
  std::function<void(const std::string& text)> setStatusText;
  std::function<void(const std::string& text)> showNotice;
  std::function<void(const std::string& text)> showWarning;
  std::function<void()> applyTemplate;
  std::function<void()> rebuildPanes;
  std::function<void()> recomputeStudies;
  std::function<std::string()> tabTitle;

  ChartLoadHostFake() = default;
  ChartLoadHostFake(const ChartLoadHostFake&) = delete;
  ChartLoadHostFake& operator=(const ChartLoadHostFake&) = delete;

  // A chart view (CCorvantiViewChart).
  template <class View>
  void Attach(View& view) {
    m_next = &view.LoadHost();
    view.SetLoadHost(this);
  }

  bool AddLoadingChart() override {
    if (!addLoadingChart) return m_next->AddLoadingChart();
    addLoadingChart();
    return true;
  }
  void RemoveLoadingChart() override { removeLoadingChart ? removeLoadingChart() : m_next->RemoveLoadingChart(); }
  void CancelLoadingChart() override { cancelLoadingChart ? cancelLoadingChart() : m_next->CancelLoadingChart(); }
  void BeginReceiving() override { beginReceiving ? beginReceiving() : m_next->BeginReceiving(); }
  void EndReceiving() override { endReceiving ? endReceiving() : m_next->EndReceiving(); }
  void StepProgress() override { stepProgress ? stepProgress() : m_next->StepProgress(); }
  void AddProgressRange(int steps) override {
    addProgressRange ? addProgressRange(steps) : m_next->AddProgressRange(steps);
  }
  void AddMarqueeNews(const std::string& text, int kind, int flag) override {
    addMarqueeNews ? addMarqueeNews(text, kind, flag) : m_next->AddMarqueeNews(text, kind, flag);
  }
  void SetStatusText(const std::string& text) override {
    setStatusText ? setStatusText(text) : m_next->SetStatusText(text);
  }
  void ShowNotice(const std::string& text) override { showNotice ? showNotice(text) : m_next->ShowNotice(text); }
  void ShowWarning(const std::string& text) override { showWarning ? showWarning(text) : m_next->ShowWarning(text); }
  void ApplyTemplate() override { applyTemplate ? applyTemplate() : m_next->ApplyTemplate(); }
  void RebuildPanes() override { rebuildPanes ? rebuildPanes() : m_next->RebuildPanes(); }
  void RecomputeStudies() override { recomputeStudies ? recomputeStudies() : m_next->RecomputeStudies(); }
  std::optional<std::string> TabTitle() const override { return tabTitle ? tabTitle() : m_next->TabTitle(); }

 private:
  IChartLoadHost* m_next = nullptr;
};

}  // namespace testsupport
