// The chart's own commands: periods, the chart tool bar (chooser
// lists, auto update, moving, zoom selection, data list, value cursor,
// rescaling), the drawing-tool and mark commands, deleting, the new-bar
// alarm, the second background colour, removing panes, and what the chart
// asks of other windows (property sheets, copies, the related monitor).
#include <algorithm>
#include <array>

#include "chart/chart_commands.h"

#include "chart/chart_command_host.h"
#include "chart/chart_element.h"
#include "chart/chart_host.h"
#include "chart/chart_intraday.h"
#include "chart/chart_pane_editor.h"
#include "chart/chart_scroller.h"
#include "chart/chart_signal.h"
#include "chart/chart_study_target.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "platform/strings.h"
#include "shell/command_texts.h"

std::unique_ptr<CTradeSignal> CNullChartCommandHost::MakeTradeSignal(int) { return nullptr; }

namespace {

constexpr int kCmdPeriodFirst = 10200;
constexpr int kCmdPeriodLast = 10222;
constexpr int kCmdNewBarAlarm = 10808;
constexpr int kCmdRemoveChart = 10824;
constexpr int kCmdAlertCenter = 10825;
constexpr int kCmdDeleteInnerWindow = 10959;
constexpr int kCmdChangeStudy = 10960;
constexpr int kCmdRemoveStudy = 10961;
constexpr int kCmdSelectChartType = 10962;
constexpr int kCmdSelectStudy = 10963;
constexpr int kCmdSelectPeriod = 10964;
constexpr int kCmdAutoUpdate = 10966;
constexpr int kCmdMoveLeft = 10967;
constexpr int kCmdMoveRight = 10968;
constexpr int kCmdSelectData = 10969;
constexpr int kCmdValueCursor = 10971;
constexpr int kCmdRescaleAll = 10972;
constexpr int kCmdTradeF1 = 10930;
constexpr int kCmdTradeSwing = 10931;
constexpr int kCmdToolFirst = 10978;
constexpr int kCmdToolLast = 10996;
constexpr int kCmdDeleteSelected = 11000;
constexpr int kCmdDeleteAll = 11001;
constexpr int kCmdProperty = 11101;
constexpr int kCmdRetransmitData = 10660;
constexpr int kCmdCopyToTab = 11165;
constexpr int kCmdCopyToFloat = 11166;
constexpr int kCmdSaveTemplate = 16606;
constexpr int kCmdApplyTemplate = 16607;
constexpr int kCmdRescale = 22004;
constexpr int kCmdSecondBackground = 23000;
constexpr int kCmdMonitorNext = 33834;
constexpr int kCmdMonitorGoto = 33836;
constexpr int kCmdObjectProperty = 33447;
constexpr int kCmdExtendRight = 33425;
constexpr int kCmdUpMark = 33879;
constexpr int kCmdDownMark = 33880;
constexpr int kCmdSequenceNumber = 33881;

constexpr int kMsgStudyNotForTicks = 16563;
constexpr int kMsgStopUpdate = 14350;

void RegisterCommandStrings() {
  static const bool done = [] {
    static const CResString kTexts[] = {
        {kMsgStudyNotForTicks, "The selected study is not supported in per tick chart.", nullptr, nullptr},
        {kMsgStopUpdate, "The chart will stop update data, do you sure?", nullptr, nullptr},
    };
    RegisterMissingStrings(kTexts);
    return true;
  }();
  (void)done;
}

// The period kind of each period command, by type 0-22.
constexpr std::array<int32_t, 23> kPeriodKinds = {20, 21, 0,  1,  2,  3,  4,  5,  6,  7,  22, 8,
                                                  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// Studies drawn over the prices go to pane 0.
constexpr std::array<int, 26> kPriceStudies = {10830, 10831, 10832, 10840, 10841, 10846, 10873, 10885, 10889,
                                               10890, 10891, 10894, 10895, 10899, 10900, 10902, 10905, 10910,
                                               10913, 10915, 10916, 10918, 10921, 10922, 10925, 10926};

bool IsTickKind(const CBarPeriod& period) { return period.GetKind() == 17 || period.GetKind() == 18; }

// The drawing tool commands: family (1 line tools, 2 Fibonacci, 3 Gann and
// Raff) and kind.
std::pair<int, int> ToolOfCommand(int id) {
  if (id >= 10979 && id <= 10986) return {1, id - 10978};
  if (id >= 10987 && id <= 10992) return {2, id - 10986};
  if (id >= 10993 && id <= 10996) return {3, id - 10992};
  return {0, 0};
}

constexpr const char* kNotAvailable = "not available in this version";
constexpr const char* kNoBars = "the chart has no bars yet";
constexpr const char* kNothingSelected = "nothing is selected";

}  // namespace

CChartCommands::CChartCommands(const CParts& parts, std::unique_ptr<IChartCommandView> view)
    : m_parts(parts), m_view(std::move(view)) {}

CChartCommands::~CChartCommands() = default;

IChartCommandHost& CChartCommands::CommandHost() const { return m_parts.input.CommandHost(); }

void CChartCommands::RemoveInnerPane(int pane) {
  IChartPaneEditor& panes = m_parts.panes;
  panes.GetPaneStudies(pane).clear();
  panes.DeletePaneChart(pane);
  panes.CollapsePane(pane);
  panes.RemovePane(pane);
  panes.UpdateScaleSide(0, 0);
  panes.UpdateDataList();
  panes.Redraw(1);
}

void CChartCommands::SayCommand(int id, const std::string& why) {
  const cmdtext::CPromptTip texts = cmdtext::PromptTip(id, GetUiLanguage());
  std::string text = why.empty() ? texts.prompt : (texts.tip.empty() ? std::to_string(id) : texts.tip) + ": " + why;
  m_view->Host().SetStatusText(id, text);
}

bool CChartCommands::OnChartCommand(int id) {
  RegisterCommandStrings();
  CChartViewInput& in = m_parts.input;
  CChartViewTools& tools = m_parts.tools;
  IChartPaneEditor& panes = m_parts.panes;
  if (IsViewerCommandRefused(id)) {
    SayCommand(id, "not available in a chart viewer");
    return true;
  }
  if (tools.OnFibonacciCommand(id)) return true;
  IChartCommandHost& h = CommandHost();
  // A window or sheet that is not there yet says so.
  auto run = [this, id, &h](EChartCommandCall call, const auto& answer) {
    if (h.Serves(call)) {
      answer();
      return true;
    }
    SayCommand(id, kNotAvailable);
    return false;
  };
  if (OnMenuCommand(id)) return true;
  if (id >= kCmdPeriodFirst && id <= kCmdPeriodLast) {
    OnPeriodCommand(id);
    return true;
  }
  if (id >= kCmdToolFirst && id <= kCmdToolLast) {
    OnToolCommand(id);
    return true;
  }
  if (std::string why; tools.OnToolPageCommand(id, why)) {
    if (!why.empty()) SayCommand(id, why);
    return true;
  }
  switch (id) {
    case kCmdNewBarAlarm: m_view->SetNewBarAlarm(!m_view->IsNewBarAlarmOn()); return true;
    case kCmdSelectChartType:
    case kCmdSelectStudy:
    case kCmdSelectPeriod:
      run(EChartCommandCall::kChartList, [&] { h.ShowChartList(id - kCmdSelectChartType); });
      return true;
    case kCmdAutoUpdate: {
      const bool on = m_view->IsAutoUpdate();
      if (on) {
        const bool yes = h.Serves(EChartCommandCall::kYesNo) && h.AskYesNo(LoadResString(kMsgStopUpdate));
        if (!yes) return true;
      }
      m_view->SetAutoUpdateFlag(!on);
      ApplyAutoUpdate(!on);
      panes.Redraw(0);
      return true;
    }
    case kCmdMoveLeft:
      if (!m_view->HasTimeAxis()) {
        SayCommand(id, kNoBars);
        return true;
      }
      in.zoom.armed = false;
      if (in.scrolled || m_parts.layout.allShown) {
        m_parts.scroller.ScrollBars(-10);
      } else {
        panes.Redraw(1);
      }
      in.scrolled = true;
      return true;
    case kCmdMoveRight:
      if (!m_view->HasTimeAxis()) {
        SayCommand(id, kNoBars);
        return true;
      }
      in.zoom.armed = false;
      m_parts.scroller.ScrollBars(10);
      if (m_parts.toolView.GetLastVisibleBar() == m_parts.toolView.GetPositionCount() - 1) in.scrolled = false;
      return true;
    case kCmdSelectData:
      if (!m_view->HasTimeAxis()) {
        SayCommand(id, kNoBars);
        return true;
      }
      if (in.zoom.armed) {
        in.zoom.armed = false;
        CChartViewLayout& layout = m_parts.layout;
        if (m_parts.toolView.GetLastVisibleBar() == m_parts.toolView.GetPositionCount() - 1)
          layout.rightMargin = layout.maxRightMargin;
        panes.Redraw(1);
      } else {
        in.zoom = CChartZoomSelect{};
        in.zoom.armed = true;
        in.highlight.needed = true;
        SayCommand(id);
      }
      return true;
    case kCmdValueCursor: in.ToggleValueCursor(); return true;
    case kCmdRescaleAll:
      for (int pane = 0; pane < kChartPanes; ++pane)
        if (CChart* chart = panes.GetPaneChart(pane)) chart->SetManualScale(false);
      panes.Redraw(1);
      return true;
    case kCmdDeleteSelected:
    case kCmdDeleteAll: OnDeleteCommand(id); return true;
    case kCmdRescale: OnRescale(); return true;
    case kCmdSecondBackground:
      m_view->SetBackgroundMode(m_view->GetBackgroundMode() ? 0 : 1);
      panes.Redraw(1);
      return true;
    case kCmdUpMark:
    case kCmdDownMark:
    case kCmdSequenceNumber:
      in.zoom.armed = false;
      // An open comment is finished first.
      if (tools.editing) m_view->EndCommentEdit();
      tools.commentMode = 0;
      in.markMode = id == kCmdUpMark ? 1 : id == kCmdDownMark ? 2 : 0;
      tools.numberMode = id == kCmdSequenceNumber ? 1 : 0;
      SayCommand(id);
      return true;
    case kCmdObjectProperty:
      if (!m_view->HasTimeAxis()) {
        SayCommand(id, kNoBars);
        return true;
      }
      if (tools.selectedComment >= 0) {
        m_view->EditComment();
      } else if (tools.selectedMark >= 0) {
        m_view->EditMark();
      } else if (in.selected) {
        EditSelectedStudyOrSignal();
      } else {
        SayCommand(id, kNothingSelected);
      }
      return true;
    case kCmdDeleteInnerWindow: {
      const int pane = in.lastHitPane;
      // Only an inner pane without prices can go.
      if (pane <= 0 || pane >= kChartPanes) return true;
      RemoveInnerPane(pane);
      return true;
    }
    case kCmdProperty: run(EChartCommandCall::kPropertySheet, [&] { h.RunPropertySheet(); }); return true;
    case kCmdCopyToTab:
    case kCmdCopyToFloat: run(EChartCommandCall::kCopyView, [&] { h.CopyView(id); }); return true;
    case kCmdSaveTemplate: m_view->OnSaveTemplate(); return true;
    case kCmdApplyTemplate: m_view->OnApplyTemplate(); return true;
    case kCmdRemoveChart:
      if (run(EChartCommandCall::kRemoveChartSheet, [&] { h.RunRemoveChartSheet(); })) panes.Redraw(1);
      return true;
    case kCmdChangeStudy:
      if (run(EChartCommandCall::kChangeStudySheet, [&] { h.RunChangeStudySheet(); })) panes.Redraw(1);
      return true;
    case kCmdRemoveStudy:
      if (run(EChartCommandCall::kRemoveStudySheet, [&] { h.RunRemoveStudySheet(); })) {
        panes.UpdateScaleSide(0, 0);
        panes.UpdateDataList();
        panes.Redraw(1);
      }
      return true;
    case kCmdAlertCenter: run(EChartCommandCall::kAlertCenter, [&] { h.ShowAlertCenter(); }); return true;
    case kCmdIntradayData: m_view->OnIntradayData(); return true;
    case kCmdTradeF1:
    case kCmdTradeSwing: OnTradeSystem(id); return true;
    default: break;
  }
  if (id >= kCmdMonitorNext && id <= kCmdMonitorGoto) {
    if (!h.Serves(EChartCommandCall::kRelatedMonitor) || !h.RelatedMonitor(id))
      SayCommand(id, "no monitor page is linked");
    return true;
  }
  return false;
}

bool CChartCommands::IsViewerCommandRefused(int id) const {
  return m_view->IsViewerOnly() && (id == kCmdAutoUpdate || id == kCmdProperty || id == kCmdRetransmitData);
}

bool CChartCommands::IsChartCommandEnabled(int id) const {
  if (IsViewerCommandRefused(id)) return false;
  const CChartViewInput& in = m_parts.input;
  const CChartViewTools& tools = m_parts.tools;
  const CChart* price = m_parts.panes.GetPaneChart(0);
  switch (id) {
    case 10813:
    case 10814:
    case 10817: return !IsTickKind(m_parts.toolView.GetBarPeriod());
    case kCmdDeleteSelected: return in.selected != nullptr || tools.selectedMark >= 0 || tools.selectedComment >= 0;
    case kCmdDeleteAll: return !tools.marks.empty() || !tools.comments.empty() || tools.HasTools();
    case kCmdObjectProperty: return tools.selectedComment >= 0 || tools.selectedMark >= 0 || in.selected;
    case kCmdMonitorGoto:
      return CommandHost().Serves(EChartCommandCall::kRelatedMonitor) && CommandHost().RelatedMonitor(0);
    // One swing system to a chart.
    case kCmdTradeSwing: return !price || !price->HasSwingSignal();
    default: return true;
  }
}

bool CChartCommands::IsChartCommandChecked(int id) const {
  const CChartViewInput& in = m_parts.input;
  // The extend-right check reads the tools' lists, which hand out writable
  // entries.
  CChartViewTools& tools = m_parts.tools;
  if (const int fibonacci = tools.GetFibonacciCommandCheck(id); fibonacci >= 0) return fibonacci != 0;
  if (id >= kCmdPeriodFirst && id <= kCmdPeriodLast)
    return m_parts.toolView.GetBarPeriod().GetType() == id - kCmdPeriodFirst;
  switch (id) {
    case kCmdNewBarAlarm: return m_view->IsNewBarAlarmOn();
    case kCmdAutoUpdate: return m_view->IsAutoUpdate();
    case kCmdSelectData: return in.zoom.armed;
    case 10970: return m_view->IsDataListShown();
    case kCmdValueCursor: return in.valueCursor.on;
    case kCmdSecondBackground: return m_view->GetBackgroundMode() == 0;
    case kCmdUpMark: return in.markMode == 1;
    case kCmdDownMark: return in.markMode == 2;
    case kCmdSequenceNumber: return tools.numberMode != 0;
    case kCmdToolFirst: return tools.commentMode != 0;
    case kCmdExtendRight: return IsExtendRightChecked(tools.drawing, in.selected);
    default: return false;
  }
}

// ---- periods ----

void CChartCommands::OnPeriodCommand(int id) {
  const int32_t type = id - kCmdPeriodFirst;
  if (type < 0 || type >= static_cast<int32_t>(kPeriodKinds.size())) return;
  const CBarPeriod current = m_parts.toolView.GetBarPeriod();
  CBarPeriod period = current;
  period.SetType(type);
  period.SetKind(kPeriodKinds[static_cast<size_t>(type)]);
  if (type == kPeriodXMinutes || type == kPeriodTickPeriod) {
    IChartCommandHost& h = CommandHost();
    const int count = h.Serves(EChartCommandCall::kPeriodCount) ? h.AskPeriodCount(type, current.GetCount()) : 0;
    if (count <= 0) return;
    period.SetCount(count);
    period.Normalize();
    // 15 minutes is the 15 Minutes period, not X Minutes of 15.
    period.SetKind(CBarPeriod::KindOfType(period.GetType()));
  }
  ChangeBarPeriod(period);
}

void CChartCommands::ChangeBarPeriod(const CBarPeriod& period) {
  if (!m_view->IsLoggedIn() || period.IsEqual(m_parts.toolView.GetBarPeriod())) return;
  m_view->UnsubscribeQuotes();
  m_view->SetBarPeriod(period);
  m_view->AbandonLoad();
  m_view->ClearTimeAxis();
  for (int n = 0; n < kChartSeriesSlots; ++n) m_view->ReleaseSeries(n);
  m_view->Host().AddLoadingChart();
  m_parts.panes.Redraw(1);
}

// ---- chart types and studies ----

void CChartCommands::SetChartTypeCommand(int command) {
  lastChartTypeCommand = command;
  if (command >= kChartTypeCommandBase && command < kChartTypeCommandBase + kChartTypeCount) {
    m_parts.studies.SetPaneKind(0, static_cast<char>(kPaneKindLine + (command - kChartTypeCommandBase)));
  }
}

void CChartCommands::ApplyChartTypeFromList(int command) {
  IChartCommandHost& h = CommandHost();
  if (!h.Serves(EChartCommandCall::kFrameCommand) || !h.FrameCommand(command)) SayCommand(command, kNotAvailable);
}

void CChartCommands::ApplyStudyFromList(int command) {
  if (IsTickKind(m_parts.toolView.GetBarPeriod()) && command > 10838 && command != 10901) {
    RegisterCommandStrings();
    m_view->Host().ShowMessage(kMsgStudyNotForTicks, LoadResString(kMsgStudyNotForTicks));
    return;
  }
  IChartCommandHost& h = CommandHost();
  if (h.Serves(EChartCommandCall::kFrameCommand)) h.FrameCommand(command);
}

int16_t CChartCommands::GetTargetPane(int command) const {
  const IChartPaneEditor& panes = m_parts.panes;
  if (!panes.GetPaneChart(0)) return 0;
  if ((command >= 10811 && command <= 10817) || command == 10823 || command == 10824) return 0;
  if (std::find(kPriceStudies.begin(), kPriceStudies.end(), command) != kPriceStudies.end()) return 0;
  for (int pane = 1; pane < kChartPanes; ++pane)
    if (!panes.GetPaneChart(pane)) return static_cast<int16_t>(pane);
  return 1;
}

// ---- auto update and retransmission ----

void CChartCommands::ApplyAutoUpdate(bool on) {
  if (on) {
    ResetDisplay();
    return;
  }
  for (int n = 0; n < kChartSeriesSlots; ++n) m_view->StopSlotUpdates(n);
}

void CChartCommands::ResetDisplay() {
  m_view->ClearFirstTradeWait();
  m_view->AbandonLoad();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    m_view->ReleaseSeries(n);
    m_view->SetDirectRequest(n, true);
  }
  m_view->UnsubscribeQuotes();
  m_view->RestoreEnteredEnd();
  m_view->ClearTimeAxis();
  m_view->FreePositionMap();
  m_view->Host().AddLoadingChart();
  m_parts.panes.Redraw(1);
}

