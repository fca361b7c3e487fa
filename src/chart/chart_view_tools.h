// The chart view's drawing objects: the comments and the up and down marks
// placed on its bars, which of them is selected, the numbers of the
// numbered comments, and the drawing tools with their creation, drags,
// hit tests, drawing and commands.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_tool.h"
#include "chart/chart_view_types.h"
#include "history/core/timekey.h"
#include "settings/chart_settings.h"

class CAppSettings;
class CChartCommentEditor;
class CChartDC;
class CChartViewInput;
class IChartCommandHost;
class IChartToolView;
struct CChartMark;

// What the drawing tools ask of the rest of the chart view.
class IChartToolSite {
 public:
  virtual ~IChartToolSite() = default;
  // The pane whose element holds the point; false without bars or outside
  // every pane.
  virtual bool GetToolPaneAt(CChartPoint point, int16_t& pane) const = 0;
  // 0 erases the selected object's marks and lets it go.
  virtual void ShowSelection(int flag) = 0;
  virtual void Redraw(int rescale) = 0;
  // The program draws its own over the tools (screen 1, printing 0).
  virtual void AfterDrawingTools(CChartDC& dc, int mode) = 0;
  virtual IChartCommandHost& CommandHost() = 0;
  // Tells the user why a command did nothing.
  virtual void SayCommand(int id, const std::string& why) = 0;
  // The mark's arrow as a polygon of seven points at its point.
  virtual std::array<CChartPoint, 7> MarkPolygon(const CChartMark& mark) const = 0;
};

// An up (1) or down (2) arrow mark at a bar of pane 0.
struct CChartMark {
  int kind = 1;
  int32_t bar = -1;  // display position; negative: not drawn
  double value = 0;
  CTimeKey time;
  CChartPoint point;  // the arrow's tip
  bool anchored = true;
  bool dragging = false;
  int32_t arrowLength = 12;  // head size
  int32_t arrowHeight = 7;   // tail height
  int32_t arrowWidth = 4;    // tail width
  // Palette indexes of the look; the colours follow them.
  int32_t borderIndex = 3;
  int32_t fillIndex = 3;
  ChartColor fill = ChartRgb(255, 0, 0);
  ChartColor border = ChartRgb(255, 0, 0);
  // Kept as they were read: the chart file carries them.
  std::array<int32_t, 4> spare{};
  // The colours from the palette indexes.
  void ApplyColorIndexes();
};

// Frame shapes of a comment (bits 24-31 of its mark word).
enum EChartCommentShape : int { kCommentRectangle = 0, kCommentRound = 1, kCommentEllipse = 2 };

// A text placed on the chart, or a numbered mark drawn as a box with its
// number.
struct CChartComment {
  int32_t bar = -1;
  double value = 0;
  CChartRect rect;
  std::string text;  // UTF-8
  CTimeKey time;
  // Bits 0-15 the number of a numbered mark, bits 16-23 1 for a numbered
  // mark, bits 24-31 the frame shape.
  uint32_t markWord = 0;
  // Each comment keeps its own flag: changing the default moves no old one.
  int32_t anchorToData = 1;
  LogFont font;  // the 60-byte record, kept byte for byte
  ChartColor textColor = ChartRgb(0, 0, 255);
  int32_t frameColorIndex = 23;
  int32_t frameStyle = 0;
  int32_t frameWidth = 1;
  int32_t fillColorIndex = 27;  // -1: no fill
  bool IsNumbered() const { return ((markWord >> 16) & 0xFF) == 1; }
  int GetNumber() const { return static_cast<int>(markWord & 0xFFFF); }
  int GetShape() const { return static_cast<int>((markWord >> 24) & 0xFF); }
  // The frame the shape is drawn in and hit in: the box itself, the square
  // around it (round) or the box widened by an eighth and a fifth (ellipse).
  CChartRect ShapeRect() const;
  // Whether the point lies in the comment's frame.
  bool Contains(CChartPoint point) const;
};

// Comment texts: valid UTF-8 of at most this many UTF-16 units.
constexpr size_t kChartCommentMaxUnits = 4096;
// The text made valid and cut at a character boundary.
std::string CleanCommentText(const std::string& text);
// A new comment with the look of the settings' comment defaults.
CChartComment CommentFromDefaults(const CAppSettings& s);

