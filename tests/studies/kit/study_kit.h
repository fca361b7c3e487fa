// Helpers for the tests of studies: price series from a few numbers, a
// chart pane with linear value and bar maps to draw and hit-test on, the
// recording painter, archive round trips, and the check that a study fed
// bar by bar (AddBar, UpdateLastBar) holds the same lines as one computed
// over the same bars in one go (SetStudyData). Header only: a test of the
// studies tree includes "studies/kit/study_kit.h".
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart/recording_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/study.h"

namespace studykit {

// ---- price series ----

struct Row {
  double open, high, low, close;
  double volume = 0;
  double turnover = 0;
};

inline std::vector<double> ClosesOf(const std::vector<Row>& rows) {
  std::vector<double> closes;
  for (const Row& r : rows) closes.push_back(r.close);
  return closes;
}

// Bars one period apart from 2 Jan 2024 (days for daily and longer types,
// minutes for intraday ones), oldest first.
inline std::unique_ptr<CPriceSeries> MakeSeries(const std::vector<Row>& rows, int32_t periodType = kPeriodDaily) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(periodType));
  CTimeKey key(2024, 1, 2, 9, 30, 0);
  for (const Row& r : rows) {
    series->AddBar(std::make_unique<CPriceBar>(key, r.open, r.close, r.high, r.low, r.volume, r.turnover, 0.0));
    if (periodType <= kPeriodDaily)
      key.AddDay();
    else
      key.AddSeconds(60);
  }
  return series;
}

// Bars whose open, high, low and close all equal the close, volume 1000.
inline std::unique_ptr<CPriceSeries> MakeCloseSeries(const std::vector<double>& closes,
                                                     int32_t periodType = kPeriodDaily) {
  std::vector<Row> rows;
  for (double c : closes) rows.push_back({c, c, c, c, 1000, 1000 * c});
  return MakeSeries(rows, periodType);
}

// A series of the same period holding copies of the first `count` bars.
inline std::unique_ptr<CPriceSeries> CopyFirstBars(const CPriceSeries& from, int32_t count) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(from.GetPeriod());
  for (int32_t i = 0; i < count && i < from.GetBarCount(); ++i)
    series->AddBar(std::make_unique<CPriceBar>(*from.PeekBar(i)));
  return series;
}

// The xorshift32 generator: the same pseudo-random numbers on every
// platform, so a test's data never depends on the standard library.
class XorShift32 {
 public:
  explicit XorShift32(uint32_t seed) : m_state(seed) {}
  uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }

 private:
  uint32_t m_state;
};

// Numbers in [0, 1) from the top 24 bits of the 32-bit linear
// congruential generator with multiplier 1664525 and increment 1013904223.
class UnitLcg {
 public:
  explicit UnitLcg(uint32_t seed) : m_state(seed) {}
  double Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<double>(m_state >> 8) / 16777216.0;
  }

 private:
  uint32_t m_state;
};

// Closes that walk by random steps in cycles: the first `moving` bars of
// each cycle of `cycle` bars step by (Next() % steps) * stepSize - down,
// never below `floor`; the rest of the cycle repeats the close (a flat
// stretch).
struct WalkShape {
  uint32_t seed;
  double start;
  int cycle;
  int moving;
  uint32_t steps;
  double stepSize;
  double down;
  double floor = 1.0;
};

inline std::vector<double> WalkCloses(int count, const WalkShape& shape) {
  std::vector<double> closes;
  XorShift32 random(shape.seed);
  double close = shape.start;
  for (int i = 0; i < count; ++i) {
    const uint32_t r = random.Next();
    if (i % shape.cycle < shape.moving)
      close = std::fmax(shape.floor, close + static_cast<double>(r % shape.steps) * shape.stepSize - shape.down);
    closes.push_back(close);
  }
  return closes;
}

// ---- a study bound to a series ----

// A study of type T made on `series` (no chart element) with the trailing
// constructor arguments `args`, and bound to the series.
template <class T, class... Args>
std::unique_ptr<T> Bound(CPriceSeries& series, Args... args) {
  auto study = std::make_unique<T>(nullptr, &series, 0, args...);
  study->SetSeries(&series);
  return study;
}

