/*
 * Checks how check_user_path turns a path typed by the user into the path to use, or into an error
 * code, given the data folder, the mode and the wanted extension. The fixture builds a small tree
 * of files, folders and links, and tables of cases run through it once for writing and once for
 * reading. Marks in a case's text are replaced by the real folders on both sides of the
 * comparison, so the tables do not depend on where the temporary folder lies. Input that does not
 * fit the tables, such as a NUL byte, a network share or a missing data folder, has tests of its
 * own.
 */
#include "commands/user_path.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;

using pelko::testing::TempDir;
using pelko::testing::write_text_making_folders;

// out/      a folder of the user's, with existing.tmb, a folder dir.tmb and links
// data/     the data folder: other.tmb, yedekler/b.tmb, yedekler/to-other.tmb -> ../other.tmb
// datax/    a sibling whose name begins with the data folder's
class UserPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_text_making_folders(out() / "existing.tmb", "x");
    fs::create_directories(out() / "dir.tmb");
    write_text_making_folders(data() / "other.tmb", "x");
    write_text_making_folders(data() / "yedekler" / "b.tmb", "x");
    // "datax" begins with the text "data", so comparing paths as plain text would wrongly place
    // {base}/datax/kasa.tmb inside the data folder.
    fs::create_directories(base() / "datax");
    fs::create_symlink(data() / "other.tmb", out() / "to-other.tmb");
    fs::create_symlink(data() / "yedekler" / "b.tmb", out() / "to-backup.tmb");
    fs::create_symlink(data(), out() / "to-data");
    // A relative target is resolved from the link's own folder, so this link inside "yedekler"
    // leads out of it to data/other.tmb.
    fs::create_symlink("../other.tmb", data() / "yedekler" / "to-other.tmb");
  }

  // Canonical, as the checked paths are.
  fs::path base() const { return fs::canonical(dir_.path()); }
  fs::path out() const { return base() / "out"; }
  fs::path data() const { return base() / "data"; }

  // "{out}", "{data}", "{base}" in a case's text stand for the fixture's folders.
  std::string expand(std::string text) const {
    // The first element is spelled as a std::pair so that the type of the list can be deduced; the
    // others convert to it.
    for (auto [mark, folder] : {std::pair{"{out}", out()}, {"{data}", data()}, {"{base}", base()}}) {
      for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, std::string_view(mark).size(), folder.string());
      }
    }
    return text;
  }

  // The result as text: the path to use, or the code's name.
  std::string check(const std::string& text, PathMode mode, std::string_view ext) const {
    // A path and a code name cannot be confused in the result, since an accepted path is absolute
    // and begins with a slash.
    auto r = check_user_path(expand(text), data(), mode, ext);
    return r ? r->string() : std::string(error_code_name(r.error()));
  }

 private:
  TempDir dir_;
};

struct PathCase {
  const char* text;
  const char* ext;
  const char* expected;  // a path with the fixture's marks, or a code name
};

