// The volume, turnover and open-interest studies: one quantity of every bar
// (the running total of the day, or the bar's own amount) drawn as bars
// straight from the series, with the pane's scale taken from those bars.
// The two interval studies of volume and turnover add a simple moving
// average of the quantity as their second line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "studies/framework/study.h"

class CPriceBar;
class CPriceSeries;

class CStudyVolume : public CStudy {
 public:
  CStudyVolume();
  CStudyVolume(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  // Whether the series carries the study's quantity: the volume, turnover
  // or open-interest flag of its symbol; open interest also needs a period
  // of a day or longer.
  bool HasData() const;
  // The study's quantity of a bar; 0.0 for no bar.
  double GetBarValue(const CPriceBar* bar) const;
  // The quantity of every held bar whose amount no column holds (the
  // running totals), to out[0], out[1], ...
  void ReadRunningTotals(double* out) const;

  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  void Draw(CChartDC& dc) override;
  bool DrawLastPoints(CChartDC& dc) override;
  void DrawLastSegments(CChartDC& dc) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void DrawSelectionHandles(CChartDC& dc, int flag) override;
  void CalcMinMax() override;
  bool HitTest(CChartPoint point, int32_t bar) override;
  std::string GetTitle() const override;
  int GetNameId() const override;

  double GetLastDrawnValue() const { return m_lastDrawn; }

 protected:
  // Interval volume and turnover: colour falling bars with the down colour
  // on every period, and carry the average line.
  bool IsIntervalAverage() const { return m_type == 548 || m_type == 550; }
  // The colour index of falling bars and of the pen of the other forms.
  virtual int32_t FallingColorIndex() const { return m_lineStyles[1].color; }
  // Whether the bars of this series are coloured by their direction.
  bool ColoursByDirection() const;
  // The visible bars clipped to the series; false when none is visible.
  bool VisibleBars(int32_t& first, int32_t& last) const;
  // The bars of the quantity alone: sticks, dots, bars or a line.
  bool HitTestBars(CChartPoint point, int32_t bar) const;
  // One bar of the bar form, in its direction's colour, filled when the
  // settings fill that direction.
  void DrawVolumeBar(CChartDC& dc, int32_t x, int32_t y, int32_t y0, bool falling) const;

  double m_lastDrawn = 0.0;

 private:
  void InitVolume();
  // Every bar's quantity into line 0.
  void ComputeTotals();
};

class CStudyVolumeInterval : public CStudyVolume {
 public:
  static constexpr uint16_t kDefaultPeriod = 10;
  static constexpr int32_t kDefaultDownColor = 2;

  CStudyVolumeInterval();
  CStudyVolumeInterval(CChart* chart, CPriceSeries* series, int16_t seriesIndex);

  void Serialize(CArchive& ar) override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  void Draw(CChartDC& dc) override;
  bool DrawLastPoints(CChartDC& dc) override;
  void DrawLastSegments(CChartDC& dc) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  bool HitTest(CChartPoint point, int32_t bar) override;
  void LoadDefaultStyles() override;
  void SaveDefaultStyles() override;

  uint16_t GetAveragePeriod() const { return m_period; }
  void SetAveragePeriod(uint16_t period) { m_period = period; }
  int32_t GetDownColor() const { return m_downColor; }
  void SetDownColor(int32_t index) { m_downColor = index; }
  bool GetShowAverage() const { return m_showAverage != 0; }
  void SetShowAverage(bool on) { m_showAverage = on ? 1 : 0; }

 protected:
  int32_t FallingColorIndex() const override { return m_downColor; }
  bool GetVolumeAverageFields(int32_t*& downColor, uint16_t*& period) override {
    downColor = &m_downColor;
    period = &m_period;
    return true;
  }

  uint16_t m_period = kDefaultPeriod;
  int32_t m_downColor = kDefaultDownColor;
  int32_t m_showAverage = 1;

 private:
  void InitInterval();
  // The full computation over the series and, when given, the bar about
  // to be appended to it.
  void ComputeAverage(const CPriceBar* next);
  // The running sum of the newest average without the newest quantity:
  // a live step adds the newest quantity to it as the full computation does.
  double m_sumBeforeNewest = 0.0;
  // The quantities of a full computation when they are not a column as the
  // series holds it; kept, so a computation allocates nothing once its size
  // is reached.
  std::vector<double> m_amountScratch;
};

class CStudyTurnover : public CStudyVolume {
 public:
  CStudyTurnover();
  CStudyTurnover(CChart* chart, CPriceSeries* series, int16_t seriesIndex);
};

class CStudyTurnoverInterval : public CStudyVolumeInterval {
 public:
  CStudyTurnoverInterval();
  CStudyTurnoverInterval(CChart* chart, CPriceSeries* series, int16_t seriesIndex);
  void LoadDefaultStyles() override;
};

// Open Interest(Total) (551) or Open Interest(Interval) (552).
class CStudyOpenInterest : public CStudyVolume {
 public:
  explicit CStudyOpenInterest(uint16_t type = 551);
  CStudyOpenInterest(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t type);

 private:
  void InitInterest(uint16_t type);
};
