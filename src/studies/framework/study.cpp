#include "studies/framework/study.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/format.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/study_params.h"

namespace {

// The run's study counter: the first study made gets 1.
uint16_t g_studyCounter = 0;
CStudyWindows* g_studyWindows = nullptr;

constexpr int kUnknownNameId = 10607;

void SetFirstStyles(StudyLineStyles& styles) {
  for (size_t n = 0; n < 5; ++n) styles[n] = CStudyLineStyle{2, 1, 0, 23, 0};
}

bool IsStyleLine(int n) { return n >= 0 && n < kStudyMaxLines; }

}  // namespace

CStudyWindows* GetStudyWindows() { return g_studyWindows; }
void SetStudyWindows(CStudyWindows* windows) { g_studyWindows = windows; }

void CStudyStyleData::SetLineName(int line, const std::string& name) {
  if (line < 0) return;
  if (m_lineNames.size() <= static_cast<size_t>(line)) m_lineNames.resize(static_cast<size_t>(line) + 1);
  m_lineNames[static_cast<size_t>(line)] = name;
}

CStudy::CStudy() : CStudy(nullptr, nullptr, 0) {}

CStudy::CStudy(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CChartStudy(chart, series, seriesIndex) {
  m_type = 500;
  m_scaleSide = 11;
  m_needRecalc = 1;
  m_instanceId = ++g_studyCounter;
  SetFirstStyles(m_lineStyles);
  if (g_studyWindows) m_pNoticeDlg = g_studyWindows->MakeNoticeDlg();
  // The alerts use it without asking: a window layer that gives none still
  // leaves the plain object.
  if (!m_pNoticeDlg) m_pNoticeDlg = std::make_unique<CMinderNoticeDlg>();
  // Unticking "Show on Next" ends this study's notices until its alert page
  // turns them on again. The notice goes with the study.
  m_pNoticeDlg->SetShowOnNextHandler([this](bool on) { m_popupNotice = on ? 1 : 0; });
}

CStudy::~CStudy() = default;

IChartStudyView* CStudy::GetView() const { return m_pChart ? m_pChart->GetStudyView() : nullptr; }

std::string CStudy::GetTitle() const { return LoadResString(kUnknownNameId); }

bool CStudy::Properties() {
  CStudyWindows* windows = GetStudyWindows();
  if (!windows) return false;
  std::unique_ptr<CStudyParamData> params = CreateParamData();
  return windows->RunStudySheet(*this, params.get());
}

void CStudy::InitStylePage(CStudyStyleData& page) {
  BuildLineNames();
  for (size_t n = 0; n < m_lineNames.size(); ++n) page.SetLineName(static_cast<int>(n), m_lineNames[n]);
}

void CStudy::Draw(CChartDC& dc) {
  for (int line = 0; line < m_lineCount && line < kStudyMaxLines; ++line) DrawLine(dc, line);
}

bool CStudy::IsPricedSeries() const {
  if (!m_pSeries) return false;
  const int kind = m_pSeries->GetPeriod().GetKind();
  return kind != 17 && kind != 18;
}

void CStudy::DrawIfPriced(CChartDC& dc) {
  if (IsPricedSeries()) CStudy::Draw(dc);
}

bool CStudy::HitTest(CChartPoint point, int32_t bar) {
  CStudy* out = nullptr;
  return HitTest(point, bar, out) != 0;
}

// ---- accessors ----

void CStudy::SetDisplacement(int32_t bars, double percent) {
  m_displacement = bars;
  m_multiplier = 1.0 + percent * 0.01;
}

void CStudy::SetPriceField(int32_t field) {
  if (m_pSeries) {
    const int32_t kind = m_pSeries->GetPeriod().GetKind();
    if (kind == 17 || kind == 18) {
      m_priceField = 3;
      return;
    }
  }
  m_priceField = field;
}

// ---- line styles ----

ChartColor CStudy::GetLineColor(int n) {
  if (!IsStyleLine(n)) return 0;
  int index = m_lineStyles[static_cast<size_t>(n)].color;
  const COLORREF colour = ColorFromIndex(index);
  m_lineStyles[static_cast<size_t>(n)].color = index;
  return static_cast<ChartColor>(colour);
}

int32_t CStudy::GetLineColorIndex(int n) const { return IsStyleLine(n) ? GetStyle(n).color : 0; }
int16_t CStudy::GetLineWidth(int n) const { return IsStyleLine(n) ? GetStyle(n).width : 1; }
int32_t CStudy::GetLineType(int n) const { return IsStyleLine(n) ? GetStyle(n).lineType : 0; }

void CStudy::SetLineColorIndex(int n, int32_t index) {
  if (!IsStyleLine(n)) return;
  Style(n).color = index;
  SaveDefaultStyles();
}

void CStudy::SetLineWidth(int n, int16_t width) {
  if (!IsStyleLine(n)) return;
  Style(n).width = width;
  SaveDefaultStyles();
}

void CStudy::GetLineStyle(CStudyLineStyle& style, int n) const {
  if (n >= 0 && n < 5) style = GetStyle(n);
}

void CStudy::SetLineStyle(const CStudyLineStyle& style, int n) {
  if (n >= 0 && n < 5) Style(n) = style;
}

void CStudy::SetLineStyles(const CStudyLineStyle styles[5]) {
  for (int n = 0; n < 5; ++n) Style(n) = styles[n];
}

void CStudy::SetSingleHorizonLine(std::vector<CHorizonLine>& lines, double value) {
  ::SetSingleHorizonLine(lines, value);
}

void CStudy::LoadDefaultStyles() {
  int lineCount = m_lineCount;
  std::vector<CHorizonLine> unused;
  GetStudyDefaultStyles(AppSettings(), m_type, m_lineStyles, unused, lineCount);
}

void CStudy::SaveDefaultStyles() { StoreStudyDefaultStyles(AppSettings(), m_type, m_lineStyles); }

void CStudy::SaveStyleSettings() {
  SaveDefaultStyles();
  AppSettings().SaveStudyStyles();
}

// ---- computation support ----

void CStudy::ClearValues() {
  m_window.clear();
  // The storage stays: a recompute fills lines of about the same length.
  for (CStudyValueArray& line : m_values) line.clear();
}

int CStudy::FindBarIndex(int line, int32_t bar) const {
  if (!IsStyleLine(line)) return -1;
  const CStudyValueArray& values = GetValues(line);
  if (values.empty()) return -1;
  int lo = 0;
  int hi = static_cast<int>(values.size()) - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int32_t at = values[static_cast<size_t>(mid)].bar;
    if (at > bar) {
      hi = mid - 1;
    } else if (at < bar) {
      lo = mid + 1;
    } else {
      return mid;
    }
  }
  return hi;
}

