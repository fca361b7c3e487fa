// The two price elements that draw one mark per price move rather than per
// bar: point-and-figure columns of X (rising) and O (falling) boxes, and
// renko bricks. Their display positions are column or brick numbers; after
// each build they fill the view's position map with the bar that completed
// each column or brick, so the time axis, studies and read-outs can map a
// position back to a bar.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "chart/chart_price.h"
#include "chart/chart_region.h"
#include "history/core/timekey.h"

class CPriceSeries;

// A tiny box or brick over a wide price range would make boxes without end
// (and a size below the prices' resolution would never move the level at
// all): one build makes at most this many boxes or bricks, then stops and
// says so.
constexpr int64_t kMaxChartMoveBoxes = 1000000;

// The message shown once when the boxes do not fit the pane.
constexpr int kMsgBoxesTooLarge = 10280;
extern const char* const kBoxesTooLargeText;

// The smallest price step of a series: its tick size, else one unit of its
// last decimal (1 for a series without decimals).
double SmallestPriceStep(const CPriceSeries& series);

// One point-and-figure column.
struct CPointFigureColumn {
  enum : uint8_t { kFalling = 1, kRising = 2 };
  uint8_t type = kRising;
  int32_t count = 0;  // boxes
  // Rising: level of its last box (the box spans top .. top + box);
  // falling: the level the fall started from.
  double top = 0;
  // Rising: the level the rise started from; falling: level of its lowest box.
  double bottom = 0;
  CTimeKey key;     // the last bar that added a box
  int32_t bar = 0;  // that bar's index in the series
};

class CChartPointFigure : public CChartLine {
 public:
  CChartPointFigure(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies, double boxSize,
                    int32_t reversal);

  void Draw(CChartDC& dc) override;
  void CalcValueRange() override;
  void DrawSelection(CChartDC& dc, int flag) override;
  int HitTest(CChartPoint point, int32_t bar, CChartHit& hit) override;
  // A live update: when the newest price would add a box or reverse, the
  // columns are rebuilt, the view shows one more position and redraws.
  void DrawHighlight(CChartDC& dc, bool checkScale, double value, int series) override;
  int32_t GetColumnBar(int32_t column) const override;

  // Rebuilds the columns from series 0. A box size that is not positive and
  // finite becomes the series' smallest price step; a reversal below 1
  // becomes 1. Nothing is built while the element cannot display or builds
  // are suppressed, or without series 0 listed for the pane.
  void BuildColumns(double boxSize, int32_t reversal, int priceKind);
  std::optional<CPointFigureColumn> GetColumn(int32_t i) const;
  int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
  double GetColumnHigh(const CPointFigureColumn& column) const;
  double GetColumnLow(const CPointFigureColumn& column) const;
  // Over the visible columns: the top of the highest column and the bottom
  // of the lowest, their indexes, the highest high and the lowest low.
  bool GetVisibleExtremes(double& highTop, double& lowBottom, int32_t& highIndex, int32_t& lowIndex, double& highest,
                          double& lowest) const;

  double GetBoxSize() const { return m_boxSize; }
  int32_t GetReversal() const { return m_reversal; }
  int GetPriceKind() const { return m_priceKind; }
  int16_t GetDirection() const { return m_direction; }
  double GetLevel() const { return m_level; }
  // Set by a drawing whose boxes do not fit the pane; stays set.
  bool CannotDisplay() const { return m_cannotDisplay != 0; }
  void SetBuildSuppressed(bool on) { m_buildSuppressed = on ? 1 : 0; }
  // The last build stopped at kMaxChartMoveBoxes boxes.
  bool IsBoxLimitReached() const { return m_limitReached; }
  // The series' bars changed since the last build.
  bool NeedsRebuild() const;

 protected:
  int GetElementKind() const override { return 45; }

 private:
  // Visible column range clamped to the columns; false when none is visible.
  bool VisibleColumns(int32_t& first, int32_t& last) const;
  void DrawColumns(CChartDC& dc, int side);
  // Whether the boxes fit the pane; the first time they do not, says so.
  bool CheckBoxesFit(int side);

