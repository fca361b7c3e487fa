/*
 * Keeps the positions of a holdings table together with their last computed figures, and saves and
 * loads them. Edits only change the inputs; ComputeRow passes a row through ComputeHolding and
 * stores what comes back, and ComputeAll does so for every row before it repaints the attached
 * views. Loading fills a separate list first, then replaces the rows, recomputes and subscribes
 * again if the table has a watch client id. The views are borrowed pointers, so each must detach
 * before it is destroyed.
 */
#include "shell/holdings/holding_table.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/archive.h"
#include "platform/log.h"
#include "shell/holdings/holding_math.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/watchers/watcher.h"

namespace {

bool HasSlash(const std::string& unit) { return unit.find('/') != std::string::npos; }

// The limit is the one Acceptable enforces on edits, so any text the table accepts can be loaded
// again.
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

const CGuid& HoldingNotes1Tag() {
  static const CGuid tag =
      CGuid::FromFields(0x014B341F, 0x2331, 0x446E, {0xA9, 0xEC, 0xFA, 0x58, 0xB7, 0xB8, 0xD7, 0xAB});
  return tag;
}

const CGuid& HoldingNotes2Tag() {
  static const CGuid tag =
      CGuid::FromFields(0x9ED55D26, 0xB968, 0x44CB, {0x9E, 0x73, 0xF4, 0xC9, 0x9E, 0xCB, 0x63, 0xC3});
  return tag;
}

CHoldingTable::CHoldingTable(bool takeWatchClientId) {
  if (takeWatchClientId) {
    if (CWatcherList* list = GetWatcherList()) m_watchClientId = list->NextClientId();
  }
}

// Whatever took an item client id (a page may subscribe a table that has no
// watch client id) leaves no watcher behind for a table that is gone.
CHoldingTable::~CHoldingTable() {
  Unsubscribe();
  // Moving the list out first lets a view call DetachView from its notification without disturbing
  // this loop.
  const std::vector<CPortfolioGridView*> views = std::move(m_views);
  for (CPortfolioGridView* view : views) view->OnHoldingTableGone();
}

// Checks all that the archive form limits. The quantity matters most: Serialize narrows it to 32
// bits without a check of its own.
bool CHoldingTable::Acceptable(const CHoldingRow& row) {
  const size_t limit = kMaxTextLength;
  return FitsArchive(row.quantity) && row.code.size() <= limit && row.priceUnit.size() <= limit &&
         row.resultUnit.size() <= limit && row.notes1.size() <= limit && row.notes2.size() <= limit;
}

bool CHoldingTable::AddRow(const CHoldingRow& row) {
  if (!Acceptable(row) || GetRowCount() >= kMaxRows) return false;
  // The computed figures of a new row are 0 until ComputeRow or ComputeAll runs.
  m_rows.push_back(Entry{row});
  return true;
}

bool CHoldingTable::SetRow(int m, const CHoldingRow& row) {
  if (m < 0 || m >= GetRowCount() || !Acceptable(row)) return false;
  // Only the inputs are replaced. The figures of the previous inputs stay readable until the row
  // is computed again.
  m_rows[static_cast<size_t>(m)].row = row;
  return true;
}

bool CHoldingTable::RemoveRow(int m) {
  if (m < 0 || m >= GetRowCount()) return false;
  // Later rows move up by one, so row indexes kept elsewhere are no longer valid.
  m_rows.erase(m_rows.begin() + m);
  return true;
}

// at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and is
// caught the same way.
CHoldingRow CHoldingTable::GetRow(int m) const { return m_rows.at(static_cast<size_t>(m)).row; }

void CHoldingTable::ClearRows() { m_rows.clear(); }

// Loading passes false so that the pages stay attached and are repainted with the new rows.
void CHoldingTable::Clear(bool detachViews) {
  Unsubscribe();
  ClearRows();
  if (detachViews) m_views.clear();
}

void CHoldingTable::Subscribe() {
  // One id serves the table for its whole life, so repeated calls take no further ids.
  if (m_itemClientId) return;
  if (CQuoteItemTable* items = GetQuoteItemTable()) m_itemClientId = items->NextClientId();
}

void CHoldingTable::Unsubscribe() {
  // Without the data managers (not logged in) there is nothing to remove.
  if (!m_itemClientId) return;
  // The id is removed from both tables but kept here, so GetItemClientId still returns it and a
  // later Subscribe takes no new one.
  if (CQuoteItemTable* items = GetQuoteItemTable()) items->RemoveClient(*m_itemClientId);
  if (CFieldSubscriptionTable* fields = GetFieldSubscriptionTable()) fields->RemoveClient(*m_itemClientId);
}

void CHoldingTable::AttachView(CPortfolioGridView* view) {
  // A view attached twice is listed once, so it is repainted once per ComputeAll and one
  // DetachView removes it.
  if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CHoldingTable::DetachView(CPortfolioGridView* view) { std::erase(m_views, view); }

// ---- archive ----

void CHoldingTable::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The order of the writes is the file format. The reading half below must follow it field by
    // field, and kMinRowBytes must match it.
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
    // Notes follow all the rows in tagged sections of their own, one text per row in row order, so
    // the row layout itself does not contain them.
    ar.WriteGuid(HoldingNotes1Tag());
    for (const Entry& e : m_rows) ar.WriteString(e.row.notes1);
    ar.WriteGuid(HoldingNotes2Tag());
    for (const Entry& e : m_rows) ar.WriteString(e.row.notes2);
    return;
  }

