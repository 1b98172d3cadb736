// A vault on a small file system filled to the last byte. Every write that
// was acknowledged survives; every operation tried while the disk is full
// fails as `disk_full` (or changes nothing); once room is made the vault
// opens and takes writes again.
//
// Needs a tmpfs of its own, which only a user allowed to mount gets (root in
// CI); elsewhere the test is skipped with the reason.
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/disk_space.h"
#include "store_test_support.h"
#include "vault/backup/backup_export.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/vault_backups.h"
#include "vault/store/vault_restore.h"

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;
using testing::record_lines;
using testing::TempDir;

// A tmpfs of `megabytes` mounted on a fresh folder while this lives.
class SmallDisk {
 public:
  explicit SmallDisk(int megabytes) {
    const std::string options = "size=" + std::to_string(megabytes) + "m,mode=0700";
    mounted_ = ::mount("tmpfs", root_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(root_.path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  fs::path path() const { return root_.path(); }

 private:
  TempDir root_;
  bool mounted_ = false;
  std::string reason_;
};

// Fills the file system with one file until a write fails.
void fill(const fs::path& file) {
  FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  const std::string block(64 * 1024, 'x');
  while (std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {
  }
  std::fclose(out);
}

StoredRecord note(int i) {
  return StoredRecord{"notes", "n" + std::to_string(i), {{"text", std::string(48 * 1024, static_cast<char>('a' + i % 26))}}};
}

TEST(DiskFull, AcknowledgedWritesSurviveAndTheVaultOpensOnceThereIsRoom) {
  SmallDisk disk(12);
  if (!disk.mounted()) GTEST_SKIP() << disk.reason();
  TempDir roomy;
  const fs::path data = disk.path() / "data";
  const std::string recovery_key = testing::make_vault(data, {});

  VaultStore store(data);
  ASSERT_TRUE(open_with_device_key(store).ok());
  // A backup made while there was room, kept on another disk.
  ASSERT_TRUE(export_backup(store.unlocked->conn, store.unlocked->amk, store.unlocked->keys, data / "tmp",
                            roomy / "before.tmb")
                  .ok());

  // Room for a handful of records: a filler takes the rest, less a margin
  // that is given back afterwards.
  fill(disk.path() / "filler");
  fs::resize_file(disk.path() / "filler", fs::file_size(disk.path() / "filler") - 1024 * 1024);

  std::vector<std::string> acknowledged;
  Status refused;
  for (int i = 0; i < 200 && refused.ok(); ++i) {
    refused = write_records(store.unlocked->conn, {note(i)}, {});
  }
  ASSERT_FALSE(refused.ok()) << "the disk never filled";
  EXPECT_EQ(refused.error(), VaultError::disk_full);
  acknowledged = record_lines(store.unlocked->conn);
  ASSERT_FALSE(acknowledged.empty());
  const std::string keys_before = testing::read_text(data / "keys.json");

  // Every operation while full: refused as a full disk, nothing changed.
  struct Attempt {
    const char* name;
    std::function<Status()> run;
  };
  const Attempt attempts[] = {
      {"renewal", [&]() -> Status {
         const auto renewed = renew_recovery(store);
         return renewed.ok() ? Status::Ok() : Status(renewed.error());
       }},
      {"export", [&] {
         return export_backup(store.unlocked->conn, store.unlocked->amk, store.unlocked->keys, data / "tmp",
                              disk.path() / "full.tmb");
       }},
      {"restore", [&] { return restore_backup(store, roomy / "before.tmb", std::nullopt); }},
  };
  for (const auto& attempt : attempts) {
    SCOPED_TRACE(attempt.name);
    const Status status = attempt.run();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), VaultError::disk_full);
    ASSERT_TRUE(store.unlocked.has_value());
    EXPECT_EQ(record_lines(store.unlocked->conn), acknowledged);
    EXPECT_EQ(testing::read_text(data / "keys.json"), keys_before);
    EXPECT_FALSE(fs::exists(disk.path() / "full.tmb"));
  }
  std::vector<std::string> leftovers;
  for (const auto& e : fs::directory_iterator(data / "tmp")) leftovers.push_back(e.path().filename());
  EXPECT_EQ(leftovers, std::vector<std::string>{});

  // Closed and opened again while still full.
  lock_vault(store);
  ASSERT_TRUE(open_with_device_key(store).ok());
  EXPECT_EQ(record_lines(store.unlocked->conn), acknowledged);

  // Room again: the vault takes writes, and the recovery key still opens it.
  fs::remove(disk.path() / "filler");
  ASSERT_TRUE(write_records(store.unlocked->conn, {note(999)}, {}).ok());
  lock_vault(store);
  ASSERT_TRUE(open_with_recovery_key(store, recovery_key).ok());
  EXPECT_EQ(record_lines(store.unlocked->conn).size(), acknowledged.size() + 1);
}

}  // namespace
}  // namespace pelko::vault
