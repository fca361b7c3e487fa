/*
 * Stores, reads and removes passwords through libsecret's blocking calls, finding each item by its
 * application and key attributes. InstallDesktopKeyring probes the service first and installs this
 * store only when the probe gives no error.
 */
#include "settings/keyring/keyring_secret_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace {

const SecretSchema* Schema() {
  // Static, so the pointer handed out stays valid; the entry with a null name ends the attribute
  // list.
  static const SecretSchema schema = {
      "org.corvanti.Password",
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

struct ErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

}  // namespace

bool CKeyringSecretStore::Store(const std::string& key, const std::string& secret) {
  GError* raw = nullptr;
  const std::string label = "Corvanti " + key;
  // Attribute names and values follow in pairs up to the closing null. The null before &raw means
  // the call has no cancellable.
  gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                           &raw, "application", "corvanti", "key", key.c_str(), nullptr);
  ErrorPtr error(raw);
  return ok && !error;
}

std::optional<std::string> CKeyringSecretStore::Load(const std::string& key) {
  GError* raw = nullptr;
  gchar* value =
      secret_password_lookup_sync(Schema(), nullptr, &raw, "application", "corvanti", "key", key.c_str(), nullptr);
  ErrorPtr error(raw);
  // A missing item and a failed lookup both end here; the error, if set, is freed by its owner.
  if (!value) return std::nullopt;
  std::string out(value);
  secret_password_free(value);  // wipes the copy it held
  return out;
}

bool CKeyringSecretStore::Remove(const std::string& key) {
  GError* raw = nullptr;
  // The call also returns false when nothing matched, so only the error decides the result.
  secret_password_clear_sync(Schema(), nullptr, &raw, "application", "corvanti", "key", key.c_str(), nullptr);
  ErrorPtr error(raw);
  return !error;  // nothing stored is not a failure
}

bool CKeyringSecretStore::IsAvailable() {
  GError* raw = nullptr;
  gchar* value =
      secret_password_lookup_sync(Schema(), nullptr, &raw, "application", "corvanti", "key", "CV32/probe", nullptr);
  ErrorPtr error(raw);
  if (value) secret_password_free(value);
  // The probe item need not exist: no value and no error still means that the service answered.
  return !error;
}

bool InstallDesktopKeyring() {
  if (!CKeyringSecretStore::IsAvailable()) return false;
  SetSecretStore(std::make_shared<CKeyringSecretStore>());
  return true;
}
