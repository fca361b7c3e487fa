// The chart view's own commands: periods, the chart tool bar (chooser
// lists, auto update, moving, zoom selection, data list, value cursor,
// rescaling), the drawing-tool and mark commands, deleting, the new-bar
// alarm, the second background colour, removing panes, and what the view
// asks of other windows (property sheets, copies, the related monitor).
#include <algorithm>
#include <array>

#include "chart/chart_command_host.h"
#include "chart/chart_element.h"
#include "chart/chart_intraday.h"
#include "chart/chart_live.h"
#include "chart/chart_signal.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"
#include "platform/strings.h"
#include "shell/command_texts.h"
#include "shell/view/view_client.h"

// Defined here rather than in the header because CTradeSignal is only declared there, and a
// unique_ptr needs the complete type wherever it may have to destroy its object.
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

// The static's initialiser runs once per process, so later calls cost only a check. It has to come
// before LoadResString is asked for either id.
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
  // Kinds count from 1 in each family: 10981 gives {1, 3}, 10987 gives {2, 1}, 10996 gives {3, 4}.
  // The comment tool 10978 lies outside all three ranges and gives family 0.
  if (id >= 10979 && id <= 10986) return {1, id - 10978};
  if (id >= 10987 && id <= 10992) return {2, id - 10986};
  if (id >= 10993 && id <= 10996) return {3, id - 10992};
  return {0, 0};
}

// Deletes an inner pane with its studies and element and closes the gap.
void RemoveInnerPane(CCorvantiViewChart& view, int pane) {
  // Callers pass a pane above 0, since pane 0 holds the prices. The contents go first, while the
  // number still names this pane; once the gap is closed it may name the next one.
  view.GetPaneStudies(pane).clear();
  view.DeletePaneChart(pane);
  view.CollapsePane(pane);
  view.RemovePane(pane);
  view.UpdateScaleSide(0, 0);
  view.UpdateDataList();
  view.Redraw(1);
}

constexpr const char* kNotAvailable = "not available in this version";
constexpr const char* kNoBars = "the chart has no bars yet";
constexpr const char* kNothingSelected = "nothing is selected";

}  // namespace

// An empty reason shows the command's prompt; otherwise the text is the tip, a colon and the
// reason. A command without a tip is named by its number, so 11000 would read "11000: nothing is
// selected".
void CCorvantiViewChart::SayCommand(int id, const std::string& why) {
  const cmdtext::CPromptTip texts = cmdtext::PromptTip(id, GetUiLanguage());
  std::string text = why.empty() ? texts.prompt : (texts.tip.empty() ? std::to_string(id) : texts.tip) + ": " + why;
  Host().SetStatusText(id, text);
}

