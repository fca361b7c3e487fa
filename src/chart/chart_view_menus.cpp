// The right button of the chart view: the menu of what lies under the
// point, adapted to the object and to the user's rights; the copy and paste
// of one drawing tool through the clipboard; and the menu commands on
// studies (placement, the formula editor and the custom studies).
#include <algorithm>

#include "chart/chart_comment_texts.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_element.h"
#include "chart/chart_signal.h"
#include "chart/chart_study.h"
#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "platform/archive.h"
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
void MarkStates(const CCorvantiViewChart& view, std::vector<CChartMenuEntry>& items, const IChartSurface& window) {
  for (CChartMenuEntry& e : items) {
    if (e.kind == CChartMenuEntry::kPopup) MarkStates(view, e.items, window);
    if (e.kind != CChartMenuEntry::kCommand) continue;
    if (!window.IsMenuCommandServed(e.command)) e.enabled = false;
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

constexpr const char* kNoClipboard = "no clipboard is available";

}  // namespace

void CCorvantiViewChart::SetToolClipboard(CChartToolClipboard* clipboard) { m_input->clipboard = clipboard; }

void CCorvantiViewChart::SetFormulaLibrary(CChartFormulaLibrary* formulas) { m_input->formulas = formulas; }

CChartFormulaLibrary* CCorvantiViewChart::GetFormulaLibrary() const { return m_input->formulas; }

void CCorvantiViewChart::SetStudyMenuCommands(std::vector<std::pair<int, std::string>> commands) {
  m_input->studyCommands = std::move(commands);
}

CChartPoint CCorvantiViewChart::GetRightClickPoint() const { return m_input->rightClick; }

CChartMenu CCorvantiViewChart::OnRButtonDown(uint32_t /*flags*/, CChartPoint point) {
  CChartViewInput& in = *m_input;
  CChartViewTools& t = *m_tools;
  const int language = GetUiLanguage();
  in.rightClick = point;
  HighlightBarAt(point);
  ShowSelection(1);
  // Only what the menu is about stays selected, so its Delete and
  // Property act on that alone.
  const auto keepOnly = [&](const void* object) {
    in.selected = object;
    t.selectedMark = t.selectedComment = -1;
    in.markUnderClick = t.commentUnderClick = -1;
    Redraw(0);
  };
  const auto finish = [&](CChartMenu menu) {
    MarkStates(*this, menu.items, Surface());
    return menu;
  };

  // The study legends come first, even over a drawing tool.
  for (int pane = 0; pane < kChartPanes; ++pane) {
    for (const std::unique_ptr<CChartStudy>& study : GetPaneStudies(pane)) {
      if (!study->GetRect().Contains(point)) continue;
      in.lastHitPane = static_cast<int16_t>(pane);
      keepOnly(study.get());
      return finish(StudyMenu(*study, language));
    }
  }
  int16_t pane = 0;
  if (HitScaleArea(point, pane)) {
    in.lastHitPane = pane;
    keepOnly(nullptr);
    return finish(LoadChartMenu(kChartMenuRescale, language));
  }
  const int object = SelectCommentOrMarkAt(point);
  if (object != 0) {
    in.selected = nullptr;
    RegisterCommentStrings();
    return finish(ObjectMenu(LoadResString(object == 1 ? kIdsMarkProperty : kIdsCommentProperty, language), language));
  }

  const void* found = nullptr;
  const int code = HitTestObjects(point, &found);
  CChart* price = GetPaneChart(0);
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
    if (CChartTool* tool = FindTool(found)) {
      keepOnly(tool);
      return finish(ToolMenu(*tool, language));
    }
  }

  // Nothing there: the chart menu.
  keepOnly(nullptr);
  CChartMenu menu = LoadChartMenu(kChartMenuChart, language);
  if (GetPaneAt(point, pane)) {
    in.lastHitPane = pane;
    // An inner pane without prices can be deleted from here.
    const CChart* chart = GetPaneChart(pane);
    if (pane > 0 && chart && !chart->IsPriceChart() && menu.items.size() >= 2) {
      menu.items.insert(menu.items.begin() + 2, CChartMenuEntry::Separator());
      menu.items.insert(
          menu.items.begin() + 2,
          CChartMenuEntry::Command(kMenuCmdDeleteInnerWindow, ChartMenuString(kIdsDeleteInnerWindow, language)));
    }
  }
  menu.items.push_back(CChartMenuEntry::Separator());
  menu.items.push_back(SplitPopup(language));
  if (ClipboardHoldsTool(in.clipboard))
    menu.items.push_back(CChartMenuEntry::Command(kMenuCmdEditPaste, ChartMenuString(kIdsPaste, language)));
  const std::string flags = Surface().AccessFlags();
  const bool online = DataSource().IsLoggedIn();
  if (!online || !HasAccessFlag(flags, kAccessExport)) menu.Remove(kMenuCmdExportChartData);
  if (!online || !HasAccessFlag(flags, kAccessFloat)) menu.Remove(kMenuCmdCopyToFloatWindow);
  CChartMenuEntry* study = StudyPopup(menu);
  if (study) AddStudyCommands(*study, in.studyCommands);
  if (study && HasAccessFlag(flags, kAccessFormulas)) {
    CChartMenuEntry custom = CChartMenuEntry::Popup(ChartMenuString(kIdsCustomStudy, language));
    custom.items.push_back(CChartMenuEntry::Command(kMenuCmdStudyEditor, ChartMenuString(kIdsStudyEditor, language)));
    custom.items.push_back(CChartMenuEntry::Separator());
    if (in.formulas) {
      const std::vector<std::string> names = in.formulas->GetNames();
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

// ---- the tool clipboard ----

void CCorvantiViewChart::OnEditCopy() {
  CChartToolClipboard* clipboard = m_input->clipboard;
  if (!clipboard) {
    SayCommand(kMenuCmdEditCopy, kNoClipboard);
    return;
  }
  const CChartTool* tool = FindTool(m_input->selected);
  const std::string format = tool ? tool->GetClipboardFormat() : std::string();
  if (format.empty()) {
    // Anything but a drawing tool with a record leaves the clipboard empty.
    clipboard->Put({}, {});
    return;
  }
  try {
    CArchive ar;
    tool->Store(ar);
    clipboard->Put(format, ar.TakeBuffer());
  } catch (const CArchiveException&) {
    SayCommand(kMenuCmdEditCopy, "the drawing tool could not be written");
  }
}

void CCorvantiViewChart::OnEditPaste() {
  CChartViewInput& in = *m_input;
  in.selected = nullptr;
  const CChartToolClipboard* clipboard = in.clipboard;
  const CChartToolMaker* maker = m_tools->drawing.maker;
  if (!clipboard || !maker) {
    SayCommand(kMenuCmdEditPaste, clipboard ? "no drawing tools in this chart" : kNoClipboard);
    return;
  }
  for (const CChartToolFormat& format : ChartToolFormats()) {
    if (!clipboard->HasFormat(format.name)) continue;
    // The first format there is the one pasted, whether it reads or not.
    const std::optional<std::string> data = clipboard->Get(format.name, kChartClipboardLimit);
    if (!data || data->size() > kChartClipboardLimit) {
      SayCommand(kMenuCmdEditPaste, "the clipboard's drawing tool is too large");
      return;
    }
    // The record names its kind; only a kind of the format's family reads,
    // and the record must fill the data exactly.
    std::unique_ptr<CChartTool> tool;
    for (int kind : format.kinds) {
      if (!maker->Makes(format.family, kind)) continue;
      std::unique_ptr<CChartTool> made = maker->Make(*this, format.family, kind, 0);
      if (!made) continue;
      CArchive ar(*data);
      bool read = false;
      try {
        read = made->Load(ar) && ar.AtEnd();
      } catch (const CArchiveException&) {
        read = false;
      }
      if (read) {
        tool = std::move(made);
        break;
      }
    }
    if (!tool) {
      SayCommand(kMenuCmdEditPaste, "the clipboard's drawing tool could not be read");
      return;
    }
    int16_t pane = 0;
    if (GetTimeAxis().empty() || !GetPaneAt(in.rightClick, pane)) {
      // Outside every pane the tool has nowhere to go.
      SayCommand(kMenuCmdEditPaste, "paste inside a pane of the chart");
      return;
    }
    tool->SetChartIndex(pane);
    if (!tool->PasteAt(in.rightClick)) {
      SayCommand(kMenuCmdEditPaste, "the drawing tool cannot be placed there");
      return;
    }
    m_tools->drawing.ListOf(format.family, pane).push_back(std::move(tool));
    Redraw(0);
    return;
  }
  SayCommand(kMenuCmdEditPaste, "the clipboard holds no drawing tool");
}

// ---- the menu commands ----

bool CCorvantiViewChart::OnMenuCommand(int id) {
  CChartFormulaLibrary* formulas = m_input->formulas;
  switch (id) {
    case kMenuCmdEditCopy: OnEditCopy(); return true;
    case kMenuCmdEditPaste: OnEditPaste(); return true;
    case kMenuCmdStudyPlacement: OnStudyPlacement(); return true;
    case kMenuCmdModifyStudyFormula: OnModifyStudyFormula(); return true;
    case kMenuCmdStudyEditor:
      if (!formulas || !formulas->HasEditor()) {
        SayCommand(id, "no formula editor in this version");
        return true;
      }
      formulas->RunEditor({});
      ApplyFormulaEdits();
      return true;
    case kMenuCmdExportChartData:
      if (OnUpdateExportData())
        OnExportData();
      else
        SayCommand(id, "not allowed for this login");
      return true;
    default: break;
  }
  if (id >= kMenuCmdCustomStudyFirst && id <= kMenuCmdCustomStudyLast) {
    if (!formulas || !formulas->CanInsertStudy()) {
      SayCommand(id, "user-formula studies are not available in this version");
      return true;
    }
    formulas->InsertStudy(*this, id - kMenuCmdCustomStudyFirst);
    return true;
  }
  return false;
}

// ---- studies ----

namespace {

// The pane and list position of a study, or pane -1.
std::pair<int, CChartStudyList::iterator> FindStudy(CCorvantiViewChart& view, const void* study) {
  for (int pane = 0; pane < kChartPanes; ++pane) {
    CChartStudyList& list = view.GetPaneStudies(pane);
    auto it = std::find_if(list.begin(), list.end(), [study](const auto& s) { return s.get() == study; });
    if (it != list.end()) return {pane, it};
  }
  return {-1, {}};
}

// An emptied studies-only pane goes, and the panes below close the gap.
void DropEmptyStudyPane(CCorvantiViewChart& view, int pane) {
  if (pane <= 0 || !view.GetPaneStudies(pane).empty() || view.GetPaneKind(pane) != kPanePlain) return;
  view.DeletePaneChart(pane);
  view.CollapsePane(pane);
  view.RemovePane(pane);
}

}  // namespace

void CCorvantiViewChart::OnStudyPlacement() {
  const auto [pane, it] = FindStudy(*this, m_input->selected);
  if (pane < 0) {
    SayCommand(kMenuCmdStudyPlacement, "no study is selected");
    return;
  }
  IChartHost& host = Host();
  if (!host.HasPlacementSheet()) {
    SayCommand(kMenuCmdStudyPlacement, "not available in this version");
    return;
  }
  int target = pane;
  int16_t side = (*it)->GetScaleSide();
  if (!host.RunPlacementSheet(target, side)) return;
  MoveStudy(it->get(), target, side);
}

void CCorvantiViewChart::MoveStudy(const CChartStudy* study, int target, int16_t side) {
  auto [pane, it] = FindStudy(*this, study);
  if (pane < 0 || target < 0 || target >= kChartPanes) return;
  CChartStudy& s = **it;
  if (side >= 10 && side <= 12) s.SetScaleSide(side);
  if (target != pane) {
    std::unique_ptr<CChartStudy> moving = std::move(*it);
    GetPaneStudies(pane).erase(it);
    if (!GetPaneChart(target)) {
      // A new pane for studies only.
      CreatePaneChart(target, kPanePlain);
      SetRelayout(true);
    }
    CChart* chart = GetPaneChart(target);
    moving->SetChart(chart);
    if (chart) chart->SetManualScale(false);
    GetPaneStudies(target).push_back(std::move(moving));
    DropEmptyStudyPane(*this, pane);
  }
  UpdateScaleSide(0, 0);
  UpdateDataList();
  Redraw(1);
}

void CCorvantiViewChart::OnModifyStudyFormula() {
  CChartFormulaLibrary* formulas = m_input->formulas;
  const auto [pane, it] = FindStudy(*this, m_input->selected);
  if (pane < 0 || (*it)->GetNameId() != kStudyNameUserFormula) {
    SayCommand(kMenuCmdModifyStudyFormula, "no user-formula study is selected");
    return;
  }
  if (!formulas || !formulas->HasEditor()) {
    SayCommand(kMenuCmdModifyStudyFormula, "no formula editor in this version");
    return;
  }
  formulas->RunEditor((*it)->GetTitle());
  ApplyFormulaEdits();
}

void CCorvantiViewChart::ApplyFormulaEdits() {
  CChartFormulaLibrary* formulas = m_input->formulas;
  if (!formulas) return;
  for (int pane = kChartPanes - 1; pane >= 0; --pane) {
    CChartStudyList& list = GetPaneStudies(pane);
    for (auto it = list.begin(); it != list.end();) {
      CChartStudy& study = **it;
      const CTechnique* technique = study.GetNameId() == kStudyNameUserFormula ? study.GetTechnique() : nullptr;
      if (!technique) {
        ++it;
      } else if (CTechnique* replacement = formulas->GetReplacement(technique)) {
        study.SetTechnique(replacement);
        study.SetNeedRecalc(true);
        ++it;
      } else if (formulas->IsDeleted(technique)) {
        if (m_input->selected == &study) m_input->selected = nullptr;
        it = list.erase(it);
      } else {
        ++it;
      }
    }
    DropEmptyStudyPane(*this, pane);
  }
  formulas->ClearEditRecords();
  UpdateScaleSide(0, 0);
  UpdateDataList();
  Redraw(1);
}

void CCorvantiViewChart::DeleteSelectedSignal() {
  CChart* price = GetPaneChart(0);
  const void* selected = m_input->selected;
  CTradeSignal* signal = price && selected ? price->FindSignal(selected) : nullptr;
  if (!signal) return;
  m_input->selected = nullptr;
  price->RemoveSignal(signal);  // the signal goes
  Redraw(0);
}
