// The chart's context menus in the composed program: the study commands
// reach the study property sheet and the placement page, and the "Custom
// Study" pop-up lists the user formulas of the program's formula library
// and puts the chosen one on the chart.
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include "app/ui/chart_wiring.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_study.h"
#include "chart/chart_study_target.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/ui/chart_placement_page.h"
#include "formula/tech_library.h"
#include "formula/ui/tech_editor_dlg.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/ui/settings_sheet.h"
#include "studies/custom/tech_library_face.h"
#include "studies/framework/study.h"
#include "studies/framework/ui/study_sheet.h"

namespace {

// The formula editor, modal. Once it has gone (and with it the techniques
// it deleted), every open chart points its user-formula studies at the
// techniques of their names, before the chart that opened the editor
// commits the edits and the old records are freed.
void RunFormulaEditor(const std::string& name) {
  {
    CTechEditorDlg editor(name, QApplication::activeWindow());
    editor.exec();
  }
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* chart = dynamic_cast<CChartViewWnd*>(widget))
      CTechLibraryFace::RepointStudies(chart->StudyTarget(), GetTechLibrary());
}

}  // namespace

std::unique_ptr<CChartFormulaLibrary> MakeProgramFormulaLibrary(IStudyCommandHost& commands) {
  return std::make_unique<CTechLibraryFace>(GetTechLibrary(), &RunFormulaEditor, &commands);
}

bool RunStudyPlacementSheet(CChartViewWnd& wnd, IStudySheetHost& sheets, int& pane, int16_t& side) {
  IChartStudyTarget& chart = wnd.StudyTarget();
  const auto* study = static_cast<const CChartStudy*>(chart.GetSelectedObject());
  const std::string caption = study ? LoadResString(study->GetNameId()) : std::string();
  CSettingsSheet sheet(UiText(caption), &wnd);
  auto* page = new CChartPlacementPage(&sheet);
  page->SetView(&chart.ToolView());
  page->SetChartPosition(pane);
  page->SetAxisPosition(side);
  sheet.AddPage(page);
  if (sheets.RunModal(sheet) != QDialog::Accepted) return false;
  pane = page->GetChartPosition();
  side = static_cast<int16_t>(page->GetAxisPosition());
  return true;
}

void WireChartMenus(CChartViewWnd& wnd, const CChartWindowParts& parts) { wnd.SetFormulaLibrary(&parts.formulas); }
