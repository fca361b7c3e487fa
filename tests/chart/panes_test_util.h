// Small fixtures of the pane tests: a study with a chosen type, side and
// lead, a trade signal that counts its deletion, a drawing surface that
// keeps its texts, and a data source that records what the view asked.
#pragma once

#include <string>
#include <vector>

#include "chart/chart_data_source.h"
#include "chart/chart_dc.h"
#include "chart/chart_signal.h"
#include "chart/chart_study.h"

namespace panestest {

class TestStudy : public CChartStudy {
 public:
  TestStudy(int type, int16_t side, uint16_t lead = 9, int16_t seriesIndex = 0)
      : CChartStudy(nullptr, nullptr, seriesIndex) {
    m_type = static_cast<uint16_t>(type);
    m_scaleSide = side;
    m_lead = lead;
  }
  // Index 4 is the one way the lead can be read: TestStudy(type, 11, 26) answers 26 there and 9
  // for the other periods.
  uint16_t GetPeriod(int index) const override { return index == 4 ? m_lead : 9; }
  void SetStudyData() override { ++computed; }
  int computed = 0;

 private:
  uint16_t m_lead;
};

class CountedSignal : public CTradeSignal {
 public:
  // The counter must outlive the signal. A test that hands the signal to its fixture's view has to
  // get it deleted before a local counter goes out of scope.
  explicit CountedSignal(int* deleted) : m_deleted(deleted) {}
  ~CountedSignal() override { ++*m_deleted; }
  void Compute() override { ++computed; }
  int computed = 0;

 private:
  int* m_deleted;
};

struct DrawnText {
  int32_t x, y;
  std::string text;
  int32_t height;
  ChartColor colour;
};

class TextRecorder : public CChartDC {
 public:
  void SetPen(ChartColor, int32_t, EChartPenStyle) override {}
  void SetBrush(ChartColor) override {}
  void SetNullBrush() override {}
  void SetTextColor(ChartColor c) override { m_colour = c; }
  void SetTextBackground(ChartColor) override {}
  void SetTransparentText() override {}
  void SetTextAlign(int) override {}
  void SetFont(const CChartFont& font) override { m_height = font.height; }
  void Save() override {}
  void Restore() override {}
  void ClipRect(const CChartRect&) override {}
  void DrawLine(int32_t, int32_t, int32_t, int32_t) override {}
  void DrawSegments(const CChartPoint*, size_t) override {}
  void Polyline(const CChartPoint*, size_t) override {}
  void Polygon(const CChartPoint*, size_t) override {}
  void Rectangle(const CChartRect&) override {}
  void FillRect(const CChartRect&, ChartColor) override {}
  void TextOut(int32_t x, int32_t y, std::string_view text) override {
    texts.push_back({x, y, std::string(text), m_height, m_colour});
  }
  // Eight units a character, so "No Data" is 56 wide; the height is that of the last font set.
  CChartSize GetTextExtent(std::string_view text) override { return {static_cast<int32_t>(text.size()) * 8, m_height}; }
  std::vector<DrawnText> texts;

 private:
  int32_t m_height = 0;
  ChartColor m_colour = 0;
};

class RecordingSource : public CChartDataSource {
 public:
  bool IsLoggedIn() const override { return loggedIn; }
  int CancelSeriesRequests(int n) override {
    log.push_back("cancel " + std::to_string(n));
    return 1;
  }
  void CancelAllRequests() override { log.push_back("cancel all"); }
  void StopLiveBars(CPriceSeries*, int n, const std::string& symbol) override {
    log.push_back("live " + std::to_string(n) + " " + symbol);
  }
  void StopItemRecorder(int n, int tag2, const std::string&) override {
    log.push_back("recorder " + std::to_string(n) + "/" + std::to_string(tag2));
  }
  void RemoveSeries(CPriceSeries*) override { log.push_back("remove"); }
  void CancelLoadingChart() override { log.push_back("loading"); }
  bool IsCacheEnabled() const override { return cacheEnabled; }
  bool loggedIn = true;
  bool cacheEnabled = false;
  std::vector<std::string> log;
};

}  // namespace panestest
