// Fixture of the settings page tests: a settings object on its own store in
// a temporary home with the in-memory password store (SettingsHome),
// English texts, and the prompt recorder cleared before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/registry.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "support/settings_home.h"
#include "support/widget_test.h"

namespace settingsui {

class PageTest : public ::testing::Test, protected testsupport::SettingsHome {
 protected:
  void SetUp() override {
    SetUiLanguage(1);
    Prompts().messages.clear();
    Prompts().questions.clear();
  }
  void TearDown() override {
    SetUiLanguage(1);
    Prompts().messages.clear();
    Prompts().questions.clear();
  }

  static testsupport::RecordingPrompts& Prompts() { return testsupport::RecordingPrompts::Current(); }

  // The "General" section as the next start reads it, on a store of its
  // own (unlike ReloadedGeneral) so a page reopened on it can apply again.
  std::unique_ptr<CAppSettings> Reloaded() {
    reloadedStore = std::make_unique<CRegistryStore>(home.Path() / "settings.reg");
    reloadedStore->Load();
    auto other = std::make_unique<CAppSettings>();
    other->SetRegistryStore(reloadedStore.get());
    other->LoadGeneral();
    return other;
  }

  std::unique_ptr<CRegistryStore> reloadedStore;
};

}  // namespace settingsui
