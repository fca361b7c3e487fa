// The mouse-and-keys part and the right button: the point is kept for a
// paste, and the menu of what lies under it comes back, adapted to the
// object and to the user's rights.
#include <algorithm>

#include "chart/chart_comment_texts.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_element.h"
#include "chart/chart_signal.h"
#include "chart/chart_study.h"
#include "chart/chart_tool.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "platform/strings.h"

namespace {

// The first pop-up of the split menu, as the chart menu appends it.
CChartMenuEntry SplitPopup(int language) {
  CChartMenu split = LoadChartMenu(kChartMenuSplit, language);
  return split.items.empty() ? CChartMenuEntry::Popup("") : split.items.front();
}

void Retitle(CChartMenu& menu, int command, std::string text) {
  if (CChartMenuEntry* entry = menu.Find(command)) entry->text = std::move(text);
}

// Menu 541 for a study: its name with " &Property...", and for a user
// formula the formula editor's item.
CChartMenu StudyMenu(const CChartStudy& study, int language) {
  CChartMenu menu = LoadChartMenu(kChartMenuObject, language);
  const bool formula = study.GetNameId() == kStudyNameUserFormula;
  const std::string name = formula ? study.GetTitle() : LoadResString(study.GetNameId(), language);
  Retitle(menu, kMenuCmdObjectProperties, name + ChartMenuString(kIdsPropertySuffix, language));
  Retitle(menu, kMenuCmdStudyPlacement, ChartMenuString(kIdsMenuPlacement, language));
  Retitle(menu, kMenuCmdDeleteSelectedObject, ChartMenuString(kIdsMenuDelete, language));
  if (formula) {
    const auto at = menu.items.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(menu.items.size()));
    menu.items.insert(
        at, CChartMenuEntry::Command(kMenuCmdModifyStudyFormula, ChartMenuString(kIdsModifyFormula, language)));
  }
  return menu;
}

// Menu 541 for a mark, a comment or a trade signal: no placement.
CChartMenu ObjectMenu(std::string title, int language) {
  CChartMenu menu = LoadChartMenu(kChartMenuObject, language);
  Retitle(menu, kMenuCmdObjectProperties, std::move(title));
  Retitle(menu, kMenuCmdDeleteSelectedObject, ChartMenuString(kIdsMenuDelete, language));
  menu.Remove(kMenuCmdStudyPlacement);
  return menu;
}

// The menu of a drawing tool, its first item retitled to the tool's name.
CChartMenu ToolMenu(const CChartTool& tool, int language) {
  const int kind = tool.GetKind();
  CChartMenu menu;
  int first = 0;
  int names = 0;
  bool extend = false;
  bool adjust = false;
  switch (tool.GetFamily()) {
    case kToolFamilyCVLines:
      menu = LoadChartMenu(kChartMenuCVLine, language);
      first = kMenuCmdLineProperty;
      names = kIdsCVLineNames;
      extend = kind == 4;
      break;
    case kToolFamilyFibonacci:
      menu = LoadChartMenu(kChartMenuFibonacci, language);
      first = kMenuCmdFiboParameter;
      names = kIdsFibonacciNames;
      extend = adjust = kind == 1 || kind == 2 || kind == 6;
      break;
    default:
      menu = LoadChartMenu(kChartMenuLineTool, language);
      first = kMenuCmdToolColor;
      names = kIdsLineToolNames;
      extend = kind == 1 || kind == 2;
      break;
  }
  Retitle(menu, first, ChartMenuString(names + kind, language) + ChartMenuString(kIdsPropertySuffix, language));
  if (!extend) menu.Remove(kMenuCmdExtendRight);
  if (!adjust) menu.Remove(kMenuCmdAdjustCoordinate);
  return menu;
}

