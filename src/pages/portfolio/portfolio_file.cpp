/*
 * Stores a portfolio as a count, that many holding records and three tagged sections for remarks,
 * names and the grid's view, and reads it back. Fields follow each other with no names between
 * them, so writer and reader must list them in the same order and types. The reader holds each
 * count against the bytes left before it reserves or loops, and builds a local result, so a throw
 * leaves the caller's data alone. Cost, market value and profit percent are not stored; they stay
 * 0 after a load until RecalcHolding runs.
 */
#include "pages/portfolio/portfolio_file.h"

#include "platform/archive.h"
#include "shell/holdings/holding_table.h"

namespace {

// Part of the stored form: with another value the view section of existing files would no longer
// be recognised and would be left unread.
const CGuid& ViewTag() {
  static const CGuid tag =
      CGuid::FromFields(0xA4ADD4C0, 0x0137, 0x4C31, {0x94, 0xE0, 0xC3, 0x50, 0x7F, 0x52, 0x42, 0x7B});
  return tag;
}

std::string ReadText(CArchive& ar) {
  std::string text = ar.ReadString();
  if (text.size() > kPortfolioMaxText)
    throw CArchiveException(CArchiveException::kBadCount, "portfolio: text too long");
  return text;
}

// A count of 32-bit values that must fit in the bytes left.
int32_t ReadSizeCount(CArchive& ar) {
  // The count n stands for indexes 0 to n, hence n + 1 values of four bytes. With 40 bytes left, 9
  // passes and 10 throws. The sum is made in 64 bits so that the largest count cannot overflow.
  const int32_t n = ar.ReadInt();
  if (n < 0 || static_cast<uint64_t>(n) + 1 > ar.GetRemaining() / 4)
    throw CArchiveException(CArchiveException::kBadCount, "portfolio: bad grid size");
  return n;
}

}  // namespace

void WritePortfolio(CArchive& ar, const CPortfolioHoldings& holdings, const CPortfolioFileView& view) {
  // Empty slots are not stored, so they must not be counted either; the reader takes exactly this
  // many records.
  int32_t count = 0;
  for (const auto& h : holdings)
    if (h) ++count;
  ar.WriteInt(count);
  for (const auto& p : holdings) {
    if (!p) continue;
    const CPortfolioHolding& h = *p;
    ar.WriteString(h.m_strSymbol);
    ar.WriteInt(h.m_nSide);
    ar.WriteInt(h.m_nQuantity);
    ar.WriteDouble(h.m_dOpenPrice);
    ar.WriteDouble(h.m_dTargetPrice);
    ar.WriteDouble(h.m_dCurrentPrice);
    ar.WriteDouble(h.m_dProfit);
    ar.WriteDouble(h.m_dMinCharge);
    ar.WriteDouble(h.m_dChargeRate);
    ar.WriteDouble(h.m_dChargeRatePercent);
    ar.WriteDouble(h.m_dDeposit);
    ar.WriteDouble(h.m_dTargetAmount);
    ar.WriteDouble(h.m_dExchangeRate);
    ar.WriteDouble(h.m_dRatio);
    ar.WriteInt(h.m_nReserved);
    ar.WriteDouble(h.m_dStampDuty);
    ar.WriteDouble(h.m_dLevy);
    ar.WriteWord(h.m_nPriceField);
    ar.WriteDouble(h.m_dEnteredTargetPrice);
    ar.WriteDouble(h.m_dEnteredTargetAmount);
    ar.WriteString(h.m_strRatio);
    ar.WriteString(h.m_strExchangeRate);
    ar.WriteInt(h.m_nCommodity);
  }
  // Remarks and names carry no count or symbol and are matched to the records by order alone. Both
  // loops must skip the same empty slots as the record loop.
  ar.WriteGuid(HoldingNotes1Tag());
  for (const auto& h : holdings)
    if (h) ar.WriteString(h->m_strRemark);
  ar.WriteGuid(HoldingNotes2Tag());
  for (const auto& h : holdings)
    if (h) ar.WriteString(h->m_strName);
  ar.WriteGuid(ViewTag());
  ar.WriteShort(view.fontSize);
  ar.WriteInt(view.rowCount);
  ar.WriteInt(view.colCount);
  // Runs to rowCount inclusive and writes 0 where a height is missing, so the number of values
  // always agrees with the stored count.
  for (int32_t i = 0; i <= view.rowCount; ++i)
    ar.WriteInt(static_cast<size_t>(i) < view.rowHeights.size() ? view.rowHeights[static_cast<size_t>(i)] : 0);
  for (int32_t i = 0; i <= view.colCount; ++i)
    ar.WriteInt(static_cast<size_t>(i) < view.colWidths.size() ? view.colWidths[static_cast<size_t>(i)] : 0);
}

