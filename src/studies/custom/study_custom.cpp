/*
 * Runs a technique on a price series and turns its outputs into study lines and lists of marks,
 * which it then draws, hit-tests and scales. A full computation clears and rebuilds both; the two
 * incremental paths, for a changed newest bar and for an added bar, patch the same containers and
 * rely on the same output order to find their line or list. Marks are kept in ascending bar order,
 * which the binary search for a bar depends on. Without a technique nothing is computed and the
 * pane shows a notice.
 */
#include "studies/custom/study_custom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "chart/chart_element.h"
#include "formula/tech_formula.h"
#include "formula/tech_library.h"
#include "history/series/price_series.h"
#include "platform/archive.h"

namespace {

constexpr int kLineHidden = 5;
constexpr int kLineHistogram = 6;

// The mark the record of bar `k` makes at chart bar `bar`.
CTechMark MarkOf(const CTechOutput& output, size_t k, int32_t bar) {
  CTechMark mark;
  mark.bar = bar;
  mark.price = output.Value(k);
  mark.condition = output.Condition(k) ? 1 : 0;
  // A text keeps type 0 and a shape carries no text; DrawMarks tells the two apart by the type
  // alone.
  if (output.m_nKind == kTechStmtText) {
    mark.type = 0;
    mark.text = output.m_strText;
  } else if (output.m_nKind == kTechStmtShape) {
    mark.type = output.Shape(k);
  }
  return mark;
}

// Decimals of a legend value: six less the digits before the point.
int LegendPrecision(double value) {
  int j = 0;
  // Capped: a huge or infinite value has no decimals anyway.
  while (j < 7 && std::fabs(value / std::pow(10.0, j)) > 1.0) ++j;
  // For 123.4 the quotients are 123.4, 12.34, 1.234 and 0.1234, so j stops at 3 and three decimals
  // remain. 0.5 stops at once and gets six; 1234567 reaches the cap and gets none.
  return j < 7 ? 6 - j : 0;
}

constexpr ChartColor kGreen = 0x0000FF00;  // 0x00BBGGRR
constexpr ChartColor kRed = 0x000000FF;

}  // namespace

// ---- the parameter page's view ----

std::string CFormulaTechniqueOf::GetName() const { return m_pTechnique ? m_pTechnique->GetName() : std::string(); }

int CFormulaTechniqueOf::GetInputCount() const {
  return m_pTechnique ? static_cast<int>(m_pTechnique->m_params.size()) : 0;
}

std::string CFormulaTechniqueOf::GetInputName(int input) const {
  // The count is 0 without a technique, so this range check also keeps the null pointer from being
  // read below.
  if (input < 0 || input >= GetInputCount()) return {};
  return m_pTechnique->m_params[static_cast<size_t>(input)].m_strName;
}

double CFormulaTechniqueOf::GetInputDefault(int input) const {
  if (input < 0 || input >= GetInputCount()) return 0.0;
  return m_pTechnique->m_params[static_cast<size_t>(input)].m_dDefault;
}

void CopyStringMap(const CFormulaInputMap& from, CFormulaInputMap& to) {
  // With the same map on both sides, clear() would empty the source before it is copied.
  if (&from == &to) return;
  to.clear();
  for (const auto& [name, value] : from) to[name] = value;
}

// ---- construction ----

CStudyCustom::CStudyCustom() : CStudy() {
  m_type = kStudyTypeUserFormula;
  m_lineStyles[0].color = 1;
  m_lineCount = 0;
}

CStudyCustom::CStudyCustom(CChart* chart, CPriceSeries* series, int16_t seriesIndex, CTechnique* technique,
                           const CFormulaInputMap& params)
    : CStudy(chart, series, seriesIndex), m_pTechnique(technique) {
  m_type = kStudyTypeUserFormula;
  m_lineStyles[0].color = 1;
  m_lineCount = 0;
  // The manager exists only along with a technique; the computing methods test for it and return
  // early when it is null.
  if (technique) m_pManager = std::make_unique<CTechManager>(technique);
  CopyStringMap(params, m_params);
}

