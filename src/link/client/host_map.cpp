/*
 * Turns the results of the exchange probes into a section name, fetches a small text file over
 * HTTPS and copies the addresses of that section into the settings. UpdateHostMap makes its checks
 * in order and stops at the first that fails; the fetch callback then parses and applies the body.
 * Parsing fills a separate result, so the settings are touched only after the whole text has been
 * read without error. The fetcher is a borrowed global pointer that must be set before the probes
 * complete.
 */
#include "link/client/host_map.h"

#include <cstdio>

#include "link/client/quote_client.h"
#include "link/client/server_texts.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/trim.h"
#include "settings/app_settings.h"

namespace hostmap {

// The values are joined without separators, so a value other than one digit changes the length: 1,
// 1, 0 gives "110", but 1, -1, 1 gives "1-11", which IsMapSection refuses.
std::string ProbeText(int32_t taiwan, int32_t kualaLumpur, int32_t singapore) {
  return std::to_string(taiwan) + std::to_string(kualaLumpur) + std::to_string(singapore);
}

bool IsMapSection(std::string_view probeText) { return probeText == "111" || probeText == "110" || probeText == "101"; }

std::optional<std::string> MapUrl(std::string_view host) {
  host = Trim(host);
  if (!servertexts::IsValidServerAddress(host)) return std::nullopt;
  return "https://" + std::string(host) + std::string(kPath);
}

CHostMapEntries ParseHostMap(std::string_view text, std::string_view section) {
  CHostMapEntries out;
  if (text.size() > kMaxBytes) {
    out.error = "the host map is too large";
    return out;
  }
  if (text.find('\0') != std::string_view::npos) {
    out.error = "the host map is not text";
    return out;
  }
  static constexpr std::array<std::string_view, 3> kKeys = {"IP1", "IP2", "IP3"};
  CLineReader reader(text, 4096);
  std::string line;
  bool inSection = false;
  for (CLineReader::Status s; (s = reader.Next(line)) != CLineReader::kEnd;) {
    if (s == CLineReader::kTooLong) continue;
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      const size_t close = t.find(']');
      // A header without ']' matches no section, so it ends the current one. A section that
      // appears twice is entered again, and its keys fill only the slots still empty.
      inSection = close != std::string_view::npos && EqualNoCase(Trim(t.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(t.substr(0, eq));
    for (size_t i = 0; i < kKeys.size(); ++i) {
      // A repeated key is skipped before its value is looked at, so a malformed duplicate does not
      // fail the map.
      if (!EqualNoCase(key, kKeys[i]) || out.addresses[i]) continue;  // the first of a repeated key counts
      std::string_view value = Trim(t.substr(eq + 1));
      // The length test keeps a lone quote from counting as both the opening and the closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      if (!servertexts::IsValidServerAddress(value)) {
        out.error = "the host map's " + std::string(kKeys[i]) + " is not a valid address";
        // Addresses accepted earlier are dropped too: a good IP1 followed by a bad IP2 yields
        // none.
        out.addresses = {};
        return out;
      }
      out.addresses[i] = std::string(value);
    }
  }
  return out;
}

bool ApplyHostMap(std::string_view text, std::string_view section, CAppSettings& settings, std::string& why) {
  const CHostMapEntries entries = ParseHostMap(text, section);
  if (!entries.Ok()) {
    why = entries.error;
    return false;
  }
  if (!entries.HasAny()) {
    why = "the host map names no address for section " + std::string(section);
    return false;
  }
  // Slots the map leaves out keep their address: with IP1 and IP3 named, the second stays as it
  // was.
  for (size_t i = 0; i < 3; ++i)
    if (entries.addresses[i]) settings.m_strConnList[i] = *entries.addresses[i];
  settings.SaveGeneral();
  return true;
}

}  // namespace hostmap

namespace {
CHostMapFetcher* g_fetcher = nullptr;
}

CHostMapFetcher* GetHostMapFetcher() { return g_fetcher; }
void SetHostMapFetcher(CHostMapFetcher* fetcher) { g_fetcher = fetcher; }

void CQuoteClient::UpdateHostMap(int32_t taiwanFlag, int32_t klFlag, int32_t singaporeFlag) {
  if (!servertexts::IsHostMapSubscriber(AppSettings().m_strNetVariable)) return;
  const std::string section = hostmap::ProbeText(taiwanFlag, klFlag, singaporeFlag);
  if (!hostmap::IsMapSection(section)) return;
  const auto url = hostmap::MapUrl(AppSettings().m_strHostMapHost);
  if (!url) {
    WriteLog("Host map not fetched: the host map host setting is not a host name");
    return;
  }
  CHostMapFetcher* fetcher = GetHostMapFetcher();
  if (!fetcher) {
    WriteLog("Host map not fetched: no web client in this program");
    return;
  }
  // The answer may come after this session is gone: it reaches the
  // settings only.
  fetcher->Fetch(*url, [section](int status, std::string body) {
    if (status != 200) {
      WriteLog("Host map not taken: HTTP status " + std::to_string(status));
      return;
    }
    std::string why;
    if (!hostmap::ApplyHostMap(body, section, AppSettings(), why)) WriteLog("Host map not taken: " + why);
  });
}
