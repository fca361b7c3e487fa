/*
 * Shows four horizontal levels that live quote fields feed, so no value is computed from bars.
 * SetStudyData ends the old subscription and puts one watcher per field into one of two tables,
 * chosen by the symbol's type letter. An update then runs from COHLPWatcher::OnItemValue to
 * OnLiveValue, which stores the level, merges the scale range again and asks for a redraw. Client
 * id and life token tie watchers to their subscription: the id finds them again for removal, and a
 * renewed token cuts older ones off from the study.
 */
#include "studies/indicators/study_ohlp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/format.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"

namespace {

// A sum of the four levels below this counts as no data: no range is merged and no line is drawn.
constexpr double kEpsilon = 0.00001;
// A text must parse to more than this, so "0" is rejected and the level keeps its former value.
constexpr double kSmallestValue = 0.0000001;
constexpr const char* kLabels[CStudyOHLP::kLevels] = {"Open", "High", "Low", "P.Close"};
constexpr CStudyLineStyle kInitialStyles[CStudyOHLP::kLevels] = {
    {0, 1, 0, 0, 0}, {23, 1, 0, 0, 0}, {5, 1, 0, 0, 0}, {2, 1, 0, 0, 0}};
// {DE0D06DA-0422-4422-B318-9A613FA5906D}
const CGuid kTag = CGuid::FromFields(0xDE0D06DA, 0x0422, 0x4422, {0xB3, 0x18, 0x9A, 0x61, 0x3F, 0xA5, 0x90, 0x6D});
constexpr int kHiddenLineType = 5;

// Guards values read from an archive: a single NaN would make Sum() NaN and defeat the comparisons
// built on it.
double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// The position in kFieldIds is the level index: field 144 gives 1 (kHigh), an unlisted field gives
// -1.
int LevelOfField(uint16_t fieldId) {
  for (int n = 0; n < CStudyOHLP::kLevels; ++n)
    if (CStudyOHLP::kFieldIds[n] == fieldId) return n;
  return -1;
}

// The record of a symbol and whether its fields go through the option table.
const CSymbolRecord* FindRecord(const std::string& symbol) {
  // Null for an empty symbol, a missing directory or an unknown symbol; the callers then leave the
  // subscriptions as they are.
  if (symbol.empty()) return nullptr;
  const CSymbolDirectory* directory = GetSymbolDirectory();
  return directory ? directory->FindHistoryRecord(symbol) : nullptr;
}

}  // namespace

bool CStudyOHLP::ParseLevelText(const std::string& text, double& value) {
  double parsed = 0.0;
  // Locale-independent; a text that is not a finite number is ignored.
  if (!ParseDouble(text, parsed) || !std::isfinite(parsed) || !(parsed > kSmallestValue)) return false;
  // Written on success alone, so a rejected text leaves the caller's value untouched.
  value = parsed;
  return true;
}

void COHLPWatcher::SetStudy(CStudyOHLP* study) {
  m_pStudy = study;
  // With no study the token is an empty weak pointer, which counts as expired, so GetStudy returns
  // null.
  m_alive = study ? study->GetLifeToken() : std::weak_ptr<const int>();
}

// Parses the text just to filter it: a rejected one causes neither a new range nor a redraw.
// OnLiveValue gets the raw text and parses it again.
int COHLPWatcher::OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) {
  double parsed = 0.0;
  CStudyOHLP* study = GetStudy();
  if (study && CStudyOHLP::ParseLevelText(value, parsed)) study->OnLiveValue(itemText, fieldId, updateKind, value);
  return 0;
}

CStudyOHLP::CStudyOHLP() { Init(); }

CStudyOHLP::CStudyOHLP(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  Init();
}

CStudyOHLP::~CStudyOHLP() {
  // The tables' watchers point at this study: take them all back.
  Unsubscribe();
}

void CStudyOHLP::Init() {
  m_type = kType;
  // The framework's value lines stay unused; the levels live in m_levels.
  m_lineCount = 0;
  for (int n = 0; n < kLevels; ++n) m_levels[static_cast<size_t>(n)] = {0.0, kInitialStyles[n]};
  LoadDefaultStyles();
}

// Serves as a test for data, not as a figure: live values are positive, and levels still waiting
// for one add zero.
double CStudyOHLP::Sum() const {
  double sum = 0.0;
  for (const CPivotLevel& level : m_levels) sum += level.value;
  return sum;
}

// ---- subscriptions ----

void CStudyOHLP::SetStudyData() {
  ClearValues();
  if (!AreDataManagersReady() || !m_pSeries) return;
  const std::string& symbol = m_pSeries->GetSymbol();
  if (!m_symbol.empty() && symbol != m_symbol) {
    // The old symbol's levels are not this symbol's: nothing is drawn until
    // the new fields arrive. (A study read from a file watches nothing yet
    // and shows its saved values until live ones come.)
    for (CPivotLevel& level : m_levels) level.value = 0.0;
  }
  // Must run before m_clientId changes, because the watchers to be removed were made with the old
  // id. It also renews the life token that the new watchers are about to take.
  Unsubscribe();
  m_symbol = symbol;
  if (CQuoteItemTable* table = GetQuoteItemTable()) m_clientId = table->NextClientId();
  StartWatching(m_symbol);
}