CStudyCustom::~CStudyCustom() = default;

void CStudyCustom::SetTechnique(CTechnique* technique) {
  // The old record is read once more here, so the switch must happen before that record is freed.
  // The saved name is what GetTechniqueName returns while the study has no technique, and a later
  // lookup by name can find the technique again.
  if (m_pTechnique) m_strTechniqueName = m_pTechnique->GetName();
  m_pTechnique = technique;
  if (!technique) {
    // Nothing may read the old record any more: it may be freed.
    m_pManager.reset();
    return;
  }
  if (m_pManager)
    m_pManager->SetTechnique(technique);
  else
    m_pManager = std::make_unique<CTechManager>(technique);
}

std::string CStudyCustom::GetTechniqueName() const {
  return m_pTechnique ? m_pTechnique->GetName() : m_strTechniqueName;
}

std::string CStudyCustom::GetTitle() const { return m_pTechnique ? m_pTechnique->GetName() : std::string(); }

// ---- computation ----

template <class LineFn, class MarkFn>
void CStudyCustom::ForEachOutput(CTechResult& result, LineFn line, MarkFn mark) {
  int k = 0;
  int list = 0;
  for (const auto& output : result.m_outputs) {
    switch (output->m_nKind) {
      case kTechStmtLine:
        // The study has twelve lines: further output lines are not shown.
        if (k < kStudyMaxLines) line(*output, k);
        ++k;
        break;
      case kTechStmtText:
      case kTechStmtShape: mark(*output, list++); break;
      default: break;
    }
  }
}

int CStudyCustom::SetStudyDataCount() {
  if (!m_pTechnique || !m_pManager || !m_pSeries) return 0;
  ClearValues();
  m_marks.clear();
  m_lineNames.clear();
  m_lineCount = 0;
  m_pManager->SetInputs(m_params);
  CTechResult* result = m_pManager->ComputeData(*m_pSeries);
  // The marks and the line count are already reset here, so a null result leaves an empty study,
  // not the previous one.
  if (!result) return 0;
  int lines = 0;
  ForEachOutput(
      *result,
      [&](const CTechOutput& output, int k) {
        m_lineNames.push_back(output.m_strName);
        CStudyValueArray& values = m_values[static_cast<size_t>(k)];
        // The record index serves as the bar number. Records without a point are skipped, so a
        // position in the array is not a bar: points at records 2, 3 and 5 give three entries
        // whose bars are 2, 3 and 5.
        for (size_t j = 0; j < output.Size(); ++j)
          if (output.HasPoint(j)) values.push_back({static_cast<int32_t>(j), output.Value(j)});
        lines = k + 1;
      },
      [&](const CTechOutput& output, int) {
        CTechMarkList marks;
        for (size_t j = 0; j < output.Size(); ++j)
          if (output.HasPoint(j)) marks.push_back(MarkOf(output, j, static_cast<int32_t>(j)));
        // Pushed even when it is empty, so that the position in m_marks stays equal to the list
        // number ForEachOutput hands out.
        m_marks.push_back(std::move(marks));
      });
  m_lineCount = static_cast<uint16_t>(lines);
  return lines;
}

