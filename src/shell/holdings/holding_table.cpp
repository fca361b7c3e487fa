#include "shell/holdings/holding_table.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/archive.h"
#include "platform/log.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/watchers/watcher.h"

namespace {

// Section tags of the two note columns.
const CGuid& Notes1Tag() {
  static const CGuid tag =
      CGuid::FromFields(0x014B341F, 0x2331, 0x446E, {0xA9, 0xEC, 0xFA, 0x58, 0xB7, 0xB8, 0xD7, 0xAB});
  return tag;
}
const CGuid& Notes2Tag() {
  static const CGuid tag =
      CGuid::FromFields(0x9ED55D26, 0xB968, 0x44CB, {0x9E, 0x73, 0xF4, 0xC9, 0x9E, 0xCB, 0x63, 0xC3});
  return tag;
}

bool HasSlash(const std::string& unit) { return unit.find('/') != std::string::npos; }

// A result that cannot be shown (a zero divisor, an overflow, a NaN read
// from a file) counts as nothing rather than poisoning the totals.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }
double Divide(double a, double b) { return b == 0.0 ? 0.0 : Finite(a / b); }

std::string ReadBoundedText(CArchive& ar) {
  std::string text = ar.ReadString();
  if (text.size() > CHoldingTable::kMaxTextLength)
    throw CArchiveException(CArchiveException::kBadCount, "holdings: text too long");
  return text;
}

bool FitsArchive(int64_t quantity) {
  return quantity >= std::numeric_limits<int32_t>::min() && quantity <= std::numeric_limits<int32_t>::max();
}

}  // namespace

CHoldingTable::CHoldingTable(bool takeWatchClientId) {
  if (takeWatchClientId) {
    if (CWatcherList* list = GetWatcherList()) m_watchClientId = list->NextClientId();
  }
}

// Whatever took an item client id (a page may subscribe a table that has no
// watch client id) leaves no watcher behind for a table that is gone.
CHoldingTable::~CHoldingTable() { Unsubscribe(); }

bool CHoldingTable::Acceptable(const CHoldingRow& row) {
  const size_t limit = kMaxTextLength;
  return FitsArchive(row.quantity) && row.code.size() <= limit && row.priceUnit.size() <= limit &&
         row.resultUnit.size() <= limit && row.notes1.size() <= limit && row.notes2.size() <= limit;
}

void CHoldingTable::AppendRow(const CHoldingRow& row) {
  m_codes.emplace_back();
  m_buyPrices.push_back(0.0);
  m_minCommissions.push_back(0.0);
  m_commissionRates.push_back(0.0);
  m_extraDoubles.push_back(0.0);
  m_perThousandFees.push_back(0.0);
  m_percentFees.push_back(0.0);
  m_fixedFees.push_back(0.0);
  m_exitForResult.push_back(0.0);
  m_quantities.push_back(0);
  m_shortFlags.push_back(0);
  m_exitResults.push_back(0.0);
  m_currentPrices.push_back(0.0);
  m_profits.push_back(0.0);
  m_extraInts.push_back(0);
  m_multipliers.push_back(0.0);
  m_priceFactors.push_back(0.0);
  m_extraWords.push_back(0);
  m_priceUnits.emplace_back();
  m_resultUnits.emplace_back();
  m_exitAmounts.push_back(0.0);
  m_exitPrices.push_back(0.0);
  m_commissionModes.push_back(0);
  m_costTotals.push_back(0.0);
  m_counterValues.push_back(0.0);
  m_profitPercents.push_back(0.0);
  m_notes1.emplace_back();
  m_notes2.emplace_back();
  StoreRow(m_codes.size() - 1, row);
}

