// The Vertical Horizontal Filter: the price range of the last n bars over
// the sum of their absolute bar-to-bar changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "studies/indicators/study_flow_common.h"
#include "studies/indicators/study_sma.h"

struct CNewStudyParamVars;

class CStudyVHF : public CStudySMA {
 public:
  CStudyVHF();
  CStudyVHF(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period);

  void Serialize(CArchive& ar) override;
  void SetStudyData() override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override;
  int GetNameId() const override { return 11591; }

  // For the study factory: a study with the built-in parameters, and the
  // new-study page's values into one (kept inside the study's limits).
  static std::unique_ptr<CStudy> MakeNew(CChart* chart, CPriceSeries* series, int kind);
  static void ApplyNew(CStudy& study, const CNewStudyParamVars& vars);
  void FillDefaultParams(CStudyParamData& page) override;
  bool Properties() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  static constexpr uint16_t kPeriodLow = 2;
  static constexpr uint16_t kPeriodHigh = 10000;
  static constexpr uint16_t kBuiltInPeriod = 28;

 private:
  struct State {
    double changeSum = 0.0;
    // Changes in the window that are not 0: with none the sum is exactly 0.
    int32_t moving = 0;
  };
  void Compute(const CPriceBar* next);
  // `range` is the highest less the lowest price of the window ending at i.
  void Step(int32_t i, double range);
  // Bar i's step on the prices: the change window moves on; its point (from
  // bar n on) comes back.
  double Advance(State& s, int32_t i, const double* p, double range) const;
  size_t m_stepped = 0;
  // The range of the queues' window.
  double WindowRange() const;
  // The bars of the highest and lowest price of the window, each the newest
  // of a falling (rising) run, so the front is the extreme.
  void PushExtremes(int32_t i);

  // A double-ended queue of bar indexes in a ring of a power-of-two size;
  // it never holds more than the period and one bar. Each bar in it is the
  // newest of a run the later bars do not outrank, so the front is the
  // window's extreme.
  class CBarQueue {
   public:
    void Reset(size_t capacity);
    int32_t Front() const { return m_ring[m_head]; }
    // Takes `bar` in at the back, dropping the bars it outranks
    // (`outranks(p[bar], p[other])`) and those older than `oldest`. What it
    // drops is kept until the next push, for Undo.
    template <class Outranks>
    void Push(int32_t bar, int32_t oldest, const double* p, Outranks outranks) {
      m_droppedBack.clear();
      m_droppedFront.clear();
      while (m_size > 0 && outranks(p[bar], p[Back()])) {
        m_droppedBack.push_back(Back());
        --m_size;
      }
      PushBack(bar);
      while (Front() < oldest) {
        m_droppedFront.push_back(Front());
        m_head = (m_head + 1) & m_mask;
        --m_size;
      }
    }
    // Takes back the last Push: the queue is as it was before it.
    void Undo();

   private:
    int32_t Back() const { return m_ring[(m_head + m_size - 1) & m_mask]; }
    void PushBack(int32_t bar) { m_ring[(m_head + m_size++) & m_mask] = bar; }

    std::vector<int32_t> m_ring;
    size_t m_mask = 0;
    size_t m_head = 0;
    size_t m_size = 0;
    std::vector<int32_t> m_droppedBack;
    std::vector<int32_t> m_droppedFront;
  };

  std::vector<double> m_prices;
  CBarQueue m_highest;
  CBarQueue m_lowest;
  // Working room of the full computation: the block extremes of every bar
  // (highs, then lows).
  std::vector<double> m_ahead;
  std::vector<double> m_behind;
  CLiveSteps<State> m_steps;
  int32_t m_sheetPrice = -1;
};
