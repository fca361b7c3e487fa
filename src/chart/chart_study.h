// A study of a chart pane as the chart view and its pane elements call it.
// The chart owns this interface; the study framework (src/studies)
// implements it with `CStudy`, the base of every indicator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"

class CChart;
class CPriceBar;
class CPriceSeries;

// Type codes the chart view treats specially.
constexpr int kStudyTypeVolumeInterval = 548;
constexpr int kStudyTypeTurnoverInterval = 550;
constexpr int kStudyTypeIchimoku = 560;
constexpr int kStudyTypeVolumeDistribute = 564;
constexpr int kStudyNameVolumeDistribute = 11625;
// The name id of the user-formula studies, which carry their formula's
// title instead.
constexpr int kStudyNameUserFormula = 11700;

class CTechnique;
class IChartStudyMaker;

class CChartStudy {
 public:
  CChartStudy() = default;
  CChartStudy(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
      : m_pChart(chart), m_pSeries(series), m_seriesIndex(seriesIndex) {}
  virtual ~CChartStudy() = default;
  CChartStudy(const CChartStudy&) = delete;
  CChartStudy& operator=(const CChartStudy&) = delete;

  int GetType() const { return m_type; }
  int16_t GetSeriesIndex() const { return m_seriesIndex; }
  CPriceSeries* GetSeries() const { return m_pSeries; }
  void SetSeries(CPriceSeries* series) { m_pSeries = series; }
  CChart* GetChart() const { return m_pChart; }
  void SetChart(CChart* chart) { m_pChart = chart; }
  // 10 left, 11 right, 12 both.
  int16_t GetScaleSide() const { return m_scaleSide; }
  void SetScaleSide(int16_t code) { m_scaleSide = code; }
  int32_t GetDisplacement() const { return m_displacement; }
  bool NeedsRecalc() const { return m_needRecalc != 0; }
  void SetNeedRecalc(bool on) { m_needRecalc = on ? 1 : 0; }
  // Recomputes the lines when they are out of date and the study has a series.
  void EnsureStudyData() {
    if (m_pSeries && m_needRecalc) {
      SetStudyData();
      m_needRecalc = 0;
    }
  }
  void Recalculate() {
    if (m_pSeries) SetStudyData();
  }
  const CChartRect& GetRect() const { return m_rect; }
  void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) { m_rect = {left, top, right, bottom}; }

  virtual int GetNameId() const { return 10607; }
  // The title shown for a study (a user formula's name); "" for none.
  virtual std::string GetTitle() const { return {}; }
  // A user-formula study's formula; the others have none.
  virtual CTechnique* GetTechnique() const { return nullptr; }
  virtual void SetTechnique(CTechnique* /*technique*/) {}
  virtual uint16_t GetPeriod(int /*index*/) const { return 9; }
  virtual int GetFlagParam() const { return 0; }
  virtual void SetStudyData() {}
  virtual void UpdateLastBar() {}
  // A live update of the newest bar reaches the values when it arrives,
  // before the window paints it: the study keeps the newest points the
  // picture shows (at the first update after a paint), so the live paint
  // erases what the picture holds; each paint forgets them.
  virtual void KeepShownNewest() {}
  virtual void ForgetShownNewest() {}
  // A live bar of the study's series at the display position. A study
  // that does not extend itself bar by bar recomputes at its next use.
  virtual void AddBar(const CPriceBar& /*bar*/, int32_t /*position*/) { m_needRecalc = 1; }
  // Widens the chart element's value range by the study's visible values.
  virtual void CalcMinMax() {}
  virtual void Draw(CChartDC& /*dc*/) {}
  virtual bool DrawLastPoints(CChartDC& /*dc*/) { return true; }
  virtual void DrawLastSegments(CChartDC& /*dc*/) {}
  virtual void DrawSelectionHandles(CChartDC& /*dc*/, int /*flag*/) {}
  // Whether the point touches one of the study's lines.
  virtual bool HitTest(CChartPoint /*point*/, int32_t /*bar*/) { return false; }
  // The legend from x on; x moves past what was written. `useBar` false:
  // the newest bar.
  virtual void DrawLegend(CChartDC& /*dc*/, int32_t /*bar*/, bool /*useBar*/, int32_t& /*x*/, int32_t /*y*/) {}

 protected:
  CChart* m_pChart = nullptr;
  CPriceSeries* m_pSeries = nullptr;
  uint16_t m_type = 500;
  int16_t m_seriesIndex = 0;
  int32_t m_displacement = 0;
  int32_t m_needRecalc = 1;
  int16_t m_scaleSide = 11;
  CChartRect m_rect;
};

// A pane's studies, owned by the chart view.
using CChartStudyList = std::vector<std::unique_ptr<CChartStudy>>;

class CTradeSignal;
// The trade signals a price element owns.
using CChartSignalList = std::vector<std::unique_ptr<CTradeSignal>>;
