// One price-alert item of the minder page and its archive record. The record
// is also carried (and dropped on reading) by the main frame's block of the
// workspace, so its layout is kept byte for byte; sections added after the
// first version sit behind their own tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/archive.h"

class CMinderItem {
 public:
  // Bounds of the record's texts: the workspace can come from the server.
  static constexpr size_t kMaxSymbolLength = 256;
  static constexpr size_t kMaxRemarkLength = 65536;
  // The shortest record: an empty symbol and the three limits.
  static constexpr size_t kMinRecordBytes = 1 + 3 * 8;

  static const CGuid kRowTag;
  static const CGuid kBidAskTag;
  static const CGuid kRemarkTag;

  CMinderItem() = default;

  // Stores or loads one record. Loading throws CArchiveException on
  // truncated data or a text past its bound.
  void Serialize(CArchive& ar);

  std::string m_strSymbol;
  double m_dLimitHigh = -1.0;
  double m_dLimitLow = -1.0;
  double m_dVolumeLimit = -1.0;
  double m_dMaxBid = -1.0;
  double m_dMinBid = -1.0;
  double m_dMaxAsk = -1.0;
  double m_dMinAsk = -1.0;
  std::string m_strName;
  std::string m_strLast;
  std::string m_strVolume;
  std::string m_strHigh;
  std::string m_strLow;
  std::string m_strChange;
  std::string m_strChangePercent;
  std::string m_strBid;
  std::string m_strAsk;
  double m_dVolume = 0.0;
  std::string m_strRemark;
  int32_t m_nTag = 0;
  int32_t m_nRow = 0;
};

// The next subscription tag of a minder row: 1 on the first call, never
// reused within a run; safe from any thread.
int32_t NextMinderTag();
