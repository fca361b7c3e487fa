/*
 * Turns menu command numbers into chart types and studies, and carries an insert from the command
 * to a study attached to a pane. RunStudyCommand prepares the inputs, lets the host run its sheet
 * over them, stores the confirmed choices as defaults and leaves the attaching to AttachNewStudy.
 * RunPreparedStudyCommand joins at the sheet with the caller's own inputs and maker, while
 * InsertStudyWithDefaults takes the whole road with a host that accepts at once. One inputs struct
 * carries the choices between the steps; the volume-average period outlives a command in a
 * file-wide variable.
 */
#include "studies/framework/study_commands.h"

#include <cstdio>
#include <utility>

#include "chart/chart_host.h"
#include "chart/chart_study_target.h"
#include "chart/chart_view_types.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "studies/framework/study_types.h"

namespace {

struct StudyCommand {
  int command;
  int type;
};

// Insert-study command -> study type. The three BIAS commands (10865-10867)
// are handled apart.
constexpr StudyCommand kStudyCommands[] = {
    {10830, 501}, {10831, 502}, {10832, 503}, {10833, 504}, {10834, 506}, {10835, 505}, {10836, 556}, {10837, 507},
    {10838, 508}, {10839, 510}, {10840, 511}, {10841, 512}, {10842, 514}, {10843, 515}, {10844, 516}, {10845, 519},
    {10846, 517}, {10847, 518}, {10848, 520}, {10849, 521}, {10850, 522}, {10851, 523}, {10852, 524}, {10853, 525},
    {10854, 526}, {10855, 527}, {10856, 528}, {10857, 529}, {10858, 530}, {10859, 531}, {10860, 532}, {10861, 533},
    {10862, 534}, {10863, 557}, {10864, 553}, {10868, 536}, {10869, 537}, {10870, 538}, {10871, 539}, {10872, 540},
    {10873, 541}, {10874, 542}, {10875, 543}, {10876, 544}, {10877, 545}, {10878, 546}, {10879, 547}, {10880, 548},
    {10881, 549}, {10882, 550}, {10883, 551}, {10884, 552}, {10885, 558}, {10886, 554}, {10887, 555}, {10888, 509},
    {10889, 559}, {10890, 560}, {10891, 561}, {10892, 562}, {10893, 563}, {10894, 564}, {10895, 565}, {10896, 566},
    {10897, 567}, {10898, 568}, {10899, 569}, {10900, 570}, {10901, 571}, {10902, 572}, {10903, 573}, {10904, 574},
    {10905, 575}, {10906, 576}, {10907, 577}, {10908, 578}, {10909, 579}, {10910, 580}, {10911, 581}, {10912, 582},
    {10913, 583}, {10914, 584}, {10915, 585}, {10916, 586}, {10917, 587}, {10918, 588}, {10919, 589}, {10920, 590},
    {10921, 591}, {10922, 592}, {10923, 593}, {10924, 594}, {10925, 595}, {10926, 596}, {10927, 513},
};
constexpr int kFirstBiasCommand = 10865;
constexpr int kLastBiasCommand = 10867;
constexpr int kStudyNameOffset = 731;
// Command less this offset is the pane kind: 10811 gives 41 and 10817 gives 47.
constexpr int kPaneKindOffset = 10770;

// The periods the line names of a new study are built with.
StudyPeriods NamePeriods(int command) {
  // Zeros fill the places of periods a study does not have. Commands without a case of their own
  // get five nines.
  switch (command) {
    case 10830:
    case 10831:
    case 10832:
    case 10902: return {9, 18, 27, 50, 100};
    case 10833:
    case 10838: return {9, 6, 0, 0, 0};
    case 10893: return {12, 12, 0, 0, 0};
    case 10921: return {10, 3, 0, 0, 0};
    case 10839: return {14, 14, 0, 0, 0};
    default: return {9, 9, 9, 9, 9};
  }
}

// Shared by all charts and not written to the settings here. It changes when RunStudyCommand's
// sheet is confirmed with a period of at least 1.
uint16_t g_volumeAveragePeriod = 10;

}  // namespace

bool IsChartTypeCommand(int command) { return command >= kFirstChartTypeCommand && command <= kLastChartTypeCommand; }

bool IsStudyCommand(int command) { return command >= kFirstStudyCommand && command <= kLastStudyCommand; }

