// Writing a backup and opening it again: with the vault's own master key,
// with the recovery key from the header, and what each refuses.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "backup_test_support.h"
#include "base/file_io.h"
#include "base/fs_faults.h"
#include "vault/backup/backup_export.h"
#include "vault/backup/backup_open.h"
#include "vault/crypto/labels.h"
#include "vault/db/sqlite_support.h"

namespace pelko::vault {
namespace {

using namespace testing;

// Exports a small vault to a backup file and opens it again, either with the vault's own master
// key or with a recovery key that unwraps that master key from the header. The path runs from
// export_backup through read_backup_file or parse_backup_file, which yield the header, to
// decrypt_backup_payload or verify_backup_payload, which open the contents; verifying also needs
// the staging folder. Later tests fail single steps or put other files beside the target, then
// check that an old target survives and that staging is left empty. Calls to export_and_read share
// one target path, so a second call replaces the first file.
class BackupExport : public ::testing::Test {
 protected:
  std::filesystem::path staging() const { return dir / "tmp"; }
  std::filesystem::path target() const { return dir / "yedek.tmb"; }

  // The checks are EXPECT because the ASSERT macros return without a value, which a function
  // returning BackupFile does not allow.
  BackupFile export_and_read() {
    EXPECT_TRUE(export_backup(vault.conn, vault.amk, vault.keys, staging(), target()).ok());
    auto file = read_backup_file(target());
    EXPECT_TRUE(file.ok());
    return std::move(*file);
  }

