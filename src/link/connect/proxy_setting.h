// The proxy settings page's data and rules: the page copies of the six
// proxy settings, which controls the two check boxes enable, and Apply,
// which refuses a proxy without an address or port and otherwise stores the
// copies and saves the section "ProxySetting" (the password through the
// settings' password store). The page itself (link/ui) shows the copies and
// forwards the clicks.
#pragma once

#include <cstdint>
#include <string>

class CAppSettings;

class CProxySetting {
 public:
  // Apply's refusal, shown with an OK button only.
  static constexpr const char* kEmptyAddressMessage = "Proxy Address or Port Number is Empty!";

  enum class EApply {
    kApplied,  // stored, and saved when the file could be written (see GetSaveNotice)
    kRefused,  // proxy on without an address or port: nothing stored
  };

  // Which controls take input.
  struct CEnabled {
    bool address = false;
    bool port = false;
    bool needAuthorization = false;
    bool userName = false;
    bool password = false;
    bool operator==(const CEnabled&) const = default;
  };

  // Page of the program's settings object unless another is given.
  CProxySetting();
  explicit CProxySetting(CAppSettings& settings);

  // Copies the six settings into the page fields (dialog initialisation;
  // also what Cancel goes back to).
  void OnInitDialog();
  // With use proxy on: address, port and the authorisation box, and user
  // name and password exactly when the box is checked; off: none of them.
  CEnabled GetEnabled() const;
  // Stores the page fields into the settings and saves the section, unless
  // use proxy is on and the address is empty or the port 0.
  EApply OnApply();
  // What the user should know of the last applied save when it succeeded
  // (the password is kept without a keyring); empty otherwise. The page
  // shows it; a failed save is told by the settings object itself.
  const std::string& GetSaveNotice() const { return m_strSaveNotice; }

  // The page fields (texts are bytes in the interface language).
  std::string m_strProxyAddress;
  uint32_t m_nProxyPort = 0;
  bool m_bUseProxy = false;
  bool m_bNeedAuthorization = false;
  std::string m_strUserName;
  std::string m_strPassword;

 private:
  CAppSettings& m_settings;
  std::string m_strSaveNotice;
};