TEST_F(UserPathTest, Writing) {
  // Blanks around the text are dropped, including U+00A0 and U+3000, and the extension is matched
  // without regard to case while the name keeps its own. "/{out}" expands to a path with two
  // leading slashes, which is refused. The file itself may be missing, but its folder must exist,
  // or the answer is "io".
  const PathCase cases[] = {
      {" \t{out}/kasa.TMB\u00a0\u3000", "tmb", "{out}/kasa.TMB"},
      {"{out}/kasa.tmb/", "tmb", "{out}/kasa.tmb"},
      {"{out}/../out/kasa.tmb", "tmb", "{out}/kasa.tmb"},
      {"{out}/existing.tmb", "tmb", "{out}/existing.tmb"},
      {"{out}/kasa.csv", "csv", "{out}/kasa.csv"},
      {"{out}/kasa.CsV", "csv", "{out}/kasa.CsV"},
      {"{base}/datax/kasa.tmb", "tmb", "{base}/datax/kasa.tmb"},
      {"", "tmb", "path_not_allowed"},
      {" \n ", "tmb", "path_not_allowed"},
      {"/", "tmb", "path_not_allowed"},
      {"/{out}/kasa.tmb", "tmb", "path_not_allowed"},
      {"out/kasa.tmb", "tmb", "path_not_allowed"},
      {"kasa.tmb", "tmb", "path_not_allowed"},
      {"{out}\\kasa.tmb", "tmb", "path_not_allowed"},
      {"{out}/kasa.csv", "tmb", "path_not_allowed"},
      {"{out}/kasa.tmb.bak", "tmb", "path_not_allowed"},
      {"{out}/kasa", "tmb", "path_not_allowed"},
      {"{out}/.tmb", "tmb", "path_not_allowed"},
      {"{out}/kasa.tmbx", "tmb", "path_not_allowed"},
      {"{out}/missing/kasa.tmb", "tmb", "io"},
      {"{out}/dir.tmb", "tmb", "path_not_allowed"},
      {"{data}/kasa.tmb", "tmb", "path_not_allowed"},
      {"{data}/yedekler/kasa.tmb", "tmb", "path_not_allowed"},
      {"{data}/yedekler/kasa.csv", "csv", "path_not_allowed"},
      {"{out}/to-data/kasa.tmb", "tmb", "path_not_allowed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.text, PathMode::writing, c.ext), expand(c.expected)) << c.text;
  }
}

TEST_F(UserPathTest, Reading) {
  // An accepted path is the file behind the links: {out}/to-backup.tmb gives
  // {data}/yedekler/b.tmb. The rule for the data folder applies to that target too, so a link
  // lying in "yedekler" is refused when it leads to other.tmb.
  const PathCase cases[] = {
      {"{data}/yedekler/b.tmb", "tmb", "{data}/yedekler/b.tmb"},
      {" {out}/to-backup.tmb ", "tmb", "{data}/yedekler/b.tmb"},
      {"{out}/to-data/yedekler/b.tmb", "tmb", "{data}/yedekler/b.tmb"},
      {"{out}/existing.tmb", "tmb", "{out}/existing.tmb"},
      {"{data}/other.tmb", "tmb", "path_not_allowed"},
      {"{data}/yedekler/../other.tmb", "tmb", "path_not_allowed"},
      {"{out}/to-other.tmb", "tmb", "path_not_allowed"},
      {"{data}/yedekler/to-other.tmb", "tmb", "path_not_allowed"},
      // Refused before it is looked up: nothing outside "yedekler" is read.
      {"{data}/missing.tmb", "tmb", "path_not_allowed"},
      {"{data}/yedekler/missing.tmb", "tmb", "io"},
      {"{out}/missing.tmb", "tmb", "io"},
      {"{out}/dir.tmb", "tmb", "path_not_allowed"},
      {"{out}/existing.tmb", "csv", "path_not_allowed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.text, PathMode::reading, c.ext), expand(c.expected)) << c.text;
  }
}

TEST_F(UserPathTest, TextWithANulIsRefused) {
  // The text ends in ".tmb" both before the NUL and at its full length, so the extension cannot be
  // the cause of the refusal. It is built as a std::string because the C strings of PathCase would
  // end at the NUL.
  const std::string text = out().string() + "/kasa.tmb" + std::string(1, '\0') + ".tmb";
  auto r = check_user_path(text, data(), PathMode::writing, "tmb");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), VaultError::path_not_allowed);
}

TEST_F(UserPathTest, NetworkSharesAreRefused) {
  // These stand in for the share lookup. existing.tmb is otherwise accepted in both modes, so the
  // lookup alone decides, and its own failure is passed on as "io" rather than taken for a local
  // folder.
  const auto on_share = [](const fs::path&) -> Result<bool> { return true; };
  const auto unknown = [](const fs::path&) -> Result<bool> { return VaultError::io; };
  for (auto mode : {PathMode::writing, PathMode::reading}) {
    auto shared = check_user_path(out().string() + "/existing.tmb", data(), mode, "tmb", on_share);
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.error(), VaultError::path_not_allowed);
    auto failed = check_user_path(out().string() + "/existing.tmb", data(), mode, "tmb", unknown);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), VaultError::io);
  }
  auto local = is_network_share(out());
  ASSERT_TRUE(local);
  EXPECT_FALSE(*local);
}

TEST_F(UserPathTest, AMissingDataFolderHoldsNothing) {
  // A data folder that does not exist cannot be resolved to a canonical path, and that must not
  // turn a good target elsewhere into an error.
  auto r = check_user_path(out().string() + "/kasa.tmb", base() / "not-made-yet", PathMode::writing, "tmb");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, out() / "kasa.tmb");
}

}  // namespace
}  // namespace pelko::commands