// Every command shown as the view has it now: disabled when nothing in
// this program serves it or the view refuses it, checked when it is on.
void MarkStates(const IChartInputView& view, std::vector<CChartMenuEntry>& items) {
  for (CChartMenuEntry& e : items) {
    if (e.kind == CChartMenuEntry::kPopup) MarkStates(view, e.items);
    if (e.kind != CChartMenuEntry::kCommand) continue;
    if (!view.IsMenuCommandServed(e.command)) e.enabled = false;
    if (!view.IsChartCommandEnabled(e.command)) e.enabled = false;
    e.checked = view.IsChartCommandChecked(e.command);
  }
  // A pop-up left with nothing in it is not shown.
  std::erase_if(items, [](const CChartMenuEntry& e) { return e.kind == CChartMenuEntry::kPopup && e.items.empty(); });
}

// The Study pop-up's layout in the menu table.
constexpr size_t kStudyOther = 5;           // the "Other" pop-up
constexpr size_t kStudyMovingAverages = 6;  // the "Moving Average" pop-up
constexpr size_t kStudyCustom = 5;          // where "Custom Study" goes

enum class StudyGroup { kMovingAverage, kMain, kOther };

// The averages (with the Guppy and volume-adjusted ones) in their pop-up;
// the classic oscillators and bands, Inverse and Williams's %R in the
// Study pop-up itself; every other study under "Other".
StudyGroup StudyGroupOf(int command) {
  switch (command) {
    case 10830:
    case 10831:
    case 10832:
    case 10895:
    case 10902: return StudyGroup::kMovingAverage;
    case 10888:
    case 10927: return StudyGroup::kMain;
    default: return command >= 10833 && command <= 10845 ? StudyGroup::kMain : StudyGroup::kOther;
  }
}

// The study commands the program offers, each in its group; the main ones
// follow the two pop-ups.
void AddStudyCommands(CChartMenuEntry& study, const std::vector<std::pair<int, std::string>>& commands) {
  if (study.items.size() <= kStudyMovingAverages) return;
  std::vector<CChartMenuEntry> main;
  for (const auto& [command, caption] : commands) {
    CChartMenuEntry entry = CChartMenuEntry::Command(command, caption);
    switch (StudyGroupOf(command)) {
      case StudyGroup::kMovingAverage: study.items[kStudyMovingAverages].items.push_back(std::move(entry)); break;
      case StudyGroup::kOther: study.items[kStudyOther].items.push_back(std::move(entry)); break;
      case StudyGroup::kMain: main.push_back(std::move(entry)); break;
    }
  }
  const auto at = study.items.begin() + static_cast<std::ptrdiff_t>(kStudyMovingAverages + 1);
  study.items.insert(at, main.begin(), main.end());
}

bool ClipboardHoldsTool(const CChartToolClipboard* clipboard) {
  if (!clipboard) return false;
  const auto& formats = ChartToolFormats();
  return std::any_of(formats.begin(), formats.end(),
                     [clipboard](const CChartToolFormat& f) { return clipboard->HasFormat(f.name); });
}

// The "Study" pop-up: the one whose first pop-up holds the volume studies.
CChartMenuEntry* StudyPopup(CChartMenu& menu) {
  for (CChartMenuEntry& e : menu.items) {
    if (e.kind != CChartMenuEntry::kPopup || e.items.empty()) continue;
    const std::vector<CChartMenuEntry>& first = e.items.front().items;
    if (!first.empty() && first.front().command == kMenuCmdVolumeInterval) return &e;
  }
  return nullptr;
}

}  // namespace