void CHoldingTable::StoreRow(size_t i, const CHoldingRow& row) {
  m_codes[i] = row.code;
  m_quantities[i] = row.quantity;
  m_shortFlags[i] = row.shortFlag;
  m_buyPrices[i] = row.buyPrice;
  m_currentPrices[i] = row.currentPrice;
  m_exitPrices[i] = row.exitPrice;
  m_exitAmounts[i] = row.exitAmount;
  m_exitResults[i] = row.exitResult;
  m_minCommissions[i] = row.minCommission;
  m_commissionRates[i] = row.commissionRate;
  m_commissionModes[i] = row.commissionMode;
  m_perThousandFees[i] = row.perThousandFee;
  m_percentFees[i] = row.percentFee;
  m_fixedFees[i] = row.fixedFee;
  m_multipliers[i] = row.multiplier;
  m_priceFactors[i] = row.priceFactor;
  m_priceUnits[i] = row.priceUnit;
  m_resultUnits[i] = row.resultUnit;
  m_notes1[i] = row.notes1;
  m_notes2[i] = row.notes2;
  m_extraDoubles[i] = row.extraDouble;
  m_extraInts[i] = row.extraInt;
  m_extraWords[i] = row.extraWord;
}

bool CHoldingTable::AddRow(const CHoldingRow& row) {
  if (!Acceptable(row) || GetRowCount() >= kMaxRows) return false;
  AppendRow(row);
  return true;
}

bool CHoldingTable::SetRow(int m, const CHoldingRow& row) {
  if (m < 0 || m >= GetRowCount() || !Acceptable(row)) return false;
  StoreRow(static_cast<size_t>(m), row);
  return true;
}

bool CHoldingTable::RemoveRow(int m) {
  if (m < 0 || m >= GetRowCount()) return false;
  const auto at = [m](auto& v) { v.erase(v.begin() + m); };
  at(m_codes);
  at(m_buyPrices);
  at(m_minCommissions);
  at(m_commissionRates);
  at(m_extraDoubles);
  at(m_perThousandFees);
  at(m_percentFees);
  at(m_fixedFees);
  at(m_exitForResult);
  at(m_quantities);
  at(m_shortFlags);
  at(m_exitResults);
  at(m_currentPrices);
  at(m_profits);
  at(m_extraInts);
  at(m_multipliers);
  at(m_priceFactors);
  at(m_extraWords);
  at(m_priceUnits);
  at(m_resultUnits);
  at(m_exitAmounts);
  at(m_exitPrices);
  at(m_commissionModes);
  at(m_costTotals);
  at(m_counterValues);
  at(m_profitPercents);
  at(m_notes1);
  at(m_notes2);
  return true;
}

CHoldingRow CHoldingTable::GetRow(int m) const {
  const size_t i = static_cast<size_t>(m);
  CHoldingRow row;
  row.code = m_codes.at(i);
  row.quantity = m_quantities[i];
  row.shortFlag = m_shortFlags[i];
  row.buyPrice = m_buyPrices[i];
  row.currentPrice = m_currentPrices[i];
  row.exitPrice = m_exitPrices[i];
  row.exitAmount = m_exitAmounts[i];
  row.exitResult = m_exitResults[i];
  row.minCommission = m_minCommissions[i];
  row.commissionRate = m_commissionRates[i];
  row.commissionMode = m_commissionModes[i];
  row.perThousandFee = m_perThousandFees[i];
  row.percentFee = m_percentFees[i];
  row.fixedFee = m_fixedFees[i];
  row.multiplier = m_multipliers[i];
  row.priceFactor = m_priceFactors[i];
  row.priceUnit = m_priceUnits[i];
  row.resultUnit = m_resultUnits[i];
  row.notes1 = m_notes1[i];
  row.notes2 = m_notes2[i];
  row.extraDouble = m_extraDoubles[i];
  row.extraInt = m_extraInts[i];
  row.extraWord = m_extraWords[i];
  return row;
}

