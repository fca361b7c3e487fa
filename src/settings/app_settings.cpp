#include "settings/app_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/log.h"

#include "platform/registry.h"
#include "platform/strings.h"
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

std::string SecretKey(const char* section, const char* name) { return std::string("CV32/") + section + "/" + name; }

// The store passwords go to: the installed keyring, else a file beside the
// settings readable by the user alone, with `notice` saying so.
std::shared_ptr<CSecretStore> SecretsFor(const CRegistryStore& settingsFile, const char* name, std::string* notice) {
  if (auto store = GetSecretStore()) return store;
  auto file = std::make_shared<CFileSecretStore>(settingsFile.GetPath().parent_path() / "secrets");
  if (notice)
    *notice = std::string("No password keyring is available: the ") + name + " value is kept in " +
              file->GetPath().string() + ", readable only by you. ";
  return file;
}

// A password. The secret store's value wins; a plain value found in the
// file (an old file) is taken only when the store has none, and is put in
// the store at once; the plain copy leaves the file at the next save. A
// missing value keeps `member`.
void LoadSecret(CRegSettings& reg, const CRegistryStore& file, const char* section, const char* name,
                std::string& member, std::string& notice) {
  std::string plain;
  const bool hasPlain = reg.ReadString(name, &plain, "") && !plain.empty();
  std::string why;
  auto store = SecretsFor(file, name, &why);
  if (std::optional<std::string> v = store->Load(SecretKey(section, name))) {
    member = *v;
  } else if (hasPlain) {
    member = plain;
    store->Store(SecretKey(section, name), plain);
  } else {
    return;
  }
  if (notice.find(why) == std::string::npos) notice += why;
}