// ---- tools, marks and deleting ----

void CChartCommands::OnToolCommand(int id) {
  CChartViewInput& in = m_parts.input;
  CChartViewTools& tools = m_parts.tools;
  in.zoom.armed = false;
  in.markMode = 0;
  tools.numberMode = 0;
  in.ShowSelection(0);
  if (id == kCmdToolFirst) {
    // The comment tool: the next click opens the editor there.
    tools.commentMode = 1;
    SayCommand(id);
    return;
  }
  if (tools.editing) m_view->EndCommentEdit();
  tools.commentMode = 0;
  const auto [family, kind] = ToolOfCommand(id);
  IChartCommandHost& h = CommandHost();
  if (family != 0 && h.Serves(EChartCommandCall::kArmDrawingTool) && h.ArmDrawingTool(family, kind)) {
    // The armed tool's prompt tells what the next click places.
    SayCommand(id, "");
    return;
  }
  // A family without its tool class says so instead of arming nothing.
  SayCommand(id, kNotAvailable);
}

void CChartCommands::OnDeleteCommand(int id) {
  CChartViewTools& tools = m_parts.tools;
  if (id == kCmdDeleteSelected) {
    if (!IsChartCommandEnabled(id)) {
      SayCommand(id, kNothingSelected);
      return;
    }
    DeleteSelectedObject();
    tools.DeleteSelectedComment();
    tools.DeleteSelectedMark();
    return;
  }
  if (id != kCmdDeleteAll) return;
  tools.DeleteAllComments();
  tools.DeleteAllMarks();
  tools.DeleteAll();
  IChartPaneEditor& panes = m_parts.panes;
  for (int pane = 0; pane < kChartPanes; ++pane)
    if (CChart* chart = panes.GetPaneChart(pane)) chart->SetManualScale(false);
  panes.Redraw(0);
}