void CHoldingTable::ClearRows() {
  m_codes.clear();
  m_buyPrices.clear();
  m_minCommissions.clear();
  m_commissionRates.clear();
  m_extraDoubles.clear();
  m_perThousandFees.clear();
  m_percentFees.clear();
  m_fixedFees.clear();
  m_exitForResult.clear();
  m_quantities.clear();
  m_shortFlags.clear();
  m_exitResults.clear();
  m_currentPrices.clear();
  m_profits.clear();
  m_extraInts.clear();
  m_multipliers.clear();
  m_priceFactors.clear();
  m_extraWords.clear();
  m_priceUnits.clear();
  m_resultUnits.clear();
  m_exitAmounts.clear();
  m_exitPrices.clear();
  m_commissionModes.clear();
  m_costTotals.clear();
  m_counterValues.clear();
  m_profitPercents.clear();
  m_notes1.clear();
  m_notes2.clear();
}

void CHoldingTable::Clear(bool detachViews) {
  Unsubscribe();
  ClearRows();
  if (detachViews) m_views.clear();
}

void CHoldingTable::Subscribe() {
  if (m_itemClientId) return;
  if (CQuoteItemTable* items = GetQuoteItemTable()) m_itemClientId = items->NextClientId();
}

void CHoldingTable::Unsubscribe() {
  // Without the data managers (not logged in) there is nothing to remove.
  if (!m_itemClientId) return;
  if (CQuoteItemTable* items = GetQuoteItemTable()) items->RemoveClient(*m_itemClientId);
  if (CFieldSubscriptionTable* fields = GetFieldSubscriptionTable()) fields->RemoveClient(*m_itemClientId);
}

void CHoldingTable::AttachView(CPortfolioGridView* view) {
  if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CHoldingTable::DetachView(CPortfolioGridView* view) { std::erase(m_views, view); }

// ---- archive ----

void CHoldingTable::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const size_t rows = m_codes.size();
    ar.WriteInt(static_cast<int32_t>(rows));
    for (size_t i = 0; i < rows; ++i) {
      ar.WriteString(m_codes[i]);
      ar.WriteInt(m_shortFlags[i]);
      // Rows only take quantities that fit (AddRow / SetRow), so this keeps the value.
      ar.WriteInt(static_cast<int32_t>(m_quantities[i]));
      ar.WriteDouble(m_buyPrices[i]);
      ar.WriteDouble(m_exitForResult[i]);
      ar.WriteDouble(m_currentPrices[i]);
      ar.WriteDouble(m_profits[i]);
      ar.WriteDouble(m_minCommissions[i]);
      ar.WriteDouble(m_commissionRates[i]);
      ar.WriteDouble(m_extraDoubles[i]);
      ar.WriteDouble(m_fixedFees[i]);
      ar.WriteDouble(m_exitResults[i]);
      ar.WriteDouble(m_multipliers[i]);
      ar.WriteDouble(m_priceFactors[i]);
      ar.WriteInt(m_extraInts[i]);
      ar.WriteDouble(m_perThousandFees[i]);
      ar.WriteDouble(m_percentFees[i]);
      ar.WriteWord(m_extraWords[i]);
      ar.WriteDouble(m_exitPrices[i]);
      ar.WriteDouble(m_exitAmounts[i]);
      ar.WriteString(m_priceUnits[i]);
      ar.WriteString(m_resultUnits[i]);
      ar.WriteInt(m_commissionModes[i]);
    }
    ar.WriteGuid(Notes1Tag());
    for (const std::string& note : m_notes1) ar.WriteString(note);
    ar.WriteGuid(Notes2Tag());
    for (const std::string& note : m_notes2) ar.WriteString(note);
    return;
  }

  const int32_t count = ar.ReadInt();
  if (count < 0 || count > kMaxRows || static_cast<size_t>(count) * kMinRowBytes > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, "holdings: bad row count");
  struct ReadRow {
    CHoldingRow row;
    double exitForResult = 0.0;
    double profit = 0.0;
  };
  std::vector<ReadRow> rows(static_cast<size_t>(count));
  for (ReadRow& r : rows) {
    CHoldingRow& row = r.row;
    row.code = ReadBoundedText(ar);
    row.shortFlag = ar.ReadInt();
    row.quantity = ar.ReadInt();
    row.buyPrice = ar.ReadDouble();
    r.exitForResult = ar.ReadDouble();
    row.currentPrice = ar.ReadDouble();
    r.profit = ar.ReadDouble();
    row.minCommission = ar.ReadDouble();
    row.commissionRate = ar.ReadDouble();
    row.extraDouble = ar.ReadDouble();
    row.fixedFee = ar.ReadDouble();
    row.exitResult = ar.ReadDouble();
    row.multiplier = ar.ReadDouble();
    row.priceFactor = ar.ReadDouble();
    row.extraInt = ar.ReadInt();
    row.perThousandFee = ar.ReadDouble();
    row.percentFee = ar.ReadDouble();
    row.extraWord = ar.ReadWord();
    row.exitPrice = ar.ReadDouble();
    row.exitAmount = ar.ReadDouble();
    row.priceUnit = ReadBoundedText(ar);
    row.resultUnit = ReadBoundedText(ar);
    row.commissionMode = ar.ReadInt();
  }
  // A missing section leaves empty notes; the bytes read belong to what follows.
  if (ar.ReadGuidTag(Notes1Tag()))
    for (ReadRow& r : rows) r.row.notes1 = ReadBoundedText(ar);
  if (ar.ReadGuidTag(Notes2Tag()))
    for (ReadRow& r : rows) r.row.notes2 = ReadBoundedText(ar);

  // Everything was read: only now does the table change.
  Clear(false);
  for (const ReadRow& r : rows) {
    AppendRow(r.row);
    m_exitForResult.back() = r.exitForResult;
    m_profits.back() = r.profit;
  }
  ComputeAll();
  if (m_watchClientId && GetQuoteItemTable()) Subscribe();
}

