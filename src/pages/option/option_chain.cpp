/*
 * Turns fixed-width option records into a grid with calls on the left, puts on the right and the
 * strike in column 9 between them. LoadLayout sets the rows and field positions, so it has to come
 * before ParseRowRecord, which cuts each record by that layout, joins paired fields and passes the
 * results to SetCell. Standard and analysis values are held in two maps, and SetMode repaints the
 * shared columns from one of them. Volumes and interest are summed as cells change, and
 * UpdateTotals marks the largest in red. COptionThrottle stands apart: it delays updates that
 * follow too closely on one key.
 */
#include "pages/option/option_chain.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/hex_text.h"
#include "store/options/two_char_number.h"

namespace {

constexpr CGridColor kBand{253, 244, 229};
constexpr CGridColor kBandAlt{255, 255, 234};
constexpr CGridColor kStrikeBack{227, 227, 214};
constexpr CGridColor kHeaderText{0, 100, 135};
constexpr CGridColor kRed{255, 0, 0};
constexpr CGridColor kBlack{0, 0, 0};

// The casts to unsigned char matter because isspace is undefined for negative values, which bytes
// above 127 can be as plain char. Text of nothing but spaces gives an empty string.
std::string Trimmed(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return std::string(text.substr(first, last - first));
}

// The format must take exactly two strings. A result longer than 255 characters is cut off.
std::string Format(const char* format, const std::string& a, const std::string& b) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
  return buffer;
}

// The put column of each call column 1..9.
constexpr int kPutColumns[9] = {17, 16, 15, 14, 13, 11, 12, 10, 9};

// These columns show different values in the two modes; the ones between them, 6 to 12, show
// standard values in both.
bool IsAnalysisColumn(int column) { return (column >= 1 && column <= 5) || (column >= 13 && column <= 17); }

// Where a field character goes: call column, put column, part (0 for a
// one-part column).
struct CFieldPlace {
  int call;
  int put;
  int part;
};

// A character without a case of its own, 'S' among them, falls to the strike column, which has the
// same place for calls and puts.
CFieldPlace PlaceOf(uint8_t c) {
  switch (c) {
    case 'I': return {1, 17, 0};
    case '0': return {2, 16, 1};
    case 'O': return {2, 16, 2};
    case '6': return {3, 15, 0};
    case 'Z': return {4, 14, 0};
    case '3': return {5, 13, 1};
    case '7': return {5, 13, 2};
    case '!': return {6, 11, 1};
    case '1': return {6, 11, 2};
    case '2': return {7, 12, 1};
    case '@': return {7, 12, 2};
    case '4': return {8, 10, 1};
    case '5': return {8, 10, 2};
    default: return {9, 9, 0};
  }
}

// Price then "(volume)" right-aligned in five characters.
std::string PriceWithVolume(const std::string& price, const std::string& volume) {
  // A price of "12.5" with a volume of "30" gives "12.5 (30)": the bracketed volume is four
  // characters and gets one space in front.
  return Format("%s%5s", price, "(" + volume + ")");
}

}  // namespace

std::vector<COptionField> ParseOptionLayout(std::string_view groups) {
  std::vector<COptionField> layout;
  for (size_t at = 0; at + 3 <= groups.size(); at += 3) {
    const std::string digits(groups.substr(at + 1, 2));
    layout.push_back({static_cast<uint8_t>(groups[at]), std::atoi(digits.c_str())});
  }
  const int32_t last = layout.empty() ? 0 : layout.back().start;
  // The end entry gives the last real field a length of 8, since a field otherwise ends where the
  // next begins. An empty layout holds only this entry, so ParseRowRecord finds no field to read.
  layout.push_back({255, last + 8});
  return layout;
}

int OptionStrikeCount(std::string_view fieldChars) {
  int count = -1;
  return ParseTwoCharNumber(fieldChars, count) ? count : -1;
}

