/*
 * Moves study settings between the caller's records and plain box values for the style,
 * horizontal-line and volume pages, with no widget involved. The first two classes edit a private
 * copy and write it over the caller's data in Apply. The volume classes keep only box values,
 * which Load reads from the records and Apply writes back. All record pointers are borrowed, so
 * the data must outlive the page object. The records are handed over first, then Init, Select or
 * Load fills the boxes.
 */
#include "studies/framework/style_page_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include "settings/app_settings.h"

namespace {

// A width box has the four widths 1-4; a width read from a file outside
// them shows as the nearest.
int WidthEntryOf(int16_t width) { return std::clamp(static_cast<int>(width) - 1, 0, 3); }
// Clamps as well, so a box index of -1 (nothing chosen) gives width 1 and an index of 7 gives
// width 4.
int16_t WidthOfEntry(int entry) { return static_cast<int16_t>(std::clamp(entry, 0, 3) + 1); }

// Changes one flag and keeps the rest: flags 5 with flag 4 turned off become 1.
void SetFlag(uint32_t& flags, uint32_t flag, bool on) {
  if (on)
    flags |= flag;
  else
    flags &= ~flag;
}

// The whole text must be one number (blanks around it allowed), read the
// same whatever the user's locale is.
bool ParseNumber(const std::string& text, double& value) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in >> std::ws >> value;
  // Tested before the second blank skip, because skipping on a stream already at its end can set
  // the fail bit too.
  if (in.fail()) return false;
  in >> std::ws;
  // Only text read to its end counts, so "1.5 " passes while "1.5x" stops at the x and is refused.
  return in.eof() && std::isfinite(value);
}

}  // namespace

// ---- the colour/style page ----

CColorStyleData::CColorStyleData(CStudy* study) : m_pStudy(study) {}

void CColorStyleData::SetLineName(int line, const std::string& name) {
  if (name.empty() || line < 0 || line >= kStudyMaxLines) return;
  CStudyStyleData::SetLineName(line, name);
}

size_t CColorStyleData::SetLineStyles(CStudyLineStyle* styles, int count) {
  // A null array counts as no lines whatever count says, and the clamp keeps this copy and the
  // later copy back inside m_styles.
  const int n = styles ? std::clamp(count, 0, kStudyMaxLines) : 0;
  for (int i = 0; i < n; ++i) m_styles[static_cast<size_t>(i)] = styles[i];
  m_pSource = styles;
  m_lineCount = static_cast<uint16_t>(n);
  return static_cast<size_t>(n) * sizeof(CStudyLineStyle);
}

std::vector<std::string> CColorStyleData::ListEntries() const {
  std::vector<std::string> entries;
  for (int line = 0; line < m_lineCount && line < static_cast<int>(m_lineNames.size()); ++line)
    if (!m_lineNames[static_cast<size_t>(line)].empty()) entries.push_back(m_lineNames[static_cast<size_t>(line)]);
  return entries;
}

int CColorStyleData::LineOfEntry(int position) const {
  if (position < 0) return -1;
  int seen = 0;
  for (int line = 0; line < m_lineCount && line < static_cast<int>(m_lineNames.size()); ++line) {
    if (m_lineNames[static_cast<size_t>(line)].empty()) continue;
    if (seen++ == position) return line;
  }
  return -1;
}

void CColorStyleData::LoadLine(int line) {
  m_current = line;
  // With -1 no line is current and the boxes keep their old values; StoreLine then writes nothing.
  if (line < 0) return;
  const CStudyLineStyle& s = m_styles[static_cast<size_t>(line)];
  m_color = s.color;
  m_lineType = s.lineType;
  m_widthEntry = WidthEntryOf(s.width);
  m_color2 = s.color2;
  m_followMain = (s.barFlags & kBarFollowMain) != 0;
  m_byTrend = (s.barFlags & kBarByTrend) != 0;
  m_fillDown = (s.barFlags & kBarFillDown) != 0;
  m_fillUp = (s.barFlags & kBarFillUp) != 0;
}

