// Fakes of the hosts the chart view's parts ask (the export, the commands,
// the drawing): an answer the test fills replaces the null one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chart/chart_command_host.h"
#include "chart/chart_draw_host.h"
#include "chart/chart_export_host.h"
#include "chart/chart_view.h"

namespace testsupport {

// Four fakes that put themselves into a chart view from their constructors and differ in what they
// fall back on and how they leave. The export fake uses built-in empty answers and stays
// registered when it is destroyed, so it must outlive the view's use of it. The drawing and spread
// fakes set the view's pointer to null in their destructors. The command fake keeps the host it
// found, forwards unfilled calls to it and puts it back at the end.
class ChartExportHostFake final : public IChartExportHost {
 public:
  // An empty optional from the function reaches the caller just as an unfilled function does.
  std::function<std::optional<std::string>(const std::string& filter, const std::string& name)> chooseFile;
  std::function<std::string()> accessFlags;
  std::function<void(const std::string& text)> errorBox;

  // Installs nothing; the test has to hand the object to a view itself.
  ChartExportHostFake() = default;
  // A chart view (CCorvantiViewChart).
  template <class View>
  explicit ChartExportHostFake(View& view) {
    view.SetExportHost(this);
  }
  ChartExportHostFake(const ChartExportHostFake&) = delete;
  ChartExportHostFake& operator=(const ChartExportHostFake&) = delete;

  std::optional<std::string> ChooseExportFile(const std::string& filter, const std::string& name) override {
    return chooseFile ? chooseFile(filter, name) : std::nullopt;
  }
  std::string ExportAccessFlags() const override { return accessFlags ? accessFlags() : std::string(); }
  void ShowExportError(const std::string& text) override {
    if (errorBox) errorBox(text);
  }
};

// The program's side of the picture; the view forgets the fake when the
// fake goes.
class ChartDrawHostFake final : public IChartDrawHost {
 public:
  std::function<bool()> hideScrollBars;
  std::function<void(int id)> setStatusTextById;
  std::function<void(CChartDC& dc, int screen)> drawTools;

  // The view is kept by reference for the destructor, so it must outlive the fake.
  explicit ChartDrawHostFake(CCorvantiViewChart& view) : m_view(view) { view.SetDrawHost(this); }
  // Puts in null and not the host that was there before. A test that had set another draw host
  // must set it again afterwards.
  ~ChartDrawHostFake() override { m_view.SetDrawHost(nullptr); }
  ChartDrawHostFake(const ChartDrawHostFake&) = delete;
  ChartDrawHostFake& operator=(const ChartDrawHostFake&) = delete;

  // The function is tested first because calling an empty std::function throws. Unfilled gives
  // false.
  bool HideScrollBars() const override { return hideScrollBars && hideScrollBars(); }
  void SetStatusTextById(int id) override {
    if (setStatusTextById) setStatusTextById(id);
  }
  void AfterDrawingTools(CChartDC& dc, int screen) override {
    if (drawTools) drawTools(dc, screen);
  }

 private:
  CCorvantiViewChart& m_view;
};

// The spread formula as the picture shows it; unfilled answers are the null
// ones.
class ChartSpreadViewFake final : public IChartSpreadView {
 public:
  std::function<bool()> spreadResultReady;
  std::function<std::string(int leg)> spreadLegSymbol;

  explicit ChartSpreadViewFake(CCorvantiViewChart& view) : m_view(view) { view.SetSpreadView(this); }
  // As with the draw host, the view is left with null and an earlier spread view is not restored.
  ~ChartSpreadViewFake() override { m_view.SetSpreadView(nullptr); }
  ChartSpreadViewFake(const ChartSpreadViewFake&) = delete;
  ChartSpreadViewFake& operator=(const ChartSpreadViewFake&) = delete;

  bool SpreadResultReady() const override {
    return spreadResultReady ? spreadResultReady() : m_none.SpreadResultReady();
  }
  // Name, text and decimals have no function to fill, so they come from the null view whatever the
  // test sets.
  std::string SpreadName() const override { return m_none.SpreadName(); }
  std::string SpreadText() const override { return m_none.SpreadText(); }
  std::optional<int> SpreadDecimals() const override { return m_none.SpreadDecimals(); }
  // Does nothing, so a reset leaves spreadResultReady answering as before. A test that wants the
  // result to vanish must change what its function returns.
  void ResetSpreadResult() override {}
  std::string SpreadLegSymbol(int leg) const override {
    return spreadLegSymbol ? spreadLegSymbol(leg) : m_none.SpreadLegSymbol(leg);
  }
  void StartSpreadTimer(int, int) override {}

