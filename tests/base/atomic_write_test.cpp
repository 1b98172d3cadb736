/*
 * Tests the atomic file write, the names of its temporary siblings and the guard that removes
 * them. The cases that touch the disk work in a fresh TempDir and judge the outcome by the
 * folder's full listing, so a temporary left behind shows up as an extra entry. Failures in the
 * middle of a write come from ScopedFsFault, which counts file system steps and makes a chosen one
 * fail.
 */
#include "base/atomic_write.h"

#include <regex>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/fs_faults.h"
#include "support/temp_dir.h"

namespace pelko {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

TEST(WriteFileAtomic, ReplacesTheTargetWithAPrivateFile) {
  TempDir dir;
  const auto target = dir / "keys.json";
  write_text(target, "old");
  ASSERT_TRUE(write_file_atomic(target, std::string_view("new contents")).ok());
  EXPECT_EQ(read_text(target), "new contents");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"keys.json"});
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WriteFileAtomic, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const auto target = dir / "keys.json";
  const auto write = [&] { return write_file_atomic(target, std::string_view("new")); };

  std::size_t steps;
  {
    write_text(target, "old");
    // Zero lets every step pass and only counts them, so the loop below follows the write's real
    // number of steps: with 6 steps, n runs from 1 to 6 and fails a different one each time.
    ScopedFsFault count(0);
    ASSERT_TRUE(write().ok());
    steps = count.seen();
  }
  ASSERT_GE(steps, 5u);  // create, write, sync, close, rename (then the folder flush)
  for (std::size_t n = 1; n <= steps; ++n) {
    // The counting run left "new" in the target, so the old contents must be put back before the
    // first failing run.
    write_text(target, "old");
    ScopedFsFault fault(n);
    const Status s = write();
    // At n == steps, a write whose fault never fired would look just like one that got past it;
    // this check tells them apart.
    ASSERT_TRUE(fault.fired());
    if (n == steps) {
      // The last step flushes the folder after the rename: the new file is in
      // place, so the write counts as done.
      EXPECT_TRUE(s.ok());
      EXPECT_EQ(read_text(target), "new");
    } else {
      ASSERT_FALSE(s.ok()) << "step " << n;
      EXPECT_EQ(s.error(), VaultError::io);
      EXPECT_EQ(read_text(target), "old") << "step " << n;
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"keys.json"}) << "step " << n;
  }
}

TEST(WriteFileAtomic, MissingFolderFailsAndCreatesNothing) {
  TempDir dir;
  const Status s = write_file_atomic(dir / "absent" / "keys.json", std::string_view("x"));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), VaultError::io);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(TempSiblingPath, NamesAFreshHiddenSiblingEachTime) {
  const std::regex form(R"(\.keys\.json\.[0-9a-f]{12}\.tmp)");
  const auto a = temp_sibling_path("/data/keys.json");
  const auto b = temp_sibling_path("/data/keys.json");
  EXPECT_EQ(a.parent_path(), "/data");
  EXPECT_TRUE(std::regex_match(a.filename().string(), form)) << a;
  EXPECT_TRUE(std::regex_match(b.filename().string(), form)) << b;
  EXPECT_NE(a, b);

  EXPECT_TRUE(std::regex_match(temp_sibling_path("/data/tmp/export.db").string(),
                               std::regex(R"(/data/tmp/\.export\.db\.[0-9a-f]{12}\.tmp)")));
  // No usable file name: "tm".
  const std::regex fallback(R"(\.tm\.[0-9a-f]{12}\.tmp)");
  // Two ways to have no usable name: bytes that are not valid UTF-8, and a path ending in a slash,
  // whose filename() is empty.
  EXPECT_TRUE(std::regex_match(temp_sibling_path("/data/bad\xff\xfe").filename().string(), fallback));
  EXPECT_EQ(temp_sibling_path("/data/bad\xff").parent_path(), "/data");
  EXPECT_TRUE(std::regex_match(temp_sibling_path("/data/").filename().string(), fallback));
}

TEST(TempSiblingPath, RecognisesLeftoverNames) {
  // A leading dot and the ending ".tmp" are both needed, though in ".tmp" one dot serves for both:
  // "a.tmp" lacks the first, ".tmp.bak" the second.
  for (const char* name : {".tmp", ".keys.json.0123456789ab.tmp", ".x.tmp"})
    EXPECT_TRUE(is_temp_sibling_name(name)) << name;
  for (const char* name : {"tmp", "a.tmp", ".tm", ".tmp.bak", "tesmaron.lock"})
    EXPECT_FALSE(is_temp_sibling_name(name)) << name;
}

TEST(TempFileGuard, RemovesItsFileAndToleratesAMissingOne) {
  TempDir dir;
  write_text(dir / "a", "x");
  { TempFileGuard guard(dir / "a"); }
  { TempFileGuard guard(dir / "never-made"); }
  write_text(dir / "kept", "x");
  {
    // The duty to remove the file moves with the guard, and release() then gives it up. If the
    // moved-from guard still removed its file, "kept" would be missing from the listing.
    TempFileGuard guard(dir / "kept");
    TempFileGuard moved = std::move(guard);
    moved.release();
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace pelko