CPortfolioFileData ReadPortfolio(CArchive& ar) {
  CPortfolioFileData data;
  const int32_t count = ar.ReadInt();
  // A record takes at least 141 bytes: with 1000 bytes left, 7 holdings pass (987) and 8 do not
  // (1128). This comes before the reserve, so a damaged count cannot ask for a huge allocation.
  if (count < 0 || static_cast<uint64_t>(count) * kPortfolioMinRecordBytes > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, "portfolio: bad holding count");
  data.holdings.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto h = std::make_unique<CPortfolioHolding>();
    h->m_strSymbol = ReadText(ar);
    h->m_nSide = ar.ReadInt();
    h->m_nQuantity = ar.ReadInt();
    h->m_dOpenPrice = ar.ReadDouble();
    h->m_dTargetPrice = ar.ReadDouble();
    h->m_dCurrentPrice = ar.ReadDouble();
    h->m_dProfit = ar.ReadDouble();
    h->m_dMinCharge = ar.ReadDouble();
    h->m_dChargeRate = ar.ReadDouble();
    h->m_dChargeRatePercent = ar.ReadDouble();
    h->m_dDeposit = ar.ReadDouble();
    h->m_dTargetAmount = ar.ReadDouble();
    h->m_dExchangeRate = ar.ReadDouble();
    h->m_dRatio = ar.ReadDouble();
    h->m_nReserved = ar.ReadInt();
    h->m_dStampDuty = ar.ReadDouble();
    h->m_dLevy = ar.ReadDouble();
    h->m_nPriceField = ar.ReadWord();
    h->m_dEnteredTargetPrice = ar.ReadDouble();
    h->m_dEnteredTargetAmount = ar.ReadDouble();
    h->m_strRatio = ReadText(ar);
    h->m_strExchangeRate = ReadText(ar);
    h->m_nCommodity = ar.ReadInt();
    // Each entry is filled, so the section loops below use it without a null check.
    data.holdings.push_back(std::move(h));
  }
  // A section whose tag is not next is absent: its bytes belong to what follows.
  if (ar.ReadGuidTag(HoldingNotes1Tag()))
    for (auto& h : data.holdings) h->m_strRemark = ReadText(ar);
  if (ar.ReadGuidTag(HoldingNotes2Tag()))
    for (auto& h : data.holdings) h->m_strName = ReadText(ar);
  if (ar.ReadGuidTag(ViewTag())) {
    CPortfolioFileView view;
    view.fontSize = ar.ReadShort();
    view.rowCount = ReadSizeCount(ar);
    view.colCount = ar.ReadInt();
    if (view.colCount < 0) throw CArchiveException(CArchiveException::kBadCount, "portfolio: bad grid size");
    // Both counts are checked together now that only the sizes remain: 4 rows and 3 columns need 5
    // + 4 values, 36 bytes.
    if ((static_cast<uint64_t>(view.rowCount) + 1 + static_cast<uint64_t>(view.colCount) + 1) * 4 > ar.GetRemaining())
      throw CArchiveException(CArchiveException::kBadCount, "portfolio: bad grid size");
    view.rowHeights.resize(static_cast<size_t>(view.rowCount) + 1);
    for (auto& height : view.rowHeights) height = ar.ReadInt();
    // Column widths are laid out again from the window's width.
    for (int32_t i = 0; i <= view.colCount; ++i) (void)ar.ReadInt();
    // Set only once the section has been read whole. colCount keeps the stored number while
    // colWidths stays empty.
    data.view = std::move(view);
  }
  return data;
}