COptionThrottle::COptionThrottle(TickSource ticks) : m_ticks(std::move(ticks)) {}

// Returns true when the caller should apply the update now. An update that follows the last
// applied one by 1 to kMinGapMs - 1 ticks is held and false returned; a later one for the same key
// replaces it, so only the newest waits. Updates in the very same tick are applied. An applied
// update leaves an older held one in the map for TakeDue to sort out.
bool COptionThrottle::Offer(uint32_t key, const std::string& itemCode, int fieldId, int updateKind,
                            const std::string& value) {
  CScopedLock lock(&m_lock);
  const uint32_t now = m_ticks();
  auto last = m_lastApplied.find(key);
  if (last != m_lastApplied.end()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is a gap
    // of 32.
    const uint32_t gap = now - last->second;
    if (gap > 0 && gap < kMinGapMs) {
      // "%08x %20.20s %04x %04x " and the value, written into the key's
      // text in place: most records of a busy chain end here.
      std::string& pending = m_pending[key];
      pending.clear();
      auto hex = [&pending](uint32_t v, int digits) {
        AppendHexNumber(pending, v, digits);
        pending += ' ';
      };
      hex(now, 8);
      // The code ends at its size, at a zero byte or after 20 characters, whichever comes first;
      // the next line pads it on the left to exactly 20.
      const size_t code = std::min({itemCode.size(), itemCode.find('\0'), size_t{20}});
      pending.append(20 - code, ' ').append(itemCode, 0, code) += ' ';
      // The masks keep both numbers within four hex digits, so the value starts at position 40 (9
      // + 21 + 5 + 5), where TakeDue reads it.
      hex(static_cast<uint32_t>(fieldId) & 0xFFFF, 4);
      hex(static_cast<uint32_t>(updateKind) & 0xFFFF, 4);
      pending += value;
      return false;
    }
  }
  m_lastApplied[key] = now;
  return true;
}

// Returns the held values whose delay has passed and removes them from the map; the younger ones
// stay for a later call. The caller gets only the key and the value, not the item code or field
// number.
std::vector<std::pair<uint32_t, std::string>> COptionThrottle::TakeDue() {
  std::vector<std::pair<uint32_t, std::string>> due;
  CScopedLock lock(&m_lock);
  const uint32_t now = m_ticks();
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    const std::string& text = it->second;
    // Fewer than 41 characters means that no value follows the 40-character head, so there is
    // nothing to deliver.
    if (text.size() < 41) {
      it = m_pending.erase(it);
      continue;
    }
    const uint32_t tick = static_cast<uint32_t>(std::strtoul(text.substr(0, 8).c_str(), nullptr, 16));
    auto last = m_lastApplied.find(it->first);
    // A newer update was applied after this one was held, so delivering it would put an old value
    // back. Held at tick 1000 and applied at 1250 gives 250, and the entry is dropped. The signed
    // difference keeps the order right across a wrap.
    if (last != m_lastApplied.end() && static_cast<int32_t>(last->second - tick) > 0) {
      it = m_pending.erase(it);
      continue;
    }
    // A tick count that wrapped below the stored tick counts as passed.
    if (now - tick > kPendingDelayMs) {
      due.emplace_back(it->first, text.substr(40));
      it = m_pending.erase(it);
      continue;
    }
    ++it;
  }
  return due;
}

void COptionThrottle::Clear() {
  CScopedLock lock(&m_lock);
  m_lastApplied.clear();
  m_pending.clear();
}

COptionChain::COptionChain(CGridCore& chain, CGridCore& table, IOptionStrikeSink* strikes)
    : m_chain(chain), m_table(table), m_strikes(strikes) {}

