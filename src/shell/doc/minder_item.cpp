/*
 * Reads and writes one alert item and hands out row tags. The symbol and three limits come first
 * without a tag; row, bid/ask limits and remark follow, each behind its own tag, so a record
 * lacking them still loads.
 */
#include "shell/doc/minder_item.h"

#include <atomic>

#include "shell/doc/workspace_format.h"

const CGuid CMinderItem::kRowTag =
    CGuid::FromFields(0xA456B313, 0x3EA8, 0x402F, {0xBB, 0x54, 0x2D, 0x51, 0xB0, 0xBF, 0x58, 0xE3});
const CGuid CMinderItem::kBidAskTag =
    CGuid::FromFields(0xDC166CFF, 0xCCF7, 0x4B67, {0x96, 0x17, 0x3F, 0x4B, 0xCA, 0x0B, 0x60, 0x6A});
const CGuid CMinderItem::kRemarkTag =
    CGuid::FromFields(0x2E0722F0, 0x48A0, 0x4F8A, {0x9E, 0xDE, 0x64, 0x60, 0x2F, 0xF6, 0xB8, 0x6E});

void CMinderItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strSymbol << m_dLimitHigh << m_dLimitLow << m_dVolumeLimit;
    ar << kRowTag << m_nRow;
    ar << kBidAskTag << m_dMaxBid << m_dMinBid << m_dMaxAsk << m_dMinAsk;
    ar << kRemarkTag << m_strRemark;
    return;
  }
  m_strSymbol = workspace::ReadBoundedString(ar, kMaxSymbolLength, "minder item: symbol");
  ar >> m_dLimitHigh >> m_dLimitLow >> m_dVolumeLimit;
  // A missing row resets to 0, whereas missing bid/ask limits or a missing remark leave the
  // members as they were.
  if (ReadSectionTag(ar, kRowTag))
    ar >> m_nRow;
  else
    m_nRow = 0;
  if (ReadSectionTag(ar, kBidAskTag)) ar >> m_dMaxBid >> m_dMinBid >> m_dMaxAsk >> m_dMinAsk;
  if (ReadSectionTag(ar, kRemarkTag))
    m_strRemark = workspace::ReadBoundedString(ar, kMaxRemarkLength, "minder item: remark");
}

int32_t NextMinderTag() {
  static std::atomic<int32_t> counter{0};
  // fetch_add returns the value before the addition, hence the extra 1.
  return counter.fetch_add(1) + 1;
}
