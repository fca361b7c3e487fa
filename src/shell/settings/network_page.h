// The network settings page's data and rules: the page copies of the
// connection values of the section "General" (servers, port choice,
// password, cache option and the modem values the page carries through),
// the default server list, and Apply, which writes the copies back and
// saves the section (the password through the settings' password store).
// The page itself (shell/ui/settings/network_page_widget.h) shows the
// copies and forwards the user's actions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CAppSettings;

// Values that belong to a deployment of the terminal rather than to the
// user; the defaults are placeholders until the service's own are set.
struct CNetworkDeployment {
  // Put into the first dial-up slot when all of them are empty.
  std::string defaultDialNumber = "00000000";
  // A password that begins with this (any case) shows the speed test button.
  std::string speedTestPrefix = "LK";
  // Servers whose latency is measured at another address (see
  // ServerProbeTarget): numeric addresses whose last character becomes "1",
  // and host names that get a "1" after their second character. Empty: every
  // server is measured at its own address.
  std::array<std::string, 2> numericProbeServers;
  std::array<std::string, 2> namedProbeServers;
};

class CNetworkPage {
 public:
  static constexpr int kServerSlots = 3;
  // Port choices, in the order of the port list.
  static constexpr std::array<int32_t, 3> kPorts = {4200, 443, 80};
  // The choice of a stored "Host Port" outside kPorts (a server of one's
  // own): it is listed after them, so the page shows the port in use and
  // Apply keeps it.
  static constexpr int kOtherPortChoice = static_cast<int>(kPorts.size());

  explicit CNetworkPage(CAppSettings& settings, CNetworkDeployment deployment = {});

  // Copies the settings into the page fields. An empty server list is
  // replaced by the default one, and empty dial-up numbers get the default
  // number, in the settings as well. Leaves the page not modified. Also
  // what Cancel goes back to.
  void OnInitDialog();
  // The default server list and port 4200 into the page fields; they reach
  // the settings with Apply (Cancel keeps the old list).
  void OnDefault();
  // A pick in the port list; a negative index (no item) is ignored.
  void OnPortChange(int index);
  void OnUseCache(bool useCache);
  // Any other edit.
  void SetModified() { m_bModified = true; }
  bool IsModified() const { return m_bModified; }
  // Writes the page fields back and saves the section. False when the save
  // failed (see GetSaveProblem); the values are in effect either way.
  bool OnApply();
  const std::string& GetSaveProblem() const { return m_strSaveProblem; }
  // The stored server list again (after the latency test stored a new order),
  // replacing what was typed into the server fields.
  void ReloadServers();

  // True when the password begins with the deployment's prefix.
  bool ShowsSpeedTest() const;

  // Port choice for a "Host Port" value: 443 -> 1, 80 -> 2, else 0.
  static int PortChoiceOf(int32_t hostPort);
  // The ports of the list, in order: kPorts, then the stored other port
  // when there is one.
  std::vector<int32_t> PortList() const;

  CAppSettings& Settings() { return m_settings; }
  const CNetworkDeployment& Deployment() const { return m_deployment; }

  // The page fields (texts are bytes in the interface language).
  std::array<std::string, kServerSlots> m_strServers;
  int m_nPortChoice = 0;
  // The stored "Host Port" when it is none of kPorts (0: none).
  int32_t m_nOtherPort = 0;
  std::string m_strPassword;
  bool m_bUseCache = true;
  // Carried through unchanged (the page has no visible control for them).
  int16_t m_nType = 1;
  int32_t m_nSpeed = 0;
  int32_t m_nComPort = 0;
  std::string m_strModemInit;
  std::string m_strDialDest;
  bool m_bAutoConnect = true;

 private:
  CAppSettings& m_settings;
  CNetworkDeployment m_deployment;
  bool m_bModified = false;
  std::string m_strSaveProblem;
};
