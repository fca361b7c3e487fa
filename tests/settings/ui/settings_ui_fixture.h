// Fixture of the settings page tests: a settings object on its own store in
// a temporary home, the in-memory password store, English texts, and the
// prompt recorder cleared before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/registry.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "support/fake_secrets.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace settingsui {

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUiLanguage(1);
    secrets = std::make_shared<testsupport::FakeSecrets>();
    SetSecretStore(secrets);
    store = std::make_unique<CRegistryStore>(home.Path() / "settings.reg");
    settings.SetRegistryStore(store.get());
    Prompts().messages.clear();
    Prompts().questions.clear();
  }
  void TearDown() override {
    SetUiLanguage(1);
    SetSecretStore(nullptr);
    Prompts().messages.clear();
    Prompts().questions.clear();
  }

  static testsupport::RecordingPrompts& Prompts() { return testsupport::RecordingPrompts::Current(); }

  // The "General" section as the next start reads it.
  std::unique_ptr<CAppSettings> Reloaded() {
    reloadedStore = std::make_unique<CRegistryStore>(home.Path() / "settings.reg");
    reloadedStore->Load();
    auto other = std::make_unique<CAppSettings>();
    other->SetRegistryStore(reloadedStore.get());
    other->LoadGeneral();
    return other;
  }

  testsupport::TempHome home;
  std::shared_ptr<testsupport::FakeSecrets> secrets;
  std::unique_ptr<CRegistryStore> store;
  std::unique_ptr<CRegistryStore> reloadedStore;
  CAppSettings settings;
};

}  // namespace settingsui