// ---- lines against expected points ----

namespace detail {

// Same bars, point by point; `check(got, want, message)` compares one
// value. Stops at a count mismatch, as nothing after it lines up.
template <class Check>
void ExpectLineWith(const CStudyValueArray& line, const std::vector<CStudyValue>& expected, const std::string& what,
                    Check check) {
  ASSERT_EQ(line.size(), expected.size()) << what;
  for (size_t i = 0; i < line.size(); ++i) {
    const std::string point = what + " point " + std::to_string(i);
    EXPECT_EQ(line[i].bar, expected[i].bar) << point;
    check(line[i].value, expected[i].value, point);
  }
}

}  // namespace detail

// Values within `tolerance` of the expected ones.
inline void ExpectLineNear(const CStudyValueArray& line, const std::vector<CStudyValue>& expected, double tolerance,
                           const std::string& what) {
  detail::ExpectLineWith(line, expected, what, [tolerance](double got, double want, const std::string& point) {
    EXPECT_NEAR(got, want, tolerance) << point;
  });
}

// Values within `tolerance` times the expected one's size (at least 1).
inline void ExpectLineRelative(const CStudyValueArray& line, const std::vector<CStudyValue>& expected, double tolerance,
                               const std::string& what) {
  detail::ExpectLineWith(line, expected, what, [tolerance](double got, double want, const std::string& point) {
    EXPECT_NEAR(got, want, tolerance * std::fmax(1.0, std::fabs(want))) << point;
  });
}

// Values within four units in the last place of the expected ones.
inline void ExpectLineDoubleEq(const CStudyValueArray& line, const std::vector<CStudyValue>& expected,
                               const std::string& what) {
  detail::ExpectLineWith(line, expected, what, [](double got, double want, const std::string& point) {
    EXPECT_DOUBLE_EQ(got, want) << point;
  });
}

// ---- archive bytes written by hand ----

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

inline void AppendBytes(std::string& bytes, std::initializer_list<int> values) { bytes += Bytes(values); }

// The raw bytes of `value`, in this machine's order.
template <class T>
void AppendRaw(std::string& bytes, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.append(raw, sizeof(T));
}

// ---- a chart pane with linear maps ----

// x = firstX + (bar - first visible bar) * spacing; y = zeroY - value *
// pixelsPerUnit, the same on both scale sides.
struct LinearMap {
  int32_t firstX = 10;
  double spacing = 10.0;
  int32_t zeroY = 400;
  double pixelsPerUnit = 1.0;
  CChartRect plot{0, 0, 600, 400};
};

class LinearChart : public CChart {
 public:
  LinearChart(CCorvantiViewChart* view, CPriceSeries* const series[3], CChartStudyList* studies, const LinearMap& map)
      : CChart(view, series, studies), m_map(map) {
    m_plotLeft = map.plot.left;
    m_plotTop = map.plot.top;
    m_plotRight = map.plot.right;
    m_plotBottom = map.plot.bottom;
    m_firstBarX = map.firstX;
    m_barSpacing = map.spacing;
  }
  using CChart::ValueToHeight;
  using CChart::ValueToY;
  using CChart::YToValue;
  int32_t GetFirstBarX() const override { return m_map.firstX; }
  bool ValueToY(double value, int /*side*/, int32_t& y) const override {
    if (!std::isfinite(value)) return false;
    y = static_cast<int32_t>(std::lround(m_map.zeroY - value * m_map.pixelsPerUnit));
    return true;
  }
  bool YToValue(int32_t y, int /*side*/, double& value) const override {
    value = (m_map.zeroY - y) / m_map.pixelsPerUnit;
    return true;
  }
  bool ValueToHeight(double difference, int /*side*/, int32_t& height) const override {
    height = static_cast<int32_t>(std::lround(difference * m_map.pixelsPerUnit));
    return true;
  }
  const LinearMap& Map() const { return m_map; }