// ---- computation ----

double CHoldingTable::ValueAt(size_t i, double p, const std::string& unit) const {
  const double q = static_cast<double>(m_quantities[i]);
  const double factor = m_priceFactors[i];
  const double multiplier = m_multipliers[i];
  if (factor < 0) return Divide(q, p) * multiplier;
  if (!HasSlash(unit)) return q * p * factor * multiplier;
  // Fractional prices: the digits after the point count in units of the factor.
  const double whole = std::trunc(p);
  return (whole + factor * (p - whole)) * q * 0.01 * multiplier;
}

double CHoldingTable::Commission(size_t i, double value) const {
  switch (m_commissionModes[i]) {
    case 0:
      if (m_commissionRates[i] > 0) return std::max(value * m_commissionRates[i], m_minCommissions[i]);
      return 0.0;
    case 1: return static_cast<double>(m_quantities[i]) * m_minCommissions[i];
    default: return 0.0;
  }
}

double CHoldingTable::PerThousand(size_t i, double value) const {
  // Every started thousand of the value is charged.
  double thousands = std::trunc(value * 0.001);
  if (value - thousands * 1000.0 > 0) thousands += 1.0;
  return thousands * m_perThousandFees[i];
}

double CHoldingTable::OpeningFees(size_t i, double value) const {
  return m_percentFees[i] * 0.01 * value + PerThousand(i, value) + m_fixedFees[i] + Commission(i, value);
}

double CHoldingTable::ClosingFees(size_t i, double value) const {
  return m_percentFees[i] * 0.01 * value + PerThousand(i, value) + Commission(i, value);
}

