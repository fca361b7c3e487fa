// The option chain's rules without a window: the record layout, the series
// records turned into cell texts, the cash and futures rows, the totals and
// highlights, the Standard/Analysis modes, the update throttle and the
// chain's export and copy texts. The page window drives one COptionChain
// over the cores of its two grids.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/scoped_lock.h"
#include "shell/grid/grid_core.h"

// One pair of the layout: the field character and where the field starts.
struct COptionField {
  uint8_t character = 0;
  int32_t start = 0;
  friend bool operator==(const COptionField&, const COptionField&) = default;
};

// The three-character groups (field character, two-digit start) after the
// strike count, with the closing pair (255, last start + 8). An incomplete
// last group is left out.
std::vector<COptionField> ParseOptionLayout(std::string_view groups);

// The strike count of a feed field characters text; -1 when it does not
// begin with a two-character number.
int OptionStrikeCount(std::string_view fieldChars);

// Live series values that come faster than every 400 ms collapse into one
// pending value per key, applied by the one-second timer after 800 ms.
class COptionThrottle {
 public:
  static constexpr uint32_t kMinGapMs = 400;
  static constexpr uint32_t kPendingDelayMs = 800;
  using TickSource = std::function<uint32_t()>;
  explicit COptionThrottle(TickSource ticks);

  // A live value for a key: true when it is to be shown now.
  bool Offer(uint32_t key, const std::string& itemCode, int fieldId, int updateKind, const std::string& value);
  // The pending values whose time has come, with their keys; the ones
  // overtaken by a value shown later are dropped.
  std::vector<std::pair<uint32_t, std::string>> TakeDue();
  size_t PendingCount() const { return m_pending.size(); }
  void Clear();

 private:
  TickSource m_ticks;
  CCriticalSection m_lock;
  std::unordered_map<uint32_t, uint32_t> m_lastApplied;
  std::unordered_map<uint32_t, std::string> m_pending;
};

// Told of each strike a series record brings, once its "P" and "C" are
// gone: the page asks for that strike's series.
class IOptionStrikeSink {
 public:
  virtual ~IOptionStrikeSink() = default;
  virtual void OnStrike(const std::string& strike, int row) = 0;
};

class COptionChain {
 public:
  static constexpr int kColumns = 17;
  static constexpr int kStrikeColumn = 9;
  static constexpr int kFirstStrikeRow = 2;
  static constexpr int kTableColumns = 10;

  // Captions and labels; the window fills them from its string table.
  struct CTexts {
    std::string callBand = "Call Option";
    std::string putBand = "Put Option";
    std::vector<std::string> standard = {"O.I",     "P.Close/Open", "Vol",      "R.Chg", "L.Trade (V)",
                                         "(V) Bid", "Ask (V)",      "High/Low", "Strike"};
    std::vector<std::string> analysis = {"F270", "F271", "F272", "F273", "F274"};
    std::vector<std::string> table = {"O.Price", "High",   "Low",     "Bid",   "Ask",
                                      "L.Trade", "Volume", "P.Close", "+/- $", "C/B Spread"};
    std::string cash = "Cash";
    std::string future = "Future";
  };

  // `strikes` (null: nobody is told) outlives the chain.
  COptionChain(CGridCore& chain, CGridCore& table, IOptionStrikeSink* strikes = nullptr);

  // The grid's looks, bands and captions, with `strikes` strike rows.
  void Setup(const CTexts& texts, int strikes);
  void SetTexts(const CTexts& texts);
  // n strike rows after the caption row, banded two by two.
  void SetRowCount(int strikes);
  void SetColumnCaptions();

  // Layout from the option code's record; -1 strikes gives no rows.
  // Returns the number of series items (twice the strike count, 0 for none).
  int LoadLayout(std::string_view fieldChars);
  const std::vector<COptionField>& Layout() const { return m_layout; }
  int FieldCount() const { return m_layout.empty() ? 0 : static_cast<int>(m_layout.size()) - 1; }
  void SetLayout(std::vector<COptionField> layout) { m_layout = std::move(layout); }
  void ResetLayout() { m_layout.clear(); }

  // One series record of item index i (calls even, puts odd). Strike
  // fields go to the strike sink.
  void ParseRowRecord(const std::string& record, int index);

  // A cash (row 1) or futures (row 2) field for a table column.
  void UpdateUnderlyingCell(const std::string& value, int row, int column);
  // An analysis field value for (row, column) of the chain.
  void UpdateAnalysisCell(int row, int column, const std::string& value);

  // Sums the volumes and marks the largest volumes and open interests.
  void UpdateTotals();
  int CallTotal() const;
  int PutTotal() const;
  int LargestCallVolumeRow() const { return m_maxCallVolumeRow; }
  int LargestPutVolumeRow() const { return m_maxPutVolumeRow; }
  int LargestCallInterestRow() const { return m_maxCallInterestRow; }
  int LargestPutInterestRow() const { return m_maxPutInterestRow; }

  // 0 Standard, 1 Analysis; other values are ignored.
  void SetMode(int mode);
  int Mode() const { return m_mode; }

  // Empties the chain cells, the table's values and every map.
  void ClearChain();

  // The whole chain as the export writes it (LF line ends, "/" as "\").
  std::string ExportText() const;
  // Rows × columns as "text," cells and "\n" lines.
  std::string CopyText(const std::vector<int>& rows, const std::vector<int>& cols) const;

  CGridCore& Chain() { return m_chain; }
  CGridCore& Table() { return m_table; }

 private:
  void SetCell(int row, int column, const std::string& text);

  CGridCore& m_chain;
  CGridCore& m_table;
  IOptionStrikeSink* m_strikes;
  CTexts m_texts;
  std::vector<COptionField> m_layout;
  std::map<int, std::string> m_standardCells;
  std::map<int, std::string> m_analysisCells;
  // One column's numbers by row, their sum and the first row holding the
  // largest number above 0, kept as each number arrives: a live chain
  // changes one number a record.
  class CColumnNumbers {
   public:
    void Set(int row, int value);
    void Clear();
    int64_t Total() const { return m_total; }
    // 0 when no number is above 0.
    int LargestRow() const { return m_bestRow; }

   private:
    void Rescan();
    std::map<int, int> m_values;
    int64_t m_total = 0;
    int m_best = 0;
    int m_bestRow = 0;
  };
  CColumnNumbers m_callVolumes, m_putVolumes, m_callInterest, m_putInterest;
  int m_maxCallVolumeRow = 0, m_maxPutVolumeRow = 0, m_maxCallInterestRow = 0, m_maxPutInterestRow = 0;
  // The rows above carry the red marks now.
  bool m_marksShown = false;
  int m_mode = 0;
};
