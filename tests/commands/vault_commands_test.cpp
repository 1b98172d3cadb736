/*
 * Sends commands by name with JSON arguments to an AppCommands over a temporary folder, and
 * compares both the reply and what is left on disk. The cases follow a call inwards: an unknown
 * name, refused arguments, the size limit, the path check, and at last the write itself. Some
 * tests hold the vault mutex while they call, which shows that a refusal does not wait for it. A
 * failing write is provoked in a child process by calling write_new_file directly, and the choice
 * of the data folder is tested through the environment.
 */
#include "commands/vault_commands.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "call_helpers.h"
#include "commands/app_commands.h"
#include "commands/new_file.h"
#include "support/temp_dir.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;

using nlohmann::json;
using testing::call;
using testing::error_code;
using pelko::testing::read_text;
using pelko::testing::TempDir;
using pelko::testing::write_text_making_folders;

class VaultCommandsTest : public ::testing::Test {
 protected:
  fs::path data() const { return dir_.path() / "data"; }
  fs::path out() const { return dir_.path() / "out"; }
  // Makes "out" but not the data folder, whose absence several tests check afterwards as the sign
  // that a command did no work there.
  void SetUp() override { fs::create_directories(out()); }

  TempDir dir_;
  std::unique_ptr<AppCommands> commands_ = AppCommands::create(data(), 4);
};

TEST_F(VaultCommandsTest, NamesThatDifferInCaseOrBlanksAreUnknown) {
  for (std::string name : {"Vault_status", "vault_status ", "records_List", "sablon_kaydet\t", "vault-open"}) {
    // The name is repeated in the message exactly as it was sent. Building the expected reply with
    // dump() adds the quotes and escapes the tab as JSON does.
    EXPECT_EQ(call(*commands_, name).json, json("Command " + name + " not found").dump());
  }
}

// Refused arguments are answered before the vault mutex is taken, so the test
// holds it throughout; nothing is created on disk.
TEST_F(VaultCommandsTest, MissingAndMistypedArgumentsAreRefusedWithoutWork) {
  struct Case {
    const char* name;
    json args;
    const char* refusal;
  };
  // The 70,000 bytes of "metin" are over the template limit, yet the missing path is what gets
  // reported: keys are checked before sizes. A null recoveryKey is refused by recovery_open, while
  // backup_restore names null among the types it accepts.
  const Case cases[] = {
      {"vault_wipe", json::object(), "invalid args `backups` for command `vault_wipe`: command vault_wipe missing required key backups"},
      {"vault_wipe", {{"backups", "yes"}}, "invalid args `backups` for command `vault_wipe`: expected a boolean, found string"},
      {"records_write", {{"deletes", json::array()}}, "invalid args `upserts` for command `records_write`: command records_write missing required key upserts"},
      {"records_write", {{"upserts", json::array()}}, "invalid args `deletes` for command `records_write`: command records_write missing required key deletes"},
      {"records_write", {{"upserts", {{{"entity", "cards"}, {"id", "1"}}}}, {"deletes", json::array()}},
       "invalid args `upserts` for command `records_write`: element 0: struct StoredRecord missing field `data`"},
      {"recovery_open", {{"recoveryKey", nullptr}}, "invalid args `recoveryKey` for command `recovery_open`: expected a string, found null"},
      {"backup_export", {{"path", 5}}, "invalid args `path` for command `backup_export`: expected a string, found number"},
      {"backup_restore", {{"path", "/x.tmb"}, {"recoveryKey", 5}},
       "invalid args `recoveryKey` for command `backup_restore`: expected a string or null, found number"},
      {"sablon_kaydet", {{"metin", std::string(70000, 'a')}}, "invalid args `path` for command `sablon_kaydet`: command sablon_kaydet missing required key path"},
      {"sablon_kaydet", {{"path", (out() / "a.csv").string()}}, "invalid args `metin` for command `sablon_kaydet`: command sablon_kaydet missing required key metin"},
  };
  // A command that did try to take the mutex would block here, so a break of this rule shows as a
  // hanging test and not as a failed comparison.
  std::lock_guard hold(commands_->vault().mutex);
  for (const auto& c : cases) {
    const Reply r = call(*commands_, c.name, c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.json, json(c.refusal).dump()) << c.name << " " << c.args;
  }
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_TRUE(fs::is_empty(out()));
}