void CStudyCustom::UpdateLastBar() {
  if (!m_pManager || !m_pSeries) return;
  const CPriceBar* last = m_pSeries->GetLastBar();
  if (!last) return;
  CTechResult* result = m_pManager->UpdateLast(*last, false);
  if (!result) return;
  // The newest record replaces the point of its bar; a bar without a point
  // gains one, and a record that lost its value takes the point away, so
  // the lines stay what a full computation gives.
  ForEachOutput(
      *result,
      [&](const CTechOutput& output, int k) {
        if (output.Empty()) return;
        const size_t last = output.Size() - 1;
        const auto bar = static_cast<int32_t>(last);
        CStudyValueArray& values = m_values[static_cast<size_t>(k)];
        // With 100 records the newest bar is 99. A last point at bar 99 is overwritten or taken
        // away; a last point at bar 97 belongs to an older bar, so it stays and a new one is
        // appended behind it.
        const bool same = !values.empty() && values.back().bar == bar;
        if (!output.HasPoint(last)) {
          if (same) values.pop_back();
        } else if (same) {
          values.back().value = output.Value(last);
        } else {
          values.push_back({bar, output.Value(last)});
        }
      },
      [&](const CTechOutput& output, int list) {
        // The line number is capped by ForEachOutput, but the list number is not, and m_marks has
        // only the lists that were created so far.
        if (output.Empty() || list >= static_cast<int>(m_marks.size())) return;
        const size_t last = output.Size() - 1;
        const auto bar = static_cast<int32_t>(last);
        CTechMarkList& marks = m_marks[static_cast<size_t>(list)];
        const bool same = !marks.empty() && marks.back().bar == bar;
        if (!output.HasPoint(last)) {
          if (same) marks.pop_back();
          return;
        }
        const CTechMark fresh = MarkOf(output, last, bar);
        if (!same) {
          marks.push_back(fresh);
          return;
        }
        CTechMark& mark = marks.back();
        mark.condition = fresh.condition;
        mark.price = fresh.price;
        // A fresh type of 0 leaves the mark's type as it was. For a text both are 0 anyway.
        if (fresh.type != 0) mark.type = fresh.type;
      });
}

void CStudyCustom::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pManager) return;
  CTechResult* result = m_pManager->UpdateLast(bar, true);
  if (!result) return;
  ForEachOutput(
      *result,
      [&](const CTechOutput& output, int k) {
        if (output.Empty() || !output.HasPoint(output.Size() - 1)) return;
        // The point is filed under the caller's position, while UpdateLastBar compares with the
        // record index. The two must agree for the next update to replace this point instead of
        // adding a second one.
        m_values[static_cast<size_t>(k)].push_back({position, output.m_values.back()});
      },
      [&](const CTechOutput& output, int list) {
        if (output.Empty() || !output.HasPoint(output.Size() - 1)) return;
        // A list the full computation had no record for yet starts here.
        while (static_cast<int>(m_marks.size()) <= list) m_marks.emplace_back();
        m_marks[static_cast<size_t>(list)].push_back(MarkOf(output, output.Size() - 1, position));
      });
}

// ---- drawing ----

void CStudyCustom::Draw(CChartDC& dc) {
  if (m_pTechnique) {
    CStudy::Draw(dc);
    // The lines draw the horizontal lines with line 0; marks alone do not.
    if (m_lineCount == 0 && m_pChart) DrawHorizonLines(dc);
    DrawMarks(dc);
    return;
  }
  if (!m_pChart) return;
  const CChartRect area = m_pChart->GetPlotRect();
  const CChartSize size = dc.GetTextExtent(kRemovedText);
  // Half the free width goes to each side: a plot from 0 to 400 and a text 100 wide give x = 200 -
  // 50 = 150.
  const int32_t x = area.left + (area.right - area.left) / 2 - size.cx / 2;
  const int32_t y = area.top + (area.bottom - area.top) / 2;
  dc.TextOut(x, y, kRemovedText);
}