void CChartCommands::DeleteSelectedObject() {
  CChartViewInput& in = m_parts.input;
  IChartPaneEditor& panes = m_parts.panes;
  const void* selected = in.selected;
  if (!selected || m_parts.tools.DeleteSelected()) return;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    CChart* chart = panes.GetPaneChart(pane);
    CChartStudyList& studies = m_parts.layout.paneStudies[static_cast<size_t>(pane)];
    auto it = std::find_if(studies.begin(), studies.end(),
                           [selected](const std::unique_ptr<CChartStudy>& s) { return s.get() == selected; });
    if (it != studies.end()) {
      in.selected = nullptr;
      studies.erase(it);
      // A studies-only pane left without studies goes with its last one.
      if (pane > 0 && studies.empty() && panes.GetPaneKind(pane) == kPaneKindStudies) {
        RemoveInnerPane(pane);
        return;
      }
      panes.UpdateScaleSide(0, 0);
      panes.UpdateDataList();
      panes.Redraw(1);
      return;
    }
    if (chart && chart == selected) {
      in.selected = nullptr;
      // The prices stay; another pane goes with its element.
      if (pane == 0) return;
      RemoveInnerPane(pane);
      return;
    }
  }
  DeleteSelectedSignal();
}

void CChartCommands::EditSelectedStudyOrSignal() {
  IChartPaneEditor& panes = m_parts.panes;
  const void* selected = m_parts.input.selected;
  IChartCommandHost& h = CommandHost();
  for (int pane = 0; pane < kChartPanes; ++pane) {
    if (panes.GetPaneChart(pane) == selected) return;
    for (const std::unique_ptr<CChartStudy>& study : m_parts.layout.paneStudies[static_cast<size_t>(pane)]) {
      if (study.get() != selected) continue;
      if (!h.Serves(EChartCommandCall::kStudyProperties)) {
        SayCommand(kCmdObjectProperty, kNotAvailable);
        return;
      }
      h.EditStudyProperties(study.get());
      study->Recalculate();
      panes.Redraw(1);
      return;
    }
  }
  if (!h.Serves(EChartCommandCall::kSignalProperties)) {
    SayCommand(kCmdObjectProperty, kNotAvailable);
    return;
  }
  h.EditSignalProperties(selected);
  panes.Redraw(0);
}

