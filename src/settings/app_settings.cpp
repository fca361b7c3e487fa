#include "settings/app_settings.h"

#include "platform/registry.h"
#include "settings/reg_settings.h"
#include "settings/secret_store.h"

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kProxy = "ProxySetting";

std::string Trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

std::string SecretKey(const char* section, const char* name) {
  return std::string("CV32/") + section + "/" + name;
}

// A password: a plain value found in the file is used as it is (an old
// file); otherwise the secret store's. A missing value keeps `member`.
void LoadSecret(CRegSettings& reg, const char* section, const char* name, std::string& member) {
  std::string plain;
  if (reg.ReadString(name, &plain, "") && !plain.empty()) {
    member = plain;
    return;
  }
  if (auto store = GetSecretStore()) {
    if (std::optional<std::string> v = store->Load(SecretKey(section, name))) member = *v;
  }
}

// Keeps a password in the secret store and removes any plain copy from the
// file. Without a store nothing is written; a plain copy that no longer
// matches is removed so it cannot come back at the next load. Returns false
// when the password could not be kept.
bool SaveSecret(CRegSettings& reg, const char* section, const char* name, const std::string& value,
                std::string& status) {
  if (auto store = GetSecretStore()) {
    const std::string key = SecretKey(section, name);
    const bool ok = value.empty() ? store->Remove(key) : store->Store(key, value);
    if (ok) {
      reg.DeleteValue(name);
      return true;
    }
    status += std::string("The ") + name + " value could not be saved in the password store. ";
  } else if (!value.empty()) {
    status += std::string("The ") + name + " value was not saved: no password store is available. ";
  }
  std::string plain;
  if (reg.ReadString(name, &plain, "") && plain != value) reg.DeleteValue(name);
  return value.empty();
}

// Clears `status`, writes one section through `write` (false when a value
// could not be kept) and the store to disk. False, with the reasons in
// `status`, when either part failed.
template <class Write>
bool SaveSection(CRegistryStore& store, const char* section, std::string& status, Write&& write) {
  status.clear();
  CRegSettings reg(store);
  reg.Open(section);
  bool ok = write(reg);
  if (!reg.Flush()) {
    ok = false;
    status += store.GetLastMessage();
  }
  return ok;
}

}  // namespace

CAppSettings::CAppSettings() {
  m_strConnList[0] = kDefaultServer1;
  m_strConnList[1] = kDefaultServer2;
}

CAppSettings& AppSettings() {
  static CAppSettings settings;
  return settings;
}

int IsCacheEnabled() { return AppSettings().m_bUseCache; }

CRegistryStore& CAppSettings::Store() const { return m_pStore ? *m_pStore : GetRegistry(); }

void SplitSettingList(const std::string& text, std::array<std::string, CAppSettings::kListSlots>& slots) {
  size_t slot = 0;
  size_t pos = 0;
  while (true) {
    size_t sep = text.find("==", pos);
    if (sep == std::string::npos) break;
    if (slot < slots.size()) slots[slot] = Trimmed(text.substr(pos, sep - pos));
    ++slot;
    pos = sep + 2;
  }
  std::string rest = Trimmed(text.substr(pos));
  if (!rest.empty() && slot < slots.size()) slots[slot] = rest;
}

void CAppSettings::LoadGeneral() {
  CRegSettings reg(Store());
  reg.Open(kGeneral);
  reg.ReadString("Modem Init", &m_strModemInit, m_strModemInit);
  reg.ReadString("Dial Dest", &m_strDialDest, m_strDialDest);
  LoadSecret(reg, kGeneral, "NetVariable", m_strNetVariable);

  // The connection always runs over TCP/IP with these entries.
  reg.ReadShort("Type", &m_nType, m_nType);
  m_nType = 1;
  m_strDialScript = "TCP/IP connect to Larkspire";
  m_strLoginScript = "TCP/IP login to Larkspire";
  m_strProfileName = "TCP/IP Dial-up WinSock";

  std::string list;
  reg.ReadString("ConnList", &list, std::string(kDefaultServer1) + "==" + kDefaultServer2 + "== ");
  SplitSettingList(list, m_strConnList);
  reg.ReadString("DialList", &list, " == == ");
  SplitSettingList(list, m_strDialList);

  reg.ReadInt("Host Port", &m_nHostPort, m_nHostPort);
  reg.ReadInt("Port", &m_nPort, m_nPort);
  reg.ReadInt("Speed", &m_nSpeed, m_nSpeed);
  reg.ReadInt("Language", &m_nLanguage, m_nLanguage);
  if (m_nLanguage < 1 || m_nLanguage > 3) m_nLanguage = 1;
  reg.ReadInt("GMT", &m_nGMT, m_nGMT);
  reg.ReadInt("Auto Connect", &m_bAutoConnect, m_bAutoConnect);
  reg.ReadLong("Use Cache System", &m_bUseCache, m_bUseCache);
}

bool CAppSettings::SaveGeneral() {
  return SaveSection(Store(), kGeneral, m_strSaveStatus, [this](CRegSettings& reg) {
    reg.WriteString("Modem Init", m_strModemInit);
    reg.WriteString("Dial Dest", m_strDialDest);
    const bool ok = SaveSecret(reg, kGeneral, "NetVariable", m_strNetVariable, m_strSaveStatus);
    reg.WriteInt("Host Port", m_nHostPort);
    reg.WriteShort("Type", m_nType);
    reg.WriteInt("Port", m_nPort);
    reg.WriteInt("Speed", m_nSpeed);
    reg.WriteInt("Language", m_nLanguage);
    reg.WriteInt("GMT", m_nGMT);
    reg.WriteInt("Auto Connect", m_bAutoConnect);
    reg.WriteLong("Use Cache System", m_bUseCache);
    // An empty slot is kept as one blank so the three slots stay in place.
    for (auto* slots : {&m_strDialList, &m_strConnList}) {
      for (int i = 0; i < kStoredSlots; ++i)
        if ((*slots)[i].empty()) (*slots)[i] = " ";
    }
    reg.WriteString("DialList", m_strDialList[0] + "==" + m_strDialList[1] + "==" + m_strDialList[2]);
    reg.WriteString("ConnList", m_strConnList[0] + "==" + m_strConnList[1] + "==" + m_strConnList[2]);
    return ok;
  });
}

void CAppSettings::LoadProxy() {
  CRegSettings reg(Store());
  reg.Open(kProxy);
  reg.ReadLong("UseProxy", &m_bUseProxy, 0);
  reg.ReadDWord("ProxyPort", &m_dwProxyPort, 8080);
  reg.ReadString("ProxyAddress", &m_strProxyAddress, "");
  reg.ReadLong("ProxyNeedAuthorizaion", &m_bProxyNeedAuth, 0);
  reg.ReadString("ProxyUserName", &m_strProxyUserName, "");
  m_strProxyPassword.clear();
  LoadSecret(reg, kProxy, "ProxyPassword", m_strProxyPassword);
}

bool CAppSettings::SaveProxy() {
  return SaveSection(Store(), kProxy, m_strSaveStatus, [this](CRegSettings& reg) {
    reg.WriteLong("UseProxy", m_bUseProxy);
    reg.WriteDWord("ProxyPort", m_dwProxyPort);
    reg.WriteString("ProxyAddress", m_strProxyAddress);
    reg.WriteLong("ProxyNeedAuthorizaion", m_bProxyNeedAuth);
    reg.WriteString("ProxyUserName", m_strProxyUserName);
    return SaveSecret(reg, kProxy, "ProxyPassword", m_strProxyPassword, m_strSaveStatus);
  });
}
