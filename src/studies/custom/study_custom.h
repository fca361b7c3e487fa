// The study that runs a technique of the formula library on a chart: the
// technique's output lines become the study's lines, its text and shape
// outputs become lists of marks drawn by the study itself. The technique is
// kept by name in chart files; one missing from the library leaves the
// study on the chart, empty, with a notice in its pane.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "studies/framework/param_formula.h"
#include "studies/framework/study.h"

class CTechManager;
class CTechnique;
class CTechOutput;
class CTechResult;

// One mark at one bar: a text (type 0) or a shape (1 up arrow, 2 down
// arrow, 3 up triangle, 4 down triangle).
struct CTechMark {
  int32_t condition = 0;  // 1 when the mark is shown at this bar
  int32_t bar = 0;
  double price = 0.0;
  int32_t type = 0;
  std::string text;
};
using CTechMarkList = std::vector<CTechMark>;

// The parameter page's view of a technique.
class CFormulaTechniqueOf : public CFormulaTechnique {
 public:
  explicit CFormulaTechniqueOf(const CTechnique* technique) : m_pTechnique(technique) {}
  std::string GetName() const override;
  int GetInputCount() const override;
  std::string GetInputName(int input) const override;
  double GetInputDefault(int input) const override;

 private:
  const CTechnique* m_pTechnique;
};

// The empty and the full copy of a parameter map.
void CopyStringMap(const CFormulaInputMap& from, CFormulaInputMap& to);

class CStudyCustom : public CStudy {
 public:
  static constexpr int kNameId = 11700;
  // Shown in the pane of a study whose technique left the library.
  static constexpr const char* kRemovedText = "This study was removed!";

  // For a chart file to fill.
  CStudyCustom();
  CStudyCustom(CChart* chart, CPriceSeries* series, int16_t seriesIndex, CTechnique* technique,
               const CFormulaInputMap& params);
  ~CStudyCustom() override;

  // The technique of the study and of its manager; null leaves the study
  // as one whose technique was removed.
  void SetTechnique(CTechnique* technique) override;
  CTechnique* GetTechnique() const override { return m_pTechnique; }
  // The technique's name, or the name it had (or a chart file gave) when
  // the study has none.
  std::string GetTechniqueName() const;
  const CFormulaInputMap& GetParams() const { return m_params; }
  void SetParams(const CFormulaInputMap& params) { CopyStringMap(params, m_params); }

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  bool Properties() override;
  void Draw(CChartDC& dc) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  bool HitTest(CChartPoint point, int32_t bar) override;
  int HitTest(CChartPoint point, int32_t bar, CStudy*& out);
  void CalcMinMax() override;
  int GetNameId() const override { return kNameId; }
  // Computes every line and mark; the number of lines.
  int SetStudyDataCount();
  void SetStudyData() override { SetStudyDataCount(); }
  virtual void DrawMarks(CChartDC& dc);

  // ---- marks ----
  const std::vector<CTechMarkList>& GetMarkLists() const { return m_marks; }
  // The mark at `bar` in list `list`: -1 for a missing or empty list, 0
  // when no mark has that bar.
  int FindMark(int list, int32_t bar) const;
  int GetFirstVisibleMark(int list) const;
  int GetLastVisibleMark(int list) const;
  // The polygon of a mark at (x, y) and its colour; empty for a type
  // outside 0 to 4.
  static std::vector<CChartPoint> MakeShapeRegion(int type, int32_t x, int32_t y, ChartColor& color);

 private:
  // Walks the outputs in creation order: `line` for the first twelve
  // output lines (their line index), `mark` for each text or shape output
  // (its list index).
  template <class LineFn, class MarkFn>
  void ForEachOutput(CTechResult& result, LineFn line, MarkFn mark);

  CTechnique* m_pTechnique = nullptr;  // not owned
  std::unique_ptr<CTechManager> m_pManager;
  CFormulaInputMap m_params;
  std::vector<CTechMarkList> m_marks;
  // The name a chart file gave, kept for the next save while the library
  // has no technique of that name.
  std::string m_strTechniqueName;
};
