// The windowless side of the study style pages: the colour/style page, the
// horizontal-lines page and the two volume pages. Each works on a copy of
// the study's records and writes it back only on Apply, so Cancel leaves
// the study as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CAppSettings;

// Bar flags of a line drawn as bars (line type 8).
inline constexpr uint32_t kBarFollowMain = 1;
inline constexpr uint32_t kBarFillDown = 2;
inline constexpr uint32_t kBarFillUp = 4;
inline constexpr uint32_t kBarByTrend = 8;
inline constexpr int32_t kLineTypeBars = 8;

// The colour/style page: colour, line type, width, second colour and bar
// options of each output line.
class CColorStyleData : public CStudyStyleData {
 public:
  explicit CColorStyleData(CStudy* study = nullptr);

  // Line `line` (0-11) is called `name`; an empty name is ignored.
  void SetLineName(int line, const std::string& name) override;
  // Copies the first `count` records (at most twelve) of `styles`, which
  // Apply writes back to; returns the number of bytes copied.
  size_t SetLineStyles(CStudyLineStyle* styles, int count);

  // The names the line list shows: every line below the line count that has
  // a name. A line without a name is left out of the list, and the list
  // position still edits the line it shows.
  std::vector<std::string> ListEntries() const;
  int LineOfEntry(int position) const;

  // Opening: the first entry becomes the current line.
  void Init();
  // Another entry: the boxes' choices are kept for the line left behind,
  // then the boxes show the new line.
  void SelectEntry(int position);
  // The line-type box changed.
  void SetLineType(int lineType) { m_lineType = lineType; }
  // "Color follow main chart" and "Draw up down color by trend": stored in
  // the current line at once, and only while the box shows bars.
  void SetFollowMainChart(bool on);
  void SetByTrend(bool on);

  bool IsBarType() const { return m_lineType == kLineTypeBars; }
  // The colour boxes and fill boxes are greyed while a bar line follows the
  // main chart's colours.
  bool ColorBoxesEnabled() const { return !(IsBarType() && m_followMain); }

  // The boxes into the current line, the copy back over the study's records
  // and, with a study, its style defaults saved.
  void Apply();

  int CurrentLine() const { return m_current; }
  int LineCount() const { return m_lineCount; }
  const CStudyLineStyle& WorkingStyle(int line) const { return m_styles[static_cast<size_t>(line)]; }

  // What the boxes show.
  int32_t m_color = 0;
  int32_t m_lineType = 0;
  int m_widthEntry = 0;  // width - 1
  int32_t m_color2 = 0;
  bool m_followMain = false;
  bool m_byTrend = false;
  bool m_fillDown = false;
  bool m_fillUp = false;

 private:
  void LoadLine(int line);
  void StoreLine(int line);

  StudyLineStyles m_styles{};
  CStudyLineStyle* m_pSource = nullptr;
  uint16_t m_lineCount = 0;
  CStudy* m_pStudy = nullptr;
  int m_current = -1;  // the line being edited
};

// The horizontal-lines page: reference lines added by value, deleted, or
// all cleared by Defaults.
class CHorizonLineData {
 public:
  // Copies `lines`, which Apply writes back to.
  void SetHorizonLines(std::vector<CHorizonLine>* lines);

  // Each value as "%+.3f", in array order.
  std::vector<std::string> ListEntries() const;
  static std::string FormatValue(double value);
  // Add is offered for any text that is not empty.
  static bool CanAdd(const std::string& text) { return !text.empty(); }
  // A number (blanks around it allowed) rounded to three decimals becomes a
  // new line with the boxes' colour, style and width, unless a line of that
  // value is listed already. False for a text that is no finite number or a
  // value already listed.
  bool Add(const std::string& text);
  // -1 cancels the selection.
  void Select(int position);
  bool Delete();
  // The default set, which is empty.
  void Defaults();
  // The boxes into the selected line, then the lines back to the study.
  void Apply();

  int Selected() const { return m_selected; }
  const std::vector<CHorizonLine>& Working() const { return m_working; }

  int32_t m_color = 0;
  int32_t m_penStyle = 0;
  int m_widthEntry = 0;

 private:
  std::vector<CHorizonLine> m_working;
  std::vector<CHorizonLine> m_defaults;
  std::vector<CHorizonLine>* m_pSource = nullptr;
  int m_selected = -1;
};

// The volume page: style 0 is the volume line (its colour the up colour),
// style 1's colour the down colour; the fill switches are shared by every
// volume study through the settings.
class CColorVolumeData {
 public:
  explicit CColorVolumeData(CStudy* study = nullptr) : m_pStudy(study) {}
  // The study's records; at least two.
  void SetStyleData(CStudyLineStyle* styles) { m_pStyles = styles; }

  void Load(const CAppSettings& settings);
  bool ShowsBarControls() const { return m_lineType == kLineTypeBars; }
  // Styles, the study's defaults, the fill switches and "Custom Chart" saved.
  void Apply(CAppSettings& settings);

  int32_t m_lineType = 0;
  int m_widthEntry = 0;
  int32_t m_upColor = 0;
  int32_t m_downColor = 0;
  bool m_fillDown = false;
  bool m_fillUp = false;

 private:
  CStudy* m_pStudy = nullptr;
  CStudyLineStyle* m_pStyles = nullptr;
};

// The volume-average page: the volume's up and down colours, line type
// and width, the average line's style and its period.
class CColorVolumeAverageData {
 public:
  static constexpr int kMinPeriod = 1;
  static constexpr int kMaxPeriod = 30000;

  explicit CColorVolumeAverageData(CStudy* study = nullptr) : m_pStudy(study) {}
  // Each target may be null.
  void SetStudyData(CStudyLineStyle* styles, int32_t* downColor, uint16_t* period);

  void Load(const CAppSettings& settings);
  bool ShowsBarControls() const { return m_volumeType == kLineTypeBars; }
  // A histogram in up 5 / down 2, an average of period 10 in colour 23.
  void Defaults();
  static bool IsPeriodValid(int period) { return period >= kMinPeriod && period <= kMaxPeriod; }
  // False (nothing written) for a period out of range.
  bool Apply(CAppSettings& settings);

  int32_t m_volumeType = 0;
  int m_volumeWidthEntry = 0;
  int32_t m_upColor = 0;
  int32_t m_downColor = 0;
  int32_t m_averageType = 0;
  int m_averageWidthEntry = 0;
  int32_t m_averageColor = 0;
  int m_period = 10;
  bool m_fillDown = false;
  bool m_fillUp = false;

 private:
  CStudy* m_pStudy = nullptr;
  CStudyLineStyle* m_pStyles = nullptr;
  int32_t* m_pDownColor = nullptr;
  uint16_t* m_pPeriod = nullptr;
};
