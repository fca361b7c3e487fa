// Every host of a chart view in one fake for tests. An answer the test fills
// replaces the view's; one left empty goes on to what the view had before
// Attach (its window's, its own operations, the default study maker, or the
// null implementation). A bare view calls none of its hosts once its
// destructor runs, so the fake may go before the view does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_host.h"

namespace testsupport {

// Stands between a chart view and five of its host interfaces. Attach notes the hosts the view has
// at that moment and then puts this object in their places, so each later call from the view
// arrives here. A call runs the matching function if it is filled at that moment, so a test may
// fill or clear functions after attaching. The noted host, surface and operations are used without
// a null check, so Attach must come before a call that is left to them. The study maker and the
// spread source may be null and have their own fallbacks.
class ChartHostFake final : public IChartHost,
                            public IChartSurface,
                            public IChartStudyMaker,
                            public IChartSpreadSource,
                            public IChartViewOps {
 public:
  // The program.
  std::function<CTimeKey()> serverTime;
  std::function<void(int id, const std::string& text)> showMessage;
  std::function<void(int id, const std::string& text)> setStatusText;
  std::function<void()> addLoadingChart;
  // Takes the string by reference, so an answer can write the path as well as return the bool.
  std::function<bool(std::string& workspace)> activeWorkspacePath;
  std::function<void(const std::string& title)> setDocumentTitle;
  std::function<std::string(const std::vector<std::string>& symbols)> chooseImportSymbol;
  std::function<int(CPriceSeries& series, int slot)> appendTodayBar;
  // Filling this also turns HasPlacementSheet true. Pane and side are references, so the answer
  // can change the caller's values.
  std::function<bool(int& pane, int16_t& side)> runPlacementSheet;
  // The window.
  std::function<void(int rescale)> redraw;
  std::function<void()> remakeFonts;
  std::function<bool()> isSinglePane;
  std::function<void(const std::string& title)> setTabTitle;
  std::function<void()> refillDataList;
  std::function<void()> closeDataWindows;
  // Returns nothing, because StartTimer reports true by itself once this is filled.
  std::function<void(int id, int ms)> startTimer;
  std::function<void(int id)> stopTimer;
  std::function<void(int slot)> paintLiveBar;
  std::function<void()> refreshCursor;
  std::function<bool(int slot)> isSeriesLoading;
  std::function<void()> applyPendingSettings;
  std::function<void(const std::string& text)> setWindowStatusText;
  std::function<std::string()> accessFlags;
  // Once filled it decides for every command number. Nothing is merged with the earlier surface,
  // so an answer written for one command must also return something sensible for the others.
  std::function<bool(int command)> isServed;
  // The study factory and the spread formula.
  std::function<std::unique_ptr<CChartStudy>(int type, int kind, CChart* chart, CPriceSeries* series, bool quiet)>
      makeStudy;
  std::function<bool()> hasSpreadFormula;
  std::function<bool()> startSpreadBuild;
  // Answers TakeSpreadBuild. It gives a plain bool, so a filled answer cannot produce the empty
  // optional.
  std::function<bool()> isSpreadBuilt;
  // The view's own operations.
  std::function<void()> resetDisplay;
  std::function<void(bool on)> autoUpdateSwitch;
  // Answers DeleteAllObjects, despite the different name.
  std::function<void()> deleteAllTools;
  std::function<void()> rebuildPositions;
  std::function<void()> deleteSelectedObject;
  std::function<void()> deleteSelectedComment;
  std::function<void()> deleteSelectedMark;
  std::function<int(int pane)> firstStudyScaleSide;

  ChartHostFake() = default;
  // A chart view (CCorvantiViewChart).
  template <class View>
  explicit ChartHostFake(View& view) {
    Attach(view);
  }
  // The view holds the address of this very object. A copy would share the noted hosts without
  // being installed anywhere, so copying is ruled out.
  ChartHostFake(const ChartHostFake&) = delete;
  ChartHostFake& operator=(const ChartHostFake&) = delete;

  // Works for any type that has these getters and setters. The fake keeps one set of earlier
  // hosts, so attaching it to a second view makes unfilled calls from both views go to the second
  // view's hosts.
  template <class View>
  void Attach(View& view) {
    // All five getters run before the first setter. If a setter ran first, its getter could hand
    // back this fake, and an unfilled call would then forward to itself without end.
    m_host = &view.Host();
    m_surface = &view.Surface();
    // Kept as a pointer just as the getter gives it, unlike the host, surface and operations,
    // which come as references. That is why MakeStudy and the spread calls check for null.
    m_maker = view.GetStudyMaker();
    m_spread = view.GetSpreadSource();
    m_ops = &view.Ops();
    view.SetHost(this);
    view.SetSurface(this);
    view.SetStudyMaker(this);
    view.SetSpreadSource(this);
    view.SetViewOps(this);
  }

  CTimeKey ServerTime() const override { return serverTime ? serverTime() : m_host->ServerTime(); }
  void ShowMessage(int id, const std::string& text) override {
    // A filled function takes the call over completely; the earlier host is not told as well. The
    // other forwarding methods follow the same rule.
    showMessage ? showMessage(id, text) : m_host->ShowMessage(id, text);
  }
  void SetStatusText(int id, const std::string& text) override {
    setStatusText ? setStatusText(id, text) : m_host->SetStatusText(id, text);
  }
  void AddLoadingChart() override { addLoadingChart ? addLoadingChart() : m_host->AddLoadingChart(); }
  bool ActiveWorkspacePath(std::string& workspace) const override {
    return activeWorkspacePath ? activeWorkspacePath(workspace) : m_host->ActiveWorkspacePath(workspace);
  }
  void SetDocumentTitle(const std::string& title) override {
    setDocumentTitle ? setDocumentTitle(title) : m_host->SetDocumentTitle(title);
  }
  std::string ChooseImportSymbol(const std::vector<std::string>& symbols) override {
    return chooseImportSymbol ? chooseImportSymbol(symbols) : m_host->ChooseImportSymbol(symbols);
  }
  int AppendTodayBar(CPriceSeries& series, int slot) override {
    return appendTodayBar ? appendTodayBar(series, slot) : m_host->AppendTodayBar(series, slot);
  }
  // A filled runPlacementSheet is enough for true, without asking the earlier host and without
  // running the sheet. This keeps the question in step with RunPlacementSheet, which will use the
  // same function.
  bool HasPlacementSheet() const override { return runPlacementSheet || m_host->HasPlacementSheet(); }
  bool RunPlacementSheet(int& pane, int16_t& side) override {
    return runPlacementSheet ? runPlacementSheet(pane, side) : m_host->RunPlacementSheet(pane, side);
  }

  void Redraw(int rescale) override { redraw ? redraw(rescale) : m_surface->Redraw(rescale); }
  void RemakeFonts() override { remakeFonts ? remakeFonts() : m_surface->RemakeFonts(); }
  bool IsSinglePane() const override { return isSinglePane ? isSinglePane() : m_surface->IsSinglePane(); }
  void SetTabTitle(const std::string& title) override {
    setTabTitle ? setTabTitle(title) : m_surface->SetTabTitle(title);
  }
  void RefillDataList() override { refillDataList ? refillDataList() : m_surface->RefillDataList(); }
  void CloseDataWindows() override { closeDataWindows ? closeDataWindows() : m_surface->CloseDataWindows(); }
  bool StartTimer(int id, int ms) override {
    // The two cases are split because the function returns void while the interface wants a bool.
    // An unfilled call passes on the earlier surface's own result, which may be false.
    if (!startTimer) return m_surface->StartTimer(id, ms);
    startTimer(id, ms);
    return true;
  }
  void StopTimer(int id) override { stopTimer ? stopTimer(id) : m_surface->StopTimer(id); }
  void PaintLiveBar(int slot) override { paintLiveBar ? paintLiveBar(slot) : m_surface->PaintLiveBar(slot); }
  void RefreshCursor() override { refreshCursor ? refreshCursor() : m_surface->RefreshCursor(); }
  bool IsSeriesLoading(int slot) const override {
    return isSeriesLoading ? isSeriesLoading(slot) : m_surface->IsSeriesLoading(slot);
  }
  void ApplyPendingSettings() override {
    applyPendingSettings ? applyPendingSettings() : m_surface->ApplyPendingSettings();
  }
  void SetWindowStatusText(const std::string& text) override {
    setWindowStatusText ? setWindowStatusText(text) : m_surface->SetWindowStatusText(text);
  }
  std::string AccessFlags() const override { return accessFlags ? accessFlags() : m_surface->AccessFlags(); }
  bool IsMenuCommandServed(int command) const override {
    return isServed ? isServed(command) : m_surface->IsMenuCommandServed(command);
  }

  std::unique_ptr<CChartStudy> MakeStudy(int type, int kind, CChart* chart, CPriceSeries* series,
                                         bool quiet) const override {
    // A null study from the function is returned as it is. It does not fall back to the earlier
    // maker, so a test can play a factory that makes nothing.
    if (makeStudy) return makeStudy(type, kind, chart, series, quiet);
    return m_maker ? m_maker->MakeStudy(type, kind, chart, series, quiet) : nullptr;
  }
  bool HasSpreadFormula() const override {
    if (hasSpreadFormula) return hasSpreadFormula();
    // Without an earlier source the answer is false, the same as a source that has no formula.
    return m_spread && m_spread->HasSpreadFormula();
  }
  std::optional<bool> StartSpreadBuild() override {
    // The bool becomes a filled optional. An answer of false therefore arrives as an optional
    // holding false, which differs from the empty optional returned when there is neither a
    // function nor a source.
    if (startSpreadBuild) return startSpreadBuild();
    return m_spread ? m_spread->StartSpreadBuild() : std::nullopt;
  }
  std::optional<bool> TakeSpreadBuild() override {
    if (isSpreadBuilt) return isSpreadBuilt();
    return m_spread ? m_spread->TakeSpreadBuild() : std::nullopt;
  }

  void ResetDisplay() override { resetDisplay ? resetDisplay() : m_ops->ResetDisplay(); }
  void AutoUpdateSwitch(bool on) override { autoUpdateSwitch ? autoUpdateSwitch(on) : m_ops->AutoUpdateSwitch(on); }
  void DeleteAllObjects() override { deleteAllTools ? deleteAllTools() : m_ops->DeleteAllObjects(); }
  void RebuildPositions() override { rebuildPositions ? rebuildPositions() : m_ops->RebuildPositions(); }
  void DeleteSelectedObject() override {
    deleteSelectedObject ? deleteSelectedObject() : m_ops->DeleteSelectedObject();
  }
  void DeleteSelectedComment() override {
    deleteSelectedComment ? deleteSelectedComment() : m_ops->DeleteSelectedComment();
  }
  void DeleteSelectedMark() override { deleteSelectedMark ? deleteSelectedMark() : m_ops->DeleteSelectedMark(); }
  std::optional<int> FirstStudyScaleSide(int pane) const override {
    // The int is wrapped in a filled optional, so 0 arrives as the value 0 and not as no answer.
    // To get an empty optional, leave the function unfilled and let the earlier operations decide.
    if (firstStudyScaleSide) return firstStudyScaleSide(pane);
    return m_ops->FirstStudyScaleSide(pane);
  }

 private:
  // None of these pointers owns its target. They stay null until Attach, and the objects behind
  // them must live as long as unfilled calls can reach them.
  IChartHost* m_host = nullptr;
  IChartSurface* m_surface = nullptr;
  const IChartStudyMaker* m_maker = nullptr;
  IChartSpreadSource* m_spread = nullptr;
  IChartViewOps* m_ops = nullptr;
};

}  // namespace testsupport
