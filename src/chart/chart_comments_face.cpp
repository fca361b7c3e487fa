// The view's side of its comments part: what the part asks of the view, and
// the view's comment methods, which forward to the part.
#include "chart/chart_comments_face.h"
#include "chart/chart_comments.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"

// Connects the chart view with the comments part that does the work. NewComments builds that part
// around the view's drawing objects, coordinates and site, and hands it a CCommentSite, through
// which the part calls back into the view for price labels and the mark under a click. In the
// other direction, the methods below pass the window's calls on to `m_comments` and return its
// answers unchanged. The adapter keeps only a reference, so the view has to outlive the part.
class CCorvantiViewChart::CCommentSite final : public IChartCommentView {
 public:
  explicit CCommentSite(CCorvantiViewChart& view) : m_view(view) {}
  bool PrepareValueLabel(CChartPoint point, int32_t& y) override { return m_view.PrepareValueLabel(point, 0, y); }
  void SetMarkUnderClick(int mark) override { m_view.m_input->markUnderClick = mark; }

 private:
  CCorvantiViewChart& m_view;
};

// Dereferences `m_tools` and `m_sites.tools`, so both must be set before this runs. The part
// borrows them along with the view, and owns only the CCommentSite made here.
std::unique_ptr<CChartComments> CCorvantiViewChart::NewComments(CCorvantiViewChart& view) {
  return std::make_unique<CChartComments>(*view.m_tools, view, *view.m_sites.tools,
                                          std::make_unique<CCommentSite>(view));
}

void CChartCommentsFace::SetCommentEditor(CChartCommentEditor* editor) { View().m_comments->SetEditor(editor); }

void CChartCommentsFace::EndCommentEdit() { View().m_comments->EndEdit(); }

int CChartCommentsFace::OnCommentEditDone() { return View().m_comments->OnEditDone(); }

bool CCorvantiViewChart::OnCommentButtonDown(CChartPoint point) { return m_comments->OnButtonDown(point); }

void CCorvantiViewChart::EndCommentDrag() { m_comments->EndDrag(); }

std::string CCorvantiViewChart::NumberedCommentTip(CChartPoint point) const { return m_comments->NumberedTip(point); }

int CChartCommentsFace::SelectCommentOrMarkAt(CChartPoint point) { return View().m_comments->SelectAt(point); }

void CChartCommentsFace::EditComment() { View().m_comments->EditComment(); }

void CChartCommentsFace::EditMark() { View().m_comments->EditMark(); }

void CChartCommentsFace::DrawComments(CChartDC& dc) { View().m_comments->Draw(dc); }
