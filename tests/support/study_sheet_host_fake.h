// The study sheets' host for tests: each answer the test fills replaces the
// program's (the alert page's maker, exec(), the page table, pane 0, the
// active window).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/ui/study_sheet.h"

namespace testsupport {

// Answers the study sheets' questions in tests: each override checks its std::function member at
// the moment of the call, and either returns what that gives or hands the same arguments to
// CStudySheetHost. The members start empty, so a test fills just those it needs and may change or
// clear them between calls. A filled member's result goes back as it is, null included.
class StudySheetHostFake : public CStudySheetHost {
 public:
  std::function<CSettingsPage*(CStudy* study, int alertSlot, CStudyMinderList* target, bool defaultsMode,
                               const std::vector<std::string>& lineNames, QWidget* parent)>
      makeMinderPage;
  std::function<int(CSettingsSheet& sheet)> runModal;
  std::function<CSettingsPage*(CStudyParamData& data, QWidget* parent)> makeParamPage;
  std::function<QWidget*()> parentWindow;

  CSettingsPage* MakeMinderPage(CStudy* study, int alertSlot, CStudyMinderList* target, bool defaultsMode,
                                const std::vector<std::string>& lineNames, QWidget* parent) override {
    // The qualified name calls the base version directly; a plain MakeMinderPage here would come
    // back to this override without end.
    return makeMinderPage ? makeMinderPage(study, alertSlot, target, defaultsMode, lineNames, parent)
                          : CStudySheetHost::MakeMinderPage(study, alertSlot, target, defaultsMode, lineNames, parent);
  }
  int RunModal(CSettingsSheet& sheet) override { return runModal ? runModal(sheet) : CStudySheetHost::RunModal(sheet); }
  CSettingsPage* MakeParamPage(CStudyParamData& data, QWidget* parent) override {
    return makeParamPage ? makeParamPage(data, parent) : CStudySheetHost::MakeParamPage(data, parent);
  }
  QWidget* ParentWindow() override { return parentWindow ? parentWindow() : CStudySheetHost::ParentWindow(); }
};

}  // namespace testsupport
