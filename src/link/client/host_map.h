// The host map: for subscribers whose server addresses depend on which
// foreign exchanges they may see, a small profile-format file on the
// maker's web host names the three quote server addresses per outcome of
// the exchange probes. It is fetched over HTTPS (certificates checked) off
// the user-interface thread, parsed in memory, and taken only when it
// validates.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CAppSettings;

namespace hostmap {

inline constexpr std::string_view kPath = "/temp/HostMap.txt";
// A host map is a few lines; anything larger is refused unread.
inline constexpr size_t kMaxBytes = 64u << 10;

// "%d%d%d" of the Taiwan, Kuala Lumpur and Singapore probe values.
std::string ProbeText(int32_t taiwan, int32_t kualaLumpur, int32_t singapore);
// Only these sections are ever read: "111", "110", "101".
bool IsMapSection(std::string_view probeText);
// "https://<host>/temp/HostMap.txt"; nullopt for a host that is not a
// plain host name (with an optional port).
std::optional<std::string> MapUrl(std::string_view host);

// The addresses of one section: IP1, IP2, IP3, each absent when the key is
// missing. `error` is set (and the result is empty) when the text is too
// large, holds a NUL, or a key of the section is not a valid address.
struct CHostMapEntries {
  std::array<std::optional<std::string>, 3> addresses;
  std::string error;
  bool Ok() const { return error.empty(); }
  bool HasAny() const { return addresses[0] || addresses[1] || addresses[2]; }
};
CHostMapEntries ParseHostMap(std::string_view text, std::string_view section);

// Takes a fetched map into the settings: with at least one valid address
// and nothing malformed, the addresses named are replaced and the section
// "General" saved; otherwise nothing changes. True when addresses changed.
bool ApplyHostMap(std::string_view text, std::string_view section, CAppSettings& settings, std::string& why);

}  // namespace hostmap

// Fetches the host map. Implemented where an HTTPS client is available (the
// windows layer); `done` runs later on the user-interface thread with the
// HTTP status (0 when nothing arrived) and the body (at most
// hostmap::kMaxBytes).
class CHostMapFetcher {
 public:
  using Done = std::function<void(int status, std::string body)>;
  virtual ~CHostMapFetcher() = default;
  virtual void Fetch(const std::string& url, Done done) = 0;
};
// Borrowed; null: no fetch is made (logged).
CHostMapFetcher* GetHostMapFetcher();
void SetHostMapFetcher(CHostMapFetcher* fetcher);
