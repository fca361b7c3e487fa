// The study property sheets: the sheet every study opens from its
// Properties (parameter page first when it has one, then colours/styles,
// horizontal lines and alerts), the insert-study sheet of the chart's study
// commands (placement page first), and the window side the studies call
// through `CStudyWindows`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/ui/settings_sheet.h"
#include "studies/framework/study.h"
#include "studies/framework/study_commands.h"

class IChartStudyTarget;
class IChartWindowCommands;

// What the study sheets ask of the program: their pages made elsewhere,
// how a sheet runs and over which window.
class IStudySheetHost {
 public:
  virtual ~IStudySheetHost() = default;
  // The alert page for `study` (null in new-study mode), the type's alert
  // slot, the list it edits and the line names; null: the sheet goes
  // without it.
  virtual CSettingsPage* MakeMinderPage(CStudy* study, int alertSlot, CStudyMinderList* target, bool defaultsMode,
                                        const std::vector<std::string>& lineNames, QWidget* parent) = 0;
  // Runs a built sheet modally; the dialog's result.
  virtual int RunModal(CSettingsSheet& sheet) = 0;
  // The parameter page for a values object.
  virtual CSettingsPage* MakeParamPage(CStudyParamData& data, QWidget* parent) = 0;
  // The parameter values of a new study of an insert command, in new-study
  // mode; null for a study without a page.
  virtual std::unique_ptr<CStudyParamData> MakeParamData(int command) = 0;
  // The pane the placement page offers first for a command.
  virtual int TargetPane(IChartStudyTarget& view, int command) = 0;
  // The sheets' parent.
  virtual QWidget* ParentWindow() = 0;
};

// The sheets as the program runs them: the alert page's own maker, exec(),
// the page table by the values' class name, MakeNewStudyParamData, pane 0
// first, over the active window. Tests override what they script.
class CStudySheetHost : public IStudySheetHost {
 public:
  CSettingsPage* MakeMinderPage(CStudy* study, int alertSlot, CStudyMinderList* target, bool defaultsMode,
                                const std::vector<std::string>& lineNames, QWidget* parent) override;
  int RunModal(CSettingsSheet& sheet) override;
  CSettingsPage* MakeParamPage(CStudyParamData& data, QWidget* parent) override;
  std::unique_ptr<CStudyParamData> MakeParamData(int command) override;
  int TargetPane(IChartStudyTarget&, int) override { return 0; }
  QWidget* ParentWindow() override;
};

// The alert slot of a study: its type's, with the BIAS kind from its
// command.
int StudyAlertSlotOf(const CStudy& study);

// The sheet of an existing study; its pages write into the study on Apply.
// `params` (may be null) outlives the sheet.
std::unique_ptr<CSettingsSheet> BuildStudySheet(IStudySheetHost& host, CStudy& study, CStudyParamData* params,
                                                QWidget* parent = nullptr);
// The sheet of an insert-study command over `inputs` (which outlive it);
// the placement page writes its choice into `inputs` on Apply. `params`
// may be null.
std::unique_ptr<CSettingsSheet> BuildInsertStudySheet(IStudySheetHost& host, IChartStudyTarget& view,
                                                      CStudyInsertInputs& inputs, CStudyParamData* params,
                                                      QWidget* parent = nullptr);
// Builds and runs the insert sheet; true for OK.
bool RunInsertStudySheet(IStudySheetHost& host, IChartStudyTarget& view, CStudyInsertInputs& inputs);

// The insert commands' sheet is the insert-study sheet; the parameters stay
// the study's own (the indicators' filler takes them over).
class CStudySheetCommands : public CNullStudyCommandHost {
 public:
  explicit CStudySheetCommands(IStudySheetHost& sheets) : m_sheets(sheets) {}
  bool RunSheet(IChartStudyTarget& view, CStudyInsertInputs& inputs) override {
    return RunInsertStudySheet(m_sheets, view, inputs);
  }

 private:
  IStudySheetHost& m_sheets;
};

class CStudySheetWindows : public CStudyWindows {
 public:
  explicit CStudySheetWindows(IStudySheetHost& sheets) : m_sheets(sheets) {}
  bool RunStudySheet(CStudy& study, CStudyParamData* params) override;
  // The notice window of firing alerts (CMinderNoticeWnd).
  std::unique_ptr<CMinderNoticeDlg> MakeNoticeDlg() override;
  // The main window's alert sound, through the views' frame services.
  void PlayMinderSound() override;

 private:
  IStudySheetHost& m_sheets;
};

// Registers the study windows with the studies; the host outlives every
// chart window. Safe to call more than once: the last call's host serves.
void InstallStudyWindows(IStudySheetHost& sheets);
// A chart window's handler of the chart-type and insert-study commands
// (through `commands`); both hosts outlive it.
std::unique_ptr<IChartWindowCommands> MakeStudyChartCommands(IStudySheetHost& sheets, IStudyCommandHost& commands);
