// The frame a view draws around itself inside a split tab, and the part of
// the view left to its page.
#pragma once

#include <vector>

struct CViewRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CViewRect&) const = default;
};

// What the frame depends on.
struct CViewBorderState {
  int width = 0;  // the view's client size
  int height = 0;
  bool hosted = false;            // shown inside a full page's gadget
  int hostBorderWidth = 0;        // that gadget's border width
  bool optionView = false;        // option views have no left and right edges
  bool singlePane = false;        // the only pane of its tab
  bool active = false;            // the frame's active view
  bool tabSingleUnsplit = false;  // the frame's active tab holds one unsplit view
};

enum class EViewBorderColour {
  kNone,  // nothing drawn
  kHost,  // the host gadget's border colour
  kRed,   // the active view's marker
  kBack,  // the view's back colour (erases an earlier red frame)
};

struct CViewBorderPlan {
  EViewBorderColour colour = EViewBorderColour::kNone;
  std::vector<CViewRect> strips;  // filled rectangles: top, bottom, left, right
};

CViewBorderPlan PlanViewBorder(const CViewBorderState& state);

// The client rectangle inset by 1 on each side unless the view is its tab's
// single pane, with its left edge 2 further in for hosted views.
CViewRect ViewPaneRect(int width, int height, bool singlePane, bool hosted);