void CStudyCustom::DrawMarks(CChartDC& dc) {
  const IChartStudyView* view = GetView();
  if (!m_pChart || !view) return;
  const int32_t first = view->GetFirstVisibleBar();
  const int32_t last = view->GetLastVisibleBar();
  const int side = m_scaleSide == 11 ? 1 : 0;
  for (const CTechMarkList& marks : m_marks) {
    for (const CTechMark& mark : marks) {
      // A mark whose condition is 0 keeps its place in the list and still counts toward the range
      // in CalcMinMax; it is just not drawn.
      if (mark.bar < first || mark.bar > last || mark.condition != 1) continue;
      const int32_t x = m_pChart->BarToX(mark.bar);
      int32_t y = 0;
      if (!m_pChart->ValueToY(mark.price * m_multiplier, side, y)) continue;
      // Texts must be handled before the shapes, because MakeShapeRegion returns a triangle for
      // type 0 as well.
      if (mark.type <= 0) {
        const CChartSize size = dc.GetTextExtent(mark.text);
        dc.TextOut(x - size.cx / 2, y, mark.text);
        continue;
      }
      ChartColor color = 0;
      const std::vector<CChartPoint> polygon = MakeShapeRegion(mark.type, x, y, color);
      if (polygon.empty()) continue;
      // The pen and brush are set for this mark only. Restoring them keeps the mark's colour from
      // leaking into whatever is drawn next.
      dc.Save();
      dc.SetPen(color, 1, EChartPenStyle::kNone);
      dc.SetBrush(color);
      dc.Polygon(polygon.data(), polygon.size());
      dc.Restore();
    }
  }
}

std::vector<CChartPoint> CStudyCustom::MakeShapeRegion(int type, int32_t x, int32_t y, ChartColor& color) {
  // Screen y grows downward. At (100, 50) the up arrow has its tip on the point and its shaft
  // reaches down to y 62, while the down arrow reaches up to y 38, so neither covers the price.
  // The triangles have their base at y 50 instead, with the tip ten pixels above (type 3) or below
  // (type 4). The colour is set even when the polygon comes back empty.
  color = type == 2 || type == 4 ? kRed : kGreen;
  switch (type) {
    case 0: return {{x, y}, {x + 16, y}, {x, y - 16}};
    case 1:
      return {{x, y}, {x + 5, y + 6}, {x + 2, y + 6}, {x + 2, y + 12}, {x - 1, y + 12}, {x - 1, y + 6}, {x - 5, y + 6}};
    case 2:
      return {{x, y}, {x + 6, y - 6}, {x + 2, y - 6}, {x + 2, y - 12}, {x - 1, y - 12}, {x - 1, y - 6}, {x - 5, y - 6}};
    case 3: return {{x + 5, y}, {x, y - 10}, {x - 5, y}};
    case 4: return {{x + 5, y}, {x, y + 10}, {x - 5, y}};
    default: return {};
  }
}

