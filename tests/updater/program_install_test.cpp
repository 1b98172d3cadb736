/*
 * Checks on real files that replace_program_file swaps a program's content as a whole and that
 * resolve_install_target finds the file to swap. Results are judged by content, mode and the
 * folder's listing, which would show a leftover work file. The refusals run in a forked child
 * without root rights, which sends its outcome back through a pipe, so the parent keeps its own
 * rights for checking and cleaning up.
 */
#include "updater/program_install.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "updater/support/test_signer.h"
#include "updater/update_texts.h"

namespace pelko::updater {
namespace {

namespace fs = std::filesystem;
using pelko::testing::read_text;
using pelko::testing::TempDir;
using pelko::testing::write_text;
using testing::bytes_of;

// Directory iteration has no fixed order; sorting makes the list comparable with a literal one.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProgramInstall, ReplacesTheFileWholeWithAnExecutable) {
  TempDir tmp;
  fs::path target = tmp.path() / "pelko";
  write_text(target, "old program");
  // The old file has no execute bit, so the 0755 expected below cannot come from copying its mode.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

  const std::string fresh(300000, 'n');
  ASSERT_TRUE(replace_program_file(target, bytes_of(fresh)).ok());
  EXPECT_EQ(read_text(target), fresh);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, static_cast<fs::perms>(0755));
  EXPECT_EQ(tmp.entries(), std::vector<std::string>{"pelko"});
}

TEST(ProgramInstall, ResolvesTheRealFileBehindALink) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "opt");
  fs::create_directories(tmp.path() / "bin");
  write_text(tmp.path() / "opt" / "pelko", "old");
  // A relative link is resolved from its own folder, bin, and not from the working directory.
  fs::create_symlink("../opt/pelko", tmp.path() / "bin" / "pelko");

  auto target = resolve_install_target(tmp.path() / "bin" / "pelko");
  ASSERT_TRUE(target.ok());
  ASSERT_TRUE(replace_program_file(target.value(), bytes_of("new")).ok());
  // Had the link itself been replaced, bin/pelko would now be a regular file and opt/pelko would
  // still hold the old text.
  EXPECT_TRUE(fs::is_symlink(tmp.path() / "bin" / "pelko"));
  EXPECT_EQ(read_text(tmp.path() / "bin" / "pelko"), "new");

  auto missing = resolve_install_target(tmp.path() / "bin" / "none");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, texts::program_not_found);
  // An empty path stands for the running program, here the test binary. It is resolved but not
  // replaced.
  auto running = resolve_install_target({});
  ASSERT_TRUE(running.ok());
  EXPECT_EQ(running.value(), fs::canonical("/proc/self/exe"));
}

// Runs `replace_program_file` as an unprivileged user (the test may run as
// root, for whom file modes do not apply) and returns its failure text.
std::string replace_as_unprivileged_user(const fs::path& target, const std::string& bytes) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  // The child has its own copy of memory, so the pipe carries the result. It leaves through _exit,
  // which skips the exit handlers and buffered output it inherited from the parent.
  if (pid == 0) {
    ::close(pipe_fds[0]);
    // The group goes first, because after setuid the process no longer has the right to change it.
    // If dropping fails, nothing is written and the parent returns an empty text, which matches no
    // expected message.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    auto result = replace_program_file(target, bytes_of(bytes));
    std::string message = result.ok() ? "ok" : result.error().message;
    ssize_t written = ::write(pipe_fds[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 3);
  }
  ::close(pipe_fds[1]);
  // read returns 0 only when no write end is open. The parent has just closed its own, or the loop
  // below would wait forever.
  std::string message;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return message;
}

TEST(ProgramInstall, RefusesAFileThisUserCannotReplaceAndLeavesItAlone) {
  struct Case {
    const char* name;
    fs::perms folder_mode;
    fs::perms file_mode;
  };
  // Renaming a new file over an old one needs rights on the folder, not on the file, so the first
  // case asks for a refusal even where a rename would work. In the second the file could be
  // written, but the folder takes no new entry.
  const Case cases[] = {
      {"read-only file in a writable folder", fs::perms::all, static_cast<fs::perms>(0555)},
      {"writable file in a read-only folder", static_cast<fs::perms>(0555), fs::perms::all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    // The child must be able to pass through this outer folder, or it would fail on the path and
    // not on the modes under test.
    fs::permissions(tmp.path(), static_cast<fs::perms>(0755));
    fs::path folder = tmp.path() / "bin";
    fs::create_directories(folder);
    fs::path target = folder / "pelko";
    write_text(target, "installed by the package manager");
    // The modes are set last, since a user other than root cannot create a file in a folder with
    // mode 0555.
    fs::permissions(target, c.file_mode);
    fs::permissions(folder, c.folder_mode);

    std::string message = replace_as_unprivileged_user(target, "new program");
    EXPECT_EQ(message, std::string(texts::not_writable) + target.string() + "). " +
                           std::string(texts::not_writable_hint));
    EXPECT_EQ(read_text(target), "installed by the package manager");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"pelko"});
    // Gives back the write right, without which the file in this folder could not be deleted by an
    // ordinary user.
    fs::permissions(folder, fs::perms::all);
  }
}

}  // namespace
}  // namespace pelko::updater
