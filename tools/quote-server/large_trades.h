// The large-trade page "HX784": 21 rows (2 to 22) of five text segments,
// segment (row r, column k) at the page's item id + r + 23k. Each row holds
// two trades side by side: "code name", "price", "volume code", "name",
// "price volume". Every few market ticks the next row (cycling) gets two new
// trades of the seed's Hong Kong stocks, so the page changes live.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qs {

class Instrument;

class LargeTradeBoard {
 public:
  static constexpr const char* kCode = "HX784";
  static constexpr unsigned kFirstRow = 2;
  static constexpr unsigned kLastRow = 22;
  static constexpr unsigned kStride = 23;
  static constexpr unsigned kTicksPerRow = 5;
  static constexpr unsigned kInitialRows = 3;

  // Takes the page's instrument and the stocks its trades are made of.
  void Build(const std::vector<Instrument>& instruments);

  // The page's instrument (null when the seed has none).
  const Instrument* page() const { return page_; }
  // Whether `item_id` is one of the page's 105 segment items.
  bool IsSegmentItem(std::uint32_t item_id) const;
  // The text of the segment at `item_id`; empty for a row not yet filled.
  std::string Segment(std::uint32_t item_id) const;
  std::uint64_t revision() const { return revision_; }

  // One market tick: every kTicksPerRow ticks a row gets new trades.
  void Tick();

 private:
  void FillRow(unsigned row);

  const Instrument* page_ = nullptr;
  std::vector<const Instrument*> stocks_;
  std::array<std::array<std::string, 5>, kLastRow + 1> rows_{};
  std::uint64_t ticks_ = 0;
  std::uint64_t trades_ = 0;
  unsigned next_row_ = kFirstRow;
  std::uint64_t revision_ = 0;
};

}  // namespace qs
