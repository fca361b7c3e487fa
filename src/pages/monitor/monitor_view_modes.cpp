// The two view modes of a monitor grid, shared by the page and its
// floating copies.
#include "pages/monitor/monitor_page.h"

void CMonitorPage::ShowDefaultSizes() {
  SetDefaultViewMode(true);
  ApplySavedSizes();
  m_grid.SetScrollBarModes(2, 2);
  m_grid.Redraw();
}

// Scales columns and rows, from index 0, by the ratio of the area to the grid's current total: 600
// pixels over a total of 400 gives 1.5, so a 50-pixel column becomes 75.
void CMonitorPage::FitToArea(int width, int height, float& scaleX, float& scaleY) {
  SetDefaultViewMode(false);
  const int rows = m_grid.GetRowCount(), cols = m_grid.GetColCount();
  int sumW = 0, sumH = 0;
  for (int col = 0; col <= cols; ++col) sumW += m_grid.GetColWidth(col);
  for (int row = 0; row <= rows; ++row) sumH += m_grid.GetRowHeight(row);
  if (sumW <= 0 || sumH <= 0 || width <= 0 || height <= 0) return;
  const float fx = static_cast<float>(width) / static_cast<float>(sumW);
  const float fy = static_cast<float>(height) / static_cast<float>(sumH);
  // Factors accumulate because each fit starts from the current sizes: 1.5, then 0.5, gives 0.75.
  scaleX *= fx;
  scaleY *= fy;
  {
    CMonitorPaintLock lock(m_grid);
    // Sizes truncate, and one that would reach 0 keeps its old value, so a small column cannot
    // vanish.
    for (int col = 0; col <= cols; ++col)
      if (const int px = static_cast<int>(static_cast<float>(m_grid.GetColWidth(col)) * fx); px > 0)
        m_grid.SetColWidth(col, px);
    for (int row = 0; row <= rows; ++row)
      if (const int px = static_cast<int>(static_cast<float>(m_grid.GetRowHeight(row)) * fy); px > 0)
        m_grid.SetRowHeight(row, px);
  }
  m_grid.SetScrollBarModes(0, 0);
  m_grid.Redraw();
}
