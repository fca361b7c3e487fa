// Where passwords are kept: never in the settings file. The interface layer
// installs the desktop keyring at start-up (before the settings are
// loaded); tests install a fake. With none installed, passwords are not
// stored at all and the save says so.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

class CSecretStore {
 public:
  virtual ~CSecretStore() = default;
  virtual bool Store(const std::string& key, const std::string& secret) = 0;
  // nullopt when nothing is stored under the key (or it cannot be read).
  virtual std::optional<std::string> Load(const std::string& key) = 0;
  virtual bool Remove(const std::string& key) = 0;
};

// Where passwords go when no keyring is available: a file readable by the
// user alone (mode 0600, also when it was made wider), one "key<TAB>hex"
// line each. Not encrypted: the user is told it is in use.
class CFileSecretStore : public CSecretStore {
 public:
  explicit CFileSecretStore(std::filesystem::path file) : m_path(std::move(file)) {}
  bool Store(const std::string& key, const std::string& secret) override;
  std::optional<std::string> Load(const std::string& key) override;
  bool Remove(const std::string& key) override;
  const std::filesystem::path& GetPath() const { return m_path; }

 private:
  std::map<std::string, std::string> ReadAll();
  bool WriteAll(const std::map<std::string, std::string>& items);
  std::filesystem::path m_path;
};

// Installs (or with null removes) the program's secret store.
void SetSecretStore(std::shared_ptr<CSecretStore> store);
std::shared_ptr<CSecretStore> GetSecretStore();
