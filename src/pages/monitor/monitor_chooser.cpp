/*
 * Moves column captions between an available and a chosen list and turns the chosen list back into
 * field ids. The constructor fills both lists from the page's columns and the catalogue; the
 * Select methods store line numbers, and the later moves act on those stored numbers. Methods that
 * shift line numbers clear or reset the selections holding them. Button states and the insertion
 * point are shared by the handlers and updated step by step, not derived from the lists on demand.
 * Ok rebuilds the column list from the chosen lines.
 */
#include "pages/monitor/monitor_chooser.h"

#include <algorithm>

CMonitorColumnChooser::CMonitorColumnChooser(std::vector<uint16_t> columns, std::vector<std::string> catalogue,
                                             const IMonitorColumnSource& source, bool warrantPage)
    : m_columns(std::move(columns)), m_catalogue(std::move(catalogue)), m_source(source), m_warrantPage(warrantPage) {
  for (uint16_t field : m_columns) m_chosen.push_back({m_source.ColumnTitle(field), field});
  for (size_t p = 0; p < m_catalogue.size(); ++p) {
    if (!m_source.IsOfferedPosition(static_cast<int>(p))) continue;
    const std::string& text = m_catalogue[p];
    // Lines are compared by caption, so a catalogue entry that shares its caption with a page
    // column is left out even if its field differs.
    const bool chosen =
        std::any_of(m_chosen.begin(), m_chosen.end(), [&](const Line& line) { return line.text == text; });
    if (!chosen) m_available.push_back({text, std::nullopt});
  }
  m_buttons.add = m_buttons.addAll = !m_available.empty();
  m_buttons.remove = m_available.empty();
}

std::vector<std::string> CMonitorColumnChooser::Texts(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const Line& line : lines) out.push_back(line.text);
  return out;
}

// Drops lines outside the list, sorts, removes duplicates and keeps the 128 lowest. With size 4,
// {3, 1, 1, 7, -1} becomes {1, 3}. Callers need the ascending order to erase from the back.
std::vector<int> CMonitorColumnChooser::Capped(const std::vector<int>& selection, size_t size) const {
  std::vector<int> out;
  for (int line : selection)
    if (line >= 0 && static_cast<size_t>(line) < size) out.push_back(line);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.size() > kMaxSelected) out.resize(kMaxSelected);
  return out;
}

bool CMonitorColumnChooser::InAvailable(const std::string& text) const {
  return std::any_of(m_available.begin(), m_available.end(), [&](const Line& line) { return line.text == text; });
}

// The line keeps its field id, if it has one, so adding it again restores the same field. It goes
// to the end of the list, not to its catalogue place.
void CMonitorColumnChooser::ReturnToAvailable(Line line) {
  if (InAvailable(line.text)) return;
  const auto at = std::find(m_catalogue.begin(), m_catalogue.end(), line.text);
  if (at == m_catalogue.end() || !m_source.IsOfferedPosition(static_cast<int>(at - m_catalogue.begin()))) return;
  m_available.push_back(std::move(line));
}

void CMonitorColumnChooser::InsertChosen(Line line) {
  // kAppend is negative and fails the first test; an index past the end of the list also falls
  // back to appending.
  if (m_insertAt >= 0 && static_cast<size_t>(m_insertAt) <= m_chosen.size())
    m_chosen.insert(m_chosen.begin() + m_insertAt, std::move(line));
  else
    m_chosen.push_back(std::move(line));
}

void CMonitorColumnChooser::SelectAvailable(std::vector<int> lines) {
  m_availableSel = Capped(lines, m_available.size());
}

void CMonitorColumnChooser::SelectChosen(std::vector<int> lines) {
  m_chosenSel = Capped(lines, m_chosen.size());
  const int last = static_cast<int>(m_chosen.size()) - 1;
  // New lines go before the highest selected line, or to the end when that is the last line. With
  // five lines, {1, 3} gives 3 and {4} gives kAppend.
  if (m_chosenSel.empty())
    m_insertAt = kAppend;
  else
    m_insertAt = m_chosenSel.back() == last ? kAppend : m_chosenSel.back();
  if (m_chosenSel.size() == 1) {
    m_buttons.up = m_chosenSel[0] != 0;
    m_buttons.down = m_chosenSel[0] != last;
  } else {
    m_buttons.up = m_buttons.down = false;
  }
}

void CMonitorColumnChooser::Add() {
  const std::vector<int> selected = Capped(m_availableSel, m_available.size());
  if (selected.empty()) return;
  // All lines are copied before any is erased, and erasing runs from the back, so the numbers
  // still to be used stay valid.
  for (int line : selected) InsertChosen(m_available[static_cast<size_t>(line)]);
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) m_available.erase(m_available.begin() + *it);
  m_availableSel.clear();
  m_chosenSel.clear();
  m_buttons.reset = true;
  if (m_available.empty()) m_buttons.add = m_buttons.addAll = false;
}

