/*
 * Checks how vault_paths_status judges from a folder's files whether a vault is there: yes, no, or
 * an error. Each test plants files in temporary folders of its own and compares the answer. The
 * planted files hold just "x", so the expected answers rest on presence, not on content.
 */
#include <gtest/gtest.h>

#include "base/fs_faults.h"
#include "store_test_support.h"
#include "vault/store/vault_files.h"

namespace pelko::vault {
namespace {

using testing::TempDir;
using testing::write_text;

TEST(VaultPathsStatus, FollowsWhichFilesArePresent) {
  struct Case {
    bool db, keys, pending;
    std::optional<bool> exists;  // nothing: keys_missing
  };
  // All eight combinations. A key file always means a vault; without one, a database needs the
  // pending file beside it, so {true, false, true} exists while {true, false, false} is
  // keys_missing. A pending file alone is no vault.
  const Case cases[] = {
      {false, false, false, false},  {true, false, false, std::nullopt}, {false, true, false, true},
      {false, false, true, false},   {true, true, false, true},          {true, false, true, true},
      {false, true, true, true},     {true, true, true, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.db) write_text(dir / "tesmaron.db", "x");
    if (c.keys) write_text(dir / "keys.json", "x");
    if (c.pending) write_text(dir / "keys.json.pending", "x");
    const auto status = vault_paths_status(dir.path());
    // Names the failing row by its flags: "100" is a database alone.
    const std::string label = std::to_string(c.db) + std::to_string(c.keys) + std::to_string(c.pending);
    if (c.exists) {
      ASSERT_TRUE(status.ok()) << label;
      EXPECT_EQ(*status, *c.exists) << label;
    } else {
      ASSERT_FALSE(status.ok()) << label;
      EXPECT_EQ(status.error(), VaultError::keys_missing) << label;
    }
  }
}

TEST(VaultPathsStatus, TouchesNothing) {
  TempDir dir;
  const auto missing = dir.path() / "yok" / "app.tesmaron.desktop";
  EXPECT_FALSE(*vault_paths_status(missing));
  // Checks the parent "yok", since creating the data folder would have to create it too.
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

  // Backups alone are no vault.
  std::filesystem::create_directories(dir / "yedekler");
  write_text(dir / "yedekler" / "otomatik-20240229-101010.tmb", "x");
  EXPECT_FALSE(*vault_paths_status(dir.path()));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"yedekler"});
}

// A key file whose metadata cannot be read (here a link that loops) counts as
// absent for the status, but stops a check that must not miss a vault.
TEST(VaultPathsStatus, UnreadableMetadataIsAbsentOrIoAsAsked) {
  TempDir dir;
  // The relative target resolves inside the same folder, so the link points to itself.
  std::filesystem::create_symlink("keys.json", dir / "keys.json");
  EXPECT_EQ(probe_path(dir / "keys.json"), Presence::unknown);
  EXPECT_EQ(probe_path(dir / "nothing"), Presence::absent);
  EXPECT_FALSE(*vault_paths_status(dir.path()));
  EXPECT_EQ(vault_paths_status(dir.path(), UnreadablePath::io).error(), VaultError::io);

  // A fresh folder, because the looping link above would give io even without the injected stat
  // failure.
  TempDir empty;
  ScopedFsFault fault(1, FsStep::stat);
  EXPECT_EQ(vault_paths_status(empty.path(), UnreadablePath::io).error(), VaultError::io);
}

}  // namespace
}  // namespace pelko::vault
