// The context menus' commands: the copy and paste of one drawing tool
// through the clipboard, and the commands on studies (placement, the
// formula editor and the custom studies).
#include <algorithm>

#include "chart/chart_commands.h"
#include "chart/chart_comment_texts.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_element.h"
#include "chart/chart_host.h"
#include "chart/chart_pane_editor.h"
#include "chart/chart_signal.h"
#include "chart/chart_study.h"
#include "chart/chart_study_target.h"
#include "chart/chart_tool.h"
#include "chart/chart_tool_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "platform/archive.h"
#include "platform/strings.h"

namespace {

// Runs the context menus' commands on whatever object the input part holds as selected, an untyped
// pointer that is looked up by address among the tools, studies or signals before use.
// OnMenuCommand picks the handler, and a command that cannot run is reported through SayCommand. A
// drawing tool crosses the clipboard as an archive record stored under a format name. Study
// commands end in MoveStudy or ApplyFormulaEdits, which change the panes' study lists, drop a pane
// left without studies, and then refresh scales, data list and picture in that order.
constexpr const char* kNoClipboard = "no clipboard is available";

}  // namespace

// ---- the tool clipboard ----

void CChartCommands::OnEditCopy() {
  CChartToolClipboard* clipboard = m_parts.input.clipboard;
  if (!clipboard) {
    SayCommand(kMenuCmdEditCopy, kNoClipboard);
    return;
  }
  // The selection may also be a study or a signal; the look-up then gives null and the format
  // stays empty.
  const CChartTool* tool = m_parts.tools.Find(m_parts.input.selected);
  const std::string format = tool ? tool->GetClipboardFormat() : std::string();
  if (format.empty()) {
    // Anything but a drawing tool with a record leaves the clipboard empty.
    clipboard->Put({}, {});
    return;
  }
  try {
    // The record is completed before the clipboard is touched, so a Store that throws leaves the
    // earlier contents in place.
    CArchive ar;
    tool->Store(ar);
    clipboard->Put(format, ar.TakeBuffer());
  } catch (const CArchiveException&) {
    SayCommand(kMenuCmdEditCopy, "the drawing tool could not be written");
  }
}

