// A settings object of its own for a test: a temporary CORVANTI_HOME, a
// registry store file in it, and the in-memory password store installed
// for as long as the object lives. Fixtures derive from it next to
// ::testing::Test so their tests reach `home`, `secrets`, `store` and
// `settings` by name.
#pragma once

#include <memory>

#include "platform/registry.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "support/fake_secrets.h"
#include "support/temp_home.h"

namespace testsupport {

class SettingsHome {
 public:
  SettingsHome()
      : secrets(std::make_shared<FakeSecrets>()),
        store(std::make_unique<CRegistryStore>(home.Path() / "settings.reg")) {
    SetSecretStore(secrets);
    settings.SetRegistryStore(store.get());
  }
  ~SettingsHome() { SetSecretStore(nullptr); }
  SettingsHome(const SettingsHome&) = delete;
  SettingsHome& operator=(const SettingsHome&) = delete;

  // The "General" section as the next start reads it from the file, on no
  // store of its own.
  CAppSettings ReloadedGeneral() const {
    CRegistryStore fresh(home.Path() / "settings.reg");
    fresh.Load();
    CAppSettings other;
    other.SetRegistryStore(&fresh);
    other.LoadGeneral();
    other.SetRegistryStore(nullptr);
    return other;
  }

  TempHome home;
  std::shared_ptr<FakeSecrets> secrets;
  std::unique_ptr<CRegistryStore> store;
  CAppSettings settings;
};

}  // namespace testsupport