TEST_F(VaultCommandsTest, TemplateIsWrittenByteForByteUpToTheLimit) {
  std::string text = "Tür;Ad;Tutar\r\nkart;Kredi kartı;1.250,50\r\nşahsi;Ayşe;100\r\n";
  // Fills the text up to exactly the limit. size() counts bytes, and letters such as "ü" and "ş"
  // take two each in UTF-8, so the limit is one of bytes and not of characters.
  text.append(kTemplateMaxBytes - text.size(), 'x');
  ASSERT_EQ(text.size(), 65536u);
  const fs::path target = out() / "sablon.csv";
  // The blank before the path is trimmed by the path check, so the file still lands on the target.
  EXPECT_EQ(call(*commands_, "sablon_kaydet", {{"path", " " + target.string()}, {"metin", text}}).json, "null");
  EXPECT_EQ(read_text(target), text);  // no byte-order mark, line ends kept
  EXPECT_FALSE(fs::exists(data()));    // works on a locked vault and touches nothing of it
}

TEST_F(VaultCommandsTest, TemplateOverTheLimitIsRefusedWithoutWaitingForTheMutex) {
  // One byte over, 65,537 in all, is the smallest size that is refused.
  const std::string text(kTemplateMaxBytes + 1, 'x');
  std::lock_guard hold(commands_->vault().mutex);
  // "not a path" would be refused for its path as well; the answer "invalid_input" shows that the
  // size is looked at first.
  for (const std::string& path : {(out() / "a.csv").string(), std::string("not a path")}) {
    const Reply r = call(*commands_, "sablon_kaydet", {{"path", path}, {"metin", text}});
    EXPECT_EQ(error_code(r), "invalid_input");
  }
  EXPECT_TRUE(fs::is_empty(out()));
}

