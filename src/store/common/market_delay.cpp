#include "store/common/market_delay.h"

#include <algorithm>

#include "platform/digits.h"

namespace {

// Three digits at `at`, or -1.
int ReadId(std::string_view text, size_t at) {
  if (at + 3 > text.size()) return -1;
  int id = 0;
  for (size_t k = at; k < at + 3; ++k) {
    if (!IsDigit(text[k])) return -1;
    id = id * 10 + (text[k] - '0');
  }
  return id;
}

// Three characters of minutes at `at`; a non-digit or a missing character is 0.
int ReadMinutes(std::string_view text, size_t at) {
  int minutes = 0;
  for (size_t k = at; k < at + 3; ++k) {
    const char c = k < text.size() ? text[k] : '0';
    minutes = minutes * 10 + (IsDigit(c) ? c - '0' : 0);
  }
  return minutes;
}

}  // namespace

CMarketDelayTable::CMarketDelayTable(std::string_view text) {
  auto add = [this](int id, int minutes) {
    if (id >= 0) m_entries.emplace_back(static_cast<uint16_t>(id), static_cast<uint16_t>(minutes));
  };
  if (text.find('#') != std::string_view::npos) {
    // Every '#' may start an entry, also one inside another's characters.
    for (size_t p = text.find('#'); p != std::string_view::npos; p = text.find('#', p + 1))
      add(ReadId(text, p + 1), ReadMinutes(text, p + 5));
  } else {
    for (size_t p = 0; p < text.size(); p += 6) add(ReadId(text, p), ReadMinutes(text, p + 3));
  }
  // In order of id; of a market's entries the first one in the text counts.
  auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(m_entries.begin(), m_entries.end(), byId);
  auto sameId = [](const auto& a, const auto& b) { return a.first == b.first; };
  m_entries.erase(std::unique(m_entries.begin(), m_entries.end(), sameId), m_entries.end());
}

int32_t CMarketDelayTable::Minutes(int32_t market) const {
  if (market < 0 || market > 999) return 0;
  const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), market,
                                   [](const auto& e, int32_t id) { return e.first < id; });
  return it != m_entries.end() && it->first == market ? it->second : 0;
}

const CMarketDelayTable& MarketDelaysOf(const std::string& text) {
  struct Cache {
    std::string text;
    CMarketDelayTable table;
  };
  // Starts as the empty text's (empty) table.
  thread_local Cache cache;
  if (text != cache.text) {
    cache.table = CMarketDelayTable(text);
    cache.text = text;
  }
  return cache.table;
}
