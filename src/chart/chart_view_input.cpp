#include "chart/chart_view_input.h"
#include "chart/chart_view.h"

// The view's accessors of its interaction state.

const void* CCorvantiViewChart::GetSelectedObject() const { return m_input->selected; }

void CCorvantiViewChart::SetSelectedObject(const void* object) { m_input->selected = object; }

CCorvantiViewChart::CValueCursor& CCorvantiViewChart::GetValueCursor() { return m_input->valueCursor; }

const CCorvantiViewChart::CCursorOverlay& CCorvantiViewChart::GetCursorOverlay() const {
  return m_input->cursorOverlay;
}

const CCorvantiViewChart::CPriceLineOverlay& CCorvantiViewChart::GetPriceLineOverlay() const {
  return m_input->priceLine;
}

const CCorvantiViewChart::CScrollState& CCorvantiViewChart::GetScrollState() const { return m_input->scroll; }

bool CCorvantiViewChart::IsNoScroll() const { return m_input->noScroll != 0; }

void CCorvantiViewChart::SetNoScroll(bool on) { m_input->noScroll = on ? 1 : 0; }

bool CCorvantiViewChart::IsValueCursorOn() const { return m_input->valueCursor.on; }

CChartPoint CCorvantiViewChart::GetCursorPoint() const { return {m_input->valueCursor.x, m_input->valueCursor.y}; }

int32_t CCorvantiViewChart::GetCursorBar() const { return m_input->valueCursor.position; }

void CCorvantiViewChart::SetRepaintPending() { m_input->repaintPending = true; }

bool CCorvantiViewChart::IsRepaintPending() const { return m_input->repaintPending; }

bool CCorvantiViewChart::IsLiveBarPending() const { return m_input->liveBarPending; }

int CCorvantiViewChart::GetLiveBarSlot() const { return m_input->liveBarSlot; }

void CCorvantiViewChart::SetPaneBusy(bool busy) { m_input->paneBusy = busy; }
int32_t CCorvantiViewChart::IsDragging() const { return m_input->paneBusy ? 1 : 0; }

void CCorvantiViewChart::SetLayoutCurrent(bool current) { m_input->layoutCurrent = current; }

bool CCorvantiViewChart::IsLayoutCurrent() const { return m_input->layoutCurrent; }
