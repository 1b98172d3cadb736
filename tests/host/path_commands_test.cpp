// The Documents folder the page's path command hands out is made when it is
// missing, one level deep and never through a link.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/path_commands.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pelko::commands::CommandArgs;
using pelko::host::make_missing_folder;
using pelko::testing::TempDir;

TEST(MakeMissingFolder, MakesOneLevelWithItsModeAndFollowsNoLink) {
  TempDir dir;
  const mode_t mask = ::umask(022);

  const fs::path documents = dir.path() / "Documents";
  make_missing_folder(documents.string());
  struct stat st {};
  ASSERT_EQ(::lstat(documents.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // Its parent missing: nothing is made, not even the parent.
  make_missing_folder((dir.path() / "yok" / "Documents").string());
  EXPECT_FALSE(fs::exists(dir.path() / "yok"));

  // A dangling link at the name stays a dangling link.
  fs::create_symlink(dir.path() / "hedef", dir.path() / "Belgeler");
  make_missing_folder((dir.path() / "Belgeler").string());
  EXPECT_TRUE(fs::is_symlink(dir.path() / "Belgeler"));
  EXPECT_FALSE(fs::exists(dir.path() / "hedef"));

  // A file at the name stays a file.
  std::ofstream(dir.path() / "dosya") << "x";
  make_missing_folder((dir.path() / "dosya").string());
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "dosya"));
  ::umask(mask);
}

TEST(ResolveDirectory, AnswersTheFolderItMade) {
  TempDir dir;
  const std::string documents = (dir.path() / "Documents").string();
  nlohmann::json args = {{"directory", "document"}};
  CommandArgs reader("resolve_directory", args);
  auto reply = pelko::host::resolve_directory(reader, [&] { return documents; });
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(nlohmann::json::parse(reply.json), documents);
  EXPECT_TRUE(fs::is_directory(documents));
}

}  // namespace
