#include "shell/frame_commands.h"

#include <algorithm>
#include <array>
#include <limits>

namespace framecmd {

std::string FavouriteSuffix(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string suffix(name.substr(dot + 1));
  for (char& c : suffix)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return suffix;
}

int FavouriteImage(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.find('.') == std::string_view::npos) return -1;
  static constexpr std::array<std::string_view, 5> kSuffixes = {"frx", "mon", "cht", "fpg", "tab"};
  const std::string suffix = FavouriteSuffix(path);
  for (size_t i = 0; i < kSuffixes.size(); ++i)
    if (suffix == kSuffixes[i]) return static_cast<int>(i);
  return 5;
}

std::optional<size_t> FavouriteIndex(int command, size_t count) {
  if (command < kFavouriteFirst || command > kFavouriteLast) return std::nullopt;
  const auto index = static_cast<size_t>(command - kFavouriteFirst);
  if (index >= count) return std::nullopt;
  return index;
}

int ToolbarBandForCommand(int command) {
  // Commands in menu order; bands in the rebar's order.
  static constexpr std::array<int, 9> kBands = {0, 1, 2, 8, 4, 6, 5, 7, 3};
  if (command < kShowToolbarFirst || command > kShowToolbarLast) return -1;
  return kBands[static_cast<size_t>(command - kShowToolbarFirst)];
}

std::optional<std::string> FullpageMarketCode(int index) {
  static constexpr std::array<std::string_view, 8> kMarkets = {"HK", "CN", "SI", "KL", "FUTURE", "LME", "HKJC", "MJC"};
  if (index < 0 || index >= static_cast<int>(kMarkets.size())) return std::nullopt;
  return std::string(kMarkets[static_cast<size_t>(index)]);
}

bool IsWebAddress(std::string_view url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  size_t rest = 0;
  if (startsWithNoCase("https://"))
    rest = 8;
  else if (startsWithNoCase("http://"))
    rest = 7;
  else
    return false;
  const std::string_view tail = url.substr(rest);
  const size_t end = tail.find_first_of("/?#");
  std::string_view authority = tail.substr(0, end);
  // Credentials in the address are refused: they would be handed to the browser.
  if (authority.find('@') != std::string_view::npos) return false;
  const size_t colon = authority.rfind(':');
  std::string_view host = authority.substr(0, colon);
  return !host.empty() && host.front() != '.';
}

bool CReceivingState::Begin(const void* view) {
  if (IsListed(view)) return false;
  m_views.push_back(view);
  return true;
}

bool CReceivingState::End(const void* view) {
  const bool wasEmpty = m_views.empty();
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  return !wasEmpty && m_views.empty();
}

bool CReceivingState::IsListed(const void* view) const {
  return std::find(m_views.begin(), m_views.end(), view) != m_views.end();
}

int32_t CReceivingState::AddRange(int32_t n) {
  const int64_t step = n < 0 ? 50 : static_cast<int64_t>(n) * 10;
  // Saturate rather than wrap: a wrapped range would shrink the bar.
  m_range = static_cast<int32_t>(std::min<int64_t>(m_range + step, std::numeric_limits<int32_t>::max()));
  return m_range;
}

}  // namespace framecmd
