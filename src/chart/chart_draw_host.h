// What the chart's drawing asks of the parts around it: the program (the
// scroll-bar switch, the status line, what goes over the drawing tools) and
// the spread formula (its legend, legs and result). Each null answer is what
// the picture shows when nobody is there.
#pragma once

#include <optional>
#include <string>

class CChartDC;

class IChartDrawHost {
 public:
  virtual ~IChartDrawHost() = default;
  // The main frame's hide-chart-scroll-bars switch.
  virtual bool HideScrollBars() const = 0;
  // Status-bar text by string id.
  virtual void SetStatusTextById(int id) = 0;
  // After the view drew every family of drawing tools (screen 1, printing
  // 0).
  virtual void AfterDrawingTools(CChartDC& dc, int screen) = 0;
};

class CNullChartDrawHost : public IChartDrawHost {
 public:
  bool HideScrollBars() const override { return false; }
  void SetStatusTextById(int) override {}
  void AfterDrawingTools(CChartDC&, int) override {}
};

// The spread formula as the picture shows it.
class IChartSpreadView {
 public:
  virtual ~IChartSpreadView() = default;
  // Whether the spread result is there to draw.
  virtual bool SpreadResultReady() const = 0;
  virtual std::string SpreadName() const = 0;
  virtual std::string SpreadText() const = 0;
  // The legend's decimals; empty: those of the series.
  virtual std::optional<int> SpreadDecimals() const = 0;
  virtual void ResetSpreadResult() = 0;
  // The symbol of a leg (empty: no leg).
  virtual std::string SpreadLegSymbol(int leg) const = 0;
  // Starts a view timer (911: the spread build starts).
  virtual void StartSpreadTimer(int id, int ms) = 0;
};

// No formula: nothing to wait for, no legend text and no legs.
class CNullChartSpreadView : public IChartSpreadView {
 public:
  bool SpreadResultReady() const override { return true; }
  std::string SpreadName() const override { return {}; }
  std::string SpreadText() const override { return {}; }
  std::optional<int> SpreadDecimals() const override { return std::nullopt; }
  void ResetSpreadResult() override {}
  std::string SpreadLegSymbol(int) const override { return {}; }
  void StartSpreadTimer(int, int) override {}
};
