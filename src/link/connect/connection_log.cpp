/*
 * Gathers the log of a connection attempt in one growing string beside a cancel flag; a line added
 * or a cancel runs the changed callback, which carries no text itself.
 */
#include "link/connect/connection_log.h"

#include "platform/strings.h"
#include "store/common/exchange_clock.h"

namespace {
constexpr int kIdsInitializing = 33728;
const CResString kLogStrings[] = {
    {kIdsInitializing, "Initializing...", nullptr, nullptr},
};
}  // namespace

CConnectionLogWnd::CConnectionLogWnd(bool initialising) {
  if (initialising) {
    // Registered only when the id is still absent, so a text already loaded for it stays.
    if (!HasResString(kIdsInitializing)) RegisterStrings(kLogStrings);
    m_strLog = LoadResString(kIdsInitializing);
  }
}

void CConnectionLogWnd::AddLine(const std::string& text) {
  if (text.empty()) return;
  const std::time_t now = m_clock ? m_clock() : ExchangeNowTime();
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "\r\n%H:%M:%S  ", &local);
  m_strLog += stamp;
  m_strLog += text;
  if (m_changed) m_changed();
}

void CConnectionLogWnd::Cancel() {
  m_bCancelled = true;
  if (m_changed) m_changed();
}
