// The keyring target: with no keyring service to talk to, nothing is
// installed, so the settings fall back to the owner-only file and say so.
#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/secret_store.h"

#include "settings/keyring/keyring_secret_store.h"

namespace CV_TEST_NS {

TEST(Keyring, NoServiceInstallsNothing) {
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = old ? old : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvanti-test-bus", 1);
  SetSecretStore(nullptr);
  EXPECT_FALSE(CKeyringSecretStore::IsAvailable());
  EXPECT_FALSE(InstallDesktopKeyring());
  EXPECT_EQ(GetSecretStore(), nullptr);
  CKeyringSecretStore direct;
  EXPECT_FALSE(direct.Store("CV32/test", "x"));
  EXPECT_EQ(direct.Load("CV32/test"), std::nullopt);
  if (old)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace CV_TEST_NS