 private:
  LinearMap m_map;
};

// A chart view whose pane 0 is a LinearChart showing `series` in slot 0,
// every bar visible. Studies added with Attach draw on the pane.
class StudyChart {
 public:
  explicit StudyChart(std::unique_ptr<CPriceSeries> series, const LinearMap& map = {}) {
    const int32_t bars = series ? series->GetBarCount() : 0;
    view.SetSeries(0, std::move(series));
    view.AddPaneSeries(0, 0);
    view.SetBarSpacing(map.spacing);
    view.SetFirstBarX(map.firstX);
    view.SetPaneRect(0, map.plot);
    CPriceSeries* slots[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<LinearChart>(&view, slots, &view.GetPaneStudies(0), map);
    element->SetPaneIndex(0);
    chart = element.get();
    view.SetPaneChart(0, std::move(element));
    view.SetVisibleRange(0, bars > 0 ? bars - 1 : 0);
  }
  StudyChart(const StudyChart&) = delete;
  StudyChart& operator=(const StudyChart&) = delete;

  CPriceSeries* Series() const { return view.GetSeries(0); }
  // Binds the study to the pane and slot 0's series; the pane owns it.
  template <class T>
  T& Attach(std::unique_ptr<T> study) {
    T& ref = *study;
    ref.SetChart(chart);
    ref.SetSeries(Series());
    view.GetPaneStudies(0).push_back(std::move(study));
    return ref;
  }
  int32_t X(int32_t bar) const { return chart->BarToX(bar); }
  int32_t Y(double value) const { return chart->ValueToY(value, 1); }

  CCorvantiViewChart view;
  LinearChart* chart = nullptr;
  charttest::RecordingDC dc;
};

// Every text drawn on `dc`, in order, each followed by "|".
inline std::string AllTexts(const charttest::RecordingDC& dc) {
  std::string all;
  for (const std::string& text : dc.Texts()) all += text + "|";
  return all;
}

// ---- archive ----

inline std::string StoreBlock(CStudy& study) {
  CArchive ar;
  study.Serialize(ar);
  return ar.TakeBuffer();
}

// Reads a block into the study; returns the bytes it left unread.
inline size_t LoadBlock(CStudy& study, std::string bytes) {
  CArchive ar(std::move(bytes));
  study.Serialize(ar);
  return ar.GetRemaining();
}

// A default-made T that has read what `study` writes; the block must be
// read to its end.
template <class T>
std::unique_ptr<T> RoundTrip(T& study) {
  auto copy = std::make_unique<T>();
  EXPECT_EQ(LoadBlock(*copy, StoreBlock(study)), 0u) << "the block was not read to its end";
  return copy;
}

// A T read back from what `source` writes (settings a dialog would refuse,
// e.g. a period out of range), bound to `series`: line 0 must stay empty
// computed in one go and after a live step with the series' newest bar.
template <class T>
void ExpectStoredStudyComputesNothing(T& source, CPriceSeries& series, const std::string& what) {
  auto loaded = RoundTrip(source);
  loaded->SetSeries(&series);
  loaded->SetStudyData();
  EXPECT_TRUE(loaded->GetValues(0).empty()) << what;
  const int32_t count = series.GetBarCount();
  loaded->AddBar(*series.PeekBar(count - 1), count);
  loaded->UpdateLastBar();
  EXPECT_TRUE(loaded->GetValues(0).empty()) << what;
}

// ---- live steps against a full recompute ----

struct LiveCheckOptions {
  // Bars the study starts with (computed with SetStudyData).
  int32_t firstBars = 1;
  // Each new bar comes first as a tick (open = high = low = close = the
  // final open, half the volume), then changes in place to its final
  // values (UpdateLastBar).
  bool ticks = true;
  // Values match within this, relative to their size (at least 1).
  double tolerance = 1e-9;
};

// Options starting from `firstBars` bars, with or without ticks.
inline LiveCheckOptions LiveFrom(int32_t firstBars, bool ticks = true) {
  LiveCheckOptions options;
  options.firstBars = firstBars;
  options.ticks = ticks;
  return options;
}

// Makes a study bound to a series (no chart element needed).
using StudyMaker = std::function<std::unique_ptr<CStudy>(CPriceSeries& series)>;

namespace detail {

inline bool SameValue(double a, double b, double tolerance) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  return std::fabs(a - b) <= tolerance * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
}

// Empty when every line matches, else what differs first.
inline std::string CompareLines(const CStudy& live, const CStudy& full, double tolerance) {
  for (int line = 0; line < kStudyMaxLines; ++line) {
    const CStudyValueArray& a = live.GetValues(line);
    const CStudyValueArray& b = full.GetValues(line);
    std::ostringstream out;
    out.precision(17);
    if (a.size() != b.size()) {
      out << "line " << line << " has " << a.size() << " points live, " << b.size() << " recomputed";
      return out.str();
    }
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].bar != b[i].bar || !SameValue(a[i].value, b[i].value, tolerance)) {
        out << "line " << line << " point " << i << ": live (bar " << a[i].bar << ", " << a[i].value
            << "), recomputed (bar " << b[i].bar << ", " << b[i].value << ")";
        return out.str();
      }
    }
  }
  return std::string();
}

}  // namespace detail