  // dir has to be declared before vault: vault is built from its path, and reverse destruction
  // closes the vault before the folder goes away.
  TempDir dir;
  OpenVault vault{dir.path()};
};

TEST_F(BackupExport, OpensWithTheVaultKeyOrTheRecoveryKey) {
  const BackupFile file = export_and_read();
  const BackupHeader& h = file.header();
  EXPECT_EQ(h.format, "tesmaron-backup");
  EXPECT_EQ(h.format_version, 1u);
  EXPECT_EQ(h.created_at.size(), 24u);
  EXPECT_EQ(h.schema_version, 1u);
  EXPECT_EQ(h.kdf, vault.keys.recovery.kdf);
  EXPECT_EQ(h.rk_salt, vault.keys.recovery.salt);
  EXPECT_EQ(h.amk_wrapped, vault.keys.recovery.amk_wrapped);
  EXPECT_EQ(h.backup_salt.size(), 32u);
  // The stored header text is exactly the compact form of what was read.
  const auto prefix = file.prefix();
  // The magic takes 8 bytes and the header length 4, so the header's JSON text starts at offset 12
  // of the prefix.
  EXPECT_EQ(std::string(prefix.begin() + 12, prefix.end()), *serialize_backup_header(h));

  {
    // The last argument is the code to return when the payload does not open with the given key.
    // The inner braces matter too: own and again hold their staged copies until they are
    // destroyed, so the emptiness check has to come after the block.
    const auto own = verify_backup_payload(file, vault.amk, staging(), VaultError::backup_needs_recovery_key);
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(record_texts(*own), record_texts(vault.records));

    // The key is given in lower case on purpose: letter case must not matter when a recovery key
    // is typed in.
    const auto amk = open_amk_with_recovery_key(h, "000g-40r4-0m30-e209-185g-r38e");
    ASSERT_TRUE(amk.ok());
    EXPECT_TRUE(*amk == vault.amk);
    const auto again = verify_backup_payload(file, *amk, staging(), VaultError::backup_corrupt);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(record_texts(*again), record_texts(vault.records));
  }

  // Neither operation leaves anything in the staging folder once its copy
  // is released.
  EXPECT_TRUE(std::filesystem::is_empty(staging()));
}

TEST_F(BackupExport, EveryBackupHasFreshSaltNonceAndExportKey) {
  const BackupFile first = export_and_read();
  const BackupFile second = export_and_read();
  EXPECT_NE(first.header().backup_salt, second.header().backup_salt);
  // The payload starts with its 24-byte nonce, so only those bytes are compared. Ciphertexts would
  // differ anyway once the keys do, and would not show that the nonce is fresh.
  EXPECT_FALSE(std::equal(first.payload().begin(), first.payload().begin() + 24, second.payload().begin()));
  const auto a = decrypt_backup_payload(first, vault.amk, VaultError::backup_corrupt);
  const auto b = decrypt_backup_payload(second, vault.amk, VaultError::backup_corrupt);
  // The decrypted payload opens with the 32-byte export key and the database copy follows it, so
  // comparing 32 bytes leaves the copy out.
  EXPECT_FALSE(std::equal(a->data(), a->data() + 32, b->data()));
}

TEST_F(BackupExport, AnotherVaultsKeyAsksForTheRecoveryKey) {
  const BackupFile file = export_and_read();
  const SecretKey other = SecretKey::random();
  // Both calls fail for the same reason, yet each returns the code it was handed. A caller trying
  // the vault's own key can thus ask for the recovery key, while one that has no other key left to
  // try reports damage.
  EXPECT_EQ(verify_backup_payload(file, other, staging(), VaultError::backup_needs_recovery_key).error(),
            VaultError::backup_needs_recovery_key);
  EXPECT_EQ(decrypt_backup_payload(file, other, VaultError::backup_corrupt).error(), VaultError::backup_corrupt);
}

TEST_F(BackupExport, AnyChangedHeaderByteFailsThePayload) {
  export_and_read();
  auto bytes = *read_whole_file(target());
  const std::string text(bytes.begin(), bytes.end());
  // Flipping the lowest bit turns a digit into its neighbour, such as 2 into 3, so 2026 would
  // become 3026. The header still parses, and only the payload's tie to the exact header bytes can
  // reveal the change.
  bytes[text.find("\"created_at\":\"") + 14] ^= 0x01;  // first digit of the year
  write_bytes(target(), bytes);
  const auto file = read_backup_file(target());
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(decrypt_backup_payload(*file, vault.amk, VaultError::backup_needs_recovery_key).error(),
            VaultError::backup_needs_recovery_key);
}

TEST_F(BackupExport, RecoveryKeyOpeningRefusals) {
  const BackupHeader good = export_and_read().header();
  // Edits a copy, so good stays intact for the other cases and each case differs from a working
  // header in one respect.
  auto header = [&](auto&& edit) {
    BackupHeader h = good;
    edit(h);
    return h;
  };
  // The malformed key differs from the accepted one, case aside, only in its last character, U for
  // E. Header values that cannot be decoded or used give backup_corrupt. A changed but still valid
  // digit in amk_wrapped gives recovery_key_wrong instead, because a failed unwrap looks the same
  // whether the key or the wrapped value is at fault.
  const struct {
    const char* name;
    BackupHeader header;
    std::string_view key;
    VaultError expected;
  } cases[] = {
      {"malformed key", good, "000G-40R4-0M30-E209-185G-R38U", VaultError::recovery_key_invalid},
      {"wrong key", good, kWrongRecoveryKey, VaultError::recovery_key_wrong},
      {"odd rk_salt", header([](BackupHeader& h) { h.rk_salt.pop_back(); }), kBackupRecoveryKey,
       VaultError::backup_corrupt},
      {"bad amk_wrapped digit", header([](BackupHeader& h) { h.amk_wrapped[0] = 'g'; }), kBackupRecoveryKey,
       VaultError::backup_corrupt},
      {"derivation impossible (8 KiB for 4 lanes)", header([](BackupHeader& h) { h.kdf = {8, 1, 4}; }),
       kBackupRecoveryKey, VaultError::backup_corrupt},
      {"short salt", header([](BackupHeader& h) { h.rk_salt = "00112233"; }), kBackupRecoveryKey,
       VaultError::backup_corrupt},
      {"damaged amk_wrapped", header([](BackupHeader& h) { h.amk_wrapped[0] = h.amk_wrapped[0] == '0' ? '1' : '0'; }), kBackupRecoveryKey,
       VaultError::recovery_key_wrong},
  };
  for (const auto& c : cases) {
    auto amk = open_amk_with_recovery_key(c.header, c.key);
    ASSERT_FALSE(amk.ok()) << c.name;
    EXPECT_EQ(amk.error(), c.expected) << c.name;
  }
}

// Payloads that open but do not hold a usable database copy.
TEST_F(BackupExport, PayloadContentRefusals) {
  BackupHeader header = sample_header();
  header.backup_salt = std::string(32, '0');
  // Long enough for a 32-byte export key and 4096 bytes after it, so the length is not what gets
  // this payload refused.
  std::vector<std::uint8_t> garbage(32 + 4096, 0x5a);
  // The first and last cases both lack a payload and differ in the salt: with a usable salt the
  // caller's code comes back, with a bad one backup_corrupt, so the salt is checked first. The
  // 31-byte plaintext is one byte short of an export key.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    VaultError expected;
  } cases[] = {
      {"no payload", backup_bytes(*serialize_backup_header(header)), VaultError::backup_needs_recovery_key},
      {"31-byte plaintext", sealed_backup(header, vault.amk, std::vector<std::uint8_t>(31, 1)),
       VaultError::backup_corrupt},
      {"no database after the export key", sealed_backup(header, vault.amk, garbage), VaultError::backup_corrupt},
      {"bad backup_salt", [&] {
         BackupHeader h = header;
         h.backup_salt = "0g";
         return backup_bytes(*serialize_backup_header(h));
       }(), VaultError::backup_corrupt},
  };
  for (const auto& c : cases) {
    auto file = parse_backup_file(c.bytes);
    // Parsing has to succeed in each case, which shows that the refusal comes from verifying the
    // payload and not from reading the header.
    ASSERT_TRUE(file.ok()) << c.name;
    auto records = verify_backup_payload(*file, vault.amk, staging(), VaultError::backup_needs_recovery_key);
    ASSERT_FALSE(records.ok()) << c.name;
    EXPECT_EQ(records.error(), c.expected) << c.name;
  }
  // The folder may be missing altogether, since a refusal that comes before anything is staged has
  // no need to create it.
  EXPECT_TRUE(!std::filesystem::exists(staging()) || std::filesystem::is_empty(staging()));
}

TEST_F(BackupExport, CopyFromANewerProgramIsTooNew) {
  // user_version is the integer SQLite keeps in the database file for the application, and the
  // export copies it into the header as schema_version. Export and header parsing both accept 2;
  // only verifying refuses it, with db_too_new and not the code passed in.
  ASSERT_TRUE(db_detail::exec(vault.conn.get(), "PRAGMA user_version = 2;").ok());
  const BackupFile file = export_and_read();
  EXPECT_EQ(file.header().schema_version, 2u);
  EXPECT_EQ(verify_backup_payload(file, vault.amk, staging(), VaultError::backup_corrupt).error(),
            VaultError::db_too_new);
  EXPECT_TRUE(std::filesystem::is_empty(staging()));
}

// Fails each file-system step of an export in turn: the old target stays as
// it was, and neither staging nor temporary files remain. (A failed removal
// of the staging file is ignored by design, so removals are not failed here.)
TEST_F(BackupExport, EveryFailedStepLeavesTheOldTargetAndNoLeftovers) {
  write_text(target(), "old");
  for (FsStep step : {FsStep::make_dir, FsStep::open, FsStep::create, FsStep::read, FsStep::write,
                      FsStep::sync, FsStep::close, FsStep::rename, FsStep::stat}) {
    std::size_t steps = 0;
    {
      // Staging is removed before the counting run and before each failing run, so both start
      // alike and go through the same folder creation. Otherwise the count could be off for
      // make_dir.
      std::filesystem::remove_all(staging());
      // Steps are numbered from 1, so fault 0 fails nothing and only counts. If an export makes
      // three writes, the loop below runs three times and fails the first, second and third write
      // in turn. The counting run writes to count.tmb to keep the old target untouched.
      ScopedFsFault count(0, step);
      ASSERT_TRUE(export_backup(vault.conn, vault.amk, vault.keys, staging(), dir / "count.tmb").ok());
      steps = count.seen();
    }
    for (std::size_t n = 1; n <= steps; ++n) {
      std::filesystem::remove_all(staging());
      ScopedFsFault fault(n, step);
      const Status s = export_backup(vault.conn, vault.amk, vault.keys, staging(), target());
      const std::string where = "step " + std::to_string(static_cast<int>(step)) + " #" + std::to_string(n);
      // Comparing names makes an unexpected success show up as "ok" in the failure message,
      // without reading an error from a status that has none.
      EXPECT_EQ(std::string(s.ok() ? "ok" : error_code_name(s.error())), "io") << where;
      EXPECT_TRUE(read_text(target()) == "old") << where;
      EXPECT_TRUE(!std::filesystem::exists(staging()) || std::filesystem::is_empty(staging())) << where;
      // The staging folder is called tmp without a dot, so it does not match this suffix.
      for (const auto& name : dir.entries()) EXPECT_FALSE(name.ends_with(".tmp")) << name << " at " << where;
    }
  }
}

TEST_F(BackupExport, VerifyRemovesAPartlyWrittenStagingFile) {
  const BackupFile file = export_and_read();
  for (FsStep step : {FsStep::create, FsStep::write, FsStep::close, FsStep::make_dir}) {
    std::filesystem::remove_all(staging());
    ScopedFsFault fault(1, step);
    // The code passed in is backup_corrupt, so getting io proves that a disk failure is not blamed
    // on the backup.
    EXPECT_EQ(verify_backup_payload(file, vault.amk, staging(), VaultError::backup_corrupt).error(), VaultError::io);
    EXPECT_TRUE(!std::filesystem::exists(staging()) || std::filesystem::is_empty(staging()));
  }
}

// An export killed while writing leaves its hidden file beside the target;
// the next export into that folder removes it, and only it.
TEST_F(BackupExport, NextExportRemovesWhatAKilledExportLeftBeside) {
  // What an export writes into, seen just before it takes the target's name.
  std::vector<std::string> while_writing;
  {
    // With FaultEffect::proceed the first rename is not failed: the callback lists the folder and
    // the rename then goes ahead.
    ScopedFsFault seam(1, FsStep::rename, [&](FsStep) { while_writing = dir.entries(); }, FaultEffect::proceed);
    ASSERT_TRUE(export_backup(vault.conn, vault.amk, vault.keys, staging(), target()).ok());
  }
  // Ties the hand-written names below to real behaviour: the file an export actually writes into
  // must be one that is_partial_backup_name recognises.
  const auto partial = std::find_if(while_writing.begin(), while_writing.end(),
                                    [](const std::string& n) { return is_partial_backup_name(n); });
  ASSERT_NE(partial, while_writing.end());

  // killed, live and linked share the same pattern, with 12 hex digits before .tmp, so the name
  // alone cannot decide. The lock saves live, and being a symbolic link saves linked.
  const std::string killed = ".tesmaron-yarim-yedek.0123456789ab.tmp";
  const std::string live = ".tesmaron-yarim-yedek.ba9876543210.tmp";
  const std::string linked = ".tesmaron-yarim-yedek.aaaaaaaaaaaa.tmp";
  const std::vector<std::string> kept = {live, linked, ".yedek.tmb.0123456789ab.tmp",
                                         ".tesmaron-yarim-yedek.0123.tmp", "notlar.tmp", "yedek.tmb"};
  for (const std::string& name : {killed, live, std::string(".yedek.tmb.0123456789ab.tmp"),
                                  std::string(".tesmaron-yarim-yedek.0123.tmp"), std::string("notlar.tmp")}) {
    write_text(dir / name, "x");
  }
  write_text(dir / "hedef.txt", "x");
  std::filesystem::create_symlink(dir / "hedef.txt", dir / linked);
  // Another export still writing holds its file's lock.
  const int writer = ::open((dir / live).c_str(), O_RDONLY | O_CLOEXEC);
  // A flock lock belongs to the open file description, so it also conflicts with a second open in
  // the same process. That lets the test play the other export itself, as long as writer stays
  // open until the export returns.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  ASSERT_TRUE(export_backup(vault.conn, vault.amk, vault.keys, staging(), target()).ok());
  ::close(writer);
  const auto left = dir.entries();
  EXPECT_EQ(std::count(left.begin(), left.end(), killed), 0);
  for (const auto& name : kept) EXPECT_EQ(std::count(left.begin(), left.end(), name), 1) << name;
  // The link's target must be untouched as well, which shows that the cleanup did not act through
  // the link.
  EXPECT_EQ(read_text(dir / "hedef.txt"), "x");
}

TEST_F(BackupExport, RefusesToWriteABackupTooLargeToRead) {
  // A table of zeros makes the database copy larger than any reader takes.
  ASSERT_TRUE(db_detail::exec(vault.conn.get(),
                              "CREATE TABLE filler (b BLOB); INSERT INTO filler VALUES (zeroblob(268435456));")
                  .ok());
  // An old backup is in place so the test can show that the refusal comes before the target is
  // replaced. The blob alone is 256 MiB.
  write_text(target(), "old");
  EXPECT_EQ(export_backup(vault.conn, vault.amk, vault.keys, staging(), target()).error(),
            VaultError::vault_too_large);
  EXPECT_EQ(read_text(target()), "old");
  EXPECT_TRUE(std::filesystem::is_empty(staging()));
}

// A database emptied under the running program reads as one without a
// schema: a backup of it would restore as a vault without records.
TEST_F(BackupExport, RefusesADatabaseEmptiedUnderTheProgram) {
  // The connection stays open while the file shrinks to nothing. SQLite takes a zero-length file
  // for a valid empty database, so the export has to notice the loss itself.
  std::filesystem::resize_file(dir / "tesmaron.db", 0);
  write_text(target(), "old");
  EXPECT_EQ(export_backup(vault.conn, vault.amk, vault.keys, staging(), target()).error(), VaultError::db_damaged);
  EXPECT_EQ(read_text(target()), "old");
}

}  // namespace
}  // namespace pelko::vault