// Styles both grids from scratch. The rows are made before the captions are written, because the
// column captions stand in row 1 of the chain grid. The two locks hold until the end of the
// method.
void COptionChain::Setup(const CTexts& texts, int strikes) {
  m_texts = texts;
  CGridUpdateLock lockChain(m_chain);
  CGridUpdateLock lockTable(m_table);
  m_chain.SetColCount(kColumns);
  CGridStyle cells;
  cells.font = CGridFont{"Arial", 10, 400, false};
  cells.hAlign = EGridHAlign::Right;
  cells.vAlign = EGridVAlign::Centre;
  cells.readOnly = true;
  m_chain.SetStandardStyle(cells);
  CGridStyle header;
  header.font = CGridFont{"Arial", 9, 700, false};
  header.textColor = kHeaderText;
  header.hAlign = EGridHAlign::Centre;
  m_chain.SetColumnHeaderStyle(header);
  m_chain.SetDefaultRowHeight(18);
  m_chain.SetRowHeight(0, 20);
  m_chain.SetColWidth(0, 0);
  m_chain.SetColHidden(0, true);
  CGridStyle strike;
  strike.hAlign = EGridHAlign::Centre;
  strike.textColor = CGridColor{0, 192, 0};
  m_chain.SetColumnStyle(kStrikeColumn, strike);
  CGridStyle bid;
  bid.textColor = CGridColor{192, 0, 0};
  m_chain.SetColumnStyle(6, bid);
  m_chain.SetColumnStyle(11, bid);
  CGridStyle ask;
  ask.textColor = CGridColor{0, 0, 192};
  m_chain.SetColumnStyle(7, ask);
  m_chain.SetColumnStyle(12, ask);
  SetRowCount(strikes);

  m_table.SetRowCount(2);
  m_table.SetColCount(kTableColumns);
  CGridStyle tableCells = cells;
  m_table.SetStandardStyle(tableCells);
  m_table.SetColumnHeaderStyle(header);
  CGridStyle labels;
  labels.font = CGridFont{"Arial", 9, 700, false};
  labels.hAlign = EGridHAlign::Centre;
  m_table.SetRowHeaderStyle(labels);
  for (int c = 0; c <= 9; ++c) m_table.SetColWidth(c, 65);
  m_table.SetColWidth(10, 80);
  m_table.SetRowHeight(1, 18);
  m_table.SetRowHeight(2, 18);
  CGridStyle cashRow;
  cashRow.interior = kBand;
  m_table.SetRowStyle(1, cashRow);
  CGridStyle futuresRow;
  futuresRow.interior = kBandAlt;
  m_table.SetRowStyle(2, futuresRow);
  SetColumnCaptions();
}

void COptionChain::SetTexts(const CTexts& texts) {
  m_texts = texts;
  SetColumnCaptions();
}

void COptionChain::SetRowCount(int strikes) {
  CGridUpdateLock lock(m_chain);
  // Clearing the flag makes the next UpdateTotals paint again even if the largest rows have not
  // moved.
  m_marksShown = false;  // rows made anew have no marks
  // LoadLayout passes -1 when the strike count cannot be read; that leaves the caption row alone.
  const int n = std::max(strikes, 0);
  m_chain.SetRowCount(n + 1);
  m_chain.SetFrozenRows(1);
  m_chain.SetRowHeight(1, 20);
  CGridStyle caption;
  caption.font = CGridFont{"Arial", 9, 700, false};
  caption.textColor = kHeaderText;
  caption.hAlign = EGridHAlign::Centre;
  caption.interior = CGridColor{240, 240, 240};
  m_chain.SetRowStyle(1, caption, false);
  for (int row = kFirstStrikeRow; row <= n + 1; ++row) {
    CGridStyle band;
    // The bands change every two rows: 2 and 3 take the first colour, 4 and 5 the other, 6 and 7
    // the first again.
    band.interior = (row % 4 == 0 || row % 4 == 1) ? kBandAlt : kBand;
    CGridFont font{"Arial", 10, 700, false};
    band.font = font;
    m_chain.SetRowStyle(row, band, false);
    CGridStyle strike;
    strike.interior = kStrikeBack;
    // Set after the row's style, so the strike cell has its own background instead of the band's.
    m_chain.SetCellStyle(row, kStrikeColumn, strike);
  }
}

