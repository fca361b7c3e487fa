/*
 * Connects the formula library with the studies on a chart. Lookups are forwarded to the library,
 * a technique picked by its position in the name list is inserted as a new study, and studies
 * already placed are pointed at the library's current records by name.
 */
#include "studies/custom/tech_library_face.h"

#include <memory>

#include "chart/chart_study_target.h"
#include "chart/chart_view_types.h"
#include "formula/tech_library.h"
#include "studies/custom/study_custom.h"
#include "studies/framework/param_formula.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_types.h"

namespace {

// The line styles a new user-formula study is offered: blue, orange, green,
// magenta and black solid lines of width 1.
constexpr int32_t kInitialColors[] = {2, 26, 5, 24, 0};

}  // namespace

std::vector<std::string> CTechLibraryFace::GetNames() const {
  std::vector<std::string> names;
  m_library.GetTechniqueNames(names);
  return names;
}

CTechnique* CTechLibraryFace::FindTechnique(const std::string& name) const { return m_library.FindTechnique(name); }

CTechnique* CTechLibraryFace::GetReplacement(const CTechnique* old) const { return m_library.GetReplacement(old); }

bool CTechLibraryFace::IsDeleted(const CTechnique* technique) const { return m_library.IsRemoved(technique); }

void CTechLibraryFace::ClearEditRecords() { m_library.CommitEdits(); }

void CTechLibraryFace::RunEditor(const std::string& initialName) {
  if (m_editor) m_editor(initialName);
}

void CTechLibraryFace::InsertStudy(IChartStudyTarget& view, int index) {
  // Reset first, so each early return below leaves it null and not at an earlier study.
  m_lastInserted = nullptr;
  const std::vector<std::string> names = GetNames();
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return;
  CTechnique* technique = m_library.FindTechnique(names[static_cast<size_t>(index)]);
  if (!technique) return;

  CStudyInsertInputs inputs;
  inputs.command = kMenuCmdCustomStudyFirst + index;
  inputs.type = kStudyTypeUserFormula;
  inputs.alertSlot = -1;
  // Every style gets the defaults first; the loop after it then recolours only the first five.
  for (CStudyLineStyle& style : inputs.styles) style = CStudyLineStyle{0, 1, 0, 23, 0};
  for (size_t n = 0; n < std::size(kInitialColors); ++n) inputs.styles[n].color = kInitialColors[n];
  inputs.lineCount = 1;
  inputs.caption = technique->GetName();
  inputs.pane = technique->m_nPlacement == kTechPlacementSecondary ? view.GetTargetPane(inputs.command) : 0;
  // The parameter page reads the technique through this view of it, which
  // outlives the sheet.
  CFormulaTechniqueOf face(technique);
  auto params = std::make_unique<CStdCustomParaData>();
  params->SetFormula(&face, nullptr);
  // The raw pointer is taken before ownership moves into inputs. The callback below reads the
  // entered values through it, so the object must live until the callback has run.
  CStdCustomParaData* values = params.get();
  inputs.params = std::move(params);

  CNullStudyCommandHost none;
  CStudy* study =
      RunPreparedStudyCommand(m_commands ? *m_commands : none, view, inputs, [&](CChart* chart, CPriceSeries* series) {
        // Every input gets a value: the text the page took, else its default.
        CFormulaInputMap map;
        for (const CStdCustomParaData::Input& input : values->GetInputs()) map[input.name] = input.text;
        auto made = std::make_unique<CStudyCustom>(chart, series, 0, technique, map);
        made->SetNeedRecalc(true);
        return std::unique_ptr<CStudy>(std::move(made));
      });
  // The cast of a null study is null, so a command that made no study leaves m_lastInserted null.
  m_lastInserted = dynamic_cast<CStudyCustom*>(study);
}

void CTechLibraryFace::RepointStudies(IChartStudyTarget& view, const CTechLibrary& library) {
  bool changed = false;
  for (int pane = 0; pane < kChartPanes; ++pane) {
    for (auto& entry : view.GetPaneStudies(pane)) {
      auto* study = dynamic_cast<CStudyCustom*>(entry.get());
      if (!study) continue;
      // The name works even for a study without a technique, so one that returns to the library
      // under its old name is picked up again. A name not found sets null, and the study then
      // draws its notice.
      study->SetTechnique(library.FindTechnique(study->GetTechniqueName()));
      study->SetNeedRecalc(true);
      changed = true;
    }
  }
  // One redraw after the whole walk, and none when no pane held such a study.
  if (changed) view.Redraw(1);
}