void CStudyOHLP::StartWatching(const std::string& symbol) {
  const CSymbolRecord* record = FindRecord(symbol);
  if (!record) return;
  const std::string code = record->GetCode();
  // Makes a fresh watcher per field, since the table takes ownership of it. It carries the current
  // client id and life token, so both have to be set before this runs.
  const auto make = [this] {
    auto watcher = std::make_unique<COHLPWatcher>(m_clientId);
    watcher->SetStudy(this);
    return watcher;
  };
  if (record->GetTypeLetter() == 'O') {
    CFieldSubscriptionTable* table = GetFieldSubscriptionTable();
    if (!table) return;
    m_subscribedCode = code;
    m_pOptionTable = table;
    for (const uint16_t field : kFieldIds) table->Watch(code, field, make());
    return;
  }
  CQuoteItemTable* table = GetQuoteItemTable();
  if (!table) return;
  m_subscribedCode = code;
  m_pItemTable = table;
  for (const uint16_t field : kFieldIds) table->WatchField(code, field, make());
}

void CStudyOHLP::Unsubscribe() {
  // Any watcher the tables keep after this (a detach that could not find its
  // record) stays silent.
  m_lifeToken = std::make_shared<const int>(0);
  // A watcher without a study, made to carry the client id to the removal calls.
  const COHLPWatcher probe(m_clientId);
  // A table made since (a new connection) never held this subscription.
  if (m_pOptionTable && m_pOptionTable == GetFieldSubscriptionTable())
    for (const uint16_t field : kFieldIds) m_pOptionTable->Unwatch(m_subscribedCode, field, probe);
  // The stored pointer is compared with the current table before use, so a table that has been
  // replaced is not dereferenced.
  if (m_pItemTable && m_pItemTable == GetQuoteItemTable())
    for (const uint16_t field : kFieldIds) m_pItemTable->UnwatchField(m_subscribedCode, field, probe);
  // With both pointers cleared, a second call, such as the destructor's, finds nothing to remove.
  m_pOptionTable = nullptr;
  m_pItemTable = nullptr;
  m_subscribedCode.clear();
}

// Unlike Unsubscribe, this looks the symbol up in the directory again and keeps the life token.
// The table pointer is cleared only when the code is that of the current subscription, so that
// Unsubscribe does not remove the same watchers twice.
void CStudyOHLP::StopWatching(const std::string& symbol) {
  const CSymbolRecord* record = FindRecord(symbol);
  if (!record) return;
  const std::string code = record->GetCode();
  const COHLPWatcher probe(m_clientId);
  if (record->GetTypeLetter() == 'O') {
    CFieldSubscriptionTable* table = GetFieldSubscriptionTable();
    if (!table) return;
    for (const uint16_t field : kFieldIds) table->Unwatch(code, field, probe);
    if (table == m_pOptionTable && code == m_subscribedCode) m_pOptionTable = nullptr;
    return;
  }
  CQuoteItemTable* table = GetQuoteItemTable();
  if (!table) return;
  for (const uint16_t field : kFieldIds) table->UnwatchField(code, field, probe);
  if (table == m_pItemTable && code == m_subscribedCode) m_pItemTable = nullptr;
}

// A field outside kFieldIds changes no level, but the range and the redraw still follow. The view
// may be absent.
void CStudyOHLP::OnLiveValue(const std::string& /*key*/, uint16_t fieldId, int /*updateKind*/,
                             const std::string& value) {
  const int level = LevelOfField(fieldId);
  double parsed = 0.0;
  if (level >= 0 && ParseLevelText(value, parsed)) m_levels[static_cast<size_t>(level)].value = parsed;
  SetNeedRecalc(false);
  CalcMinMax();
  if (IChartStudyView* view = GetView()) view->Redraw(1);
}

// A new bar changes none of the levels, so nothing is computed from it.
void CStudyOHLP::AddBar(const CPriceBar& /*bar*/, int32_t /*position*/) { CheckMinder(); }

// ---- scale and drawing ----

void CStudyOHLP::CalcMinMax() {
  if (!m_pSeries || Sum() < kEpsilon) return;
  double maxValue = 0.0;
  double minValue = 1e20;
  // Levels 101, 105, 99 and 100 with a multiplier of 1 give MergeRange 105 and 99; with the second
  // one hidden it gets 101 and 99.
  for (const CPivotLevel& level : m_levels) {
    if (level.style.lineType == kHiddenLineType) continue;
    const double v = level.value * m_multiplier;
    maxValue = std::max(maxValue, v);
    minValue = std::min(minValue, v);
  }
  pivot_levels::MergeRange(*this, maxValue, minValue);
}

