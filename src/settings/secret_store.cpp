#include "settings/secret_store.h"

#include <mutex>

namespace {
std::mutex g_secretMutex;
std::shared_ptr<CSecretStore> g_secretStore;
}  // namespace

void SetSecretStore(std::shared_ptr<CSecretStore> store) {
  std::lock_guard<std::mutex> lock(g_secretMutex);
  g_secretStore = std::move(store);
}

std::shared_ptr<CSecretStore> GetSecretStore() {
  std::lock_guard<std::mutex> lock(g_secretMutex);
  return g_secretStore;
}
