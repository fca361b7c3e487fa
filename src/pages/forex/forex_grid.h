// CForexGrid: the square table of cross rates of the forex page. Row 0 and
// column 0 list the same currencies (as flag cells); inner cell (r, c)
// shows bid[r] / ask[c] above ask[r] / bid[c], the price of one unit of the
// column currency in the row currency. The grid keeps the price of one US
// dollar in every currency; when one of its dollar prices arrives, the
// currency's row and column are reported changed at once and recomputed
// when the cells are next read (a repaint asks first), so a stream of
// prices costs one recompute per currency per repaint. It works on the
// cells of the shared grid (CGridCore); the page subscribes the items for
// it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/grid_color_set.h"
#include "shell/grid/grid_core.h"

// What the grid asks of its page.
class IForexGridHost {
 public:
  virtual ~IForexGridHost() = default;
  virtual bool IsConnected() const = 0;
  virtual void SubscribeRate(const std::string& symbol, int fieldId, int tag1) = 0;
  virtual void UnsubscribeRate(const std::string& symbol, int fieldId, int tag1) = 0;
  virtual void RequestSymbolRecord(const std::string& code, int tag1) = 0;
  virtual bool HasCompleteSymbol(const std::string& code) const = 0;
};

// The text of a rate: "%7.2f" from 100, "%7.3f" from 10, "%7.4f" below;
// a rate below 0.1 is shown per 100 units.
std::string FormatRate(double value);
// The leading decimal number of a text (blanks and a '+' before it allowed);
// 0 when there is none or it is not finite.
double LeadingRate(const std::string& text);

class CForexGrid {
 public:
  static constexpr int kBidField = 129;
  static constexpr int kAskField = 130;
  static constexpr int kMaxRows = 20;
  // A page holds at most this many currencies (the grid adds once more at 20).
  static constexpr int kMaxFileRows = 21;
  static constexpr int kDefaultRowHeight = 38;
  static constexpr int kDefaultColWidth = 76;
  // Control ids of the header flag cells.
  static constexpr int kFlagControlBase = 16500;
  static constexpr int kAddedFlagControlBase = 16542;
  static constexpr const char* kMissingRate = "0.0000";

  CForexGrid(CGridCore& cells, IForexGridHost& host);
  ~CForexGrid();
  CForexGrid(const CForexGrid&) = delete;
  CForexGrid& operator=(const CForexGrid&) = delete;

  // Item symbol of a currency: upper case, blank-padded to 10.
  static std::string MakeSymbolKey(const std::string& code);
  // Whether a currency's quotes are dollars per unit (stored inverted).
  static bool IsQuotedInversely(const std::string& code);
  static std::vector<std::string> DefaultCurrencies();

  // Fills an empty currency list with the defaults and the header cells
  // with their flags and codes; sets the styles from the colours.
  void SetupHeaders(const GridColorSet& colors);
  // One dollar price (129 bid, 130 ask) of the currency in `row`.
  void OnRateUpdate(int row, int fieldId, const std::string& value);
  // Recomputes the rows and columns whose prices changed and moves the
  // highlight colours to the currency updated last. The cells run it
  // themselves before they are read.
  void Refresh();
  // The user picked `code` from the flag list of header cell (row, col).
  void OnCurrencyChosen(const std::string& code, int row, int col);
  void InsertCurrency(int at);
  void RemoveCurrency(int at);

  int RowCount() const { return m_cells.RowCount(); }
  const std::vector<std::string>& Currencies() const { return m_currencies; }
  const std::vector<double>& DollarBids() const { return m_dollarBid; }
  const std::vector<double>& DollarAsks() const { return m_dollarAsk; }
  // Replaces the list and prices (a page file, a copy); the grid is sized
  // to them. The vectors must have equal sizes of at least 1.
  void SetCurrencies(std::vector<std::string> codes, std::vector<double> bids, std::vector<double> asks);
  int HighlightIndex() const { return m_highlight; }
  int InsertCounter() const { return m_insertCounter; }
  // The flag-table entry a header cell shows (-1: none); kept per row so a
  // new currency keeps the VND flag until one is chosen.
  int FlagOfRow(int row) const;

  // Zoom percent for a cell of this size (43 x 32 pixels is 100 %).
  static int ZoomFor(int cellWidth, int cellHeight);

  CGridCore& Cells() { return m_cells; }
  void SetColors(const GridColorSet& colors);

 private:
  std::string CrossText(int r, int c) const;
  void MarkNormal(int h);
  void MarkHighlight(int b);
  void SetHeaderCell(int index, int flag);
  void Unsubscribe(int index);
  void Resubscribe(int from);

  CGridCore& m_cells;
  IForexGridHost& m_host;
  std::vector<std::string> m_currencies;
  std::vector<double> m_dollarBid;
  std::vector<double> m_dollarAsk;
  std::vector<int> m_flags;
  // The currency updated last.
  int m_highlight = 0;
  // The currency whose row and column carry the highlight colours now (0:
  // none, or the colours were reset since), and the one given them last.
  int m_marked = 0;
  int m_shown = 0;
  // Rows whose row and column wait for their cross rates.
  std::vector<char> m_stale;
  int m_insertCounter = 0;
  CGridColor m_background{255, 255, 120};
  CGridColor m_header{175, 175, 175};
  CGridColor m_text{0, 0, 0};
  CGridColor m_highlightColor{255, 0, 0};
};

// Colours as the page stores them (0x00BBGGRR) to the grid's.
CGridColor ForexGridColor(uint32_t ref);
// The forex page's colour defaults.
GridColorSet ForexDefaultColors();
