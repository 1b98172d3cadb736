/*
 * Tests reading a whole file, creating folders, renaming, the fault counter itself and the UTF-8
 * check. Failures are judged by the error code the caller gets. A ScopedFsFault acts from its
 * declaration to the end of its scope, so it is declared after the calls that must go through
 * undisturbed.
 */
#include "base/file_io.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/fs_faults.h"
#include "base/utf8.h"
#include "support/temp_dir.h"

namespace pelko {
namespace {

using testing::TempDir;
using testing::write_text;

TEST(ReadWholeFile, GivesTheContentOrTheCallersCodeForAMissingFile) {
  TempDir dir;
  // The length is given because the text holds a NUL byte, at which a plain C string would end.
  write_text(dir / "f", std::string("a\0b", 3));
  const auto read = read_whole_file(dir / "f");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, (std::vector<std::uint8_t>{'a', 0, 'b'}));

  const auto missing = read_whole_file(dir / "absent", VaultError::not_initialized);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), VaultError::not_initialized);
  // The caller's code stands for a missing file only. A folder is there but cannot be read as a
  // file, so that stays io.
  const auto folder = read_whole_file(dir.path(), VaultError::not_initialized);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), VaultError::io);
  ScopedFsFault fault(1, FsStep::read);
  EXPECT_EQ(read_whole_file(dir / "f").error(), VaultError::io);
}

TEST(CreatePrivateDirs, MakesEveryMissingFolderOwnerOnly) {
  TempDir dir;
  const auto deep = dir / "a" / "b" / "c";
  ASSERT_TRUE(create_private_dirs(deep).ok());
  for (const auto& p : {dir / "a", dir / "a" / "b", deep}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  EXPECT_TRUE(create_private_dirs(deep).ok());  // already there

  write_text(dir / "file", "x");
  EXPECT_EQ(create_private_dirs(dir / "file").error(), VaultError::io);
  EXPECT_EQ(create_private_dirs(dir / "file" / "sub").error(), VaultError::io);
  // Two folders are missing here, so the fault meets a second make_dir step and the call must
  // report it.
  ScopedFsFault fault(2, FsStep::make_dir);
  EXPECT_EQ(create_private_dirs(dir / "x" / "y").error(), VaultError::io);
}

// A rename changes the folder it leaves as well as the one it enters; a move
// between folders (into quarantine) must flush both, or a power cut could
// bring the moved file back beside the vault that replaces it.
TEST(RenameFile, FlushesEveryFolderItChanges) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  const struct {
    const char* what;
    std::filesystem::path to;
    std::size_t folders;
  } cases[] = {
      {"within one folder", dir / "b", 1},
      {"into another folder", dir / "sub" / "c", 2},
  };
  for (const auto& c : cases) {
    // The rename of the case before took "a" away, so it is written anew.
    write_text(dir / "a", "x");
    ScopedFsFault count(0, FsStep::sync_dir);
    ASSERT_TRUE(rename_file(dir / "a", c.to).ok()) << c.what;
    EXPECT_EQ(count.seen(), c.folders) << c.what;
  }
}

TEST(ScopedFsFault, CountsOnlyTheChosenKindAndNests) {
  ScopedFsFault outer(0);
  {
    // Steps of another kind pass uncounted. The first rename is number 1, the second is number 2
    // and fails, the third passes since a fault fires once: seen() is 3.
    ScopedFsFault inner(2, FsStep::rename);
    EXPECT_FALSE(fs_fault(FsStep::write));
    EXPECT_FALSE(fs_fault(FsStep::rename));
    EXPECT_TRUE(fs_fault(FsStep::rename));
    EXPECT_FALSE(fs_fault(FsStep::rename));
    EXPECT_EQ(inner.seen(), 3u);
  }
  EXPECT_FALSE(fs_fault(FsStep::rename));
  // The three renames inside the block went to inner alone; outer, in force again, counts just the
  // one after it.
  EXPECT_EQ(outer.seen(), 1u);
}

TEST(Utf8, RefusesMalformedSequences) {
  for (std::string_view ok : {"", "abc", "ı\u00a0\u3000", "\xf0\x9f\x98\x80"})
    EXPECT_TRUE(is_valid_utf8(ok)) << ok;
  // Refused are a byte that UTF-8 never uses, overlong forms, a surrogate (U+D800), a value above
  // U+10FFFF, a sequence cut short and a continuation byte with no lead.
  for (std::string_view bad : {"\xff", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                               "\xe2\x82", "a\x80"})
    EXPECT_FALSE(is_valid_utf8(bad));
}

}  // namespace
}  // namespace pelko
