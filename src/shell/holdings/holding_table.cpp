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

bool CHoldingTable::AddRow(const CHoldingRow& row) {
  if (!Acceptable(row) || GetRowCount() >= kMaxRows) return false;
  m_rows.push_back(Entry{row});
  return true;
}

bool CHoldingTable::SetRow(int m, const CHoldingRow& row) {
  if (m < 0 || m >= GetRowCount() || !Acceptable(row)) return false;
  m_rows[static_cast<size_t>(m)].row = row;
  return true;
}

bool CHoldingTable::RemoveRow(int m) {
  if (m < 0 || m >= GetRowCount()) return false;
  m_rows.erase(m_rows.begin() + m);
  return true;
}

CHoldingRow CHoldingTable::GetRow(int m) const { return m_rows.at(static_cast<size_t>(m)).row; }

void CHoldingTable::ClearRows() { m_rows.clear(); }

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
    ar.WriteInt(static_cast<int32_t>(m_rows.size()));
    for (const Entry& e : m_rows) {
      const CHoldingRow& row = e.row;
      ar.WriteString(row.code);
      ar.WriteInt(row.shortFlag);
      // Rows only take quantities that fit (AddRow / SetRow), so this keeps the value.
      ar.WriteInt(static_cast<int32_t>(row.quantity));
      ar.WriteDouble(row.buyPrice);
      ar.WriteDouble(e.exitForResult);
      ar.WriteDouble(row.currentPrice);
      ar.WriteDouble(e.profit);
      ar.WriteDouble(row.minCommission);
      ar.WriteDouble(row.commissionRate);
      ar.WriteDouble(row.extraDouble);
      ar.WriteDouble(row.fixedFee);
      ar.WriteDouble(row.exitResult);
      ar.WriteDouble(row.multiplier);
      ar.WriteDouble(row.priceFactor);
      ar.WriteInt(row.extraInt);
      ar.WriteDouble(row.perThousandFee);
      ar.WriteDouble(row.percentFee);
      ar.WriteWord(row.extraWord);
      ar.WriteDouble(row.exitPrice);
      ar.WriteDouble(row.exitAmount);
      ar.WriteString(row.priceUnit);
      ar.WriteString(row.resultUnit);
      ar.WriteInt(row.commissionMode);
    }
    ar.WriteGuid(Notes1Tag());
    for (const Entry& e : m_rows) ar.WriteString(e.row.notes1);
    ar.WriteGuid(Notes2Tag());
    for (const Entry& e : m_rows) ar.WriteString(e.row.notes2);
    return;
  }

  const int32_t count = ar.ReadInt();
  if (count < 0 || count > kMaxRows || static_cast<size_t>(count) * kMinRowBytes > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, "holdings: bad row count");
  std::vector<Entry> rows(static_cast<size_t>(count));
  for (Entry& r : rows) {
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
    for (Entry& r : rows) r.row.notes1 = ReadBoundedText(ar);
  if (ar.ReadGuidTag(Notes2Tag()))
    for (Entry& r : rows) r.row.notes2 = ReadBoundedText(ar);

  // Everything was read: only now does the table change.
  Clear(false);
  m_rows = std::move(rows);
  ComputeAll();
  if (m_watchClientId && GetQuoteItemTable()) Subscribe();
}

// ---- computation ----