int GetStudyType(int command, int* biasKind) {
  // Cleared before the lookup, so a caller's variable holds 0 even when the command turns out to
  // be unknown.
  if (biasKind) *biasKind = 0;
  if (command >= kFirstBiasCommand && command <= kLastBiasCommand) {
    if (biasKind) *biasKind = command - kFirstBiasCommand;
    return kStudyTypeBIAS;
  }
  // The type cannot be computed from the command, because the pairs do not run in step: 10834 is
  // 506 but 10835 is 505, and the last command, 10927, is 513.
  for (const StudyCommand& c : kStudyCommands)
    if (c.command == command) return c.type;
  return kUnknownStudyType;
}

std::vector<std::pair<int, std::string>> GetStudyMenuCommands() {
  constexpr int kFirstVolumeFamily = 10879;
  constexpr int kLastVolumeFamily = 10884;
  std::vector<std::pair<int, std::string>> items;
  for (int command = kFirstStudyCommand; command <= kLastStudyCommand; ++command) {
    if (command >= kFirstVolumeFamily && command <= kLastVolumeFamily) continue;
    if (GetStudyType(command) == kUnknownStudyType) continue;
    // The string table's name in the interface language, else the
    // insert command's own English name.
    std::string name = LoadResString(GetStudyNameId(command));
    if (name.empty()) GetInsertStudyName(name, command);
    // A command with neither name is left out, so the menu gets no blank entry.
    if (!name.empty()) items.emplace_back(command, std::move(name));
  }
  return items;
}

int GetStudyNameId(int command) { return IsStudyCommand(command) ? command + kStudyNameOffset : kUnknownStudyNameId; }

bool RunChartTypeCommand(IChartStudyTarget& view, int command) {
  switch (command) {
    case 10811:
    case 10812:
    case 10813:
    case 10814:
    case 10815:
    case 10816:
    // These seven share the rebuild of pane 0 below; the volume commands go to the view instead,
    // and their result is returned as it is.
    case 10817: break;
    case 10818:
    case 10819:
    case 10820:
    case 10821:
    case 10822: return view.RunVolumeChartType(command);
    default: return false;
  }
  const auto kind = static_cast<int16_t>(command - kPaneKindOffset);
  // The kind first: going to or from columns or bricks shows every
  // position again, and their element lays out its positions for it.
  view.SetPaneKind(0, kind);
  view.CreatePaneChart(0, kind);
  view.Surface().RefillDataList();
  view.Redraw(1);
  return true;
}

void PrepareStudyInputs(const CAppSettings& settings, int command, CStudyInsertInputs& inputs) {
  inputs.command = command;
  // Type and BIAS kind come first, since the alert slot and the default styles are both looked up
  // by them.
  inputs.type = GetStudyType(command, &inputs.biasKind);
  inputs.alertSlot = GetStudyAlertSlot(inputs.type, inputs.biasKind);
  // A base value for all styles, so lines the saved defaults do not cover still have a defined
  // style.
  for (CStudyLineStyle& style : inputs.styles) style = CStudyLineStyle{2, 1, 0, 23, 0};
  inputs.horizonLines.clear();
  GetStudyDefaultStyles(settings, inputs.type, inputs.styles, inputs.horizonLines, inputs.lineCount, inputs.biasKind);
  std::string name;
  GetInsertStudyName(name, command);
  // The lists are emptied first, because the caller's struct may hold entries from earlier use.
  // Pane, scale side, parameters and caption are left as the caller set them.
  inputs.lineNames.clear();
  BuildStudyLineNames(inputs.type, StudyBaseName(name), NamePeriods(command), inputs.lineNames);
  // These two studies take fixed names in place of the ones built from periods.
  if (command == kStudyCommandGuppy) {
    inputs.lineNames = {"Short-Term", "Long-Term"};
  } else if (command == kStudyCommandAlligator) {
    inputs.lineNames = {name + "---1", name + "---2", name + "---3"};
  }
  inputs.minderItems.clear();
  inputs.averagePeriod = g_volumeAveragePeriod;
}

uint16_t GetVolumeAveragePeriod() { return g_volumeAveragePeriod; }

std::string GetVolumeAverageListText() {
  char buf[16];
  // With the period at 10 the text is "10,". The longest, "65535,", fits the buffer easily.
  std::snprintf(buf, sizeof buf, "%d,", g_volumeAveragePeriod);
  return buf;
}

