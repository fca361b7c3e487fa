// The large trades of one day as the filter page keeps them: the trades of
// the day (loaded from its day file and collected live), the trades parsed
// from initial or refreshed feed values (shown, never saved), the trades that
// pass the user's conditions (newest first), the feed item's segment texts
// and the code lists that tell stocks from warrants.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CArchive;

struct CFilterTrade {
  std::string stock;  // " %4s %s" of code and name
  float price = 0;
  uint32_t volume = 0;
  // Kept in 64 bits: a large trade's turnover passes 4,294,967,295 easily.
  uint64_t turnover = 0;
};

// The turnover the live feed and a reloaded day file both give: the price in
// thousandths (rounded) times the volume, over 1000.
uint64_t TradeTurnover(float price, uint32_t volume);
// " %4s %s": a blank, the code right-aligned in four, a blank, the name.
std::string FormatStockText(std::string_view code, std::string_view name);

// The conditions the list shows trades by.
struct CLargeTradeConditions {
  int32_t volumeOn = 0;
  int32_t turnoverOn = 0;
  uint32_t minVolume = 0;
  uint32_t minTurnover = 0;
  int32_t hideStocks = 0;    // "Stock" unchecked
  int32_t hideWarrants = 0;  // "Warrant" unchecked
};

// What a day file load found.
struct CDayLoadResult {
  size_t trades = 0;     // trades read
  bool missing = false;  // no file
  bool damaged = false;  // stopped at a fault; the trades before it are kept
};

class CLargeTradeBook {
 public:
  // The feed item's page: rows 2 to 22 of five segments; tags 2 to 114.
  static constexpr int kFirstRow = 2;
  static constexpr int kLastRow = 22;
  static constexpr int kColumns = 5;
  static constexpr int kColumnStride = 23;
  static constexpr int kSegments = 115;
  static constexpr uint64_t kMinTurnover = 100000;
  // Stock texts longer than this mark a day file as damaged.
  static constexpr size_t kMaxStockText = 256;
  static constexpr size_t kMaxDayFileBytes = 64u << 20;

  CLargeTradeConditions& Conditions() { return m_cond; }
  const CLargeTradeConditions& Conditions() const { return m_cond; }

  // ---- rules ----
  bool PassesFilter(const CFilterTrade& trade) const;
  // The code is not empty and not one of the other (non-warrant) codes.
  bool NotInOtherCodes(const std::string& code) const;
  // The shown trades again from the day trades, oldest first, each passing
  // one put at the head. Snapshot trades are not shown again.
  void Refilter();

  // ---- trades ----
  // Adds a parsed trade: to the day trades when live, else to the snapshot
  // trades; returns true when it passed and was put at the head of the shown.
  bool AddTrade(const CFilterTrade& trade, bool live);
  // Deletes every trade.
  void Clear();
  size_t ShownCount() const { return m_shown.size(); }
  // Shown trade i, newest first.
  const CFilterTrade& Shown(size_t i) const { return *m_shown[m_shown.size() - 1 - i]; }
  size_t DayCount() const { return m_day.size(); }
  const CFilterTrade& Day(size_t i) const { return *m_day[i]; }
  size_t SnapshotCount() const { return m_snapshot.size(); }
  // From `start` (0 when past the end) onward, wrapping once, the first shown
  // trade whose stock text begins with `typed` (case-insensitive); -1 when none.
  int FindShown(std::string_view typed, int start) const;

  // ---- the feed ----
  // One segment value of tag `tag` (2 to 114); the trade it completes, when
  // its turnover is large enough. The order of updates is judged by one last
  // tag for the whole program, shared by every open page.
  std::optional<CFilterTrade> OnSegment(uint16_t tag, std::string_view value);
  const std::string& Segment(int tag) const { return m_segments[static_cast<size_t>(tag)]; }
  static void ResetLastTag();

  // ---- symbol lists ----
  // From the menu file's [HKSE] section the warrant section names, then the
  // codes of the symbol file's sections: warrant codes or other codes.
  void ReadSymbolLists(std::string_view menuText, std::string_view symbolText);
  size_t WarrantCodeCount() const { return m_warrantCodes.size(); }
  size_t OtherCodeCount() const { return m_otherCodes.size(); }

  // ---- day files ----
  // Reads a day file's bytes: every trade goes to the day trades with its
  // turnover computed again, and to the shown when it passes.
  CDayLoadResult LoadDayBytes(const std::string& bytes);
  // The day trades in day-file form.
  std::string DayFileBytes() const;

 private:
  std::optional<CFilterTrade> ParseTradeA(int tag);
  std::optional<CFilterTrade> ParseTradeB(int tag);

  CLargeTradeConditions m_cond;
  std::array<std::string, kSegments> m_segments;
  std::vector<std::unique_ptr<CFilterTrade>> m_day;
  std::vector<std::unique_ptr<CFilterTrade>> m_snapshot;
  std::vector<const CFilterTrade*> m_shown;  // oldest first; read from the back
  std::unordered_set<std::string> m_warrantCodes;
  std::unordered_set<std::string> m_otherCodes;
};

// The page's own part of its page file (after the base view's part).
struct CFilterPageRecord {
  int32_t volumeOn = 0;
  int32_t turnoverOn = 0;
  int32_t minVolume = 0;
  int32_t minTurnover = 0;
  int32_t date = 0;  // read, then replaced by today
  bool hasHideFlags = false;
  int32_t hideWarrants = 0;
  int32_t hideStocks = 0;
};
void WriteFilterPageRecord(CArchive& ar, const CFilterPageRecord& record);
// Throws the archive's exception on truncated data.
void ReadFilterPageRecord(CArchive& ar, CFilterPageRecord& record);

// "YYYYMMDD.flt" of a calendar day.
std::string DayFileName(int year, int month, int day);