// Writes every box, changed or not, so LoadLine must have filled them from this line first. A
// record of width 9 loads as entry 3 and is stored as width 4.
void CColorStyleData::StoreLine(int line) {
  if (line < 0 || line >= m_lineCount) return;
  CStudyLineStyle& s = m_styles[static_cast<size_t>(line)];
  s.color = m_color;
  s.lineType = m_lineType;
  s.width = WidthOfEntry(m_widthEntry);
  s.color2 = m_color2;
  SetFlag(s.barFlags, kBarFollowMain, m_followMain);
  SetFlag(s.barFlags, kBarByTrend, m_byTrend);
  SetFlag(s.barFlags, kBarFillDown, m_fillDown);
  SetFlag(s.barFlags, kBarFillUp, m_fillUp);
}

void CColorStyleData::Init() { LoadLine(LineOfEntry(0)); }

void CColorStyleData::SelectEntry(int position) {
  const int line = LineOfEntry(position);
  // A position without a line, such as -1, keeps the current line and its boxes.
  if (line < 0) return;
  // Choices made for one line stay with it when another is picked.
  StoreLine(m_current);
  LoadLine(line);
}

void CColorStyleData::SetFollowMainChart(bool on) {
  // The type tested is the one in the box, so picking bars allows the switch before that type is
  // stored in the line.
  if (!IsBarType() || m_current < 0) return;
  // The member must change along with the record, since StoreLine sets the flag again from the
  // member.
  m_followMain = on;
  SetFlag(m_styles[static_cast<size_t>(m_current)].barFlags, kBarFollowMain, on);
}

void CColorStyleData::SetByTrend(bool on) {
  if (!IsBarType() || m_current < 0) return;
  m_byTrend = on;
  SetFlag(m_styles[static_cast<size_t>(m_current)].barFlags, kBarByTrend, on);
}

void CColorStyleData::Apply() {
  // The last edits may still be only in the boxes, as other edits reach the copy when another
  // entry is selected.
  StoreLine(m_current);
  if (m_pSource)
    for (int i = 0; i < m_lineCount; ++i) m_pSource[i] = m_styles[static_cast<size_t>(i)];
  // Comes after the copy back, so the records already hold the new styles when the study saves.
  if (m_pStudy) m_pStudy->SaveStyleSettings();
}

// ---- the horizontal-lines page ----

void CHorizonLineData::SetHorizonLines(std::vector<CHorizonLine>* lines) {
  m_pSource = lines;
  m_working = lines ? *lines : std::vector<CHorizonLine>();
  // An index into the old list has no meaning in the new one.
  m_selected = -1;
}

// Gives both the list text and the key by which Add finds duplicates: 80 becomes "+80.000".
std::string CHorizonLineData::FormatValue(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%+.3f", value);
  return buf;
}

std::vector<std::string> CHorizonLineData::ListEntries() const {
  std::vector<std::string> entries;
  entries.reserve(m_working.size());
  for (const CHorizonLine& line : m_working) entries.push_back(FormatValue(line.value));
  return entries;
}

bool CHorizonLineData::Add(const std::string& text) {
  double value = 0.0;
  if (!ParseNumber(text, value)) return false;
  // Values that print alike count as the same: with 50 listed, "50.0001" also prints as "+50.000"
  // and is refused.
  const std::string printed = FormatValue(value);
  for (const CHorizonLine& line : m_working)
    if (FormatValue(line.value) == printed) return false;
  CHorizonLine line;
  // Reading the printed text back stores the value the list shows, so "30.12345" is kept as
  // 30.123.
  std::istringstream in(printed);
  in.imbue(std::locale::classic());
  in >> line.value;
  line.color = m_color;
  line.penStyle = m_penStyle;
  line.width = WidthOfEntry(m_widthEntry);
  m_working.push_back(line);
  return true;
}

void CHorizonLineData::Select(int position) {
  if (position < 0 || position >= static_cast<int>(m_working.size())) {
    m_selected = -1;
    return;
  }
  // Box changes made for the line left behind are not stored; only Apply writes the boxes into a
  // line, the one selected then.
  m_selected = position;
  const CHorizonLine& line = m_working[static_cast<size_t>(position)];
  m_color = line.color;
  m_widthEntry = WidthEntryOf(line.width);
  m_penStyle = line.penStyle;
}

bool CHorizonLineData::Delete() {
  if (m_selected < 0 || m_selected >= static_cast<int>(m_working.size())) return false;
  m_working.erase(m_working.begin() + m_selected);
  // Later lines have moved up one place, so the old index would name a different line.
  m_selected = -1;
  return true;
}

