/*
 * Keeps one process-wide map from id to three texts, filled by the register functions and read by
 * LoadResString. Whichever call comes first builds the map with the seed texts already in it, so
 * later registrations replace or skip those. Writers take the mutex exclusively and readers share
 * it; the interface language is a separate atomic, read before the lock.
 */
#include "platform/strings.h"

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {

struct Entry {
  std::array<std::string, 3> texts;  // English, Big5, GB
};

struct Table {
  std::shared_mutex mutex;
  std::unordered_map<int, Entry> entries;
};

std::atomic<int> g_language{1};

int Normalise(int language) { return (language == 2 || language == 3) ? language : 1; }

// Replaces the whole entry, so a null text here also drops a translation registered earlier. The
// caller holds the lock, except while the table is being seeded.
void Put(Table& t, const CResString& s) {
  Entry e;
  e.texts[0] = s.english ? s.english : "";
  e.texts[1] = s.big5 ? s.big5 : "";
  e.texts[2] = s.gb ? s.gb : "";
  t.entries[s.id] = std::move(e);
}

// Seed texts the connection code needs before the resources are loaded.
const CResString kSeed[] = {
    {IDS_STARTING_CONNECTION, "Starting connection", nullptr, nullptr},
    {IDS_CAPTION_NOTICE, "Notice", nullptr, nullptr},
    {IDS_CAPTION_WARNING, "Warning", nullptr, nullptr},
    {IDS_CAPTION_INFORMATION, "Information", nullptr, nullptr},
    {IDS_CONNECTION_LOST, "Connection Lost.", nullptr, nullptr},
    {IDS_PROXY_SETTING, "Proxy Setting", nullptr, nullptr},
    {IDS_USE_PROXY, "Use Proxy", nullptr, nullptr},
    {IDS_PROXY_ADDRESS, "Proxy Address", nullptr, nullptr},
    {IDS_PROXY_PORT, "Proxy Port", nullptr, nullptr},
    {IDS_PROXY_NEED_AUTHORIZATION, "Proxy Need Authorization", nullptr, nullptr},
    {IDS_PROXY_USER_NAME, "User Name", nullptr, nullptr},
    {IDS_PROXY_PASSWORD, "Password", nullptr, nullptr},
};

Table& GetTable() {
  // Seeding needs no lock: a static's initialiser runs once, and other threads wait for it.
  static Table* t = [] {
    auto* table = new Table;  // lives for the whole run
    for (const auto& s : kSeed) Put(*table, s);
    return table;
  }();
  return *t;
}

}  // namespace

void RegisterStrings(const CResString* table, size_t count) {
  Table& t = GetTable();
  std::unique_lock lock(t.mutex);
  for (size_t i = 0; i < count; ++i) Put(t, table[i]);
}

void RegisterMissingStrings(const CResString* table, size_t count) {
  Table& t = GetTable();
  std::unique_lock lock(t.mutex);
  // Of two rows with the same new id the first wins here; in RegisterStrings the last does.
  for (size_t i = 0; i < count; ++i)
    if (t.entries.count(table[i].id) == 0) Put(t, table[i]);
}

void SetUiLanguage(int language) { g_language.store(Normalise(language)); }

int GetUiLanguage() { return g_language.load(); }

std::string LoadResString(int id) { return LoadResString(id, GetUiLanguage()); }

std::string LoadResString(int id, int language) {
  Table& t = GetTable();
  std::shared_lock lock(t.mutex);
  auto it = t.entries.find(id);
  if (it == t.entries.end()) return {};
  const auto& texts = it->second.texts;
  // Language 3 reads texts[2]; 7 counts as 1 and reads texts[0].
  const std::string& text = texts[Normalise(language) - 1];
  return text.empty() ? texts[0] : text;
}

bool HasResString(int id) {
  Table& t = GetTable();
  std::shared_lock lock(t.mutex);
  return t.entries.count(id) != 0;
}
