/*
 * Keeps a table of cross rates computed from each currency's dollar bid and ask. Index 0 of the
 * lists is the corner, so an index into them is also a grid row and column. OnRateUpdate stores a
 * price and flags its currency as stale; Refresh, called back by the cells, later fills the
 * flagged rows and columns and moves the highlight. Methods that change the list or colours first
 * call RefreshValues, so that waiting prices land under the old indexes. Inserting and removing
 * also release and renew subscriptions, because these carry the row number.
 */
#include "pages/forex/forex_grid.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "pages/forex/currency_table.h"
#include "platform/format.h"

namespace {

// Room for the widest fixed-point text of a double.
constexpr size_t kRateChars = 400;

// Fixed-point text with `decimals` places, whatever the process locale;
// returns its end.
char* Printed(int decimals, double value, char* first) {
  return first + FormatFixedTo(first, kRateChars, value, decimals);
}

// The text of a finite rate without FormatRate's padding; returns its end.
char* RateChars(double x, char* first) {
  if (x >= 100) return Printed(2, x, first);
  if (x >= 10) return Printed(3, x, first);
  if (x >= 0.1) return Printed(4, x, first);
  // A rate of 0.0085 is printed as 0.8500.
  return Printed(4, x * 100, first);
}

// One line of a cross cell: the rate, or the missing text when either
// price is not there.
std::string_view CrossLine(double dividend, double divisor, char* buffer) {
  if (divisor <= 0 || dividend <= 0) return CForexGrid::kMissingRate;
  const double x = dividend / divisor;
  if (!std::isfinite(x)) return CForexGrid::kMissingRate;
  // The view points into the caller's buffer, so it must be used before that buffer goes out of
  // scope.
  return {buffer, static_cast<size_t>(RateChars(x, buffer) - buffer)};
}

}  // namespace

