// Where passwords are kept: never in the settings file. The interface layer
// installs the desktop keyring at start-up (before the settings are
// loaded); tests install a fake. With none installed, passwords are not
// stored at all and the save says so.
#pragma once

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

// Installs (or with null removes) the program's secret store.
void SetSecretStore(std::shared_ptr<CSecretStore> store);
std::shared_ptr<CSecretStore> GetSecretStore();