// Keeps a password in the secret store and removes any plain copy from the
// file. When the store refuses, a plain copy that no longer matches is
// removed so it cannot come back at the next load, and one that matches is
// kept (nothing is lost) and reported. Returns false when the password
// could not be kept.
bool SaveSecret(CRegSettings& reg, const CRegistryStore& file, const char* section, const char* name,
                const std::string& value, std::string& status) {
  std::string why;
  auto store = SecretsFor(file, name, &why);
  const std::string key = SecretKey(section, name);
  const bool ok = value.empty() ? store->Remove(key) : store->Store(key, value);
  if (ok) {
    if (!value.empty()) status += why;
    reg.DeleteValue(name);
    return true;
  }
  status += std::string("The ") + name + " value could not be saved in the password store. ";
  std::string plain;
  if (reg.ReadString(name, &plain, "")) {
    if (plain != value)
      reg.DeleteValue(name);
    else
      status += std::string("A plain copy of ") + name + " remains in the settings file. ";
  }
  return false;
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

// The company texts and web pages (fixed defaults; the files never override
// them with a missing key).
constexpr const char* kShortEnglish = "Larkspire";
constexpr const char* kLongEnglish = "Larkspire Information Services Ltd.";
constexpr const char* kShortBig5 = "\xb5\xd8\xc6\x46";  // Big5 for the short name
constexpr const char* kLongBig5 = "\xb5\xd8\xc6\x46\xb8\xea\xb0\x54\xaa\x41\xb0\xc8\xa6\xb3\xad\xad\xa4\xbd\xa5\x71";
constexpr const char* kShortGB = "\xd4\xc6\xc8\xb8";
constexpr const char* kLongGB = "\xd4\xc6\xc8\xb8\xd0\xc5\xcf\xa2\xb7\xfe\xce\xf1\xd3\xd0\xcf\xde\xb9\xab\xcb\xbe";
constexpr const char* kEnglishWebsite = "https://www.larkspire.example/en/";
constexpr const char* kChineseWebsite = "https://www.larkspire.example/zh/";

const char* const kShowJKeys[3] = {"STO Show J ling flag", "FSTO Show J ling flag", "STO2 Show J ling flag"};

// The hand-over file of the launcher: one line, the login text. Taken only
// when it is a regular file of the user's own, readable by the user alone
// (no link followed); removed at once whatever it held. Its text is never
// logged.
void TakeHandOverFile(std::string& member) {
  const std::filesystem::path path = GetProgramFolder() / "CV32.pw";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      ::unlink(path.c_str());
      WriteLog("The hand-over file " + path.string() + " could not be opened and was removed.");
    }
    return;
  }
  struct stat st {};
  const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
  std::string data;
  if (own) {
    char buf[1024];
    ssize_t n = 0;
    while (data.size() < 4096 && (n = ::read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  ::unlink(path.c_str());
  if (!own) {
    WriteLog("The hand-over file " + path.string() + " was refused (not a private file of this user) and was removed.");
    return;
  }
  std::string line = data.substr(0, data.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty()) member = line;
}

// The part after the last folder separator.
std::string BareName(const std::string& name) {
  size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

const std::array<const char*, CAppSettings::kGridColors> CAppSettings::kGridColorKeys = {
    "Grid Color",
    "Grid Color(Even Row)",
    "Grid Header Color",
    "Grid Font Color",
    "Grid Header Font Color",
    "Grid Update Color",
    "Grid Back Update Color",
    "Grid Price Up Color",
    "Grid Price Down Color",
    "Grid Bid/Ask Up Font Color",
    "Grid Bid/Ask Up Background Color",
    "Grid Bid/Ask Down Font Color",
    "Grid Bid/Ask Down Background Color",
    "Grid Lines Color",
    "Grid Color(X Row)"};

CAppSettings::CAppSettings()
    : m_strShortEnglish(kShortEnglish),
      m_strLongEnglish(kLongEnglish),
      m_strShortBig5(kShortBig5),
      m_strLongBig5(kLongBig5),
      m_strShortGB(kShortGB),
      m_strLongGB(kLongGB),
      m_strEnglishWebsite(kEnglishWebsite),
      m_strChineseWebsite(kChineseWebsite) {
  m_strConnList[0] = kDefaultServer1;
  m_strConnList[1] = kDefaultServer2;
}

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

int CAppSettings::Subscribe(std::string_view section, std::string_view key, SettingObserver observer) {
  const int id = m_nNextObserverId++;
  m_observers.push_back({id, std::string(section), std::string(key), std::move(observer)});
  return id;
}

void CAppSettings::Unsubscribe(int id) {
  std::erase_if(m_observers, [id](const Observer& o) { return o.id == id; });
}

void CAppSettings::NotifyChanged(std::string_view section, std::string_view key) {
  // A copy: an observer may subscribe or unsubscribe while being called.
  std::vector<Observer> observers = m_observers;
  for (const Observer& o : observers) {
    if (!SameName(o.section, section)) continue;
    if (!key.empty() && !o.key.empty() && !SameName(o.key, key)) continue;
    o.fn(*this);
  }
}

CAppSettings& AppSettings() {
  static CAppSettings& settings = []() -> CAppSettings& {
    static CAppSettings s;
    // The string table follows the program's language setting.
    s.Subscribe("General", "Language", [](const CAppSettings& changed) { SetUiLanguage(changed.m_nLanguage); });
    return s;
  }();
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
  TakeHandOverFile(m_strNetVariable);
  CRegSettings reg(Store());
  reg.Open(kGeneral);
  reg.ReadString("Modem Init", &m_strModemInit, m_strModemInit);
  reg.ReadString("Dial Dest", &m_strDialDest, m_strDialDest);
  m_strSecretStatus.clear();
  LoadSecret(reg, Store(), kGeneral, "NetVariable", m_strNetVariable, m_strSecretStatus);

  // The connection always runs over TCP/IP with these entries.
  reg.ReadDWord("Market Type", &m_dwMarketType, m_dwMarketType);
  if (m_dwMarketType > 4) m_dwMarketType = 4;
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
  reg.ReadInt("News Language", &m_nNewsLanguage, m_nNewsLanguage);
  if (m_nNewsLanguage < 1 || m_nNewsLanguage > 3) m_nNewsLanguage = 0;
  reg.ReadInt("GMT", &m_nGMT, m_nGMT);

  reg.ReadString("Export Host", &m_strExportHost, m_strExportHost);
  reg.ReadShort("Export Port", &m_nExportPort, m_nExportPort);
  reg.ReadShort("Export Com", &m_nExportCom, m_nExportCom);
  reg.ReadShort("Export Speed", &m_nExportSpeed, m_nExportSpeed);
  uint16_t method = static_cast<uint16_t>(m_nExportMethod);
  reg.ReadShort("Export Method", &method, method);
  m_nExportMethod = method;
  reg.ReadShort("Export Format", &m_nExportFormat, m_nExportFormat);
  reg.ReadString("Export Handshake", &m_strExportHandshake, m_strExportHandshake);

  reg.ReadLong("Update Ticker", &m_bUpdateTicker, m_bUpdateTicker);
  reg.ReadInt("Auto Connect", &m_bAutoConnect, m_bAutoConnect);
  reg.ReadLong("Enable Auto Update", &m_bEnableAutoUpdate, m_bEnableAutoUpdate);
  reg.ReadLong("Use Cache System", &m_bUseCache, m_bUseCache);
  reg.ReadLong("Cache System Listening Port", &m_nCachePort, m_nCachePort);
  reg.ReadLong("Alarm", &m_bAlarm, m_bAlarm);
  reg.ReadLong("Minder", &m_bMinder, m_bMinder);
  reg.ReadShort("Frequency", &m_nFrequency, m_nFrequency);
  reg.ReadShort("Interval", &m_nInterval, m_nInterval);
  reg.ReadString("Workspace", &m_strWorkspace, m_strWorkspace);
  reg.ReadString("Support Phone", &m_strSupportPhone, m_strSupportPhone);
  reg.ReadString("Alternate Support Phone", &m_strAltSupportPhone, m_strAltSupportPhone);
  reg.ReadString("Host Map Host", &m_strHostMapHost, m_strHostMapHost);
  reg.ReadString("Update Signing Key", &m_strUpdateSigningKey, m_strUpdateSigningKey);

  reg.ReadString("Short English", &m_strShortEnglish, kShortEnglish);
  reg.ReadString("Long English", &m_strLongEnglish, kLongEnglish);
  reg.ReadString("Short Big5", &m_strShortBig5, kShortBig5);
  reg.ReadString("Long Big5", &m_strLongBig5, kLongBig5);
  reg.ReadString("Short GB", &m_strShortGB, kShortGB);
  reg.ReadString("Long GB", &m_strLongGB, kLongGB);
  reg.ReadString("English website", &m_strEnglishWebsite, kEnglishWebsite);
  reg.ReadString("Chinese website", &m_strChineseWebsite, kChineseWebsite);

  // The list ends at the first missing or empty number (bounded, so a
  // hand-made file cannot grow it without end).
  for (int n = 0; n < kMaxTickerSymbols; ++n) {
    std::string symbol;
    if (!reg.ReadString("TickerSymbol" + std::to_string(n), &symbol, "") || symbol.empty()) break;
    if (static_cast<size_t>(n) < m_strTickerSymbols.size())
      m_strTickerSymbols[n] = symbol;
    else
      m_strTickerSymbols.push_back(symbol);
  }

  reg.ReadLong("Bid/Ask", &m_bTickerBidAsk, m_bTickerBidAsk);
  reg.ReadLong("L.Trade", &m_bTickerLastTrade, m_bTickerLastTrade);
  reg.ReadLong("+/-$", &m_bTickerChange, m_bTickerChange);
  reg.ReadLong("+/-%", &m_bTickerChangePct, m_bTickerChangePct);
  for (int i = 0; i < kGridColors; ++i) reg.ReadDWord(kGridColorKeys[i], &m_clrGrid[i], m_clrGrid[i]);
  reg.ReadLong("X Row", &m_nXRow, m_nXRow);
  reg.ReadLong("Open Related Chart(Monitor)", &m_bOpenRelatedChart, m_bOpenRelatedChart);
  for (int i = 0; i < 3; ++i) reg.ReadLong(kShowJKeys[i], &m_bShowJLine[i], 0);
  reg.ReadString("News Filter", &m_strNewsFilter, m_strNewsFilter);
  reg.ReadDWord("Splitter Bar Color", &m_clrSplitterBar, m_clrSplitterBar);
  reg.ReadLong("Save Workspace", &m_bSaveWorkspace, m_bSaveWorkspace);
  reg.ReadLong("Dashbord Font Size", &m_nDashboardFontSize, m_nDashboardFontSize);
  NotifyChanged(kGeneral);
}

bool CAppSettings::SaveGeneral() {
  // Readers take the values written, whether or not the file could be.
  struct Notify {
    CAppSettings* self;
    ~Notify() { self->NotifyChanged(kGeneral); }
  } notify{this};
  return Told(SaveSection(Store(), kGeneral, m_strSaveStatus, [this](CRegSettings& reg) {
    reg.WriteString("Modem Init", m_strModemInit);
    reg.WriteString("Dial Dest", m_strDialDest);
    const bool ok = SaveSecret(reg, Store(), kGeneral, "NetVariable", m_strNetVariable, m_strSaveStatus);
    reg.WriteDWord("Market Type", m_dwMarketType);
    reg.WriteInt("Host Port", m_nHostPort);
    reg.WriteShort("Type", m_nType);
    reg.WriteInt("Port", m_nPort);
    reg.WriteInt("Speed", m_nSpeed);
    reg.WriteInt("Language", m_nLanguage);
    reg.WriteInt("News Language", m_nNewsLanguage);
    reg.WriteInt("GMT", m_nGMT);
    reg.WriteString("Export Host", m_strExportHost);
    reg.WriteShort("Export Port", m_nExportPort);
    reg.WriteShort("Export Com", m_nExportCom);
    reg.WriteShort("Export Speed", static_cast<int16_t>(m_nExportSpeed));
    reg.WriteShort("Export Method", static_cast<int16_t>(m_nExportMethod));
    reg.WriteShort("Export Format", m_nExportFormat);
    reg.WriteString("Export Handshake", m_strExportHandshake);
    reg.WriteLong("Update Ticker", m_bUpdateTicker);
    reg.WriteInt("Auto Connect", m_bAutoConnect);
    reg.WriteLong("Enable Auto Update", m_bEnableAutoUpdate);
    reg.WriteLong("Use Cache System", m_bUseCache);
    reg.WriteLong("Cache System Listening Port", m_nCachePort);
    reg.WriteLong("Alarm", m_bAlarm);
    reg.WriteLong("Minder", m_bMinder);
    reg.WriteShort("Frequency", m_nFrequency);
    reg.WriteShort("Interval", m_nInterval);
    // Only the file name is kept; the workspace lives in the program folder.
    m_strWorkspace = BareName(m_strWorkspace);
    reg.WriteString("Workspace", m_strWorkspace);
    reg.WriteString("Support Phone", m_strSupportPhone);
    reg.WriteString("Alternate Support Phone", m_strAltSupportPhone);
    reg.WriteString("Host Map Host", m_strHostMapHost);
    reg.WriteString("Update Signing Key", m_strUpdateSigningKey);
    // An empty slot is kept as one blank so the three slots stay in place.
    for (auto* slots : {&m_strDialList, &m_strConnList}) {
      for (int i = 0; i < kStoredSlots; ++i)
        if ((*slots)[i].empty()) (*slots)[i] = " ";
    }
    reg.WriteString("DialList", m_strDialList[0] + "==" + m_strDialList[1] + "==" + m_strDialList[2]);
    reg.WriteString("ConnList", m_strConnList[0] + "==" + m_strConnList[1] + "==" + m_strConnList[2]);
    // An empty value after the last symbol ends the list at the next load.
    size_t n = 0;
    for (; n < m_strTickerSymbols.size() && n < static_cast<size_t>(kMaxTickerSymbols); ++n)
      reg.WriteString("TickerSymbol" + std::to_string(n), m_strTickerSymbols[n]);
    reg.WriteString("TickerSymbol" + std::to_string(n), "");
    reg.WriteLong("Bid/Ask", m_bTickerBidAsk);
    reg.WriteLong("L.Trade", m_bTickerLastTrade);
    reg.WriteLong("+/-$", m_bTickerChange);
    reg.WriteLong("+/-%", m_bTickerChangePct);
    for (int i = 0; i < kGridColors; ++i) reg.WriteDWord(kGridColorKeys[i], m_clrGrid[i]);
    reg.WriteLong("X Row", m_nXRow);
    reg.WriteLong("Open Related Chart(Monitor)", m_bOpenRelatedChart);
    for (int i = 0; i < 3; ++i) reg.WriteLong(kShowJKeys[i], m_bShowJLine[i]);
    reg.WriteString("News Filter", m_strNewsFilter);
    reg.WriteDWord("Splitter Bar Color", m_clrSplitterBar);
    reg.WriteLong("Save Workspace", m_bSaveWorkspace);
    reg.WriteLong("Dashbord Font Size", m_nDashboardFontSize);
    return ok;
  }));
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
  LoadSecret(reg, Store(), kProxy, "ProxyPassword", m_strProxyPassword, m_strSecretStatus);
}

bool CAppSettings::SaveProxy() {
  return Told(SaveSection(Store(), kProxy, m_strSaveStatus, [this](CRegSettings& reg) {
    reg.WriteLong("UseProxy", m_bUseProxy);
    reg.WriteDWord("ProxyPort", m_dwProxyPort);
    reg.WriteString("ProxyAddress", m_strProxyAddress);
    reg.WriteLong("ProxyNeedAuthorizaion", m_bProxyNeedAuth);
    reg.WriteString("ProxyUserName", m_strProxyUserName);
    return SaveSecret(reg, Store(), kProxy, "ProxyPassword", m_strProxyPassword, m_strSaveStatus);
  }));
}

bool CAppSettings::Told(bool ok) {
  if (ok) {
    m_strToldFailure.clear();
    return true;
  }
  std::string reason = Trimmed(m_strSaveStatus);
  if (reason.empty()) reason = "Settings not saved.";
  // A file that stays unwritable fails every save alike: say it once.
  if (reason == m_strToldFailure) return false;
  m_strToldFailure = reason;
  WriteLog(reason);
  if (m_pSaveReport) m_pSaveReport->OnSettingsNotSaved(reason);
  return false;
}
