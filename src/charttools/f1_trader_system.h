// The channel-breakout system: a buy when a bar closes above the highest
// high of the bars before it, a sell when it closes below their lowest low,
// never twice in a row in one direction. Drawn as arrows (up under the bar,
// down over it), optionally with the close, and optionally colouring bars.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "chart/chart_signal.h"

// The largest (or smallest) of the last values pushed, kept as a queue of
// the values that can still become the extreme: each push and removal is
// amortised constant time, so a live tick never scans a 20,000-bar window.
class CSlidingExtreme {
 public:
  explicit CSlidingExtreme(bool largest) : m_largest(largest) {}
  void Clear();
  void Push(double value);
  // Takes the oldest value out; nothing when empty.
  void PopOldest();
  size_t Size() const { return static_cast<size_t>(m_pushed - m_popped); }
  bool Empty() const { return m_pushed == m_popped; }
  // The extreme of the values held (undefined when empty).
  double Extreme() const { return m_candidates.front().value; }

 private:
  struct Entry {
    uint64_t index;
    double value;
  };
  bool m_largest;
  std::deque<Entry> m_candidates;
  uint64_t m_pushed = 0;
  uint64_t m_popped = 0;
};

class CF1TraderSystem : public CTradeSignal {
 public:
  CF1TraderSystem();

  void Serialize(CArchive& ar) override;
  void LoadDefaultParams() override;
  void SaveDefaultParams() override;
  // The parameters from a default text, in the text's order.
  void ApplyParamText(const std::string& text);
  std::string GetParamText() const;
  bool HitTest(CChartPoint point, int32_t bar, int32_t x, int32_t top, int32_t bottom) override;
  void Draw(CChartDC& dc, int32_t bar, int32_t x, int32_t top, int32_t bottom, double close, int& code,
            ChartColor& colour) override;
  void Compute() override;
  void Refresh(int32_t bar, const CPriceBar* priceBar, const std::string& symbol) override;
  void UpdateLast() override;
  int GetSystemKind() const override { return kSignalKindArrows; }
  bool HasRecord() const override { return true; }
  std::string GetTitle() const override;
  void CopyTo(CTradeSignal& other) const override;

  // The seven points of an arrow (1 up under the bar from `bottom`, 2 down
  // over it from `top`) at column x.
  static std::vector<CChartPoint> CreateArrowRegion(int kind, int32_t x, int32_t top, int32_t bottom);
  // Forces every parameter into the dialog's range.
  void ClampParams();

  int32_t m_buyPeriod = 2;
  int32_t m_sellPeriod = 2;
  int32_t m_buyColor = 2;
  int32_t m_sellColor = 23;
  int32_t m_showOnNextInterval = 0;  // "Show on the next interval"
  int32_t m_showPrice = 0;           // "Show price under Arrow"
  int32_t GetPosition() const { return m_position; }
  int32_t GetPriorPosition() const { return m_priorPosition; }

  static constexpr int32_t kMaxPeriod = 20000;

 private:
  // The code of close c against the windows with reference direction r.
  int32_t Test(double c, int32_t r, bool buy, bool sell) const;
  void Announce(int32_t code, bool withNotice, bool withSound);

  CSlidingExtreme m_highWindow{true};
  CSlidingExtreme m_lowWindow{false};
  int32_t m_position = 0;       // 0 none yet, 1 long, 2 short
  int32_t m_priorPosition = 0;  // the direction before the newest bar's own signal
};