void CHorizonLineData::Defaults() {
  m_working = m_defaults;
  m_selected = -1;
}

void CHorizonLineData::Apply() {
  if (m_selected >= 0 && m_selected < static_cast<int>(m_working.size())) {
    CHorizonLine& line = m_working[static_cast<size_t>(m_selected)];
    line.color = m_color;
    line.penStyle = m_penStyle;
    line.width = WidthOfEntry(m_widthEntry);
  }
  // Replaces the whole vector, so pointers into the study's old lines must not be used afterwards.
  if (m_pSource) *m_pSource = m_working;
}

// ---- the volume pages ----

void CColorVolumeData::Load(const CAppSettings& settings) {
  if (m_pStyles) {
    m_lineType = m_pStyles[0].lineType;
    m_widthEntry = WidthEntryOf(m_pStyles[0].width);
    m_upColor = m_pStyles[0].color;
    m_downColor = m_pStyles[1].color;
  }
  m_fillUp = settings.m_bUpVolumeFilled != 0;
  m_fillDown = settings.m_bDownVolumeFilled != 0;
}

void CColorVolumeData::Apply(CAppSettings& settings) {
  if (m_pStyles) {
    m_pStyles[0].color = m_upColor;
    m_pStyles[0].lineType = m_lineType;
    m_pStyles[0].width = WidthOfEntry(m_widthEntry);
    m_pStyles[1].color = m_downColor;
  }
  if (m_pStudy) m_pStudy->SaveStyleSettings();
  // The switches go into the settings before SaveCustomChart, so the save covers the new values.
  settings.m_bUpVolumeFilled = m_fillUp ? 1 : 0;
  settings.m_bDownVolumeFilled = m_fillDown ? 1 : 0;
  settings.SaveCustomChart();
}

void CColorVolumeAverageData::SetStudyData(CStudyLineStyle* styles, int32_t* downColor, uint16_t* period) {
  m_pStyles = styles;
  m_pDownColor = downColor;
  m_pPeriod = period;
}

// A null target leaves its boxes unchanged, so the period stays 10 on a new object.
void CColorVolumeAverageData::Load(const CAppSettings& settings) {
  if (m_pStyles) {
    m_volumeType = m_pStyles[0].lineType;
    m_volumeWidthEntry = WidthEntryOf(m_pStyles[0].width);
    m_upColor = m_pStyles[0].color;
    m_averageType = m_pStyles[1].lineType;
    m_averageWidthEntry = WidthEntryOf(m_pStyles[1].width);
    m_averageColor = m_pStyles[1].color;
  }
  if (m_pDownColor) m_downColor = *m_pDownColor;
  if (m_pPeriod) m_period = *m_pPeriod;
  m_fillUp = settings.m_bUpVolumeFilled != 0;
  m_fillDown = settings.m_bDownVolumeFilled != 0;
}

// Sets box values only, and leaves the two fill switches as they are.
void CColorVolumeAverageData::Defaults() {
  m_volumeType = 6;
  m_volumeWidthEntry = 0;
  m_upColor = 5;
  m_downColor = 2;
  m_averageType = 0;
  m_averageWidthEntry = 0;
  m_averageColor = 23;
  m_period = 10;
}

bool CColorVolumeAverageData::Apply(CAppSettings& settings) {
  // Stands before the first write, so a refused period leaves styles and settings alike unchanged.
  if (!IsPeriodValid(m_period)) return false;
  if (m_pStyles) {
    m_pStyles[0].color = m_upColor;
    m_pStyles[0].lineType = m_volumeType;
    m_pStyles[0].width = WidthOfEntry(m_volumeWidthEntry);
    m_pStyles[1].color = m_averageColor;
    m_pStyles[1].lineType = m_averageType;
    m_pStyles[1].width = WidthOfEntry(m_averageWidthEntry);
  }
  if (m_pDownColor) *m_pDownColor = m_downColor;
  // The range test above makes this cast exact, as 30000 fits in 16 unsigned bits.
  if (m_pPeriod) *m_pPeriod = static_cast<uint16_t>(m_period);
  if (m_pStudy) m_pStudy->SaveStyleSettings();
  settings.m_bUpVolumeFilled = m_fillUp ? 1 : 0;
  settings.m_bDownVolumeFilled = m_fillDown ? 1 : 0;
  settings.SaveCustomChart();
  settings.SaveChart();
  return true;
}