namespace {

// The study made for `inputs` on the chosen pane (a pane made for it when it
// has none), with its styles, lines and alerts, and the chart redrawn.
CStudy* AttachNewStudy(IChartStudyTarget& view, CStudyInsertInputs& inputs, const CStudyMaker& make) {
  // A pane number outside the valid range falls back to pane 0.
  const int pane = (inputs.pane >= 0 && inputs.pane < kChartPanes) ? inputs.pane : 0;
  // Remembered so that a failed insert takes away a pane made here but leaves one that was there
  // before.
  const bool madePane = view.GetPaneChart(pane) == nullptr;
  if (madePane) view.CreatePaneChart(pane, kPanePlain);
  CChart* chart = view.GetPaneChart(pane);
  const void* selected = view.GetSelectedObject();
  // The element just made must not count as the selected object, so a selection that points at it
  // is cleared.
  if (madePane && chart && selected == chart) view.SetSelectedObject(nullptr);

  std::unique_ptr<CStudy> study = chart ? make(chart, view.GetSeries(0)) : nullptr;
  if (!study) {
    // Nothing to show in a pane made for it: the pane goes again.
    if (madePane) view.DeletePaneChart(pane);
    view.Redraw(1);
    return nullptr;
  }
  // A side other than 10, 11 or 12 becomes 11.
  study->SetScaleSide(inputs.scaleSide >= 10 && inputs.scaleSide <= 12 ? inputs.scaleSide : int16_t{11});
  // The raw pointer is taken before the move: the pane's list owns the study from the next line
  // on, and the caller gets a pointer it must not delete.
  CStudy* attached = study.get();
  view.GetPaneStudies(pane).emplace_back(std::move(study));
  attached->SetCommandId(inputs.command);
  for (int n = 0; n < kStudyMaxLines; ++n) attached->Style(n) = inputs.styles[static_cast<size_t>(n)];
  attached->SetHorizonLines(inputs.horizonLines);
  attached->SetNoticeTarget(view.NoticeOwner(), 0);
  // The alert items are moved out, so the caller's inputs no longer hold them after a successful
  // insert.
  attached->SetMinderList(std::move(inputs.minderItems));
  attached->SetPopupNotice(inputs.popupNotice);
  attached->SetSoundAlarm(inputs.soundAlarm);

  view.Surface().RefillDataList();
  view.UpdateScaleSide(0, 0);
  view.Redraw(1);
  return attached;
}

}  // namespace

CStudy* RunStudyCommand(IStudyCommandHost& host, IChartStudyTarget& view, int command) {
  CStudyInsertInputs inputs;
  CAppSettings& settings = AppSettings();
  PrepareStudyInputs(settings, command, inputs);
  if (inputs.type == kUnknownStudyType) {
    view.Redraw(1);
    return nullptr;
  }
  // Cancelling leaves before anything is stored, so neither the defaults nor the kept period
  // change.
  if (!host.RunSheet(view, inputs)) return nullptr;

  // The choices become the type's defaults.
  StoreStudyDefaultStyles(settings, inputs.type, inputs.styles, inputs.biasKind);
  settings.SaveStudyStyles();
  // A period of 0 is ignored and the previous one stays.
  if (inputs.averagePeriod >= 1) g_volumeAveragePeriod = inputs.averagePeriod;

  return AttachNewStudy(view, inputs, [&](CChart* chart, CPriceSeries* series) -> std::unique_ptr<CStudy> {
    const IChartStudyMaker* maker = view.GetStudyMaker();
    if (!maker) return nullptr;
    std::unique_ptr<CChartStudy> made = maker->MakeStudy(inputs.type, inputs.biasKind, chart, series, false);
    auto* study = dynamic_cast<CStudy*>(made.get());
    if (!study) return nullptr;
    // Ownership is given up only after the cast has succeeded. If the cast fails, `made` still
    // owns the object and frees it on return.
    made.release();
    std::unique_ptr<CStudy> owned(study);
    if (inputs.params) host.ApplyParams(*owned, *inputs.params);
    return owned;
  });
}

CStudy* RunPreparedStudyCommand(IStudyCommandHost& host, IChartStudyTarget& view, CStudyInsertInputs& inputs,
                                const CStudyMaker& make) {
  // The inputs reach the sheet exactly as the caller filled them, and the kept volume-average
  // period is not updated on this road.
  if (!host.RunSheet(view, inputs)) return nullptr;
  return AttachNewStudy(view, inputs, make);
}

CStudy* InsertStudyWithDefaults(IChartStudyTarget& view, int command) {
  // The sheet closes with OK at once; it hands no parameter values on, so
  // the study keeps its own.
  class CAcceptAtOnce final : public CNullStudyCommandHost {
   public:
    bool RunSheet(IChartStudyTarget&, CStudyInsertInputs&) override { return true; }
  } host;
  return RunStudyCommand(host, view, command);
}