namespace {

// The value of the row at price p, fractional when `unit` holds a "/".
double ValueAt(const CHoldingRow& r, double p, const std::string& unit) {
  const double q = static_cast<double>(r.quantity);
  if (r.priceFactor < 0) return Divide(q, p) * r.multiplier;
  if (!HasSlash(unit)) return q * p * r.priceFactor * r.multiplier;
  // Fractional prices: the digits after the point count in units of the factor.
  const double whole = std::trunc(p);
  return (whole + r.priceFactor * (p - whole)) * q * 0.01 * r.multiplier;
}

double Commission(const CHoldingRow& r, double value) {
  switch (r.commissionMode) {
    case 0:
      if (r.commissionRate > 0) return std::max(value * r.commissionRate, r.minCommission);
      return 0.0;
    case 1: return static_cast<double>(r.quantity) * r.minCommission;
    default: return 0.0;
  }
}

double PerThousand(const CHoldingRow& r, double value) {
  // Every started thousand of the value is charged.
  double thousands = std::trunc(value * 0.001);
  if (value - thousands * 1000.0 > 0) thousands += 1.0;
  return thousands * r.perThousandFee;
}

double OpeningFees(const CHoldingRow& r, double value) {
  return r.percentFee * 0.01 * value + PerThousand(r, value) + r.fixedFee + Commission(r, value);
}

double ClosingFees(const CHoldingRow& r, double value) {
  return r.percentFee * 0.01 * value + PerThousand(r, value) + Commission(r, value);
}

double ExitPriceForResult(const CHoldingRow& r, double cost, double openingFees) {
  const bool isShort = r.shortFlag != 0;
  const double q = static_cast<double>(r.quantity);
  const double factor = r.priceFactor;
  const double multiplier = r.multiplier;
  const double rate = r.commissionRate;
  const bool fractional = HasSlash(r.resultUnit);
  double result = r.exitResult;
  if (!(factor < 0 || fractional)) {
    result = Divide(result, factor);
    cost = Divide(cost, factor);
  }
  double exitPrice;
  if (rate > 0) {
    double units = isShort ? q * (1 + rate) : q * (1 - rate);
    if (units <= r.minCommission) units = r.minCommission;
    const double amount = Divide(isShort ? cost - result - openingFees : cost + result + openingFees, multiplier);
    if (factor < 0)
      exitPrice = Divide(units, amount);
    else if (fractional)
      exitPrice = Divide(amount, units * 0.01);
    else
      exitPrice = Divide(amount, units);
  } else {
    const double perUnit = r.minCommission;
    const double amount =
        Divide(isShort ? cost - result - perUnit - openingFees : cost + result + perUnit + openingFees, multiplier);
    if (factor < 0)
      exitPrice = Divide(q, amount);
    else if (fractional)
      exitPrice = Divide(amount, static_cast<double>(r.quantity / 100));
    else
      exitPrice = Divide(amount, q);
  }
  if (factor > 0 && fractional) {
    const double whole = std::trunc(exitPrice);
    exitPrice = whole + Divide(exitPrice - whole, factor);
  }
  return Finite(exitPrice);
}

}  // namespace

double CHoldingTable::ComputeRow(int m) {
  if (m < 0 || m >= GetRowCount()) return 0.0;
  Entry& e = m_rows[static_cast<size_t>(m)];
  CHoldingRow& r = e.row;
  const bool isShort = r.shortFlag != 0;

  double cost = 0.0;
  double openingFees = 0.0;
  if (!r.code.empty() || r.quantity > 0 || r.buyPrice > 0) {
    cost = Finite(ValueAt(r, r.buyPrice, r.priceUnit));
    openingFees = Finite(OpeningFees(r, cost));
  }

  if (r.exitPrice == 0 && r.exitAmount == 0) {
    e.exitForResult = 0.0;
    r.exitResult = 0.0;
  } else if (r.exitPrice > 0) {
    const double exitValue = Finite(ValueAt(r, r.exitPrice, r.priceUnit));
    const double closing = Finite(ClosingFees(r, exitValue));
    r.exitResult =
        Finite(isShort ? cost - exitValue - closing - openingFees : exitValue - closing - cost - openingFees);
  } else {
    e.exitForResult = ExitPriceForResult(r, cost, openingFees);
  }

  if (r.currentPrice > 0) {
    const double value = Finite(ValueAt(r, r.currentPrice, r.priceUnit));
    const double closing = Finite(ClosingFees(r, value));
    double profit;
    if (isShort) {
      e.costTotal = Finite(value + openingFees + closing);
      e.counterValue = cost;
      profit = cost - closing - value - openingFees;
    } else {
      e.costTotal = Finite(cost + openingFees + closing);
      e.counterValue = value;
      profit = value - closing - cost - openingFees;
    }
    e.profit = Finite(profit);
    const double total = e.costTotal;
    e.profitPercent = (total > -0.000001 && total < 0.000001) ? 0.0 : Finite(e.profit * 100.0 / total);
  }
  return e.profit;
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