void CStudyOHLP::Draw(CChartDC& dc) {
  if (!m_pChart) return;
  double low = 0.0;
  double high = 0.0;
  const bool bounded = pivot_levels::SingleSideBounds(*this, low, high);
  if (!(Sum() > kEpsilon)) return;
  const IChartStudyView* view = GetView();
  if (view && view->GetSelectedObject() == this) DrawSelectionHandles(dc, 0);
  for (CPivotLevel& level : m_levels) {
    // Both comparisons are strict, so a level lying exactly on a bound is left out.
    if (bounded && !(low < level.value && level.value < high)) continue;
    dc.Save();
    pivot_levels::SelectLevelPen(dc, level);
    m_pChart->DrawValueLine(dc, level.value, m_scaleSide);
    dc.Restore();
  }
}

// The first level less than 3 pixels away wins, in level order: a line at y 200 is hit from 198 to
// 202, at any x. The hit level and point are kept for DrawSelectionHandles, and a miss resets
// both.
bool CStudyOHLP::HitTest(CChartPoint point, int32_t /*bar*/) {
  if (!m_pChart) return false;
  for (int n = 0; n < kLevels; ++n) {
    const int32_t y = m_pChart->ValueToY(m_levels[static_cast<size_t>(n)].value, ValueSide());
    if (std::abs(point.y - y) < 3) {
      m_dragLevel = n;
      m_dragPoint = point;
      return true;
    }
  }
  m_dragLevel = -1;
  m_dragPoint = {-1, -1};
  return false;
}

// The handle keeps the x of the click but takes its y from the level's present value, so it
// follows the line when a quote or the scale moves it. After a miss the point is -1 and nothing is
// drawn.
void CStudyOHLP::DrawSelectionHandles(CChartDC& dc, int /*flag*/) {
  if (!m_pChart || m_dragPoint.x < 0 || m_dragPoint.y < 0) return;
  if (m_dragLevel >= 0 && m_dragLevel < kLevels)
    m_dragPoint.y = m_pChart->ValueToY(m_levels[static_cast<size_t>(m_dragLevel)].value, ValueSide());
  DrawSelectHandle(dc, m_dragPoint.x, m_dragPoint.y);
}

// The bar arguments are ignored because the levels belong to no bar. x moves on by the width of
// each text, so the caller can continue behind the legend.
void CStudyOHLP::DrawLegend(CChartDC& dc, int32_t /*bar*/, bool /*useBar*/, int32_t& x, int32_t y) {
  for (int n = 0; n < kLevels; ++n) {
    CPivotLevel& level = m_levels[static_cast<size_t>(n)];
    char text[96];
    std::snprintf(text, sizeof text, "%s %.*f  ", kLabels[n], pivot_levels::LegendDecimals(level.value), level.value);
    dc.Save();
    pivot_levels::SelectLevelPen(dc, level);
    dc.TextOut(x, y, text);
    dc.Restore();
    x += dc.GetTextExtent(text).cx;
  }
}

// ---- styles, properties, file ----

void CStudyOHLP::SetLevelStyles(const CStudyLineStyle* styles, int count) {
  if (!styles) return;
  for (int n = 0; n < std::min(count, static_cast<int>(kLevels)); ++n)
    m_levels[static_cast<size_t>(n)].style = styles[n];
}

void CStudyOHLP::LoadDefaultStyles() { pivot_levels::LoadStyles(kType, m_levels.data(), kLevels); }

void CStudyOHLP::SaveDefaultStyles() { pivot_levels::SaveStyles(kType, m_levels.data(), kLevels); }

// The base class works on m_lineStyles, so the level styles are copied there first and copied back
// only if it returns true; otherwise the levels keep their styles.
bool CStudyOHLP::Properties() {
  for (int n = 0; n < kLevels; ++n) m_lineStyles[static_cast<size_t>(n)] = m_levels[static_cast<size_t>(n)].style;
  if (!CStudy::Properties()) return false;
  for (int n = 0; n < kLevels; ++n) m_levels[static_cast<size_t>(n)].style = m_lineStyles[static_cast<size_t>(n)];
  return true;
}

// Stores the base block, the tag, then value, colour, width and line type per level. Without the
// tag the values alone are read and the styles stay as they were.
void CStudyOHLP::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteGuid(kTag);
    for (const CPivotLevel& level : m_levels) {
      ar.WriteDouble(level.value);
      ar.WriteShort(static_cast<int16_t>(level.style.color));
      ar.WriteShort(level.style.width);
      ar.WriteShort(static_cast<int16_t>(level.style.lineType));
    }
    return;
  }
  if (!ar.ReadGuidTag(kTag)) {
    // The older block: the four values alone.
    for (CPivotLevel& level : m_levels) level.value = FiniteOrZero(ar.ReadDouble());
    return;
  }
  // The reads follow the order of the storing branch exactly; a field moved in one branch alone
  // would shift all that comes after it.
  for (CPivotLevel& level : m_levels) {
    level.value = FiniteOrZero(ar.ReadDouble());
    level.style.color = ar.ReadShort();
    level.style.width = ar.ReadShort();
    level.style.lineType = ar.ReadShort();
  }
}
