// Pivotal Point: seven horizontal levels from the high, low and close of
// the previous calendar period, which the study fetches for itself through
// a history request (or, on a daily chart with the daily kind, takes from
// the chart's own bars). Also the level record and drawing pieces that the
// open/high/low/previous-close study shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "history/core/timekey.h"
#include "store/watchers/watcher.h"
#include "studies/framework/study.h"

// One horizontal level: its value and its pen.
struct CPivotLevel {
  double value = 0.0;
  CStudyLineStyle style;
};

namespace pivot_levels {
// Decimals of a legend value: 6 less its integer digits, never below 0.
int LegendDecimals(double value);
// Whether the pane shows everything on one side (10 or 11); then `low` and
// `high` are that side's scale bounds and a level is drawn only strictly
// between them.
bool SingleSideBounds(const CStudy& study, double& low, double& high);
// Merges the levels' range into the chart element's scale.
void MergeRange(const CStudy& study, double maxValue, double minValue);
// The pen and text colour of a level.
void SelectLevelPen(CChartDC& dc, CPivotLevel& level);
// Copies the type's default pens into the levels (second colour and bar
// flags cleared), and back.
void LoadStyles(int type, CPivotLevel* levels, int count);
void SaveStyles(int type, const CPivotLevel* levels, int count);
}  // namespace pivot_levels

class CStudyPP;
class CHistoryManager;

// Handed to the history manager with one request; tells the study when the
// request completes or fails. The study cancels its client id's requests
// before it goes, so a reply never reaches a deleted study.
class CPPWatcher : public CWatcher {
 public:
  using CWatcher::CWatcher;
  // Also takes the study's life token: a watcher that outlives its study
  // (or the study's subscription) then stays silent.
  void SetStudy(CStudyPP* study);
  // The study while it lives and still owns this watcher's subscription.
  CStudyPP* GetStudy() const { return m_alive.expired() ? nullptr : m_pStudy; }

  int OnItemValue(const std::string&, uint16_t, int, const std::string&) override { return 0; }
  int OnItemRecord(CSymbolRecord*) override { return 0; }
  int OnHistoryData(CPriceSeries* series) override;
  int OnHistoryBars(CPriceBar*, int32_t, int32_t) override { return 0; }
  int OnConnectState(int) override { return 0; }

 private:
  CStudyPP* m_pStudy = nullptr;
  std::weak_ptr<const int> m_alive;
};

class CStudyPP : public CStudy {
 public:
  static constexpr int kType = 575;
  static constexpr int kLevels = 7;
  static constexpr int kShownWithoutR3S3 = 5;
  enum Level : int { kR2 = 0, kR1, kPP, kS1, kS2, kR3, kS3 };
  enum Kind : int32_t { kYearly = 0, kQuarterly = 1, kMonthly = 2, kWeekly = 3, kDaily = 4 };
  static constexpr double kNoPrice = -9999.9999;
  static constexpr int32_t kHiddenStartX = -9999;

  CStudyPP();
  CStudyPP(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int32_t periodKind, int32_t notRescaled,
           int32_t limit, int32_t limitCount, int32_t showR3S3, int32_t showLabel);
  ~CStudyPP() override;

  void Serialize(CArchive& ar) override;
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  void UpdateLastBar() override;
  std::string GetTitle() const override { return "PP"; }
  bool Properties() override;
  void Draw(CChartDC& dc) override;
  uint16_t GetPeriod(int index) const override;
  void AddBar(const CPriceBar& bar, int32_t position) override;
  void DrawSelectionHandles(CChartDC& dc, int flag) override;
  bool HitTest(CChartPoint point, int32_t bar) override;
  void CalcMinMax() override;
  int GetNameId() const override { return 11636; }
  void SetStudyData() override;
  void LoadDefaultStyles() override;
  void SaveDefaultStyles() override;
  std::unique_ptr<CStudyParamData> CreateParamData() override;

  void RequestHistory(const std::string& symbol);
  void OnHistory(CPriceSeries* series);
  void SetLevelStyles(const CStudyLineStyle* styles, int count);
  int32_t FindLevelStartX(int32_t count, CTimeKey serverTime, int32_t periodKind) const;
  void DrawLevelLabel(CChartDC& dc, double value, int index);

  // R2, R1, PP, S1, S2, R3, S3 of a period's high, low and close.
  static std::array<double, kLevels> ComputeLevels(double high, double low, double close);
  // The request a study of `periodKind` sends at server time `now`: false
  // for a kind outside 0-4 or a server time that is not fully known.
  static bool BuildRequestKeys(int32_t periodKind, const CTimeKey& now, CTimeKey& start, CTimeKey& end, int32_t& count);
  // Symbol texts that may go into a request: printable bytes, no spaces,
  // no field separators, at most 32 bytes.
  static bool IsRequestableSymbol(const std::string& symbol);

  // ---- accessors ----
  const CPivotLevel& GetLevel(int n) const { return m_levels[static_cast<size_t>(n)]; }
  int GetShownLevels() const { return m_showR3S3 ? kLevels : kShownWithoutR3S3; }
  double GetPrevHigh() const { return m_prevHigh; }
  double GetPrevLow() const { return m_prevLow; }
  double GetPrevClose() const { return m_prevClose; }
  int32_t GetClientId() const { return m_clientId; }
  int32_t GetStartX() const { return m_startX; }
  int32_t GetDragLevel() const { return m_dragLevel; }
  int32_t GetPeriodKind() const { return m_periodKind; }
  bool IsWaitingForServerTime() const { return m_waitingForTime; }
  // The six parameters in getter order (kept within their limits).
  void SetParameters(int32_t periodKind, int32_t notRescaled, int32_t limit, int32_t limitCount, int32_t showR3S3,
                     int32_t showLabel);
  // Held weakly by the study's watchers; renewed when a new request
  // replaces the outstanding ones.
  std::weak_ptr<const int> GetLifeToken() const { return m_lifeToken; }

 private:
  void Init();
  void StoreLevels(double high, double low, double close);
  // Live steps: levels again from the stored period; true when one moved.
  bool RefreshLevels();
  double ShownSum() const;
  void CancelRequests();
  // The request that waited for the server time, once the time is known.
  void SendWaitingRequest();

  std::array<CPivotLevel, kLevels> m_levels{};
  int32_t m_periodKind = kDaily;
  int32_t m_notRescaled = 0;
  int32_t m_limit = 0;
  int32_t m_limitCount = 5;
  int32_t m_showR3S3 = 0;
  int32_t m_showLabel = 0;
  double m_prevHigh = kNoPrice;
  double m_prevLow = kNoPrice;
  double m_prevClose = kNoPrice;
  int32_t m_startX = 0;
  CChartPoint m_dragPoint{-1, -1};
  int32_t m_dragLevel = -1;
  int32_t m_clientId = 0;
  // Whether a request under m_clientId may still be out.
  bool m_requestOut = false;
  bool m_waitingForTime = false;
  CHistoryManager* m_pRequestManager = nullptr;
  std::shared_ptr<const int> m_lifeToken = std::make_shared<const int>(0);
  // What the parameter page edits while the property sheet is open.
  std::array<uint16_t, 6> m_pageValues{};
};
