#include "studies/framework/ui/study_sheet.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>

#include "chart/chart_study_target.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/chart_sheet_texts.h"
#include "charttools/ui/chart_placement_page.h"
#include "charttools/ui/chart_sheet_pages.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/ui/view/corvanti_view.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/framework/ui/minder_notice_wnd.h"
#include "studies/framework/ui/minder_page.h"
#include "studies/framework/ui/study_param_page.h"
#include "studies/framework/ui/style_pages.h"

namespace {

constexpr int kFirstBiasCommand = 10865;
constexpr int kLastBiasCommand = 10867;
constexpr int kMinderSound = 0;

QString SheetCaption(int nameId) { return UiText(LoadResString(nameId)); }

// Wide enough for the tabs of five pages.
constexpr int kSheetMinWidth = 500;

// The sheet's pages are owned by the sheet; the data they show outlive it.
void AddParamPage(IStudySheetHost& host, CSettingsSheet& sheet, CStudyParamData* params) {
  if (!params) return;
  if (CSettingsPage* page = host.MakeParamPage(*params, &sheet)) sheet.AddPage(page);
}

void AddMinderPage(IStudySheetHost& host, CSettingsSheet& sheet, CStudy* study, int slot, CStudyMinderList* target,
                   bool defaultsMode, const std::vector<std::string>& names) {
  if (slot < 0) return;
  if (CSettingsPage* page = host.MakeMinderPage(study, slot, target, defaultsMode, names, &sheet)) sheet.AddPage(page);
}

// The "Property" sheet of the chart's point-and-figure page alone; its OK
// writes the box size, reversal and price into the chart.
bool RunPointFigureSheet(IStudySheetHost& host, CChartViewWnd& wnd) {
  RegisterChartSheetTexts();
  CSettingsSheet sheet(UiText(LoadResString(kTextPropertySheet)), &wnd);
  sheet.AddPage(new CChartPointFigurePage(&wnd.GetChart(), &sheet));
  return host.RunModal(sheet) == QDialog::Accepted;
}

}  // namespace

CSettingsPage* CStudySheetHost::MakeMinderPage(CStudy* study, int alertSlot, CStudyMinderList* target,
                                               bool defaultsMode, const std::vector<std::string>& lineNames,
                                               QWidget* parent) {
  return CreateStudyMinderPage(study, alertSlot, target, defaultsMode, lineNames, parent);
}

int CStudySheetHost::RunModal(CSettingsSheet& sheet) { return sheet.exec(); }

CSettingsPage* CStudySheetHost::MakeParamPage(CStudyParamData& data, QWidget* parent) {
  return CreateStudyParamPage(data, parent);
}

std::unique_ptr<CStudyParamData> CStudySheetHost::MakeParamData(int command) { return MakeNewStudyParamData(command); }

QWidget* CStudySheetHost::ParentWindow() { return QApplication::activeWindow(); }

int StudyAlertSlotOf(const CStudy& study) {
  const int command = study.GetCommandId();
  const int kind = command >= kFirstBiasCommand && command <= kLastBiasCommand ? command - kFirstBiasCommand : 0;
  return GetStudyAlertSlot(study.GetType(), kind);
}

namespace {

// Volume, turnover and open interest (interval or total).
bool IsVolumeStudyType(int type) { return type >= 547 && type <= 552; }

void AddStylePage(CSettingsSheet& sheet, CStudy& study) {
  auto* style = new CPropColorStyle(&study, &sheet);
  study.InitStylePage(style->Data());
  style->SetLineStyles(&study.Style(0), study.GetLineCount());
  sheet.AddPage(style);
}

void AddHorizonPage(CSettingsSheet& sheet, CStudy& study) {
  auto* lines = new CPropHorizonLine(&sheet);
  lines->SetHorizonLines(&study.HorizonLines());
  sheet.AddPage(lines);
}

}  // namespace

std::unique_ptr<CSettingsSheet> BuildStudySheet(IStudySheetHost& host, CStudy& study, CStudyParamData* params,
                                                QWidget* parent) {
  // A user formula's sheet is captioned with its technique, shows the
  // style page only when the formula has lines, and has no alert page.
  const bool formula = study.GetType() == kStudyTypeUserFormula;
  auto sheet =
      std::make_unique<CSettingsSheet>(formula ? UiText(study.GetTitle()) : SheetCaption(study.GetNameId()), parent);
  sheet->setMinimumWidth(kSheetMinWidth);
  AddParamPage(host, *sheet, params);
  if (formula) {
    if (study.GetLineCount() > 0) {
      AddStylePage(*sheet, study);
    }
    AddHorizonPage(*sheet, study);
    return sheet;
  }
  // The volume, turnover and open-interest studies have colour pages of
  // their own and no alert page.
  int32_t* downColor = nullptr;
  uint16_t* period = nullptr;
  const bool volumeAverage = study.GetVolumeAverageFields(downColor, period);
  const bool volume = volumeAverage || IsVolumeStudyType(study.GetType());
  if (volumeAverage) {
    auto* page = new CPropColorVolumeAverage(&study, sheet.get());
    page->SetStudyData(&study.Style(0), downColor, period);
    sheet->AddPage(page);
  } else if (volume) {
    auto* page = new CPropColorVolume(&study, sheet.get());
    page->SetStyleData(&study.Style(0));
    sheet->AddPage(page);
  } else {
    AddStylePage(*sheet, study);
  }
  AddHorizonPage(*sheet, study);
  if (volume) return sheet;
  study.BuildLineNames();
  AddMinderPage(host, *sheet, &study, StudyAlertSlotOf(study), &study.MinderItems(), false, study.GetLineNames());
  return sheet;
}

