/*
 * Holds the program's current secret store behind a mutex, and implements a store that keeps its
 * items as lines of a text file. Store, Load and Remove read the file anew, and a change rewrites
 * it whole, so no items are cached between calls.
 */
#include "settings/secret_store.h"

#include <mutex>

#include "platform/files.h"
#include "platform/hex_text.h"

namespace {
std::mutex g_secretMutex;
std::shared_ptr<CSecretStore> g_secretStore;
}  // namespace

void SetSecretStore(std::shared_ptr<CSecretStore> store) {
  std::lock_guard<std::mutex> lock(g_secretMutex);
  g_secretStore = std::move(store);
}

std::shared_ptr<CSecretStore> GetSecretStore() {
  std::lock_guard<std::mutex> lock(g_secretMutex);
  // The caller gets its own reference, so the store it uses stays alive even when another is
  // installed meanwhile.
  return g_secretStore;
}

namespace {

constexpr size_t kMaxSecretFile = 256u << 10;

}  // namespace

std::map<std::string, std::string> CFileSecretStore::ReadAll() {
  std::map<std::string, std::string> items;
  std::optional<std::string> data = ReadFileBounded(m_path, kMaxSecretFile);
  if (!data) return items;
  size_t pos = 0;
  while (pos < data->size()) {
    size_t end = data->find('\n', pos);
    if (end == std::string::npos) end = data->size();
    std::string_view line(data->data() + pos, end - pos);
    size_t tab = line.find('\t');
    // Lines without a tab, with an empty key or with bad hex are skipped; for a repeated key the
    // last good line wins.
    if (tab != std::string_view::npos && tab > 0) {
      if (std::string v; FromHex(line.substr(tab + 1), v)) items[std::string(line.substr(0, tab))] = std::move(v);
    }
    pos = end + 1;
  }
  return items;
}

bool CFileSecretStore::WriteAll(const std::map<std::string, std::string>& items) {
  std::string out;
  // Hex keeps tabs and newlines inside a secret from breaking the line format.
  for (const auto& [k, v] : items) out += k + '\t' + ToHex(v) + '\n';
  std::error_code ec;
  if (m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), ec);
  return AtomicWriteFile(m_path, out, nullptr, 0600, true);
}

bool CFileSecretStore::Store(const std::string& key, const std::string& secret) {
  // The key is written as it is, so a tab or newline in it would split the line wrongly.
  if (key.empty() || key.find_first_of("\t\n") != std::string::npos) return false;
  auto items = ReadAll();
  items[key] = secret;
  return WriteAll(items);
}

std::optional<std::string> CFileSecretStore::Load(const std::string& key) {
  auto items = ReadAll();
  auto it = items.find(key);
  if (it == items.end()) return std::nullopt;
  return it->second;
}

bool CFileSecretStore::Remove(const std::string& key) {
  auto items = ReadAll();
  // An absent key counts as removed, and the file is not rewritten.
  if (items.erase(key) == 0) return true;
  return WriteAll(items);
}
