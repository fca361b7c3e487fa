/*
 * Copies one bar between the page request and the texts the page edits, and keeps a volume or
 * turnover in step with its total. SetFrom fills the fields, OnAmountChanged follows an edit with
 * the text from before it, and StoreTo writes back the texts, the server flag and the bar time,
 * but not the symbol or action. The values stay text throughout and are parsed just to move a
 * partner.
 */
#include "charttools/chart_record_data.h"

#include <charconv>
#include <ctime>

#include "charttools/chart_sheet_data.h"

namespace {

// The order must match EField, because SetFrom and StoreTo pair field i with member i; turnover
// stands before volume in both.
constexpr std::array<std::string CChartRecordValues::*, CChartRecordPageData::kFieldCount> kMembers = {
    &CChartRecordValues::open,     &CChartRecordValues::close,       &CChartRecordValues::high,
    &CChartRecordValues::low,      &CChartRecordValues::totalVolume, &CChartRecordValues::totalTurnover,
    &CChartRecordValues::turnover, &CChartRecordValues::volume,      &CChartRecordValues::openInterest};

}  // namespace

void CChartRecordPageData::SetFrom(const CChartRecordPageRequest& request) {
  for (size_t i = 0; i < kMembers.size(); ++i) m_fields[i] = request.values.*kMembers[i];
  m_changeServer = request.values.alsoChangeServer;
  m_name = request.symbol;
  m_mode = request.action;
  m_barTime = request.calendarTime;
  m_dateText = FormatDate(m_barTime);
}

void CChartRecordPageData::StoreTo(CChartRecordPageRequest& request) const {
  for (size_t i = 0; i < kMembers.size(); ++i) request.values.*kMembers[i] = m_fields[i];
  request.values.alsoChangeServer = m_changeServer;
  request.calendarTime = m_barTime;
}

CChartRecordPageData::EField CChartRecordPageData::PartnerOf(EField field) {
  switch (field) {
    case kVolume: return kTotalVolume;
    case kTotalVolume: return kVolume;
    case kTurnover: return kTotalTurnover;
    case kTotalTurnover: return kTurnover;
    default: return kFieldCount;
  }
}

CChartRecordPageData::EField CChartRecordPageData::OnAmountChanged(EField field, const std::string& before) {
  const EField partner = PartnerOf(field);
  if (partner == kFieldCount) return kFieldCount;
  const double now = ParsePageNumber(m_fields[field]).value_or(0.0);
  const double was = ParsePageNumber(before).value_or(0.0);
  const double other = ParsePageNumber(m_fields[partner]).value_or(0.0);
  // With volume going from "100" to "150" and a total of "1000", the total becomes "1050".
  // Clearing the volume counts as 0 and takes its old amount off the total.
  m_fields[partner] = FormatTotal(other + (now - was));
  return partner;
}

std::string CChartRecordPageData::FormatTotal(double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  // A value too long for the buffer ends up as "0".
  if (ec != std::errc()) return "0";
  std::string out(text, end);
  while (!out.empty() && out.back() == '0') out.pop_back();
  // Four decimals are always written, so the zero stripping stops at the point at the latest: 100
  // gives "100.0000", then "100.", then "100", and 12.5 gives "12.5".
  if (!out.empty() && out.back() == '.') out.pop_back();
  // A small negative such as -0.00001 rounds to "-0.0000" and would otherwise show as "-0".
  if (out == "-0") out = "0";
  return out;
}

std::string CChartRecordPageData::FormatDate(int64_t calendarTime) {
  const std::time_t t = static_cast<std::time_t>(calendarTime);
  std::tm local{};
  // A time that cannot be converted gives an empty text.
  if (!localtime_r(&t, &local)) return std::string();
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%H:%M:%S %d/%m/%Y", &local);
  return std::string(text, n);
}

bool CChartRecordPageData::ShowsServerCheck(char mode, const std::string& accessFlags) {
  return mode != 'A' && HasDataEditRight(accessFlags);
}

void CChartRecordPageData::SetBarTime(int64_t calendarTime) {
  m_barTime = calendarTime;
  m_dateText = FormatDate(calendarTime);
}
