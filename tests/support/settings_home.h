// A settings object of its own for a test: a temporary CORVANTI_HOME, a
// registry store file in it, the in-memory password store installed for as
// long as the object lives, and a recorder of the failed saves it tells.
// Fixtures derive from it next to ::testing::Test so their tests reach
// `home`, `secrets`, `store`, `settings` and `saveReports` by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "support/fake_secrets.h"
#include "support/temp_home.h"

namespace testsupport {

// What a settings object told of its failed saves, in order.
struct RecordedSaveReports : ISettingsSaveReport {
  void OnSettingsNotSaved(const std::string& reason) override { reasons.push_back(reason); }
  std::vector<std::string> reasons;
};

class SettingsHome {
 public:
  SettingsHome()
      : secrets(std::make_shared<FakeSecrets>()),
        store(std::make_unique<CRegistryStore>(home.Path() / "settings.reg")) {
    SetSecretStore(secrets);
    settings.SetRegistryStore(store.get());
    settings.SetSaveReport(&saveReports);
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
  RecordedSaveReports saveReports;
  CAppSettings settings;
};

}  // namespace testsupport
