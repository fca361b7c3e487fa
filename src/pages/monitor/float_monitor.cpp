/*
 * Keeps the process-wide count of floating windows through the slots that hold places in it, and
 * builds the windows' title and refusal texts.
 */
#include "pages/monitor/float_monitor.h"

#include "platform/format.h"

namespace {
std::atomic<int>& Count() {
  static std::atomic<int> count{0};
  return count;
}
}  // namespace

bool CFloatMonitorSlot::Take() {
  if (!m_taken) {
    m_taken = true;
    // fetch_add returns the count before the addition. A sixth holder gets 5 + 1 = 6 and is
    // refused, yet stays counted until Release.
    return Count().fetch_add(1) + 1 <= kMaxWindows;
  }
  return Count().load() <= kMaxWindows;
}

void CFloatMonitorSlot::Release() {
  // Makes a second call, such as the destructor's, harmless.
  if (!m_taken) return;
  m_taken = false;
  Count().fetch_sub(1);
}

int CFloatMonitorSlot::LiveCount() { return Count().load(); }

std::string FloatMonitorTitle(const std::string& caption, const std::string& tabTitle) {
  return caption + ":" + tabTitle;
}

std::string FloatMonitorLimitMessage(int language) {
  const char* text = "Float windows reach the maximum limit of ";
  if (language == 2)
    text = "\xaf\x42\xb0\xca\xb5\xa1\xa4\x66\xbc\xc6\xb6\x71\xa4\x77\xb9\x46\xa8\xec\xb3\xcc\xa4\x6a\xad\xc8";
  else if (language == 3)
    text = "\xb8\xa1\xb6\xaf\xb4\xb0\xbf\xda\xca\xfd\xc1\xbf\xd2\xd1\xb4\xef\xb5\xbd\xd7\xee\xb4\xf3\xd6\xb5";
  return FormatC("%s%d", text, CFloatMonitorSlot::kMaxWindows);
}
