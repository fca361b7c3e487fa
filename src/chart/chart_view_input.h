// The chart view's mouse-and-keys part: the interaction state (keys and
// timers, the mouse's drags, zoom selection, bar highlight and hover
// read-outs, the held value cursor, the overlay the window paints over the
// cached picture, the scroll bar, the selected object, what the commands
// ask of other windows) and the handlers of the window's mouse and key
// events. It places things through the panes and layout it is handed and
// asks the rest of the view through IChartInputView.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_command_host.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_dc.h"
#include "chart/chart_input_view.h"
#include "chart/chart_signal.h"
#include "chart/chart_view_types.h"

class CChartScroller;
class CChartStudy;
class CChartTool;
class CChartViewLayout;
struct CChartComment;
struct CChartMark;

// What the window paints over the cached picture: the cross-hair with its
// value text, and the newest-price line with its label.
struct CChartValueCursor {
  bool on = false;
  // A left click froze the cross-hair where it was drawn last.
  bool held = false;
  bool drawn = false;
  int32_t x = 0;
  int32_t y = 0;
  int32_t position = 0;
};
struct CChartCursorOverlay {
  bool visible = false;
  CChartRect area;  // the horizontal line spans it, the vertical one too
  int32_t x = 0;
  int32_t y = 0;
  std::string valueText;
  int32_t textRight = 0;  // the text is right-aligned here
  int32_t textY = 0;
  ChartColor textColor = 0;
};
struct CChartPriceLineOverlay {
  bool line = false;
  bool label = false;
  int32_t y = 0;
  int32_t x1 = 0;
  int32_t x2 = 0;
  ChartColor lineColor = 0;
  std::string labelText;
  CChartPoint labelPoint;
  ChartColor labelColor = 0;
};
// The horizontal scroll bar as the window should show it.
struct CChartScrollState {
  bool visible = false;
  int32_t max = 1;
  int32_t pos = 0;
};

// The cursor the window shows over the chart.
enum class EChartCursor : uint8_t { kArrow, kMove, kHandle, kSize, kBusy };

// The zoom selection (command 10969): armed until given again; each drag
// makes one selection of the rectangle from the start to the current corner.
struct CChartZoomSelect {
  bool armed = false;
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t currentX = 0;
  int32_t currentY = 0;
};

// Dragging the border under a pane: hover, drag, the pane above the
// border, the button-down and current points.
struct CChartBorderDrag {
  bool hover = false;
  bool active = false;
  int pane = -1;
  CChartPoint start;
  CChartPoint current;
  bool lineDrawn = false;
};

// The bar of the last right click, for the record commands.
struct CChartBarHighlight {
  bool valid = false;
  bool needed = false;
  // The rectangle shows (inverted over the picture) until the next full
  // repaint.
  bool shown = false;
  int series = -1;
  int32_t bar = -1;
  CChartRect rect;
};

// A mark or comment being dragged: the button-down point and where the
// object was then.
struct CChartObjectDrag {
  bool active = false;
  CChartPoint down;
  CChartPoint origin;
};

// The tooltip the hover feedback asks for (empty text: hidden).
struct CChartHoverTip {
  bool shown = false;
  std::string text;
  CChartPoint at;
};

// The drag lines, the zoom rectangle and the scale-drag guides: painted
// over the cached picture, so erasing one is a repaint of the overlay.
struct CChartDragOverlay {
  bool borderLine = false;
  int32_t borderY = 0;
  int32_t borderX1 = 0;
  int32_t borderX2 = 0;
  bool zoomBox = false;
  CChartRect zoomRect;
  std::vector<CChartPoint> scaleGuides;  // pairs of points
};

class CChartViewInput {
 public:
  // The keys scroll and zoom through `scroller`.
  CChartViewInput(CChartViewLayout& layout, CChartScroller& scroller, std::unique_ptr<IChartInputView> view);
  ~CChartViewInput();
  CChartViewInput(const CChartViewInput&) = delete;
  CChartViewInput& operator=(const CChartViewInput&) = delete;

