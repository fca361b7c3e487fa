// Volume Distribute: the volume of the visible bars summed by closing
// price level, drawn behind the price pane as one horizontal bar per level
// growing from the right or the left edge.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CTimeKey;

// One drawn level: its rectangle, price level and volume.
struct CVDBar {
  CChartRect rect;
  double price = 0.0;
  double volume = 0.0;
};

class CStudyVD : public CStudy {
 public:
  enum : int16_t { kPlacementLeft = 0, kPlacementRight = 1 };

  CStudyVD();
  CStudyVD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int16_t placement);
  ~CStudyVD() override;

  void Serialize(CArchive& ar) override;
  void UpdateLastBar() override;
  void DrawLastSegments(CChartDC& /*dc*/) override {}
  std::string GetTitle() const override { return "VD"; }
  void Draw(CChartDC& dc) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void DrawSelectionHandles(CChartDC& dc, int flag) override;
  bool HitTest(CChartPoint point, int32_t bar) override;
  int GetNameId() const override { return 11625; }
  // The slot of the per-type default alert text.
  int GetMinderTypeIndex() const { return 59; }
  void SetStudyData() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  // "Price:" and "Volume:" of the first drawn level whose bar holds the
  // point; empty when none does.
  std::string GetTipText(CChartPoint point) const;

  // 1 grows the bars from the right edge; anything else is stored as 0
  // (from the left edge).
  void SetPlacement(int16_t placement);
  int16_t GetPlacement() const { return m_placement; }
  const std::map<double, double>& GetTable() const { return m_table; }
  double GetLargestVolume() const { return m_largest; }
  const std::vector<CVDBar>& GetBars() const { return m_bars; }

  // The x where a level of `volume` ends, and the y of a price level.
  int32_t VolumeToX(double volume) const;
  int32_t PriceToY(double price) const;

 private:
  void Init();
  // The table over the visible bars of the series and, when given, the
  // bar that the series is about to append.
  void Compute(const CPriceBar* pending);
  void AddToTable(const CPriceBar& bar);
  // The table entry of a close's rounded level. The rounding goes through
  // text, so the levels of recent closes are kept, with their entries while
  // the table is not rebuilt.
  double& VolumeOf(double close);

  int16_t m_placement = kPlacementLeft;
  std::map<double, double> m_table;
  double m_largest = 0.0;
  std::vector<CVDBar> m_bars;
  struct CLevelMemo {
    double close = 0.0;
    double level = 0.0;
    double* volume = nullptr;  // the entry while `build` is the table's
    uint32_t build = 0;
    bool used = false;
  };
  std::vector<CLevelMemo> m_levelMemo;
  // Counts the table's rebuilds, so that entries of an older table go.
  uint32_t m_build = 0;
};