CChartMenu CChartViewInput::OnRButtonDown(CChartPoint point) {
  CChartViewTools& t = m_view->Tools();
  const int language = GetUiLanguage();
  rightClick = point;
  HighlightBarAt(point);
  ShowSelection(1);
  // Only what the menu is about stays selected, so its Delete and
  // Property act on that alone.
  const auto keepOnly = [&](const void* object) {
    selected = object;
    t.selectedMark = t.selectedComment = -1;
    markUnderClick = t.commentUnderClick = -1;
    m_view->Redraw(0);
  };
  const auto finish = [&](CChartMenu menu) {
    MarkStates(*m_view, menu.items);
    return menu;
  };

  // The study legends come first, even over a drawing tool.
  for (int pane = 0; pane < kChartPanes; ++pane) {
    for (const std::unique_ptr<CChartStudy>& study : m_layout.paneStudies[pane]) {
      if (!study->GetRect().Contains(point)) continue;
      lastHitPane = static_cast<int16_t>(pane);
      keepOnly(study.get());
      return finish(StudyMenu(*study, language));
    }
  }
  int16_t pane = 0;
  if (m_layout.HitScaleArea(point, pane)) {
    lastHitPane = pane;
    keepOnly(nullptr);
    return finish(LoadChartMenu(kChartMenuRescale, language));
  }
  const int object = m_view->SelectCommentOrMarkAt(point);
  if (object != 0) {
    selected = nullptr;
    RegisterCommentStrings();
    return finish(ObjectMenu(LoadResString(object == 1 ? kIdsMarkProperty : kIdsCommentProperty, language), language));
  }

  const void* found = nullptr;
  const int code = HitTestObjects(point, &found);
  CChart* price = m_layout.GetPaneChart(0);
  const CTradeSignal* signal = nullptr;
  if (code == kHitSignal) signal = static_cast<const CTradeSignal*>(found);
  if (code == kHitElement && price && price->GetSignalCount() > 0) signal = price->GetSignal(0);
  if (signal) {
    keepOnly(signal);
    return finish(ObjectMenu(signal->GetTitle() + ChartMenuString(kIdsPropertySuffix, language), language));
  }
  if (code == kHitStudy && found) {
    keepOnly(found);
    return finish(StudyMenu(*static_cast<const CChartStudy*>(found), language));
  }
  if (code == kHitTrendLine || code == kHitFibonacci || code == kHitCVLine) {
    if (CChartTool* tool = t.Find(found)) {
      keepOnly(tool);
      return finish(ToolMenu(*tool, language));
    }
  }

  // Nothing there: the chart menu.
  keepOnly(nullptr);
  CChartMenu menu = LoadChartMenu(kChartMenuChart, language);
  if (m_layout.GetPaneAt(point, pane)) {
    lastHitPane = pane;
    // An inner pane without prices can be deleted from here.
    const CChart* chart = m_layout.GetPaneChart(pane);
    if (pane > 0 && chart && !chart->IsPriceChart() && menu.items.size() >= 2) {
      menu.items.insert(menu.items.begin() + 2, CChartMenuEntry::Separator());
      menu.items.insert(
          menu.items.begin() + 2,
          CChartMenuEntry::Command(kMenuCmdDeleteInnerWindow, ChartMenuString(kIdsDeleteInnerWindow, language)));
    }
  }
  menu.items.push_back(CChartMenuEntry::Separator());
  menu.items.push_back(SplitPopup(language));
  if (ClipboardHoldsTool(clipboard))
    menu.items.push_back(CChartMenuEntry::Command(kMenuCmdEditPaste, ChartMenuString(kIdsPaste, language)));
  const std::string flags = m_view->AccessFlags();
  const bool online = m_view->IsLoggedIn();
  if (!online || !HasAccessFlag(flags, kAccessExport)) menu.Remove(kMenuCmdExportChartData);
  if (!online || !HasAccessFlag(flags, kAccessFloat)) menu.Remove(kMenuCmdCopyToFloatWindow);
  CChartMenuEntry* study = StudyPopup(menu);
  if (study) AddStudyCommands(*study, studyCommands);
  if (study && HasAccessFlag(flags, kAccessFormulas)) {
    CChartMenuEntry custom = CChartMenuEntry::Popup(ChartMenuString(kIdsCustomStudy, language));
    custom.items.push_back(CChartMenuEntry::Command(kMenuCmdStudyEditor, ChartMenuString(kIdsStudyEditor, language)));
    custom.items.push_back(CChartMenuEntry::Separator());
    if (formulas) {
      const std::vector<std::string> names = formulas->GetNames();
      for (size_t i = 0; i < names.size(); ++i) {
        const int command = kMenuCmdCustomStudyBase + 2 + static_cast<int>(i);
        if (command > kMenuCmdCustomStudyLast) break;
        custom.items.push_back(CChartMenuEntry::Command(command, names[i]));
      }
    }
    const size_t at = std::min(kStudyCustom, study->items.size());
    study->items.insert(study->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(custom));
  }
  return finish(std::move(menu));
}