class CChartViewTools {
 public:
  // The tools place themselves through `view`; the selection and the
  // pointer's confinement are the interaction part's.
  CChartViewTools(IChartToolView& view, IChartToolSite& site, CChartViewInput& input)
      : m_view(view), m_site(site), m_input(input) {}
  CChartViewTools(const CChartViewTools&) = delete;
  CChartViewTools& operator=(const CChartViewTools&) = delete;

  // ---- drawing tools ----
  // Arms a tool kind of a family for the next click; false when the maker
  // does not make it.
  bool ArmDrawingTool(int family, int kind);
  // x moved to the centre of the bar slot under it (never past the pane's
  // plot right); the pointer's x when that slot lies left of the picture.
  int32_t SnapToBarSlot(int pane, int32_t x) const;
  // The tools' part of the mouse handlers; true when the event was theirs.
  bool ButtonDown(CChartPoint point);
  bool MouseMove(CChartPoint point);
  bool ButtonUp(CChartPoint point);
  // The topmost tool under the point (hit code by family, 0 none).
  int HitTest(CChartPoint point, const void** object);
  bool DeleteSelected();
  // The tool an object pointer names, or null.
  CChartTool* Find(const void* object);
  void DeleteAll();
  // The tools of a removed pane go; those of the panes below move up with them.
  void RemovePane(int n);
  bool HasTools() const;
  void Reanchor();
  // Every pane's tools, each clipped to its pane's plot (screen 1, printing 0).
  void Draw(CChartDC& dc, int mode);
  // The figure being created or dragged, over the cached picture.
  void DrawRubberBand(CChartDC& dc);
  // The selected Fibonacci tool's commands (15200, 33425, 33485); false
  // leaves the command to the other objects. Its check mark: -1 when the
  // command is not the selected Fibonacci tool's.
  bool OnFibonacciCommand(int id);
  int GetFibonacciCommandCheck(int id) const;
  // The commands on the selected tool: 33365 the colour and values of a
  // line tool, 33504 the properties of a Gann or Raff tool, 33425 the
  // extend-right option. False when the id or the selected tool is not
  // theirs; `why` tells what kept a command of theirs from running.
  bool OnToolPageCommand(int id, std::string& why);

  // A new page's copy of the source's tools (each made again from its
  // record, with this part's view as owner), comments and marks.
  void CopyFrom(const CChartViewTools& source);

  // ---- comments and marks ----
  // The last mark in list order whose arrow holds the point; the first
  // comment whose frame does; -1 for none.
  int HitTestMark(CChartPoint point) const;
  int HitTestComment(CChartPoint point) const;
  void DeleteSelectedMark();
  void DeleteAllMarks();
  void DeleteSelectedComment();
  // Also numbers the next numbered comment 1 again.
  void DeleteAllComments();
  // Every comment and mark whose bar no longer shows the time it was put
  // on moves to the bar of that time (-1 when series 0 has none); the
  // tools re-anchor too.
  void ReanchorObjects();

  std::vector<CChartMark> marks;
  int selectedMark = -1;
  std::vector<CChartComment> comments;
  int selectedComment = -1;
  CChartRect selectionRect;
  uint16_t nextNumber = 1;
  // Comment placing: the in-place editor is armed (10978), the next click
  // places a numbered comment (33881), a comment is being dragged.
  int32_t commentMode = 0;
  int32_t numberMode = 0;
  bool commentDrag = false;
  CChartPoint commentDown;
  CChartRect commentStart;
  CChartRect commentMoved;
  // The drawing tools of the panes.
  CChartToolArrays drawing;
  int commentUnderClick = -1;
  // The in-place editor (the window's) and whether a comment is typed in it.
  CChartCommentEditor* editor = nullptr;
  bool editing = false;

 private:
  IChartToolView& m_view;
  IChartToolSite& m_site;
  CChartViewInput& m_input;
  // What the screen picture kept of the tools' last drawing.
  std::unique_ptr<CChartKeptPixels> m_keptPixels;
};