  // ---- keys ----
  // True when the key did something of the chart's own.
  bool OnKeyDown(int key);
  // Ctrl+Left / Ctrl+Right; false for any other command.
  bool OnScrollCommand(int command);
  void SetValueCursor(bool on, CChartPoint point, int32_t bar);
  // Command 10971: the cross-hair on or off.
  void ToggleValueCursor();

  // ---- the mouse (client points) ----
  void OnMouseMove(CChartPoint point);
  void OnLButtonDown(CChartPoint point);
  void OnLButtonUp(CChartPoint point);
  void OnLButtonDblClk(CChartPoint point);
  // A right button-down: the point is kept for a paste, and the menu of
  // what lies under it comes back, adapted (empty: no menu).
  CChartMenu OnRButtonDown(CChartPoint point);
  // The zoom rectangle (command 10969): 1 when the step was taken; the end
  // gives 1 when the range changed.
  int BeginZoomSelect(CChartPoint point);
  int TrackZoomSelect(CChartPoint point);
  int EndZoomSelect();
  // The bar under a right click, for the record commands: 1, or 0 without
  // data.
  int HighlightBarAt(CChartPoint point);
  void ClearBarHighlight();
  // The bar time under x; false and an empty key (every part -1) beyond
  // the main series.
  bool GetTimeAtX(int32_t x, CTimeKey& key) const;
  // What lies under the point: 14 the pane's element, 15 a study, 16 a
  // trade signal, a tool's code, 0 nothing; the object through `object`.
  int HitTestObjects(CChartPoint point, const void** object);
  // 1 shows the selected object's marks, 0 erases them and lets it go.
  void ShowSelection(int flag);
  // Offers the high, low or close within 3 pixels of the click as the
  // comment editor's text; `y` becomes where the editor goes. False when no
  // price is near.
  bool PrepareValueLabel(CChartPoint point, int32_t& y);
  // The line that follows a border drag, on the overlay.
  void DrawBorderDragLine(CChartDC& dc, int32_t y);
  IChartCommandHost& CommandHost() const;

  // Who answers the commands' questions (null: nobody).
  IChartCommandHost* commandHost = nullptr;
  // ---- the mouse ----
  int32_t placing = 0;   // a button-down started placing or moving something
  int32_t markMode = 0;  // 1 up mark, 2 down mark: the next click places one
  int markUnderClick = -1;
  CChartObjectDrag markDrag;
  CChartZoomSelect zoom;
  CChartBorderDrag border;
  int scaleDragPane = -999;
  CChartPoint scaleOrigin;
  CChartPoint scaleLast;
  int16_t lastHitPane = 0;
  CChartBarHighlight highlight;
  EChartCursor cursor = EChartCursor::kArrow;
  EChartCursor cursorBeforeDrag = EChartCursor::kArrow;
  // The cursor cannot be confined: the window grabs the mouse and clamps
  // the point to this rectangle while `confined` holds.
  bool confined = false;
  CChartRect confine;
  // Between a left button-down and its button-up.
  bool statusOwner = false;
  CChartHoverTip hoverTip;
  CChartDragOverlay dragOverlay;
  // The scrolled state of the Move Left command.
  bool scrolled = false;
  CChartValueCursor valueCursor;
  CChartCursorOverlay cursorOverlay;
  CChartPriceLineOverlay priceLine;
  CChartScrollState scroll;
  int32_t noScroll = 0;
  bool repaintPending = false;
  bool liveBarPending = false;
  int liveBarSlot = 0;
  bool paneBusy = false;
  bool layoutCurrent = false;
  // The highlighted object (element, study, signal or tool).
  const void* selected = nullptr;
  // The context menus and the tool clipboard: what they use of the
  // program, and the last right button-down (where a paste goes).
  CChartToolClipboard* clipboard = nullptr;
  CChartFormulaLibrary* formulas = nullptr;
  std::vector<std::pair<int, std::string>> studyCommands;
  CChartPoint rightClick;

 private:
  void PlaceMark(int kind, CChartPoint point);
  void UpdateHoverTip(CChartPoint point);

  CChartViewLayout& m_layout;
  CChartScroller& m_scroller;
  std::unique_ptr<IChartInputView> m_view;
};
