// The desktop keyring as the program's secret store (the Secret Service:
// GNOME Keyring, KWallet's service and the like). Passwords are kept as
// items with the attributes application "corvanti" and key "<key>".
#pragma once

#include <string>

#include "settings/secret_store.h"

class CKeyringSecretStore : public CSecretStore {
 public:
  bool Store(const std::string& key, const std::string& secret) override;
  std::optional<std::string> Load(const std::string& key) override;
  bool Remove(const std::string& key) override;
  // True when a keyring service answers (a lookup that fails for another
  // reason than a missing item means there is none).
  static bool IsAvailable();
};

// Installs the keyring as the program's secret store when one answers and
// returns true; otherwise installs nothing (the settings then keep
// passwords in an owner-only file and say so) and returns false.
bool InstallDesktopKeyring();
