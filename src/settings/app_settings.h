// The program's one settings object. Every part of the program reads the
// members directly, changes them in place and calls the save operation of
// the section concerned. Members that belong to no section (the run-time
// texts) are filled by the login and the connection status window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CRegistryStore;

class CAppSettings {
 public:
  static constexpr int kListSlots = 5;    // server and dial lists
  static constexpr int kStoredSlots = 3;  // of which the first three are stored

  // Server host names of a first start (placeholders until the service's
  // real host names are configured).
  static constexpr const char* kDefaultServer1 = "quote1.larkspire.example";
  static constexpr const char* kDefaultServer2 = "quote2.larkspire.example";

  CAppSettings();

  // Section "General". LoadGeneral keeps a member's value for a missing key,
  // forces the connection type to 1 and sets the dial, network and profile
  // entry names. SaveGeneral returns false when the file could not be
  // written or a password could not be kept safely (see m_strSaveStatus);
  // callers may ignore the result.
  void LoadGeneral();
  bool SaveGeneral();
  // Section "ProxySetting".
  void LoadProxy();
  bool SaveProxy();

  // Tests and tools: the store the sections are kept in (null: the
  // program's own store).
  void SetRegistryStore(CRegistryStore* store) { m_pStore = store; }

  // ---- section "General" ----
  int32_t m_nLanguage = 1;  // "Language": 1 English, 2 Traditional, 3 Simplified Chinese
  int32_t m_nGMT = -480;    // "GMT": minutes, sign inverted (-480 is UTC+8)
  int32_t m_nPort = 1;      // "Port": COM port number
  int32_t m_nSpeed = 38400; // "Speed": serial speed
  int32_t m_nHostPort = 4200;  // "Host Port": server port when an address has none (443, 80 or 4200)
  int16_t m_nType = 1;         // "Type": connection type, always 1 after a load
  // "ConnList": the internet server addresses, tried in turn. Slots 0-2 are
  // stored; an empty slot is saved as one blank (and becomes one here).
  std::array<std::string, kListSlots> m_strConnList;
  // "DialList": telephone numbers, stored like the server list.
  std::array<std::string, kListSlots> m_strDialList;
  std::string m_strModemInit;    // "Modem Init"
  std::string m_strDialDest;     // "Dial Dest"
  std::string m_strNetVariable;  // "NetVariable": the subscriber's login text (kept in the secret store)
  int32_t m_bAutoConnect = 1;    // "Auto Connect"
  int32_t m_bUseCache = 1;       // "Use Cache System": history replies go to the data cache

  // Connection entries (not stored): modem, dial, network (login) script
  // and profile names.
  std::string m_strModemScript = "Standard Modem";
  std::string m_strDialScript;
  std::string m_strLoginScript;
  std::string m_strProfileName;

  // ---- section "ProxySetting" ----
  std::string m_strProxyAddress;   // "ProxyAddress"
  uint32_t m_dwProxyPort = 8080;   // "ProxyPort"
  int32_t m_bUseProxy = 0;         // "UseProxy"
  int32_t m_bProxyNeedAuth = 0;    // "ProxyNeedAuthorizaion"
  std::string m_strProxyUserName;  // "ProxyUserName"
  std::string m_strProxyPassword;  // "ProxyPassword" (kept in the secret store)

  // ---- run-time values (never stored) ----
  int32_t m_bAutoReconnect = 0;  // set by the connection controller when "Auto Connect" is on
  std::string m_strConnectionStatus;
  // Login texts.
  std::string m_strLoginHost;
  std::string m_strLoginHostExtra;  // the 4-character text after the host
  std::string m_strLoginPort;
  std::string m_strCapabilities;    // second character '1': export-data commands allowed
  std::string m_strLoginText16;     // the 16-character text
  std::string m_strHandler;
  std::string m_strVersion;
  std::string m_strLoading;
  std::string m_strLoginNumber1;    // the unnamed number after loading
  std::string m_strRpmc;
  std::string m_strRpmi;
  std::string m_strRpmo;
  std::string m_strLoginNumber2;    // the unnamed number after the item list total
  std::string m_strMarketDelay;     // delay minutes of markets
  std::string m_strStatusType;      // shown at "Type:"
  std::string m_strDiagnostic;      // bottom line of the status window
  // Statistics texts.
  std::string m_strItemListUsed, m_strItemListRecycle, m_strItemListTotal, m_strItemListWatchers;
  std::string m_strPseudoListUsed, m_strPseudoListRecycle, m_strPseudoListTotal, m_strPseudoListWatchers;
  std::string m_strSymbolStoreSize, m_strSymbolOutstanding;
  std::string m_strHistoryStoreSize, m_strHistoryOutstanding;

  // Text of the last save's problem (empty after a clean save), for the
  // settings pages to show.
  std::string m_strSaveStatus;

  // True when the capabilities text enables the export-data commands.
  bool HasExportRight() const { return m_strCapabilities.size() >= 2 && m_strCapabilities[1] == '1'; }

 private:
  CRegistryStore& Store() const;
  CRegistryStore* m_pStore = nullptr;
};

// The one settings object.
CAppSettings& AppSettings();

// The cache setting: non-zero sends history replies to the history data cache.
int IsCacheEnabled();

// Splits "a==b==c" into the slots of a list (blanks trimmed); slots not
// reached keep their contents; pieces beyond the last slot are ignored.
void SplitSettingList(const std::string& text, std::array<std::string, CAppSettings::kListSlots>& slots);