void CChartCommands::OnEditPaste() {
  CChartViewInput& in = m_parts.input;
  // The selection goes first, so it is gone even when the paste is refused further down.
  in.selected = nullptr;
  const CChartToolClipboard* clipboard = in.clipboard;
  const CChartToolMaker* maker = m_parts.tools.drawing.maker;
  if (!clipboard || !maker) {
    SayCommand(kMenuCmdEditPaste, clipboard ? "no drawing tools in this chart" : kNoClipboard);
    return;
  }
  // The order of the formats decides which one is pasted when the clipboard holds several.
  for (const CChartToolFormat& format : ChartToolFormats()) {
    if (!clipboard->HasFormat(format.name)) continue;
    // The first format there is the one pasted, whether it reads or not.
    const std::optional<std::string> data = clipboard->Get(format.name, kChartClipboardLimit);
    // A record of exactly the limit still passes; a format that yields no data gets the same
    // message as one that is too large.
    if (!data || data->size() > kChartClipboardLimit) {
      SayCommand(kMenuCmdEditPaste, "the clipboard's drawing tool is too large");
      return;
    }
    // The record names its kind; only a kind of the format's family reads,
    // and the record must fill the data exactly.
    std::unique_ptr<CChartTool> tool;
    for (int kind : format.kinds) {
      if (!maker->Makes(format.family, kind)) continue;
      std::unique_ptr<CChartTool> made = maker->Make(m_parts.toolView, format.family, kind, 0);
      if (!made) continue;
      // Each kind reads from a fresh archive, so a failed attempt cannot shift the start of the
      // next.
      CArchive ar(*data);
      bool read = false;
      try {
        // AtEnd turns down a kind that reads happily but leaves bytes over, which would mean the
        // record belongs to another kind.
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
    if (!m_view->HasTimeAxis() || !m_parts.toolView.GetPaneAt(in.rightClick, pane)) {
      // Outside every pane the tool has nowhere to go.
      SayCommand(kMenuCmdEditPaste, "paste inside a pane of the chart");
      return;
    }
    tool->SetChartIndex(pane);
    // The pane is set before this call, and the tool joins the pane's list only after it succeeds;
    // on refusal the unique_ptr destroys the tool and the chart stays as it was.
    if (!tool->PasteAt(in.rightClick)) {
      SayCommand(kMenuCmdEditPaste, "the drawing tool cannot be placed there");
      return;
    }
    m_parts.tools.drawing.ListOf(format.family, pane).push_back(std::move(tool));
    m_parts.panes.Redraw(0);
    return;
  }
  SayCommand(kMenuCmdEditPaste, "the clipboard holds no drawing tool");
}

// ---- the menu commands ----

bool CChartCommands::OnMenuCommand(int id) {
  CChartFormulaLibrary* formulas = m_parts.input.formulas;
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
      // The editor does not update the studies by itself here; its replacements and deletions
      // reach them through this call, so it must follow each run.
      ApplyFormulaEdits();
      return true;
    case kMenuCmdExportChartData:
      if (m_view->OnUpdateExportData())
        m_view->OnExportData();
      else
        SayCommand(id, "not allowed for this login");
      return true;
    default: break;
  }
  // The ids form a continuous range, and the distance from the first is the formula's index: the
  // first id inserts formula 0, the third formula 2.
  if (id >= kMenuCmdCustomStudyFirst && id <= kMenuCmdCustomStudyLast) {
    if (!formulas || !formulas->CanInsertStudy()) {
      SayCommand(id, "user-formula studies are not available in this version");
      return true;
    }
    formulas->InsertStudy(m_parts.studies, id - kMenuCmdCustomStudyFirst);
    return true;
  }
  // False means the id is not one of these commands; a command that was recognised but refused has
  // already returned true.
  return false;
}

// ---- studies ----

namespace {

// The pane and list position of a study, or pane -1.
std::pair<int, CChartStudyList::iterator> FindStudy(IChartPaneEditor& view, const void* study) {
  for (int pane = 0; pane < kChartPanes; ++pane) {
    CChartStudyList& list = view.GetPaneStudies(pane);
    // The pointer is compared and not dereferenced, so any selected object may be passed in.
    auto it = std::find_if(list.begin(), list.end(), [study](const auto& s) { return s.get() == study; });
    if (it != list.end()) return {pane, it};
  }
  // This iterator belongs to no list, so callers must test the pane before they touch it.
  return {-1, {}};
}

}  // namespace

// Pane 0 stays even without studies, and so does a pane whose kind is not plain, because it shows
// more than studies.
void CChartCommands::DropEmptyStudyPane(int pane) {
  IChartPaneEditor& view = m_parts.panes;
  if (pane <= 0 || !view.GetPaneStudies(pane).empty() || view.GetPaneKind(pane) != kPanePlain) return;
  view.DeletePaneChart(pane);
  view.CollapsePane(pane);
  view.RemovePane(pane);
}

void CChartCommands::OnStudyPlacement() {
  const auto [pane, it] = FindStudy(m_parts.panes, m_parts.input.selected);
  if (pane < 0) {
    SayCommand(kMenuCmdStudyPlacement, "no study is selected");
    return;
  }
  IChartHost& host = m_view->Host();
  if (!host.HasPlacementSheet()) {
    SayCommand(kMenuCmdStudyPlacement, "not available in this version");
    return;
  }
  // The sheet starts from the present pane and side and changes both in place; a false result
  // leaves the study alone.
  int target = pane;
  int16_t side = (*it)->GetScaleSide();
  if (!host.RunPlacementSheet(target, side)) return;
  MoveStudy(it->get(), target, side);
}

void CChartCommands::MoveStudy(const CChartStudy* study, int target, int16_t side) {
  IChartPaneEditor& panes = m_parts.panes;
  auto [pane, it] = FindStudy(panes, study);
  if (pane < 0 || target < 0 || target >= kChartPanes) return;
  CChartStudy& s = **it;
  // A side outside 10 to 12 is ignored and the study keeps the one it has.
  if (side >= 10 && side <= 12) s.SetScaleSide(side);
  if (target != pane) {
    // Ownership leaves the list before the slot is erased. The study keeps its address throughout,
    // so a selection pointing at it stays valid.
    std::unique_ptr<CChartStudy> moving = std::move(*it);
    panes.GetPaneStudies(pane).erase(it);
    if (!panes.GetPaneChart(target)) {
      // A new pane for studies only.
      panes.CreatePaneChart(target, kPanePlain);
      panes.SetRelayout(true);
    }
    CChart* chart = panes.GetPaneChart(target);
    moving->SetChart(chart);
    if (chart) chart->SetManualScale(false);
    panes.GetPaneStudies(target).push_back(std::move(moving));
    DropEmptyStudyPane(pane);
  }
  panes.UpdateScaleSide(0, 0);
  panes.UpdateDataList();
  panes.Redraw(1);
}

void CChartCommands::OnModifyStudyFormula() {
  CChartFormulaLibrary* formulas = m_parts.input.formulas;
  const auto [pane, it] = FindStudy(m_parts.panes, m_parts.input.selected);
  // The pane test must come first, as the iterator cannot be dereferenced when nothing was found.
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

void CChartCommands::ApplyFormulaEdits() {
  CChartViewInput& in = m_parts.input;
  IChartPaneEditor& panes = m_parts.panes;
  CChartFormulaLibrary* formulas = in.formulas;
  if (!formulas) return;
  // Going from the last pane down means a pane dropped at the end of a pass has already been
  // handled.
  for (int pane = kChartPanes - 1; pane >= 0; --pane) {
    CChartStudyList& list = panes.GetPaneStudies(pane);
    for (auto it = list.begin(); it != list.end();) {
      CChartStudy& study = **it;
      // Studies without a user formula get null here and are passed over.
      const CTechnique* technique = study.GetNameId() == kStudyNameUserFormula ? study.GetTechnique() : nullptr;
      if (!technique) {
        ++it;
      } else if (CTechnique* replacement = formulas->GetReplacement(technique)) {
        study.SetTechnique(replacement);
        study.SetNeedRecalc(true);
        ++it;
      } else if (formulas->IsDeleted(technique)) {
        // The erase destroys the study, so a selection still pointing at it would dangle.
        if (in.selected == &study) in.selected = nullptr;
        it = list.erase(it);
      } else {
        ++it;
      }
    }
    DropEmptyStudyPane(pane);
  }
  // The records go only after every pane has been matched against them; kept longer, they would be
  // applied again after the next edit.
  formulas->ClearEditRecords();
  panes.UpdateScaleSide(0, 0);
  panes.UpdateDataList();
  panes.Redraw(1);
}

void CChartCommands::DeleteSelectedSignal() {
  CChartViewInput& in = m_parts.input;
  CChart* price = m_parts.panes.GetPaneChart(0);
  const void* selected = in.selected;
  CTradeSignal* signal = price && selected ? price->FindSignal(selected) : nullptr;
  if (!signal) return;
  // Cleared before the removal so that the selection never points at a signal that is gone.
  in.selected = nullptr;
  price->RemoveSignal(signal);  // the signal goes
  m_parts.panes.Redraw(0);
}
