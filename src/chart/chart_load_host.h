// What the chart view's loading side asks of the program and of the window
// that shows it: the main frame's loading list, receiving display, progress
// bar, marquee and status line, the user's notices, the new chart's template,
// and the window's panes, studies and tab. The null implementation is a view
// alone: nothing is shown and nobody else's state changes.
#pragma once

#include <optional>
#include <string>

class IChartLoadHost {
 public:
  virtual ~IChartLoadHost() = default;
  // The main frame's list of charts waiting for history.
  // False when there is no list: the view then loads at once.
  virtual bool AddLoadingChart() = 0;
  virtual void RemoveLoadingChart() = 0;
  virtual void CancelLoadingChart() = 0;
  // The main frame's receiving display and its progress bar.
  virtual void BeginReceiving() = 0;
  virtual void EndReceiving() = 0;
  virtual void StepProgress() = 0;
  virtual void AddProgressRange(int steps) = 0;
  virtual void AddMarqueeNews(const std::string& text, int kind, int flag) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // A message with one OK button: a notice, or a warning.
  virtual void ShowNotice(const std::string& text) = 0;
  virtual void ShowWarning(const std::string& text) = 0;
  // A new chart set up with "default.tpl" applies it when its first bars come.
  virtual void ApplyTemplate() = 0;
  // The window's panes made again and its studies computed again after the
  // bars changed.
  virtual void RebuildPanes() = 0;
  virtual void RecomputeStudies() = 0;
  // The frame's tab title (a title that is not the symbol is the user's);
  // empty when the view has no tab.
  virtual std::optional<std::string> TabTitle() const = 0;
};

class CNullChartLoadHost : public IChartLoadHost {
 public:
  bool AddLoadingChart() override { return false; }
  void RemoveLoadingChart() override {}
  void CancelLoadingChart() override {}
  void BeginReceiving() override {}
  void EndReceiving() override {}
  void StepProgress() override {}
  void AddProgressRange(int) override {}
  void AddMarqueeNews(const std::string&, int, int) override {}
  void SetStatusText(const std::string&) override {}
  void ShowNotice(const std::string&) override {}
  void ShowWarning(const std::string&) override {}
  void ApplyTemplate() override {}
  void RebuildPanes() override {}
  void RecomputeStudies() override {}
  std::optional<std::string> TabTitle() const override { return std::nullopt; }
};
