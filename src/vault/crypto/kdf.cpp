/*
 * Derives 32-byte keys in two ways: from a password with deliberately costly Argon2id, and from a
 * master key with cheap HKDF through OpenSSL. Both are deterministic, so whoever stores the
 * result's ciphertext must also keep the salt, and for Argon2id the parameters, to reach the same
 * key again.
 */
#include "vault/crypto/kdf.h"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include "base/random.h"
#include "vault/crypto/labels.h"

namespace pelko::vault {

std::array<std::uint8_t, kSaltSize> random_salt() {
  std::array<std::uint8_t, kSaltSize> salt{};
  random_bytes(salt);
  return salt;
}

Result<SecretKey> derive_kek(std::span<const std::uint8_t> password,
                             std::span<const std::uint8_t> salt, const KdfParams& params) {
  if (params.m_kib < kKdfMinMemoryKib || params.m_kib > kKdfMaxMemoryKib) return VaultError::keys_corrupt;
  if (params.t < 1 || params.t > kKdfMaxPasses) return VaultError::keys_corrupt;
  if (params.p < 1 || params.p > kKdfMaxLanes || salt.size() < kKdfMinSaltSize) {
    return VaultError::keys_corrupt;
  }
  // Argon2 needs 8 KiB for each lane. With p = 4, an m_kib of 16 passes the range checks above but
  // falls short of 32 and stops here. The product cannot overflow, as p is at most 8 by now.
  if (params.m_kib < 8 * params.p) return VaultError::crypto;

  SecretKey kek;
  const int rc = argon2id_hash_raw(params.t, params.m_kib, params.p, password.data(),
                                   password.size(), salt.data(), salt.size(), kek.data(),
                                   SecretKey::kSize);
  if (rc != ARGON2_OK) return VaultError::crypto;  // kek is zeroed as it goes
  return kek;
}

Result<SecretKey> derive_backup_key(const SecretKey& amk, std::span<const std::uint8_t> salt) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  if (kdf == nullptr) return VaultError::crypto;
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
  // The context holds its own reference to the algorithm, so this one is released whether or not
  // the context was made.
  EVP_KDF_free(kdf);
  if (ctx == nullptr) return VaultError::crypto;

  // OSSL_PARAM takes non-const pointers but only reads through them here.
  char digest[] = "SHA256";
  // These entries hold pointers, not copies, so digest, amk and salt must stay alive until the
  // derive call returns. The length 0 for the digest makes OpenSSL measure the string itself.
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(amk.data()),
                                        SecretKey::kSize),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                        const_cast<std::uint8_t*>(salt.data()), salt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO,
                                        const_cast<char*>(kBackupKeyInfo.data()),
                                        kBackupKeyInfo.size()),
      OSSL_PARAM_construct_end(),
  };
  SecretKey key;
  const int rc = EVP_KDF_derive(ctx, key.data(), SecretKey::kSize, params);
  EVP_KDF_CTX_free(ctx);  // clears the context's copy of the key material
  if (rc != 1) return VaultError::crypto;  // key is zeroed on release
  return key;
}

}  // namespace pelko::vault
