// Fixture for the settings sections: a settings object on its own store in
// a temporary home, hand-written settings files, and key tables checked
// against what a save stores.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "support/temp_home.h"

namespace sections {

// How a key is stored: 'D' a DWORD, 'B' a byte kept in a 16-bit DWORD, 'S' a
// text, 'F' a double kept as a "%f" text.
struct Key {
  std::string name;
  char type;
  std::string def;  // the stored form: decimal for 'D' and 'B', the text otherwise
};
using KeyTable = std::vector<Key>;

class SectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = home.Path() / "settings.reg";
    store = std::make_unique<CRegistryStore>(file);
    settings.SetRegistryStore(store.get());
  }

  // Writes a settings file of the given body (after the header line) and
  // reads it into the store, as the next start would.
  CRegistryStore::LoadResult WriteFile(const std::string& body) {
    testsupport::Put(file, "CORVANTI-REGISTRY 1\n" + body);
    return store->Load();
  }

  // A new run: a fresh settings object on a store freshly read from the file.
  struct Run {
    std::unique_ptr<CRegistryStore> store;
    std::unique_ptr<CAppSettings> settings;
  };
  Run NewRun() {
    Run r{std::make_unique<CRegistryStore>(file), std::make_unique<CAppSettings>()};
    r.store->Load();
    r.settings->SetRegistryStore(r.store.get());
    return r;
  }

  // "D <n>", "S <text>" or "" for a missing value.
  static std::string Stored(const CRegistryStore& s, const std::string& section, const std::string& name) {
    if (auto d = s.GetDword(section, name)) return "D " + std::to_string(*d);
    if (auto t = s.GetString(section, name)) return "S " + *t;
    return "";
  }

  static std::string Expected(const Key& k) {
    const char stored = k.type == 'B' ? 'D' : (k.type == 'F' ? 'S' : k.type);
    return std::string(1, stored) + " " + k.def;
  }

  // The section holds exactly the table's keys, each with its default.
  static void ExpectSectionHoldsDefaults(const CRegistryStore& s, const std::string& section, const KeyTable& table) {
    std::set<std::string> want, got;
    for (const Key& k : table) {
      want.insert(k.name);
      EXPECT_EQ(Stored(s, section, k.name), Expected(k)) << section << " / " << k.name;
    }
    for (const std::string& n : s.GetValueNames(section)) got.insert(n);
    EXPECT_EQ(got, want) << section;
  }

  // A distinct, valid stored value for the i-th key of a table.
  static void PutDistinct(CRegistryStore& s, const std::string& section, const Key& k, size_t i) {
    switch (k.type) {
      case 'D': s.SetDword(section, k.name, static_cast<uint32_t>(1000 + i)); break;
      case 'B': s.SetDword(section, k.name, static_cast<uint32_t>(100 + i % 150)); break;
      case 'F': s.SetString(section, k.name, FormatC("%f", static_cast<double>(i) + 0.25)); break;
      default: s.SetString(section, k.name, "v" + std::to_string(i) + ","); break;
    }
  }

  // Every key of `table` holds a distinct value; `load` reads them into a
  // fresh object, `save` writes them to an empty store: every value comes
  // back under its own key (so no two keys share a member, and load and
  // save use the same names).
  template <class Load, class Save>
  void ExpectDistinctValuesRoundTrip(const std::string& section, const KeyTable& table, Load load, Save save) {
    CRegistryStore in(home.Path() / "in.reg");
    for (size_t i = 0; i < table.size(); ++i) PutDistinct(in, section, table[i], i);
    CAppSettings s;
    s.SetRegistryStore(&in);
    load(s);
    CRegistryStore out(home.Path() / "out.reg");
    s.SetRegistryStore(&out);
    EXPECT_TRUE(save(s)) << s.m_strSaveStatus;
    std::set<std::string> want, got;
    for (const Key& k : table) {
      want.insert(k.name);
      EXPECT_EQ(Stored(out, section, k.name), Stored(in, section, k.name)) << section << " / " << k.name;
    }
    for (const std::string& n : out.GetValueNames(section)) got.insert(n);
    EXPECT_EQ(got, want) << section;
  }

  testsupport::TempHome home;
  std::filesystem::path file;
  std::unique_ptr<CRegistryStore> store;
  CAppSettings settings;
};

}  // namespace sections
