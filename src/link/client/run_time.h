// What lives for the whole run, across connections: the news headline cache
// (made at the first login), the run-time state the store and history read
// (the server clock, which runs while offline and keeps its fields across
// connections; the market delay text; the data-managers-ready flag), and the
// data services of the current connection.
//
// The program makes one at start and keeps it until it exits; while it
// exists it is the one the accessors read. One at a time.
#pragma once

#include <string>

#include "link/client/data_managers.h"
#include "link/client/service_slot.h"
#include "store/common/run_state.h"

class CHistNewsCache;

class CLinkRunTime {
 public:
  CLinkRunTime();
  // A connection still up goes first, without the disconnect's visible
  // steps; then the news cache; then the state is withdrawn.
  ~CLinkRunTime();
  CLinkRunTime(const CLinkRunTime&) = delete;
  CLinkRunTime& operator=(const CLinkRunTime&) = delete;

  // Written by the server time messages.
  CServerClock& ServerClock() { return m_state.serverClock; }
  const CServerClock& ServerClock() const { return m_state.serverClock; }

  // The market delay text of the last login, as received.
  const std::string& GetMarketDelay() const { return m_state.marketDelay; }
  void SetMarketDelay(std::string text) { m_state.marketDelay = std::move(text); }

  bool AreDataManagersReady() const { return m_state.dataManagersReady; }
  void SetDataManagersReady(bool ready) { m_state.dataManagersReady = ready; }

  // Registered as GetHistNewsCache() while it is here.
  CServiceSlot<CHistNewsCache>& NewsCache() { return m_newsCache; }

  CDataServices& Services() { return m_services; }

 private:
  CRunTimeState m_state;
  CServiceSlot<CHistNewsCache> m_newsCache;
  // Declared last: a connection's managers reach the news cache and the
  // state, so they go first.
  CDataServices m_services;
};

// The program's run-time object, or null before it is made.
CLinkRunTime* GetLinkRunTime();
