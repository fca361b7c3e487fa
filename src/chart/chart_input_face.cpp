// The chart view's face of its mouse-and-keys part: the view answers what
// the part asks of it, and the view's mouse, key and cursor methods go to
// the part.
#include "chart/chart_input_face.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"

// Joins the chart view and its mouse-and-keys part in both directions. CInputSide is what the part
// calls: it stores no chart state and answers from the view's own fields and from its loader,
// tools, surface, host and data source. The face methods further down run the other way, reaching
// m_input through View() and then calling the part or touching one of its fields. Selection,
// cursor, scroll and pending-work state therefore lives in the part, and m_input must be set
// before a face method is called.
class CCorvantiViewChart::CInputSide final : public IChartInputView {
 public:
  explicit CInputSide(CCorvantiViewChart& view) : m_view(view) {}
  bool HasTimeAxis() const override { return !m_view.m_timeAxis.empty(); }
  // The loader's value is a number; anything but 0 counts as receiving.
  bool IsReceivingDisplay() const override { return m_view.m_loader->receivingDisplay != 0; }
  int32_t GetFirstVisibleBar() const override { return m_view.m_firstVisible; }
  int32_t GetLastVisibleBar() const override { return m_view.m_lastVisible; }
  int32_t GetPositionCount() const override { return m_view.GetPositionCount(); }
  CPriceSeries* GetSeries(int n) const override { return m_view.GetSeries(n); }
  double GetBarValue(int n, int code, int32_t position) const override { return m_view.GetBarValue(n, code, position); }
  CTimeKey GetBarTime(int32_t position) const override { return m_view.GetBarTime(position); }
  std::string GetSymbol() const override { return m_view.GetSymbol(); }
  // Two kinds answer true, 17 and 18; a kind of 16 or 19 gives false. The test is on GetKind,
  // whereas FormatBarTime below hands on GetType of the same period.
  bool IsTickPeriod() const override { return m_view.m_period.GetKind() == 17 || m_view.m_period.GetKind() == 18; }
  std::string FormatBarTime(const CTimeKey& key) const override {
    return m_view.FormatTimeKey(key, m_view.m_period.GetType(), true);
  }
  void SetVisibleRange(int32_t first, int32_t last) override { m_view.SetVisibleRange(first, last); }
  void Redraw(int rescale) override { m_view.Redraw(rescale); }
  void RefreshCursor() override { m_view.Surface().RefreshCursor(); }
  void ShowMessage(int id, const std::string& text) override { m_view.Host().ShowMessage(id, text); }
  // A live reference, not a copy: the right-button code writes selectedMark and selectedComment
  // through it, with -1 for none selected.
  CChartViewTools& Tools() override { return *m_view.m_tools; }
  bool OnCommentButtonDown(CChartPoint point) override { return m_view.OnCommentButtonDown(point); }
  void EndCommentDrag() override { m_view.EndCommentDrag(); }
  std::string NumberedCommentTip(CChartPoint point) const override { return m_view.NumberedCommentTip(point); }
  void EditComment() override { m_view.EditComment(); }
  void EditMark() override { m_view.EditMark(); }
  // Selected objects, comments and marks are tracked separately, the first by pointer and the
  // others by index, so one delete has to go to all three. A right click on a study has already
  // set both indexes to -1, which leaves the study as the only selection.
  void DeleteSelection() override {
    m_view.Ops().DeleteSelectedObject();
    m_view.Ops().DeleteSelectedComment();
    m_view.Ops().DeleteSelectedMark();
  }
  // Asked of the surface, while the next two are asked of the view. MarkStates needs both answers:
  // a command that is served but not enabled, or enabled but not served, is greyed in the menu.
  bool IsMenuCommandServed(int id) const override { return m_view.Surface().IsMenuCommandServed(id); }
  bool IsChartCommandEnabled(int id) const override { return m_view.IsChartCommandEnabled(id); }
  bool IsChartCommandChecked(int id) const override { return m_view.IsChartCommandChecked(id); }
  // Read together with IsLoggedIn when the chart menu is built: the export and float items need
  // both the login and their flag, the custom study pop-up only its flag.
  std::string AccessFlags() const override { return m_view.Surface().AccessFlags(); }
  bool IsLoggedIn() const override { return m_view.DataSource().IsLoggedIn(); }
  // The right-button code takes 0 as nothing hit, 1 as a mark and any other value as a comment.
  int SelectCommentOrMarkAt(CChartPoint point) override { return m_view.SelectCommentOrMarkAt(point); }
  bool IsDataListShown() const override { return m_view.m_dataListShown != 0; }
  void UpdateValueReadout(CChartPoint point) override { m_view.UpdateValueReadout(point); }

 private:
  // Not owned; the view has to outlive this object.
  CCorvantiViewChart& m_view;
};

// Has to stand in this file, where CInputSide is fully defined. The new adapter is handed over as
// a unique_ptr, so the view keeps no pointer to it from here.
std::unique_ptr<CChartViewInput> CCorvantiViewChart::NewInput(CCorvantiViewChart& view, CChartViewLayout& layout,
                                                              CChartScroller& scroller) {
  return std::make_unique<CChartViewInput>(layout, scroller, std::make_unique<CInputSide>(view));
}

