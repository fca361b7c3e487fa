// The price-alert rules of the minder page: which quote field feeds which
// grid column, how a value text is read, when a row's limits are hit, and
// the texts an alert raises (the hit line and the notice).
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CMinderItem;

namespace minder {

// Quote fields of the page's nine value columns (1-9, in column order).
enum EField : int {
  kFieldName = 142,
  kFieldLast = 133,
  kFieldVolume = 190,
  kFieldBid = 129,
  kFieldAsk = 130,
  kFieldHigh = 144,
  kFieldLow = 145,
  kFieldChange = 140,
  kFieldChangePercent = 139,
};
inline constexpr int kValueFields[9] = {kFieldName, kFieldLast, kFieldVolume, kFieldBid,          kFieldAsk,
                                        kFieldHigh, kFieldLow,  kFieldChange, kFieldChangePercent};
// Grid layout: the symbol in column 0, values 1-9, limits 10-16, remark 17.
inline constexpr int kGridRows = 50;
inline constexpr int kLastColumn = 17;
inline constexpr int kFirstLimitColumn = 10;
inline constexpr int kLastLimitColumn = 16;
inline constexpr int kRemarkColumn = 17;

// Caption string ids of the limits.
enum ECaption : int {
  kIdsLimitHigh = 11009,
  kIdsLimitLow = 11010,
  kIdsLimitTVol = 11011,
  kIdsLimitMaxBid = 11019,
  kIdsLimitMinBid = 11020,
  kIdsLimitMaxAsk = 11021,
  kIdsLimitMinAsk = 11022,
  kIdsRemark = 11023,
};

// The value column (1-9) of a quote field, 0 for none; and back (0 for none).
int ColumnOfField(int fieldId);
int FieldOfColumn(int column);

// The display text of value column 1-9 (null for other columns), and the
// limit of column 10-16 (null for other columns).
std::string* DisplayText(CMinderItem& item, int column);
const std::string* DisplayText(const CMinderItem& item, int column);
double* LimitOfColumn(CMinderItem& item, int column);

// Stores a value text (already trimmed) in its column; the volume column
// also keeps the parsed quantity for sorting.
void StoreValue(CMinderItem& item, int column, const std::string& value);

// A price text as a number: one leading '+' or currency sign '$' is
// skipped; a minus sign is kept ("-5" is -5). Not a number: 0.
double ReadPriceText(std::string_view text);

// A limit typed into a grid cell: blanks and line feeds cut; empty is unset
// (-1); a text ending in a digit is read as a number, else as a quantity
// with K or M ("1.5K" is 1500).
double ParseLimitCell(std::string_view text);

// A limit typed into the edit dialog: a plain number, empty is unset.
double ParseLimitText(std::string_view text);

struct CHit {
  int captionId = 0;
  double limit = 0.0;
};
// Tests a value of a row against the row's limits. A limit is set when it
// is 0 or above; the upper limit is tested first, so only it is raised when
// both hold. Prices whose absolute value is under 0.0001 never raise.
std::optional<CHit> TestAlert(const CMinderItem& item, int fieldId, std::string_view value);

// The limit as the hit line shows it: "%f" without trailing zeros or point.
std::string FormatLimit(double limit);

// The hit line: the symbol padded to 20 characters, the value part (for a
// volume: the last price, "/" and the volume) padded to 20, the caption
// with the limit in brackets padded to 30, then the time.
std::string BuildHitLine(const CMinderItem& item, int fieldId, const std::string& value, const std::string& caption,
                         double limit, const std::string& time);

// The notice and marquee text: "caption:symbol (limit as %g) value".
std::string BuildNoticeText(const std::string& caption, const std::string& symbol, double limit,
                            const std::string& value);

}  // namespace minder
