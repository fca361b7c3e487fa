/*
 * Carries grid colours between a sixteen-entry set and the settings object, and runs the colour
 * page on a working copy. OnInitDialog loads the copy, ChangeColor and Default edit it, and the
 * target set stays untouched until OnApply.
 */
#include "settings/grid_color_set.h"

#include "settings/app_settings.h"

GridColorSet DefaultGridColorSet() {
  GridColorSet set;
  set.values = {0x00A0FFFF, 0x00A0FFFF, 0x00AFAFAF, 0x00000000, 0x00000000, 0x000000FF, 0x00A0FFFF, 0x00000000,
                0x00000000, 0x000000FF, 0x00A0FFFF, 0x000000FF, 0x00A0FFFF, 0x00808080, 0x00A0FFFF, 0};
  return set;
}

GridColorSet GridColorSetFromSettings(const CAppSettings& settings) {
  GridColorSet set;
  for (int i = 0; i < CAppSettings::kGridColors; ++i) set.values[i] = settings.m_clrGrid[i];
  // The row interval is a separate setting that shares the array as its last entry.
  set.values[GridColorSet::kXRowEntry] = static_cast<uint32_t>(settings.m_nXRow);
  return set;
}

void CopyGridColorsToSettings(const GridColorSet& colors, CAppSettings& settings) {
  for (int i = 0; i < CAppSettings::kGridColors; ++i) settings.m_clrGrid[i] = colors.values[i];
  settings.m_nXRow = static_cast<int32_t>(colors.values[GridColorSet::kXRowEntry]);
}

int CMonPageData::EntryOfItem(int item) {
  switch (item) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    // An item out of range falls back to entry 2, so the result is a valid index in every case.
    default: return (item >= 3 && item < kItems) ? item : 2;
  }
}

bool CMonPageData::IsTextItem(int item) {
  switch (item) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 11: return true;
    default: return false;
  }
}

void CMonPageData::OnInitDialog() {
  m_colors = m_pColors ? *m_pColors : GridColorSetFromSettings(AppSettings());
  m_nItem = 0;
  m_clrCurrent = m_colors.values[EntryOfItem(0)];
  m_bModified = false;
}

void CMonPageData::SelectItem(int item) {
  if (item < 0 || item >= kItems) return;
  m_nItem = item;
  m_clrCurrent = m_colors.values[EntryOfItem(item)];
}

void CMonPageData::ChangeColor(std::optional<uint32_t> chosen) {
  if (!chosen) return;
  // Colour values keep their top byte clear.
  m_clrCurrent = *chosen & 0x00FFFFFF;
  // The list position is mapped first: with item 1 selected, entry 0 changes.
  m_colors.values[EntryOfItem(m_nItem)] = m_clrCurrent;
  m_bModified = true;
}

void CMonPageData::Default() {
  m_colors = DefaultGridColorSet();
  m_bModified = true;
  // Selecting the same item again refreshes m_clrCurrent, which would otherwise still hold the
  // colour from before the reset.
  SelectItem(m_nItem);
}

void CMonPageData::OnApply(int32_t xRow) {
  m_colors.values[GridColorSet::kXRowEntry] = static_cast<uint32_t>(xRow);
  // The set is written before the view is called, so a redraw that reads it finds the new colours.
  if (m_pColors) *m_pColors = m_colors;
  if (m_pView) m_pView->ApplyGridStyle();
  m_bModified = false;
}

int OpenChartItemOfSetting(int32_t option) { return option ? 1 : 0; }