// True means the id was dealt with, even where all that happened was a status text with a reason;
// false comes only from the last line and leaves the id to the caller. The order matters: the
// viewer refusal stands before the handlers so that none of them can run a refused command, and
// the Fibonacci and menu handlers see an id before the ranges and the switch do.
bool CCorvantiViewChart::OnChartCommand(int id) {
  RegisterCommandStrings();
  if (IsViewerCommandRefused(id)) {
    SayCommand(id, "not available in a chart viewer");
    return true;
  }
  if (OnFibonacciCommand(id)) return true;
  IChartCommandHost& h = CommandHost();
  // A window or sheet that is not there yet says so.
  auto run = [this, id, &h](EChartCommandCall call, const auto& answer) {
    // The result says only that the call was answered. The sheets return nothing, so the cases
    // that redraw on true also do so after a cancelled sheet, and skip it when nobody serves the
    // call.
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
  if (std::string why; m_tools->OnToolPageCommand(id, why)) {
    if (!why.empty()) SayCommand(id, why);
    return true;
  }
  switch (id) {
    case kCmdNewBarAlarm: SetNewBarAlarm(!IsNewBarAlarmOn()); return true;
    case kCmdSelectChartType:
    case kCmdSelectStudy:
    case kCmdSelectPeriod:
      // The list number is the distance from 10962: 10962 gives 0 for chart types, 10963 gives 1
      // for studies, 10964 gives 2 for periods. The three ids must therefore stay consecutive and
      // in this order.
      run(EChartCommandCall::kChartList, [&] { h.ShowChartList(id - kCmdSelectChartType); });
      return true;
    case kCmdAutoUpdate: {
      // Only switching off asks first. Without someone to put the question the answer counts as
      // No, so auto update then stays on.
      if (m_settings.autoUpdate) {
        const bool yes = h.Serves(EChartCommandCall::kYesNo) && h.AskYesNo(LoadResString(kMsgStopUpdate));
        if (!yes) return true;
      }
      m_settings.autoUpdate = m_settings.autoUpdate ? 0 : 1;
      ApplyAutoUpdate(m_settings.autoUpdate != 0);
      Redraw(0);
      return true;
    }
    case kCmdMoveLeft:
      if (GetTimeAxis().empty()) {
        SayCommand(id, kNoBars);
        return true;
      }
      m_input->zoom.armed = false;
      // While scrolled is unset and not all bars are shown, the first press just redraws and sets
      // the flag; the presses after it move by ten bars.
      if (m_input->scrolled || IsAllShown()) {
        ScrollBars(-10);
      } else {
        Redraw(1);
      }
      m_input->scrolled = true;
      return true;
    case kCmdMoveRight:
      if (GetTimeAxis().empty()) {
        SayCommand(id, kNoBars);
        return true;
      }
      m_input->zoom.armed = false;
      ScrollBars(10);
      // Back at the newest position the flag is dropped, so the next move left counts as a first
      // press again.
      if (GetLastVisibleBar() == GetPositionCount() - 1) m_input->scrolled = false;
      return true;
    case kCmdSelectData:
      if (GetTimeAxis().empty()) {
        SayCommand(id, kNoBars);
        return true;
      }
      if (m_input->zoom.armed) {
        m_input->zoom.armed = false;
        if (GetLastVisibleBar() == GetPositionCount() - 1) m_layout->rightMargin = m_layout->maxRightMargin;
        Redraw(1);
      } else {
        // The fresh selection wipes what an earlier one left behind, and it overwrites armed too,
        // so armed has to be set after it.
        m_input->zoom = CChartZoomSelect{};
        m_input->zoom.armed = true;
        m_input->highlight.needed = true;
        SayCommand(id);
      }
      return true;
    case kCmdValueCursor: ToggleValueCursor(); return true;
    case kCmdRescaleAll:
      for (int pane = 0; pane < kChartPanes; ++pane)
        if (CChart* chart = GetPaneChart(pane)) chart->SetManualScale(false);
      Redraw(1);
      return true;
    case kCmdDeleteSelected:
    case kCmdDeleteAll: OnDeleteCommand(id); return true;
    case kCmdRescale: OnRescale(); return true;
    case kCmdSecondBackground:
      SetBackgroundMode(GetBackgroundMode() ? 0 : 1);
      Redraw(1);
      return true;
    case kCmdUpMark:
    case kCmdDownMark:
    case kCmdSequenceNumber:
      m_input->zoom.armed = false;
      // An open comment is finished first.
      if (m_tools->editing) EndCommentEdit();
      // Mark, number and comment modes exclude each other: after this, one of up mark, down mark
      // or numbering is on and the rest are off. Pressing the same command again leaves it armed;
      // it is no toggle.
      m_tools->commentMode = 0;
      m_input->markMode = id == kCmdUpMark ? 1 : id == kCmdDownMark ? 2 : 0;
      m_tools->numberMode = id == kCmdSequenceNumber ? 1 : 0;
      SayCommand(id);
      return true;
    case kCmdObjectProperty:
      if (GetTimeAxis().empty()) {
        SayCommand(id, kNoBars);
        return true;
      }
      if (m_tools->selectedComment >= 0) {
        EditComment();
      } else if (m_tools->selectedMark >= 0) {
        EditMark();
      } else if (m_input->selected) {
        EditSelectedStudyOrSignal();
      } else {
        SayCommand(id, kNothingSelected);
      }
      return true;
    case kCmdDeleteInnerWindow: {
      const int pane = m_input->lastHitPane;
      // Only an inner pane without prices can go.
      if (pane <= 0 || pane >= kChartPanes) return true;
      RemoveInnerPane(*this, pane);
      return true;
    }
    case kCmdProperty: run(EChartCommandCall::kPropertySheet, [&] { h.RunPropertySheet(); }); return true;
    case kCmdCopyToTab:
    case kCmdCopyToFloat: run(EChartCommandCall::kCopyView, [&] { h.CopyView(id); }); return true;
    case kCmdSaveTemplate: OnSaveTemplate(); return true;
    case kCmdApplyTemplate: OnApplyTemplate(); return true;
    case kCmdRemoveChart:
      if (run(EChartCommandCall::kRemoveChartSheet, [&] { h.RunRemoveChartSheet(); })) Redraw(1);
      return true;
    case kCmdChangeStudy:
      if (run(EChartCommandCall::kChangeStudySheet, [&] { h.RunChangeStudySheet(); })) Redraw(1);
      return true;
    case kCmdRemoveStudy:
      if (run(EChartCommandCall::kRemoveStudySheet, [&] { h.RunRemoveStudySheet(); })) {
        UpdateScaleSide(0, 0);
        UpdateDataList();
        Redraw(1);
      }
      return true;
    case kCmdAlertCenter: run(EChartCommandCall::kAlertCenter, [&] { h.ShowAlertCenter(); }); return true;
    case kCmdIntradayData: OnIntradayData(); return true;
    case kCmdTradeF1:
    case kCmdTradeSwing: OnTradeSystem(id); return true;
    default: break;
  }
  // The range takes in 33835, the previous symbol, which has no constant of its own. A missing
  // host and a missing link read the same to the user.
  if (id >= kCmdMonitorNext && id <= kCmdMonitorGoto) {
    if (!h.Serves(EChartCommandCall::kRelatedMonitor) || !h.RelatedMonitor(id))
      SayCommand(id, "no monitor page is linked");
    return true;
  }
  return false;
}

// Shared by the running and the enabling of commands, so that a command greyed in a menu is
// refused as well when it arrives another way.
bool CCorvantiViewChart::IsViewerCommandRefused(int id) const {
  return m_viewerOnly != 0 && (id == kCmdAutoUpdate || id == kCmdProperty || id == kCmdRetransmitData);
}

// Ids not named here count as enabled, unknown ones included; a command whose window is missing is
// found out when it runs and then says so.
bool CCorvantiViewChart::IsChartCommandEnabled(int id) const {
  if (IsViewerCommandRefused(id)) return false;
  switch (id) {
    case 10813:
    case 10814:
    case 10817: return !IsTickKind(m_period);
    case kCmdDeleteSelected:
      return m_input->selected != nullptr || m_tools->selectedMark >= 0 || m_tools->selectedComment >= 0;
    case kCmdDeleteAll: return !m_tools->marks.empty() || !m_tools->comments.empty() || HasDrawingTools();
    case kCmdObjectProperty: return m_tools->selectedComment >= 0 || m_tools->selectedMark >= 0 || m_input->selected;
    case kCmdMonitorGoto:
      return CommandHost().Serves(EChartCommandCall::kRelatedMonitor) && CommandHost().RelatedMonitor(0);
    // One swing system to a chart.
    case kCmdTradeSwing: return !GetPaneChart(0) || !GetPaneChart(0)->HasSwingSignal();
    default: return true;
  }
}

bool CCorvantiViewChart::IsChartCommandChecked(int id) const {
  if (const int fibonacci = GetFibonacciCommandCheck(id); fibonacci >= 0) return fibonacci != 0;
  // The tick follows the period's type, not the command last chosen: X Minutes entered as 15
  // becomes the 15 Minutes period, and that command is ticked instead of 10218.
  if (id >= kCmdPeriodFirst && id <= kCmdPeriodLast) return m_period.GetType() == id - kCmdPeriodFirst;
  switch (id) {
    case kCmdNewBarAlarm: return IsNewBarAlarmOn();
    case kCmdAutoUpdate: return m_settings.autoUpdate != 0;
    case kCmdSelectData: return m_input->zoom.armed;
    case 10970: return m_dataListShown != 0;
    case kCmdValueCursor: return m_input->valueCursor.on;
    case kCmdSecondBackground: return GetBackgroundMode() == 0;
    case kCmdUpMark: return m_input->markMode == 1;
    case kCmdDownMark: return m_input->markMode == 2;
    case kCmdSequenceNumber: return m_tools->numberMode != 0;
    case kCmdToolFirst: return m_tools->commentMode != 0;
    case kCmdExtendRight: return IsExtendRightChecked(m_tools->drawing, m_input->selected);
    default: return false;
  }
}

// ---- periods ----

void CCorvantiViewChart::OnPeriodCommand(int id) {
  // Command 10218 gives type 18, whose kind in the table is 15. The bounds check guards the table
  // lookup below.
  const int32_t type = id - kCmdPeriodFirst;
  if (type < 0 || type >= static_cast<int32_t>(kPeriodKinds.size())) return;
  // The work is done on a copy, as ChangeBarPeriod must still find the old period in m_period to
  // tell whether anything changed.
  CBarPeriod period = m_period;
  period.SetType(type);
  period.SetKind(kPeriodKinds[static_cast<size_t>(type)]);
  if (type == kPeriodXMinutes || type == kPeriodTickPeriod) {
    IChartCommandHost& h = CommandHost();
    // A count of 0, from a cancelled dialog or because nobody answers the call, leaves the chart
    // on its present period.
    const int count = h.Serves(EChartCommandCall::kPeriodCount) ? h.AskPeriodCount(type, m_period.GetCount()) : 0;
    if (count <= 0) return;
    period.SetCount(count);
    period.Normalize();
    // 15 minutes is the 15 Minutes period, not X Minutes of 15.
    period.SetKind(CBarPeriod::KindOfType(period.GetType()));
  }
  ChangeBarPeriod(period);
}

void CCorvantiViewChart::ChangeBarPeriod(const CBarPeriod& period) {
  if (!DataSource().IsLoggedIn() || period.IsEqual(m_period)) return;
  if (m_pDataClient && !m_symbols[0].empty()) {
    m_pDataClient->UnsubscribeItem(m_symbols[0], kChartFieldBid, 0, 0);
    m_pDataClient->UnsubscribeItem(m_symbols[0], kChartFieldAsk, 0, 0);
  }
  SetBarPeriod(period);
  // The pending load belongs to the old period, so it is given up before the axis and the series
  // go; the new load is queued after all slots are released.
  AbandonLoad();
  ClearTimeAxis();
  for (int n = 0; n < kChartSeriesSlots; ++n) ReleaseSeries(n);
  Host().AddLoadingChart();
  Redraw(1);
}

// ---- chart types and studies from the chooser ----

void CCorvantiViewChart::ApplyChartTypeFromList(int command) {
  IChartCommandHost& h = CommandHost();
  if (!h.Serves(EChartCommandCall::kFrameCommand) || !h.FrameCommand(command)) SayCommand(command, kNotAvailable);
}

void CCorvantiViewChart::ApplyStudyFromList(int command) {
  // With tick kinds, studies up to 10838 and the single 10901 pass: 10838 goes through, 10839 is
  // stopped with a message.
  if (IsTickKind(m_period) && command > 10838 && command != 10901) {
    RegisterCommandStrings();
    Host().ShowMessage(kMsgStudyNotForTicks, LoadResString(kMsgStudyNotForTicks));
    return;
  }
  IChartCommandHost& h = CommandHost();
  if (h.Serves(EChartCommandCall::kFrameCommand)) h.FrameCommand(command);
}

int16_t CCorvantiViewChart::GetTargetPane(int command) const {
  if (!GetPaneChart(0)) return 0;
  if ((command >= 10811 && command <= 10817) || command == 10823 || command == 10824) return 0;
  if (std::find(kPriceStudies.begin(), kPriceStudies.end(), command) != kPriceStudies.end()) return 0;
  for (int pane = 1; pane < kChartPanes; ++pane)
    if (!GetPaneChart(pane)) return static_cast<int16_t>(pane);
  // With no inner pane free the answer is pane 1, so a caller can be given a pane that is already
  // in use.
  return 1;
}

// ---- auto update and retransmission ----

void CCorvantiViewChart::ApplyAutoUpdate(bool on) {
  // Switching on reloads the chart from the start instead of resuming the feeds. Switching off
  // keeps the loaded series, so the bars stay on show and merely stop growing.
  if (on) {
    ResetDisplay();
    return;
  }
  CChartDataSource& source = DataSource();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const std::string& symbol = m_symbols[static_cast<size_t>(n)];
    if (symbol.empty()) continue;
    CPriceSeries* series = GetSeries(n);
    if (series && !IsSeriesStale(n)) {
      source.StopLiveBars(series, n, symbol);
      m_loader->liveStarted[static_cast<size_t>(n)] = nullptr;
    }
    source.StopItemRecorder(n, 0, symbol);
    source.StopItemRecorder(n, 1, symbol);
  }
}

