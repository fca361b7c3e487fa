/*
 * Moves the connection settings between the shared settings object and the page's own copies.
 * OnInitDialog fills the copies and must run first; the change handlers alter the copies and mark
 * the page modified; OnApply writes them back and saves. The chosen port is held as an index into
 * PortList, not as a number, so the order of that list matters.
 */
#include "shell/settings/network_page.h"

#include <algorithm>

#include "platform/trim.h"
#include "settings/app_settings.h"

namespace {

// A stored slot of one blank counts as empty: the save keeps empty slots so.
bool AllEmpty(const std::array<std::string, CAppSettings::kListSlots>& slots) {
  // Slots from kStoredSlots on are not looked at and cannot hold back the defaults.
  for (int i = 0; i < CAppSettings::kStoredSlots; ++i)
    if (!Trim(slots[i]).empty()) return false;
  return true;
}

}  // namespace

CNetworkPage::CNetworkPage(CAppSettings& settings, CNetworkDeployment deployment)
    : m_settings(settings), m_deployment(std::move(deployment)) {}

int CNetworkPage::PortChoiceOf(int32_t hostPort) {
  if (hostPort == 443) return 1;
  if (hostPort == 80) return 2;
  return 0;
}

void CNetworkPage::OnInitDialog() {
  CAppSettings& s = m_settings;
  m_nSpeed = s.m_nSpeed;
  m_nComPort = s.m_nPort;
  m_strPassword = s.m_strNetVariable;
  m_nType = s.m_nType;
  m_strDialDest = s.m_strDialDest;
  m_strModemInit = s.m_strModemInit;
  m_bAutoConnect = s.m_bAutoConnect != 0;
  m_bUseCache = s.m_bUseCache != 0;
  if (AllEmpty(s.m_strDialList)) s.m_strDialList[0] = m_deployment.defaultDialNumber;
  // The defaults go straight into the settings, and must be there before ReloadServers copies the
  // list to the page. One filled stored slot is enough to keep the list as it is.
  if (AllEmpty(s.m_strConnList)) {
    s.m_strConnList[0] = CAppSettings::kDefaultServer1;
    s.m_strConnList[1] = CAppSettings::kDefaultServer2;
    s.m_strConnList[2].clear();
  }
  ReloadServers();
  m_nPortChoice = PortChoiceOf(s.m_nHostPort);
  // A port of one's own is kept rather than shown (and saved) as 4200.
  const bool listed = std::find(kPorts.begin(), kPorts.end(), s.m_nHostPort) != kPorts.end();
  // A port such as 8080, if not in kPorts, becomes the extra entry of PortList; 0 or 70000 is
  // refused and leaves choice 0.
  m_nOtherPort = !listed && s.m_nHostPort > 0 && s.m_nHostPort <= 65535 ? s.m_nHostPort : 0;
  if (m_nOtherPort != 0) m_nPortChoice = kOtherPortChoice;
  m_bModified = false;
}

std::vector<int32_t> CNetworkPage::PortList() const {
  std::vector<int32_t> ports(kPorts.begin(), kPorts.end());
  // Added last, so the listed ports keep their indexes; kOtherPortChoice must be the index right
  // after them.
  if (m_nOtherPort != 0) ports.push_back(m_nOtherPort);
  return ports;
}

void CNetworkPage::ReloadServers() {
  for (int i = 0; i < kServerSlots; ++i) m_strServers[i] = std::string(Trim(m_settings.m_strConnList[i]));
}

void CNetworkPage::OnDefault() {
  // The same list for every market type.
  m_strServers = {CAppSettings::kDefaultServer1, CAppSettings::kDefaultServer2, ""};
  // The extra port stays in PortList and can still be picked after the reset.
  m_nPortChoice = 0;
  m_bModified = true;
}

void CNetworkPage::OnPortChange(int index) {
  if (index < 0 || index >= static_cast<int>(PortList().size())) return;
  m_nPortChoice = index;
  m_bModified = true;
}

void CNetworkPage::OnUseCache(bool useCache) {
  m_bUseCache = useCache;
  m_bModified = true;
}

bool CNetworkPage::ShowsSpeedTest() const {
  const std::string& prefix = m_deployment.speedTestPrefix;
  // An empty prefix would match any text, so it turns the test off. With the prefix "AB", "abc"
  // qualifies and "a" is too short.
  if (prefix.empty() || m_strPassword.size() < prefix.size()) return false;
  return EqualNoCase(std::string_view(m_strPassword).substr(0, prefix.size()), prefix);
}

bool CNetworkPage::OnApply() {
  CAppSettings& s = m_settings;
  s.m_nSpeed = m_nSpeed;
  s.m_nPort = m_nComPort;
  s.m_bAutoConnect = m_bAutoConnect ? 1 : 0;
  s.m_bUseCache = m_bUseCache ? 1 : 0;
  s.m_strNetVariable = m_strPassword;
  s.m_strDialDest = m_strDialDest;
  s.m_nType = m_nType;
  s.m_strModemInit = m_strModemInit;
  s.m_strModemScript = "Standard Modem";
  for (int i = 0; i < kServerSlots; ++i) s.m_strConnList[i] = std::string(Trim(m_strServers[i]));
  // The names under which the connection controller finds its entries.
  s.m_strDialScript = "TCP/IP connect to Larkspire";
  s.m_strLoginScript = "TCP/IP login to Larkspire";
  s.m_strProfileName = "TCP/IP Dial-up WinSock";
  const std::vector<int32_t> ports = PortList();
  // A choice outside the list falls back to the first port.
  s.m_nHostPort = ports[m_nPortChoice >= 0 && m_nPortChoice < static_cast<int>(ports.size()) ? m_nPortChoice : 0];
  m_bModified = false;
  const bool ok = s.SaveGeneral();
  // A save that works clears the text left by an earlier failure.
  m_strSaveProblem = ok ? std::string() : s.m_strSaveStatus;
  return ok;
}