TEST_F(VaultCommandsTest, TemplateNeverReplacesWhatIsThere) {
  write_text_making_folders(out() / "var.csv", "eski");
  // fs::exists follows links and would report this name as free, so a check made that way before
  // writing would miss the link.
  fs::create_symlink(out() / "hedef.csv", out() / "bag.csv");  // dangling: the write must not follow it
  struct Case {
    std::string path;
    const char* code;
  };
  const Case cases[] = {
      {(out() / "var.csv").string(), "already_exists"},
      {(out() / "bag.csv").string(), "already_exists"},
      {(out() / "yok" / "a.csv").string(), "io"},
      {(data() / "a.csv").string(), "io"},  // the data folder does not exist yet
      {(out() / "a.tmb").string(), "path_not_allowed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_code(call(*commands_, "sablon_kaydet", {{"path", c.path}, {"metin", "yeni"}})), c.code) << c.path;
  }
  EXPECT_EQ(read_text(out() / "var.csv"), "eski");
  EXPECT_FALSE(fs::exists(out() / "hedef.csv"));
  // Made only after the loop, because the case above needs the data folder to be missing. Once it
  // exists, a target inside it is refused as a path and no longer answered with "io".
  fs::create_directories(data() / "yedekler");
  EXPECT_EQ(error_code(call(*commands_, "sablon_kaydet", {{"path", (data() / "yedekler" / "a.csv").string()}, {"metin", "x"}})),
            "path_not_allowed");
}

// A write that fails half-way leaves no truncated file under the name. The
// child process limits its file size, so its write fails with EFBIG.
TEST_F(VaultCommandsTest, FailedTemplateWriteRemovesTheFile) {
  const fs::path target = out() / "kisa.csv";
  const std::string text(64, 'x');
  // The limit set below holds for a whole process and cannot be raised again without privilege, so
  // it is confined to a child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that
    // write_new_file can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    // Of the 64 bytes only 16 fit, so the file has been created and partly filled when the write
    // fails.
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto status = write_new_file(target, text);
    // _exit skips the exit handlers and output buffers copied from the parent, which would
    // otherwise run or be printed twice. The exit code carries the result: 0 only for the expected
    // "io".
    _exit(!status.ok() && status.error() == VaultError::io ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; a child
  // killed by a signal fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(VaultCommandsTest, BackupPathsAreCheckedFirst) {
  write_text_making_folders(data() / "yedekler" / "gunluk.tmb", "x");
  struct Case {
    const char* name;
    json args;
    const char* code;
  };
  // No vault has been created, yet the answers are about the path, so the path is judged before
  // the state of the vault. The null recoveryKey passes as an argument, and the missing file then
  // gives "io".
  const Case cases[] = {
      {"backup_export", {{"path", (data() / "yedekler" / "a.tmb").string()}}, "path_not_allowed"},
      {"backup_export", {{"path", (out() / "a.csv").string()}}, "path_not_allowed"},
      {"backup_export", {{"path", (out() / "yok" / "a.tmb").string()}}, "io"},
      {"backup_restore", {{"path", (data() / "a.tmb").string()}}, "path_not_allowed"},
      {"backup_restore", {{"path", (out() / "a.tmb").string()}, {"recoveryKey", nullptr}}, "io"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_code(call(*commands_, c.name, c.args)), c.code) << c.args;
}

// Many writers race for the same names: every call gets one reply, each name
// is created exactly once, the rest are told it exists.
TEST_F(VaultCommandsTest, ParallelCallsEachGetOneReply) {
  constexpr int kNames = 8;
  constexpr int kCallsPerName = 12;
  std::atomic<int> replies{0};
  std::atomic<int> written{0};
  std::atomic<int> existed{0};
  std::vector<std::thread> senders;
  for (int n = 0; n < kNames; ++n) {
    // n is captured by value because the loop goes on changing it while the thread runs. The
    // counters can be captured by reference, as they outlive the joined threads.
    senders.emplace_back([&, n] {
      for (int i = 0; i < kCallsPerName; ++i) {
        json args = {{"path", (out() / ("t" + std::to_string(n) + ".csv")).string()}, {"metin", "a;b\r\n"}};
        commands_->dispatch(Caller{}, "sablon_kaydet", args, [&](Reply r) {
          // The counters are atomic because replies for different calls may arrive on different
          // threads.
          replies++;
          if (r.ok) written++;
          if (testing::error_code(r) == "already_exists") existed++;
        });
      }
    });
  }
  for (auto& s : senders) s.join();
  // Joining the senders proves only that the calls were sent. The counts are read after shutdown,
  // by which time each call must have had its reply.
  commands_->shutdown();
  EXPECT_EQ(replies.load(), kNames * kCallsPerName);
  EXPECT_EQ(written.load(), kNames);
  // With 8 names and 12 calls for each there are 96 replies: 8 files written and 8 * 11 = 88
  // refusals.
  EXPECT_EQ(existed.load(), kNames * (kCallsPerName - 1));
  for (int n = 0; n < kNames; ++n) EXPECT_EQ(read_text(out() / ("t" + std::to_string(n) + ".csv")), "a;b\r\n");
}

TEST(DataFolder, FollowsTheUserDataHome) {
  struct Case {
    const char* data_home;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  // An empty or relative XDG_DATA_HOME is treated as if it were unset, and the folder below HOME
  // is used. With neither variable the result is an empty path, not one relative to the working
  // folder.
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/app.tesmaron.desktop"},
      {nullptr, "/home/u", "/home/u/.local/share/app.tesmaron.desktop"},
      {"relative", "/home/u", "/home/u/.local/share/app.tesmaron.desktop"},
      {"", "/home/u", "/home/u/.local/share/app.tesmaron.desktop"},
      {nullptr, nullptr, ""},
  };
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* saved_data = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned. The pointer itself is
  // used afterwards only to tell an unset variable from an empty one.
  const std::string saved_data_text = saved_data ? saved_data : "";
  auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
  for (const auto& c : cases) {
    set("XDG_DATA_HOME", c.data_home);
    set("HOME", c.home);
    EXPECT_EQ(resolve_data_folder().string(), c.expected);
  }
  setenv("HOME", saved_home.c_str(), 1);
  set("XDG_DATA_HOME", saved_data ? saved_data_text.c_str() : nullptr);
}

}  // namespace
}  // namespace pelko::commands