CChartViewInput& CChartInputFace::Interaction() { return *View().m_input; }
const CChartViewInput& CChartInputFace::Interaction() const { return *View().m_input; }
// Returns a reference although SetCommandHost stores a pointer that may be null, so the part's own
// CommandHost() settles the unset case.
IChartCommandHost& CChartInputFace::CommandHost() const { return View().m_input->CommandHost(); }
// What the commands ask of windows and sheets outside the chart; unset:
// nothing is served.
void CChartInputFace::SetCommandHost(IChartCommandHost* host) { View().m_input->commandHost = host; }

// ---- keys and the mouse ----

bool CChartInputFace::OnKeyDown(int key) { return View().m_input->OnKeyDown(key); }
void CChartInputFace::ToggleValueCursor() { View().m_input->ToggleValueCursor(); }
// The key flags do not change what the handlers do.
void CChartInputFace::OnMouseMove(uint32_t /*flags*/, CChartPoint point) { View().m_input->OnMouseMove(point); }
void CChartInputFace::OnLButtonDown(uint32_t /*flags*/, CChartPoint point) { View().m_input->OnLButtonDown(point); }
void CChartInputFace::OnLButtonUp(uint32_t /*flags*/, CChartPoint point) { View().m_input->OnLButtonUp(point); }
void CChartInputFace::OnLButtonDblClk(uint32_t /*flags*/, CChartPoint point) { View().m_input->OnLButtonDblClk(point); }
// A zoom drag runs through Begin, Track and End in that order. End takes no point, so it depends
// on what the earlier calls left in the part.
int CChartInputFace::BeginZoomSelect(CChartPoint point) { return View().m_input->BeginZoomSelect(point); }
int CChartInputFace::TrackZoomSelect(CChartPoint point) { return View().m_input->TrackZoomSelect(point); }
int CChartInputFace::EndZoomSelect() { return View().m_input->EndZoomSelect(); }
int CChartInputFace::HighlightBarAt(CChartPoint point) { return View().m_input->HighlightBarAt(point); }
void CChartInputFace::ClearBarHighlight() { View().m_input->ClearBarHighlight(); }
bool CChartInputFace::GetTimeAtX(int32_t x, CTimeKey& key) const { return View().m_input->GetTimeAtX(x, key); }
// The code tells what the pointer is. The right-button code casts it to a trade signal for
// kHitSignal and to a study for kHitStudy, and looks it up among the tools for the line kinds, so
// read the code first and start with a null pointer.
int CChartInputFace::HitTestObjects(CChartPoint point, const void** object) {
  return View().m_input->HitTestObjects(point, object);
}
void CChartInputFace::ShowSelection(int flag) { View().m_input->ShowSelection(flag); }
void CChartInputFace::DrawBorderDragLine(CChartDC& dc, int32_t y) { View().m_input->DrawBorderDragLine(dc, y); }
// The middle argument is dropped here; y is passed by reference for the part to set.
bool CChartInputFace::PrepareValueLabel(CChartPoint point, uint32_t /*unused*/, int32_t& y) {
  return View().m_input->PrepareValueLabel(point, y);
}

// ---- accessors ----

// The highlighted object (element, study, signal or tool); cleared when
// it is deleted.
const void* CChartInterfacesFace::GetSelectedObject() const { return View().m_input->selected; }

// Sets the pointer alone: no repaint follows, and a selected mark or comment stays selected. The
// right-button code also resets those two indexes and calls Redraw(0).
void CChartInterfacesFace::SetSelectedObject(const void* object) { View().m_input->selected = object; }

// Handed out writable, unlike the three states below, so changes made through it land directly in
// the part.
CChartValueCursor& CChartInputFace::GetValueCursor() { return View().m_input->valueCursor; }

const CChartCursorOverlay& CChartInputFace::GetCursorOverlay() const { return View().m_input->cursorOverlay; }

const CChartPriceLineOverlay& CChartInputFace::GetPriceLineOverlay() const { return View().m_input->priceLine; }

const CChartScrollState& CChartInputFace::GetScrollState() const { return View().m_input->scroll; }

// Deferred work the timers pick up: one repaint with recompute per 861
// tick, one live-bar paint per 862 tick however many updates came.
void CChartInputFace::SetRepaintPending() { View().m_input->repaintPending = true; }

// Reading does not clear the flag, and SetRepaintPending can only raise it, so several requests
// before a tick merge into one.
bool CChartInputFace::IsRepaintPending() const { return View().m_input->repaintPending; }

bool CChartInputFace::IsLiveBarPending() const { return View().m_input->liveBarPending; }

int CChartInputFace::GetLiveBarSlot() const { return View().m_input->liveBarSlot; }

// A zoom drag or other work that holds timer 856's repaint back.
void CChartInputFace::SetPaneBusy(bool busy) { View().m_input->paneBusy = busy; }
// 1 from a left press on the chart to its release.
int32_t CChartInputFace::IsDragging() const { return View().m_input->paneBusy ? 1 : 0; }

// The window's picture matches the model (Space repaints otherwise).
void CChartInputFace::SetLayoutCurrent(bool current) { View().m_input->layoutCurrent = current; }

bool CChartInputFace::IsLayoutCurrent() const { return View().m_input->layoutCurrent; }
