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

// Shared by copy and paste, so both refuse with the same words.
constexpr const char* kNoClipboard = "no clipboard is available";

}  // namespace

// The pointer is stored, not owned, and must stay valid while it is set. Null is allowed: copy and
// paste then report that there is no clipboard.
void CCorvantiViewChart::SetToolClipboard(CChartToolClipboard* clipboard) { m_input->clipboard = clipboard; }

void CCorvantiViewChart::SetFormulaLibrary(CChartFormulaLibrary* formulas) { m_input->formulas = formulas; }

CChartFormulaLibrary* CCorvantiViewChart::GetFormulaLibrary() const { return m_input->formulas; }

void CCorvantiViewChart::SetStudyMenuCommands(std::vector<std::pair<int, std::string>> commands) {
  m_input->studyCommands = std::move(commands);
}

CChartPoint CCorvantiViewChart::GetRightClickPoint() const { return m_input->rightClick; }

CChartMenu CCorvantiViewChart::OnRButtonDown(uint32_t /*flags*/, CChartPoint point) {
  return m_input->OnRButtonDown(point);
}

// ---- the tool clipboard ----

void CCorvantiViewChart::OnEditCopy() {
  CChartToolClipboard* clipboard = m_input->clipboard;
  if (!clipboard) {
    SayCommand(kMenuCmdEditCopy, kNoClipboard);
    return;
  }
  // The selection is an untyped pointer that may also name a study or a signal. FindTool gives
  // null for those, and the next line folds that case and a tool without a format into one empty
  // string.
  const CChartTool* tool = FindTool(m_input->selected);
  const std::string format = tool ? tool->GetClipboardFormat() : std::string();
  if (format.empty()) {
    // Anything but a drawing tool with a record leaves the clipboard empty.
    clipboard->Put({}, {});
    return;
  }
  // Store throws for a tool that has no record. Put runs only after Store has finished, so a
  // failed copy leaves the earlier clipboard contents alone.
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
  // The selection goes before any check, so a refused paste clears it too.
  in.selected = nullptr;
  const CChartToolClipboard* clipboard = in.clipboard;
  const CChartToolMaker* maker = m_tools->drawing.maker;
  if (!clipboard || !maker) {
    SayCommand(kMenuCmdEditPaste, clipboard ? "no drawing tools in this chart" : kNoClipboard);
    return;
  }
  for (const CChartToolFormat& format : ChartToolFormats()) {
    // Every path past this line returns. The message after the loop is therefore reached only when
    // none of the known formats is present.
    if (!clipboard->HasFormat(format.name)) continue;
    // The first format there is the one pasted, whether it reads or not.
    const std::optional<std::string> data = clipboard->Get(format.name, kChartClipboardLimit);
    // The size is checked here as well as being passed to Get. Data of exactly
    // kChartClipboardLimit bytes still passes.
    if (!data || data->size() > kChartClipboardLimit) {
      SayCommand(kMenuCmdEditPaste, "the clipboard's drawing tool is too large");
      return;
    }
    // The record names its kind; only a kind of the format's family reads,
    // and the record must fill the data exactly.
    std::unique_ptr<CChartTool> tool;
    for (int kind : format.kinds) {
      if (!maker->Makes(format.family, kind)) continue;
      // Each attempt gets a new tool and a new archive, so a kind that fails halfway leaves
      // nothing behind for the next one. Pane 0 is only provisional; the real pane is set once a
      // record has been read.
      std::unique_ptr<CChartTool> made = maker->Make(*this, format.family, kind, 0);
      if (!made) continue;
      CArchive ar(*data);
      bool read = false;
      try {
        // Without the AtEnd test, a kind with a shorter record could accept the first part of
        // another kind's data.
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
    // A tool's chart index must match the pane whose list holds it; the view's tools use it for
    // snapping, clipping and confining the pointer.
    tool->SetChartIndex(pane);
    if (!tool->PasteAt(in.rightClick)) {
      SayCommand(kMenuCmdEditPaste, "the drawing tool cannot be placed there");
      return;
    }
    // The list takes ownership. Hit testing walks each list from its end, so the pasted tool lies
    // above the older ones of its family in this pane.
    m_tools->drawing.ListOf(format.family, pane).push_back(std::move(tool));
    Redraw(0);
    return;
  }
  SayCommand(kMenuCmdEditPaste, "the clipboard holds no drawing tool");
}

// ---- the menu commands ----

bool CCorvantiViewChart::OnMenuCommand(int id) {
  CChartFormulaLibrary* formulas = m_input->formulas;
  // True means the id was recognised, even if the command was refused with a message. False is
  // left for ids that this view does not handle here.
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
    // The library receives a zero-based index: the first custom id gives 0, the next one 1.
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
    // Only addresses are compared and the argument is never dereferenced, so the selection can be
    // passed in whatever kind of object it names.
    auto it = std::find_if(list.begin(), list.end(), [study](const auto& s) { return s.get() == study; });
    if (it != list.end()) return {pane, it};
  }
  // The iterator is a placeholder here; callers must test the pane before they use it.
  return {-1, {}};
}

// An emptied studies-only pane goes, and the panes below close the gap.
void DropEmptyStudyPane(CCorvantiViewChart& view, int pane) {
  // Pane 0 is never dropped, even when it has no studies.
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
  // The sheet starts from the study's present pane and side and changes these two copies. If it
  // returns false, the study stays untouched.
  int target = pane;
  int16_t side = (*it)->GetScaleSide();
  if (!host.RunPlacementSheet(target, side)) return;
  MoveStudy(it->get(), target, side);
}

void CCorvantiViewChart::MoveStudy(const CChartStudy* study, int target, int16_t side) {
  auto [pane, it] = FindStudy(*this, study);
  if (pane < 0 || target < 0 || target >= kChartPanes) return;
  CChartStudy& s = **it;
  // A side outside 10 to 12 is ignored and the study keeps the one it has; the move to another
  // pane still goes ahead.
  if (side >= 10 && side <= 12) s.SetScaleSide(side);
  if (target != pane) {
    // The study is taken out of its slot before the slot is erased; erasing first would destroy
    // it.
    std::unique_ptr<CChartStudy> moving = std::move(*it);
    GetPaneStudies(pane).erase(it);
    if (!GetPaneChart(target)) {
      // A new pane for studies only.
      CreatePaneChart(target, kPanePlain);
      SetRelayout(true);
    }
    CChart* chart = GetPaneChart(target);
    moving->SetChart(chart);
    // A manual scale would not follow the pane's data, which now includes the moved study.
    if (chart) chart->SetManualScale(false);
    GetPaneStudies(target).push_back(std::move(moving));
    // This comes last because removing the old pane renumbers those below it. For a move from pane
    // 2 to 3 that empties a plain pane 2, the study is first added to pane 3 and then ends up in
    // pane 2.
    DropEmptyStudyPane(*this, pane);
  }
  UpdateScaleSide(0, 0);
  UpdateDataList();
  Redraw(1);
}

void CCorvantiViewChart::OnModifyStudyFormula() {
  CChartFormulaLibrary* formulas = m_input->formulas;
  const auto [pane, it] = FindStudy(*this, m_input->selected);
  // The pane test must come first, since the iterator points at a study only when one was found.
  if (pane < 0 || (*it)->GetNameId() != kStudyNameUserFormula) {
    SayCommand(kMenuCmdModifyStudyFormula, "no user-formula study is selected");
    return;
  }
  if (!formulas || !formulas->HasEditor()) {
    SayCommand(kMenuCmdModifyStudyFormula, "no formula editor in this version");
    return;
  }
  formulas->RunEditor((*it)->GetTitle());
  // This may delete the study that was just edited, so the iterator must not be used afterwards.
  ApplyFormulaEdits();
}

void CCorvantiViewChart::ApplyFormulaEdits() {
  CChartFormulaLibrary* formulas = m_input->formulas;
  if (!formulas) return;
  // The panes are walked from the last to the first because an emptied one may be removed on the
  // way. If pane 2 goes, the former pane 3 takes its number, but it has already been handled.
  for (int pane = kChartPanes - 1; pane >= 0; --pane) {
    CChartStudyList& list = GetPaneStudies(pane);
    for (auto it = list.begin(); it != list.end();) {
      CChartStudy& study = **it;
      const CTechnique* technique = study.GetNameId() == kStudyNameUserFormula ? study.GetTechnique() : nullptr;
      if (!technique) {
        ++it;
      } else if (CTechnique* replacement = formulas->GetReplacement(technique)) {
        study.SetTechnique(replacement);
        // The study's values came from the old technique and have to be computed again.
        study.SetNeedRecalc(true);
        ++it;
      } else if (formulas->IsDeleted(technique)) {
        // The erase below destroys the study, so a selection left on it would point at freed
        // memory.
        if (m_input->selected == &study) m_input->selected = nullptr;
        it = list.erase(it);
      } else {
        ++it;
      }
    }
    DropEmptyStudyPane(*this, pane);
  }
  // The records are cleared only after all panes are done, because studies in several panes may
  // use the same edited technique.
  formulas->ClearEditRecords();
  UpdateScaleSide(0, 0);
  UpdateDataList();
  Redraw(1);
}

void CCorvantiViewChart::DeleteSelectedSignal() {
  CChart* price = GetPaneChart(0);
  const void* selected = m_input->selected;
  // A selected tool or study is not found among the price chart's signals, so the command then
  // ends without a message.
  CTradeSignal* signal = price && selected ? price->FindSignal(selected) : nullptr;
  if (!signal) return;
  // The selection is dropped before the signal is removed, so it never refers to a signal that is
  // gone.
  m_input->selected = nullptr;
  price->RemoveSignal(signal);  // the signal goes
  Redraw(0);
}
