// A password store in memory for tests; `fail` makes it refuse every change,
// as a locked or broken keyring would.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "settings/secret_store.h"

namespace testsupport {

class FakeSecrets : public CSecretStore {
 public:
  bool fail = false;
  std::map<std::string, std::string> items;

  bool Store(const std::string& key, const std::string& secret) override {
    if (fail) return false;
    items[key] = secret;
    return true;
  }
  std::optional<std::string> Load(const std::string& key) override {
    auto it = items.find(key);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  bool Remove(const std::string& key) override {
    if (fail) return false;
    items.erase(key);
    return true;
  }
};

}  // namespace testsupport
