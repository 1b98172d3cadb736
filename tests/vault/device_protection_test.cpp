/*
 * Checks that `device_protect` and `device_unprotect` turn bytes into a blob that opens only with
 * the secret file it was made under. The fixture points the secret at a path inside a temporary
 * folder, so the first protect creates it there and later calls read it back. The tests then
 * change the blob, the secret path or the file's mode, type and owner, and expect
 * `device_key_failed` until the change is undone. The last test covers the default path, which
 * depends on the process environment.
 */
#include "vault/crypto/device_protection.h"

#include <functional>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "vault/crypto/aead.h"

namespace pelko::vault {
namespace {

using testing::TempDir;

const auto kData = as_bytes("the master key, 32 bytes long...");

// The mask keeps only the permission bits, so the result compares directly with values such as
// 0600. `stat` follows links. If it fails, the zeroed struct yields 0, which fails the caller's
// comparison as well.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

class DeviceProtection : public ::testing::Test {
 protected:
  // Declaration order matters: `secret` is built from `dir`, and destruction runs backwards, so
  // the path override ends before the folder is removed.
  TempDir dir;
  // Two folder levels that do not exist yet, so the round trip can check that both are created
  // with mode 0700.
  std::filesystem::path secret = dir / "config" / "app" / "device.key";
  ScopedDeviceSecretPath secret_here{secret};
};

TEST_F(DeviceProtection, RoundTripMakesAPrivateSecretOnce) {
  const auto blob = device_protect(kData);
  ASSERT_TRUE(blob.ok());
  EXPECT_EQ(mode_of(secret), 0600u);
  EXPECT_EQ(mode_of(secret.parent_path()), 0700u);
  EXPECT_EQ(mode_of(secret.parent_path().parent_path()), 0700u);
  EXPECT_EQ(std::filesystem::file_size(secret), 32u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"config"});
  EXPECT_EQ(std::filesystem::directory_iterator(secret.parent_path())->path(), secret);  // no leftovers

  const auto opened = device_unprotect(*blob);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened->text(), std::string_view(reinterpret_cast<const char*>(kData.data()), kData.size()));
  // The second protect uses the same secret.
  const auto again = device_protect(kData);
  ASSERT_TRUE(again.ok());
  // Equal input gives a different blob on each call, so blobs can only be compared by opening
  // them.
  EXPECT_NE(*again, *blob);
  EXPECT_TRUE(device_unprotect(*again).ok());
}

TEST_F(DeviceProtection, AnotherAccountsSecretOrAChangedBlobFails) {
  const auto blob = *device_protect(kData);
  std::vector<std::vector<std::uint8_t>> changed;
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{30}, blob.size() - 1}) {
    changed.push_back(blob);
    // Flipping the top bit changes the byte whatever its value, so each of the four copies differs
    // from the blob in exactly one byte.
    changed.back()[at] ^= 0x80;
  }
  // Then a blob cut to its first 40 bytes, and an empty one: short input must fail as an error
  // too.
  changed.emplace_back(blob.begin(), blob.begin() + 40);
  changed.emplace_back();
  for (const auto& c : changed) EXPECT_EQ(device_unprotect(c).error(), VaultError::device_key_failed);

  {
    ScopedDeviceSecretPath other_account(dir / "other" / "device.key");
    EXPECT_EQ(device_unprotect(blob).error(), VaultError::device_key_failed);  // no secret there
    EXPECT_FALSE(std::filesystem::exists(dir / "other"));                      // and none made
    // The order counts: opening must be seen to fail without a secret before this call creates
    // one. After it the failure comes from a different secret, not from an absent one.
    ASSERT_TRUE(device_protect(kData).ok());                                   // now one is made
    EXPECT_EQ(device_unprotect(blob).error(), VaultError::device_key_failed);
  }
  // The inner override has ended, so the fixture's secret is in use again.
  EXPECT_TRUE(device_unprotect(blob).ok());
}

TEST_F(DeviceProtection, RefusesASecretThatIsNotPrivate) {
  const auto blob = *device_protect(kData);
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
    bool needs_root = false;
  };
  const auto moved = dir / "moved.key";
  // `m` is captured by value because the returned function runs after this call's parameter is
  // gone.
  const auto set_mode = [&](mode_t m) { return [&, m] { ::chmod(secret.c_str(), m); }; };
  const auto set_owner = [&](uid_t u) { return [&, u] { EXPECT_EQ(::chown(secret.c_str(), u, u), 0); }; };
  const Case cases[] = {
      {"readable by the group", set_mode(0640), set_mode(0600)},
      {"writable by others", set_mode(0602), set_mode(0600)},
      {"a symbolic link",
       [&] { std::filesystem::rename(secret, moved); std::filesystem::create_symlink(moved, secret); },
       [&] { std::filesystem::remove(secret); std::filesystem::rename(moved, secret); }},
      {"another owner", set_owner(4242), set_owner(0), true},
  };
  for (const auto& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    c.spoil();
    EXPECT_EQ(device_unprotect(blob).error(), VaultError::device_key_failed) << c.what;
    // Protecting must refuse too, rather than replace the bad secret with a new one, which would
    // leave earlier blobs unreadable.
    EXPECT_EQ(device_protect(kData).error(), VaultError::device_key_failed) << c.what;
    c.mend();
    // Opening the blob made at the start shows that the refused calls left the secret's content
    // alone.
    EXPECT_TRUE(device_unprotect(blob).ok()) << c.what;
  }
}

TEST_F(DeviceProtection, RefusesInputOf4GiBWithoutReadingIt) {
  // Address space only: the pages are never touched.
  const std::size_t size = std::size_t{1} << 32;
  // 1 << 32 is 4294967296, one more than a 32-bit length can hold. `MAP_NORESERVE` lets the
  // mapping exist without memory set aside for it.
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  const std::span<const std::uint8_t> huge(static_cast<const std::uint8_t*>(p), size);
  EXPECT_EQ(device_protect(huge).error(), VaultError::device_key_failed);
  EXPECT_EQ(device_unprotect(huge).error(), VaultError::device_key_failed);
  ::munmap(p, size);
  // The size is refused before any secret is created.
  EXPECT_FALSE(std::filesystem::exists(secret));
}

TEST(DeviceSecretPath, FollowsTheConfigFolderConvention) {
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied, because the later `setenv` calls may invalidate the pointer that `getenv` returned.
  const std::string saved = old_xdg ? old_xdg : "";
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(default_device_secret_path(), "/cfg/app.tesmaron.desktop/device.key");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored
  if (std::getenv("HOME") != nullptr) {
    EXPECT_EQ(default_device_secret_path(),
              std::filesystem::path(std::getenv("HOME")) / ".config/app.tesmaron.desktop/device.key");
  }
  if (old_xdg) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pelko::vault
