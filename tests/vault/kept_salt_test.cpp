// The database file's salt, which the engine keeps in the clear in the file's
// first 16 bytes, is kept in keys.json too: after every step that makes or
// opens a database the key file holds the file's own salt, and a file whose
// first 16 bytes are damaged is then damage like any other, its pages read
// under the kept salt.
#include <functional>

#include <gtest/gtest.h>

#include "base/hex.h"
#include "store_test_support.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/vault_salvage.h"

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::StoreTest;
using testing::write_text;

class KeptSalt : public StoreTest {
 protected:
  fs::path db() const { return data() / kDbFileName; }
  std::string file_salt() const {
    const std::string bytes = read_text(db());
    return hex_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), 16));
  }
  // keys.json as a program that does not keep the salt wrote it.
  void drop_kept_salt() {
    KeysFile keys = testing::keys_on_disk(data());
    keys.db_salt.reset();
    ASSERT_TRUE(write_keys_file(keys, data() / kKeysFileName).ok());
  }
  void zero_the_salt() {
    const std::string bytes = read_text(db());
    write_text(db(), std::string(16, '\0') + bytes.substr(16));
  }
};

TEST_F(KeptSalt, TheKeyFileHoldsTheSaltOfTheFileItOpens) {
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"a new vault", [&] { testing::make_vault(data(), testing::sample_records()); }},
      {"an open of a key file written without the salt",
       [&] {
         use_sample_vault();
         drop_kept_salt();
         ASSERT_TRUE(open_with_device_key(store_).ok());
       }},
      {"an open with the recovery key",
       [&] {
         use_sample_vault();
         drop_kept_salt();
         ASSERT_TRUE(open_with_recovery_key(store_, testing::sample_vault().recovery_key).ok());
       }},
      {"a renewal",
       [&] {
         use_sample_vault();
         ASSERT_TRUE(open_with_device_key(store_).ok());
         ASSERT_TRUE(renew_recovery(store_).ok());
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    lock_vault(store_);
    fs::remove_all(data());
    step.run();
    ASSERT_TRUE(testing::keys_on_disk(data()).db_salt.has_value());
    EXPECT_EQ(*testing::keys_on_disk(data()).db_salt, file_salt());
    if (store_.unlocked) {
      EXPECT_EQ(store_.unlocked->keys, testing::keys_on_disk(data()));
    }
  }
}

// A file whose salt is zeroed fails under every key. With the salt kept it
// is told from a file under another key, and the salvage reads every row;
// without it (a key file of an older program) nothing tells the two apart.
TEST_F(KeptSalt, AFileWithItsSaltDamagedIsDamagedAndSalvagedWhole) {
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "salt kept" : "key file without the salt");
    lock_vault(store_);
    fs::remove_all(data());
    use_sample_vault();
    if (!kept) drop_kept_salt();
    zero_the_salt();

    EXPECT_EQ(open_with_device_key(store_).error(), kept ? VaultError::db_damaged : VaultError::db_key_wrong);
    const auto salvaged = salvage_vault(store_, std::nullopt);
    ASSERT_TRUE(salvaged.ok());
    EXPECT_EQ(salvaged->size(), kept ? testing::sample_records().size() : 0u);
  }
  // A key set of another vault stays a wrong key, whatever salt it keeps.
  lock_vault(store_);
  testing::TempDir other;
  testing::make_vault(other.path(), {});
  fs::copy_file(other.path() / kKeysFileName, data() / kKeysFileName, fs::copy_options::overwrite_existing);
  EXPECT_EQ(open_with_device_key(store_).error(), VaultError::db_key_wrong);
}

}  // namespace
}  // namespace pelko::vault
