// The data side of the bar record page: the texts of one bar, the partner
// totals kept in step while the user types, and the date the picker sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chart/chart_record.h"

class CChartRecordPageData {
 public:
  enum EField : int {
    kOpen,
    kClose,
    kHigh,
    kLow,
    kTotalVolume,
    kTotalTurnover,
    kTurnover,
    kVolume,
    kOpenInterest,
    kFieldCount
  };
  static constexpr size_t kMaxFieldLength = 20;

  void SetFrom(const CChartRecordPageRequest& request);
  void StoreTo(CChartRecordPageRequest& request) const;

  // Volume and total volume, turnover and total turnover are partners;
  // kFieldCount for the other fields.
  static EField PartnerOf(EField field);
  // Field `field` changed from the text `before` to its present text: its
  // partner moves by the difference (a text that is no number counts as
  // 0). Returns the partner, or kFieldCount when there is none.
  EField OnAmountChanged(EField field, const std::string& before);
  // "%.4f" without trailing zeros or a trailing point, in every locale.
  static std::string FormatTotal(double value);
  // "%H:%M:%S %d/%m/%Y" of a calendar time in local time.
  static std::string FormatDate(int64_t calendarTime);
  // The "Also Change Server Data" check shows for the data-editing right,
  // and never when a bar is added.
  static bool ShowsServerCheck(char mode, const std::string& accessFlags);
  // The bar's date and time from the picker.
  void SetBarTime(int64_t calendarTime);

  std::array<std::string, kFieldCount> m_fields;
  std::string m_dateText;
  std::string m_name;
  char m_mode = 'M';
  int64_t m_barTime = 0;
  bool m_changeServer = false;
};