void CChartCommands::OnTradeSystem(int id) {
  IChartPaneEditor& panes = m_parts.panes;
  if (!panes.GetPaneChart(0)) {
    SayCommand(id, "the chart shows no prices");
    return;
  }
  if (!IsChartCommandEnabled(id)) {
    SayCommand(id, "the chart has a swing system already");
    return;
  }
  IChartCommandHost& h = CommandHost();
  std::unique_ptr<CTradeSignal> system =
      h.Serves(EChartCommandCall::kTradeSignal) ? h.MakeTradeSignal(id == kCmdTradeF1 ? 0 : 1) : nullptr;
  if (!system) {
    SayCommand(id, kNotAvailable);
    return;
  }
  system->LoadDefaultParams();
  // Cancel leaves the chart as it was.
  if (!system->EditParams()) return;
  // Live data may have rebuilt the panes while the dialog was open: the
  // price element is asked for again, and so is the one-swing rule.
  CChart* price = panes.GetPaneChart(0);
  if (!price || !IsChartCommandEnabled(id)) {
    SayCommand(id, price ? "the chart has a swing system already" : "the chart shows no prices");
    return;
  }
  // The signal's notices name the chart as their owner, as the studies' do.
  system->SetNoticeTarget(m_parts.studies.NoticeOwner(), system.get());
  price->AttachSignal(std::move(system));
  panes.Redraw(0);
}

void CChartCommands::OnRescale() {
  IChartPaneEditor& panes = m_parts.panes;
  if (CChart* chart = panes.GetPaneChart(m_parts.input.lastHitPane)) chart->SetManualScale(false);
  panes.Redraw(1);
}
