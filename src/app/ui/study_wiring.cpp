/*
 * Builds the sheet host and the command host on first call and keeps them; the commands are
 * constructed with the sheets, so both accessors lead to one shared sheet host.
 */
#include "app/ui/study_wiring.h"

#include "studies/framework/ui/study_sheet.h"
#include "studies/indicators/study_factory.h"

namespace {

class CProgramStudyCommands final : public CStudySheetCommands {
 public:
  using CStudySheetCommands::CStudySheetCommands;
  void ApplyParams(CStudy& study, const CStudyParamData& params) override { ApplyNewStudyParams(study, params); }
};

}  // namespace

IStudySheetHost& ProgramStudySheets() {
  static CStudySheetHost sheets;
  return sheets;
}

IStudyCommandHost& ProgramStudyCommands() {
  static CProgramStudyCommands commands(ProgramStudySheets());
  return commands;
}
