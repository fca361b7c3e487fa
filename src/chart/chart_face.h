// What a face of the chart view's methods reaches the view by: each face
// class declares a group of the view's methods next to the part they go
// to, and the view is the only class deriving it.
#pragma once

class CCorvantiViewChart;

template <class Face>
class CChartFace {
 protected:
  CChartFace() = default;
  ~CChartFace() = default;
  // Instantiated where the view is complete (the face's own .cpp).
  CCorvantiViewChart& View() { return static_cast<CCorvantiViewChart&>(*this); }
  const CCorvantiViewChart& View() const { return static_cast<const CCorvantiViewChart&>(*this); }
};