double LeadingRate(const std::string& text) {
  const char* first = text.c_str();
  const char* last = first + text.size();
  while (first < last && (*first == ' ' || *first == '\t')) ++first;
  // from_chars accepts a minus sign but no plus, so the plus is stepped over here.
  if (first < last && *first == '+') ++first;
  double value = 0;
  // Parsing stops at the first character that does not fit and ignores the process locale: "1.25x"
  // gives 1.25.
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

std::string FormatRate(double x) {
  if (!std::isfinite(x)) return CForexGrid::kMissingRate;
  char buffer[kRateChars];
  std::string text(buffer, RateChars(x, buffer));
  if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
  return text;
}

CGridColor ForexGridColor(uint32_t ref) {
  // Red is in the lowest byte: 0x000000FF becomes (255, 0, 0).
  return {static_cast<uint8_t>(ref), static_cast<uint8_t>(ref >> 8), static_cast<uint8_t>(ref >> 16)};
}

GridColorSet ForexDefaultColors() {
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
  GridColorSet colors;
  colors.values[0] = rgb(255, 255, 120);
  colors.values[2] = rgb(175, 175, 175);
  colors.values[3] = rgb(0, 0, 0);
  colors.values[5] = rgb(255, 0, 0);
  return colors;
}

CForexGrid::CForexGrid(CGridCore& cells, IForexGridHost& host) : m_cells(cells), m_host(host) {
  m_cells.SetDefaultRowHeight(kDefaultRowHeight);
  m_cells.SetDefaultColWidth(kDefaultColWidth);
  m_cells.SetRefresh([this] { Refresh(); });
  // Under a stream of prices every cross rate moves between two repaints,
  // so each repaint draws the whole board: half the usual share of the
  // thread, still two refreshes a second at the least.
  m_cells.SetRepaintShare(2 * CGridCore::kDefaultRepaintShare);
}

CForexGrid::~CForexGrid() {
  // The callback holds this, and the cells are only referenced here, so it must be cleared before
  // the grid is gone.
  m_cells.SetRefresh({});
  m_cells.SetRepaintShare(CGridCore::kDefaultRepaintShare);
}

std::string CForexGrid::MakeSymbolKey(const std::string& code) {
  std::string key = code;
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only short codes are padded; one longer than 10 characters is kept whole.
  if (key.size() < 10) key.resize(10, ' ');
  return key;
}

bool CForexGrid::IsQuotedInversely(const std::string& code) {
  return code == "GBP" || code == "AUD" || code == "NZD" || code == "EUR";
}

std::vector<std::string> CForexGrid::DefaultCurrencies() {
  return {"NONE", "USD", "DEM", "JPY", "GBP", "CHF", "AUD", "NZD", "CAD", "EUR"};
}

void CForexGrid::SetColors(const GridColorSet& colors) {
  m_cells.RefreshValues();  // prices waiting are shown in the rows they came for
  m_background = ForexGridColor(colors.values[0]);
  m_header = ForexGridColor(colors.values[2]);
  m_text = ForexGridColor(colors.values[3]);
  m_highlightColor = ForexGridColor(colors.values[5]);
  // The page recolours the cells after this: the next update marks its currency anew.
  m_marked = 0;
}

int CForexGrid::FlagOfRow(int row) const {
  return row >= 0 && row < static_cast<int>(m_flags.size()) ? m_flags[static_cast<size_t>(row)] : -1;
}

void CForexGrid::SetHeaderCell(int index, int flag) {
  // The list grows on demand, and the rows in between get -1 for no flag.
  if (static_cast<int>(m_flags.size()) <= index) m_flags.resize(static_cast<size_t>(index) + 1, -1);
  m_flags[static_cast<size_t>(index)] = flag;
  // A code the table does not know shows the plain "NONE" picture.
  const int shown = flag < 0 ? CCurrencyTable::kNoneIndex : flag;
  CGridStyle style;
  style.control = EGridControl::Picture;
  style.picture = shown;
  // The label comes from the flag entry and not from the stored code, so BRM is labelled RTG.
  const std::string label = GetCurrencyTable().Item(shown).code;
  m_cells.SetCellStyle(0, index, style);
  m_cells.SetCellStyle(index, 0, style);
  m_cells.SetValue(0, index, label);
  m_cells.SetValue(index, 0, label);
}

void CForexGrid::SetupHeaders(const GridColorSet& colors) {
  m_cells.RefreshValues();
  SetColors(colors);
  if (m_currencies.empty()) {
    m_currencies = DefaultCurrencies();
    m_dollarBid.assign(m_currencies.size(), 0.0);
    m_dollarAsk.assign(m_currencies.size(), 0.0);
    // Entry 1 of the defaults is USD, one dollar per dollar. Resubscribe skips USD, so this price
    // has to be set here.
    m_dollarBid[1] = m_dollarAsk[1] = 1.0;
    m_cells.SetRowCount(static_cast<int>(m_currencies.size()) - 1);
    m_cells.SetColCount(static_cast<int>(m_currencies.size()) - 1);
  }
  m_flags.assign(m_currencies.size(), -1);
  for (int i = 1; i <= RowCount() && i < static_cast<int>(m_currencies.size()); ++i) {
    // A "NONE" row keeps flag -1 and its header cells are not touched.
    if (m_currencies[static_cast<size_t>(i)] == "NONE") continue;
    SetHeaderCell(i, CodeToFlagIndex(m_currencies[static_cast<size_t>(i)]));
  }
  CGridStyle standard;
  standard.control = EGridControl::Static;
  standard.interior = m_background;
  standard.textColor = m_text;
  standard.font = CGridFont{"Arial", 10, 700, false};
  standard.hAlign = EGridHAlign::Centre;
  standard.wrapText = true;
  m_cells.SetStandardStyle(standard);
  CGridStyle header;
  header.interior = m_header;
  m_cells.SetColumnHeaderStyle(header);
  m_cells.SetRowHeaderStyle(header);
  m_insertCounter = 0;
}

// Flags and header cells are not rebuilt here; SetupHeaders does that from the new list.
void CForexGrid::SetCurrencies(std::vector<std::string> codes, std::vector<double> bids, std::vector<double> asks) {
  // The stale flags belong to the old list, so they must be worked off before the vectors are
  // replaced.
  m_cells.RefreshValues();
  m_currencies = std::move(codes);
  m_dollarBid = std::move(bids);
  m_dollarAsk = std::move(asks);
  const int rows = static_cast<int>(m_currencies.size()) - 1;
  m_cells.SetRowCount(rows);
  m_cells.SetColCount(rows);
  m_highlight = 0;
  m_marked = 0;
  m_shown = 0;
}

std::string CForexGrid::CrossText(int r, int c) const {
  const double bidR = m_dollarBid[static_cast<size_t>(r)], askR = m_dollarAsk[static_cast<size_t>(r)];
  const double bidC = m_dollarBid[static_cast<size_t>(c)], askC = m_dollarAsk[static_cast<size_t>(c)];
  // Two currencies with the same dollar ask (the same currency twice) have no cross rate.
  if (askR == askC) return {};
  char buffer1[kRateChars], buffer2[kRateChars];
  // With row JPY at 150.00/150.10 and column CHF at 0.88/0.89, the lines are 150.00 / 0.89 =
  // 168.54 and 150.10 / 0.88 = 170.57.
  const std::string_view line1 = CrossLine(bidR, askC, buffer1);
  const std::string_view line2 = CrossLine(askR, bidC, buffer2);
  // The texts are compared by content, so a rate too small to print also blanks the cell:
  // 0.0000001 is scaled to 0.00001 and prints as 0.0000.
  if (line1 == kMissingRate || line2 == kMissingRate) return {};
  std::string text;
  text.reserve(line1.size() + 1 + line2.size());
  text.append(line1).append(1, '\n').append(line2);
  return text;
}

void CForexGrid::MarkNormal(int h) {
  CGridStyle normal;
  normal.interior = m_background;
  normal.textColor = m_text;
  // Both ranges start at 1, which leaves the flag cells in row 0 and column 0 alone.
  m_cells.SetRangeStyle({h, 1, h, m_cells.ColCount()}, normal);
  m_cells.SetRangeStyle({1, h, RowCount(), h}, normal);
}

void CForexGrid::MarkHighlight(int b) {
  CGridStyle mark;
  mark.textColor = m_highlightColor;
  m_cells.SetRangeStyle({b, 1, b, m_cells.ColCount()}, mark);
  m_cells.SetRangeStyle({1, b, RowCount(), b}, mark);
}

void CForexGrid::OnRateUpdate(int row, int fieldId, const std::string& value) {
  const double p = LeadingRate(value);
  // A text that is empty, unreadable or zero is dropped and the last price stays; this also keeps
  // 1 / p below from dividing by zero.
  if (value.empty() || p == 0) return;
  // Row 0 holds the header cells: a rate there would overwrite the flags.
  if (row < 1 || row > RowCount() || m_highlight > RowCount()) return;
  if (row >= static_cast<int>(m_currencies.size())) return;
  const size_t b = static_cast<size_t>(row);
  // Stays null for a field other than bid or ask, and then no price is stored.
  double* side = nullptr;
  double price = p;
  if (IsQuotedInversely(m_currencies[b])) {
    if (fieldId == kBidField) side = &m_dollarAsk[b];
    if (fieldId == kAskField) side = &m_dollarBid[b];
    // Inverting swaps the sides: GBP at 1.25 bid and 1.28 ask is 0.78125 pounds bid and 0.8 ask
    // per dollar, so bid stays below ask.
    price = 1 / p;
  } else {
    if (fieldId == kBidField) side = &m_dollarBid[b];
    if (fieldId == kAskField) side = &m_dollarAsk[b];
  }
  const bool changed = side != nullptr && *side != price;
  if (side != nullptr) *side = price;
  // The same price again for the currency highlighted already shows nothing new.
  if (!changed && m_highlight == row && m_marked == row) return;
  m_highlight = row;
  if (m_stale.size() < m_currencies.size()) m_stale.resize(m_currencies.size(), 0);
  // The flag holds until Refresh clears it, so a burst of prices for one currency reports its row
  // and column once.
  if (!m_stale[b]) {
    m_stale[b] = 1;
    m_cells.ReportChanged({row, 1, row, m_cells.ColCount()});
    m_cells.ReportChanged({1, row, RowCount(), row});
  }
  m_cells.MarkStale();
}

void CForexGrid::Refresh() {
  // One report of the changed cells: the rows and the columns, with their
  // colours.
  CGridUpdateLock lock(m_cells);
  // The flag list is sized on the first price and may differ from the grid in length. The cast
  // comes before the subtraction, so an empty list gives -1 and the loop does not run.
  const int rows = std::min(static_cast<int>(m_stale.size()) - 1, RowCount());
  for (int b = 1; b <= rows; ++b) {
    if (!m_stale[static_cast<size_t>(b)]) continue;
    for (int i = 1; i <= RowCount(); ++i) {
      // Where two changed currencies cross, the first of them filled both cells.
      if (i == b || (i < b && m_stale[static_cast<size_t>(i)])) continue;
      // Each pass fills both mirrored cells. With 3 and 5 stale, pass 3 fills (3,5) and (5,3), and
      // pass 5 skips 3.
      m_cells.SetValue(b, i, CrossText(b, i));
      m_cells.SetValue(i, b, CrossText(i, b));
    }
  }
  // The flags may be cleared only after the whole loop, since the skip test above reads those of
  // earlier rows.
  std::fill(m_stale.begin(), m_stale.end(), 0);
  const int row = m_highlight;
  // The highlight colours stay in place while the same currency keeps
  // changing (m_marked is 0 or the currency given them last).
  if (row == 0 || m_marked == row) return;
  // The old currency is reset before the new one is marked: their rows and columns cross in two
  // cells, which would lose the highlight in the other order.
  if (m_shown != 0 && m_shown != row) MarkNormal(m_shown);
  MarkHighlight(row);
  m_shown = row;
  m_marked = row;
}

void CForexGrid::Unsubscribe(int index) {
  // Reads the code from the list, so callers must unsubscribe before they change or move the
  // entry.
  const std::string key = MakeSymbolKey(m_currencies[static_cast<size_t>(index)]);
  m_host.UnsubscribeRate(key, kBidField, index);
  m_host.UnsubscribeRate(key, kAskField, index);
}

void CForexGrid::Resubscribe(int from) {
  for (int i = from; i <= RowCount(); ++i) {
    const std::string& code = m_currencies[static_cast<size_t>(i)];
    // USD is the unit of the prices and gets no subscription; a code without a complete symbol is
    // passed over.
    if (code == "USD" || !m_host.HasCompleteSymbol(code)) continue;
    m_host.SubscribeRate(code, kBidField, i);
    m_host.SubscribeRate(code, kAskField, i);
  }
}

void CForexGrid::OnCurrencyChosen(const std::string& picked, int row, int col) {
  m_cells.RefreshValues();
  CGridStyle normal;
  normal.interior = m_background;
  normal.textColor = m_text;
  m_cells.SetRangeStyle({1, 1, RowCount(), m_cells.ColCount()}, normal);
  m_marked = 0;
  // A header cell has row or column 0, so the larger one is the currency: (0, 4) and (4, 0) both
  // mean 4.
  const int idx = std::max(row, col);
  if (idx < 1 || idx > RowCount() || picked == m_currencies[static_cast<size_t>(idx)]) return;
  std::string code = picked;
  // The list stores these two in another spelling; CodeToFlagIndex maps them back for the flag.
  if (code == "THB") code = "BTHB";
  if (code == "RTG") code = "BRM";
  const bool connected = m_host.IsConnected();
  if (connected) Unsubscribe(idx);
  m_currencies[static_cast<size_t>(idx)] = code;
  SetHeaderCell(idx, CodeToFlagIndex(code));
  if (code != "USD") {
    if (connected) m_host.RequestSymbolRecord(code, idx);
  } else if (connected) {
    // Goes through OnRateUpdate rather than writing the prices directly, so the row and column are
    // also flagged for recomputing and highlighted.
    OnRateUpdate(idx, kBidField, "1.0");
    OnRateUpdate(idx, kAskField, "1.0");
  }
}

void CForexGrid::InsertCurrency(int a) {
  m_cells.RefreshValues();
  // The test is for more than kMaxRows, so a table of 20 can still grow to 21, the most a page
  // file accepts. Position RowCount() + 1 appends.
  if (RowCount() > kMaxRows || a < 1 || a > RowCount() + 1) return;
  const bool connected = m_host.IsConnected();
  if (connected) {
    // Subscriptions are tagged with the row number. Those from a onward are released under their
    // old numbers before the shift and renewed under the new ones at the end.
    for (int i = a; i <= RowCount(); ++i) Unsubscribe(i);
    // m_shown is an index from before the shift, so its colours must be reset before the cells
    // move.
    if (m_shown != 0) MarkNormal(m_shown);
  }
  m_cells.InsertRows(a);
  m_cells.InsertCols(a);
  m_dollarBid.insert(m_dollarBid.begin() + a, 0.0);
  m_dollarAsk.insert(m_dollarAsk.begin() + a, 0.0);
  // USD stands in until a currency is chosen. With prices of 0 the new row and column have no
  // cross rates, and the flag is set separately from the code.
  m_currencies.insert(m_currencies.begin() + a, "USD");
  m_flags.insert(m_flags.begin() + a, -1);
  SetHeaderCell(a, CCurrencyTable::kNewCurrencyIndex);
  ++m_insertCounter;
  m_highlight = 0;
  m_marked = 0;
  m_shown = 0;
  if (connected) Resubscribe(a);
}

void CForexGrid::RemoveCurrency(int a) {
  m_cells.RefreshValues();
  // Two currencies always remain: removal is refused at two rows or fewer.
  if (a < 1 || RowCount() <= 2 || a > RowCount()) return;
  const bool connected = m_host.IsConnected();
  if (connected) {
    // With 5 rows and a = 3, tags 3 to 5 are released, and the two currencies after the removed
    // one come back as 3 and 4.
    for (int i = a; i <= RowCount(); ++i) Unsubscribe(i);
    if (m_shown != 0) MarkNormal(m_shown);
  }
  m_cells.RemoveRows(a, a);
  m_cells.RemoveCols(a, a);
  m_dollarBid.erase(m_dollarBid.begin() + a);
  m_dollarAsk.erase(m_dollarAsk.begin() + a);
  m_currencies.erase(m_currencies.begin() + a);
  // The flag list may be shorter than the currency list, so the erase needs its own bound.
  if (a < static_cast<int>(m_flags.size())) m_flags.erase(m_flags.begin() + a);
  m_highlight = 0;
  m_marked = 0;
  m_shown = 0;
  if (connected) Resubscribe(a);
}

// The tighter direction decides: 76 x 38 gives min(176, 118) = 118. Multiplying before dividing
// keeps the precision.
int CForexGrid::ZoomFor(int cellWidth, int cellHeight) { return std::min(cellWidth * 100 / 43, cellHeight * 100 / 32); }
