// Shared pieces of the backup tests: a small open vault (database, master
// key, recovery wrap with cheap derivation parameters) and hand-made backup
// files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/hex.h"
#include "db_test_support.h"
#include "store_test_support.h"
#include "support/temp_dir.h"
#include "vault/backup/backup_file.h"
#include "vault/backup/backup_header.h"
#include "vault/backup/backup_open.h"
#include "vault/crypto/aead.h"
#include "vault/crypto/kdf.h"
#include "vault/crypto/key_hierarchy.h"

namespace pelko::vault::testing {

inline constexpr std::string_view kBackupRecoveryKey = "000G40R40M30E209185GR38E";
inline constexpr std::string_view kWrongRecoveryKey = "ZZZZZZZZZZZZZZZZZZZZZZZZ";

// What export_backup needs of an unlocked vault, with three records stored.
struct OpenVault {
  explicit OpenVault(const std::filesystem::path& dir, std::uint8_t seed = 1) {
    const std::vector<std::uint8_t> salt(16, seed);
    auto wrap = build_recovery_wrap(amk, kBackupRecoveryKey, salt, kCheapKdf);
    EXPECT_TRUE(wrap.ok());
    keys.recovery = std::move(*wrap);
    conn = create_db(dir / "tesmaron.db", test_key(seed));
    EXPECT_TRUE(write_records(conn, records, {}).ok());
  }

  SecretKey amk = SecretKey::random();
  KeysFile keys;
  DbConnection conn;
  std::vector<StoredRecord> records = {
      rec("cards", "c1", {{"name", "Bonus"}, {"limit", 5000000}}),
      rec("payments", "p1", {{"amount", 125050}, {"paid_on", "2024-05-22"}}),
      rec("yerel", "sync", {{"on", false}}),
  };
};

// entity/id/data text of each record, in order.
inline std::vector<std::string> record_texts(const std::vector<StoredRecord>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.entity + "/" + r.id + "=" + r.data.dump());
  return out;
}

// The same for the records of a backup's checked copy.
inline std::vector<std::string> record_texts(const BackupCopy& copy) {
  auto records = list_records(copy.connection());
  EXPECT_TRUE(records.ok());
  return records.ok() ? record_texts(*records) : std::vector<std::string>{};
}

// A header with every member set, as an exporter would write it.
inline BackupHeader sample_header() {
  BackupHeader h;
  h.created_at = "2024-05-22T10:11:12.345Z";
  h.schema_version = 1;
  h.kdf = kCheapKdf;
  h.rk_salt = std::string(32, 'a');
  h.amk_wrapped = std::string(144, 'b');
  h.backup_salt = std::string(32, 'c');
  return h;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// A file of the given header text and payload bytes.
inline std::vector<std::uint8_t> backup_bytes(std::string_view header_text,
                                              std::span<const std::uint8_t> payload = {}) {
  auto bytes = backup_prefix(header_text);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

// A well-formed file whose payload seals `plaintext` under `amk`, as export
// would but with any content.
inline std::vector<std::uint8_t> sealed_backup(const BackupHeader& header, const SecretKey& amk,
                                               std::span<const std::uint8_t> plaintext) {
  auto prefix = backup_prefix(*serialize_backup_header(header));
  const auto key = derive_backup_key(amk, *hex_decode(header.backup_salt));
  const auto sealed = aead_seal(*key, prefix, plaintext);
  prefix.insert(prefix.end(), sealed->begin(), sealed->end());
  return prefix;
}

inline void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  write_text(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace pelko::vault::testing
