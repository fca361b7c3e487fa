#include "history/series/price_bar.h"

#include "platform/archive.h"

namespace {

// {458E63A1-699B-4EDF-86CD-5676BA96E66A}
const CGuid& BarTag() {
  static const CGuid tag =
      CGuid::FromFields(0x458E63A1, 0x699B, 0x4EDF, {0x86, 0xCD, 0x56, 0x76, 0xBA, 0x96, 0xE6, 0x6A});
  return tag;
}

}  // namespace

CPriceBar::CPriceBar(const CTimeKey& time, double open, double close, double high, double low, double volume,
                     double turnover, double interest)
    : CPriceBar(time, open, close, high, low, volume, turnover, volume, turnover, interest) {}

CPriceBar::CPriceBar(const CTimeKey& time, double open, double close, double high, double low, double cumVolume,
                     double cumTurnover, double volume, double turnover, double interest)
    : m_time(time),
      m_open(open),
      m_close(close),
      m_high(high),
      m_low(low),
      m_cumVolume(cumVolume),
      m_cumTurnover(cumTurnover),
      m_volume(volume),
      m_turnover(turnover),
      m_cumInterest(interest),
      m_interest(interest) {}

double CPriceBar::GetPrice(int kind) const {
  switch (kind) {
    case 0: return m_open;
    case 1: return m_high;
    case 2: return m_low;
    default: return m_close;
  }
}

bool CPriceBar::IsFlat() const { return m_close == m_open && m_close == m_high && m_close == m_low; }

void CPriceBar::CopyFrom(const CPriceBar& other) { *this = other; }

void CPriceBar::MergeFrom(const CPriceBar& newer) {
  m_open = newer.m_open;
  m_close = newer.m_close;
  m_high = newer.m_high;
  m_low = newer.m_low;
  m_liveState = newer.m_liveState;
  if (newer.m_cumVolume >= m_cumVolume) {
    m_volume += newer.m_cumVolume - m_cumVolume;
    m_turnover += newer.m_cumTurnover - m_cumTurnover;
    m_interest += newer.m_cumInterest - m_cumInterest;
  } else {
    // The running totals restarted.
    m_volume = newer.m_volume;
    m_turnover = newer.m_turnover;
    m_interest = newer.m_interest;
  }
  m_cumVolume = newer.m_cumVolume;
  m_cumTurnover = newer.m_cumTurnover;
  m_cumInterest = newer.m_cumInterest;
  m_flag = newer.m_flag;
}

void CPriceBar::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_open << m_close << m_high << m_low << m_cumVolume << m_cumTurnover << m_volume << m_turnover
       << m_cumInterest;
    ar.WriteGuid(BarTag());
    ar << m_interest;
    m_time.Serialize(ar);
    return;
  }
  // Read into a copy so that a truncated archive leaves the bar as it was.
  CPriceBar b = *this;
  ar >> b.m_open >> b.m_close >> b.m_high >> b.m_low >> b.m_cumVolume >> b.m_cumTurnover >> b.m_volume >>
      b.m_turnover >> b.m_cumInterest;
  if (ar.ReadGuidTag(BarTag())) ar >> b.m_interest;
  b.m_time.Serialize(ar);
  *this = b;
}