 private:
  CCorvantiViewChart& m_view;
  // Held by value, so unfilled answers need no null check and do not depend on what the view had
  // before.
  CNullChartSpreadView m_none;
};

// The commands' questions as a test answers them; a call left empty goes to
// the host the view had before (its window's own, or nobody).
class ChartCommandHostFake final : public IChartCommandHost {
 public:
  std::function<int(int type, int count)> askPeriodCount;
  std::function<bool(const std::string& text)> askYesNo;
  std::function<bool(int command)> frameCommand;
  std::function<std::unique_ptr<CTradeSignal>(int kind)> makeTradeSignal;
  std::function<bool(CChartComment& comment)> editComment;
  std::function<bool(CChartMark& mark)> editMark;

  // The earlier host is bound in the initializer list, before the body installs this fake. In the
  // other order m_before could refer to the fake itself and unfilled calls would recurse.
  explicit ChartCommandHostFake(CCorvantiViewChart& view) : m_view(view), m_before(view.CommandHost()) {
    view.SetCommandHost(this);
  }
  // Several fakes on one view must go in reverse order of creation. With A made first and then B,
  // B's m_before is A; if A went first, B's destructor would put the destroyed A back into the
  // view.
  ~ChartCommandHostFake() override { m_view.SetCommandHost(&m_before); }
  ChartCommandHostFake(const ChartCommandHostFake&) = delete;
  ChartCommandHostFake& operator=(const ChartCommandHostFake&) = delete;

  bool Serves(EChartCommandCall call) const override {
    using C = EChartCommandCall;
    // A filled function counts as served without asking the earlier host. With askYesNo alone
    // filled, kYesNo gives true at once, while kEditMark takes whatever the earlier host says.
    switch (call) {
      case C::kPeriodCount: return askPeriodCount || m_before.Serves(call);
      case C::kYesNo: return askYesNo || m_before.Serves(call);
      case C::kFrameCommand: return frameCommand || m_before.Serves(call);
      case C::kTradeSignal: return makeTradeSignal || m_before.Serves(call);
      case C::kEditComment: return editComment || m_before.Serves(call);
      case C::kEditMark: return editMark || m_before.Serves(call);
      // Calls without a function here are served exactly when the earlier host serves them. A new
      // function needs its own case above, or filling it would not show in this answer.
      default: return m_before.Serves(call);
    }
  }
  int AskPeriodCount(int type, int count) override {
    return askPeriodCount ? askPeriodCount(type, count) : m_before.AskPeriodCount(type, count);
  }
  bool AskYesNo(const std::string& text) override { return askYesNo ? askYesNo(text) : m_before.AskYesNo(text); }
  // Passed straight on, like the other calls that have no function to fill.
  void ShowChartList(int list) override { m_before.ShowChartList(list); }
  bool FrameCommand(int command) override {
    // A filled function receives every command, and its false is returned without trying the
    // earlier host.
    return frameCommand ? frameCommand(command) : m_before.FrameCommand(command);
  }
  void RunPropertySheet() override { m_before.RunPropertySheet(); }
  void EditStudyProperties(CChartStudy* study) override { m_before.EditStudyProperties(study); }
  void EditSignalProperties(const void* signal) override { m_before.EditSignalProperties(signal); }
  std::unique_ptr<CTradeSignal> MakeTradeSignal(int kind) override {
    // A null signal from the function is returned as it is, with no second try at the earlier
    // host.
    return makeTradeSignal ? makeTradeSignal(kind) : m_before.MakeTradeSignal(kind);
  }
  void CopyView(int command) override { m_before.CopyView(command); }
  bool RelatedMonitor(int command) override { return m_before.RelatedMonitor(command); }
  void RunRemoveChartSheet() override { m_before.RunRemoveChartSheet(); }
  void RunRemoveStudySheet() override { m_before.RunRemoveStudySheet(); }
  void RunChangeStudySheet() override { m_before.RunChangeStudySheet(); }
  void ShowAlertCenter() override { m_before.ShowAlertCenter(); }
  bool ArmDrawingTool(int family, int kind) override { return m_before.ArmDrawingTool(family, kind); }
  bool EditComment(CChartComment& comment) override {
    // The comment is passed by reference, so the test's function edits the caller's object in
    // place.
    return editComment ? editComment(comment) : m_before.EditComment(comment);
  }
  bool EditMark(CChartMark& mark) override { return editMark ? editMark(mark) : m_before.EditMark(mark); }
  bool EditFibonacci(CChartTool& tool) override { return m_before.EditFibonacci(tool); }

 private:
  CCorvantiViewChart& m_view;
  // Not owned. The host found at construction must outlive the fake, since the destructor hands it
  // back to the view.
  IChartCommandHost& m_before;
};

}  // namespace testsupport
