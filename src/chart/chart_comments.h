// The chart's comments as the user places and edits them: the comment-mode
// and numbered-mode clicks, typing in the in-place editor, dragging, the
// property sheets of a comment and a mark, the tooltip of a numbered
// comment and drawing the comments. The comments and marks themselves are
// the drawing objects' (chart_view_tools.h); this part works on them.
#pragma once

#include <memory>
#include <string>

#include "chart/chart_dc.h"

class CChartCommentEditor;
class CChartViewTools;
class IChartToolSite;
class IChartToolView;
struct CChartComment;

// What the comments ask of the chart beyond its coordinates and repaints
// (the view's side is chart_comments_face.cpp).
class IChartCommentView {
 public:
  virtual ~IChartCommentView() = default;
  // The high, low or close near the click as the editor's text; `y`
  // becomes where the editor goes. False when no price is near.
  virtual bool PrepareValueLabel(CChartPoint point, int32_t& y) = 0;
  // The mark a right click hit, for the commands that follow it (-1 none).
  virtual void SetMarkUnderClick(int mark) = 0;
};

class CChartComments {
 public:
  // The objects, the coordinates and the site are borrowed.
  CChartComments(CChartViewTools& objects, IChartToolView& coords, IChartToolSite& site,
                 std::unique_ptr<IChartCommentView> view);
  CChartComments(const CChartComments&) = delete;
  CChartComments& operator=(const CChartComments&) = delete;

  // The window's in-place editor (null: none).
  void SetEditor(CChartCommentEditor* editor);
  // Ends typing: a non-empty text becomes a comment where the editor was.
  void EndEdit();
  // A double click in the editor: the text (even empty) becomes the
  // selected comment and its property sheet opens.
  int OnEditDone();
  // A left click: true when the comment editor or a numbered comment took
  // it whole; otherwise a comment under it may start a drag.
  bool OnButtonDown(CChartPoint point);
  void PlaceNumbered(CChartPoint point);
  void EndDrag();
  // The number, date and weekday of the numbered comment under the point;
  // empty for none.
  std::string NumberedTip(CChartPoint point) const;
  // The mark (1) or else the comment (2) under the point becomes the
  // selected one; 0 when there is neither.
  int SelectAt(CChartPoint point);
  // The property sheets of the selected comment and mark.
  void EditComment();
  void EditMark();
  void Draw(CChartDC& dc);

 private:
  // The box the text takes in the editor's font, its top left at `topLeft`.
  CChartRect MeasureBox(const CChartComment& comment, const std::string& text, CChartPoint topLeft) const;
  // Takes the editor's text as a new comment (an empty one only when
  // asked); the index of the new comment, -1 for none.
  int TakeEditorComment(bool evenEmpty);

  CChartViewTools& m_objects;
  IChartToolView& m_coords;
  IChartToolSite& m_site;
  std::unique_ptr<IChartCommentView> m_view;
};
