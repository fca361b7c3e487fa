#include "link/client/run_time.h"

#include "history/news/news_cache.h"

namespace {
CLinkRunTime* g_pRunTime = nullptr;
}  // namespace

CLinkRunTime::CLinkRunTime() : m_newsCache(SetHistNewsCache), m_services(*this) {
  InstallRunTimeState(&m_state);
  g_pRunTime = this;
}

CLinkRunTime::~CLinkRunTime() {
  // While this is still the program's run-time object: the managers'
  // destructors read the state and reach the news cache.
  m_services.Clear();
  m_newsCache.Reset();
  if (&GetRunTimeState() == &m_state) InstallRunTimeState(nullptr);
  if (g_pRunTime == this) g_pRunTime = nullptr;
}

CLinkRunTime* GetLinkRunTime() { return g_pRunTime; }