// Drops the loaded data and asks for it again with the period unchanged. The load in progress ends
// before the series are released, and the new one is queued last, when the request flags, the
// range end and the axis have already been reset for it.
void CCorvantiViewChart::ResetDisplay() {
  m_loader->waitingFirstTrade = false;
  AbandonLoad();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    ReleaseSeries(n);
    SetDirectRequest(n, true);
  }
  if (m_pDataClient && !m_symbols[0].empty()) {
    m_pDataClient->UnsubscribeItem(m_symbols[0], kChartFieldBid, 0, 0);
    m_pDataClient->UnsubscribeItem(m_symbols[0], kChartFieldAsk, 0, 0);
  }
  m_settings.rangeEnd = m_settings.enteredEnd;
  ClearTimeAxis();
  FreePositionMap();
  Host().AddLoadingChart();
  Redraw(1);
}

// ---- visible range queries ----

bool CCorvantiViewChart::GetFirstVisibleTime(CTimeKey& key) const {
  // An empty position map means there are no positions to show; the key is then left untouched, so
  // callers must look at the result.
  if (m_positionMap.empty()) return false;
  key = m_firstVisibleKey;
  return true;
}

bool CCorvantiViewChart::GetLastVisibleTime(CTimeKey& key) const {
  if (m_positionMap.empty()) return false;
  key = m_lastVisibleKey;
  return true;
}

