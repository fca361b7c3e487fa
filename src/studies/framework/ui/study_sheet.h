// The study property sheets: the sheet every study opens from its
// Properties (parameter page first when it has one, then colours/styles,
// horizontal lines and alerts), the insert-study sheet of the chart's study
// commands (placement page first), and the window side the studies call
// through `CStudyWindows`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/ui/settings_sheet.h"
#include "studies/framework/study.h"
#include "studies/framework/study_commands.h"

class CCorvantiViewChart;

// Makes the alert page of a sheet: for `study` (null in new-study mode),
// the type's alert slot, the list it edits and the line names.
using CStudyMinderPageMaker =
    std::function<CSettingsPage*(CStudy* study, int alertSlot, CStudyMinderList* target, bool defaultsMode,
                                 const std::vector<std::string>& lineNames, QWidget* parent)>;

struct CStudySheetHooks {
  // The alert page; the default is the alert page's own maker when it is
  // built, else none (the sheet goes without it).
  CStudyMinderPageMaker makeMinderPage;
  // Runs a built sheet modally (default: exec); the dialog's result.
  std::function<int(CSettingsSheet& sheet)> runModal;
  // The parameter page for a values object (default: the page table by
  // the values' class name).
  std::function<CSettingsPage*(CStudyParamData& data, QWidget* parent)> makeParamPage;
  // The parameter values of a new study of an insert command, in new-study
  // mode (default: MakeNewStudyParamData); null for a study without a page.
  std::function<std::unique_ptr<CStudyParamData>(int command)> makeParamData;
  // The pane the placement page offers first for a command (default 0).
  std::function<int(CCorvantiViewChart& view, int command)> targetPane;
  // The sheets' parent (default: the active window).
  std::function<QWidget*()> parentWindow;
};
CStudySheetHooks& GetStudySheetHooks();

// The alert slot of a study: its type's, with the BIAS kind from its
// command.
int StudyAlertSlotOf(const CStudy& study);

// The sheet of an existing study; its pages write into the study on Apply.
// `params` (may be null) outlives the sheet.
std::unique_ptr<CSettingsSheet> BuildStudySheet(CStudy& study, CStudyParamData* params, QWidget* parent = nullptr);
// The sheet of an insert-study command over `inputs` (which outlive it);
// the placement page writes its choice into `inputs` on Apply. `params`
// may be null.
std::unique_ptr<CSettingsSheet> BuildInsertStudySheet(CCorvantiViewChart& view, CStudyInsertInputs& inputs,
                                                      CStudyParamData* params, QWidget* parent = nullptr);
// Builds and runs the insert sheet; true for OK.
bool RunInsertStudySheet(CCorvantiViewChart& view, CStudyInsertInputs& inputs);

class CStudySheetWindows : public CStudyWindows {
 public:
  bool RunStudySheet(CStudy& study, CStudyParamData* params) override;
  // The notice window of firing alerts (CMinderNoticeWnd).
  std::unique_ptr<CMinderNoticeDlg> MakeNoticeDlg() override;
  // The main window's alert sound, through the views' frame services.
  void PlayMinderSound() override;
};

// Registers the study windows with the studies, the insert sheet with the
// study commands and the command handler with the chart window. Safe to
// call more than once.
void InstallStudyWindows();