void COptionChain::SetColumnCaptions() {
  CGridUpdateLock lock(m_chain);
  // Row 0 is merged into one title over the calls, columns 1 to 8, and one over the puts, 10 to
  // 17, leaving the strike column free between them.
  m_chain.SetCovered({0, 1, 0, 8});
  m_chain.SetCovered({0, 10, 0, 17});
  m_chain.SetValue(0, 1, m_texts.callBand);
  m_chain.SetValue(0, 10, m_texts.putBand);
  for (int i = 0; i < 9 && i < static_cast<int>(m_texts.standard.size()); ++i) {
    m_chain.SetValue(1, i + 1, m_texts.standard[i]);
    // The puts mirror the calls except for bid and ask: column 3 pairs with 15, but 6 with 11 and
    // 7 with 12, so the bid stands left of the ask on both sides.
    m_chain.SetValue(1, kPutColumns[i], m_texts.standard[i]);
  }
  // Written over the standard captions set just before, so a short analysis list leaves the
  // standard text in the remaining columns.
  if (m_mode == 1) {
    for (int i = 0; i < 5 && i < static_cast<int>(m_texts.analysis.size()); ++i) {
      m_chain.SetValue(1, i + 1, m_texts.analysis[i]);
      m_chain.SetValue(1, kPutColumns[i], m_texts.analysis[i]);
    }
  }
  m_chain.SetColHidden(8, m_mode == 1);
  m_chain.SetColHidden(10, m_mode == 1);
  for (int c = 0; c < kTableColumns && c < static_cast<int>(m_texts.table.size()); ++c)
    m_table.SetValue(0, c + 1, m_texts.table[c]);
  m_table.SetValue(1, 0, m_texts.cash);
  m_table.SetValue(2, 0, m_texts.future);
}

// The text starts with two characters for the strike count, followed by the field groups. The
// result is the number of records to expect, a call and a put for each strike: 20 strikes give 40,
// an unreadable count gives 0.
int COptionChain::LoadLayout(std::string_view fieldChars) {
  const int strikes = OptionStrikeCount(fieldChars);
  SetRowCount(strikes);
  m_layout = ParseOptionLayout(fieldChars.size() > 2 ? fieldChars.substr(2) : std::string_view());
  return strikes > 0 ? strikes * 2 : 0;
}

void COptionChain::SetCell(int row, int column, const std::string& text) {
  // Row and column share one number, which SetMode takes apart again: row 12, column 15 is 12015.
  // This needs columns below 1000.
  const int key = row * 1000 + column;
  m_standardCells[key] = text;
  // In analysis mode the value is only stored, so that it does not overwrite the analysis value on
  // screen; SetMode shows it on the way back.
  if (!(m_mode == 1 && IsAnalysisColumn(column))) m_chain.SetValue(row, column, text);
  // Text that is blank or does not start with a number counts as 0, so a blanked volume also
  // leaves the sum.
  const int value = std::atoi(text.c_str());
  if (column == 3) m_callVolumes.Set(row, value);
  if (column == 15) m_putVolumes.Set(row, value);
  if (column == 1) m_callInterest.Set(row, value);
  if (column == 17) m_putInterest.Set(row, value);
}

// Keeps the sum and the largest number current without going through all rows each time. Replacing
// 40 by 55 adds 15 to the total.
void COptionChain::CColumnNumbers::Set(int row, int value) {
  int& held = m_values[row];
  const int old = held;
  held = value;
  m_total += static_cast<int64_t>(value) - old;
  // On equal numbers the lower row wins. Zero cannot take the lead, so a column without a positive
  // number keeps best row 0.
  if (value > m_best || (value == m_best && value > 0 && row < m_bestRow)) {
    m_best = value;
    // Only when the leading row itself falls can another row take over unseen, so only then is a
    // full scan needed.
    m_bestRow = row;
  } else if (row == m_bestRow && value < old) {
    Rescan();
  }
}