// Two lookups: the position gives an index into the time axis, the index gives the time. Each is
// checked against its own list, as an entry may be negative or past the axis end; a map entry of
// -1 gives the key with -1 in all fields, which stands for no time.
CTimeKey CCorvantiViewChart::GetTimeAtPosition(int32_t position) const {
  if (position < 0 || position >= static_cast<int32_t>(m_positionMap.size())) return CTimeKey(-1, -1, -1, -1, -1, -1);
  const int32_t index = m_positionMap[static_cast<size_t>(position)];
  if (index < 0 || index >= static_cast<int32_t>(m_timeAxis.size())) return CTimeKey(-1, -1, -1, -1, -1, -1);
  return m_timeAxis[static_cast<size_t>(index)];
}

// ---- tools, marks and deleting ----

void CCorvantiViewChart::OnToolCommand(int id) {
  m_input->zoom.armed = false;
  m_input->markMode = 0;
  m_tools->numberMode = 0;
  ShowSelection(0);
  if (id == kCmdToolFirst) {
    // The comment tool: the next click opens the editor there.
    m_tools->commentMode = 1;
    SayCommand(id);
    return;
  }
  if (m_tools->editing) EndCommentEdit();
  m_tools->commentMode = 0;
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

void CCorvantiViewChart::OnDeleteCommand(int id) {
  if (id == kCmdDeleteSelected) {
    if (!IsChartCommandEnabled(id)) {
      SayCommand(id, kNothingSelected);
      return;
    }
    // An object, a comment and a mark are selected independently of each other, and each of the
    // three calls deals with its own kind, so none may be left out.
    DeleteSelectedObject();
    DeleteSelectedComment();
    DeleteSelectedMark();
    return;
  }
  if (id != kCmdDeleteAll) return;
  DeleteAllComments();
  DeleteAllMarks();
  DeleteAllTools();
  for (int pane = 0; pane < kChartPanes; ++pane)
    if (CChart* chart = GetPaneChart(pane)) chart->SetManualScale(false);
  Redraw(0);
}

// The selection is a bare address without a type. It is tried as a drawing tool, then pane by pane
// as a study and as the pane's element, and what matches none of them is left to the signals. A
// match ends the search at once, because removing a pane shifts the ones after it and the loop
// would go on with wrong numbers.
void CCorvantiViewChart::DeleteSelectedObject() {
  const void* selected = m_input->selected;
  if (!selected || DeleteSelectedTool()) return;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    CChart* chart = GetPaneChart(pane);
    CChartStudyList& studies = m_layout->paneStudies[static_cast<size_t>(pane)];
    auto it = std::find_if(studies.begin(), studies.end(),
                           [selected](const std::unique_ptr<CChartStudy>& s) { return s.get() == selected; });
    if (it != studies.end()) {
      // Cleared before the erase destroys the study, so that nothing run by the calls below finds
      // a dangling pointer in the selection.
      m_input->selected = nullptr;
      studies.erase(it);
      // A studies-only pane left without studies goes with its last one.
      if (pane > 0 && studies.empty() && GetPaneKind(pane) == kPaneKindStudies) {
        RemoveInnerPane(*this, pane);
        return;
      }
      UpdateScaleSide(0, 0);
      UpdateDataList();
      Redraw(1);
      return;
    }
    if (chart && chart == selected) {
      m_input->selected = nullptr;
      // The prices stay; another pane goes with its element.
      if (pane == 0) return;
      RemoveInnerPane(*this, pane);
      return;
    }
  }
  DeleteSelectedSignal();
}