bool CStudy::FindBarIndexExact(int line, int32_t bar, int& position) const {
  position = -1;
  if (!IsStyleLine(line)) return false;
  const CStudyValueArray& values = GetValues(line);
  int lo = 0;
  int hi = static_cast<int>(values.size()) - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int32_t at = values[static_cast<size_t>(mid)].bar;
    if (at > bar) {
      hi = mid - 1;
    } else if (at < bar) {
      lo = mid + 1;
    } else {
      position = mid;
      return true;
    }
  }
  return false;
}

double CStudy::GetValueAt(int line, int32_t bar) const {
  // Only an exact bar has a value: a near match would read the next bar's.
  int exact = -1;
  if (!FindBarIndexExact(line, bar, exact)) return 0.0;
  // 64 bits: the displacement comes from files and may be anything.
  const int64_t position = static_cast<int64_t>(exact) - m_displacement;
  const CStudyValueArray& values = GetValues(line);
  if (position < 0 || position >= static_cast<int64_t>(values.size())) return 0.0;
  return values[static_cast<size_t>(position)].value;
}

int CStudy::GetFirstVisibleIndex(int line) const {
  const IChartStudyView* view = GetView();
  if (!view || !IsStyleLine(line)) return 0;
  const int32_t first = view->GetFirstVisibleBar();
  if (first < 0) return 0;
  const int64_t count = static_cast<int64_t>(GetValues(line).size());
  int64_t index = static_cast<int64_t>(FindBarIndex(line, first)) - m_displacement;
  if (index > count - 1) index = count - 1;
  if (index < 0) index = 0;
  return static_cast<int>(index);
}

int CStudy::GetLastVisibleIndex(int line) const {
  if (!IsStyleLine(line)) return -1;
  const int count = static_cast<int>(GetValues(line).size());
  const IChartStudyView* view = GetView();
  if (count - 1 < 0 || !view) return count - 1;
  int64_t last = view->GetLastVisibleBar();
  // Ichimoku's lead lines run into the empty right margin.
  if (m_type == kStudyTypeIchimoku) last += static_cast<int64_t>(view->GetRightMargin()) - 5;
  if (last < 0) return count - 1;
  const int32_t bar = last > INT32_MAX ? INT32_MAX : static_cast<int32_t>(last);
  const int64_t index = static_cast<int64_t>(FindBarIndex(line, bar)) - m_displacement;
  // Below -1 means the same as -1 (nothing visible) and keeps to int.
  if (index < -1) return -1;
  return index < count - 1 ? static_cast<int>(index) : count - 1;
}

std::string CStudy::FormatValue(double value) {
  // Decimals are counted while the scaled value is further than 0.00001
  // from a whole number: measured to the nearest one, so that 123.456
  // (123455.99999... once scaled) stops at three decimals. Capped, so a
  // value that is not finite or very large ends the count too.
  constexpr int kMaxDecimals = 10;
  int decimals = 0;
  if (std::isfinite(value)) {
    double a = std::fabs(value);
    while (std::fabs(a - std::round(a)) > 0.00001 && decimals < kMaxDecimals) {
      a *= 10.0;
      ++decimals;
    }
  }
  // The "C" form whatever the locale: the text goes into alert messages
  // that are kept and compared.
  return FormatFixedC(value, decimals);
}

// ---- line names ----

void CStudy::BuildLineNames() { BuildStudyLineNames(m_type, StudyBaseName(GetTitle()), m_periods, m_lineNames); }

std::string CStudy::GetLineName(int n) const { return ::GetLineName(m_type, m_lineNames, n); }
