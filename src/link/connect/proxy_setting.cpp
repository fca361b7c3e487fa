/*
 * Works on page copies of the proxy settings, so edits reach the settings object only through
 * OnApply, and OnInitDialog drops them by copying again.
 */
#include "link/connect/proxy_setting.h"

#include "settings/app_settings.h"

CProxySetting::CProxySetting() : CProxySetting(AppSettings()) {}

// The settings are held by reference and must outlive the page.
CProxySetting::CProxySetting(CAppSettings& settings) : m_settings(settings) { OnInitDialog(); }

void CProxySetting::OnInitDialog() {
  m_strProxyAddress = m_settings.m_strProxyAddress;
  m_nProxyPort = m_settings.m_dwProxyPort;
  m_bUseProxy = m_settings.m_bUseProxy != 0;
  m_bNeedAuthorization = m_settings.m_bProxyNeedAuth != 0;
  m_strUserName = m_settings.m_strProxyUserName;
  m_strPassword = m_settings.m_strProxyPassword;
}

CProxySetting::CEnabled CProxySetting::GetEnabled() const {
  CEnabled e;
  // A fresh CEnabled has every control off.
  if (!m_bUseProxy) return e;
  e.address = e.port = e.needAuthorization = true;
  e.userName = e.password = m_bNeedAuthorization;
  return e;
}

CProxySetting::EApply CProxySetting::OnApply() {
  // Tested before the first store, so a refusal changes nothing, the last save notice included.
  // With the proxy off, an empty address or port 0 is accepted and stored.
  if (m_bUseProxy && (m_strProxyAddress.empty() || m_nProxyPort == 0)) return EApply::kRefused;
  m_settings.m_strProxyAddress = m_strProxyAddress;
  m_settings.m_dwProxyPort = m_nProxyPort;
  m_settings.m_bUseProxy = m_bUseProxy ? 1 : 0;
  m_settings.m_bProxyNeedAuth = m_bNeedAuthorization ? 1 : 0;
  m_settings.m_strProxyUserName = m_strUserName;
  m_settings.m_strProxyPassword = m_strPassword;
  // A kept password the user should know about (no keyring); a failure is
  // told by the save itself.
  m_strSaveNotice = m_settings.SaveProxy() ? m_settings.m_strSaveStatus : std::string();
  return EApply::kApplied;
}