double CHoldingTable::ExitPriceForResult(size_t i, double cost, double openingFees) const {
  const bool isShort = m_shortFlags[i] != 0;
  const double q = static_cast<double>(m_quantities[i]);
  const double factor = m_priceFactors[i];
  const double multiplier = m_multipliers[i];
  const double rate = m_commissionRates[i];
  const bool fractional = HasSlash(m_resultUnits[i]);
  double result = m_exitResults[i];
  if (!(factor < 0 || fractional)) {
    result = Divide(result, factor);
    cost = Divide(cost, factor);
  }
  double exitPrice;
  if (rate > 0) {
    double units = isShort ? q * (1 + rate) : q * (1 - rate);
    if (units <= m_minCommissions[i]) units = m_minCommissions[i];
    const double amount = Divide(isShort ? cost - result - openingFees : cost + result + openingFees, multiplier);
    if (factor < 0)
      exitPrice = Divide(units, amount);
    else if (fractional)
      exitPrice = Divide(amount, units * 0.01);
    else
      exitPrice = Divide(amount, units);
  } else {
    const double perUnit = m_minCommissions[i];
    const double amount =
        Divide(isShort ? cost - result - perUnit - openingFees : cost + result + perUnit + openingFees, multiplier);
    if (factor < 0)
      exitPrice = Divide(q, amount);
    else if (fractional)
      exitPrice = Divide(amount, static_cast<double>(m_quantities[i] / 100));
    else
      exitPrice = Divide(amount, q);
  }
  if (factor > 0 && fractional) {
    const double whole = std::trunc(exitPrice);
    exitPrice = whole + Divide(exitPrice - whole, factor);
  }
  return Finite(exitPrice);
}

double CHoldingTable::ComputeRow(int m) {
  if (m < 0 || m >= GetRowCount()) return 0.0;
  const size_t i = static_cast<size_t>(m);
  const bool isShort = m_shortFlags[i] != 0;

  double cost = 0.0;
  double openingFees = 0.0;
  if (!m_codes[i].empty() || m_quantities[i] > 0 || m_buyPrices[i] > 0) {
    cost = Finite(ValueAt(i, m_buyPrices[i], m_priceUnits[i]));
    openingFees = Finite(OpeningFees(i, cost));
  }

  if (m_exitPrices[i] == 0 && m_exitAmounts[i] == 0) {
    m_exitForResult[i] = 0.0;
    m_exitResults[i] = 0.0;
  } else if (m_exitPrices[i] > 0) {
    const double exitValue = Finite(ValueAt(i, m_exitPrices[i], m_priceUnits[i]));
    const double closing = Finite(ClosingFees(i, exitValue));
    m_exitResults[i] =
        Finite(isShort ? cost - exitValue - closing - openingFees : exitValue - closing - cost - openingFees);
  } else {
    m_exitForResult[i] = ExitPriceForResult(i, cost, openingFees);
  }

  if (m_currentPrices[i] > 0) {
    const double value = Finite(ValueAt(i, m_currentPrices[i], m_priceUnits[i]));
    const double closing = Finite(ClosingFees(i, value));
    double profit;
    if (isShort) {
      m_costTotals[i] = Finite(value + openingFees + closing);
      m_counterValues[i] = cost;
      profit = cost - closing - value - openingFees;
    } else {
      m_costTotals[i] = Finite(cost + openingFees + closing);
      m_counterValues[i] = value;
      profit = value - closing - cost - openingFees;
    }
    m_profits[i] = Finite(profit);
    const double total = m_costTotals[i];
    m_profitPercents[i] = (total > -0.000001 && total < 0.000001) ? 0.0 : Finite(m_profits[i] * 100.0 / total);
  }
  return m_profits[i];
}

void CHoldingTable::ComputeAll() {
  // Every row is computed, whatever the number of pages that show them.
  for (int m = 0; m < GetRowCount(); ++m) {
    try {
      ComputeRow(m);
    } catch (const std::exception& e) {
      WriteLog("holdings: row " + std::to_string(m) + " not computed: " + e.what());
    }
  }
  // A page may detach itself while it repaints: walk a copy.
  const std::vector<CPortfolioGridView*> views = m_views;
  for (CPortfolioGridView* view : views) {
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) continue;
    try {
      view->RefreshGrid();
    } catch (const std::exception& e) {
      WriteLog(std::string("holdings: a portfolio page was not refreshed: ") + e.what());
    }
  }
}
