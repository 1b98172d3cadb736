#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/fs_faults.h"
#include "store_test_support.h"
#include "vault/store/vault_create.h"
#include "vault/store/vault_open.h"
#include "vault/store/vault_wipe.h"

extern char** environ;

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;
using testing::StoreTest;

class InstanceLockTest : public StoreTest {};

// Two stores on one folder stand for two running programs: flock conflicts
// between two open files of one process just as between processes.
TEST_F(InstanceLockTest, SecondInstanceIsKeptOutUntilTheFirstLocks) {
  use_sample_vault();
  ASSERT_TRUE(open_with_device_key(store_).ok());

  VaultStore second(data());
  EXPECT_EQ(open_with_device_key(second).error(), VaultError::in_use);
  EXPECT_EQ(wipe_vault(second, false).error(), VaultError::in_use);
  EXPECT_EQ(create_vault(second).error(), VaultError::already_exists);
  EXPECT_TRUE(*vault_paths_status(data()));
  EXPECT_EQ(vault_state(second), VaultState::idle);

  lock_vault(store_);
  EXPECT_TRUE(open_with_device_key(second).ok());
  EXPECT_EQ(open_with_device_key(store_).error(), VaultError::in_use);
}

TEST_F(InstanceLockTest, CreateWhereAnotherInstanceHoldsTheLockIsInUse) {
  ASSERT_TRUE(wipe_vault(store_, false).ok());  // holds the lock on an empty folder
  VaultStore second(data());
  EXPECT_EQ(create_vault(second).error(), VaultError::in_use);
  EXPECT_FALSE(*vault_paths_status(data()));
}

TEST_F(InstanceLockTest, LockFailuresOtherThanAHolderAreIo) {
  fs::create_directories(data());
  for (FsStep step : {FsStep::make_dir, FsStep::open, FsStep::lock}) {
    if (step == FsStep::make_dir) fs::remove_all(data());
    ScopedFsFault fault(1, step);
    EXPECT_EQ(acquire_instance_lock(store_).error(), VaultError::io);
    EXPECT_EQ(vault_state(store_), VaultState::idle);
  }
  EXPECT_TRUE(acquire_instance_lock(store_).ok());
}

// The lock belongs to the open file: the end of the process releases it,
// however the process ends.
TEST_F(InstanceLockTest, KilledHolderReleasesTheLock) {
  fs::create_directories(data());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    VaultStore holder(data());
    const char answer = acquire_instance_lock(holder).ok() ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, 'y');

  EXPECT_EQ(acquire_instance_lock(store_).error(), VaultError::in_use);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(acquire_instance_lock(store_).ok());
}

// A program started from an open vault (a restart) carries none of the
// vault's files into the new process: not the lock, not the database.
TEST_F(InstanceLockTest, StartedProgramInheritsNoVaultFile) {
  use_sample_vault();
  ASSERT_TRUE(open_with_device_key(store_).ok());

  const char* argv[] = {"sleep", "30", nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  std::vector<std::string> inherited;
  const fs::path folder = fs::canonical(data());
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (!ec && target.string().starts_with(folder.string())) inherited.push_back(target);
  }
  EXPECT_TRUE(inherited.empty()) << inherited.front();

  lock_vault(store_);
  VaultStore second(data());
  EXPECT_TRUE(open_with_device_key(second).ok());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace pelko::vault
