// The chart's type commands (10811-10822) and insert-study commands
// (10830-10927): the command tables and the steps around the property
// sheet. The sheet itself and the study classes come through the host the
// caller hands over, so the steps run (and are tested) without windows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "studies/framework/study.h"
#include "studies/framework/study_params.h"

class CAppSettings;
class CChart;
class CPriceSeries;
class IChartStudyTarget;

inline constexpr int kFirstChartTypeCommand = 10811;
inline constexpr int kLastChartTypeCommand = 10822;
inline constexpr int kFirstStudyCommand = 10830;
inline constexpr int kLastStudyCommand = 10927;
inline constexpr int kStudyCommandGuppy = 10895;
inline constexpr int kStudyCommandAlligator = 10885;
inline constexpr int kStudyCommandVolumeDistribute = 10894;
inline constexpr int kUnknownStudyType = 500;
inline constexpr int kUnknownStudyNameId = 10607;

bool IsChartTypeCommand(int command);
bool IsStudyCommand(int command);

// Inserts the study of the command with the type's saved defaults, as if
// its sheet closed with OK at once (a chart set up without the user, such
// as the demo's); null when the study could not be made.
CStudy* InsertStudyWithDefaults(IChartStudyTarget& view, int command);

// The insert-study commands a chart menu lists, in command order, with
// their names in the user-interface language: every command with a study
// type but the volume, turnover and open-interest family (10879-10884),
// which has pop-ups of its own.
std::vector<std::pair<int, std::string>> GetStudyMenuCommands();

// Type code of a study command (500 for an unknown one); the three BIAS
// commands share 535 and set `biasKind` 0-2, every other command sets 0.
int GetStudyType(int command, int* biasKind = nullptr);
// The sheet's caption string: command + 731, or "Unknown" (10607).
int GetStudyNameId(int command);

// Replaces pane 0's element for 10811-10817 (point and figure with the
// pane's box size and reversal) and redraws; the volume family
// (10818-10822) replaces the element of the volume pane. False for any
// other command. The point-and-figure sheet that comes before 10815 is the
// caller's.
inline constexpr int kPointFigureTypeCommand = 10815;
bool RunChartTypeCommand(IChartStudyTarget& view, int command);

// What the insert-study sheet edits and the study is made from.
struct CStudyInsertInputs {
  int command = 0;
  int type = kUnknownStudyType;
  int biasKind = 0;
  int alertSlot = -1;
  StudyLineStyles styles{};
  int lineCount = 1;
  std::vector<CHorizonLine> horizonLines;
  std::vector<std::string> lineNames;
  // The alert page's items and switches (alerts on for a new study).
  CStudyMinderList minderItems;
  bool popupNotice = true;
  bool soundAlarm = true;
  // The placement page's choice: pane 0-5 and scale side 10-12.
  int pane = 0;
  int16_t scaleSide = 11;
  // The volume-average page's down colour and period.
  int32_t downColor = 2;
  uint16_t averagePeriod = 10;
  // The parameter page's values and the variables its Apply wrote; kept
  // until the study is built from them (null: the study has no page).
  std::unique_ptr<CStudyParamData> params;
  // The sheet's caption; empty: the name of the command's study.
  std::string caption;
};

// What the insert-study steps ask of the parts built above them: the
// sheet (a window) and the indicators' parameters.
class IStudyCommandHost {
 public:
  virtual ~IStudyCommandHost() = default;
  // Runs the sheet over `inputs`; false when it was cancelled.
  virtual bool RunSheet(IChartStudyTarget& view, CStudyInsertInputs& inputs) = 0;
  // Hands the sheet's parameter values to the study just made, before it
  // is attached.
  virtual void ApplyParams(CStudy& study, const CStudyParamData& params) = 0;
};

// No sheet, so nothing is inserted; a study keeps its own parameters.
class CNullStudyCommandHost : public IStudyCommandHost {
 public:
  bool RunSheet(IChartStudyTarget&, CStudyInsertInputs&) override { return false; }
  void ApplyParams(CStudy&, const CStudyParamData&) override {}
};

// The inputs of a new study before the sheet: type, alert slot, the twelve
// default styles, then the type's saved defaults, and the line names.
void PrepareStudyInputs(const CAppSettings& settings, int command, CStudyInsertInputs& inputs);

// The volume-average period kept between commands, and its list text.
uint16_t GetVolumeAveragePeriod();
std::string GetVolumeAverageListText();

// The whole command on `view`: the sheet, then the study made by the view's
// study factory, attached to the chosen pane and side with its styles,
// horizontal lines and alert items, and the chart redrawn. Returns the
// study attached, or null (cancelled, unknown command, or a type the
// factory does not make; the chart is left as it was then).
CStudy* RunStudyCommand(IStudyCommandHost& host, IChartStudyTarget& view, int command);

// Makes the study of a prepared insert on the chosen pane's element.
using CStudyMaker = std::function<std::unique_ptr<CStudy>(CChart* chart, CPriceSeries* series)>;
// The same road for a study whose inputs the caller prepared (type, styles,
// parameter page, caption, first pane) and that `make` builds: the sheet,
// then the study attached as above. The type's defaults are not stored.
CStudy* RunPreparedStudyCommand(IStudyCommandHost& host, IChartStudyTarget& view, CStudyInsertInputs& inputs,
                                const CStudyMaker& make);