  int m_priceKind = 3;
  int32_t m_cannotDisplay = 0;
  int32_t m_reversal = 3;
  int16_t m_direction = CPointFigureColumn::kRising;
  double m_level = 0;
  double m_boxSize = 1.0;
  int32_t m_buildSuppressed = 0;
  std::vector<CPointFigureColumn> m_columns;
  CChartRegion m_region;
  bool m_limitReached = false;
  uint64_t m_builtVersion = 0;
};

// One renko brick.
struct CRenkoBrick {
  int32_t bar = 0;   // the bar that completed it
  int32_t type = 0;  // 1 up, 0 down
  double low = 0;
  double high = 0;
};

class CChartRenco : public CChartLine {
 public:
  CChartRenco(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies);

  void Draw(CChartDC& dc) override;
  void CalcValueRange() override;
  void DrawSelection(CChartDC& dc, int flag) override;
  int HitTest(CChartPoint point, int32_t bar, CChartHit& hit) override;
  // Live updates do not move bricks: they are rebuilt with the time axis.
  void DrawHighlight(CChartDC& /*dc*/, bool /*checkScale*/, double /*value*/, int /*series*/) override {}
  int32_t GetBrickBar(int32_t brick) const override;

  // Rebuilds the bricks of every series listed for the pane with the view's
  // brick size (computed from the oldest bars when the user gave none, and
  // the smallest price step when even that is not usable), then fills the
  // view's position map.
  void BuildBricks();
  // The view's position map := the bar of every brick (no bricks: unchanged).
  void FillPositionMap();
  const CRenkoBrick* GetBrick(int32_t i) const;
  int32_t GetBrickCount() const { return static_cast<int32_t>(m_bricks.size()); }
  bool GetVisibleExtremes(double& highest, double& lowest, int32_t& highIndex, int32_t& lowIndex) const;
  // The size the last build used (0 before any build).
  double GetBuiltBrickSize() const { return m_builtSize; }
  // The last build stopped at kMaxChartMoveBoxes bricks.
  bool IsBrickLimitReached() const { return m_limitReached; }
  // The bars of a series changed since the last build.
  bool NeedsRebuild() const;
  ChartColor GetUpColour() const { return m_upColour; }
  ChartColor GetDownColour() const { return m_downColour; }

 protected:
  int GetElementKind() const override { return 46; }

 private:
  bool VisibleBricks(int32_t& first, int32_t& last) const;
  double BrickSize() const;
  // Appends the bricks of one series; false when the limit stopped it.
  bool AddSeriesBricks(const CPriceSeries& series, double size);

  CChartRegion m_region;
  std::vector<CRenkoBrick> m_bricks;
  ChartColor m_upColour = 0;
  ChartColor m_downColour = 0;
  double m_builtSize = 0;
  bool m_limitReached = false;
  std::array<uint64_t, 3> m_builtVersions{};
};

// The elements of pane kinds 45 and 46 with pane 0's sizes. They lay out
// their columns or bricks (and so the view's positions) at once when pane 0
// has their kind; the positions of pane 0 are theirs alone.
std::unique_ptr<CChart> MakePointFigureElement(IChartElementView* view, CPriceSeries* const series[3],
                                               CChartStudyList* studies);
std::unique_ptr<CChart> MakeRenkoElement(IChartElementView* view, CPriceSeries* const series[3],
                                         CChartStudyList* studies);

// Re-lays the renko bricks or point-and-figure columns of the pane (with
// pane 0's sizes) and refills the position map.
void BuildMovePositions(IChartElementView& view, int pane);

// Before a full repaint of a point-and-figure or renko pane 0: a build when
// the series changed since the last one, else the renko positions again
// (another pane's work may have reset the map).
void RefreshMovePositions(IChartElementView& view);

// The high/low labels of a point-and-figure or renko element: the highest
// high and lowest low of the visible columns or bricks and their positions;
// false for another element or with nothing visible.
bool GetMovePaneExtremes(const CChart& chart, double& high, double& low, int32_t& highPos, int32_t& lowPos);