void CStudyCustom::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  if (!m_pTechnique) return;
  dc.Save();
  std::string head = m_pTechnique->GetName() + "  ";
  if (!m_pTechnique->m_params.empty()) {
    head += "(";
    for (size_t n = 0; n < m_pTechnique->m_params.size(); ++n) {
      if (n > 0) head += ",";
      // The technique gives the order and m_params the values. A parameter without a value leaves
      // its place empty, so 5, none and 9 print as "(5,,9)".
      const auto it = m_params.find(m_pTechnique->m_params[n].m_strName);
      if (it != m_params.end()) head += it->second;
    }
    head += ")";
  }
  dc.SetTextColor(GetLineColor(0));
  dc.TextOut(x, y, head);
  // x belongs to the caller and moves on by the width of each text, so on return it stands behind
  // the last value shown.
  x += dc.GetTextExtent(head).cx;
  for (int line = 0; line < m_lineCount && line < kStudyMaxLines; ++line) {
    if (GetLineType(line) == kLineHidden) continue;
    double value = 0.0;
    // Either the value at the given bar or the line's newest point is shown. Without useBar, a
    // line that has no points prints as 0.
    if (useBar) {
      value = GetValueAt(line, bar);
    } else if (!GetValues(line).empty()) {
      value = GetValues(line).back().value;
    }
    // Wide enough for the widest double printed without decimals.
    char number[400];
    std::snprintf(number, sizeof number, "  %.*f", LegendPrecision(value), value);
    const std::string text = GetLineName(line) + number + "  ";
    dc.SetTextColor(GetLineColor(line));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

// ---- marks ----

int CStudyCustom::FindMark(int list, int32_t bar) const {
  if (list < 0 || list >= static_cast<int>(m_marks.size())) return -1;
  const CTechMarkList& marks = m_marks[static_cast<size_t>(list)];
  if (marks.empty()) return -1;
  const auto it =
      std::lower_bound(marks.begin(), marks.end(), bar, [](const CTechMark& mark, int32_t b) { return mark.bar < b; });
  // The search gives the first mark that is not before the bar. With marks at bars 3, 7 and 9, bar
  // 7 gives index 1; bar 8 lands on the mark at 9, which is no match, and gives 0.
  if (it == marks.end() || it->bar != bar) return 0;
  return static_cast<int>(it - marks.begin());
}

int CStudyCustom::GetFirstVisibleMark(int list) const {
  const IChartStudyView* view = GetView();
  if (!view || view->GetFirstVisibleBar() < 0) return 0;
  // The result can be negative, from a missing list or from the displacement, so it has to be
  // clamped before it is used as an index, as CalcMinMax does.
  return FindMark(list, view->GetFirstVisibleBar()) - m_displacement;
}

int CStudyCustom::GetLastVisibleMark(int list) const {
  const IChartStudyView* view = GetView();
  if (!view || view->GetLastVisibleBar() < 0) return 0;
  return FindMark(list, view->GetLastVisibleBar()) - m_displacement;
}

// ---- hits and range ----

bool CStudyCustom::HitTest(CChartPoint point, int32_t bar) {
  CStudy* out = nullptr;
  return HitTest(point, bar, out) != 0;
}

int CStudyCustom::HitTest(CChartPoint point, int32_t bar, CStudy*& out) {
  // The lines are tested first, so a line hit wins over a mark at the same place.
  if (const int hit = CStudy::HitTest(point, bar, out)) return hit;
  const IChartStudyView* view = GetView();
  if (!m_pChart || !view) return 0;
  const int side = view->GetSeriesScaleSide(0) == 11 ? 1 : 0;
  for (int list = 0; list < static_cast<int>(m_marks.size()); ++list) {
    const int index = FindMark(list, bar);
    // Only a missing or empty list gives a negative index; past this test the element access below
    // is in range.
    if (index < 0) continue;
    const CTechMark& mark = m_marks[static_cast<size_t>(list)][static_cast<size_t>(index)];
    int32_t y = 0;
    if (!m_pChart->ValueToY(mark.price * m_multiplier, side, y)) continue;
    ChartColor color = 0;
    const std::vector<CChartPoint> polygon = MakeShapeRegion(mark.type, m_pChart->BarToX(mark.bar), y, color);
    if (polygon.empty()) continue;
    // Even-odd rule over the polygon's edges.
    bool inside = false;
    // j trails i by one and starts at the last vertex, which closes the outline. A horizontal edge
    // fails the first test, so the division never meets a zero height. For the up triangle
    // (105,50), (100,40), (95,50) and the point (100,45), the slanted edges are crossed at x 102.5
    // and 97.5; only the first lies to the right, so inside flips once and ends true.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
      const CChartPoint& a = polygon[i];
      const CChartPoint& b = polygon[j];
      if ((a.y > point.y) != (b.y > point.y) &&
          point.x < (b.x - a.x) * static_cast<double>(point.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
    if (inside) {
      out = this;
      return kHitStudy;
    }
  }
  return 0;
}

void CStudyCustom::CalcMinMax() {
  if (!m_pSeries || !m_pChart) return;
  EnsureStudyData();
  // The lowest double, not the smallest positive one: an all-negative
  // study keeps its own top.
  double maxValue = std::numeric_limits<double>::lowest();
  double minValue = std::numeric_limits<double>::max();
  bool any = false;
  const auto take = [&](double v) {
    // An infinite value would become an edge of the range. Since any is set only after this test,
    // the starting limits are not handed over when nothing finite was found.
    if (!std::isfinite(v)) return;
    any = true;
    maxValue = std::max(maxValue, v);
    minValue = std::min(minValue, v);
  };
  for (int line = 0; line < m_lineCount && line < kStudyMaxLines; ++line) {
    const CStudyValueArray& values = GetValues(line);
    const int type = GetLineType(line);
    if (values.empty() || type == kLineHidden) continue;
    // Both ends are clamped to the array; when they cross, the loop does not run and the line adds
    // no point.
    const int first = std::max(GetFirstVisibleIndex(line), 0);
    const int last = std::min(GetLastVisibleIndex(line), static_cast<int>(values.size()) - 1);
    for (int i = first; i <= last; ++i) take(values[static_cast<size_t>(i)].value * m_multiplier);
    // Zero joins the range of a histogram line: values from 3 to 5 give a range from 0 to 5.
    if (type == kLineHistogram) take(0.0);
  }
  for (int list = 0; list < static_cast<int>(m_marks.size()); ++list) {
    const CTechMarkList& marks = m_marks[static_cast<size_t>(list)];
    const int first = std::max(GetFirstVisibleMark(list), 0);
    const int last = std::min(GetLastVisibleMark(list), static_cast<int>(marks.size()) - 1);
    for (int i = first; i <= last; ++i) take(marks[static_cast<size_t>(i)].price * m_multiplier);
  }
  // Horizontal lines count with their plain value, without m_multiplier, and they alone are enough
  // to give the study a range.
  for (const CHorizonLine& h : m_horizonLines) take(h.value);
  if (any) HandOverRange(minValue, maxValue);
}

// ---- property sheet and file ----

bool CStudyCustom::Properties() {
  CStudyWindows* windows = GetStudyWindows();
  if (!windows || !m_pTechnique) return false;
  const CFormulaTechniqueOf technique(m_pTechnique);
  CStdCustomParaData page;
  page.SetFormula(&technique, &m_params);
  const bool ok = windows->RunStudySheet(*this, &page);
  // The page holds its own values while the sheet runs. They replace m_params only when the sheet
  // reports success, so otherwise the study's parameters are not changed here.
  if (ok) CopyStringMap(page.m_inputValues, m_params);
  return ok;
}

void CStudyCustom::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    // A technique missing now may come back (an import): its name stays.
    std::string name = m_pTechnique ? m_pTechnique->GetName() : m_strTechniqueName;
    // The loading half reads in exactly this order: name, count, then a key and a value for each
    // parameter. An empty name is stored as "unknown" and is looked up under that name on loading.
    ar.WriteString(name.empty() ? std::string("unknown") : name);
    ar.WriteCount(static_cast<uint32_t>(m_params.size()));
    for (const auto& [name, value] : m_params) {
      ar.WriteString(name);
      ar.WriteString(value);
    }
    return;
  }
  // Read whole before taking any: a truncated block changes nothing.
  const std::string name = ar.ReadString();
  const uint32_t count = ar.ReadCount(2);
  CFormulaInputMap params;
  for (uint32_t n = 0; n < count; ++n) {
    // The key is read in its own statement because it comes before its value in the archive;
    // within one assignment the value could be read first. A repeated key keeps the last value.
    std::string key = ar.ReadString();
    params[key] = ar.ReadString();
  }
  m_params = std::move(params);
  m_pManager.reset();
  // Cleared before SetTechnique runs, which would otherwise save the previous technique's name
  // over the one just read. If the lookup finds nothing, the name from the file is then still
  // there for the next save.
  m_pTechnique = nullptr;
  m_strTechniqueName = name;
  SetTechnique(GetTechLibrary().FindTechnique(name));
}
