#include "shell/view/view_border.h"

#include <algorithm>

namespace {

void AddFrame(CViewBorderPlan& plan, int w, int h, int thickness, bool sides) {
  if (w <= 0 || h <= 0 || thickness <= 0) return;
  const int t = std::min({thickness, w, h});
  plan.strips.push_back({0, 0, w, t});
  plan.strips.push_back({0, h - t, w, t});
  if (sides) {
    plan.strips.push_back({0, 0, t, h});
    plan.strips.push_back({w - t, 0, t, h});
  }
}

}  // namespace

CViewBorderPlan PlanViewBorder(const CViewBorderState& s) {
  CViewBorderPlan plan;
  if (s.hosted) {
    plan.colour = EViewBorderColour::kHost;
    AddFrame(plan, s.width, s.height, s.hostBorderWidth, !s.optionView);
  } else if (s.singlePane || (s.active && s.tabSingleUnsplit)) {
    return plan;
  } else {
    plan.colour = s.active ? EViewBorderColour::kRed : EViewBorderColour::kBack;
    AddFrame(plan, s.width, s.height, 1, !s.optionView);
  }
  if (plan.strips.empty()) plan.colour = EViewBorderColour::kNone;
  return plan;
}

CViewRect ViewPaneRect(int width, int height, bool singlePane, bool hosted) {
  CViewRect r{0, 0, std::max(width, 0), std::max(height, 0)};
  if (!singlePane) {
    r.x += 1;
    r.y += 1;
    r.width -= 2;
    r.height -= 2;
  }
  if (hosted) {
    r.x += 2;
    r.width -= 2;
  }
  r.width = std::max(r.width, 0);
  r.height = std::max(r.height, 0);
  return r;
}