std::unique_ptr<CSettingsSheet> BuildInsertStudySheet(IStudySheetHost& host, IChartStudyTarget& view,
                                                      CStudyInsertInputs& inputs, CStudyParamData* params,
                                                      QWidget* parent) {
  const QString caption =
      inputs.caption.empty() ? SheetCaption(GetStudyNameId(inputs.command)) : UiText(inputs.caption);
  auto sheet = std::make_unique<CSettingsSheet>(caption, parent);
  CSettingsSheet* s = sheet.get();
  s->setMinimumWidth(kSheetMinWidth);
  if (inputs.command != kStudyCommandVolumeDistribute) {
    auto* placement = new CChartPlacementPage(s);
    placement->SetView(&view.ToolView());
    // A user formula's pane comes from its placement, chosen by the caller.
    if (inputs.type == kStudyTypeUserFormula)
      placement->SetChartPosition(inputs.pane);
    else
      placement->SetChartPosition(host.TargetPane(view, inputs.command));
    s->AddPage(placement);
    // The choice reaches the inputs when the page is applied.
    QObject::connect(s, &QDialog::accepted, s, [placement, &inputs] {
      inputs.pane = placement->GetChartPosition();
      inputs.scaleSide = static_cast<int16_t>(placement->GetAxisPosition());
    });
  }
  AddParamPage(host, *s, params);
  switch (inputs.type) {
    case 547:
    case 549: {
      auto* page = new CPropColorVolume(nullptr, s);
      page->SetStyleData(inputs.styles.data());
      s->AddPage(page);
      break;
    }
    case 548:
    case 550: {
      auto* page = new CPropColorVolumeAverage(nullptr, s);
      page->SetStudyData(inputs.styles.data(), &inputs.downColor, &inputs.averagePeriod);
      s->AddPage(page);
      break;
    }
    default: {
      auto* page = new CPropColorStyle(nullptr, s);
      for (size_t n = 0; n < inputs.lineNames.size(); ++n) page->SetLineName(inputs.lineNames[n], static_cast<int>(n));
      page->SetLineStyles(inputs.styles.data(), inputs.lineCount);
      s->AddPage(page);
      break;
    }
  }
  auto* lines = new CPropHorizonLine(s);
  lines->SetHorizonLines(&inputs.horizonLines);
  s->AddPage(lines);
  // The Guppy and Alligator sheets carry no alert page.
  if (inputs.command != kStudyCommandGuppy && inputs.command != kStudyCommandAlligator)
    AddMinderPage(host, *s, nullptr, inputs.alertSlot, &inputs.minderItems, true, inputs.lineNames);
  s->Tabs()->setCurrentIndex(0);
  return sheet;
}

bool RunInsertStudySheet(IStudySheetHost& host, IChartStudyTarget& view, CStudyInsertInputs& inputs) {
  // Inputs prepared by the caller bring their own parameter values.
  std::unique_ptr<CStudyParamData> params = std::move(inputs.params);
  if (!params) {
    params = host.MakeParamData(inputs.command);
    if (params) params->LoadValues(AppSettings());
  }
  std::unique_ptr<CSettingsSheet> sheet = BuildInsertStudySheet(host, view, inputs, params.get(), host.ParentWindow());
  if (host.RunModal(*sheet) != QDialog::Accepted) return false;
  // The study is built from what the page applied.
  inputs.params = std::move(params);
  return true;
}

bool CStudySheetWindows::RunStudySheet(CStudy& study, CStudyParamData* params) {
  if (params) params->LoadValues(AppSettings());
  std::unique_ptr<CSettingsSheet> sheet = BuildStudySheet(m_sheets, study, params, m_sheets.ParentWindow());
  return m_sheets.RunModal(*sheet) == QDialog::Accepted;
}

std::unique_ptr<CMinderNoticeDlg> CStudySheetWindows::MakeNoticeDlg() { return std::make_unique<CMinderNoticeWnd>(); }

void CStudySheetWindows::PlayMinderSound() {
  if (CViewFrameServices* services = GetViewFrameServices()) services->PlayAlertSound(kMinderSound);
}

namespace {

// A chart window's chart-type and study commands.
class CStudyChartCommands final : public IChartWindowCommands {
 public:
  CStudyChartCommands(IStudySheetHost& sheets, IStudyCommandHost& commands) : m_sheets(sheets), m_commands(commands) {}
  bool RunWindowCommand(CChartViewWnd& wnd, int command) override {
    if (IsChartTypeCommand(command)) {
      // Point and figure asks for its box size and reversal first; Cancel
      // keeps the chart as it is.
      if (command == kPointFigureTypeCommand && !RunPointFigureSheet(m_sheets, wnd)) return true;
      RunChartTypeCommand(wnd.StudyTarget(), command);
      return true;
    }
    if (IsStudyCommand(command)) {
      RunStudyCommand(m_commands, wnd.StudyTarget(), command);
      return true;
    }
    return false;
  }

 private:
  IStudySheetHost& m_sheets;
  IStudyCommandHost& m_commands;
};

}  // namespace

std::unique_ptr<IChartWindowCommands> MakeStudyChartCommands(IStudySheetHost& sheets, IStudyCommandHost& commands) {
  return std::make_unique<CStudyChartCommands>(sheets, commands);
}

void InstallStudyWindows(IStudySheetHost& sheets) {
  // Kept until the next call, which may bring another host: the old one
  // goes only once the new one is installed.
  static std::unique_ptr<CStudySheetWindows> windows;
  auto newWindows = std::make_unique<CStudySheetWindows>(sheets);
  SetStudyWindows(newWindows.get());
  windows = std::move(newWindows);
}