// Feeds the bars of `bars` one by one to a study made by `make` and, after
// each step, compares all its lines with a study made afresh over the same
// bars. Reports the first difference as one non-fatal failure ("live steps
// differ from a full recompute") and returns false; true when all match.
inline bool ExpectLiveEqualsRecompute(const StudyMaker& make, const CPriceSeries& bars,
                                      const LiveCheckOptions& options = {}) {
  auto growing = CopyFirstBars(bars, options.firstBars);
  std::unique_ptr<CStudy> live = make(*growing);
  live->SetStudyData();

  auto compare = [&](const std::string& step) {
    std::unique_ptr<CStudy> full = make(*growing);
    full->SetStudyData();
    const std::string diff = detail::CompareLines(*live, *full, options.tolerance);
    if (diff.empty()) return true;
    ADD_FAILURE() << "live steps differ from a full recompute after " << step << " (" << growing->GetBarCount()
                  << " bars): " << diff;
    return false;
  };
  if (!compare("the first SetStudyData")) return false;

  for (int32_t i = growing->GetBarCount(); i < bars.GetBarCount(); ++i) {
    const CPriceBar& whole = *bars.PeekBar(i);
    if (options.ticks) {
      CPriceBar tick(whole);
      const double open = whole.GetOpen();
      tick.SetHigh(open);
      tick.SetLow(open);
      tick.SetClose(open);
      tick.SetVolume(whole.GetVolume() / 2);
      tick.SetTurnover(whole.GetTurnover() / 2);
      tick.SetCumVolume(whole.GetCumVolume() - whole.GetVolume() / 2);
      tick.SetCumTurnover(whole.GetCumTurnover() - whole.GetTurnover() / 2);
      live->AddBar(tick, i);
      growing->AddBar(std::make_unique<CPriceBar>(tick));
      if (!compare("AddBar of bar " + std::to_string(i))) return false;
      *growing->GetLastBar() = whole;
      live->UpdateLastBar();
      if (!compare("UpdateLastBar of bar " + std::to_string(i))) return false;
    } else {
      live->AddBar(whole, i);
      growing->AddBar(std::make_unique<CPriceBar>(whole));
      if (!compare("AddBar of bar " + std::to_string(i))) return false;
    }
  }
  return true;
}

// Live bars fed whole, and fed as a tick that then changes to the whole
// bar, from `firstBars` bars on; both must leave the lines a full
// computation gives. Runs both ways even when the first fails.
inline bool ExpectLiveBothWays(const StudyMaker& make, const CPriceSeries& bars, int32_t firstBars) {
  bool all = true;
  for (bool ticks : {false, true}) all = ExpectLiveEqualsRecompute(make, bars, LiveFrom(firstBars, ticks)) && all;
  return all;
}

}  // namespace studykit