  const int32_t count = ar.ReadInt();
  // Checked before the allocation, so a false count cannot reserve memory the data could never
  // fill. A row takes at least 141 bytes, so a count of 1000 needs 141000 bytes left.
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
  if (ar.ReadGuidTag(HoldingNotes1Tag()))
    for (Entry& r : rows) r.row.notes1 = ReadBoundedText(ar);
  if (ar.ReadGuidTag(HoldingNotes2Tag()))
    for (Entry& r : rows) r.row.notes2 = ReadBoundedText(ar);

  // Everything was read: only now does the table change.
  Clear(false);
  m_rows = std::move(rows);
  // Cost total, counter value and percentage are not archived and come from this pass. A row
  // without a current price keeps its archived profit, while those three stay 0.
  ComputeAll();
  if (m_watchClientId && GetQuoteItemTable()) Subscribe();
}

// ---- computation ----

double CHoldingTable::ComputeRow(int m) {
  if (m < 0 || m >= GetRowCount()) return 0.0;
  Entry& e = m_rows[static_cast<size_t>(m)];
  const CHoldingRow& r = e.row;
  CHoldingTerms t;
  t.quantity = r.quantity;
  t.isShort = r.shortFlag != 0;
  t.hasCode = !r.code.empty();
  t.openPrice = r.buyPrice;
  t.currentPrice = r.currentPrice;
  t.exitPrice = r.exitPrice;
  t.exitAmount = r.exitAmount;
  t.minCommission = r.minCommission;
  t.commissionRate = r.commissionRate;
  t.commissionMode = r.commissionMode;
  t.perThousandFee = r.perThousandFee;
  t.percentFee = r.percentFee;
  t.fixedFee = r.fixedFee;
  t.multiplier = r.multiplier;
  t.priceFactor = r.priceFactor;
  t.fractionalPrice = HasSlash(r.priceUnit);
  t.fractionalResult = HasSlash(r.resultUnit);
  // The old figures go in because ComputeHolding leaves some of them alone: without a current
  // price, the profit and cost figures keep their last values.
  CHoldingFigures f{e.exitForResult, r.exitResult, e.costTotal, e.counterValue, e.profit, e.profitPercent};
  ComputeHolding(t, f);
  e.exitForResult = f.exitForResult;
  // The exit result is both input and output, so it goes back into the row. A result computed from
  // an exit price overwrites the wanted one; with neither exit price nor exit amount it becomes 0.
  e.row.exitResult = f.exitResult;
  e.costTotal = f.costTotal;
  e.counterValue = f.counterValue;
  e.profit = f.profit;
  e.profitPercent = f.profitPercent;
  return e.profit;
}

void CHoldingTable::ComputeAll() {
  // Every row is computed, whatever the number of pages that show them.
  for (int m = 0; m < GetRowCount(); ++m) {
    // Caught per row, so the rows after a failing one are still computed and the views are still
    // refreshed.
    try {
      ComputeRow(m);
    } catch (const std::exception& e) {
      WriteLog("holdings: row " + std::to_string(m) + " not computed: " + e.what());
    }
  }
  // A page may detach itself while it repaints: walk a copy.
  const std::vector<CPortfolioGridView*> views = m_views;
  for (CPortfolioGridView* view : views) {
    // An earlier refresh may have detached this view and destroyed it. The pointer is only
    // compared here and is not used unless it is still listed.
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) continue;
    try {
      view->RefreshGrid();
    } catch (const std::exception& e) {
      WriteLog(std::string("holdings: a portfolio page was not refreshed: ") + e.what());
    }
  }
}