void CMonitorColumnChooser::AddAll() {
  for (Line& line : m_available) InsertChosen(std::move(line));
  m_available.clear();
  m_availableSel.clear();
  m_chosenSel.clear();
  m_buttons.add = m_buttons.addAll = false;
  m_buttons.reset = true;
}

void CMonitorColumnChooser::Remove() {
  const std::vector<int> selected = Capped(m_chosenSel, m_chosen.size());
  if (selected.empty()) return;
  for (int line : selected) ReturnToAvailable(m_chosen[static_cast<size_t>(line)]);
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) m_chosen.erase(m_chosen.begin() + *it);
  m_chosenSel.clear();
  m_availableSel.clear();
  // The old index counted lines that are now gone, so additions go to the end until SelectChosen
  // sets a new place.
  m_insertAt = kAppend;
  m_buttons.up = m_buttons.down = false;
  if (m_chosen.empty()) m_buttons.remove = m_buttons.reset = false;
  m_buttons.addAll = !m_available.empty();
}

void CMonitorColumnChooser::Reset() {
  m_insertAt = kAppend;
  for (Line& line : m_chosen) ReturnToAvailable(std::move(line));
  m_chosen.clear();
  m_chosenSel.clear();
  m_buttons.reset = m_buttons.remove = m_buttons.up = m_buttons.down = false;
  m_buttons.addAll = !m_available.empty();
}

void CMonitorColumnChooser::Up() {
  if (m_chosenSel.size() != 1 || m_chosenSel[0] <= 0) {
    m_buttons.up = m_buttons.down = false;
    return;
  }
  const int p = m_chosenSel[0];
  std::swap(m_chosen[static_cast<size_t>(p)], m_chosen[static_cast<size_t>(p - 1)]);
  SelectChosen({p - 1});
}

void CMonitorColumnChooser::Down() {
  if (m_chosenSel.size() != 1 || m_chosenSel[0] + 1 >= static_cast<int>(m_chosen.size())) {
    m_buttons.up = m_buttons.down = false;
    return;
  }
  const int p = m_chosenSel[0];
  std::swap(m_chosen[static_cast<size_t>(p)], m_chosen[static_cast<size_t>(p + 1)]);
  SelectChosen({p + 1});
}

void CMonitorColumnChooser::DoubleClickAvailable() {
  const std::vector<int> selected = Capped(m_availableSel, m_available.size());
  if (selected.empty()) return;
  // Just the first selected line is taken, and it is appended whatever m_insertAt holds. Chosen
  // line numbers do not shift, so m_chosenSel can stay.
  m_chosen.push_back(m_available[static_cast<size_t>(selected[0])]);
  m_available.erase(m_available.begin() + selected[0]);
  m_availableSel.clear();
  m_buttons.reset = true;
  if (m_available.empty()) m_buttons.add = m_buttons.addAll = false;
}

void CMonitorColumnChooser::DoubleClickChosen() {
  const std::vector<int> selected = Capped(m_chosenSel, m_chosen.size());
  if (selected.empty()) return;
  ReturnToAvailable(m_chosen[static_cast<size_t>(selected[0])]);
  m_chosen.erase(m_chosen.begin() + selected[0]);
  m_chosenSel.clear();
  m_insertAt = kAppend;
  m_buttons.addAll = !m_available.empty();
  if (m_chosen.empty()) m_buttons.remove = m_buttons.reset = false;
}

void CMonitorColumnChooser::FocusAvailable() {
  m_buttons.remove = false;
  m_buttons.add = !m_available.empty();
  // m_insertAt is left alone, so a following Add still inserts at the place picked in the chosen
  // list.
  m_chosenSel.clear();
  m_buttons.up = m_buttons.down = false;
}

void CMonitorColumnChooser::FocusChosen() {
  m_buttons.remove = !m_chosen.empty();
  m_buttons.add = false;
  m_availableSel.clear();
}

bool CMonitorColumnChooser::Ok(std::string* message) {
  // The list is rebuilt before the warrant check, so Columns() has changed even when the result is
  // false.
  m_columns.clear();
  bool strike = false;
  for (const Line& line : m_chosen) {
    std::optional<uint16_t> field = line.field;
    if (!field) {
      const auto at = std::find(m_catalogue.begin(), m_catalogue.end(), line.text);
      if (at == m_catalogue.end()) continue;  // a caption the catalogue does not hold
      // Position codes start at 128: catalogue position 88 is asked for as code 216.
      field = m_source.FieldOfCode(static_cast<uint16_t>(128 + (at - m_catalogue.begin())));
    }
    if (*field == 0) continue;
    m_columns.push_back(*field);
    strike = strike || *field == kStrikeField;
  }
  if (m_warrantPage && !strike) {
    if (message) *message = WarrantStrikeMessage();
    return false;
  }
  return true;
}
