// Open, high, low and previous close: four horizontal lines whose values
// come from four live quote fields of the charted instrument, not from its
// bars. The study subscribes the fields through four watchers and stops
// watching them when its symbol changes or it goes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "store/watchers/watcher.h"
#include "studies/framework/study.h"
#include "studies/indicators/study_pp.h"

class CStudyOHLP;
class CQuoteItemTable;
class CFieldSubscriptionTable;

// One subscribed field; owned by the table it is subscribed with.
class COHLPWatcher : public CWatcher {
 public:
  using CWatcher::CWatcher;
  // Also takes the study's life token: a watcher that outlives its study
  // (or the study's subscription) then stays silent.
  void SetStudy(CStudyOHLP* study);
  // The study while it lives and still owns this watcher's subscription.
  CStudyOHLP* GetStudy() const { return m_alive.expired() ? nullptr : m_pStudy; }

  int OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) override;
  int OnItemRecord(CSymbolRecord*) override { return 0; }
  int OnHistoryData(CPriceSeries*) override { return 0; }
  int OnHistoryBars(CPriceBar*, int32_t, int32_t) override { return 0; }
  int OnConnectState(int) override { return 0; }

 private:
  CStudyOHLP* m_pStudy = nullptr;
  std::weak_ptr<const int> m_alive;
};

class CStudyOHLP : public CStudy {
 public:
  static constexpr int kType = 586;
  static constexpr int kLevels = 4;
  enum Level : int { kOpen = 0, kHigh, kLow, kPrevClose };
  // Quote field ids of the levels, in level order.
  static constexpr uint16_t kFieldIds[kLevels] = {154, 144, 145, 153};

  CStudyOHLP();
  CStudyOHLP(CChart* chart, CPriceSeries* series, int16_t seriesIndex);
  ~CStudyOHLP() override;

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  std::string GetTitle() const override { return "OHLP"; }
  bool Properties() override;
  void Draw(CChartDC& dc) override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void DrawSelectionHandles(CChartDC& dc, int flag) override;
  bool HitTest(CChartPoint point, int32_t bar) override;
  void CalcMinMax() override;
  int GetNameId() const override { return 11647; }
  void SetStudyData() override;
  void LoadDefaultStyles() override;
  void SaveDefaultStyles() override;

  void StartWatching(const std::string& symbol);
  void StopWatching(const std::string& symbol);
  void OnLiveValue(const std::string& key, uint16_t fieldId, int updateKind, const std::string& value);
  void SetLevelStyles(const CStudyLineStyle* styles, int count);

  // A field text as a level value: false for an empty, non-numeric,
  // non-finite or not positive text.
  static bool ParseLevelText(const std::string& text, double& value);

  const CPivotLevel& GetLevel(int n) const { return m_levels[static_cast<size_t>(n)]; }
  const std::string& GetWatchedSymbol() const { return m_symbol; }
  int32_t GetClientId() const { return m_clientId; }
  int32_t GetDragLevel() const { return m_dragLevel; }
  // Held weakly by the study's watchers; renewed with every subscription.
  std::weak_ptr<const int> GetLifeToken() const { return m_lifeToken; }

 private:
  void Init();
  double Sum() const;
  // Takes back every watcher of the current subscription, by the code and
  // tables it was made with (the symbol directory may have changed since).
  void Unsubscribe();

  std::array<CPivotLevel, kLevels> m_levels{};
  std::string m_symbol;
  int32_t m_clientId = 0;
  CChartPoint m_dragPoint{-1, -1};
  int32_t m_dragLevel = -1;
  // The current subscription: the code and the table it went to.
  std::string m_subscribedCode;
  CQuoteItemTable* m_pItemTable = nullptr;
  CFieldSubscriptionTable* m_pOptionTable = nullptr;
  std::shared_ptr<const int> m_lifeToken = std::make_shared<const int>(0);
};
