/*
 * Forwards the view's questions about loading to the loader behind m_loader, which must exist
 * before any of these calls; only SetLoadHost changes its state.
 */
#include "chart/chart_view_loader.h"

#include "chart/chart_view.h"

// The view's accessors of its loading state.

const std::vector<uint16_t>& CCorvantiViewChart::GetLoadQueue() const { return m_loader->loadQueue; }

int CCorvantiViewChart::GetLoadRequestBarCount() const { return m_loader->requestBarCount; }

bool CCorvantiViewChart::IsWaitingForFirstTrade() const { return m_loader->waitingFirstTrade; }

bool CCorvantiViewChart::IsActivated() const { return m_loader->activated; }

void CCorvantiViewChart::SetLoadHost(IChartLoadHost* host) { m_loader->host = host; }

// Callers need no null check: without a host, every view shares one static null host.
IChartLoadHost& CCorvantiViewChart::LoadHost() const {
  static CNullChartLoadHost alone;
  return m_loader->host ? *m_loader->host : alone;
}

bool CCorvantiViewChart::IsTimer750Armed() const { return m_loader->timer750Slot >= 0; }

int CCorvantiViewChart::GetTimer750Slot() const { return m_loader->timer750Slot; }