void CCorvantiViewChart::EditSelectedStudyOrSignal() {
  const void* selected = m_input->selected;
  IChartCommandHost& h = CommandHost();
  for (int pane = 0; pane < kChartPanes; ++pane) {
    if (GetPaneChart(pane) == selected) return;
    for (const std::unique_ptr<CChartStudy>& study : m_layout->paneStudies[static_cast<size_t>(pane)]) {
      if (study.get() != selected) continue;
      if (!h.Serves(EChartCommandCall::kStudyProperties)) {
        SayCommand(kCmdObjectProperty, kNotAvailable);
        return;
      }
      h.EditStudyProperties(study.get());
      // The sheet does not tell whether it was cancelled, so the study is recalculated in either
      // case.
      study->Recalculate();
      Redraw(1);
      return;
    }
  }
  if (!h.Serves(EChartCommandCall::kSignalProperties)) {
    SayCommand(kCmdObjectProperty, kNotAvailable);
    return;
  }
  h.EditSignalProperties(selected);
  Redraw(0);
}

void CCorvantiViewChart::OnTradeSystem(int id) {
  // Tested on its own, since the enabled check lets a swing system through when pane 0 has no
  // element.
  if (!GetPaneChart(0)) {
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
  // Defaults go in first so that the dialog starts from them.
  system->LoadDefaultParams();
  // Cancel leaves the chart as it was.
  if (!system->EditParams()) return;
  // Live data may have rebuilt the panes while the dialog was open: the
  // price element is asked for again, and so is the one-swing rule.
  CChart* price = GetPaneChart(0);
  // Returning here also destroys the new system, which this function still owns.
  if (!price || !IsChartCommandEnabled(id)) {
    SayCommand(id, price ? "the chart has a swing system already" : "the chart shows no prices");
    return;
  }
  // Set before the move, after which system is empty and would hand over null.
  system->SetNoticeTarget(this, system.get());
  price->AttachSignal(std::move(system));
  Redraw(0);
}

void CCorvantiViewChart::OnRescale() {
  const int pane = m_input->lastHitPane;
  if (CChart* chart = GetPaneChart(pane)) chart->SetManualScale(false);
  Redraw(1);
}
