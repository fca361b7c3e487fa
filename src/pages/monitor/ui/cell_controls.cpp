/*
 * Derives rise and fall arrows from successive cell texts and passes the sort arrow to the grid.
 * OnCellText gets a number from LeadingNumber, compares it with the row's stored value and keeps
 * the new value and picture for the next call. For the kNameWindow control the number comes from
 * SetPushedValue, which therefore has to run before the row's text arrives.
 */
#include "pages/monitor/ui/cell_controls.h"

#include <charconv>

#include "shell/ui/grid/grid_widget.h"

double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // The longest prefix that reads as a decimal number ("C" locale digits).
  size_t end = i;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  bool digits = false, point = false;
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  // std::from_chars takes no leading '+'.
  if (text[i] == '+') ++i;
  double value = 0.0;
  // The range holds no exponent, and a number too large for a double leaves the 0.0 set above.
  std::from_chars(text.data() + i, text.data() + end, value);
  return value;
}

// One slot more than kRows lets row numbers index the tables directly; slot 0 stays unused.
CCVBitmapCtrl::CCVBitmapCtrl(int windowId, int bitmapBase)
    : m_windowId(windowId),
      m_bitmapBase(bitmapBase),
      m_previous(kRows + 1, 0.0),
      m_picture(kRows + 1, 0),
      m_pushed(kRows + 1, 0.0) {}

EGridArrow CCVBitmapCtrl::OnCellText(int row, const std::string& text) {
  if (!IsRow(row)) return EGridArrow::None;
  if (text.find_first_not_of(' ') == std::string::npos) {
    m_previous[row] = 0.0;
    m_picture[row] = 0;
    return EGridArrow::None;
  }
  const double value = m_windowId == kNameWindow ? m_pushed[row] : LeadingNumber(text);
  if (value <= -0.000001 || value >= 0.000001) {
    const double previous = m_previous[row];
    // Nothing is compared until a positive value is stored. With base 625, 10.0 then 10.2 gives
    // 625, a second 10.2 keeps it and 10.1 gives 627.
    if (previous > 0) {
      if (value > previous)
        m_picture[row] = m_bitmapBase;
      else if (value < previous)
        m_picture[row] = m_bitmapBase + 2;
    }
    m_previous[row] = value;
  }
  if (m_picture[row] == 0) return EGridArrow::None;
  return m_picture[row] == m_bitmapBase ? EGridArrow::Rise : EGridArrow::Fall;
}

// The pushed value survives the reset; only SetPushedValue changes it.
void CCVBitmapCtrl::ResetRow(int row) {
  if (!IsRow(row)) return;
  m_previous[row] = 0.0;
  m_picture[row] = 0;
}

void CCVBitmapCtrl::SetPushedValue(int row, double value) {
  if (IsRow(row)) m_pushed[row] = value;
}

int CCVBitmapCtrl::RowPicture(int row) const { return IsRow(row) ? m_picture[row] : 0; }

double CCVBitmapCtrl::PreviousValue(int row) const { return IsRow(row) ? m_previous[row] : 0.0; }

void CSortFlagComboBox::SetSortColumn(int col, int direction) {
  m_column = col;
  // The direction is stored as given; only the grid sees values other than 0 and 1 turned into -1.
  m_direction = direction;
  if (m_grid) m_grid->SetSortFlag(col, direction == 0 || direction == 1 ? direction : -1);
}
