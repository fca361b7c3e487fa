/*
 * Fills a table of trades with generated text, one row at a time. Build picks the page and a pool
 * of stocks out of the instruments and fills the first rows; Tick then overwrites the rows in a
 * cycle, and Segment reads one cell back by item id. The page and the stocks are kept as pointers
 * into the vector given to Build, so that vector must neither reallocate nor go away.
 */
#include "large_trades.h"

#include "market.h"

namespace qs {

namespace {

// "00005" -> "5": the page shows codes without their leading zeros.
std::string ShortCode(const std::string& code) {
  const std::size_t first = code.find_first_not_of('0');
  return first == std::string::npos ? code : code.substr(first);
}

}  // namespace

void LargeTradeBoard::Build(const std::vector<Instrument>& instruments) {
  for (const Instrument& i : instruments) {
    const SymbolSeed& s = i.seed();
    if (s.code == kCode)
      page_ = &i;
    else if (s.type == 'S' && s.market_id == 1 && s.item_id != 0 && s.price > 0)
      stocks_.push_back(&i);
  }
  if (!page_ || stocks_.empty()) return;
  for (unsigned k = 0; k < kInitialRows; ++k) FillRow(next_row_++);
}

bool LargeTradeBoard::IsSegmentItem(std::uint32_t item_id) const {
  if (!page_ || item_id <= page_->seed().item_id) return false;
  const std::uint32_t tag = item_id - page_->seed().item_id;
  // With the page at item 1000, item 1048 has tag 48: row 48 % 23 = 2, column 48 / 23 = 2.
  const std::uint32_t row = tag % kStride;
  return tag / kStride < 5 && row >= kFirstRow && row <= kLastRow;
}

std::string LargeTradeBoard::Segment(std::uint32_t item_id) const {
  if (!IsSegmentItem(item_id)) return {};
  const std::uint32_t tag = item_id - page_->seed().item_id;
  return rows_[tag % kStride][tag / kStride];
}

void LargeTradeBoard::Tick() {
  if (!page_ || stocks_.empty()) return;
  if (++ticks_ % kTicksPerRow != 0) return;
  FillRow(next_row_);
  next_row_ = next_row_ == kLastRow ? kFirstRow : next_row_ + 1;
}

void LargeTradeBoard::FillRow(unsigned row) {
  const Instrument& a = *stocks_[trades_++ % stocks_.size()];
  const Instrument& b = *stocks_[trades_++ % stocks_.size()];
  // Whole lots worth at least 200,000, a few more on every trade.
  auto shares = [&](const Instrument& i) {
    const SymbolSeed& s = i.seed();
    std::int64_t scale = 1;
    for (int d = 0; d < s.decimals; ++d) scale *= 10;
    const std::int64_t lot = s.lot > 0 ? s.lot : 1;
    std::int64_t lots = (200000 * scale / s.price) / lot + 1;
    // At price 5000 with two decimals and lots of 500, 4000 shares make 8 + 1 = 9 lots; with
    // trades_ at 2 this adds 18 / 4 = 4, so 13 lots or 6500 shares.
    lots += static_cast<std::int64_t>(trades_ % 7) * lots / 4;
    return std::to_string(lots * lot);
  };
  auto price = [](const Instrument& i) { return FormatUnits(i.seed().price, i.seed().decimals); };
  rows_[row] = {ShortCode(a.code()) + " " + a.seed().name, price(a), shares(a) + " " + ShortCode(b.code()),
                b.seed().name, price(b) + " " + shares(b)};
  ++revision_;
}

}  // namespace qs
