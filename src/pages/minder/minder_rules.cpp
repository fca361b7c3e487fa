/*
 * Maps quote fields and grid columns to the members of an item, reads value and limit texts as
 * numbers, and tests a value against the row's limits. A hit carries only a caption id and the
 * limit; the caller looks up the caption and passes it to the text builders. An unset limit is a
 * negative number throughout, so the parsers and the tests must agree on that.
 */
#include "pages/minder/minder_rules.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/trim.h"
#include "shell/doc/minder_item.h"
#include "shell/view/quantity_text.h"

namespace minder {

// Positions in kValueFields are columns less one: kFieldLast sits at index 1, so it gives column
// 2.
int ColumnOfField(int fieldId) {
  for (int i = 0; i < 9; ++i)
    if (kValueFields[i] == fieldId) return i + 1;
  return 0;
}

int FieldOfColumn(int column) { return column >= 1 && column <= 9 ? kValueFields[column - 1] : 0; }

std::string* DisplayText(CMinderItem& item, int column) {
  switch (column) {
    case 1: return &item.m_strName;
    case 2: return &item.m_strLast;
    case 3: return &item.m_strVolume;
    case 4: return &item.m_strBid;
    case 5: return &item.m_strAsk;
    case 6: return &item.m_strHigh;
    case 7: return &item.m_strLow;
    case 8: return &item.m_strChange;
    case 9: return &item.m_strChangePercent;
    default: return nullptr;
  }
}

const std::string* DisplayText(const CMinderItem& item, int column) {
  // The cast only shares the switch above; the result is const again, so the item cannot be
  // changed through it.
  return DisplayText(const_cast<CMinderItem&>(item), column);
}

double* LimitOfColumn(CMinderItem& item, int column) {
  switch (column) {
    case 10: return &item.m_dLimitHigh;
    case 11: return &item.m_dLimitLow;
    case 12: return &item.m_dVolumeLimit;
    case 13: return &item.m_dMaxBid;
    case 14: return &item.m_dMinBid;
    case 15: return &item.m_dMaxAsk;
    case 16: return &item.m_dMinAsk;
    default: return nullptr;
  }
}

void StoreValue(CMinderItem& item, int column, const std::string& value) {
  std::string* text = DisplayText(item, column);
  if (!text) return;
  *text = value;
  // The number is kept in step with the text, and an empty text resets it to 0 so that no old
  // volume stays behind as the sort key.
  if (column == 3) item.m_dVolume = value.empty() ? 0.0 : static_cast<double>(ParseQuantity(value));
}

double ReadPriceText(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '$')) text.remove_prefix(1);
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

double ParseLimitCell(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  text = Trim(text);
  if (text.empty()) return -1.0;
  // The last character decides: "1500" goes to strtod, while "1.5K" goes to ParseQuantity. A
  // negative number such as "-5" is returned as typed and then counts as unset in IsSet.
  if (std::isdigit(static_cast<unsigned char>(text.back()))) return std::strtod(std::string(text).c_str(), nullptr);
  return static_cast<double>(ParseQuantity(text));
}

double ParseLimitText(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return -1.0;
  // Suffixes have no effect here: strtod stops at the first character it cannot use, so "1.5K"
  // gives 1.5, unlike in ParseLimitCell.
  return std::strtod(std::string(text).c_str(), nullptr);
}

namespace {

bool IsSet(double limit) { return limit >= 0.0; }

std::optional<CHit> TestPrice(double v, double upper, int upperId, double lower, int lowerId) {
  // Text that is not a number reads as 0 and is dropped here; otherwise it would hit any lower
  // limit that is set. 0.00005 becomes 0.5, is cut to 0 and is dropped too.
  if (std::trunc(v * 10000.0) == 0.0) return std::nullopt;
  // Reaching the limit is enough: a price of 10 hits an upper limit of 10.
  if (IsSet(upper) && v >= upper) return CHit{upperId, upper};
  if (IsSet(lower) && v <= lower) return CHit{lowerId, lower};
  return std::nullopt;
}

void PadTo(std::string& text, size_t width) {
  // Longer text is never cut, so a symbol of more than 20 characters shifts the rest of its hit
  // line to the right.
  if (text.size() < width) text.append(width - text.size(), ' ');
}

}  // namespace

std::optional<CHit> TestAlert(const CMinderItem& item, int fieldId, std::string_view value) {
  if (value.empty()) return std::nullopt;
  switch (fieldId) {
    case kFieldLast:
      return TestPrice(ReadPriceText(value), item.m_dLimitHigh, kIdsLimitHigh, item.m_dLimitLow, kIdsLimitLow);
    case kFieldBid:
      return TestPrice(ReadPriceText(value), item.m_dMaxBid, kIdsLimitMaxBid, item.m_dMinBid, kIdsLimitMinBid);
    case kFieldAsk:
      return TestPrice(ReadPriceText(value), item.m_dMaxAsk, kIdsLimitMaxAsk, item.m_dMinAsk, kIdsLimitMinAsk);
    case kFieldVolume: {
      if (!IsSet(item.m_dVolumeLimit)) return std::nullopt;
      const double n = static_cast<double>(ParseQuantity(value));
      // Volume has an upper limit only, compared as a quantity and without the near-zero test, so
      // a limit of 0 is hit by a volume of 0.
      if (n >= item.m_dVolumeLimit) return CHit{kIdsLimitTVol, item.m_dVolumeLimit};
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

std::string FormatLimit(double limit) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%f", limit);
  std::string text = buffer;
  // Zeros are cut only after a point is found, so whole digits stay: "12.500000" becomes "12.5"
  // and "100.000000" becomes "100".
  if (text.find('.', 1) != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

std::string BuildHitLine(const CMinderItem& item, int fieldId, const std::string& value, const std::string& caption,
                         double limit, const std::string& time) {
  std::string line = item.m_strSymbol;
  PadTo(line, 20);
  std::string part;
  // A last price of "10.5" and a volume of "2K" give "10.5/2K"; without a last price the volume
  // stands alone.
  if (fieldId == kFieldVolume && !item.m_strLast.empty()) part = item.m_strLast + "/";
  part += value;
  PadTo(part, 20);
  std::string limitPart = caption + "(" + FormatLimit(limit) + ")";
  PadTo(limitPart, 30);
  return line + part + limitPart + time;
}

std::string BuildNoticeText(const std::string& caption, const std::string& symbol, double limit,
                            const std::string& value) {
  char number[64];
  std::snprintf(number, sizeof number, "%g", limit);
  return caption + ":" + symbol + " (" + number + ") " + value;
}

}  // namespace minder
