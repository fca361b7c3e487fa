// Test signing of program files with a throw-away Ed25519 key, so the
// client's check can be run on good, altered and unsigned files.
#pragma once

#include <openssl/evp.h>

#include <string>

#include "link/client/file_updates.h"

namespace clienttest {

class TestSigner {
 public:
  TestSigner() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (ctx && EVP_PKEY_keygen_init(ctx) == 1) EVP_PKEY_keygen(ctx, &m_key);
    EVP_PKEY_CTX_free(ctx);
  }
  ~TestSigner() { EVP_PKEY_free(m_key); }
  TestSigner(const TestSigner&) = delete;
  TestSigner& operator=(const TestSigner&) = delete;

  // The public key as the setting holds it: 64 hex digits.
  std::string PublicKeyHex() const {
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (!m_key || EVP_PKEY_get_raw_public_key(m_key, raw, &length) != 1) return {};
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
      hex.push_back(digits[raw[i] >> 4]);
      hex.push_back(digits[raw[i] & 15]);
    }
    return hex;
  }

  // The program bytes followed by their signature and the marker.
  std::string Sign(const std::string& body) const {
    unsigned char sig[64];
    size_t length = sizeof sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok =
        ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key) == 1 &&
        EVP_DigestSign(ctx, sig, &length, reinterpret_cast<const unsigned char*>(body.data()), body.size()) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) return {};
    return body + std::string(reinterpret_cast<const char*>(sig), length) + std::string(fileupdates::kSignatureMarker);
  }

 private:
  EVP_PKEY* m_key = nullptr;
};

}  // namespace clienttest