namespace {

// A sum past the range of the bar's number stops at its end.
int Bounded(int64_t total) {
  return static_cast<int>(std::clamp<int64_t>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int COptionChain::CallTotal() const { return Bounded(m_callVolumes.Total()); }
int COptionChain::PutTotal() const { return Bounded(m_putVolumes.Total()); }

void COptionChain::CColumnNumbers::Clear() {
  m_values.clear();
  m_total = 0;
  m_best = 0;
  m_bestRow = 0;
}

void COptionChain::CColumnNumbers::Rescan() {
  m_best = 0;
  m_bestRow = 0;
  for (const auto& [row, value] : m_values)
    if (value > m_best) m_best = value, m_bestRow = row;
}

// Fills one side of one strike row. Even indexes are calls and odd ones puts, so index 7 is the
// put of the fourth strike. The cells are written field by field and the marks are updated once at
// the end.
void COptionChain::ParseRowRecord(const std::string& record, int index) {
  if (index < 0) return;
  // A record's cells and the totals' marks are reported together: a block
  // or two for the views to repaint, not a report per cell.
  CGridUpdateLock lock(m_chain);
  const bool put = (index % 2) != 0;
  const int row = index / 2 + kFirstStrikeRow;
  enum { kNone, kPart1Seen, kPart2Seen, kDone };
  // One state for each column of this side, fresh for each record: it tells whether a paired field
  // is the first half, the second half or a repeat.
  int state[9] = {};
  for (size_t k = 0; k + 1 < m_layout.size(); ++k) {
    const int32_t start = m_layout[k].start;
    const int32_t end = m_layout[k + 1].start;
    // A field that does not lie before the next one, or past the record's
    // end, is skipped (its length would be negative).
    if (start < 0 || end <= start) continue;
    // A record may be one character short of the field's end: with an end at 16, 15 characters are
    // enough, and substr takes what is there.
    if (static_cast<int64_t>(record.size()) < static_cast<int64_t>(end) - 1) continue;
    if (static_cast<size_t>(start) >= record.size()) continue;
    std::string text = Trimmed(std::string_view(record).substr(start, end - start));
    std::string clean;
    for (char c : text) {
      // Brackets and slashes are dropped from the input because they are added below when two
      // parts are joined, and a slash is later searched for as the separator.
      if (c == '(' || c == ')' || c == '/') continue;
      clean += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const uint8_t character = m_layout[k].character;
    const CFieldPlace place = PlaceOf(character);
    const int column = put ? place.put : place.call;
    // Checked before the first cell is written, so a record for a row the grid does not have
    // changes nothing.
    if (m_chain.RowCount() < row) return;

    std::string shown;
    if (place.part == 0) {
      if (column == kStrikeColumn) {
        if (character == 'S') {
          // A strike such as "100C" becomes "100", so the call and the put record write the same
          // text into the shared cell. The sink, if there is one, gets that text and the row.
          clean.erase(std::remove_if(clean.begin(), clean.end(), [](char c) { return c == 'P' || c == 'C'; }),
                      clean.end());
          if (m_strikes) m_strikes->OnStrike(clean, row);
        }
        shown = clean;
      } else if ((column == 3 || column == 15 || column == 4 || column == 14) && std::atof(clean.c_str()) == 0) {
        shown.clear();
      } else {
        shown = clean;
      }
    } else {
      // Two-part call columns 2 to 8 give slots 1 to 7 and put columns 10 to 16 give slots 0 to 6.
      // The strike column would fall outside the array but is a one-part field and does not get
      // here.
      const int slot = put ? column - 10 : column - 1;
      const bool bidColumn = column == 6 || column == 11;
      const bool askColumn = column == 7 || column == 12;
      const bool lastColumn = column == 5 || column == 13;
      int& st = state[slot];
      const int key = row * 1000 + column;
      const std::string current = m_standardCells.count(key) ? m_standardCells[key] : std::string();
      if (st == kNone) {
        shown = clean;
        st = place.part == 1 ? kPart1Seen : kPart2Seen;
        // The other half is kept for the second part of this record.
        m_standardCells[key] = clean;
      } else if ((st == kPart1Seen && place.part == 2) || (st == kPart2Seen && place.part == 1)) {
        const std::string part1 = place.part == 1 ? clean : current;
        const std::string part2 = place.part == 2 ? clean : current;
        // Two zero halves leave the cell blank instead of showing a pair of zeros.
        if (std::fabs(std::atof(part1.c_str()) + std::atof(part2.c_str())) < 0.00001) {
          shown.clear();
        } else if (bidColumn && place.part == 1) {
          // For a bid, part 1 goes into the brackets: "30" and "12.5" give "(30)12.5". This form
          // is used when part 1 arrives second; in the other order the halves are joined with a
          // slash.
          shown = Format("(%s)%4s", part1, part2);
        } else if ((askColumn || lastColumn) && place.part == 2) {
          shown = PriceWithVolume(part1, part2);
        } else {
          shown = part1 + "/" + part2;
        }
        st = kDone;
      } else {
        // The layout repeats a field character: combined with the other
        // half of what the cell shows.
        const size_t slash = current.find('/', 1);
        std::string other = "0";
        // If the cell holds "3/7" and a new part 1 of "5" arrives, the other half is "7" and the
        // result "5/7". Without a slash the other half counts as "0".
        if (slash != std::string::npos) other = place.part == 1 ? current.substr(slash + 1) : current.substr(0, slash);
        if (bidColumn && place.part == 1) {
          shown = Format("(%s)%4s", clean, other);
        } else if (askColumn && place.part == 2) {
          shown = Format("%s(%s)", other, clean);
        } else if (lastColumn && place.part == 2) {
          shown = PriceWithVolume(other, clean);
        } else {
          shown = place.part == 1 ? clean + "/" + other : other + "/" + clean;
        }
        st = kDone;
      }
    }
    SetCell(row, column, shown);
  }
  UpdateTotals();
}

void COptionChain::UpdateUnderlyingCell(const std::string& value, int row, int column) {
  // The table has two rows, cash in 1 and futures in 2; anything outside it is ignored.
  if (row < 1 || row > 2 || column < 1 || column > kTableColumns) return;
  if (column == 6 && std::atoi(value.c_str()) != 0) {
    const int other = std::atoi(m_table.Value(row == 1 ? 2 : 1, 6).c_str());
    if (other != 0) {
      const int mine = std::atoi(value.c_str());
      // The spread is the futures price less the cash price, whichever of the two has just
      // changed: 20150 against 20100 gives 50. If either is still zero, the spread cell is left as
      // it is.
      const int spread = row == 2 ? mine - other : other - mine;
      m_table.SetValue(2, 10, std::to_string(spread));
    }
  }
  m_table.SetValue(row, column, value);
}

void COptionChain::UpdateAnalysisCell(int row, int column, const std::string& value) {
  // Stored in both modes, so values that arrive while the standard columns are shown are ready
  // when SetMode switches.
  m_analysisCells[row * 1000 + column] = value;
  if (m_mode == 1 && m_chain.IsCell(row, column)) m_chain.SetValue(row, column, value);
}

void COptionChain::UpdateTotals() {
  // Each column's largest number, the row that carries its mark and the
  // column the mark is in.
  struct CMark {
    const CColumnNumbers& numbers;
    // A reference to the member, so that moving a mark below also changes the row remembered for
    // the next call.
    int& row;
    int column;
  };
  const CMark marks[] = {{m_callVolumes, m_maxCallVolumeRow, 3},
                         {m_putVolumes, m_maxPutVolumeRow, 15},
                         {m_callInterest, m_maxCallInterestRow, 1},
                         {m_putInterest, m_maxPutInterestRow, 17}};
  // Most records move no largest number: the marks stay where they are.
  if (m_marksShown && m_mode == 0 &&
      std::all_of(std::begin(marks), std::end(marks), [](const CMark& m) { return m.row == m.numbers.LargestRow(); }))
    return;
  auto paint = [this, &marks](CGridColor colour) {
    CGridStyle style;
    style.textColor = colour;
    // Row 0 stands for no mark, and a remembered row may be gone after the row count has shrunk.
    for (const CMark& m : marks)
      if (m.row != 0 && m_chain.IsCell(m.row, m.column)) m_chain.SetCellStyle(m.row, m.column, style);
  };
  // The old marks must be painted black before the rows are replaced, since afterwards their
  // places are no longer known. Outside the standard mode no red follows, so the marks just
  // disappear.
  paint(kBlack);
  for (const CMark& m : marks) m.row = m.numbers.LargestRow();
  m_marksShown = m_mode == 0;
  if (m_mode == 0) paint(kRed);
}

void COptionChain::SetMode(int mode) {
  if (mode != 0 && mode != 1) return;
  m_mode = mode;
  CGridUpdateLock lock(m_chain);
  SetColumnCaptions();
  // The shared columns are emptied first because the two maps need not hold the same cells; a cell
  // missing from the new mode's map would otherwise go on showing the old mode's value.
  for (int row = kFirstStrikeRow; row <= m_chain.RowCount(); ++row)
    for (int column = 1; column <= kColumns; ++column)
      if (IsAnalysisColumn(column)) m_chain.SetValue(row, column, std::string());
  const auto& cells = mode == 1 ? m_analysisCells : m_standardCells;
  for (const auto& [key, text] : cells) {
    const int row = key / 1000, column = key % 1000;
    // Stored cells can belong to rows the grid no longer has, as SetRowCount does not remove them
    // from the maps.
    if (m_chain.IsCell(row, column)) m_chain.SetValue(row, column, text);
  }
}

// Empties values, stored cells and column sums but keeps the rows, captions and layout, so new
// records can follow at once.
void COptionChain::ClearChain() {
  CGridUpdateLock lock(m_chain);
  if (m_chain.RowCount() >= kFirstStrikeRow) m_chain.ClearValues({kFirstStrikeRow, 1, m_chain.RowCount(), kColumns});
  m_table.ClearValues({1, 1, 2, kTableColumns});
  m_standardCells.clear();
  m_analysisCells.clear();
  m_callVolumes.Clear();
  m_putVolumes.Clear();
  m_callInterest.Clear();
  m_putInterest.Clear();
  // With the sums cleared each largest row is 0, so this call only removes the red from the old
  // rows.
  UpdateTotals();
}

std::string COptionChain::ExportText() const {
  // The commas place the call title in the fifth field and the put title in the thirteenth, four
  // fields either side of the strike.
  std::string out = ",,,," + m_chain.Value(0, 1) + ",,,,,,,," + m_chain.Value(0, 10) + "\n";
  for (int row = 1; row <= m_chain.RowCount(); ++row) {
    std::string line;
    for (int column = 1; column <= m_chain.ColCount(); ++column) line += m_chain.Value(row, column) + ",";
    // A joined pair such as "5/7" is exported as "5\7"; captions with a slash change in the same
    // way.
    std::replace(line.begin(), line.end(), '/', '\\');
    out += line + "\n";
  }
  return out;
}

// Rows and columns come out in the order given. A cell outside the grid gives an empty field, so
// the columns after it stay in line.
std::string COptionChain::CopyText(const std::vector<int>& rows, const std::vector<int>& cols) const {
  std::string out;
  for (int row : rows) {
    for (int column : cols) out += (m_chain.IsCell(row, column) ? m_chain.Value(row, column) : std::string()) + ",";
    out += "\n";
  }
  return out;
}
